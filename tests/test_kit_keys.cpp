// The key poll with the sysop's keys, line input, the any-key prompt and the inactivity limit.
#include "door_fixture.h"

class GetKey : public DoorTest {};

TEST_F(GetKey, CallerByteHidesLocalKeyForThatPoll) {
    connectCaller();
    line.feed("a");
    typeKey(charKey('b'));
    EXPECT_EQ(GETKEY(), 'A');
    EXPECT_EQ(GETKEY(), 'B');
    EXPECT_EQ(GETKEY(), 0);
}

TEST_F(GetKey, ReceivedBytes) {
    connectCaller();
    const struct { char in; int16_t out; } cases[] = {
        {'\0', 0}, {'z', 'Z'}, {'Z', 'Z'}, {'{', '{'}, {'\x1b', 27}, {'\r', 13}, {'\xff', 255}, {'\x0b', 11},
    };
    for (const auto& c : cases) {
        line.feed(std::string(1, c.in));
        EXPECT_EQ(GETKEY(), c.out) << int(static_cast<uint8_t>(c.in));
    }
    kit.chatActive = 1;
    line.feed("q");
    EXPECT_EQ(GETKEY(), 'q') << "chat keeps letters as typed";
}

TEST_F(GetKey, SysopKeyTable) {
    const struct { uint16_t word; int16_t result; int16_t timeAdjust; } cases[] = {
        {bioskey::esc, 27, 0},       {bioskey::ctrlF10, 359, 0}, {bioskey::home, -2, 0},
        {bioskey::end, -2, 0},       {bioskey::pgdn, -2, 0},     {bioskey::up, 0, 5},
        {bioskey::down, 0, -5},      {bioskey::pgup, 0, 0},      {bioskey::f1, 0, 0},
        {charKey('x'), 'X', 0},  {bioskey::enter, 13, 0},    {bioskey::f10, 13, 0},
    };
    for (const auto& c : cases) {
        kit.timeAdjust = 0;
        typeKey(c.word);
        if (c.word == bioskey::f10) typeKey(bioskey::esc);  // the chat it starts, ended at once
        EXPECT_EQ(GETKEY(), c.result) << std::hex << c.word;
        EXPECT_EQ(kit.timeAdjust, c.timeAdjust) << std::hex << c.word;
    }
    kit.chatActive = 1;
    typeKey(bioskey::f10);
    EXPECT_EQ(GETKEY(), 0) << "F10 during chat does nothing";
    typeKey(charKey('x'));
    EXPECT_EQ(GETKEY(), 'x');
}

TEST_F(GetKey, F8ThrowsTheCallerOut) {
    connectCaller();
    config.bbsName = "TEST BBS";
    caller.ansiMode = 1;
    typeKey(bioskey::f8);
    EXPECT_THROW(GETKEY(), DoorExit);
    const std::string expect = std::string("\x1b[0;1;31m") + "\r\n\r\nReturning You To The BBS" + "\r\n" + "\a" +
                               "\x1b[0;37m" + "\r\n\r\nReturning to TEST BBS.\r\n";
    EXPECT_EQ(received(), expect);
    EXPECT_TRUE(line.closed);
    EXPECT_GE(clock.waitedMs, 2000) << "the 2-second pause and LEAVE's second";
}

TEST_F(GetKey, F5RunsTheShellAndRestoresTheDirectory) {
    connectCaller();
    caller.sysopName = "THE SYSOP";
    const std::string before = GETDIR();
    shell.chdirTo = "/";
    typeKey(bioskey::f5);
    EXPECT_EQ(GETKEY(), 13);
    EXPECT_EQ(shell.runs, 1);
    EXPECT_EQ(console.suspended, 1);
    EXPECT_EQ(GETDIR(), before);
    EXPECT_EQ(received(), "\r\n\r\nTHE SYSOP Has Exited To Dos, Please Wait ...\r\n\a\r\nI'm Back!\r\n\a");
}

class Input : public DoorTest {};

