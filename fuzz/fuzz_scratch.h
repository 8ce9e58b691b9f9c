// The directory a fuzz target writes its files in ($TMPDIR, else /tmp): made at the first
// input, removed with its files when the fuzzer exits. The working directory stays as it is:
// the corpus paths the fuzzer was given may be relative.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& fuzzScratch() {
    static std::string dir;
    if (dir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mosscard-fuzz-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
    }
    return dir;
}
