#include "setup_fixture.h"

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
