// The error log in tests: what would have been logged, kept to be read.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "host/error_log.h"

namespace host {

struct FakeErrorLog final : ErrorLog {
    std::vector<std::string> lines;
    void append(std::string_view line) override { lines.emplace_back(line); }
};

}  // namespace host
