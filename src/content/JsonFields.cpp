/*
 * Reads a JSON file and hands out its values so that an error can name the file and the JSON
 * pointer of the bad value. ParseJsonFile gives the document; a Field wraps one value of it, and
 * indexing a Field gives a child whose pointer is one step longer. The typed readers check the
 * kind of the value, and the numeric ones its range, before they return it. A Field only refers to
 * the file and the document, so both must outlive it.
 */
#include "content/JsonFields.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "content/Content.h"
#include "engine/CheckedFiles.h"

namespace game {

using nlohmann::json;

// Goes character by character, so the tilde of an escape just written is not escaped again:
// "a/b~c" becomes "a~1b~0c".
std::string EscapePointerToken(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

std::string_view KindOf(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return "a number";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "an unreadable value";
    }
}

// Callers count on this not returning: they go on to use the value they have just checked.
void JsonFile::Fail(const std::string& pointer, const std::string& problem) const {
    throw ContentError(path_, pointer, problem);
}

// ---------------------------------------------------------------------------------------------
// Parsing

namespace {

// Follows where a parse has got to as a JSON pointer, to name the place of a number the parser
// refuses (JSON allows 1e999; a double cannot hold it).
class PointerTracker : public nlohmann::json_sax<json> {
public:
    // Where the value being read when the parse stopped stands: in the innermost array that is
    // the one after the last whole value.
    std::string Pointer() const {
        // Only the innermost array needs one added, as the refused number never reached Value();
        // the outer arrays were moved on when the inner container opened. For {"props": [{"size":
        // [1, 1e999]}]} the stack gives /props, /0, /size and then 0 + 1, so "/props/0/size/1".
        std::string out;
        for (const Level& l : stack_) {
            const bool innermost = &l == &stack_.back();
            if (l.array) out += fmt::format("/{}", l.index + (innermost && l.started ? 1 : 0));
            else if (!l.key.empty() || l.keyed) out += "/" + EscapePointerToken(l.key);
        }
        return out;
    }
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        stack_.back().key = k;
        stack_.back().keyed = true;
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    // Returning false ends the parse and leaves the stack as it was at the fault, for Pointer() to
    // read.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Level {
        bool array = false;
        std::size_t index = 0;
        std::string key;
        // An empty key is legal JSON, so the text of the key alone cannot tell whether one has
        // been seen.
        bool keyed = false;
        bool started = false;
    };
    // Before a value in an array, the pointer names its index: the first one 0, then one more each.
    void Advance() {
        if (stack_.empty() || !stack_.back().array) return;
        if (stack_.back().started) ++stack_.back().index;
        stack_.back().started = true;
    }
    bool Value() {
        Advance();
        return true;
    }
    // Advances before the push, because the new container is itself an entry of the array around
    // it; Close() therefore has nothing to count.
    bool Open(bool array) {
        Advance();
        stack_.push_back(Level{array, 0, {}, false, false});
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }
    std::vector<Level> stack_;
};

}  // namespace

json ParseJsonFile(const JsonFile& file) {
    std::string s;
    engine::ReadProblem problem;
    if (!engine::ReadWholeFile(file.path(), s, problem)) {
        if (problem.kind == engine::ReadProblem::Kind::Missing) file.Fail("", "cannot be read (missing or not readable)");
        file.Fail("", problem.text);
    }
    try {
        return json::parse(s);
    } catch (const json::out_of_range&) {
        // The exception does not give the place as a pointer, so the same text is parsed a second
        // time just to find it.
        PointerTracker tracker;
        json::sax_parse(s, &tracker);
        file.Fail(tracker.Pointer(), "a number too large to hold (beyond the range of a double)");
    } catch (const json::parse_error& e) {
        // Point at a line and column rather than a byte offset.
        const std::size_t at = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, s.size());
        const auto line = 1 + std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        const auto lineStart = s.rfind('\n', at == 0 ? 0 : at - 1);
        const auto column = at - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
        std::string what = e.what();
        // Drops the library's own prefix, whose position would repeat the line and column given
        // here.
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        file.Fail("", fmt::format("not valid JSON at line {}, column {}: {}", line, column, what));
    }
}

