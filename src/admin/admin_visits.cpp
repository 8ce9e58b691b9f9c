// visits: today's log-ons from activity.log, per caller, read under the door's lock on it.
#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "admin/admin.h"
#include "admin/admin_store.h"
#include "admin/admin_text.h"
#include "doorkit/shared_files.h"
#include "game/players.h"
#include "host/door_files.h"
#include "host/inside_dir.h"
#include "host/shared_file.h"
#include "present/logonlog.h"

namespace {
// A line longer than this is no log-on line a BBS name could make; it is passed over.
constexpr size_t kLongestLine = 4096;

struct Visits {
    int count = 0;
    std::string first, last;  // HH:MM:SS
};
}  // namespace

int adminVisits(AdminContext& ctx, const std::vector<std::string>& args) {
    return guarded(ctx, [&] {
        if (!args.empty()) throw AdminError{adminexit::usage, "visits takes no arguments"};
        enterDoorDirectory(ctx);
        const std::string path = host::resolvePath(kLogonFileName);
        const std::string shown = shownPath(ctx, path);
        const std::string today = dateText(ctx.clock->now());
        host::OpenFile file;
        std::string where;
        const int openErr = host::openInsideDirectory(".", path, O_RDONLY, file, &where);
        if (openErr == host::kOutsideDirectory) throw AdminError{adminexit::failed, outsideText(shown, where)};
        if (openErr == host::kNotRegularFile) throw AdminError{adminexit::failed, shown + ": not a regular file"};
        if (openErr != 0 && openErr != ENOENT) throw AdminError{adminexit::failed, shown + ": " + std::strerror(openErr)};
        std::map<std::string, Visits> byName;  // sorted by name
        int total = 0;
        if (file.fd >= 0) {
            onFile(shown, [&] { lockSharedFile(file, false, kLogonFileName); });
            bool endsWithBreak = true;
            const int err = readLogLines(file.fd, kLongestLine, [&](std::string_view line, bool cut) {
                LogonEntry e;
                if (cut || !parseLogonLine(line, e) || e.date != today) return;
                Visits& v = byName[std::string(e.name)];
                if (v.count++ == 0) v.first = std::string(e.time);
                v.last = std::string(e.time);
                ++total;
            }, endsWithBreak);
            if (err != 0) throw AdminError{adminexit::failed, shown + ": " + std::strerror(err)};
        }
        std::fprintf(ctx.out, "%s: %d visit%s today (%s) by %zu caller%s\n", shown.c_str(), total, total == 1 ? "" : "s",
                     today.c_str(), byName.size(), byName.size() == 1 ? "" : "s");
        for (const auto& [name, v] : byName) {
            std::string line;
            appendPadded(line, name, 30);
            std::fprintf(ctx.out, "%5d  %s  first %s  last %s\n", v.count, line.c_str(), v.first.c_str(), v.last.c_str());
        }
        return adminexit::ok;
    });
}
