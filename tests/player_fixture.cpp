#include "player_fixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/door_files.h"

void PlayerTest::SetUp() {
    DoorTest::SetUp();
    char tmpl[] = "/tmp/mosscard-players-XXXXXX";
    dir = mkdtemp(tmpl);
    previous = host::currentDirectory();
    host::changeDirectory(dir);
}

void PlayerTest::TearDown() {
    host::changeDirectory(previous);
    std::system(("rm -rf '" + dir + "'").c_str());
    DoorTest::TearDown();
}

void PlayerTest::setCaller(const std::string& name) {
    caller.userName = name;
    mainState.playerName = name;
    mainState.playerName.resize(30, ' ');
}

std::string PlayerTest::fileBytes(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void PlayerTest::writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

bool PlayerTest::fileExists(const std::string& name) {
    struct stat st{};
    return stat((dir + "/" + name).c_str(), &st) == 0;
}

std::string PlayerTest::recordBytes(const std::string& name, const std::string& alias, const std::string& date,
                                    const std::string& totalBytes) {
    std::string r = name;
    r.resize(30, ' ');
    std::string a = alias;
    a.resize(30, ' ');
    return r + a + date + totalBytes;
}

std::string PlayerTest::recordBytes(const std::string& name, const std::string& alias, const std::string& date,
                                    int32_t total) {
    const uint32_t v = static_cast<uint32_t>(total);
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    return recordBytes(name, alias, date, std::string(b, 4));
}
