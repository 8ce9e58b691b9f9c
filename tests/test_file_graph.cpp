// Within a layer the files call one way: no file reaches, through the headers it includes,
// back to itself. A .cpp with no header of its own belongs to the header its name starts with
// (serial_open.cpp to serial.h), as it implements that header's functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Graph = std::map<std::string, std::set<std::string>>;

const fs::path kSource = fs::path(MOSSCARD_DATA_DIR).parent_path() / "src";

std::string moduleOf(const fs::path& file, const std::set<std::string>& headers) {
    std::string stem = file.stem().string();
    if (headers.count(stem)) return stem;
    size_t cut = stem.size();
    while ((cut = stem.rfind('_', cut - 1)) != std::string::npos && cut > 0)
        if (headers.count(stem.substr(0, cut))) return stem.substr(0, cut);
    return stem;
}

Graph includeGraph(const std::string& layer) {
    std::set<std::string> headers;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kSource / layer)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        files.push_back(e.path());
        if (ext == ".h") headers.insert(e.path().stem().string());
    }
    const std::regex include("#include \"" + layer + "/([a-z_0-9]+)\\.h\"");
    Graph g;
    for (const fs::path& f : files) {
        std::ifstream in(f);
        std::stringstream text;
        text << in.rdbuf();
        const std::string body = text.str(), from = moduleOf(f, headers);
        for (std::sregex_iterator it(body.begin(), body.end(), include), end; it != end; ++it)
            if ((*it)[1] != from) g[from].insert((*it)[1]);
    }
    return g;
}

// A circle through `from`, written out ("a -> b -> a"), or empty when there is none.
std::string circleThrough(const Graph& g, const std::string& from) {
    std::vector<std::string> path{from};
    std::set<std::string> seen;
    std::string found;
    auto walk = [&](auto& self, const std::string& at) -> void {
        const auto edges = g.find(at);
        if (edges == g.end()) return;
        for (const std::string& next : edges->second) {
            if (!found.empty()) return;
            if (next == from) {
                for (const std::string& p : path) found += p + " -> ";
                found += from;
                return;
            }
            if (!seen.insert(next).second) continue;
            path.push_back(next);
            self(self, next);
            path.pop_back();
        }
    };
    walk(walk, from);
    return found;
}

TEST(FileGraph, TheReaderCanFindItsSources) {
    ASSERT_TRUE(fs::exists(kSource / "driver" / "serial.h")) << kSource;
    const Graph g = includeGraph("driver");
    EXPECT_TRUE(g.at("idle").count("serial")) << "the scan sees the includes";
    EXPECT_TRUE(g.at("serial").count("line_choice")) << "serial_open.cpp counts as serial";
}

TEST(FileGraph, NoCircleAmongALayersFiles) {
    for (const std::string layer : {"host", "driver", "doorkit", "present", "game", "admin"}) {
        const Graph g = includeGraph(layer);
        for (const auto& [file, edges] : g) EXPECT_EQ(circleThrough(g, file), "") << layer;
    }
}

TEST(FileGraph, ACircleIsFound) {
    const Graph g = {{"idle", {"serial"}}, {"serial", {"quiet", "idle"}}, {"quiet", {}}};
    EXPECT_EQ(circleThrough(g, "idle"), "idle -> serial -> idle");
    EXPECT_EQ(circleThrough(g, "quiet"), "");
}
}  // namespace
