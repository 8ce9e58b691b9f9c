// The main sequence: start-up in its fixed order, then the game; every ending comes back here
// as an exception and the program returns 0.
#pragma once
#include <string>

#include "game/arguments.h"  // ProgramOptions
#include "game/main_state.h"
#include "present/screen_library.h"

// The configuration's name before CNFNAME makes it MCARD.CNF, or MCARDn.CNF for a node.
inline constexpr const char* kConfigBaseName = "MCARD";
// The files start-up tests for (DataFileTest); the door quits without any of them.
inline constexpr const char* kStartUpFiles[] = {"mcard.cnf", kScreenIndex, kScreenData};

// Starts every shared record of the program afresh, the game's and every layer's below
// (program start, and each test). Each layer lists its records where its reset is declared,
// and its reset calls the one below:
//   game     mainState (main_state.h), game (game_state.h), players (players.h)
//   present  musicFlag, multitaskerFlag, gScreenFile    present/present_state.h
//   doorkit  kit, caller, config                        doorkit/kit.h
//   driver   port, gCarrierLost, gLocalMode, gMarks     driver/records.h
//   host     machine, gEndRequested (and what the process keeps)   host/machine.h
// A record added anywhere is added to its layer's list and reset there (layers.every_record_listed
// finds one that is not).
void resetAllRecords();

// Runs the door to its end and gives the exit code (always 0), on records resetAllRecords has
// just started.
int RunDoor(const ProgramOptions& options);

// Reads "page.ctl" into the schedule, one line per hour from midnight; an hour the file lacks
// (none at all when it is missing) allows no paging, and the sysop is told so on the local screen.
void LoadPageSchedule();

// The error trap: shows the failure's number (and, on the local screen, what failed in the
// system's terms), logs both, waits, closes the port. Never throws.
void ErrorTrap(int number, const std::string& detail = {});
