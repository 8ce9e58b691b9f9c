// The console road (window rule, cursor bytes), the local keyboard and video, and the driver's
// ring and carrier rules.
#include "door_fixture.h"
#include "driver/idle.h"
#include "driver/keyboard_video.h"

class Console : public DoorTest {};

TEST_F(Console, CursorSequenceBytes) {
    const struct { int16_t row, col; const char* bytes; } cases[] = {
        {1, 1, "\x1b[1;1H"}, {5, 12, "\x1b[5;12H"}, {23, 27, "\x1b[23;27H"}, {25, 80, "\x1b[25;80H"},
        {100, 999, "\x1b[100;999H"},
    };
    connectCaller();
    for (const auto& c : cases) {
        line.sent.clear();
        port.out.clear();
        CONGOTO(c.row, c.col);
        EXPECT_EQ(received(), c.bytes);
        if (c.row <= 25) {
            EXPECT_EQ(screen().row, c.row - 1);
        }
    }
}

TEST_F(Console, GotoWriteSendsPositionThenText) {
    connectCaller();
    CONGOTOWRITE(3, 4, "");
    EXPECT_EQ(received(), "\x1b[3;4H");
    CONGOTOWRITE(3, 4, "hi");
    EXPECT_EQ(received(), "\x1b[3;4H\x1b[3;4Hhi");
    EXPECT_EQ(row(3).substr(3, 2), "hi");
}

TEST_F(Console, LocalModeSendsNothingAndShowsTheSame) {
    connectCaller();
    CONWRITE("abc\r\n");
    const std::string remoteRow = row(1);
    screen().reset();
    playLocal();
    line.sent.clear();
    port.out.clear();
    CONWRITE("abc\r\n");
    CONGOTO(5, 5);
    EXPECT_EQ(row(1), remoteRow);
    EXPECT_EQ(received(), "");
}

TEST_F(Console, EmptyWriteStillTestsTheCarrier) {
    connectCaller();
    line.up = false;
    EXPECT_THROW(CONWRITE(""), DoorExit);
    EXPECT_NE(screenText().find("Lost Carrier!"), std::string::npos);  // local screen only
    EXPECT_TRUE(line.closed);
}

TEST_F(Console, WindowRuleKeepsStatusRowsUntouched) {
    screen().setCellAttr(23, 0, 'S', 0x70);
    screen().setCellAttr(24, 0, 'T', 0x70);
    CONGOTO(23, 1);
    CONWRITE("last\r\n");  // ends on row 23: window scrolled, cursor at row 23, column 1
    EXPECT_EQ(screen().row, 22);
    EXPECT_EQ(screen().col, 0);
    EXPECT_EQ(row(22).substr(0, 4), "last");
    EXPECT_EQ(row(24)[0], 'S');
    EXPECT_EQ(row(25)[0], 'T');

    // Standing on row 25 after a direct placement: the text starts at row 23, column 1.
    CURSET(0x1805);
    CONWRITE("xy");
    EXPECT_EQ(row(23).substr(0, 2), "xy");
    EXPECT_EQ(row(25)[0], 'T');

    // A long line wraps at column 80 and scrolls the window before going on.
    CONGOTO(23, 1);
    CONWRITE(std::string(85, 'w'));
    EXPECT_EQ(row(22), std::string(80, 'w'));
    EXPECT_EQ(row(23).substr(0, 6), "wwwww ");
    EXPECT_EQ(row(24)[0], 'S');
}

TEST_F(Console, ByteFFIsSentButNotShown) {
    connectCaller();
    CONWRITE("a\xff" "b");
    EXPECT_EQ(row(1).substr(0, 3), "ab ");
    EXPECT_EQ(received(), "a\xff" "b");
}

