// The curses screen of the terminal side: the only file that calls curses.
// It frames what ScreenLayout places, lets each control draw itself through
// its entry in the table of control kinds, and hands keys and clicks, as
// Inputs, to ScreenInput. The link's tool tip is shown while it has the focus.
#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "window/terminal/ControlKind.h"
#include "window/terminal/ScreenInput.h"
#include "window/terminal/ScreenLayout.h"
#include "window/terminal/TerminalCapabilities.h"
#include "window/terminal/WindowSystem.h"

namespace window {
namespace terminal {

namespace {

// Numbering starts at 1 because pair 0 is the terminal's default, which Write falls back on when
// no colour is asked for.
enum Pair : short { kPairLink = 1, kPairBar = 2, kPairTip = 3 };

// A control letter arrives as its place in the alphabet: L is the twelfth, so Ctrl-L reads as 12.
constexpr int kCtrlL = 12;

// Writes at most `width` cells of `text` at (y, x); returns the cells written.
int Write(int y, int x, const std::u32string& text, int width, attr_t attributes = A_NORMAL, short pair = 0) {
    // A row off the screen or a width of zero or less writes nothing, so callers may pass whatever
    // room is left. The column is not checked.
    if (y < 0 || y >= LINES || width <= 0)
        return 0;
    std::wstring part;
    int used = 0;
    for (char32_t c : text) {
        // Control characters are dropped because curses would move the cursor or show them as two
        // cells, and the count would no longer match the screen.
        if (c < 0x20)
            continue;
        int w = CharCells(c);
        // A character is written whole or not at all. With a width of 5 and characters of two
        // cells, the third would reach 6, so two are written and 4 is returned.
        if (used + w > width)
            break;
        part.push_back(static_cast<wchar_t>(c));
        used += w;
    }
    attr_set(attributes, pair, nullptr);
    mvaddnwstr(y, x, part.c_str(), static_cast<int>(part.size()));
    // Back to plain, or the frame lines drawn next would take over these attributes.
    attr_set(A_NORMAL, 0, nullptr);
    return used;
}

// Outwardly a Frontend that paints and reads keys; privately the Painter that the controls' Draw
// calls come back to. Paint leaves the top dialog's layout behind, and the next key or click is
// judged against it.
class CursesScreen : public Frontend, private Painter {
public:
    CursesScreen(SCREEN* screen) : screen(screen) {
        set_term(screen);
        cbreak();
        noecho();
        // Enter then arrives as a carriage return instead of being turned into a newline;
        // Translate accepts both.
        nonl();
        // Arrow and other special keys come as single KEY_ codes, which Translate relies on,
        // instead of escape sequences.
        keypad(stdscr, TRUE);
        curs_set(0);
        // Every mouse event is asked for, the ones without a use too: ncurses
        // that drops an unasked event reads on without the timeout, so a button
        // release during a run would wait for the next key.
        mousemask(ALL_MOUSE_EVENTS, nullptr);
        // No waiting to join a press and a release into a click: the press is reported at once, so
        // Translate has to accept presses too.
        mouseinterval(0);
        // Escape also begins the sequences of special keys, so curses waits this many milliseconds
        // for the rest before it reports a lone Escape.
        set_escdelay(50);
        // NO_COLOR set to anything but the empty text turns colour off
        // (no-color.org); reverse video and bold still mark focus and bar.
        const char* noColour = getenv("NO_COLOR");
        colour = has_colors() && !(noColour && *noColour);
        if (colour) {
            start_color();
            // Needed for the -1 below, which stands for the terminal's own background.
            use_default_colors();
            init_pair(kPairLink, COLOR_BLUE, -1);
            init_pair(kPairBar, COLOR_WHITE, COLOR_BLUE);
            init_pair(kPairTip, COLOR_BLACK, COLOR_YELLOW);
        }
    }
    ~CursesScreen() override {
        // The terminal gets its normal mode back before the screen that holds its settings is
        // freed.
        endwin();
        delscreen(screen);
    }

    bool WaitInput(Dialog&) override {
        Paint();
        timeout(-1);
        int key = getch();
        // With no timeout set, ERR means that reading failed, not that no key is there yet; false
        // tells the caller that no input came.
        if (key == ERR)
            return false;
        Handle(key);
        return true;
    }

