#include <algorithm>
#include <vector>

#include "board_fixture.h"

namespace {
class Cards : public BoardTest {};

const std::string kBars(5, '\xC4');
const int32_t kTens[4] = {10, 23, 36, 49};
bool isTen(int32_t c) { return std::find(std::begin(kTens), std::end(kTens), c) != std::end(kTens); }
}  // namespace

TEST_F(Cards, IdentitiesGiveSuitRankValueAndFace) {
    struct Case {
        int32_t card;
        int16_t suit, rank, value;
        char face;
    };
    const Case cases[] = {
        {1, kHearts, 1, 1, 'A'},      {7, kHearts, 7, 7, '7'},       {13, kHearts, 13, 13, 'K'},
        {14, kDiamonds, 1, 1, 'A'},   {25, kDiamonds, 12, 12, 'Q'},  {26, kDiamonds, 13, 13, 'K'},
        {27, kClubs, 1, 1, 'A'},      {37, kClubs, 11, 11, 'J'},     {39, kClubs, 13, 13, 'K'},
        {40, kSpades, 1, 1, 'A'},     {48, kSpades, 9, 9, '9'},      {52, kSpades, 13, 13, 'K'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        EXPECT_EQ(CardSuit(c.card), c.suit);
        EXPECT_EQ(CardRank(c.card), c.rank);
        EXPECT_EQ(CardValue(c.card), c.value);
        EXPECT_EQ(CardFaceChar(c.card), c.face);
        EXPECT_EQ(CardOf(c.rank, c.suit), c.card);
    }
}

TEST_F(Cards, ShuffleMakes130ExchangesOfTwoDrawsEach) {
    SEEDRAND("shuffle");
    ShuffleDeck();
    std::vector<int32_t> deck(game.deck + 1, game.deck + 53);
    EXPECT_EQ(game.deckPos, 1);
    std::vector<int32_t> sorted = deck;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 52; ++i) ASSERT_EQ(sorted[i], i + 1);

    SEEDRAND("shuffle");
    std::vector<int32_t> expect(53);
    for (int i = 1; i <= 52; ++i) expect[i] = i;
    for (int n = 0; n < 130; ++n) {
        const int16_t a = GETRAND(1, 52), b = GETRAND(1, 52);
        std::swap(expect[a], expect[b]);
    }
    EXPECT_EQ(deck, std::vector<int32_t>(expect.begin() + 1, expect.end()));
    // The generator is where 260 draws leave it, so the next shuffle differs.
    ShuffleDeck();
    EXPECT_NE(std::vector<int32_t>(game.deck + 1, game.deck + 53), deck);
}

TEST_F(Cards, TheDealPutsTensAsideForGood) {
    struct Case {
        std::vector<int> tenPositions;
        int16_t deckPosAfter;
    };
    const Case cases[] = {
        {{2, 7, 13, 19}, 21},
        {{1, 2, 3, 4}, 21},
        {{17, 18, 19, 20}, 17},  // after the 16th card: left for the next draw
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tenPositions[0]);
        std::vector<int32_t> others;
        for (int32_t id = 52; id >= 1; --id)
            if (!isTen(id)) others.push_back(id);
        std::vector<int32_t> deck;
        size_t next = 0, ten = 0;
        for (int p = 1; p <= 52; ++p) {
            const bool tenHere = ten < 4 && c.tenPositions[ten] == p;
            deck.push_back(tenHere ? kTens[ten++] : others[next++]);
        }
        std::copy(deck.begin(), deck.end(), game.deck + 1);
        game.deckPos = 1;
        DealBoard();
        EXPECT_EQ(game.deckPos, c.deckPosAfter);
        for (int16_t s = 1; s <= 16; ++s) {
            EXPECT_EQ(game.slotCard[s], others[s - 1]) << "slot " << s;
            EXPECT_EQ(game.slotValue[s], CardValue(others[s - 1]));
            EXPECT_EQ(game.slotSuit[s], CardSuit(others[s - 1]));
        }
        EXPECT_EQ(slotPicture(1), "\xDA" + kBars + "\xBF|\xB3K    \xB3|\xB3  \x06  \xB3|\xB3    K\xB3|\xC0" +
                                      kBars + "\xD9");
    }
    // Taking a card from position 17 then passes all four tens.
    int32_t cardTaken = 0;
    int16_t value = 0, suit = 0;
    DrawNextCard(1, 45, cardTaken, value, suit);
    EXPECT_EQ(game.deckPos, 21);
    EXPECT_EQ(cardTaken, game.deck[21]);
}

TEST_F(Cards, NoCardWhenTheLastPositionHoldsATen) {
    game.deck[52] = 49;
    game.deckPos = 52;
    int32_t cardTaken = -1;
    int16_t value = 7, suit = 5;
    DrawNextCard(1, 45, cardTaken, value, suit);
    EXPECT_EQ(cardTaken, 0);
    EXPECT_EQ(game.deckPos, 53);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(cells(1, 45, 7), "       ");  // nothing drawn
}

