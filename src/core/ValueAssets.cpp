#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/BoolValue.h"
#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "core/ValueRecords.h"
#include "core/Vector3Value.h"
#include "core/Utility.h"
#include "engine/JsonText.h"
#include "engine/Log.h"

namespace DataSystem {

namespace {

// A record whose body is {"Name":<name>,"<field>":<value>}, written into `record`'s own
// storage. A name that is not UTF-8 is written with U+FFFD rather than throwing out of the save.
template <class WriteValue>
void WriteRecord(SaveDataHolder& record, const std::string& name, const char* field, WriteValue&& writeValue) {
    record.name = name;
    std::string& body = record.jsondata;
    body.assign("{\"Name\":");
    engine::json::AppendString(body, name, true);
    body += ",\"";
    body += field;
    body += "\":";
    writeValue(body);
    body += '}';
}

template <class V>
SaveDataHolder RecordOf(V& v) {
    SaveDataHolder record;
    v.WriteMyData(record);
    return record;
}

// Reads a record body; a body that is missing or is not a JSON object is a bad record.
nlohmann::json ParseBody(const SaveDataHolder& record) {
    if (record.jsondata.empty()) throw std::invalid_argument("record \"" + record.name + "\" has no body");
    auto body = nlohmann::json::parse(record.jsondata, nullptr, false);
    if (body.is_discarded()) {
        const std::string why = engine::json::WhyNotJson(record.jsondata);
        throw std::invalid_argument("record \"" + record.name + "\" has a body that is " +
                                    (why == "not valid JSON" ? "not valid JSON" : "not readable: it holds " + why));
    }
    if (!body.is_object()) throw std::invalid_argument("record \"" + record.name + "\" has a body that is not a JSON object");
    return body;
}

// A missing field reads as zero; a field of the wrong type is a bad record.
template <class T>
T Field(const nlohmann::json& body, const char* key, const SaveDataHolder& record) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return T{};
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) throw std::invalid_argument("record \"" + record.name + "\": \"" + key + "\" is not a bool");
    } else {
        if (!it->is_number()) throw std::invalid_argument("record \"" + record.name + "\": \"" + key + "\" is not a number");
        // A number the field cannot hold would wrap (or, for floats, be undefined): a damaged or
        // hand-edited save must not turn the player's level into another one.
        using Limits = std::numeric_limits<T>;
        const double d = it->get<double>();
        bool fits;
        if constexpr (std::is_integral_v<T>) {
            if (it->is_number_unsigned()) fits = it->get<uint64_t>() <= static_cast<uint64_t>(Limits::max());
            else if (it->is_number_integer()) fits = it->get<int64_t>() >= Limits::min() && it->get<int64_t>() <= Limits::max();
            else fits = d > Limits::min() - 1.0 && d < Limits::max() + 1.0;  // a fraction is cut off, as before
        } else {
            fits = std::isfinite(d) && std::fabs(d) <= Limits::max();
        }
        if (!fits) throw std::invalid_argument("record \"" + record.name + "\": \"" + key + "\" is out of range");
    }
    return it->get<T>();
}

}  // namespace

std::string ShortestFloatText(float v) {
    // JSON has no NaN or infinity: a document holding them would not load again, so they are
    // written as the nearest number that it has.
    if (std::isnan(v)) v = 0.0f;
    else if (std::isinf(v)) v = v > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// ---- IntValue

void IntValue::OnLoad() {
    Name = assetName();
    if (!savable) Value = defaultValue;
}
SaveDataHolder IntValue::GetMyData() { return RecordOf(*this); }
void IntValue::WriteMyData(SaveDataHolder& record) {
    WriteRecord(record, Name, "Value", [&](std::string& out) { engine::json::AppendInt(out, Value); });
}
void IntValue::SetMyData(const SaveDataHolder& loadedData) {
    auto body = ParseBody(loadedData);
    const int32_t loaded = Field<int32_t>(body, "Value", loadedData);
    Value = std::clamp(loaded, loadedMin, std::max(loadedMin, loadedMax));
    if (Value != loaded)
        engine::LogWarning("the saved \"" + loadedData.name + "\" of " + std::to_string(loaded) + " is outside " +
                           std::to_string(loadedMin) + " to " + std::to_string(loadedMax) + "; it is read as " +
                           std::to_string(Value));
}

// ---- FloatValue

void FloatValue::OnLoad() {
    Name = assetName();
    if (!savable) Value = defaultValue;
}
void FloatValue::SetSavable(const std::pair<std::string, float>& tple, bool) {
    if (tple.first == Name) MyValue(tple.second);
}
SaveDataHolder FloatValue::GetMyData() { return RecordOf(*this); }
void FloatValue::WriteMyData(SaveDataHolder& record) {
    WriteRecord(record, Name, "Value", [&](std::string& out) { out += ShortestFloatText(Value); });
}
void FloatValue::SetMyData(const SaveDataHolder& loadedData) {
    Utility::DebugText("Float value: " + loadedData.jsondata);
    auto body = ParseBody(loadedData);
    Value = Field<float>(body, "Value", loadedData);
}

// ---- BoolValue

void BoolValue::OnLoad() {
    Name = assetName();
    if (!savable) Value = false;
}
SaveDataHolder BoolValue::GetMyData() { return RecordOf(*this); }
void BoolValue::WriteMyData(SaveDataHolder& record) {
    WriteRecord(record, Name, "value", [&](std::string& out) { out += Value ? "true" : "false"; });
}
void BoolValue::SetMyData(const SaveDataHolder& loadedData) {
    auto body = ParseBody(loadedData);
    Value = Field<bool>(body, "value", loadedData);
}

// ---- Vector3Value

void Vector3Value::OnLoad() {
    Name = assetName();
    if (!savable) Value = engine::Vector3(0);
}

}  // namespace DataSystem
