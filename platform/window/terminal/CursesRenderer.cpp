// The curses screen of the terminal side: the only file that calls curses.
//
// Dialogs are drawn from their windows in memory, dialog pixels mapped to
// cells (6 x 12 pixels a cell) and scaled down to fit the terminal. Keys and
// mouse clicks become the window system's user actions: Tab and the arrows
// move the focus (up and down move the row inside the list), Space toggles
// the check box of the list's current row or presses a button, Enter presses
// the focused button, opens the focused link, and otherwise presses the
// default button; Escape presses Cancel. The link is drawn underlined and its
// tool tip is shown while it has the focus.
#include <curses.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "window/terminal/WindowSystem.h"

namespace window {
namespace terminal {

namespace {

enum Pair : short { kPairLink = 1, kPairBar = 2, kPairTip = 3 };

// Writes at most `width` cells of `text` at (y, x); returns the cells written.
int Put(int y, int x, const std::u32string& text, int width, attr_t attributes = A_NORMAL, short pair = 0) {
    if (y < 0 || y >= LINES || width <= 0)
        return 0;
    std::wstring part;
    int used = 0;
    for (char32_t c : text) {
        if (c < 0x20)
            continue;
        int w = CharCells(c);
        if (used + w > width)
            break;
        part.push_back(static_cast<wchar_t>(c));
        used += w;
    }
    attr_set(attributes, pair, nullptr);
    mvaddnwstr(y, x, part.c_str(), static_cast<int>(part.size()));
    attr_set(A_NORMAL, 0, nullptr);
    return used;
}

// Lines of `text` wrapped to `width` cells, breaking at blanks where one is near.
std::vector<std::u32string> Wrap(const std::string& text, int width) {
    std::vector<std::u32string> lines;
    std::u32string all = DecodeUtf8(text);
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find(U'\n', start);
        std::u32string paragraph =
            all.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
        do {
            int used = 0;
            std::size_t cut = 0;
            std::size_t lastBlank = std::u32string::npos;
            while (cut < paragraph.size() && used + CharCells(paragraph[cut]) <= width) {
                if (paragraph[cut] == U' ')
                    lastBlank = cut;
                used += CharCells(paragraph[cut]);
                ++cut;
            }
            if (cut < paragraph.size() && lastBlank != std::u32string::npos && lastBlank > 0)
                cut = lastBlank + 1;
            if (cut == 0 && !paragraph.empty())
                cut = 1;
            lines.push_back(paragraph.substr(0, cut));
            paragraph.erase(0, cut);
        } while (!paragraph.empty());
        if (end == std::u32string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

struct Area {
    int y = 0, x = 0, height = 0, width = 0;
    bool Contains(int row, int column) const {
        return row >= y && row < y + height && column >= x && column < x + width;
    }
};

bool Focusable(const NativeWindow* w) {
    if (!w->alive || !w->visible || !w->enabled)
        return false;
    return w->className == "Button" || w->className == "SysListView32" ||
           (w->className == "Static" && (w->style & kSsNotify));
}

int CurrentRow(const NativeWindow* list) {
    for (int r = 0; r < static_cast<int>(list->rows.size()); ++r)
        if (list->rows[r].state & kLvisFocused)
            return r;
    return -1;
}

class CursesScreen : public Frontend {
public:
    CursesScreen(SCREEN* screen) : screen(screen) {
        set_term(screen);
        cbreak();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        curs_set(0);
        mousemask(BUTTON1_CLICKED | BUTTON1_PRESSED, nullptr);
        mouseinterval(0);
        set_escdelay(50);
        if (has_colors()) {
            start_color();
            use_default_colors();
            init_pair(kPairLink, COLOR_BLUE, -1);
            init_pair(kPairBar, COLOR_WHITE, COLOR_BLUE);
            init_pair(kPairTip, COLOR_BLACK, COLOR_YELLOW);
        }
    }
    ~CursesScreen() override {
        endwin();
        delscreen(screen);
    }

    bool WaitInput(Dialog&) override {
        Paint();
        timeout(-1);
        int key = getch();
        if (key == ERR)
            return false;
        Handle(key);
        return true;
    }

    void PollInput() override {
        auto now = std::chrono::steady_clock::now();
        if (now - lastPaint > std::chrono::milliseconds(40))
            Paint();
        timeout(0);
        for (int key = getch(); key != ERR; key = getch())
            Handle(key);
    }

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        bool yesNo = (flags & 0xF) == platform::kMbYesNo;
        std::vector<std::pair<std::string, int>> buttons;
        if (yesNo)
            buttons = {{"Yes", platform::kIdYes}, {"No", platform::kIdNo}};
        else
            buttons = {{"OK", platform::kIdOk}};
        std::size_t chosen = (yesNo && (flags & 0xF00) == platform::kMbDefButton2) ? 1 : 0;
        for (;;) {
            Paint();
            int width = std::min(COLS - 4, 60);
            std::vector<std::u32string> lines = Wrap(text, width - 4);
            int height = static_cast<int>(lines.size()) + 4;
            int y = std::max(0, (LINES - height) / 2);
            int x = std::max(0, (COLS - width) / 2);
            DrawFrame({y, x, height, width}, DecodeUtf8(caption));
            for (std::size_t i = 0; i < lines.size(); ++i)
                Put(y + 1 + static_cast<int>(i), x + 2, lines[i], width - 4);
            int bx = x + (width - static_cast<int>(buttons.size()) * 10) / 2;
            for (std::size_t i = 0; i < buttons.size(); ++i)
                Put(y + height - 2, bx + static_cast<int>(i) * 10, DecodeUtf8("[ " + buttons[i].first + " ]"), 9,
                    i == chosen ? A_REVERSE : A_NORMAL);
            refresh();
            timeout(-1);
            int key = getch();
            if (key == ERR)
                return buttons[chosen].second;
            if (key == KEY_LEFT || key == KEY_BTAB)
                chosen = chosen == 0 ? buttons.size() - 1 : chosen - 1;
            else if (key == KEY_RIGHT || key == '\t')
                chosen = (chosen + 1) % buttons.size();
            else if (key == '\r' || key == '\n' || key == KEY_ENTER || key == ' ')
                return buttons[chosen].second;
            else if (yesNo && (key == 'y' || key == 'Y'))
                return platform::kIdYes;
            else if (yesNo && (key == 'n' || key == 'N'))
                return platform::kIdNo;
        }
    }

private:
    struct Layout {
        NativeWindow* dialog = nullptr;
        Area frame;
        std::vector<std::pair<NativeWindow*, Area>> controls;
    };

    NativeWindow* Focus(NativeWindow* dialog) {
        WindowSystem& system = WindowSystem::Get();
        NativeWindow*& focus = system.focus[dialog];
        if (!focus || !Focusable(focus) || focus->parent != dialog) {
            focus = nullptr;
            for (NativeWindow* child : dialog->children)
                if (Focusable(child)) {
                    focus = child;
                    break;
                }
        }
        return focus;
    }

    void MoveFocus(NativeWindow* dialog, int step) {
        std::vector<NativeWindow*> order;
        for (NativeWindow* child : dialog->children)
            if (Focusable(child))
                order.push_back(child);
        if (order.empty())
            return;
        auto it = std::find(order.begin(), order.end(), Focus(dialog));
        int index = it == order.end() ? 0 : static_cast<int>(it - order.begin());
        int count = static_cast<int>(order.size());
        WindowSystem::Get().focus[dialog] = order[((index + step) % count + count) % count];
    }

    void Press(NativeWindow* dialog, int id) {
        for (NativeWindow* child : dialog->children)
            if (child->id == id && child->className == "Button") {
                WindowSystem::Get().Click(child);
                return;
            }
        if (id == platform::kIdCancel && dialog->dialog)
            dialog->dialog->HandleCommand(nullptr, id, kBnClicked);
    }

    void Handle(int key) {
        WindowSystem& system = WindowSystem::Get();
        NativeWindow* dialog = system.TopDialog();
        if (!dialog)
            return;
        NativeWindow* focus = Focus(dialog);
        if (dialog->dialog) {
            Message message;
            message.window = focus ? focus : dialog;
            message.id = kWmKeyDown;
            message.wParam = static_cast<std::uintptr_t>(key);
            if (dialog->dialog->WalkPreTranslate(message))
                return;
        }
        bool inList = focus && focus->className == "SysListView32";
        switch (key) {
        case '\t':
        case KEY_RIGHT:
            MoveFocus(dialog, 1);
            break;
        case KEY_BTAB:
        case KEY_LEFT:
            MoveFocus(dialog, -1);
            break;
        case KEY_UP:
        case KEY_DOWN: {
            int step = key == KEY_UP ? -1 : 1;
            if (inList && !focus->rows.empty()) {
                int row = std::clamp(CurrentRow(focus) + step, 0, static_cast<int>(focus->rows.size()) - 1);
                system.SelectRow(focus, row);
            } else {
                MoveFocus(dialog, step);
            }
            break;
        }
        case ' ':
            if (inList) {
                int row = CurrentRow(focus);
                if (row < 0 && !focus->rows.empty())
                    system.SelectRow(focus, row = 0);
                system.ToggleCheck(focus, row);
            } else if (focus) {
                system.Click(focus);
            }
            break;
        case '\r':
        case '\n':
        case KEY_ENTER:
            if (focus && !inList) {
                system.Click(focus);
            } else {
                for (NativeWindow* child : dialog->children)
                    if (child->className == "Button" && (child->style & 0xF) == kBsDefPushButton)
                        system.Click(child);
            }
            break;
        case 27:
            Press(dialog, platform::kIdCancel);
            break;
        case KEY_MOUSE:
            Mouse(dialog);
            break;
        default:
            break;
        }
    }

    void Mouse(NativeWindow* dialog) {
        MEVENT event;
        if (getmouse(&event) != OK || layout.dialog != dialog)
            return;
        WindowSystem& system = WindowSystem::Get();
        for (auto& [control, area] : layout.controls) {
            if (!area.Contains(event.y, event.x) || !system.IsLive(control))
                continue;
            if (Focusable(control))
                system.focus[dialog] = control;
            if (control->className == "SysListView32") {
                int row = event.y - area.y - 1 - ((control->style & kWsBorder) ? 1 : 0) + listTop;
                if (row >= 0 && row < static_cast<int>(control->rows.size())) {
                    system.SelectRow(control, row);
                    int firstCell = area.x + ((control->style & kWsBorder) ? 1 : 0);
                    if ((control->extendedStyle & kLvsExCheckBoxes) && event.x < firstCell + 3)
                        system.ToggleCheck(control, row);
                }
            } else {
                system.Click(control);
            }
            return;
        }
    }

    void DrawFrame(const Area& a, const std::u32string& title) {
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
        if (!title.empty())
            Put(a.y, a.x + 2, U" " + title + U" ", a.width - 4, A_BOLD);
    }

    void Paint() {
        lastPaint = std::chrono::steady_clock::now();
        erase();
        WindowSystem& system = WindowSystem::Get();
        NativeWindow* top = system.TopDialog();
        for (NativeWindow* w : system.TopLevel())
            if (w->alive && w->dialog && w->visible)
                PaintDialog(w, w == top);
        if (top && !top->visible)
            layout = Layout();
        refresh();
    }

    void PaintDialog(NativeWindow* dialog, bool isTop) {
        // Dialog pixels to cells, scaled down to fit the terminal with its frame.
        int cellsX = std::max(1, dialog->rect.Width() / kCellWidth);
        int cellsY = std::max(1, dialog->rect.Height() / kCellHeight);
        double sx = std::min(1.0, (COLS - 2) / static_cast<double>(cellsX));
        double sy = std::min(1.0, (LINES - 2) / static_cast<double>(cellsY));
        int width = static_cast<int>(cellsX * sx) + 2;
        int height = static_cast<int>(cellsY * sy) + 2;
        Area frame{std::max(0, (LINES - height) / 2), std::max(0, (COLS - width) / 2), height, width};
        DrawFrame(frame, DecodeUtf8(dialog->text));
        NativeWindow* focus = isTop ? Focus(dialog) : nullptr;
        Layout current;
        current.dialog = dialog;
        current.frame = frame;
        NativeWindow* tipOwner = nullptr;
        Area tipArea;
        std::vector<std::pair<NativeWindow*, Area>> placed;
        for (NativeWindow* c : dialog->children) {
            if (!c->visible)
                continue;
            Area a;
            a.x = frame.x + 1 + static_cast<int>(c->rect.left / kCellWidth * sx);
            a.y = frame.y + 1 + static_cast<int>(c->rect.top / kCellHeight * sy);
            a.width = std::max(1, static_cast<int>(c->rect.Width() / kCellWidth * sx));
            a.height = std::max(1, static_cast<int>(c->rect.Height() / kCellHeight * sy + 0.5));
            a.width = std::min(a.width, frame.x + frame.width - 1 - a.x);
            a.height = std::min(a.height, frame.y + frame.height - 1 - a.y);
            if (a.width <= 0 || a.height <= 0)
                continue;
            placed.push_back({c, a});
        }
        GrowTexts(placed, frame);
        for (auto& [c, a] : placed) {
            current.controls.push_back({c, a});
            bool focused = c == focus;
            if (c->className == "Button")
                PaintButton(c, a, focused);
            else if (c->className == "SysListView32")
                PaintList(c, a, focused);
            else if (c->className == "msctls_progress32")
                PaintProgress(c, a);
            else
                PaintStatic(c, a, focused);
            if (focused && c->underlined) {
                tipOwner = c;
                tipArea = a;
            }
        }
        if (tipOwner)
            PaintTip(tipOwner, tipArea);
        if (isTop)
            layout = current;
    }

    // Cells are coarser than pixels, so a text that fits its control on
    // Windows may wrap to more lines here. Such a text grows downwards into
    // rows of the dialog that no other control takes.
    static void GrowTexts(std::vector<std::pair<NativeWindow*, Area>>& placed, const Area& frame) {
        for (auto& [c, a] : placed) {
            if (c->className != "Static")
                continue;
            const int needed = static_cast<int>(Wrap(c->text, a.width).size());
            while (a.height < needed && a.y + a.height < frame.y + frame.height - 1) {
                const Area row{a.y + a.height, a.x, 1, a.width};
                bool taken = false;
                for (const auto& other : placed)
                    if (other.first != c && Overlap(row, other.second))
                        taken = true;
                if (taken)
                    break;
                ++a.height;
            }
        }
    }

    static bool Overlap(const Area& p, const Area& q) {
        return p.y < q.y + q.height && q.y < p.y + p.height && p.x < q.x + q.width && q.x < p.x + p.width;
    }

    void PaintStatic(NativeWindow* c, const Area& a, bool focused) {
        std::vector<std::u32string> lines = Wrap(c->text, a.width);
        attr_t attributes = c->underlined ? A_UNDERLINE : A_NORMAL;
        if (focused)
            attributes |= A_BOLD;
        short pair = c->underlined && has_colors() ? kPairLink : 0;
        for (int i = 0; i < a.height && i < static_cast<int>(lines.size()); ++i) {
            int cells = 0;
            for (char32_t ch : lines[i])
                cells += CharCells(ch);
            int x = a.x;
            if (c->style & kSsRight)
                x = a.x + std::max(0, a.width - cells);
            else if (c->style & kSsCenter)
                x = a.x + std::max(0, (a.width - cells) / 2);
            Put(a.y + i, x, lines[i], a.width, attributes, pair);
        }
    }

    void PaintButton(NativeWindow* c, const Area& a, bool focused) {
        std::u32string label = U"[ " + DecodeUtf8(c->text) + U" ]";
        int cells = 0;
        for (char32_t ch : label)
            cells += CharCells(ch);
        attr_t attributes = focused ? A_REVERSE : A_NORMAL;
        if (!c->enabled)
            attributes |= A_DIM;
        if ((c->style & 0xF) == kBsDefPushButton)
            attributes |= A_BOLD;
        Put(a.y + a.height / 2, a.x + std::max(0, (a.width - cells) / 2), label, a.width, attributes);
    }

    void PaintProgress(NativeWindow* c, const Area& a) {
        int inner = std::max(0, a.width - 2);
        long span = static_cast<long>(c->upper) - c->lower;
        int filled =
            span > 0 ? static_cast<int>((static_cast<long>(c->position) - c->lower) * inner / span) : 0;
        filled = std::clamp(filled, 0, inner);
        int y = a.y + a.height / 2;
        Put(y, a.x, U"[", 1);
        Put(y, a.x + 1 + filled, std::u32string(inner - filled, U' '), inner - filled);
        if (filled > 0)
            Put(y, a.x + 1, std::u32string(filled, U'#'), filled, A_BOLD, has_colors() ? kPairBar : 0);
        Put(y, a.x + 1 + inner, U"]", 1);
    }

    void PaintList(NativeWindow* c, const Area& box, bool focused) {
        Area a = box;
        if ((c->style & kWsBorder) && a.width > 2 && a.height > 2) {
            DrawFrame(a, U"");
            a = {a.y + 1, a.x + 1, a.height - 2, a.width - 2};
        }
        bool checks = (c->extendedStyle & kLvsExCheckBoxes) != 0;
        int prefix = checks ? 4 : 0;
        std::vector<int> widths;
        for (const ListColumnState& column : c->columns)
            widths.push_back(std::max(1, column.width / kCellWidth));
        int x = a.x + prefix;
        for (std::size_t i = 0; i < c->columns.size() && x < a.x + a.width; ++i) {
            Put(a.y, x, DecodeUtf8(c->columns[i].heading), std::min(widths[i] - 1, a.x + a.width - x), A_BOLD);
            x += widths[i];
        }
        int visible = a.height - 1;
        int current = CurrentRow(c);
        if (current >= 0 && current < listTop)
            listTop = current;
        if (current >= listTop + visible)
            listTop = current - visible + 1;
        listTop = std::clamp(listTop, 0, std::max(0, static_cast<int>(c->rows.size()) - visible));
        for (int i = 0; i < visible && listTop + i < static_cast<int>(c->rows.size()); ++i) {
            const ListRowState& row = c->rows[listTop + i];
            int y = a.y + 1 + i;
            bool selected = (row.state & kLvisSelected) != 0;
            attr_t attributes = selected && focused ? A_REVERSE : (selected ? A_BOLD : A_NORMAL);
            if (checks) {
                unsigned image = (row.state & kLvisStateImageMask) >> 12;
                Put(y, a.x, DecodeUtf8(image == 2 ? "[x] " : (image == 1 ? "[ ] " : "    ")), 4, attributes);
            }
            x = a.x + prefix;
            for (std::size_t col = 0; col < c->columns.size() && x < a.x + a.width; ++col) {
                std::string text = col < row.cells.size() ? row.cells[col] : std::string();
                int room = std::min(widths[col], a.x + a.width - x);
                // A long text stops one cell short of the next column.
                bool last = col + 1 == c->columns.size();
                int textRoom = last ? room : std::max(0, room - 1);
                int used = Put(y, x, DecodeUtf8(text) + std::u32string(room, U' '), textRoom, attributes);
                if (used < room)
                    Put(y, x + used, std::u32string(room - used, U' '), room - used, attributes);
                x += widths[col];
            }
        }
    }

    void PaintTip(NativeWindow* owner, const Area& a) {
        for (NativeWindow* w : WindowSystem::Get().TopLevel()) {
            if (!w->alive || w->owner != owner)
                continue;
            for (const ToolState& tool : w->tools) {
                if (tool.text.empty())
                    continue;
                std::u32string text = U" " + DecodeUtf8(tool.text) + U" ";
                int y = a.y + 1 < LINES ? a.y + 1 : a.y - 1;
                Put(y, a.x, text, COLS - a.x, A_NORMAL, has_colors() ? kPairTip : 0);
                return;
            }
        }
    }

    SCREEN* screen;
    Layout layout;
    int listTop = 0;
    std::chrono::steady_clock::time_point lastPaint;
};

} // namespace

std::unique_ptr<Frontend> StartScreen(std::string& why) {
    if (!isatty(STDIN_FILENO)) {
        why = "standard input is not a terminal";
        return nullptr;
    }
    if (!isatty(STDOUT_FILENO)) {
        why = "standard output is not a terminal";
        return nullptr;
    }
    static bool localeSet = false;
    if (!localeSet) {
        std::setlocale(LC_ALL, "");
        localeSet = true;
    }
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
