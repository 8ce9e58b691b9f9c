// Start-up choices of the presentation module: the multitasker test, the configuration file's
// name and the local log-in.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Tells the sysop whether a multitasker wants idle time back and sets `flag` (1 when it does).
// Linux has no such multitasker: the answer is always "Not Using DesqView" and 0.
int16_t DVCHECK(int16_t& flag);

// The configuration file's name from the command line, starting from the base name in `name`
// ("MCARD"): the text from the base name through the first ".CNF", else base + "01.CNF".
// A name that does not end in ".CNF" is reported and kept. Stored back in capitals.
std::string CNFNAME(std::string& name, std::string_view commandLine);

// Local play: the caller record's fixed local values and the name the sysop types, under the
// door's title.
void LOCLOGIN(std::string_view doorTitle);
