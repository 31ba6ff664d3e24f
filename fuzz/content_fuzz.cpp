// One file of a copy of the game's content replaced by anything at all: loading either succeeds
// or is refused with a content error naming the file, and never crashes, hangs or runs out of memory.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "content/Content.h"

namespace fs = std::filesystem;

namespace {

struct ContentCopy {
    fs::path dir = fuzzing::Scratch() / "content";
    std::vector<fs::path> files;  // levels.json, then every chunk file
    std::vector<std::string> originals;

    ContentCopy() {
        fs::copy(RUNGS_CONTENT_DIR, dir, fs::copy_options::recursive);
        files.push_back(dir / "levels.json");
        for (const auto& e : fs::directory_iterator(dir / "chunks")) files.push_back(e.path());
        std::sort(files.begin() + 1, files.end());  // the picking byte means the same file every run
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            originals.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ContentCopy content;
    if (size == 0) return 0;
    // The first byte picks the file; levels.json and the end piece hold the most rules.
    const std::size_t which = data[0] % content.files.size();
    fuzzing::WriteFile(content.files[which], fuzzing::AsText(data + 1, size - 1));
    try {
        game::LoadContent(content.dir);
    } catch (const game::ContentError& e) {
        if (e.file().empty()) std::abort();
    }
    fuzzing::WriteFile(content.files[which], content.originals[which]);
    return 0;
}