// The sysop's terminal is shown the page after the caller's bytes have gone; whatever draws on
// the page directly, or asks where its cursor is, finds it up to date.
TEST_F(Console, TheCallerIsAnsweredFirstAndDirectDrawsKeepTheirPlace) {
    connectCaller();
    CONGOTOWRITE(2, 1, "abc");
    EXPECT_EQ(CURGET(), 0x0103);
    VIDWRITE("XY");
    CONWRITE("d");
    EXPECT_EQ(row(2).substr(0, 7), "abcXYd ");
    SCRCLEAR();
    CONWRITE("e");
    EXPECT_EQ(row(1).substr(0, 2), "e ");
    EXPECT_EQ(row(2), std::string(80, ' '));

    CONGOTOWRITE(5, 1, "answer");
    int shownWhenSent = -1;
    line.onSend = [&] { shownWhenSent = console.presented; };
    const int shownBefore = console.presented;
    flushOutput();
    EXPECT_EQ(shownWhenSent, shownBefore) << "the sysop's terminal was drawn before the caller's answer went out";
    EXPECT_EQ(console.presented, shownBefore + 1);
    EXPECT_EQ(row(5).substr(0, 6), "answer");
}

class KeyboardVideo : public DoorTest {};

TEST_F(KeyboardVideo, KeyWordsAndCodes) {
    const struct { uint16_t word; int16_t code; } cases[] = {
        // The named words against the codes the kit's key table is written in.
        {0x1E41, 65},          {bioskey::enter, 13},  {bioskey::esc, 27},      {bioskey::backspace, 8},
        {bioskey::space, 32},  {bioskey::tab, 9},     {bioskey::shiftTab, 271}, {bioskey::f1, 315},
        {bioskey::f5, 319},    {bioskey::f8, 322},    {bioskey::f10, 324},     {bioskey::shiftF1, 340},
        {bioskey::ctrlF1, 350}, {bioskey::ctrlF10, 359}, {bioskey::altF1, 360}, {bioskey::home, 327},
        {bioskey::end, 335},   {bioskey::pgup, 329},  {bioskey::pgdn, 337},    {bioskey::up, 328},
        {bioskey::down, 336},  {bioskey::left, 331},  {bioskey::right, 333},   {bioskey::ins, 338},
        {bioskey::del, 339},
    };
    for (const auto& c : cases) {
        typeKey(c.word);
        EXPECT_EQ(KEYPEEK(), c.word);
        EXPECT_EQ(KEYPEEK(), c.word) << "peeking must not take the key";
        EXPECT_EQ(KEYREAD(), c.code);
        EXPECT_EQ(KEYPEEK(), 0);
    }
}

TEST_F(KeyboardVideo, CtrlBreakKeyLooksLikeNothingToPeekButReadsAs256) {
    typeKey(bioskey::ctrlBreak);
    EXPECT_EQ(KEYPEEK(), 0);
    EXPECT_EQ(KEYREAD(), 256);
}

TEST_F(KeyboardVideo, CursorAndDirectWrites) {
    CURSET(0x1700);
    EXPECT_EQ(CURGET(), 0x1700);
    VIDFILL(23, 24, 0x70);
    CURSET(0x1800);
    VIDWRITE(std::string(80, 'z'));
    EXPECT_EQ(row(25), std::string(80, 'z'));
    EXPECT_EQ(screen().cells[24][10].attr, 0x70);
    EXPECT_EQ(screen().row, 24) << "the row never changes";
    CURSET(0x1700);
    VIDWRITE("\r\n");  // controls are glyphs here
    EXPECT_EQ(row(24).substr(0, 2), "\r\n");
}

TEST_F(KeyboardVideo, ClearsKeepOrWipeTheStatusRows) {
    CURSET(0x1700);
    VIDWRITE("status");
    CONWRITE("text");
    SCRCLEAR();
    EXPECT_EQ(row(24).substr(0, 6), "status");
    EXPECT_EQ(row(1), std::string(80, ' '));
    EXPECT_EQ(CURGET(), 0);
    SCRCLEARALL();
    EXPECT_EQ(row(24), std::string(80, ' '));
}

class Driver : public DoorTest {};

