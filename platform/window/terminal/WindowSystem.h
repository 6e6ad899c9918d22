// The terminal side's window system: windows in memory with ids, texts,
// styles, pixel rectangles, enabled and visible flags, control state, and a
// per-thread queue of posted messages. Nothing here draws: a Frontend shows
// the windows and turns a person's input into the user actions below.
// Internal to the window layer.
//
// Pixels: a character cell is 6 by 12 pixels, and 4 by 8 dialog units, so a
// dialog unit is 1.5 pixels across and down.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/CharCells.h"
#include "window/Dialog.h"
#include "window/Types.h"

namespace platform {
namespace resources {
struct DialogTemplate;
}
} // namespace platform

namespace window {

namespace terminal {
struct ControlKind;
}

struct ListColumnState {
    std::string heading;
    int width = 0;
    int format = 0;
};

struct ListRowState {
    std::vector<std::string> cells;
    unsigned state = 0;
};

struct ToolState {
    NativeWindow* window = nullptr;
    unsigned id = 0;
    Rect rect;
    std::string text;
};

struct NativeWindow {
    NativeWindow* parent = nullptr; // the dialog of a control
    NativeWindow* owner = nullptr;  // the control of a tool tip
    std::vector<NativeWindow*> children;
    bool alive = true;
    int id = 0;
    unsigned templateId = 0;
    std::string className;
    const terminal::ControlKind* kind = nullptr; // a control's entry in the terminal's table, found once
    std::string text;
    unsigned long style = 0;
    Rect rect; // pixels; a dialog's on the screen, a control's in the dialog
    bool enabled = true;
    bool visible = false;
    Window* wrapper = nullptr;
    Dialog* dialog = nullptr;
    bool underlined = false;
    // List views.
    unsigned extendedStyle = 0;
    std::vector<ListColumnState> columns;
    std::vector<ListRowState> rows;
    // ListView::SetItemTip by row; a row past its end has none.
    std::vector<std::string> rowTips;
    // Progress bars.
    int lower = 0;
    int upper = 100;
    int position = 0;
    // Tool tips.
    std::vector<ToolState> tools;
};

namespace terminal {

constexpr int kCellWidth = 6;
constexpr int kCellHeight = 12;

// Display cells of one code point (platform/CharCells.h).
using platform::CharCells;
// Display cells of a text of code points.
int Cells(const std::u32string& text);
// Display cells of a text in the active encoding.
int TextCells(const std::string& text);

// Who shows the windows to a person: the curses screen.
class Frontend {
public:
    virtual ~Frontend() = default;
    // A modal loop has nothing queued: wait for input and act on it. False
    // when no input can come any more.
    virtual bool WaitInput(Dialog& dialog) = 0;
    // Input that is already there, without waiting (PumpMessages).
    virtual void PollInput() = 0;
    virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
};

// Dialog template `id` of the resources in use, in the language of the user interface
// (any language when that one has none); null when there is none.
const platform::resources::DialogTemplate* FindTemplate(unsigned id);

// Starts the curses screen; null, with the reason, when there is no usable
// terminal. Defined by the renderer.
std::unique_ptr<Frontend> StartScreen(std::string& why);

class WindowSystem {
public:
    static WindowSystem& Get(); // this thread's

    NativeWindow* CreateDialogWindow(Dialog& dialog, NativeWindow* parent, std::string& why);
    NativeWindow* CreateToolTip(NativeWindow* owner);
    void Destroy(NativeWindow* window);
    bool IsLive(const NativeWindow* window) const { return window && window->alive; }
    NativeWindow* TopDialog() const;
    const std::vector<NativeWindow*>& TopLevel() const { return topLevel; }

    void Post(NativeWindow* window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    // Dispatches one posted message; false when the queue is empty.
    bool DispatchOne();
    int DrainQueue();

    // The frontend for a person, started on demand; null without a terminal.
    Frontend* EnsureScreen(std::string& why);
    Frontend* Screen() const { return screen.get(); }
    void StopScreenWhenIdle();

    // User actions and the notifications they cause.
    bool Click(NativeWindow* control);
    bool ToggleCheck(NativeWindow* list, int row);
    bool SelectRow(NativeWindow* list, int row);
    bool MouseMove(NativeWindow* control, Point client);
    void SetItemState(NativeWindow* list, int row, unsigned state, unsigned mask);
    void NotifyItemChange(NativeWindow* list, int row, int subItem, unsigned oldState, unsigned newState,
                          unsigned changed);
    void ShowWindow(NativeWindow* window, bool show);

    // A window is asked to paint itself again (Window::Redraw, a new font):
    // the screen shows every window afresh anyway, so only the hook hears of
    // it, as a window hook hears of WM_PAINT on Windows. None by default.
    using PaintHook = void (*)(NativeWindow* window);
    void Repaint(NativeWindow* window) const {
        if (paintHook && IsLive(window))
            paintHook(window);
    }
    PaintHook paintHook = nullptr;

    NativeWindow* capture = nullptr;
    // The class cursor of each window class, kept with the class as Windows
    // does; the screen draws no mouse pointer.
    std::map<std::string, unsigned> classCursors;
    // Focus of each dialog, as the screen moves it.
    std::map<NativeWindow*, NativeWindow*> focus;

private:
    struct Posted {
        NativeWindow* window;
        unsigned message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    NativeWindow* NewWindow();
    std::vector<std::unique_ptr<NativeWindow>> storage; // destroyed windows stay until the thread ends
    std::vector<NativeWindow*> topLevel;                // creation order
    std::deque<Posted> queue;
    std::unique_ptr<Frontend> screen;
};

} // namespace terminal
} // namespace window
