#include "host/curses_console.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1  // keeps move(), clear() and friends from shadowing C++ names
#include <curses.h>

#include "host/cp437.h"
#include "host/key_map.h"
#include "host/machine.h"

namespace host {

namespace {

// What a fatal-signal handler needs to hand the terminal back. It can reach nothing else, so it
// lives here, filled once when the console opens and only read in the handler.
struct EmergencyState {
    termios saved{};
    char sequence[512] = {};
    size_t length = 0;
    volatile sig_atomic_t armed = 0;
};
EmergencyState gEmergency;

void emergencyRestore() {
    if (!gEmergency.armed) return;
    gEmergency.armed = 0;
    size_t done = 0;
    while (done < gEmergency.length) {
        const ssize_t n = write(STDOUT_FILENO, gEmergency.sequence + done, gEmergency.length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &gEmergency.saved);
}

// Appends a terminfo string without its padding marks ("$<5>"), which only tputs understands.
void appendCapability(const char* name, const char* fallback) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) s = fallback;
    if (s == nullptr) return;
    for (; *s; ++s) {
        if (s[0] == '$' && s[1] == '<') {
            const char* end = std::strchr(s, '>');
            if (end) {
                s = end;
                continue;
            }
        }
        if (gEmergency.length + 1 < sizeof gEmergency.sequence) gEmergency.sequence[gEmergency.length++] = *s;
    }
}

void prepareEmergency(const termios& saved) {
    gEmergency.saved = saved;
    gEmergency.length = 0;
    // CAN first: it ends an escape sequence that a dying write may have cut in half.
    gEmergency.sequence[gEmergency.length++] = '\x18';
    appendCapability("sgr0", "\x1b[0m");
    appendCapability("cnorm", "\x1b[?25h");
    appendCapability("rmkx", nullptr);
    appendCapability("rmcup", nullptr);
    gEmergency.armed = 1;
    setEmergencyRestore(&emergencyRestore);
}

void disarmEmergency() {
    gEmergency.armed = 0;
    setEmergencyRestore(nullptr);
}

// ncurses learns of a resize in its own SIGWINCH handler and reports it at the next key read. The
// door reads the terminal when its wait wakes, so a resize has to wake the wait as well.
struct sigaction gCursesResize{};
bool gResizeChained = false;

void onResize(int sig, siginfo_t* info, void* context) {
    if (gCursesResize.sa_flags & SA_SIGINFO) {
        gCursesResize.sa_sigaction(sig, info, context);
    } else if (gCursesResize.sa_handler != SIG_DFL && gCursesResize.sa_handler != SIG_IGN) {
        gCursesResize.sa_handler(sig);
    }
    wakeWaits();
}

void chainResize() {
    if (gResizeChained) return;
    struct sigaction sa{};
    sa.sa_sigaction = onResize;
    sa.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    gResizeChained = sigaction(SIGWINCH, &sa, &gCursesResize) == 0;
}

bool localeIsUtf8() {
    const char* set = nl_langinfo(CODESET);
    return set && (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0);
}

// Only the character type is taken from the environment: numbers and dates elsewhere keep the
// C locale's forms. A terminal whose locale is not UTF-8 (LANG unset, "C") gets C.UTF-8, so the
// PC's glyphs can be shown at all.
void useUtf8Locale() {
    std::setlocale(LC_CTYPE, "");
    if (localeIsUtf8()) return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") && localeIsUtf8()) return;
    std::setlocale(LC_CTYPE, "C.utf8");
}

// The PC's colour numbers in curses' (ANSI) order: blue and red, cyan and brown swap places.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

constexpr int kMaxBeepsPerFrame = 3;  // a burst of bells is one sound on a terminal anyway

struct CursesConsole final : SysopConsole {
    SCREEN* term = nullptr;
    termios saved{};
    bool started = false;       // begin() has run
    bool open = true;
    bool suspended = false;
    bool lost = false;          // the terminal hung up: carry on headless
    bool fullRedraw = true;     // write every cell: the start and a resize
    bool clearFirst = false;    // and clear the terminal before (a resize; the start clears anyway)
    bool drawnOnce = false;
    uint64_t drawnVersion = 0;
    uint32_t bellsHeard = 0;
    int cursorState = -1;       // last curs_set value; -1 unknown
    Cell shown[kRows][kCols];   // what the terminal shows, for drawing by differences
    std::string note;           // the footnote, and whether the terminal shows it as it is
    bool noteShown = true;

    // Colours: curses attribute and pair per PC attribute, worked out on first use.
    bool colour = false;
    bool styleKnown[256] = {};
    attr_t styleAttr[256] = {};
    short stylePair[256] = {};
    short pairOf[16 * 8] = {};  // curses colour pair per (background, foreground); 0 none yet
    short nextPair = 1;

    explicit CursesConsole(const termios& t) : saved(t) {}
    ~CursesConsole() override { shutdown(); }