TEST_F(Cards, FaceBytesOfTheAceOfSpadesAndColours) {
    connectCaller();
    DrawCardFace(card(1, kSpades), 1, 45);
    EXPECT_EQ(received(), "\x1b[1;45H\x1b[0;30;47m\xDA" + kBars + "\xBF" + "\x1b[2;45H\xB3" + "A    \xB3" +
                              "\x1b[3;45H\xB3  \x06  \xB3" + "\x1b[4;45H\xB3    A\xB3" + "\x1b[5;45H\xC0" + kBars +
                              "\xD9");
    EXPECT_EQ(attr(2, 46), 0x70);  // black on white
    DrawCardFace(card(7, kHearts), 7, 54);
    EXPECT_EQ(cells(8, 55, 1), "7");
    EXPECT_EQ(attr(8, 55), 0x74);  // red on white
    EXPECT_EQ(cells(9, 57, 1), "\x03");
}

TEST_F(Cards, BackBytes) {
    connectCaller();
    DrawCardBack(19, 72);
    const std::string frame = "\x1b[0;30m\x1b[47m";
    const std::string blue = "\xB3\x1b[0;34m\x1b[47m" + std::string(5, '\xE8') + frame + "\xB3";
    EXPECT_EQ(received(), "\x1b[19;72H" + frame + "\xDA" + kBars + "\xBF" + "\x1b[20;72H" + blue +
                              "\x1b[21;72H\xB3\x1b[0;31m\x1b[47m" + std::string(5, '\x15') + frame + "\xB3" +
                              "\x1b[22;72H" + blue + "\x1b[23;72H\xC0" + kBars + "\xD9");
    EXPECT_EQ(attr(21, 73), 0x74);  // red pattern on white
    EXPECT_EQ(attr(21, 78), 0x70);
}

TEST_F(Cards, FrameMenuLinesAndStatus) {
    connectCaller();
    caller.sysopName = std::string("THE SYSOP  ") + '\0';
    DrawBoardFrame();
    const std::string bytes = received();
    const std::string menu[] = {
        "\x1b[4;1H\x1b[0;1;33mT\x1b[0;1;36m)\x1b[0;1;32mag Cards",
        "\x1b[5;1H\x1b[0;1;33mD\x1b[0;1;36m)\x1b[0;1;32miscard Tagged Cards",
        "\x1b[14;1H\x1b[0;1;33mN\x1b[0;1;36m)\x1b[0;1;32mew Game",
        "\x1b[15;1H\x1b[0;1;33mP\x1b[0;1;36m)\x1b[0;1;32mage \x1b[0;1;37mTHE SYSOP\x1b[",
        "\x1b[16;1H\x1b[0;1;33mS\x1b[0;1;36m)\x1b[0;1;32mhow Scoreboard",
        "\x1b[17;1H\x1b[0;1;33mH\x1b[0;1;36m)\x1b[0;1;32melp Screen",
        "\x1b[18;1H\x1b[0;1;33mQ\x1b[0;1;36m)\x1b[0;1;32muit Game",
        "\x1b[10;1H\x1b[0;1;36mScore For This Round \x1b[0;1;31m-\x1b[0;1;35m=\x1b[0;35m> \x1b[0;1;37m0",
        "\x1b[7;1H\x1b[0;1;36mYou Have Tossed \x1b[0;1;33m0\x1b[0;1;36m Card(s)",
        "\x1b[8;1H\x1b[0;1;33m46\x1b[0;1;36m Card(s) Left To Toss",
        "\x1b[1;40H\x1b[0;1;30m\x1b[45m\xDE\x1b[2;40H",
        "\x1b[12;1H\x1b[0;1;30m\x1b[45m" + std::string(39, '\xDC'),
    };
    for (const std::string& line : menu) EXPECT_NE(bytes.find(line), std::string::npos) << line.substr(1);
    EXPECT_EQ(cells(15, 1, 16), "P)age THE SYSOP ");
    for (int r = 1; r <= 18; ++r) EXPECT_EQ(cells(r, 40, 1), "\xDE") << r;
    EXPECT_EQ(cells(19, 1, 40), "\xDB" + std::string(38, '\xDF') + "\xDB");
    EXPECT_EQ(cells(23, 1, 40), "\xDB" + std::string(38, '\xDC') + "\xDB");
    EXPECT_EQ(cells(20, 1, 1), "\xDD");
    EXPECT_EQ(cells(20, 40, 1), "\xDE");
    EXPECT_EQ(attr(21, 20), 0x7E);  // credits: yellow on white
}

