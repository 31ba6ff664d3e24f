// Holds the library graph to its layers: reads every `#include "folder/..."` under src/ and fails,
// naming file and line, on an include that the table below does not allow. Header-only edges
// count the same as linked ones: the build does not see them, this check does.
//
// Usage: test_include_layers <src directory>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- The allowed includes: what each source folder may include besides itself.
// Lower layers first. A new folder needs its own row here before its first include compiles in.
const std::map<std::string, std::set<std::string>>& AllowedIncludes() {
    static const std::set<std::string> base{"engine", "core", "services"};
    auto with = [](std::set<std::string> s, std::initializer_list<const char*> more) {
        for (const char* m : more) s.insert(m);
        return s;
    };
    // player/ and ladders/ build as one library, the character, and may name each other.
    static const std::set<std::string> character =
        with(base, {"motion", "feedback", "levels", "player", "ladders"});
    static const std::map<std::string, std::set<std::string>> table{
        {"engine", {}},
        {"core", {"engine"}},
        {"services", {"engine", "core"}},
        {"levels", base},
        {"feedback", base},
        {"motion", with(base, {"levels"})},
        {"progression", with(base, {"feedback"})},
        {"player", character},
        {"ladders", character},
        {"endgame", with(character, {"progression"})},
        {"content", with(base, {"levels"})},
        {"sound", with(base, {"feedback"})},
        {"props", with(character, {"progression", "endgame", "content", "sound"})},
        {"interface", with(base, {"feedback", "progression", "content"})},
        {"game", with(character, {"progression", "endgame", "content", "sound", "props", "interface"})},
        {"bot", with(character, {"progression", "endgame", "content", "sound", "props", "interface", "game"})},
        {"balance", with(character, {"progression", "endgame", "content", "sound", "props", "interface", "game", "bot"})},
        {"render", {"engine"}},
        {"app", with(character, {"progression", "endgame", "content", "sound", "props", "interface", "game", "bot",
                                 "balance", "render"})},
        // The browser's entry point stands beside app/: the same game, hosted by a page.
        {"web", with(character, {"progression", "endgame", "content", "sound", "props", "interface", "game", "bot",
                                 "render"})},
    };
    return table;
}

struct Violation {
    std::string file;
    int line;
    std::string text;
};

}  // namespace

std::vector<fs::path> SourcesUnder(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".hpp")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// tests/<folder>/ mirrors src/<folder>/ and may include what that folder may, and tests/support;
// tests/support serves every test folder, so it may include any folder of src/.
std::map<std::string, std::set<std::string>> TestRows(const std::map<std::string, std::set<std::string>>& table) {
    std::map<std::string, std::set<std::string>> rows = table;
    for (auto& [folder, allowed] : rows) allowed.insert("support");
    // The character's tests pose their rig with the game's own animator controller: the states
    // and lengths the components are written against are that controller's.
    rows["player"].insert("content");
    std::set<std::string> everything{"support"};
    for (const auto& [folder, allowed] : table) everything.insert(folder);
    rows["support"] = everything;
    return rows;
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || !fs::is_directory(argv[1]) || (argc == 3 && !fs::is_directory(argv[2]))) {
        std::fprintf(stderr, "usage: test_include_layers <src directory> [<tests directory>]\n");
        return 2;
    }
    const fs::path src = argv[1];
    const auto& table = AllowedIncludes();
    const auto testRows = TestRows(table);
    const std::regex include(R"(^\s*#\s*include\s*"([^"/]+)/[^"]*")");

    struct Tree {
        fs::path root;
        std::string shownAs;
        const std::map<std::string, std::set<std::string>>* rows;
    };
    std::vector<Tree> trees{{src, "src/", &table}};
    if (argc == 3) trees.push_back({argv[2], "tests/", &testRows});

    std::vector<Violation> bad;
    int checked = 0;
    std::size_t fileCount = 0;
    for (const Tree& tree : trees) {
    const std::vector<fs::path> files = SourcesUnder(tree.root);
    fileCount += files.size();
    for (const fs::path& path : files) {
        const fs::path rel = fs::relative(path, tree.root);
        if (rel.begin()->string() == rel.string()) continue;  // a file at the top, such as this checker
        const std::string folder = rel.begin()->string();
        const std::string shown = tree.shownAs + rel.generic_string();
        const auto row = tree.rows->find(folder);
        if (row == tree.rows->end()) {
            bad.push_back({shown, 0, "folder \"" + folder + "\" has no row in the table of allowed includes"});
            continue;
        }
        std::ifstream in(path);
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (!std::regex_search(text, m, include)) continue;
            const std::string target = m[1];
            // Only includes of the source folders are layered; "nlohmann/json.hpp" and the like
            // come through angle brackets or are no folder of src/.
            if (!table.count(target) && !fs::is_directory(src / target) && target != "support") continue;
            ++checked;
            if (target == folder || row->second.count(target)) continue;
            bad.push_back({shown, n, folder + " may not include " + target + ": " + text});
        }
    }
    }
    for (const Violation& v : bad) std::fprintf(stderr, "%s:%d: %s\n", v.file.c_str(), v.line, v.text.c_str());
    std::printf("%d includes in %zu files checked, %zu not allowed\n", checked, fileCount, bad.size());
    return bad.empty() ? 0 : 1;
}
