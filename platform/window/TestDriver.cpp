/*
 * Plays the user in tests: queued actions and message box answers stand in for a person, and
 * driverside carries out the clicks and reads the controls. RunNextAction takes one scripted
 * action at a time, RunPumpActions all that are due, while AnswerBox and RecordDestroyed keep what
 * happened for the test to look at. Drivers on a thread form a stack through `previous`, so they
 * must be destroyed in reverse order of construction.
 */
#include "window/TestDriver.h"

#include "platform/MessageBox.h"
#include "window/TestDriverSide.h"

namespace window {

namespace {
thread_local TestDriver* activeDriver = nullptr;
}

ControlState DialogState::Control(int id) const {
    for (const ControlState& c : controls)
        if (c.id == id)
            return c;
    // An unknown id gives a default ControlState, not an error.
    return ControlState();
}

TestDriver::TestDriver() : previous(activeDriver) {
    activeDriver = this;
    driverside::Install();
}

TestDriver::~TestDriver() {
    activeDriver = previous;
    // Only the outermost driver uninstalls; an inner one leaves the side in place for the driver
    // it hands back to.
    if (!previous)
        driverside::Uninstall();
}
TestDriver* TestDriver::Active() {
    return activeDriver;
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

bool TestDriver::RunNextAction() {
    if (script.empty()) {
        // Records that an action was asked for when the script had none left.
        stalled = true;
        return false;
    }
    // Moved out and popped before it runs: the action may queue more or lead to a nested call,
    // which must find the next action in front, not this one again.
    auto action = std::move(script.front());
    script.pop_front();
    action();
    return true;
}

void TestDriver::RunPumpActions() {
    // Actions queued while these run wait for the next pump.
    std::deque<std::function<void()>> due;
    // Looping over `pumpActions` itself would break when an action calls DuringPump, since
    // push_back invalidates a deque's iterators.
    due.swap(pumpActions);
    for (auto& action : due)
        action();
}

int TestDriver::AnswerBox(const std::string& text, const std::string& caption, unsigned flags, bool owned) {
    // Holds only when no answer is queued. Queued answers are used up in order, one for each box,
    // and taken as they are, whatever buttons `flags` names.
    int answer = DefaultAnswer(flags);
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    boxes.push_back({text, caption, flags, owned, answer});
    return answer;
}

void TestDriver::RecordDestroyed(WindowHandle dialog) {
    // Read into a copy now, as the window cannot be read once it is gone.
    destroyed.push_back(driverside::ReadDialog(dialog));
}

WindowHandle TestDriver::TopDialog() const {
    return driverside::TopDialog();
}

// The id is looked up in the dialog on top at the time of the call, so the same id can mean
// another control once a further dialog opens.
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

int DefaultAnswer(unsigned flags) {
    bool second = (flags & 0xF00) == platform::kMbDefButton2;
    switch (flags & 0xF) {
    case platform::kMbYesNo:
        return second ? platform::kIdNo : platform::kIdYes;
    case 0x1: // OK, Cancel
        return second ? platform::kIdCancel : platform::kIdOk;
    default:
        return platform::kIdOk;
    }
}

} // namespace window
