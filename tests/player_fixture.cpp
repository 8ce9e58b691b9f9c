#include "player_fixture.h"

void PlayerTest::setCaller(const std::string& name) {
    caller.userName = name;
    mainState.playerName = name;
    mainState.playerName.resize(30, ' ');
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