    // The terminal is taken on first use, not at start-up: a door whose caller turns out to be
    // on this very terminal (standard input and output) gives it up without a byte written.
    bool begin() {
        if (started) return term != nullptr;
        started = true;
        if (!open) return false;
        useUtf8Locale();
        // The terminal is raw, so Ctrl-Z is a key and never stops the door; with SIGTSTP ignored,
        // curses does not take it over and switch it off and on around every refresh.
        signal(SIGTSTP, SIG_IGN);
        // newterm, unlike initscr, returns instead of ending the program when the terminal is unknown.
        term = newterm(nullptr, stdout, stdin);
        if (term == nullptr) {
            lost = true;
            return false;
        }
        set_term(term);
        const char* cup = tigetstr("cup");
        if (cup == nullptr || cup == reinterpret_cast<const char*>(-1)) {
            // A terminal that cannot place the cursor cannot show the page.
            endwin();
            delscreen(term);
            term = nullptr;
            tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
            lost = true;
            return false;
        }
        // Raw: Ctrl-C, Ctrl-Z and Ctrl-S are keys, as on the PC, not signals or flow control.
        raw();
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        // A frame is drawn without a look at the keyboard (and the flush before it) between rows.
        typeahead(-1);
        meta(stdscr, TRUE);
        set_escdelay(25);  // a lone Esc is a key at once, not the start of a sequence
        chainResize();
        colour = has_colors();
        if (colour) {
            start_color();
            // Pair 0 is grey on black, the PC's plain attribute, whatever the terminal's theme.
            assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        }
        prepareEmergency(saved);
        return true;
    }

    short pairFor(short fg, short bg) {
        if (fg == COLOR_WHITE && bg == COLOR_BLACK) return 0;
        short& p = pairOf[bg * 16 + fg];
        if (p == 0 && nextPair < COLOR_PAIRS && init_pair(nextPair, fg, bg) == OK) p = nextPair++;
        return p;  // out of pairs (a very small terminal): plain colours rather than wrong ones
    }

    void style(uint8_t attribute, attr_t& a, short& pair) {
        if (!styleKnown[attribute]) {
            const TerminalStyle t = terminalStyle(attribute, colour ? COLORS : 0);
            attr_t at = A_NORMAL;
            if (t.bold) at |= A_BOLD;
            if (t.blink) at |= A_BLINK;
            if (t.reverse) at |= A_REVERSE;
            styleAttr[attribute] = at;
            stylePair[attribute] = colour ? pairFor(t.fg, t.bg) : 0;
            styleKnown[attribute] = true;
        }
        a = styleAttr[attribute];
        pair = stylePair[attribute];
    }

