#pragma once
// Writes JSON text into a caller's buffer, byte for byte as nlohmann's dump writes it, so that the
// saves, written every few frames while a score counts up, reuse one buffer instead of building a
// document tree each time.
#include <string>
#include <string_view>

namespace engine::json {

// Appends `s` as a JSON string (quotes included), escaped as nlohmann's dump does without
// ensure_ascii. Invalid UTF-8 becomes U+FFFD with `replaceInvalid`, else throws as dump does.
void AppendString(std::string& out, std::string_view s, bool replaceInvalid);

// Appends `value` in decimal, as std::to_string writes it.
void AppendInt(std::string& out, long long value);

}  // namespace engine::json

namespace engine::json {

// Why `text`, which nlohmann would not parse, is refused, in the words of a message: "not valid
// JSON" or, for a number no double holds (1e400, which JSON allows), "a number too large to hold
// (beyond the range of a double)".
std::string WhyNotJson(const std::string& text);

}  // namespace engine::json
