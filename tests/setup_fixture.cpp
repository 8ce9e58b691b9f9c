#include "setup_fixture.h"

#include <cstdlib>
#include <fstream>

#include "host/door_files.h"

void SetupTest::SetUp() {
    DoorTest::SetUp();
    char tmpl[] = "/tmp/mosscard-setup-XXXXXX";
    dir = mkdtemp(tmpl);
    previous = host::currentDirectory();
    host::changeDirectory(dir);
}

void SetupTest::TearDown() {
    host::changeDirectory(previous);
    std::system(("rm -rf '" + dir + "'").c_str());
    DoorTest::TearDown();
}

void SetupTest::writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

std::string SetupTest::dosLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

std::string SetupTest::flatScreen() {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += row(r);
    return all;
}
