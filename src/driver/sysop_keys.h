// The sysop's keys as a source of input: the terminal's keys into the type-ahead queue, read
// only when the last wait's poll (or kQuietMs) says it may have more.
#pragma once

// Moves what the sysop has typed into the key queue; a terminal just read dry is left alone.
void pumpKeys();
// What a wait's poll said of the terminal: whether it had a descriptor to poll, and whether
// the poll found it empty while another source woke the wait.
void noteKeysPolled(bool pollable, bool empty);
// The marks forgotten (a new call, or another terminal).
void resetSysopKeys();
