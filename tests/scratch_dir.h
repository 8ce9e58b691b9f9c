// A directory of the test's own ($TMPDIR, else /tmp), made the current directory while the test
// runs. When the test ends, passed or failed, the previous directory is current again and the
// scratch directory is gone with everything in it.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/door_files.h"

struct ScratchDir {
    std::string path, previous;

    explicit ScratchDir(bool makeCurrent = true) {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/mosscard-test-XXXXXX";
        path = mkdtemp(tmpl.data()) ? tmpl : "";
        if (path.empty()) std::abort();  // no scratch space: nothing here can run
        if (makeCurrent) {
            previous = host::currentDirectory();
            host::changeDirectory(path);
        }
    }
    ~ScratchDir() {
        if (!previous.empty()) host::changeDirectory(previous);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path + "/" + name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return access((path + "/" + name).c_str(), F_OK) == 0; }
};
