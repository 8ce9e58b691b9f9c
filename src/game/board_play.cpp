#include "game/board_play.h"

#include "doorkit/kit.h"
#include "game/board_draw.h"
#include "game/cards.h"
#include "game/commands.h"
#include "game/players.h"
#include "game/game_state.h"
#include "present/key_input.h"
#include "present/text_helpers.h"

namespace {
constexpr int16_t kTopRow = 3, kBottomRow = 21, kLeftCol = 43, kRightCol = 70;
constexpr int16_t kRowStep = 6, kColStep = 9;

// A status-line key (-2) is no answer to "press any key".
void WaitAnyKey() {
    int16_t key = 0;
    do {
        WAITKEY(key);
    } while (key == kStatusLinesRedrawn);
}

// The game is over: its score (with any bonus) is recorded and a new one dealt.
void FinishGame() {
    game.gameScore += game.bonus;
    RecordGame(game.gameScore);
    StartNewGame();
}

void CompleteGame() {
    game.bonus = GameState::kBonus;
    DrawNoticeWindow(10, 20, 14, 60);
    CENTERAT("Congradulations You Just Scored", 11, colour::yellowOnRed, 80);
    CENTERAT("A Bonus Of 100 Points", 12, colour::yellowOnRed, 80);
    CENTERAT("Press Any Key To Continue", 13, colour::whiteOnRed, 80);
    WaitAnyKey();
    FinishGame();
}
}  // namespace

void StartNewGame() {
    game.bonus = 0;
    game.gameScore = 0;
    game.tossed = 0;
    ShuffleDeck();
    DealBoard();
}

void DealBoard() {
    ANSIOUT(colour::grey);
    CLEARSCR();
    game.messageShown = 0;  // the clear took it away
    DrawBoardFrame();
    for (int16_t s = 1; s <= GameState::kSlots; ++s) {
        int32_t card = 0;
        DrawNextCard(SlotTop(s), SlotLeft(s), card, game.slotValue[s], game.slotSuit[s]);
        game.slotCard[s] = static_cast<int16_t>(card);
        if (card != 0) {
            ++game.deckPos;
        } else {
            DrawCardBack(SlotTop(s), SlotLeft(s));  // cannot happen with 52 cards; kept sound
        }
    }
    game.cursorRow = SlotCursorRow(1);
    game.cursorCol = SlotCursorCol(1);
    for (int16_t s = 1; s <= GameState::kSlots; ++s) game.slotTagged[s] = 0;
    DrawCursor();
}

int16_t BoardKeyOf(int16_t key, int16_t& sequence) {
    // 1: after ESC; 2: after ESC [; 3: after ESC O; 4: within ESC ['s numbers.
    const bool parameter = key >= '0' && key <= '?', final = key >= '@' && key <= '~';
    if (sequence >= 2 && key >= 'A' && key <= 'D') {
        sequence = 0;
        static constexpr int16_t kMoves[] = {'8', '2', '6', '4'};  // up, down, right, left
        return kMoves[key - 'A'];
    }
    if (sequence == 1 && (key == '[' || key == 'O')) {
        sequence = key == '[' ? 2 : 3;
        return key;
    }
    if ((sequence == 2 || sequence == 4) && parameter) {
        sequence = 4;
        return 0;
    }
    if ((sequence == 4 && final) || (sequence == 3 && key >= 'P' && key <= 'S')) {
        sequence = 0;
        return 0;
    }
    sequence = key == keycode::esc ? 1 : 0;
    return key;
}

void BoardKeyLoop() {
    int16_t sequence = 0;  // how far into a cursor key's sequence the caller's keys are
    for (;;) {
        int16_t key = 0;
        WAITKEY(key);
        if (game.messageShown != 0) EraseBoardMessage();
        ActOnBoardKey(BoardKeyOf(key, sequence));
    }
}

void ActOnBoardKey(int16_t key) {
    switch (key) {
    case 'T': case 't': ToggleTag(); break;
    case '2': case '8': case '4': case '6': MoveCursor(key); break;
    case 'D': case 'd': DiscardTagged(); break;
    case 'N': case 'n': FinishGame(); break;
    case 'H': case 'h': ShowHelp(); break;
    case 'P': case 'p': PageSysop(); break;
    case 'Q': case 'q': QuitGame(); break;
    case 'R': case 'r': RedrawBoard(); break;
    case 'S': case 's':
        ShowScoreboard();
        RedrawBoard();
        break;
    default: break;
    }
}

