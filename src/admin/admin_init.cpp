// init DIR: a new door directory laid out from the installed data. A file that is already
// there is never overwritten, so running it again on a door in use only adds what is missing.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "admin/admin.h"
#include "admin/admin_store.h"

namespace fs = std::filesystem;

namespace {
// Where the installed data is: $MOSSCARD_DATADIR, else share/mosscard beside the program's bin/
// (so an installation moved elsewhere, or staged under DESTDIR, still finds its own), else the
// place the build was configured to install to.
fs::path dataDirectory() {
    if (const char* env = std::getenv("MOSSCARD_DATADIR"); env && *env) return env;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path().parent_path() / "share" / "mosscard";
        if (fs::is_directory(beside, ec)) return beside;
    }
#ifdef MOSSCARD_INSTALL_DATADIR
    return MOSSCARD_INSTALL_DATADIR;
#else
    return {};
#endif
}

AdminError failedOn(const fs::path& p, const std::error_code& ec) {
    return AdminError{adminexit::failed, p.string() + ": " + ec.message()};
}

// Copies what `from` holds into `to`, directories included, keeping every file already there.
void layOut(AdminContext& ctx, const fs::path& from, const fs::path& to, int& made, int& kept) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) throw failedOn(to, ec);
    for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) {
        const fs::path target = to / e.path().filename();
        if (e.is_directory()) {
            // A link in the directory's place leads elsewhere: nothing is written through it.
            if (fs::is_symlink(fs::symlink_status(target))) {
                std::fprintf(ctx.out, "kept    %s (a link; nothing laid out through it)\n", target.c_str());
                ++kept;
                continue;
            }
            layOut(ctx, e.path(), target, made, kept);
        } else if (fs::exists(fs::symlink_status(target))) {
            std::fprintf(ctx.out, "kept    %s\n", target.c_str());
            ++kept;
        } else {
            fs::copy_file(e.path(), target, fs::copy_options::none, ec);
            if (ec) throw failedOn(target, ec);
            // The installed files are read-only; the door directory's copies are the sysop's to edit.
            fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
            std::fprintf(ctx.out, "created %s\n", target.c_str());
            ++made;
        }
    }
    if (ec) throw failedOn(from, ec);
}
}  // namespace

int adminInit(AdminContext& ctx, const std::vector<std::string>& args) {
    return guarded(ctx, [&] {
        if (args.size() != 1) throw AdminError{adminexit::usage, "usage: init DIR"};
        const fs::path data = dataDirectory();
        std::error_code ec;
        if (data.empty() || !fs::is_directory(data, ec))
            throw AdminError{adminexit::failed, "no installed door data" +
                                                    (data.empty() ? std::string() : " in " + data.string()) +
                                                    " (set MOSSCARD_DATADIR to the directory that holds it)"};
        const fs::path dir = givenPath(ctx, args[0]);
        int made = 0, kept = 0;
        layOut(ctx, data, dir, made, kept);
        std::fprintf(ctx.out, "%s: %d file%s laid out, %d already there\n", args[0].c_str(), made, made == 1 ? "" : "s", kept);
        return adminexit::ok;
    });
}
