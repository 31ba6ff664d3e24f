/*
 * Appends strings and integers as JSON to a caller's buffer, and words the reason a text was
 * refused by the parser. A string is first scanned for bytes beyond ASCII: plain ASCII is escaped
 * here byte by byte, anything else goes whole to nlohmann. Both routes must give the same bytes,
 * so a change to the escapes has to keep matching dump.
 */
#include "engine/JsonText.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace engine::json {

void AppendString(std::string& out, std::string_view s, bool replaceInvalid) {
    for (unsigned char c : s) {
        // Past ASCII, UTF-8 has to be checked and may be replaced: nlohmann's own serializer
        // does that (and allocates), which only a name or text outside ASCII ever needs.
        if (c >= 0x80) {
            const auto handler = replaceInvalid ? nlohmann::json::error_handler_t::replace
                                                : nlohmann::json::error_handler_t::strict;
            // dump finishes before anything is appended, so a strict throw leaves `out` as it was.
            out += nlohmann::json(std::string(s)).dump(-1, ' ', false, handler);
            return;
        }
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                    out.append(escaped, sizeof escaped);
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void AppendInt(std::string& out, long long value) {
    // The longest value takes 20 characters with its sign, so to_chars cannot run out of room.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

}  // namespace engine::json

namespace engine::json {

std::string WhyNotJson(const std::string& text) {
    try {
        const nlohmann::json parsed = nlohmann::json::parse(text);
        // Text that does parse gets this answer too, so call this only after a failed parse.
        if (!parsed.is_discarded()) return "not valid JSON";
    } catch (const nlohmann::json::out_of_range&) {
        return "a number too large to hold (beyond the range of a double)";
    } catch (const nlohmann::json::exception&) {
    }
    return "not valid JSON";
}

}  // namespace engine::json