void MoveCursor(int16_t key) {
    EraseAt(game.cursorRow, game.cursorCol);
    int16_t& row = game.cursorRow;
    int16_t& col = game.cursorCol;
    switch (key) {
    case '2': row = static_cast<int16_t>(row + kRowStep > kBottomRow ? kTopRow : row + kRowStep); break;
    case '8': row = static_cast<int16_t>(row - kRowStep < kTopRow ? kBottomRow : row - kRowStep); break;
    case '4': col = static_cast<int16_t>(col - kColStep < kLeftCol ? kRightCol : col - kColStep); break;
    case '6': col = static_cast<int16_t>(col + kColStep > kRightCol ? kLeftCol : col + kColStep); break;
    default: break;
    }
    DrawCursor();
}

void ToggleTag() {
    const int16_t s = SlotAtCursor(game.cursorRow, game.cursorCol);
    if (s == 0) return;
    if (game.slotTagged[s] != 0) {
        game.slotTagged[s] = 0;
        EraseAt(SlotTop(s), SlotCursorCol(s));
        return;
    }
    // A slot that holds no card keeps the last card's value and suit; tossing it would count a
    // card that is not there, so it cannot be tagged.
    if (game.slotCard[s] == 0) return;
    game.slotTagged[s] = 1;
    const bool leftColumn = (s - 1) % 4 == 0;
    DrawTagMarker(s, leftColumn ? 0 : 1);
}

Judgement JudgeTagged() {
    int n = 0, total = 0, faceTotal = 0;
    int16_t firstSuit = 0;
    bool oneSuit = true;
    for (int16_t s = 1; s <= GameState::kSlots; ++s) {
        if (game.slotTagged[s] == 0) continue;
        const int16_t value = game.slotValue[s];
        if (n == 0) firstSuit = game.slotSuit[s];
        if (game.slotSuit[s] != firstSuit) oneSuit = false;
        faceTotal += value;
        if (value < 10) total += value;  // jacks, queens and kings count nothing
        ++n;
    }
    const auto cards = static_cast<int16_t>(n);
    // Three values of one suit totalling 36 can only be its jack, queen and king.
    if (n == 3 && faceTotal == 36 && oneSuit) return {Discard::faces, cards};
    if (n > 0 && total == 15 && oneSuit) return {Discard::fifteen, cards};
    return {Discard::none, cards};
}

void DiscardTagged() {
    // The tagged cards are counted once, by the judging loop, in an int. A separate count summed
    // in an int16_t, n + (tagged != 0), is miscompiled by GCC 12's block vectoriser once the
    // loop is unrolled (-O3, or -O2 with peeling): the comparison masks (-1 each) are added up
    // unnegated, so a match of three counted -3.
    const Judgement judged = JudgeTagged();
    if (judged.verdict == Discard::none) {
        ShowBoardMessage("SORRY TRY AGAIN", colour::red);
        return;
    }
    game.tossed = static_cast<int16_t>(game.tossed + judged.cards);
    if (judged.verdict == Discard::fifteen) ShowBoardMessage("A MATCH OF 15", colour::yellow);
    ScoreMatch(judged.cards);
    if (ShowTossedAndTestCompletion() == 0) RefillTagged();
}

int32_t PointsFor(int16_t cards) {
    switch (cards) {
    case 0: case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 10;
    default: return cards < 0 ? 0 : 15;
    }
}

void ScoreMatch(int16_t cards) {
    game.gameScore += PointsFor(cards);
    DrawScoreLine(game.gameScore);
}

int16_t ShowTossedAndTestCompletion() {
    DrawTossedStatus(game.tossed);
    if (GameState::kToToss - game.tossed > 0) return 0;
    CompleteGame();
    return 1;
}

void RefillTagged() {
    for (int16_t s = 1; s <= GameState::kSlots; ++s) {
        if (game.slotTagged[s] == 0) continue;
        EraseAt(SlotTop(s), SlotCursorCol(s));
        game.slotTagged[s] = 0;
        DrawCardBack(SlotTop(s), SlotLeft(s));
        game.slotCard[s] = 0;
        if (game.deckPos > GameState::kDeckSize) continue;
        int32_t card = 0;
        int16_t value = 0, suit = 0;
        DrawNextCard(SlotTop(s), SlotLeft(s), card, value, suit);
        if (card == 0) continue;
        game.slotCard[s] = static_cast<int16_t>(card);
        game.slotValue[s] = value;
        game.slotSuit[s] = suit;
        ++game.deckPos;
    }
}
