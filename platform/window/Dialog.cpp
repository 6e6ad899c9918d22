/*
 * Runs dialogs on top of the handle-level steps in native and DialogSide. Messages enter through
 * the Handle functions, which offer a control's notifications to its wrapper object before a
 * virtual handler of the dialog sees them. EndDialog only records the result and sets a flag;
 * DoModal's loop notices the flag after the current dispatch and then destroys the window.
 */
#include "window/Dialog.h"

#include "platform/MessageBox.h"
#include "window/Native.h"
#include "window/Operator.h"

namespace window {

void DataExchange::Control(int id, Window& control) {
    // A control that is already bound is left alone, so DoDataExchange can run again on every
    // UpdateData.
    if (!control.Exists())
        control.SubclassDlgItem(id, dialog);
}

void DataExchange::Text(int id, std::string& text) {
    WindowHandle item = dialog.GetDlgItem(id);
    // Without such a child, `text` keeps its value in both directions.
    if (!item)
        return;
    if (saving)
        text = native::GetText(item);
    else
        native::SetText(item, text);
}

Dialog::Dialog(unsigned templateId, Window* parent) : parent(parent), templateId(templateId) {}

Dialog::~Dialog() {
    // Window's destructor only detaches, so the window has to be destroyed here. The derived part
    // is already gone: virtual handlers reached from this call are the base ones.
    DestroyWindow();
}

WindowHandle Dialog::OwnerHandle() const {
    return parent && parent->Exists() ? parent->Handle() : nullptr;
}

std::intptr_t Dialog::DoModal() {
    // A dialog that already has a window is refused before any state of a running loop is touched.
    if (Exists())
        return -1;
    // Reset before Create, because OnInitDialog runs inside it and may already call EndDialog. The
    // dialog is then never shown, the loop is skipped and that result is returned.
    ending = false;
    modalResult = -1;
    // As MFC does: the owner is disabled before the dialog is made, and
    // enabled again only when this loop was the one that disabled it.
    WindowHandle owner = OwnerHandle();
    bool ownerDisabledHere = owner && native::IsEnabled(owner);
    if (ownerDisabledHere)
        native::Enable(owner, false);
    // Set before Create so that an EndDialog during OnInitDialog takes the modal path.
    modal = true;
    if (!DialogSide::Create(*this, owner)) {
        modal = false;
        if (ownerDisabledHere)
            native::Enable(owner, true);
        return -1;
    }
    if (!ending)
        native::Show(handle, kSwShow);
    // The loop also stops when a handler destroyed the window or a quit message came; the result
    // is then still -1 unless EndDialog had set one.
    while (!ending && Exists()) {
        DialogSide::Dispatched dispatched = DialogSide::DispatchOne(*this);
        if (dispatched == DialogSide::Dispatched::kQuit)
            break;
        if (dispatched == DialogSide::Dispatched::kMessage)
            continue;
        // With no message waiting, the operator gets an idle turn. If it returns false the dialog
        // ends with -1, but a result set by EndDialog during that turn is kept.
        if (!CurrentOperator().Idle(*this) && !ending)
            EndDialog(-1);
    }
    std::intptr_t result = modalResult;
    // The owner is enabled before the dialog is destroyed, since Windows would otherwise activate
    // some other window instead of a disabled owner. A handler may have destroyed the owner
    // meanwhile, hence the check.
    if (ownerDisabledHere && native::IsWindow(owner))
        native::Enable(owner, true);
    DestroyWindow();
    modal = false;
    return result;
}

bool Dialog::Create() {
    if (Exists())
        return false;
    ending = false;
    return DialogSide::Create(*this, OwnerHandle());
}

// A modeless dialog keeps its window after this, so Create returns false until DestroyWindow has
// been called.
void Dialog::EndDialog(std::intptr_t result) {
    ending = true;
    modalResult = result;
    // A modeless dialog is hidden; a modal one goes when its loop sees this.
    if (Exists() && !modal)
        native::Show(handle, kSwHide);
}

bool Dialog::DestroyWindow() {
    // The window may have gone by another way; the stale handle is dropped.
    if (!Exists()) {
        handle = nullptr;
        return false;
    }
    // The operator is told first, while the handle still names a window.
    CurrentOperator().DialogDestroying(handle);
    return DialogSide::Destroy(*this);
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange exchange(*this, saveAndValidate);
    DoDataExchange(exchange);
    return true;
}

int Dialog::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return CurrentOperator().MessageBox(this, text, caption, flags);
}

