#include "present/questions.h"

#include <string>

#include "doorkit/kit.h"
#include "driver/console.h"
#include "driver/keyboard_video.h"
#include "host/ascii_text.h"
#include "present/key_input.h"
#include "present/present_state.h"

namespace {
constexpr char kNote = '\x0E';   // a pair of eighth notes
constexpr char kStaff = '\xC4';  // a horizontal line

struct Piece {
    const char* colour;
    const char* text;
};

constexpr Piece kAnsiQuestion[] = {
    {colour::red, " A"},   {colour::green, "N"}, {colour::yellow, "S"}, {colour::blue, "I "},
    {colour::magenta, "G"}, {colour::cyan, "R"},  {colour::white, "A"},  {colour::red, "P"},
    {colour::green, "H"},  {colour::white, "I"}, {colour::red, "C"},    {colour::green, "S "},
    {colour::grey, "<Y/n>"},
};

constexpr Piece kMusicQuestion[] = {
    {colour::cyan, "Did You Hear The "}, {colour::red, "A"},        {colour::green, "N"},  {colour::blue, "S"},
    {colour::cyan, "I"},                 {colour::white, " MUSIC"}, {colour::green, " ("}, {colour::white, "Y"},
    {colour::red, "/n"},                 {colour::green, ")"},
};

struct Note {
    int16_t row, column;
    const char* colour;
};

constexpr Note kNotes[14] = {
    {5, 21, colour::red},  {6, 25, colour::green},   {7, 35, colour::yellow}, {8, 19, colour::cyan},
    {9, 22, colour::magenta}, {5, 25, colour::red},  {8, 28, colour::cyan},   {9, 51, colour::yellow},
    {9, 35, colour::blue}, {5, 46, colour::yellow},  {9, 39, colour::green},  {5, 60, colour::magenta},
    {7, 57, colour::red},  {6, 59, colour::blue},
};

bool isYes(int16_t key) { return key == keycode::enter || key == 'Y' || key == 'y'; }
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
    ANSIOUT(colour::black);  // the tune goes out while the foreground is black
    PLAYMUSIC(kTestTune);
    CONGOTO(row, column);
    ANSIOUT(colour::white);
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
                         std::string(colour::red) + "A" + colour::green + "N" + colour::yellow + "S" + colour::magenta + "I " +
                             colour::white + "MODE ON" + std::string(26, ' '));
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
