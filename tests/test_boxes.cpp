#include <string>

#include "door_fixture.h"
#include "present/boxes.h"
#include "present/key_input.h"
#include "present/text_helpers.h"

namespace {
class Boxes : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        caller.ansiMode = 1;
        caller.minutesAllowed = 60;
    }
    std::string cells(int r, int c, int n) { return row(r).substr(c - 1, n); }
    uint8_t attr(int r, int c) { return screen().cells[r - 1][c - 1].attr; }
    void fillScreen(char ch) {
        for (auto& line : screen().cells)
            for (auto& cell : line) cell.ch = static_cast<uint8_t>(ch);
    }
};

}  // namespace

TEST_F(Boxes, BoxdrawOutlinesEachFrameSetAndBlanksTheInside) {
    struct Case {
        int16_t style, styleAfter;
        const char *top, *middle, *bottom;
    };
    const Case cases[] = {
        {0, 0, "      ", "      ", "      "},
        {1, 1, "\xDA\xC4\xC4\xC4\xC4\xBF", "\xB3    \xB3", "\xC0\xC4\xC4\xC4\xC4\xD9"},
        {2, 2, "\xC9\xCD\xCD\xCD\xCD\xBB", "\xBA    \xBA", "\xC8\xCD\xCD\xCD\xCD\xBC"},
        {3, 3, "\xDB\xDF\xDF\xDF\xDF\xDB", "\xDD    \xDE", "\xDB\xDC\xDC\xDC\xDC\xDB"},
        {7, 0, "      ", "      ", "      "},
        {-1, 0, "      ", "      ", "      "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        fillScreen('X');
        int16_t style = c.style;
        BOXDRAW(2, 3, 5, 8, style, "\x1b[0;1;36m\x1b[44m");
        EXPECT_EQ(style, c.styleAfter);
        EXPECT_EQ(cells(2, 2, 8), std::string("X") + c.top + "X");
        EXPECT_EQ(cells(3, 3, 6), c.middle);
        EXPECT_EQ(cells(4, 3, 6), c.middle);
        EXPECT_EQ(cells(5, 2, 8), std::string("X") + c.bottom + "X");
        EXPECT_EQ(cells(6, 3, 6), "XXXXXX");
        EXPECT_EQ(attr(3, 5), 0x1B);  // bright cyan on blue
    }
}

TEST_F(Boxes, BoxdrawBytesForTheLogInPanel) {
    connectCaller();
    BOXDRAW(5, 20, 7, 60, 3, "\x1b[0;34m\x1b[47m");
    EXPECT_EQ(received(), "\x1b[0;34m\x1b[47m" + std::string("\x1b[5;20H\xDB") + std::string(39, '\xDF') + "\xDB" +
                              "\x1b[6;20H\xDD" + std::string(39, ' ') + "\xDE" + "\x1b[7;20H\xDB" +
                              std::string(39, '\xDC') + "\xDB");
}

TEST_F(Boxes, BoxdrawOfHeightOneAndZero) {
    BOXDRAW(3, 1, 4, 4, 1, "");
    EXPECT_EQ(cells(3, 1, 4), "\xDA\xC4\xC4\xBF");
    EXPECT_EQ(cells(4, 1, 4), "\xC0\xC4\xC4\xD9");
    BOXDRAW(8, 1, 8, 4, 1, "");  // the bottom line lands on the top line
    EXPECT_EQ(cells(8, 1, 4), "\xC0\xC4\xC4\xD9");
    EXPECT_EQ(cells(9, 1, 4), "    ");
}

TEST_F(Boxes, FramewinTwoToneBytesAndColours) {
    connectCaller();
    FRAMEWIN(10, 20, 14, 60, 1, "\x1b[0;1;31m\x1b[41m", "\x1b[0;30m\x1b[41m", "\x1b[41m", 32, 0, "", 1);
    const std::string c1 = "\x1b[0;1;31m\x1b[41m", c2 = "\x1b[0;30m\x1b[41m";
    std::string want = "\x1b[10;20H" + c1 + "\xDA" + std::string(39, '\xC4') + c2 + "\xBF";
    for (int r = 11; r <= 13; ++r)
        want += "\x1b[" + std::to_string(r) + ";20H" + c1 + "\xB3" + c1 + std::string(39, ' ') + "\x1b[" +
                std::to_string(r) + ";60H" + c2 + "\xB3";
    want += "\x1b[14;20H" + c1 + "\xC0" + c2 + std::string(39, '\xC4') + "\xD9" + "\x1b[41m";
    EXPECT_EQ(received(), want);

    EXPECT_EQ(attr(10, 20), 0x4C);  // lit edge: bright red on red
    EXPECT_EQ(attr(10, 60), 0x40);  // shaded edge: black on red
    EXPECT_EQ(attr(12, 60), 0x40);
    EXPECT_EQ(attr(14, 20), 0x4C);  // the bottom-left corner stays lit
    EXPECT_EQ(attr(14, 21), 0x40);
    EXPECT_EQ(attr(12, 40), 0x4C);
}

TEST_F(Boxes, FramewinStylesWithoutTwoTone) {
    struct Case {
        int16_t style;
        const char *top, *middle, *bottom;
    };
    const Case cases[] = {
        {1, "\xDA\xC4\xC4\xC4\xBF", "\xB3...\xB3", "\xC0\xC4\xC4\xC4\xD9"},
        {2, "\xC9\xCD\xCD\xCD\xBB", "\xBA...\xBA", "\xC8\xCD\xCD\xCD\xBC"},
        {3, "\xD6\xC4\xC4\xC4\xB7", "\xBA...\xBA", "\xD3\xC4\xC4\xC4\xBD"},
        {4, "\xD5\xCD\xCD\xCD\xB8", "\xB3...\xB3", "\xD4\xCD\xCD\xCD\xBE"},
        {5, "\xDB\xDF\xDF\xDF\xDB", "\xDD...\xDE", "\xDB\xDC\xDC\xDC\xDB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        FRAMEWIN(2, 2, 4, 6, c.style, "\x1b[0;1;37m", "\x1b[0;30m", "", '.', 0, "", 0);
        EXPECT_EQ(cells(2, 2, 5), c.top);
        EXPECT_EQ(cells(3, 2, 5), c.middle);
        EXPECT_EQ(cells(4, 2, 5), c.bottom);
        EXPECT_EQ(attr(2, 6), 0x0F);  // one colour throughout
        EXPECT_EQ(attr(4, 4), 0x0F);
    }
}

TEST_F(Boxes, FramewinTitleIsCentredWithTheOddBarOnTheRight) {
    FRAMEWIN(10, 20, 12, 60, 2, "\x1b[0;1;37m", "\x1b[0;30m", "", 32, 0, "0123456789", 0);
    // Inside width 39, title piece of 14: 12 bars, the piece, 13 bars.
    EXPECT_EQ(cells(10, 20, 41), "\xC9" + std::string(12, '\xCD') + "\xB5 0123456789 \xC6" +
                                     std::string(13, '\xCD') + "\xBB");
    EXPECT_EQ(attr(10, 60), 0x00);  // the corner after a title is in colour 2 even without two-tone
}

TEST_F(Boxes, CenteratColumnsAndBytes) {
    struct Case {
        int textLength, width, column;
    };
    const Case cases[] = {{20, 80, 31}, {21, 80, 30}, {19, 80, 31}, {30, 80, 26}, {13, 40, 14}, {0, 80, 41}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textLength);
        int16_t column = -1;
        CENTERAT(std::string(c.textLength, 'x'), 12, "\x1b[0;1;33m", column, static_cast<int16_t>(c.width));
        EXPECT_EQ(column, c.column);
    }
    connectCaller();
    EXPECT_EQ(CENTERAT("Thanks For Playing Mosscard", 12, "\x1b[0;1;37m\x1b[41m", 80), 27);
    EXPECT_EQ(received(), "\x1b[12;27H\x1b[0;1;37m\x1b[41mThanks For Playing Mosscard");
    EXPECT_EQ(cells(12, 27, 6), "Thanks");
}

TEST_F(Boxes, CenterpadTrimsAndCentres) {
    std::string text = "   abc  ";
    CENTERPAD(text);
    EXPECT_EQ(text, std::string(38, ' ') + "abc" + std::string(39, ' '));
    text = std::string(85, 'y');
    CENTERPAD(text);
    EXPECT_EQ(text, std::string(80, 'y'));
    text = "";
    CENTERPAD(text);
    EXPECT_EQ(text, std::string(80, ' '));
}

TEST_F(Boxes, GetfieldTakesCapitalsUpToItsWidthAndBackspace) {
    connectCaller();
    std::string field(5, ' ');
    typeText("ab");
    typeKey(bioskey::backspace);
    typeText("cdefgh");  // past the width: ignored
    typeKey(bioskey::backspace);
    typeKey(charKey('z'));
    typeKey(bioskey::enter);
    GETFIELD(field, "\x1b[0;1;36m\x1b[44m");
    EXPECT_EQ(field, "ACDEZ");
    EXPECT_EQ(received(), "\x1b[0;1;36m\x1b[44mAB\b \bCDEF\b \bZ\r\n");
    EXPECT_EQ(cells(1, 1, 6), "ACDEZ ");
    EXPECT_EQ(attr(1, 1), 0x1B);
}

TEST_F(Boxes, GetfieldWithNothingTypedIsEmptyAndAStatusKeyRestoresTheColour) {
    connectCaller();
    std::string field(30, ' ');
    typeKey(bioskey::home);
    typeKey(bioskey::enter);
    GETFIELD(field, "\x1b[0;1;33m");
    EXPECT_EQ(field, "");
    EXPECT_EQ(received().substr(0, 9), "\x1b[0;1;33m");
    EXPECT_NE(received().find("\x1b[0;1;33m", 9), std::string::npos);  // sent again after the status key
}

TEST_F(Boxes, WaitkeyReturnsTheKeyAndHandsOnStatusKeys) {
    typeKey(bioskey::home);
    typeKey(charKey('d'));
    int16_t key = 0;
    EXPECT_EQ(WAITKEY(key), -2);
    EXPECT_EQ(key, -2);
    EXPECT_EQ(WAITKEY(key), 'D');
    EXPECT_EQ(key, 'D');
}

TEST_F(Boxes, WaitkeyAfterAShellGivesEnter) {
    typeKey(bioskey::f5);
    int16_t key = 0;
    EXPECT_EQ(WAITKEY(key), 13);
    EXPECT_EQ(shell.runs, 1);
}

TEST_F(Boxes, IdleWaitkeySleepsOnceUntilTheInactivityLimit) {
    int16_t key = 0;
    EXPECT_THROW(WAITKEY(key), DoorExit);
    // One sleep to the moment the count passes 240 seconds (at 240.5 s: it rounds), then the
    // two good-bye pauses of 2 and 1 seconds.
    EXPECT_EQ(clock.waits, 3);
    EXPECT_EQ(clock.waitedMs, 240500 + 2000 + 1000);
    bool told = false;
    for (int r = 1; r <= 23; ++r) told = told || row(r).find("No Response In 4 Minutes!") != std::string::npos;
    EXPECT_TRUE(told);
}
