// The watch's messages: a watcher's copy of the page ends up cell for cell like the door's, the
// changes cost what changed, and a malformed message is refused instead of written anywhere.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/watch_protocol.h"

using host::TextScreen;

namespace {

void expectSamePage(const TextScreen& copy, const TextScreen& door) {
    for (int r = 0; r < host::kRows; ++r)
        for (int c = 0; c < host::kCols; ++c)
            ASSERT_EQ(copy.cells[r][c], door.cells[r][c]) << "row " << r << " col " << c;
    EXPECT_EQ(copy.row, door.row);
    EXPECT_EQ(copy.col, door.col);
    EXPECT_EQ(copy.cursorVisible, door.cursorVisible);
}

// A page in the colours and glyphs a board uses, with a status line.
void drawBoard(TextScreen& s) {
    s.write("\x1b[2J\x1b[0;1;33mScore For This Round -=> 0\r\n\x1b[0;37;44m\xda\xc4\xc4\xbf \x03 \x04 \x05 \x06");
    for (int c = 0; c < host::kCols; ++c) s.setCellAttr(23, c, c < 10 ? '1' : ' ', 0x70);
    s.moveTo(10, 40);
}

TEST(WatchProtocol, SnapshotAndChangesRebuildTheDoorsPage) {
    TextScreen door, copy;
    drawBoard(door);
    ASSERT_TRUE(host::applyWatchScreen(copy, host::watchSnapshot(door)));
    expectSamePage(copy, door);

    std::mt19937 random(12);
    for (int step = 0; step < 200; ++step) {
        const TextScreen before = door;
        // Scattered cells, colour runs, scrolls and cursor moves: whatever a door does to its page.
        switch (random() % 4) {
        case 0:
            door.setCellAttr(random() % 25, random() % 80, random() % 256, random() % 256);
            break;
        case 1: door.write("\x1b[" + std::to_string(random() % 25 + 1) + ";" + std::to_string(random() % 80 + 1) +
                           "H\x1b[1;3" + std::to_string(random() % 8) + "mWORDS\tand more\xfe"); break;
        case 2: door.scrollUp(0, 22, 0x07); break;
        default: door.cursorVisible = !door.cursorVisible; door.moveTo(random() % 25, random() % 80); break;
        }
        ASSERT_TRUE(host::applyWatchScreen(copy, host::watchChanges(before, door))) << "step " << step;
        expectSamePage(copy, door);
    }
}

TEST(WatchProtocol, ChangesCostWhatChangedNotAPage) {
    TextScreen door;
    drawBoard(door);
    TextScreen after = door;
    after.setCell(5, 50, 'X');
    EXPECT_LE(host::watchChanges(door, after).size(), 8u);  // position, attribute, one glyph
    EXPECT_EQ(host::watchChanges(door, door), "D");
    // A full page of changes still fits one message.
    TextScreen busy;
    for (int r = 0; r < host::kRows; ++r)
        for (int c = 0; c < host::kCols; ++c) busy.setCellAttr(r, c, 'x', static_cast<uint8_t>(r * 80 + c));
    EXPECT_LE(host::watchSnapshot(busy).size(), host::kWatchMaxMessage);
}

TEST(WatchProtocol, BellsRingOnceAndNotAgainInASnapshot) {
    TextScreen door, copy;
    ASSERT_TRUE(host::applyWatchScreen(copy, host::watchSnapshot(door)));
    const TextScreen before = door;
    door.write("\a\a");
    ASSERT_TRUE(host::applyWatchScreen(copy, host::watchChanges(before, door)));
    EXPECT_EQ(copy.bells, 2u);
    ASSERT_TRUE(host::applyWatchScreen(copy, host::watchSnapshot(door)));
    EXPECT_EQ(copy.bells, 2u);
}

TEST(WatchProtocol, MalformedScreenMessagesAreRefused) {
    const struct {
        const char* what;
        std::string message;
    } cases[] = {
        {"empty", ""},
        {"unknown kind", "Q"},
        {"unknown operation", "DZ"},
        {"position off the page", std::string("DP\x19\x00", 4)},
        {"column off the page", std::string("DP\x00\x50", 4)},
        {"glyphs past the end of the row", std::string("DP\x00\x4fT\x02xy", 7)},
        {"no glyphs", std::string("DT\x00", 3)},
        {"fewer glyphs than counted", std::string("DT\x05xy", 5)},
        {"cut position", std::string("DP\x01", 3)},
        {"cursor off the page", std::string("DC\x19\x00\x01", 5)},
        {"cursor shown neither on nor off", std::string("DC\x00\x00\x02", 5)},
        {"no bells", std::string("DB\x00", 3)},
        {"cut attribute", "DA"},
    };
    for (const auto& c : cases) {
        TextScreen copy;
        EXPECT_FALSE(host::applyWatchScreen(copy, c.message)) << c.what;
    }
}

TEST(WatchProtocol, HelloAndRequests) {
    host::WatchHello hello;
    ASSERT_TRUE(host::readWatchHello(host::watchHello(7, "JOHN \x01 DOE"), hello));
    EXPECT_EQ(hello.node, 7);
    EXPECT_EQ(hello.callerName, "JOHN \x01 DOE");
    ASSERT_TRUE(host::readWatchHello(host::watchHello(-2, std::string(300, 'N')), hello));
    EXPECT_EQ(hello.node, -2);
    EXPECT_EQ(hello.callerName.size(), 255u);
    EXPECT_FALSE(host::readWatchHello(host::watchHello(1, "NAME") + "x", hello));
    EXPECT_FALSE(host::readWatchHello("H\x02\x01\x00\x00", hello));  // another version

    EXPECT_EQ(host::readWatchRequest(host::watchAttachRequest()).kind, host::WatchRequest::Attach);
    const host::WatchRequest key = host::readWatchRequest(host::watchKeyRequest(bioskey::ctrlF10));
    EXPECT_EQ(key.kind, host::WatchRequest::Key);
    EXPECT_EQ(key.word, bioskey::ctrlF10);
    for (const std::string& bad : {std::string(), std::string("K\x01"), std::string("K\x01\x02\x03"),
                                  std::string("AA"), std::string("S")})
        EXPECT_EQ(host::readWatchRequest(bad).kind, host::WatchRequest::Bad) << bad;
}

}  // namespace