WindowHandle Dialog::GetDlgItem(int id) const {
    return Exists() ? native::GetDlgItem(handle, id) : nullptr;
}

int Dialog::GrowToText(int id) {
    WindowHandle text = GetDlgItem(id);
    return text ? native::GrowToText(handle, text) : 0;
}

bool Dialog::HandleInitDialog() {
    return OnInitDialog();
}

bool Dialog::HandleCommand(WindowHandle from, int id, int code) {
    if (from) {
        // A control without a wrapper goes straight to OnCommand. The test against `this` keeps
        // the dialog from being treated as its own control.
        Window* control = native::GetWrapper(from);
        if (control && control != this && control->OnReflectedCommand(code))
            return true;
    }
    return OnCommand(id, code);
}

// Unlike a command, an item change that the control leaves unhandled has no handler in the dialog;
// false goes back to the caller.
bool Dialog::HandleItemChange(WindowHandle from, const ItemChange& change) {
    Window* control = from ? native::GetWrapper(from) : nullptr;
    return control && control != this && control->OnReflectedItemChange(change);
}

bool Dialog::HandleCtlColor(WindowHandle from, ControlColours& colours) {
    Window* control = from ? native::GetWrapper(from) : nullptr;
    return control && control != this && control->OnReflectedCtlColor(colours);
}

void Dialog::HandleShowWindow(bool show, unsigned status) {
    OnShowWindow(show, status);
}

bool Dialog::HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                           std::intptr_t& result) {
    return OnMessage(message, wParam, lParam, result);
}

// For a message to a button directly on the dialog, the button is asked first, then the dialog,
// and the walk stops there. The stop comes after the call, so the dialog itself is included and
// its owner is not.
bool Dialog::WalkPreTranslate(const Message& message) {
    for (WindowHandle w = message.window; w; w = native::GetParent(w)) {
        Window* wrapper = native::GetWrapper(w);
        if (wrapper && wrapper->PreTranslateMessage(message))
            return true;
        if (w == handle)
            break;
    }
    return false;
}

// An override that neither calls this nor UpdateData(false) leaves the controls unbound and the
// texts unset.
bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    // DoModal destroys the window before it returns, so the texts must reach the members here.
    // OnCancel skips this and leaves them as they were.
    UpdateData(true);
    EndDialog(platform::kIdOk);
}

void Dialog::OnCancel() {
    EndDialog(platform::kIdCancel);
}

bool Dialog::OnCommand(int id, int code) {
    if (code == kBnClicked)
        return OnButtonClicked(id);
    return false;
}

bool Dialog::OnButtonClicked(int id) {
    if (id == platform::kIdOk) {
        OnOK();
        return true;
    }
    if (id == platform::kIdCancel) {
        OnCancel();
        return true;
    }
    return false;
}

void Dialog::OnShowWindow(bool, unsigned) {}

bool Dialog::OnMessage(unsigned, std::uintptr_t, std::intptr_t, std::intptr_t&) {
    return false;
}

void Dialog::DoDataExchange(DataExchange&) {}

void DialogSide::AttachDialog(Dialog& dialog, WindowHandle window) {
    dialog.Attach(window);
}
void DialogSide::DetachDialog(Dialog& dialog) {
    dialog.Detach();
}

int MessageBox(Window* owner, const std::string& text, const std::string& caption, unsigned flags) {
    return CurrentOperator().MessageBox(owner, text, caption, flags);
}

} // namespace window