    void PollInput() override {
        auto now = std::chrono::steady_clock::now();
        // Calls may come in quick succession, so painting is held to once in 40 ms, at most 25
        // times a second. Keys are still drained on every call, and their effect shows with a
        // later paint.
        if (now - lastPaint > std::chrono::milliseconds(40))
            Paint();
        timeout(0);
        for (int key = getch(); key != ERR; key = getch())
            Handle(key);
    }

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        MessageBoxChoice box = MessageBoxButtons(flags);
        // Each turn repaints the dialogs, lays the box out again for the current screen size and
        // draws it on top. Only `box` lives across turns, so the chosen button survives a resize.
        for (;;) {
            Paint();
            MessageBoxLayout m = LayOutMessageBox(Decode(text), IconMarker(flags), box.buttons, LINES, COLS);
            DrawFrame(m.frame, Decode(caption));
            if (!m.marker.empty())
                Write(m.textY, m.markerX, m.marker, Cells(m.marker), A_BOLD);
            // The room ends one blank before the right border: with the frame at 10, 40 wide, and
            // the text at 12, it is 10 + 40 - 2 - 12 = 36 cells, 12 to 47, and the border is at
            // 49.
            for (std::size_t i = 0; i < m.lines.size(); ++i)
                Write(m.textY + static_cast<int>(i), m.textX, m.lines[i],
                      m.frame.x + m.frame.width - 2 - m.textX);
            for (std::size_t i = 0; i < m.buttons.size(); ++i) {
                const Area& b = m.buttons[i];
                Write(b.y, b.x, U"[ " + box.buttons[i].label + U" ]", b.width,
                      i == box.chosen ? A_REVERSE : A_NORMAL);
            }
            refresh();
            timeout(-1);
            int key = getch();
            // When input fails the chosen button answers, or the loop would spin without end.
            if (key == ERR)
                return box.buttons[box.chosen].answer;
            const Input input = Translate(key);
            if (input.key == Key::Redraw)
                clearok(curscr, TRUE);
            if (int answer = AnswerMessageBox(box, input, m))
                return answer;
        }
    }

private:
    int Put(int y, int x, const std::u32string& text, int width, unsigned look) override {
        attr_t attributes = A_NORMAL;
        if (look & kReverse)
            attributes |= A_REVERSE;
        if (look & kBold)
            attributes |= A_BOLD;
        if (look & kDim)
            attributes |= A_DIM;
        if (look & kUnderline)
            attributes |= A_UNDERLINE;
        short pair = 0;
        // Without colour only the pair is dropped; the attributes above still apply. A look with
        // both colours takes the link's.
        if (colour)
            pair = (look & kLinkColour) ? kPairLink : (look & kBarColour) ? kPairBar : 0;
        return Write(y, x, text, width, attributes, pair);
    }

    void Frame(const Area& area, const std::u32string& title) override { DrawFrame(area, title); }

    // A curses key as the screen's input; a mouse event is read here.
    static Input Translate(int key) {
        Input input;
        switch (key) {
        case '\t':
            input.key = Key::Tab;
            break;
        case KEY_BTAB:
            input.key = Key::BackTab;
            break;
        case KEY_LEFT:
            input.key = Key::Left;
            break;
        case KEY_RIGHT:
            input.key = Key::Right;
            break;
        case KEY_UP:
            input.key = Key::Up;
            break;
        case KEY_DOWN:
            input.key = Key::Down;
            break;
        case ' ':
            input.key = Key::Space;
            break;
        case '\r':
        case '\n':
        case KEY_ENTER:
            input.key = Key::Enter;
            break;
        case 27:
            input.key = Key::Escape;
            break;
        case kCtrlL:
        // ncurses has updated LINES and COLS by the time this key arrives, so the next paint lays
        // everything out for the new size.
        case KEY_RESIZE:
            input.key = Key::Redraw;
            break;
        case KEY_MOUSE: {
            MEVENT event;
            // Releases and other buttons leave Key::None, which changes nothing further on.
            if (getmouse(&event) == OK && (event.bstate & (BUTTON1_CLICKED | BUTTON1_PRESSED))) {
                input.key = Key::Click;
                input.y = event.y;
                input.x = event.x;
            }
            break;
        }
        default:
            if (key >= 0x20 && key < 0x7F) {
                input.key = Key::Character;
                input.character = static_cast<char32_t>(key);
            }
            break;
        }
        return input;
    }

    void Handle(int key) {
        NativeWindow* dialog = WindowSystem::Get().TopDialog();
        if (!dialog)
            return;
        // The qualifier is needed because this member hides the free function of the same name.
        // clearok takes effect at the next refresh, which then sends the whole screen.
        if (terminal::Handle(*dialog, Translate(key), layout, listTop) == After::RedrawAll)
            clearok(curscr, TRUE);
    }

