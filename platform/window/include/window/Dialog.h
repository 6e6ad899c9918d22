// A dialog on a template of the resources that the program handed over
// (platform/Resources.h), modal or modeless, with MFC's order of events: the window is created, its
// controls are made, OnInitDialog runs (the base binds the controls and writes
// the texts through DoDataExchange), then a modal dialog is shown and its loop
// runs until EndDialog.
//
// Dispatch is by the virtual On... handlers below. A control's notifications
// go to the control first (Window::OnReflected...); only what it leaves
// unhandled reaches the dialog. Handlers may run long work that keeps the
// windows alive with platform::PumpMessages; messages dispatched there reach
// the same handlers.
#pragma once

#include <cstdint>
#include <string>

#include "window/Window.h"

namespace window {

class Dialog;

// One pass of data exchange: controls are bound, texts go to the controls
// (saving false) or come back from them (saving true).
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saving) : dialog(dialog), saving(saving) {}
    // DDX_Control: attaches `control` to the child `id` the first time.
    void Control(int id, Window& control);
    // DDX_Text: the child's window text from or to `text`.
    void Text(int id, std::string& text);

private:
    Dialog& dialog;
    bool saving;
};

class Dialog : public Window {
public:
    // The window is not created yet. `parent` may be null; it is not owned.
    explicit Dialog(unsigned templateId, Window* parent = nullptr);
    ~Dialog() override; // destroys the window when it still exists

    // Creates the dialog modal and runs it until EndDialog; returns the value
    // given to EndDialog, or -1 when the dialog could not be created (in the
    // terminal: no usable terminal; one line on standard error says why), or
    // when no input can come any more. While it runs, its parent is disabled;
    // the parent is enabled again afterwards only if it was enabled before,
    // so an owner that the program had disabled stays as the program has it.
    std::intptr_t DoModal();
    // Creates the dialog modeless; it is shown when its template says
    // WS_VISIBLE or when ShowWindow is called. False when it could not be made.
    bool Create();
    void EndDialog(std::intptr_t result);
    bool DestroyWindow();

    // Runs DoDataExchange in the given direction. True.
    bool UpdateData(bool saveAndValidate = true);

    // A message box owned by this dialog; returns the id of the button
    // pressed (platform/MessageBox.h has the flags and answers).
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

    WindowHandle GetDlgItem(int id) const;

    // Makes the static text `id` of this dialog as tall as its text needs
    // when it wraps at the control's width in its font (DrawText with
    // DT_CALCRECT): the controls below it move down and the dialog grows by
    // as much. A text that fits is left as it is. The terminal lays out its
    // texts in cells and grows them itself (terminal/ScreenLayout.h), so
    // there nothing changes. The pixels it grew.
    int GrowToText(int id);
    unsigned TemplateId() const { return templateId; }

    // Entry points of the window side: it converts what the system delivers
    // and calls these; they return true when the message was handled.
    bool HandleInitDialog();
    bool HandleCommand(WindowHandle from, int id, int code);
    bool HandleItemChange(WindowHandle from, const ItemChange& change);
    bool HandleCtlColor(WindowHandle from, ControlColours& colours);
    void HandleShowWindow(bool show, unsigned status);
    bool HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t& result);
    // The modal loop's walk: PreTranslateMessage of the message's window and
    // of each parent up to this dialog, until one handles it.
    bool WalkPreTranslate(const Message& message);

protected:
    // Base: UpdateData(false), then true (let the system set the focus).
    virtual bool OnInitDialog();
    // Base: UpdateData(true), then EndDialog(IDOK).
    virtual void OnOK();
    // Base: EndDialog(IDCANCEL).
    virtual void OnCancel();
    // WM_COMMAND not taken by the control. Base: BN_CLICKED goes to OnButtonClicked.
    virtual bool OnCommand(int id, int code);
    // Base: IDOK runs OnOK, IDCANCEL runs OnCancel.
    virtual bool OnButtonClicked(int id);
    // WM_SHOWWINDOW. Base: nothing.
    virtual void OnShowWindow(bool show, unsigned status);
    // Any other message, WM_USER + n among them. Base: not handled.
    virtual bool OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                           std::intptr_t& result);
    // Binds controls and texts. Base: nothing.
    virtual void DoDataExchange(DataExchange& exchange);

    Window* parent;

private:
    friend struct DialogSide;
    WindowHandle OwnerHandle() const;

    unsigned templateId;
    bool modal = false;
    bool ending = false;
    std::intptr_t modalResult = -1;
};

// A message box with an owner (null for none). Without a terminal the text
// goes to standard error and the default button answers.
int MessageBox(Window* owner, const std::string& text, const std::string& caption, unsigned flags);

} // namespace window
