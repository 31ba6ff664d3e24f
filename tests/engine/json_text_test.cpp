// The saves write their JSON without a document tree: the text must be nlohmann's, byte for byte,
// or saves written before would read back differently from saves written now.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/JsonText.h"

namespace {

std::string Dumped(const std::string& s, nlohmann::json::error_handler_t handler) {
    return nlohmann::json(s).dump(-1, ' ', false, handler);
}

std::string Appended(const std::string& s, bool replace) {
    std::string out = "prefix ";
    engine::json::AppendString(out, s, replace);
    return out.substr(7);
}

}  // namespace

TEST(JsonText, EveryAsciiCharacterIsEscapedAsNlohmannDoes) {
    for (int c = 0; c < 0x80; ++c) {
        const std::string s = std::string("a") + static_cast<char>(c) + "b";
        EXPECT_EQ(Appended(s, false), Dumped(s, nlohmann::json::error_handler_t::strict)) << "byte " << c;
    }
}

TEST(JsonText, TextPastAsciiKeepsNlohmannsUtf8Handling) {
    const std::vector<std::string> cases = {
        "",
        "playerLevel",
        "caf\xc3\xa9 \"quoted\"\n",         // valid UTF-8 beside escapes
        "\xe2\x82\xac and \x01",            // three-byte character, a control character
        "broken \xff\xfe tail",             // not UTF-8
        "cut \xe2\x82",                     // a character cut short at the end
        R"({"Name":"mainScore","Value":12})",  // a record body, as saved inside the document
    };
    for (const std::string& s : cases) {
        EXPECT_EQ(Appended(s, true), Dumped(s, nlohmann::json::error_handler_t::replace)) << s;
        bool strictThrew = false;
        std::string expected;
        try {
            expected = Dumped(s, nlohmann::json::error_handler_t::strict);
        } catch (const nlohmann::json::exception&) {
            strictThrew = true;
        }
        if (strictThrew) EXPECT_THROW(Appended(s, false), nlohmann::json::exception) << s;
        else EXPECT_EQ(Appended(s, false), expected) << s;
    }
}

TEST(JsonText, IntegersReadAsToString) {
    for (long long v : {0LL, 7LL, -1LL, 2147483647LL, -2147483648LL, 9007199254740993LL}) {
        std::string out;
        engine::json::AppendInt(out, v);
        EXPECT_EQ(out, std::to_string(v));
    }
}