TEST_F(Cards, TossedStatusCountsDownToNothing) {
    struct Case {
        int16_t tossed;
        const char *tossedLine, *leftLine;
    };
    const Case cases[] = {
        {0, "You Have Tossed 0 Card(s)  ", "46 Card(s) Left To Toss "},
        {36, "You Have Tossed 36 Card(s) ", "10 Card(s) Left To Toss "},
        {37, "You Have Tossed 37 Card(s) ", "9 Card(s) Left To Toss  "},  // no stray letter left over
        {46, "You Have Tossed 46 Card(s) ", "0 Card(s) Left To Toss  "},
        {48, "You Have Tossed 48 Card(s) ", "0 Card(s) Left To Toss  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tossed);
        DrawTossedStatus(c.tossed);
        EXPECT_EQ(cells(7, 1, 27), c.tossedLine);
        EXPECT_EQ(cells(8, 1, 24), c.leftLine);
    }
}

TEST_F(Cards, CursorMarkerAndMessageBytes) {
    connectCaller();
    game.cursorRow = 9;
    game.cursorCol = 52;
    DrawCursor();
    EXPECT_EQ(received(), "\x1b[9;52H\x1b[0;1;32m\x1b[44m\x1b[5m->");
    EXPECT_EQ(attr(9, 52), 0x9A);  // blinking bright green on blue
    line.sent.clear();
    port.out.clear();

    DrawTagMarker(1, 0);
    DrawTagMarker(6, 1);
    EXPECT_EQ(received(), "\x1b[1;43H\x1b[0;1;33m\x1b[42m->\x1b[7;52H\x1b[0;1;33m\x1b[42m\x1b[5m->");
    EXPECT_EQ(attr(1, 43), 0x2E);
    EXPECT_EQ(attr(7, 52), 0xAE);
    line.sent.clear();
    port.out.clear();

    EraseAt(7, 52);
    EXPECT_EQ(received(), "\x1b[7;52H\x1b[0;30m  ");
    EXPECT_EQ(cells(7, 52, 2), "  ");
    line.sent.clear();
    port.out.clear();

    ShowBoardMessage("SORRY TRY AGAIN", "\x1b[0;1;31m");
    const std::string firstRows = "\x1b[6;42H\x1b[0;1;31mS\x1b[7;42H\x1b[0;1;31mO";
    EXPECT_EQ(received().substr(0, firstRows.size()), firstRows);
    EXPECT_EQ(column42(6, 16), "SORRY TRY AGAIN ");
    EXPECT_EQ(attr(20, 42), 0x0C);
    EXPECT_EQ(game.messageShown, 1);
    line.sent.clear();
    port.out.clear();

    EraseBoardMessage();
    std::string erased;
    for (int r = 6; r <= 20; ++r) erased += "\x1b[" + std::to_string(r) + ";42H\x1b[0;30m ";
    EXPECT_EQ(received(), erased);
    EXPECT_EQ(column42(6, 15), std::string(15, ' '));
    EXPECT_EQ(game.messageShown, 0);
}

TEST_F(Cards, RedrawShowsTheStateWithSteadyMarkersAndTheCursorOnSlotOne) {
    placeCards({card(1, kSpades), card(7, kHearts), 0, card(13, kClubs), card(2, kDiamonds), card(3, kDiamonds),
                card(4, kDiamonds), card(5, kDiamonds), card(6, kDiamonds), card(7, kDiamonds), card(8, kDiamonds),
                card(9, kDiamonds), card(11, kDiamonds), card(12, kDiamonds), card(13, kDiamonds), card(1, kHearts)});
    game.slotTagged[2] = 1;
    game.slotTagged[5] = 1;
    game.cursorRow = 21;
    game.cursorCol = 70;
    game.gameScore = 27;
    game.tossed = 12;
    RedrawBoard();
    EXPECT_EQ(cells(2, 45, 7), "\xB3" "A    \xB3");
    EXPECT_EQ(cells(3, 63, 7), "\xB3\x15\x15\x15\x15\x15\xB3");  // the empty slot shows the back
    EXPECT_EQ(cells(4, 72, 7), "\xB3    K\xB3");
    EXPECT_EQ(cells(1, 52, 2), "->");
    EXPECT_EQ(attr(1, 52), 0x2E);  // steady, although slot 2 would blink when tagged
    EXPECT_EQ(cells(7, 43, 2), "->");
    EXPECT_EQ(cells(1, 61, 2), "  ");
    EXPECT_EQ(cells(3, 43, 2), "->");
    EXPECT_EQ(attr(3, 43), 0x9A);
    EXPECT_EQ(game.cursorRow, 3);
    EXPECT_EQ(game.cursorCol, 43);
    EXPECT_EQ(cells(10, 1, 27), "Score For This Round -=> 27");
    EXPECT_EQ(cells(8, 1, 23), "34 Card(s) Left To Toss");
}

TEST_F(Cards, TitleCreditsSitInTheirBox) {
    DrawTitleCredits();
    EXPECT_EQ(cells(9, 20, 41), "\xDB" + std::string(39, '\xDF') + "\xDB");
    EXPECT_EQ(cells(14, 20, 41), "\xDB" + std::string(39, '\xDC') + "\xDB");
    for (int r = 10; r <= 13; ++r) {
        EXPECT_EQ(cells(r, 20, 2), "\xDD ") << r;  // each line fits inside the sides
        EXPECT_EQ(cells(r, 59, 2), " \xDE") << r;
        EXPECT_EQ(attr(r, 40), 0x1F) << r;
    }
    EXPECT_EQ(cells(10, 34, 13), "MOSSCARD v1.0");
}