// ---------------------------------------------------------------------------------------------
// Fields

bool Field::Has(std::string_view key) const { return value_->is_object() && value_->contains(key); }

// `at` throws a json::exception for a missing key, so ask Has first or go through Required.
Field Field::operator[](std::string_view key) const {
    return Field(*file_, value_->at(std::string(key)), pointer_ + "/" + EscapePointerToken(key));
}

Field Field::operator[](std::size_t index) const {
    return Field(*file_, value_->at(index), fmt::format("{}/{}", pointer_, index));
}

Field Field::Required(std::string_view key) const {
    if (!Has(key)) Fail(fmt::format("missing field \"{}\"", key));
    return (*this)[key];
}

const Field& Field::Object(std::initializer_list<std::string_view> allowed, std::string_view what) const {
    return Object(std::span<const std::string_view>(allowed.begin(), allowed.size()), what);
}

const Field& Field::Object(std::span<const std::string_view> allowed, std::string_view what) const {
    if (!value_->is_object()) Fail(fmt::format("expected an object ({}), got {}", what, KindOf(*value_)));
    // An unknown key is an error, so a misspelt optional field is not silently replaced by its
    // default. The pointer names the unknown field itself, hence the call on the file.
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
        std::string list;
        for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        file_->Fail(pointer_ + "/" + EscapePointerToken(it.key()),
                    fmt::format("unknown field \"{}\" ({} takes: {})", it.key(), what, list));
    }
    return *this;
}

std::size_t Field::Array(std::size_t minSize) const {
    if (!value_->is_array()) Fail(fmt::format("expected an array, got {}", KindOf(*value_)));
    if (value_->size() < minSize)
        Fail(fmt::format("expected at least {} entr{}, got {}", minSize, minSize == 1 ? "y" : "ies", value_->size()));
    return value_->size();
}

float Field::Number(float min, float max) const {
    if (!value_->is_number()) Fail(fmt::format("expected a number, got {}", KindOf(*value_)));
    // Compared as a double, before the narrowing, so rounding to float cannot bring an outside
    // value within range.
    const double v = value_->get<double>();
    if (!std::isfinite(v)) Fail(fmt::format("a number too large to hold (expected {} to {})", min, max));
    if (v < min || v > max) Fail(fmt::format("{} is outside {} to {}", v, min, max));
    return static_cast<float>(v);
}

int Field::Integer(int min, int max) const {
    // Goes by how the number is written: 2.0 is stored as a float and refused, even though it is
    // whole.
    if (!value_->is_number_integer())
        Fail(fmt::format("expected a whole number, got {}",
                         value_->is_number() ? fmt::format("{}", value_->get<double>()) : std::string(KindOf(*value_))));
    // Above the signed range an unsigned number would wrap into it when read as signed.
    if (value_->is_number_unsigned() && value_->get<unsigned long long>() > static_cast<unsigned long long>(max))
        Fail(fmt::format("{} is outside {} to {}", value_->get<unsigned long long>(), min, max));
    // Read as long long so that -5000000000, say, is compared in full rather than cut to an int
    // first.
    const long long v = value_->get<long long>();
    if (v < min || v > max) Fail(fmt::format("{} is outside {} to {}", v, min, max));
    return static_cast<int>(v);
}

bool Field::Boolean() const {
    if (!value_->is_boolean()) Fail(fmt::format("expected true or false, got {}", KindOf(*value_)));
    return value_->get<bool>();
}

std::string Field::String() const {
    if (!value_->is_string()) Fail(fmt::format("expected a string, got {}", KindOf(*value_)));
    return value_->get<std::string>();
}

engine::Vector3 Field::Vector(float min, float max) const {
    if (!value_->is_array() || value_->size() != 3)
        Fail(fmt::format("expected [x, y, z], got {}",
                         value_->is_array() ? fmt::format("{} numbers", value_->size()) : std::string(KindOf(*value_))));
    // The same bounds hold for each component; a bad one is reported by its own index, such as
    // "/position/2" for z.
    return {(*this)[0].Number(min, max), (*this)[1].Number(min, max), (*this)[2].Number(min, max)};
}

}  // namespace game