TEST_F(Input, GetlineEditsUpperCasesAndEchoesToBothSides) {
    connectCaller();
    std::string field(5, ' ');
    typeKey(bioskey::backspace);  // at the start: nothing
    typeText("ab");
    typeKey(bioskey::backspace);
    typeText("cdefgh");  // beyond the field: ignored
    typeKey(bioskey::home);  // a status key in between
    typeKey(bioskey::enter);
    GETLINE(field);
    EXPECT_EQ(field, "ACDEF");
    EXPECT_EQ(received(), "AB\b \bCDEF\r\n");
    EXPECT_EQ(row(1).substr(0, 6), "ACDEF ");
}

TEST_F(Input, GetlineEndsAfterShellWithWhatWasTyped) {
    std::string field(10, ' ');
    typeText("hi");
    typeKey(bioskey::f5);
    GETLINE(field);
    EXPECT_EQ(field, "HI");
}

TEST_F(Input, AnyKeyEndsOnlyOnItsKeys) {
    connectCaller();
    caller.ansiMode = 1;
    for (uint16_t k : {bioskey::esc, bioskey::f1, bioskey::ctrlF10, bioskey::home, bioskey::up}) typeKey(k);
    typeKey(charKey('\x18'));  // Ctrl-X ends it
    typeKey(charKey('z'));      // still waiting afterwards
    ANYKEY();
    EXPECT_EQ(console.keys.words.size(), 1u);
    EXPECT_EQ(received(), std::string("\x1b[1;33;40mPress [\x1b[31mAny Key\x1b[33m] To Continue\x1b[0m ") +
                             "\x1b[28D\x1b[K" + "\x1b[0;1;33m");
}

TEST_F(Input, AnyKeyPlainPromptIsErasedByBackspaces) {
    connectCaller();
    line.feed(" ");
    ANYKEY();
    std::string erase;
    for (int i = 0; i < 28; ++i) erase += "\b \b";
    EXPECT_EQ(received(), "Press [Any Key] To Continue " + erase);
}

TEST_F(Input, EraseBackAndNewLinesAtZero) {
    connectCaller();
    ERASEBACK(0);
    EXPECT_EQ(received(), "\b \b");
    line.sent.clear();
    port.out.clear();
    NEWLINES(0);
    EXPECT_EQ(received(), "\r\n");
    line.sent.clear();
    port.out.clear();
    NEWLINES(3);
    EXPECT_EQ(received(), "\r\n\r\n\r\n");
}

TEST_F(Input, CleanField) {
    EXPECT_EQ(CLEANFIELD(std::string("AB  \0", 5)), "AB");
    EXPECT_EQ(CLEANFIELD("   "), "");
    EXPECT_EQ(CLEANFIELD(" A B "), " A B");
}

class Idle : public DoorTest {};

TEST_F(Idle, FourMinutesWithoutAKeyEndTheCallAndTheWaitDoesNotSpin) {
    connectCaller();
    config.bbsName = "BBS";
    EXPECT_THROW(ANYKEY(), DoorExit);
    EXPECT_NE(received().find("\r\n\r\nNo Response In 4 Minutes!\r\n\a"), std::string::npos);
    EXPECT_NE(received().find("Returning to BBS."), std::string::npos);
    // One sleep to the limit and the two good-bye pauses: no wake-up in between.
    EXPECT_EQ(clock.waits, 3);
}

TEST_F(Idle, SayLineBellGoesToTheCallerOnly) {
    connectCaller();
    SAYLINE("x", 1, 0);
    EXPECT_EQ(received(), "x\a");
    EXPECT_EQ(screen().bells, 0u);
    playLocal();
    SAYLINE("y", 1, 1);
    EXPECT_EQ(received(), "x\a");
}

TEST_F(Idle, ClearScreenSendsByAnsiMode) {
    connectCaller();
    CLEARSCR();
    caller.ansiMode = 1;
    CLEARSCR();
    EXPECT_EQ(received(), "\x0c\x1b[2J");
}
