// The terminal side's dialogs: the steps of the modal loop over the window
// system, and the operator for a person at the terminal.
#include <cstdio>

#include "platform/ProductNames.h"
#include "platform/ResourceTables.h"
#include "platform/Text.h"
#include "window/Native.h"
#include "window/Operator.h"
#include "window/terminal/WindowSystem.h"

namespace window {

namespace {

void Refuse(const std::string& why) {
    std::fprintf(stderr, "%s: the dialog cannot be shown: %s\n", platform::ProductNamesInUse().name.c_str(),
                 platform::ShownText(why).c_str());
}

// A person at the terminal: the curses screen, started with the first
// dialog or message box and stopped when nothing is shown any more.
class Person : public Operator {
public:
    bool CanShowDialogs(std::string& why) override {
        return terminal::WindowSystem::Get().EnsureScreen(why) != nullptr;
    }
    bool Idle(Dialog& modal) override {
        terminal::Frontend* screen = terminal::WindowSystem::Get().Screen();
        return screen && screen->WaitInput(modal);
    }
    void Poll() override {
        if (terminal::Frontend* screen = terminal::WindowSystem::Get().Screen())
            screen->PollInput();
    }
    // Without a terminal the text goes to standard error and the default button answers.
    int MessageBox(Window*, const std::string& text, const std::string& caption, unsigned flags) override {
        terminal::WindowSystem& system = terminal::WindowSystem::Get();
        std::string why;
        if (terminal::Frontend* screen = system.EnsureScreen(why)) {
            int answer = screen->MessageBox(text, caption, flags);
            system.StopScreenWhenIdle();
            return answer;
        }
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return DefaultAnswer(flags);
    }
    void DialogDestroying(WindowHandle) override {}
};

} // namespace

Operator& PersonOperator() {
    thread_local Person person;
    return person;
}

bool DialogSide::Create(Dialog& dialog, WindowHandle owner) {
    terminal::WindowSystem& system = terminal::WindowSystem::Get();
    std::string why;
    if (!CurrentOperator().CanShowDialogs(why)) {
        Refuse(why);
        return false;
    }
    NativeWindow* w = system.CreateDialogWindow(dialog, owner, why);
    if (!w) {
        Refuse(why);
        system.StopScreenWhenIdle();
        return false;
    }
    dialog.HandleInitDialog();
    // A modal dialog is shown by its loop once OnInitDialog has not ended it.
    if (!IsModal(dialog) && system.IsLive(w)) {
        const platform::resources::DialogTemplate* t = terminal::FindTemplate(dialog.TemplateId());
        if (t && (t->style & kWsVisible))
            system.ShowWindow(w, true);
    }
    return true;
}

DialogSide::Dispatched DialogSide::DispatchOne(Dialog&) {
    return terminal::WindowSystem::Get().DispatchOne() ? Dispatched::kMessage : Dispatched::kNothing;
}

bool DialogSide::Destroy(Dialog& dialog) {
    NativeWindow* w = dialog.Handle();
    DetachDialog(dialog);
    terminal::WindowSystem& system = terminal::WindowSystem::Get();
    system.Destroy(w);
    system.StopScreenWhenIdle();
    return true;
}

} // namespace window
