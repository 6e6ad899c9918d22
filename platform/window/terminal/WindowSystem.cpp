/*
 * Keeps dialogs, their controls and tool tips as objects in memory and carries messages and user
 * actions to the dialog concerned. CreateDialogWindow builds a window tree from a resource
 * template. Post queues messages that DispatchOne hands over later, while Click, ToggleCheck,
 * SelectRow and ShowWindow reach the dialog's handlers before they return. Destroy marks windows
 * dead and unlinks them but leaves the objects in storage, so a stale pointer in the queue or in
 * capture can still be tested with IsLive. Each thread has its own instance, reached through Get.
 */
#include "window/terminal/WindowSystem.h"

#include <algorithm>

#include "platform/ActiveText.h"
#include "platform/MessagePump.h"
#include "platform/ResourceTables.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "window/Native.h"
#include "window/Operator.h"
#include "window/terminal/ControlKind.h"

namespace window {
namespace terminal {

namespace {

// Dialog units to pixels: 4 units are a 6-pixel cell across, 8 units a 12-pixel cell down.
int UnitsToPixels(int units) {
    // Integer division drops the half pixel: 7 units give 10. Callers convert x + cx as one sum,
    // so a control ending at unit 7 and one starting there share the same edge.
    return units * 3 / 2;
}

// A template's texts are UTF-8 in the tables; windows hold texts in the
// active encoding, as LoadText gives them (Shift-JIS under code page 932).
std::string TemplateText(const char* utf8) {
    if (!utf8)
        return std::string();
    return platform::Utf8ToActive(utf8);
}

// Polls before draining, so that messages posted during the poll are dispatched in the same pump.
void DrainForPump() {
    WindowSystem& system = WindowSystem::Get();
    CurrentOperator().Poll();
    system.DrainQueue();
}

} // namespace

const platform::resources::DialogTemplate* FindTemplate(unsigned id) {
    using namespace platform::resources;
    unsigned language = platform::UiLanguage() == platform::Language::Japanese ? kJapanese : kEnglish;
    const platform::ResourceTables& tables = platform::ResourcesInUse();
    // The first template with this id in another language, returned only when the whole table has
    // none in the wanted one.
    const DialogTemplate* any = nullptr;
    for (std::size_t i = 0; i < tables.dialogCount; ++i) {
        const DialogTemplate& t = tables.dialogs[i];
        if (t.id != id)
            continue;
        if (t.language == language)
            return &t;
        if (!any)
            any = &t;
    }
    return any;
}

int Cells(const std::u32string& text) {
    int cells = 0;
    for (char32_t code : text)
        cells += CharCells(code);
    return cells;
}

// Decodes first, because the number of bytes in either encoding says nothing certain about the
// cells.
int TextCells(const std::string& text) {
    return Cells(platform::ActiveToCodePoints(text));
}

WindowSystem& WindowSystem::Get() {
    thread_local WindowSystem system;
    // Per thread like the system itself, so the pump is installed on a thread's first call of Get
    // and not again.
    thread_local bool pumpInstalled = false;
    if (!pumpInstalled) {
        platform::SetMessagePump(&DrainForPump);
        pumpInstalled = true;
    }
    return system;
}

// The vector owns the windows through pointers, so a NativeWindow keeps its address when the
// vector grows.
NativeWindow* WindowSystem::NewWindow() {
    storage.push_back(std::make_unique<NativeWindow>());
    return storage.back().get();
}

NativeWindow* WindowSystem::CreateDialogWindow(Dialog& dialog, NativeWindow* parent, std::string& why) {
    const platform::resources::DialogTemplate* t = FindTemplate(dialog.TemplateId());
    if (!t) {
        why = "there is no dialog template " + std::to_string(dialog.TemplateId());
        return nullptr;
    }
    NativeWindow* w = NewWindow();
    w->owner = parent;
    w->templateId = t->id;
    w->className = "#32770";
    w->text = TemplateText(t->title);
    // The visible bit is taken out and `visible` stays false, so the first ShowWindow(true) counts
    // as a change and reaches HandleShowWindow.
    w->style = t->style & ~kWsVisible;
    w->rect = {UnitsToPixels(t->x), UnitsToPixels(t->y), UnitsToPixels(t->x + t->cx),
               UnitsToPixels(t->y + t->cy)};
    w->dialog = &dialog;
    for (std::size_t i = 0; i < t->controlCount; ++i) {
        const platform::resources::ControlTemplate& c = t->controls[i];
        NativeWindow* child = NewWindow();
        child->parent = w;
        child->id = static_cast<int>(c.id);
        child->className = c.className ? c.className : "";
        child->kind = &KindOf(child->className);
        child->text = TemplateText(c.text);
        child->style = c.style;
        child->rect = {UnitsToPixels(c.x), UnitsToPixels(c.y), UnitsToPixels(c.x + c.cx),
                       UnitsToPixels(c.y + c.cy)};
        child->visible = (c.style & kWsVisible) != 0;
        child->enabled = (c.style & kWsDisabled) == 0;
        w->children.push_back(child);
    }
    topLevel.push_back(w);
    // Comes last, when all controls exist and the window is listed in topLevel.
    DialogSide::AttachDialog(dialog, w);
    return w;
}

NativeWindow* WindowSystem::CreateToolTip(NativeWindow* owner) {
    NativeWindow* w = NewWindow();
    w->owner = owner;
    w->className = "tooltips_class32";
    // Being listed here lets Destroy find the tip through its owner; TopDialog passes over it
    // because it has no dialog.
    topLevel.push_back(w);
    return w;
}

void WindowSystem::Destroy(NativeWindow* window) {
    if (!IsLive(window))
        return;
    // Owned windows (tool tips, dialogs opened over this one) go first, as on Windows.
    for (NativeWindow* other : std::vector<NativeWindow*>(topLevel))
        if (other->alive && other->owner &&
            (other->owner == window || std::find(window->children.begin(), window->children.end(),
                                                 other->owner) != window->children.end()))
            Destroy(other);
    for (NativeWindow* child : window->children) {
        child->alive = false;
        child->wrapper = nullptr;
        if (capture == child)
            capture = nullptr;
    }
    window->alive = false;
    window->wrapper = nullptr;
    window->dialog = nullptr;
    if (capture == window)
        capture = nullptr;
    focus.erase(window);
    topLevel.erase(std::remove(topLevel.begin(), topLevel.end(), window), topLevel.end());
}

// Searches from the newest window back; a dialog counts even while it is hidden.
NativeWindow* WindowSystem::TopDialog() const {
    for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it)
        if ((*it)->alive && (*it)->dialog)
            return *it;
    return nullptr;
}

void WindowSystem::Post(NativeWindow* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    queue.push_back({window, message, wParam, lParam});
}

bool WindowSystem::DispatchOne() {
    if (queue.empty())
        return false;
    Posted p = queue.front();
    // Removed before the handler runs, so a handler that posts or dispatches messages itself does
    // not meet this one again.
    queue.pop_front();
    // A message for a dead window or one without a dialog is dropped, yet reported as true,
    // because false would end DrainQueue with messages still waiting.
    if (!IsLive(p.window) || !p.window->dialog)
        return true;
    Dialog* dialog = p.window->dialog;
    if (p.message == kWmCommand) {
        // The low 16 bits are the control's id and the high 16 the notification, sign-extended
        // through short: 0x000503E9 is id 1001 with notification 5, and a high half of 0xFFFF is
        // -1.
        dialog->HandleCommand(reinterpret_cast<NativeWindow*>(p.lParam), static_cast<int>(p.wParam & 0xFFFF),
                              static_cast<int>(static_cast<short>((p.wParam >> 16) & 0xFFFF)));
    } else {
        std::intptr_t result = 0;
        dialog->HandleMessage(p.message, p.wParam, p.lParam, result);
    }
    return true;
}

int WindowSystem::DrainQueue() {
    int count = 0;
    // Also takes messages that handlers post meanwhile, so it ends only when the queue is empty;
    // dropped messages are counted too.
    while (DispatchOne())
        ++count;
    return count;
}

Frontend* WindowSystem::EnsureScreen(std::string& why) {
    if (!screen)
        screen = StartScreen(why);
    return screen.get();
}

void WindowSystem::StopScreenWhenIdle() {
    if (screen && TopDialog() == nullptr)
        screen.reset();
}

void WindowSystem::ShowWindow(NativeWindow* window, bool show) {
    if (!IsLive(window) || window->visible == show)
        return;
    // Set before the handler is called, so the handler sees the new state.
    window->visible = show;
    if (window->dialog)
        window->dialog->HandleShowWindow(show, 0);
}

namespace {
// A person can reach a control only while it and its dialog are shown and enabled.
bool Reachable(const NativeWindow* control) {
    return control && control->alive && control->enabled && control->visible && control->parent &&
           control->parent->visible && control->parent->enabled && control->parent->dialog;
}
} // namespace

bool WindowSystem::Click(NativeWindow* control) {
    if (!Reachable(control))
        return false;
    // The control's kind updates the control and names the notification; a negative one means that
    // pressing it sends no command.
    const int notification = Kind(*control).Pressed(*control);
    if (notification < 0)
        return false;
    control->parent->dialog->HandleCommand(control, control->id, notification);
    return true;
}

bool WindowSystem::ToggleCheck(NativeWindow* list, int row) {
    if (!Reachable(list) || row < 0 || row >= static_cast<int>(list->rows.size()) ||
        !(list->extendedStyle & kLvsExCheckBoxes))
        return false;
    // The check box is an image index from bit 12 up: 0 is no box, 1 unchecked, 2 checked. A state
    // of 0x2000 gives 2 and is set to 0x1000.
    unsigned image = (list->rows[row].state & kLvisStateImageMask) >> 12;
    if (image == 0)
        return false;
    SetItemState(list, row, (image == 2 ? 1u : 2u) << 12, kLvisStateImageMask);
    return true;
}

bool WindowSystem::SelectRow(NativeWindow* list, int row) {
    if (!Reachable(list) || row < 0 || row >= static_cast<int>(list->rows.size()))
        return false;
    const unsigned both = kLvisSelected | kLvisFocused;
    // The other rows are cleared first, so the dialog hears of the rows losing their state before
    // the one gaining it. Selecting the sole current row again changes nothing and notifies
    // nobody.
    for (int r = 0; r < static_cast<int>(list->rows.size()); ++r)
        if (r != row && (list->rows[r].state & both))
            SetItemState(list, r, 0, both);
    SetItemState(list, row, both, both);
    return true;
}

namespace {
// A control's rectangle is relative to its dialog, so the dialog's corner is added; a window
// without a parent is on the screen already.
Point ScreenOrigin(const NativeWindow* w) {
    Point p{w->rect.left, w->rect.top};
    if (w->parent) {
        p.x += w->parent->rect.left;
        p.y += w->parent->rect.top;
    }
    return p;
}
} // namespace

bool WindowSystem::MouseMove(NativeWindow* control, Point client) {
    if (!IsLive(control))
        return false;
    // A live capture gets the move instead of the control under the mouse, with the point
    // converted to its own coordinates. With the control at x 30 and the capture at x 90, client x
    // 5 becomes 5 + 30 - 90 = -55.
    NativeWindow* target = IsLive(capture) ? capture : control;
    Point from = ScreenOrigin(control);
    Point to = ScreenOrigin(target);
    Point at{client.x + from.x - to.x, client.y + from.y - to.y};
    if (target->wrapper)
        target->wrapper->OnMouseMove(at);
    return true;
}

void WindowSystem::SetItemState(NativeWindow* list, int row, unsigned state, unsigned mask) {
    // A negative row means all rows. The size is read again on each turn because a notified dialog
    // may change the list.
    if (row < 0) {
        for (int r = 0; r < static_cast<int>(list->rows.size()); ++r)
            SetItemState(list, r, state, mask);
        return;
    }
    if (row >= static_cast<int>(list->rows.size()))
        return;
    unsigned old = list->rows[row].state;
    // Only bits in the mask change: 0x1003 with state 0x2000 and mask 0xF000 becomes 0x2003. An
    // unchanged result sends no notification.
    unsigned now = (old & ~mask) | (state & mask);
    if (now == old)
        return;
    // Stored before notifying, so that a handler reading the row finds the new state.
    list->rows[row].state = now;
    NotifyItemChange(list, row, 0, old, now, kLvifState);
}

void WindowSystem::NotifyItemChange(NativeWindow* list, int row, int subItem, unsigned oldState,
                                    unsigned newState, unsigned changed) {
    // A list without a parent dialog still changes its state, but there is nobody to tell.
    if (!list->parent || !list->parent->dialog)
        return;
    ItemChange change;
    change.item = row;
    change.subItem = subItem;
    change.oldState = oldState;
    change.newState = newState;
    change.changed = changed;
    list->parent->dialog->HandleItemChange(list, change);
}

} // namespace terminal

} // namespace window