TEST_F(Driver, RingKeepsAtMost2399BytesInOrderAndLeavesTheRestOnTheLine) {
    connectCaller();
    std::string burst;
    for (int i = 0; i < 3000; ++i) burst += static_cast<char>(i % 251);
    line.feed(burst);
    EXPECT_EQ(COMEMPTY(), 0);
    EXPECT_EQ(COMRINGCOUNT(), 2399u);
    EXPECT_EQ(line.incoming.size(), 601u) << "the rest waits on the line, not dropped";
    std::string got;
    for (int16_t b; (b = COMRECV()) >= 0;) got += static_cast<char>(b);
    EXPECT_EQ(got, burst);
}

TEST_F(Driver, NoPortMeansNoSendAndNoCarrierTest) {
    line.up = false;  // would end the call if anything looked at it
    COMSEND('x');
    COMSENDSTR("abc");
    EXPECT_EQ(COMRECV(), -1);
    EXPECT_EQ(COMEMPTY(), 1);
    EXPECT_EQ(line.sent, "");
}

TEST_F(Driver, PeekAndEmptyDoNotTestTheCarrierButTakeDoes) {
    connectCaller();
    line.feed("k");
    line.up = false;
    EXPECT_EQ(COMEMPTY(), 0);
    EXPECT_EQ(ANYPEEK(), 'k');
    EXPECT_THROW(COMRECV(), DoorExit);
}

TEST_F(Driver, LocalKeyComesFirstInPeek) {
    connectCaller();
    line.feed("r");
    typeKey(charKey('l'));
    EXPECT_EQ(ANYPEEK(), 'l');
    KEYREAD();
    EXPECT_EQ(ANYPEEK(), 'r');
    typeKey(bioskey::f5);
    EXPECT_EQ(ANYPEEK(), 0) << "a key without a character code";
}

TEST_F(Driver, OutputIsBufferedUntilTheDoorWaits) {
    connectCaller();
    for (int i = 0; i < 200; ++i) CONGOTOWRITE(static_cast<int16_t>(i % 23 + 1), 1, "card");
    EXPECT_EQ(line.sends, 0);
    waitForInput(WaitFor::either);
    EXPECT_EQ(line.sends, 1);
    EXPECT_EQ(line.sent.size(), received().size());
}

TEST_F(Driver, AWaitBlocksAsLongAsItIsToldAndNotAtAllForWaitingInput) {
    EXPECT_FALSE(waitForInput(WaitFor::either, 70));
    EXPECT_EQ(clock.waits, 1);
    EXPECT_EQ(clock.waitedMs, 70);
    typeKey(bioskey::enter);
    EXPECT_TRUE(waitForInput(WaitFor::either, 70));
    EXPECT_EQ(clock.waits, 1) << "a waiting key returns at once";
}

TEST_F(Driver, AWaitForOneSideBlocksWhileOnlyTheOtherSideHasInput) {
    connectCaller();
    const struct { WaitFor what; bool key, byte; bool blocks; } cases[] = {
        {WaitFor::sysopKeys, false, true, true},   {WaitFor::sysopKeys, true, false, false},
        {WaitFor::callerBytes, true, false, true}, {WaitFor::callerBytes, false, true, false},
        {WaitFor::either, true, false, false},     {WaitFor::either, false, true, false},
    };
    for (const auto& c : cases) {
        console.keys.words.clear();
        line.incoming.clear();
        COMATTACH(&line, 0);  // an empty ring
        if (c.key) typeKey(charKey('k'));
        if (c.byte) line.feed("b");
        const int before = clock.waits;
        EXPECT_EQ(waitForInput(c.what), !c.blocks) << int(c.what) << c.key << c.byte;
        EXPECT_EQ(clock.waits - before, c.blocks ? 1 : 0) << int(c.what) << c.key << c.byte;
    }
    // A key read while only a caller's byte waits sleeps until the key comes; it does not loop.
    console.keys.words.clear();
    line.feed("b");
    struct KeyOnThirdLook final : host::SysopConsole {
        int looks = 0;
        void pump() override {
            if (++looks == 3) keys.push(charKey('k'));
        }
    } later;
    host::machine.console = &later;
    const int before = clock.waits;
    EXPECT_EQ(KEYREAD(), 'k');
    EXPECT_EQ(clock.waits - before, 1);
    EXPECT_EQ(COMRECV(), 'b') << "the byte is still there";
}