    void DrawFrame(const Area& a, const std::u32string& title) {
        // Blanked first, so that a dialog underneath does not show through.
        for (int y = a.y; y < a.y + a.height; ++y)
            mvhline(y, a.x, ' ', a.width);
        mvaddch(a.y, a.x, ACS_ULCORNER);
        mvhline(a.y, a.x + 1, ACS_HLINE, a.width - 2);
        mvaddch(a.y, a.x + a.width - 1, ACS_URCORNER);
        mvvline(a.y + 1, a.x, ACS_VLINE, a.height - 2);
        mvvline(a.y + 1, a.x + a.width - 1, ACS_VLINE, a.height - 2);
        mvaddch(a.y + a.height - 1, a.x, ACS_LLCORNER);
        mvhline(a.y + a.height - 1, a.x + 1, ACS_HLINE, a.width - 2);
        mvaddch(a.y + a.height - 1, a.x + a.width - 1, ACS_LRCORNER);
        // A corner and one cell of line stay free at each end: a frame 20 wide gives the title 16
        // cells.
        if (!title.empty())
            Write(a.y, a.x + 2, Fit(U" " + title + U" ", a.width - 4), a.width - 4, A_BOLD);
    }

    void Paint() {
        lastPaint = std::chrono::steady_clock::now();
        erase();
        WindowSystem& system = WindowSystem::Get();
        NativeWindow* top = system.TopDialog();
        for (NativeWindow* w : system.TopLevel())
            if (w->alive && w->dialog && w->visible)
                PaintDialog(w, w == top);
        // A hidden top dialog is not painted, so the layout of an earlier paint would still take
        // clicks; an empty one has nothing to hit.
        if (top && !top->visible)
            layout = DialogLayout();
        refresh();
    }

    void PaintDialog(NativeWindow* dialog, bool isTop) {
        DialogLayout current = LayOutDialog(*dialog, LINES, COLS);
        DrawFrame(current.frame, Decode(dialog->text));
        // Only the top dialog shows a focus, since only it receives keys.
        NativeWindow* focus = isTop ? Focus(*dialog) : nullptr;
        const PlacedControl* tip = nullptr;
        for (const PlacedControl& placed : current.controls) {
            NativeWindow* c = placed.control;
            const bool focused = c == focus;
            Kind(*c).Draw(*this, *c, placed.area, focused, listTop);
            if (focused && c->underlined)
                tip = &placed;
        }
        if (isTop)
            PaintKeyHint(current.frame);
        // Drawn after all the controls, so that none of them covers it.
        if (tip)
            PaintTip(tip->control, tip->area);
        if (isTop)
            layout = std::move(current);
    }

    // The keys, on the frame's foot line, when the whole line fits there.
    void PaintKeyHint(const Area& frame) {
        const unsigned id = platform::MessageBoxTextIds().keyHint;
        if (id == 0)
            return;
        const std::u32string hint = U" " + Decode(platform::LoadText(id)) + U" ";
        const int room = frame.width - 4;
        // Two characters are just the added blanks, so there is no text to show.
        if (hint.size() <= 2 || Cells(hint) > room)
            return;
        Write(frame.y + frame.height - 1, frame.x + (frame.width - Cells(hint)) / 2, hint, room, A_DIM);
    }

    void PaintTip(NativeWindow* owner, const Area& a) {
        for (NativeWindow* w : WindowSystem::Get().TopLevel()) {
            if (!w->alive || w->owner != owner)
                continue;
            for (const ToolState& tool : w->tools) {
                if (tool.text.empty())
                    continue;
                std::u32string text = U" " + Decode(tool.text) + U" ";
                int y = a.y + 1 < LINES ? a.y + 1 : a.y - 1;
                Write(y, a.x, text, COLS - a.x, colour ? A_NORMAL : A_REVERSE, colour ? kPairTip : 0);
                return;
            }
        }
    }

    SCREEN* screen;
    bool colour = false;
    DialogLayout layout;
    // Goes to the controls' Draw and, with the next input, to terminal::Handle, so that a click is
    // matched to rows as they were drawn.
    int listTop = 0;
    std::chrono::steady_clock::time_point lastPaint;
};

} // namespace

// Returns null with the reason in `why`. The checks come before curses starts, so a refusal leaves
// the terminal as it was.
std::unique_ptr<Frontend> StartScreen(std::string& why) {
    if (!isatty(STDIN_FILENO)) {
        why = "standard input is not a terminal";
        return nullptr;
    }
    if (!isatty(STDOUT_FILENO)) {
        why = "standard output is not a terminal";
        return nullptr;
    }
    if (!CanShowDialog(why))
        return nullptr;
    static bool localeSet = false;
    if (!localeSet) {
        // Must come before curses starts, which takes the character encoding for wide text from
        // the locale.
        std::setlocale(LC_ALL, "");
        localeSet = true;
    }
    // newterm returns null on failure, where initscr would end the program. The null type makes it
    // read TERM.
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (!screen) {
        const char* term = getenv("TERM");
        why = std::string("curses cannot start on the terminal type \"") + (term ? term : "") + "\"";
        return nullptr;
    }
    return std::make_unique<CursesScreen>(screen);
}

} // namespace terminal
} // namespace window
