// Drives a thread's dialogs in tests, on both sides: while a TestDriver
// lives on a thread it is the thread's operator in place of a person (see
// Operator.h): modal loops run scripted actions whenever their queue is
// empty instead of waiting for input, message boxes answer from a script
// (their default button when nothing is queued) and are recorded, and the
// state of every control can be read. In the terminal nothing is drawn; on
// Windows the windows are real and the actions are the messages a user's
// click would produce.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "window/Operator.h"
#include "window/Types.h"

namespace window {

class Dialog;

struct ControlState {
    bool exists = false;
    int id = 0;
    std::string className; // "Static", "Button", "SysListView32", "msctls_progress32"
    std::string text;
    bool enabled = false;
    bool visible = false;
    unsigned long style = 0;
    Rect rect; // pixels, in the parent's client area
    bool underlined = false;
    bool focused = false; // has the keyboard focus of its dialog
    // List views.
    unsigned extendedStyle = 0;
    std::vector<std::string> headings;
    std::vector<int> columnWidths;
    std::vector<std::vector<std::string>> cells; // rows of cells, every column
    std::vector<int> checks;                     // GetCheck of each row
    std::vector<std::string> tips;               // ListView::GetItemTip of each row
    // What a pointer resting on each row shows (Windows: the dialog's answer
    // to the list's info-tip request); empty in the terminal, which has no
    // pointer tips and shows the current row's cut texts below the list.
    std::vector<std::string> pointerTips;
    int focusedRow = -1; // the row with LVIS_FOCUSED, -1 for none
    // Progress bars.
    int lower = 0;
    int upper = 0;
    int position = 0;
};

struct DialogState {
    unsigned templateId = 0;
    std::string title;
    bool visible = false;
    std::vector<ControlState> controls; // in creation order
    // The control `id`; a state with exists false when there is none.
    ControlState Control(int id) const;
};

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    unsigned flags = 0;
    bool owned = false; // shown with an owner window
    int answer = 0;
};

class TestDriver : private Operator {
public:
    TestDriver();           // takes over the thread's dialogs
    ~TestDriver() override; // gives them back
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    // Script: each action runs once, in order, when a modal loop has nothing
    // else to do. A modal loop that is idle with an empty script ends with
    // -1 and marks the driver as stalled.
    void Then(std::function<void()> action);
    // Runs at the next platform::PumpMessages (long work inside a handler).
    void DuringPump(std::function<void()> action);
    void AnswerMessageBox(int answer);
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes; }
    bool Stalled() const { return stalled; }

    // The live dialog created last, or null.
    WindowHandle TopDialog() const;
    // What a user does, on the top dialog's control `id`. False when the
    // control is missing or disabled, or does not react to it.
    bool Click(int id);                    // a button, or a static with SS_NOTIFY
    bool ToggleCheck(int listId, int row); // a click on a row's check box
    bool SelectRow(int listId, int row);   // a click on a row's text
    bool MoveMouse(int id, Point client);  // WM_MOUSEMOVE; to the capture window when there is one
    // Dispatches every posted message now. Returns how many there were.
    int Pump();

    ControlState Control(int id) const; // of the top dialog
    DialogState Dialog() const;         // the top dialog
    // Dialogs in the state they had just before they were destroyed, oldest first.
    const std::vector<DialogState>& Destroyed() const { return destroyed; }
    // The class cursor resource installed for a window class (0: none).
    unsigned ClassCursor(const std::string& className) const;
    // Redraws of the control `id` of the top dialog so far.
    int Redraws(int id) const;
    // The text of tool `toolId` of the tool tip owned by control `id`.
    std::string ToolTipText(int id, unsigned toolId) const;

private:
    // The operator's part: the script acts where a person would.
    bool CanShowDialogs(std::string& why) override;
    bool Idle(window::Dialog& modal) override; // runs the next action; false when none is left (stalled)
    void Poll() override;                      // runs the DuringPump actions
    int MessageBox(Window* owner, const std::string& text, const std::string& caption,
                   unsigned flags) override;
    void DialogDestroying(WindowHandle dialog) override;

    std::deque<std::function<void()>> script;
    std::deque<std::function<void()>> pumpActions;
    std::deque<int> answers;
    std::vector<MessageBoxRecord> boxes;
    std::vector<DialogState> destroyed;
    bool stalled = false;
    Operator* previous = nullptr;
};

} // namespace window
