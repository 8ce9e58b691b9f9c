#include "present/questions.h"

#include <string>

#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/keyboard_video.h"
#include "host/ascii_text.h"
#include "present/key_input.h"
#include "present/present_state.h"

namespace {
constexpr const char* kBlack = "\x1b[0;30m";
constexpr const char* kBrightRed = "\x1b[0;1;31m";
constexpr const char* kBrightGreen = "\x1b[0;1;32m";
constexpr const char* kYellow = "\x1b[0;1;33m";
constexpr const char* kBrightBlue = "\x1b[0;1;34m";
constexpr const char* kBrightMagenta = "\x1b[0;1;35m";
constexpr const char* kBrightCyan = "\x1b[0;1;36m";
constexpr const char* kBrightWhite = "\x1b[0;1;37m";

constexpr char kNote = '\x0E';   // a pair of eighth notes
constexpr char kStaff = '\xC4';  // a horizontal line

struct Piece {
    const char* colour;
    const char* text;
};

constexpr Piece kAnsiQuestion[] = {
    {kBrightRed, " A"}, {kBrightGreen, "N"}, {kYellow, "S"},       {kBrightBlue, "I "}, {kBrightMagenta, "G"},
    {kBrightCyan, "R"}, {kBrightWhite, "A"}, {kBrightRed, "P"},    {kBrightGreen, "H"}, {kBrightWhite, "I"},
    {kBrightRed, "C"},  {kBrightGreen, "S "}, {colour::grey, "<Y/n>"},
};

constexpr Piece kMusicQuestion[] = {
    {kBrightCyan, "Did You Hear The "}, {kBrightRed, "A"},     {kBrightGreen, "N"}, {kBrightBlue, "S"},
    {kBrightCyan, "I"},                 {kBrightWhite, " MUSIC"}, {kBrightGreen, " ("}, {kBrightWhite, "Y"},
    {kBrightRed, "/n"},                 {kBrightGreen, ")"},
};

struct Note {
    int16_t row, column;
    const char* colour;
};

constexpr Note kNotes[14] = {
    {5, 21, kBrightRed},  {6, 25, kBrightGreen},   {7, 35, kYellow},       {8, 19, kBrightCyan},
    {9, 22, kBrightMagenta}, {5, 25, kBrightRed},  {8, 28, kBrightCyan},   {9, 51, kYellow},
    {9, 35, kBrightBlue}, {5, 46, kYellow},        {9, 39, kBrightGreen},  {5, 60, kBrightMagenta},
    {7, 57, kBrightRed},  {6, 59, kBrightBlue},
};

bool isYes(int16_t key) { return key == 13 || key == 'Y' || key == 'y'; }
bool isNo(int16_t key) { return key == 'N' || key == 'n'; }
}  // namespace

void PLAYMUSIC(std::string_view music) {
    if (musicFlag != 1) return;
    if (kit.localMode != 0) {
        // The sysop's terminal has no notes to play: the tune is one bell there.
        LOCALBELL();
        return;
    }
    REMOTEOUT("\x1b[" + host::asciiUpper(music) + kNote);
}

void MUSICASK(int16_t row, int16_t column) {
    ANSIOUT(colour::grey);
    musicFlag = 1;
    CLEARSCR();
    ANSIOUT(kBlack);  // the tune goes out while the foreground is black
    PLAYMUSIC(kTestTune);
    CONGOTO(row, column);
    ANSIOUT(kBrightWhite);
    for (int16_t i = 1; i <= 5; ++i) CONGOTOWRITE(static_cast<int16_t>(4 + i), 17, std::string(45, kStaff));
    for (const Note& n : kNotes) CONGOTOWRITE(n.row, n.column, std::string(n.colour) + kNote);
    std::string question;
    for (const Piece& p : kMusicQuestion) question += std::string(p.colour) + p.text;
    CONGOTOWRITE(static_cast<int16_t>(row + 2), 24, question);
    for (;;) {
        int16_t key = 0;
        WAITKEY(key);
        if (isYes(key)) {
            musicFlag = 1;
            return;
        }
        if (isNo(key)) {
            musicFlag = 0;
            return;
        }
    }
}

void ANSIASK(int16_t row, int16_t column) {
    for (;;) {
        ANSIOUT(colour::grey);
        CONGOTOWRITE(row, column, "Can you Display ");
        for (const Piece& p : kAnsiQuestion) {
            ANSIOUT(p.colour);
            SAYLINE(p.text, 0, 0);
        }
        int16_t key = 0;
        WAITKEY(key);
        if (isYes(key)) {
            CONGOTOWRITE(row, column,
                         std::string(kBrightRed) + "A" + kBrightGreen + "N" + kYellow + "S" + kBrightMagenta + "I " +
                             kBrightWhite + "MODE ON" + std::string(26, ' '));
            caller.ansiMode = 1;
            return;
        }
        if (isNo(key)) {
            CONGOTOWRITE(row, column, "ANSI Disabled" + std::string(25, ' '));
            caller.ansiMode = 0;
            CONGOTOWRITE(static_cast<int16_t>(row + 1), static_cast<int16_t>(column + 1),
                         "Sorry Must Use Ansi Graphics");
            LEAVE();
        }
        if (key == '?') {
            CLEARSCR();
            SHOWFILE("ansi.hlp");
            CONGOTO(23, 26);
            ANYKEY();
            CLEARSCR();
        }
    }
}
