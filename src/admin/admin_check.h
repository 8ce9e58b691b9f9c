// What can be wrong in a player file, and the file with it mended.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "admin/admin_context.h"
#include "admin/admin_store.h"

// A record's last-played date as the door writes it: MM-DD-YYYY, a day that exists.
bool isStoredDate(std::string_view text);

// One line per problem, each naming the record it is in.
std::vector<std::string> findProblems(const PlayerTable& table);

// The file with every problem mended that can be: the torn tail, records cut short (a torn
// record an older door wrote past), empty and blank records dropped; control bytes in names and aliases replaced; each name's later records folded into
// its first (totals added, the later date kept); dates brought to MM-DD-YYYY where they can be
// read. The problems that stay are added to `left`.
std::string mendedFile(const PlayerTable& table, std::vector<std::string>& left);

// For the commands that only read: one line on ctx.err when the file has problems. True then.
bool warnOfProblems(AdminContext& ctx, const PlayerTable& table);
