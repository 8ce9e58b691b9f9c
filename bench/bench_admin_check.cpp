// mosscard-admin check on a player file of 100,000 players, the whole process, median of 11 runs.
// Goal: under 100 ms. The processor time is printed too: on a busy machine the wall time
// mostly measures the wait for a processor.
#include "admin_bench.h"

int main(int argc, char** argv) { return bench::adminBench(argc, argv, "check", {}); }
