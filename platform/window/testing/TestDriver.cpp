/*
 * Puts a script in the place of a person for the dialogs of one thread. Tests queue actions and
 * answers, and the operator callbacks take them from the front when a modal loop idles, a pump
 * runs or a message box is asked for. User actions and state queries look a control id up in
 * whatever dialog is on top at the moment of the call, then leave the work to the driverside
 * functions of the platform.
 */
#include "window/TestDriver.h"

#include "TestDriverSide.h"
#include "window/Window.h"

namespace window {

// With repeated ids the first control in the list wins.
ControlState DialogState::Control(int id) const {
    for (const ControlState& c : controls)
        if (c.id == id)
            return c;
    return ControlState();
}

// InstallOperator hands back the operator it replaces. The side's hooks go in only when there was
// none, so a nested driver leaves the outer one's repaint counts alone.
TestDriver::TestDriver() : previous(InstallOperator(this)) {
    if (!previous)
        driverside::Install();
}

TestDriver::~TestDriver() {
    // Mirrors the constructor, so nested drivers must end in reverse order of their creation.
    InstallOperator(previous);
    if (!previous)
        driverside::Uninstall();
}

void TestDriver::Then(std::function<void()> action) {
    script.push_back(std::move(action));
}
void TestDriver::DuringPump(std::function<void()> action) {
    pumpActions.push_back(std::move(action));
}
void TestDriver::AnswerMessageBox(int answer) {
    answers.push_back(answer);
}

bool TestDriver::CanShowDialogs(std::string&) {
    return true; // nothing is drawn
}

bool TestDriver::Idle(window::Dialog&) {
    if (script.empty()) {
        stalled = true;
        return false;
    }
    // The action leaves the queue before it runs: it may open another modal dialog, whose loop
    // comes back here for the next one.
    auto action = std::move(script.front());
    script.pop_front();
    action();
    return true;
}

void TestDriver::Poll() {
    // Actions queued while these run wait for the next pump.
    std::deque<std::function<void()>> due;
    due.swap(pumpActions);
    for (auto& action : due)
        action();
}

int TestDriver::MessageBox(Window* owner, const std::string& text, const std::string& caption,
                           unsigned flags) {
    int answer = DefaultAnswer(flags);
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    // A queued answer is recorded and returned as it is, whatever buttons the flags offer.
    boxes.push_back({text, caption, flags, owner && owner->Exists(), answer});
    return answer;
}

void TestDriver::DialogDestroying(WindowHandle dialog) {
    // Copied now, because a window that is gone reads as an empty state.
    destroyed.push_back(driverside::ReadDialog(dialog));
}

WindowHandle TestDriver::TopDialog() const {
    return driverside::TopDialog();
}

bool TestDriver::Click(int id) {
    return driverside::Click(driverside::Item(TopDialog(), id));
}

bool TestDriver::ToggleCheck(int listId, int row) {
    return driverside::ToggleCheck(driverside::Item(TopDialog(), listId), row);
}

bool TestDriver::SelectRow(int listId, int row) {
    return driverside::SelectRow(driverside::Item(TopDialog(), listId), row);
}

bool TestDriver::MoveMouse(int id, Point client) {
    return driverside::MoveMouse(driverside::Item(TopDialog(), id), client);
}

int TestDriver::Pump() {
    return driverside::Pump();
}

ControlState TestDriver::Control(int id) const {
    WindowHandle item = driverside::Item(TopDialog(), id);
    return item ? driverside::ReadControl(item) : ControlState();
}

DialogState TestDriver::Dialog() const {
    WindowHandle top = TopDialog();
    return top ? driverside::ReadDialog(top) : DialogState();
}

unsigned TestDriver::ClassCursor(const std::string& className) const {
    return driverside::ClassCursor(TopDialog(), className);
}

int TestDriver::Redraws(int id) const {
    return driverside::Redraws(driverside::Item(TopDialog(), id));
}

std::string TestDriver::ToolTipText(int id, unsigned toolId) const {
    return driverside::ToolTipText(driverside::Item(TopDialog(), id), toolId);
}

} // namespace window
