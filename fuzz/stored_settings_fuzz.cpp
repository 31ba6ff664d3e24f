// The stored settings file, and the previous generation beside it, as anything at all: opening
// never crashes or hangs, what is saved afterwards reads back as saved, and the saved text is
// the one a JSON library would write.
#include <cstdlib>

#include <nlohmann/json.hpp>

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

    // The file is written without a document tree; it must be what nlohmann's dump writes for
    // the same document, byte for byte, whatever keys and texts an old file brought.
    const std::string text = store.Serialize();
    if (nlohmann::ordered_json::parse(text).dump(2) + "\n" != text) std::abort();

    engine::StoredSettings again;
    again.Open(dir);
    if (again.GetInt("fuzz.level") != 7 || again.GetString("fuzz.name") != "seven" || again.size() != store.size())
        std::abort();  // a save that did not read back
    return 0;
}
