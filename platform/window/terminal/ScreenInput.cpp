/*
 * Turns one input at a time into changes of focus, button presses and message-box answers, with no
 * knowledge of curses. An input for a dialog goes first to the dialog's own key filter, then to
 * the focused control where that key is offered to it, and last to the dialog's defaults. The
 * focus lives in the window system's table, one entry per dialog, and is checked again whenever it
 * is asked for. Clicks are resolved against the layout of the last paint, so the caller must pass
 * the one on the screen. Message boxes keep their state in a MessageBoxChoice and bypass the
 * dialogs.
 */
#include "window/terminal/ScreenInput.h"

#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "window/terminal/ControlKind.h"

namespace window {
namespace terminal {

namespace {

bool Focusable(const NativeWindow* w) {
    // The window's own state comes first; its kind then has the last word.
    return w->alive && w->visible && w->enabled && Kind(*w).TakesFocus(*w);
}

// The virtual-key code that PreTranslateMessage sees for an input, as on
// Windows; 0 for what has none.
unsigned VirtualKey(const Input& input) {
    switch (input.key) {
    case Key::Tab:
    case Key::BackTab:
        // Both directions give the Tab code, so a filter cannot tell them apart by wParam.
        return 0x09;
    case Key::Enter:
        return 0x0D;
    case Key::Escape:
        return 0x1B;
    case Key::Space:
        return 0x20;
    case Key::Left:
        return 0x25;
    case Key::Up:
        return 0x26;
    case Key::Right:
        return 0x27;
    case Key::Down:
        return 0x28;
    case Key::Character:
        // Key codes of letters are those of the capitals: 'e' is 101 - 97 + 65 = 69, 'E'. Other
        // ASCII characters pass as they are.
        return input.character >= U'a' && input.character <= U'z' ? input.character - U'a' + U'A'
               : input.character < 0x80                           ? input.character
                                                                  : 0;
    default:
        return 0;
    }
}

std::u32string Label(unsigned id, const char* english) {
    const std::string text = platform::LoadText(id);
    // The English word stands in when the resources have no text for the id, so a button is not
    // left without a label.
    return Decode(text.empty() ? english : text);
}

} // namespace

NativeWindow* Focus(NativeWindow& dialog) {
    // A reference into the shared table, so the repair below is stored for later calls too. It
    // ends as null when no control can take the focus.
    NativeWindow*& focus = WindowSystem::Get().focus[&dialog];
    if (!focus || !Focusable(focus) || focus->parent != &dialog) {
        focus = nullptr;
        for (NativeWindow* child : dialog.children)
            if (Focusable(child)) {
                focus = child;
                break;
            }
    }
    return focus;
}

namespace {

// The next (`step` 1) or previous (-1) control that can take the focus.
void MoveFocus(NativeWindow& dialog, int step) {
    std::vector<NativeWindow*> order;
    for (NativeWindow* child : dialog.children)
        if (Focusable(child))
            order.push_back(child);
    if (order.empty())
        return;
    auto it = std::find(order.begin(), order.end(), Focus(dialog));
    const int index = it == order.end() ? 0 : static_cast<int>(it - order.begin());
    const int count = static_cast<int>(order.size());
    // Wraps at both ends. The second modulo is for a negative remainder: among three controls,
    // back from 0 gives (-1 % 3 + 3) % 3 = 2.
    WindowSystem::Get().focus[&dialog] = order[((index + step) % count + count) % count];
}

// Presses the button `id`; Cancel reaches the dialog even without a button.
void Press(NativeWindow& dialog, int id) {
    for (NativeWindow* child : dialog.children)
        if (child->id == id && Kind(*child).pushButton) {
            WindowSystem::Get().Click(child);
            return;
        }
    if (id == platform::kIdCancel && dialog.dialog)
        dialog.dialog->HandleCommand(nullptr, id, kBnClicked);
}

// A click at a cell of the dialog as `layout` shows it; `listTop` is the
// first row the list shows.
void Mouse(NativeWindow& dialog, const DialogLayout& layout, int listTop, int y, int x) {
    // The layout dates from the last paint; if another dialog is on top by now, the click was
    // meant for something else and is dropped.
    if (layout.dialog != &dialog)
        return;
    WindowSystem& system = WindowSystem::Get();
    for (const PlacedControl& placed : layout.controls) {
        NativeWindow* control = placed.control;
        // A control may also have been destroyed since it was painted.
        if (!placed.area.Contains(y, x) || !system.IsLive(control))
            continue;
        // The focus moves before OnClick runs, so the control's handler already finds it there.
        // Only the first control hit gets the click.
        if (Focusable(control))
            system.focus[&dialog] = control;
        Kind(*control).OnClick(*control, placed.area, listTop, y, x);
        return;
    }
}

} // namespace

After Handle(NativeWindow& dialog, const Input& input, const DialogLayout& layout, int listTop) {
    if (input.key == Key::None)
        return After::Paint;
    WindowSystem& system = WindowSystem::Get();
    NativeWindow* focus = Focus(dialog);
    // The dialog's filter sees keys before anything acts on them, and a true result swallows the
    // key. Clicks and redraws are not keys and skip it.
    if (dialog.dialog && input.key != Key::Click && input.key != Key::Redraw) {
        Message message;
        message.window = focus ? focus : &dialog;
        message.id = kWmKeyDown;
        message.wParam = VirtualKey(input);
        if (dialog.dialog->WalkPreTranslate(message))
            return After::Paint;
    }
    // The focused control takes the keys it has a use for; the dialog the rest.
    const auto focusTakes = [focus](Key key) { return focus && Kind(*focus).OnKey(*focus, key); };
    switch (input.key) {
    case Key::Tab:
    // Left and Right move the focus without being offered to the control, unlike Up and Down.
    case Key::Right:
        MoveFocus(dialog, 1);
        break;
    case Key::BackTab:
    case Key::Left:
        MoveFocus(dialog, -1);
        break;
    case Key::Up:
    case Key::Down:
        if (!focusTakes(input.key))
            MoveFocus(dialog, input.key == Key::Up ? -1 : 1);
        break;
    case Key::Space:
        focusTakes(input.key); // and nothing when the focus has no use for it
        break;
    case Key::Enter:
        if (!focusTakes(input.key)) {
            for (NativeWindow* child : dialog.children)
                if (Kind(*child).pushButton && (child->style & 0xF) == kBsDefPushButton) {
                    system.Click(child);
                    break;
                }
        }
        break;
    case Key::Escape:
        Press(dialog, platform::kIdCancel);
        break;
    case Key::Click:
        Mouse(dialog, layout, listTop, input.y, input.x);
        break;
    case Key::Redraw:
        return After::RedrawAll;
    default:
        break;
    }
    return After::Paint;
}

MessageBoxChoice MessageBoxButtons(unsigned flags) {
    MessageBoxChoice box;
    // The low four bits name the set of buttons; any set but yes/no gets a single OK.
    box.yesNo = (flags & 0xF) == platform::kMbYesNo;
    if (box.yesNo) {
        const platform::MessageBoxTexts& texts = platform::MessageBoxTextIds();
        box.buttons = {{Label(texts.yes, "Yes"), platform::kIdYes}, {Label(texts.no, "No"), platform::kIdNo}};
        // Bits 8 to 11 name the default button. Index 1 is No, so Enter then answers No unless the
        // choice is moved.
        box.chosen = (flags & 0xF00) == platform::kMbDefButton2 ? 1 : 0;
    } else {
        box.buttons = {{Label(platform::MessageBoxTextIds().ok, "OK"), platform::kIdOk}};
    }
    return box;
}

int AnswerMessageBox(MessageBoxChoice& box, const Input& input, const MessageBoxLayout& layout) {
    const std::size_t count = box.buttons.size();
    // Guards the modulo and the indexing below, which need at least one button.
    if (count == 0)
        return platform::kIdOk;
    switch (input.key) {
    case Key::Left:
    case Key::BackTab:
        // The index is unsigned, so stepping back from 0 is a case of its own: with two buttons it
        // goes to 1.
        box.chosen = box.chosen == 0 ? count - 1 : box.chosen - 1;
        return 0;
    case Key::Right:
    case Key::Tab:
        box.chosen = (box.chosen + 1) % count;
        return 0;
    case Key::Enter:
    case Key::Space:
        return box.buttons[box.chosen].answer;
    case Key::Escape: // the safe answer: No to a question, OK to a notice
        return box.yesNo ? platform::kIdNo : platform::kIdOk;
    case Key::Click: {
        const int hit = layout.ButtonAt(input.y, input.x);
        // A click beside the buttons leaves the box open and the choice unchanged.
        if (hit < 0 || static_cast<std::size_t>(hit) >= count)
            return 0;
        box.chosen = static_cast<std::size_t>(hit);
        return box.buttons[box.chosen].answer;
    }
    case Key::Character:
        // Letters answer only a question; a notice ignores them and stays open.
        if (box.yesNo && (input.character == U'y' || input.character == U'Y'))
            return platform::kIdYes;
        if (box.yesNo && (input.character == U'n' || input.character == U'N'))
            return platform::kIdNo;
        return 0;
    default:
        return 0;
    }
}

} // namespace terminal
} // namespace window