    cchar_t glyph(const Cell& c) {
        attr_t a;
        short pair;
        style(c.attr, a, pair);
        const wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(c.ch)), L'\0'};
        cchar_t out{};
        setcchar(&out, text, a, pair, nullptr);
        return out;
    }

    bool live() const { return open && term != nullptr && !suspended && !lost; }

    void noticeHangUp() {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            // Nobody watches or types here any more; a caller on the line is served all the same.
            lost = true;
            keys.words.clear();
        }
    }

    void pump() override {
        if (!begin() || !live()) return;
        wint_t ch = 0;
        int got;
        bool any = false;
        // A full type-ahead buffer leaves the rest in the terminal until there is room: a paste
        // into chat arrives whole instead of losing what does not fit.
        while (!keys.full() && (got = wget_wch(stdscr, &ch)) != ERR) {
            any = true;
            const bool keyCode = got == KEY_CODE_YES;
            if (keyCode && ch == KEY_RESIZE) {
                fullRedraw = clearFirst = true;
                continue;
            }
            const uint16_t word = biosKeyWord(keyCode, static_cast<uint32_t>(ch));
            if (word != 0) keys.push(word);
        }
        if (!any) noticeHangUp();
    }

    int pollFd() const override { return live() ? STDIN_FILENO : -1; }

    // A terminal smaller than the page shows what fits, and on its last row what it needs.
    bool tooSmall() const { return LINES < kRows || COLS < kCols; }

    void sayTooSmall() {
        char text[96];
        std::snprintf(text, sizeof text, " The door's screen needs 80x25; this terminal is %dx%d. ", COLS, LINES);
        const int row = std::min(kRows, LINES) - 1;
        wattrset(stdscr, A_REVERSE);
        mvwaddnstr(stdscr, row, 0, text, COLS);
        wclrtoeol(stdscr);
        wattrset(stdscr, A_NORMAL);
    }

    void footnote(std::string_view text) override {
        if (text == note) return;
        note.assign(text);
        noteShown = false;
    }

    void present(const TextScreen& s) override {
        if (!begin() || !live()) return;
        if (drawnOnce && s.version == drawnVersion && !fullRedraw && noteShown) return;
        // The notice covers cells the differences know nothing of: draw everything each time.
        if (tooSmall()) fullRedraw = true;
        if (fullRedraw) werase(stdscr);
        // The only clear besides the first refresh's: what a resized terminal shows is unknown.
        if (clearFirst) clearok(curscr, TRUE);
        const int rows = std::min(kRows, LINES);
        const int cols = std::min(kCols, COLS);
        cchar_t run[kCols];
        for (int r = 0; r < rows; ++r) {
            int first = 0, last = cols - 1;
            if (!fullRedraw) {
                while (first < cols && shown[r][first] == s.cells[r][first]) ++first;
                if (first == cols) continue;
                while (shown[r][last] == s.cells[r][last]) --last;
            }
            for (int c = first; c <= last; ++c) {
                run[c - first] = glyph(s.cells[r][c]);
                shown[r][c] = s.cells[r][c];
            }
            // Writes the cells without moving the cursor or wrapping, so the bottom-right cell
            // can be written too.
            mvwadd_wchnstr(stdscr, r, first, run, last - first + 1);
        }
        if ((!noteShown || fullRedraw) && LINES > kRows) {
            wmove(stdscr, kRows, 0);
            wclrtoeol(stdscr);
            waddnstr(stdscr, note.c_str(), std::min<int>(static_cast<int>(note.size()), COLS - 1));
        }
        noteShown = true;
        if (tooSmall()) sayTooSmall();
        const bool cursorOn = s.cursorVisible && s.row < rows && s.col < cols;
        if (cursorState != (cursorOn ? 1 : 0)) {
            curs_set(cursorOn ? 1 : 0);
            cursorState = cursorOn ? 1 : 0;
        }
        leaveok(stdscr, cursorOn ? FALSE : TRUE);
        if (cursorOn) wmove(stdscr, s.row, s.col);
        wrefresh(stdscr);
        const uint32_t newBells = s.bells - bellsHeard;  // unsigned: right across a wrap
        for (uint32_t i = 0; i < newBells && i < kMaxBeepsPerFrame; ++i) beep();
        bellsHeard = s.bells;
        drawnVersion = s.version;
        drawnOnce = true;
        fullRedraw = clearFirst = false;
    }

    void suspend() override {
        if (!live()) return;
        endwin();
        suspended = true;
    }

    void resume() override {
        if (!open || !suspended) return;
        suspended = false;
        // Back in program mode: the shell's output is cleared away and the last frame painted
        // again whole. What we drew is still what stdscr holds, so the differences stay valid.
        clearok(curscr, TRUE);
        wrefresh(stdscr);
        cursorState = -1;
    }

    void shutdown() override {
        if (!open) return;
        open = false;
        if (term == nullptr) return;  // never taken: nothing to give back
        const int colours = colour ? COLORS : 0;  // before the screen that knows it goes
        disarmEmergency();
        if (!suspended) {
            curs_set(1);
            endwin();
        }
        delscreen(term);
        term = nullptr;
        tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
        // The page the door ended on stays readable in the terminal's normal screen (the
        // alternate one it was drawn in is gone): its last words are why it ended.
        if (!lost) std::fputs(pageAsText(machine.screen, colours).c_str(), stdout);
        std::fflush(stdout);
    }

    bool headless() const override { return lost || !open; }
};

}  // namespace

TerminalStyle terminalStyle(uint8_t attribute, int colours) {
    const int fg = attribute & 0x0F;
    const int bg = (attribute >> 4) & 0x07;
    TerminalStyle t;
    t.blink = (attribute & 0x80) != 0;
    if (colours <= 0) {
        t.bold = (fg & 8) != 0;
        t.reverse = bg != 0;
        return t;
    }
    t.fg = kPcToCurses[fg & 7];
    t.bg = kPcToCurses[bg];
    if (colours >= 16) {
        t.fg = static_cast<short>(t.fg + (fg & 8));
    } else {
        t.bold = (fg & 8) != 0;
    }
    return t;
}

std::string pageAsText(const TextScreen& page, int colours) {
    auto sgr = [colours](uint8_t attribute) {
        const TerminalStyle t = terminalStyle(attribute, colours);
        std::string s = "\x1b[0";
        if (t.bold) s += ";1";
        if (t.blink) s += ";5";
        if (t.reverse) s += ";7";
        if (colours > 0) {
            s += t.fg >= 8 ? ";9" + std::to_string(t.fg - 8) : ";3" + std::to_string(t.fg);
            s += ";4" + std::to_string(t.bg);
        }
        return s + "m";
    };
    auto blank = [](const Cell& c) { return c.ch == ' ' && (c.attr & 0x70) == 0; };
    std::string out;
    int lastRow = kRows - 1;
    while (lastRow >= 0 && std::all_of(page.cells[lastRow], page.cells[lastRow] + kCols, blank)) --lastRow;
    for (int r = 0; r <= lastRow; ++r) {
        int end = kCols;
        while (end > 0 && blank(page.cells[r][end - 1])) --end;
        int shownAttr = -1;
        for (int c = 0; c < end; ++c) {
            const Cell& cell = page.cells[r][c];
            if (cell.attr != shownAttr) {
                out += sgr(cell.attr);
                shownAttr = cell.attr;
            }
            out += cp437ToUtf8(cell.ch);
        }
        out += "\x1b[0m\n";
    }
    return out;
}

std::unique_ptr<SysopConsole> openCursesConsole() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return nullptr;
    return std::make_unique<CursesConsole>(saved);
}

}  // namespace host
