// The stored settings file, and the previous generation beside it, as anything at all: opening
// never crashes or hangs, and what is saved afterwards reads back as saved.
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::SetLogQuiet(true);
    const fs::path dir = fuzzing::Scratch() / "settings";
    fs::remove_all(dir);
    fs::create_directories(dir);

    // A zero byte splits the input into the current file and the previous generation.
    const std::string_view input = fuzzing::AsText(data, size);
    const auto split = input.find('\0');
    fuzzing::WriteFile(dir / engine::StoredSettings::kFileName, input.substr(0, split));
    if (split != std::string_view::npos)
        fuzzing::WriteFile(fs::path(dir / engine::StoredSettings::kFileName) += engine::StoredSettings::kPreviousSuffix,
                           input.substr(split + 1));

    engine::StoredSettings store;
    store.Open(dir);
    store.SetInt("fuzz.level", 7);
    store.SetString("fuzz.name", "seven");
    if (!store.Save()) return 0;  // an unreadable file that could not be moved aside

    engine::StoredSettings again;
    again.Open(dir);
    if (again.GetInt("fuzz.level") != 7 || again.GetString("fuzz.name") != "seven" || again.size() != store.size())
        std::abort();  // a save that did not read back
    return 0;
}
