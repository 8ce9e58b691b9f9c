// A source of input that can be polled (the caller's line, the sysop's terminal) and was just
// read dry is not read again until a wait's poll says it has something, or kQuietMs have
// passed: a wake-up reads once, and only the source that woke it, while a loop that sends
// without waiting still sees a key within kQuietMs. Each source keeps its own mark, `quietUntil`
// (steady milliseconds; 0 means "read it"), in the driver's record for it. Without the rule a
// key costs 7 system calls instead of 3 (poll, read, write): bench_caller_syscalls.
#pragma once
#include <cstdint>

inline constexpr int64_t kQuietMs = 10;
bool stillQuiet(int64_t quietUntil);
// The source was found empty (a read took all there was, fewer bytes than it had room for; or
// poll says nothing is there), or not.
void noteEmpty(int64_t& quietUntil, bool empty, bool pollable);
