// The door kit's operations, by module.
//
// How the kit fails: it throws. DoorExit ends the call (the carrier lost, the time up, the
// sysop's key); DoorFailure (failure.h) carries the error number the trap shows and, for the
// sysop, the file and the system's reason, made here from the errno or result below. The
// presentation and the game let both pass to RunDoor, which turns them into the ending.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doorkit/caller_record.h"
#include "doorkit/door_config.h"
#include "doorkit/failure.h"
#include "doorkit/kit_state.h"
#include "host/bios_keys.h"

// Starts the kit's records afresh (kit: the call's state, kit_state.h; caller: the drop file's
// caller, caller_record.h; config: the node's configuration, door_config.h; all three defined in
// shared.cpp, which keeps no other record), and the driver's and host's below.
void resetDoorRecords();

// KDXDOOR: terminal I/O core.
void ANSIOUT(std::string_view text);
void REMOTEOUT(std::string_view text);
void ERASEBACK(int16_t count);
void CLEARSCR();
void SAYLINE(std::string_view text, int16_t beep, int16_t newline);
void NEWLINES(int16_t count);
void MORECHECK();
int16_t GETKEY();
// The local keyboard's half of GETKEY: takes the waiting key, acts on the sysop's keys, and
// gives the same results. Chat reads the sysop's side through it.
int16_t LOCALKEY();
void DOSSHELL();
void IDLECHECK();
void GETLINE(std::string& field);
// GETLINE in a colour of the caller's choosing: the field's length on entry is its width.
void READFIELD(std::string& field, std::string_view inputColour);
void ANYKEY();
std::string CLEANFIELD(std::string_view text);
void CURDIR(std::string& text);
// Ctrl-K or Ctrl-X: stops continuous output and a file display.
constexpr bool isStopKey(int16_t key) { return key == keycode::ctrlK || key == keycode::ctrlX; }
// What GETKEY gives when the sysop changed the status lines (Home, End, PgDn): the colour the
// caller's text was in has to be set again.
inline constexpr int16_t kStatusLinesRedrawn = -2;

// GETTIME, TIMCRED, STATUS, CARRIER: call supervision.
int32_t GETTIME();
// Seconds on the steady clock. Every duration (the time limit, inactivity, credited time, waits,
// the status-line minute) is measured on it, never on GETTIME, which follows the wall clock.
int32_t steadySeconds();
int32_t secondsSince(int32_t earlier);  // steadySeconds() - earlier
int32_t secondsBetween(int32_t earlier, int32_t later);  // later - earlier, right across a wrap
int32_t secondsAfter(int32_t start, int32_t seconds);  // start + seconds, wrapping as the count does
// The steady second at which a check next has something to do, if it ever has. The door sleeps
// until the earliest of them, or input, instead of waking each second to find nothing changed.
using Due = std::optional<int32_t>;
Due earliest(Due a, Due b);
int msUntilSecond(int32_t second);  // 0 once steadySeconds() has reached it
int msUntilDue(Due due);             // the same, or -1 (no limit) when nothing is due
void TIMECHECK();
Due timeCheckDue();  // the five-minute warning, or the end of the time allowed
void TIMCRED(int16_t flag);
void CLOCKTICK();
Due clockTickDue();  // the status-line minute, while it shows and someone can see it
void STATUS(int16_t mode);
[[noreturn]] void CARRIER();

// ASKTERMINAL: before the first screen, a remote ANSI caller's terminal is asked its character
// set and its answer-back (once a call; unless the sysop forced UTF-8).
void ASKTERMINAL();

// SYSPAGE: the caller pages the sysop.
void SYSPAGE();

// DOCHAT, WRAPWORD: sysop chat.
void DOCHAT();
void CHATCHAR(int16_t c);
void WRAPWORD();

// SHOWFILE: a text or screen file to both sides with page prompts (name + "G" first for an
// ANSI caller). 1 when no such file can be opened (nothing is shown), else 0.
int16_t SHOWFILE(std::string_view name);

// LEAVE, WAIT, ACCESS, DRIVE: leaving and small helpers.
[[noreturn]] void LEAVE();
void WAIT(int16_t seconds);
int16_t ACCESS(std::string_view name);
std::string GETDRIVE();
std::string GETDIR();
void SETDIR(std::string_view path);

// RANDOM, RANDOM1, GETRAND: the random generator.
void SEEDRAND(std::string_view seed);
int32_t RANDOM1();
int16_t GETRAND(int16_t lowest, int16_t highest);
