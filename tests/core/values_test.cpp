// Shared value assets: writes always announce, loads reset by the savable flag, reference values
// pick a constant or an asset.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/ValueRecords.h"

#include "core/BoolValue.h"
#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "core/ReferenceValues.h"
#include "core/StringValue.h"
#include "core/Vector3Value.h"
#include "engine/World.h"

using namespace DataSystem;

// Checks the value assets that a World hands out by name. Writing through MyValue stores and calls
// the subscribers, while assigning Value is silent, so the tests arrange state through the field
// and watch the callbacks for announcements. LoadAll runs the load step, and the reference values
// route reads and writes to a constant or to an asset. The last two tests go through the JSON
// records of GetMyData and SetMyData, where a bad record is refused with std::invalid_argument.
TEST(Values, WritingTheSameValueStillCallsEverySubscriberAndAutoIncreaseAnnounces) {
    engine::World world;
    auto& v = world.assets().Get<IntValue>("playerLevel");
    std::vector<int> seen;
    engine::Callback<int> cb([&](int x) { seen.push_back(x); });
    v.MyValue(5);  // no subscriber: only stored
    EXPECT_EQ(v.Value, 5);
    v.MyValueChanged.Add(cb);
    v.MyValueChanged.Add(cb);  // twice: runs twice
    v.MyValue(5);
    EXPECT_EQ(seen, (std::vector<int>{5, 5}));
    // Remove drops one of the two entries, which is why the increase below adds a single 1 to
    // seen.
    v.MyValueChanged.Remove(cb);
    v.Value = 0;
    v.AutoIncreaseByOne();
    EXPECT_EQ(v.Value, 1);
    EXPECT_EQ(seen, (std::vector<int>{5, 5, 1}));
    v.Value = INT32_MAX;  // a counter at its end stays there rather than overflowing
    v.AutoIncreaseByOne();
    EXPECT_EQ(v.Value, INT32_MAX);
    // The increase that changes nothing is announced too.
    EXPECT_EQ(seen.back(), INT32_MAX);
}

TEST(Values, TheLoadStepNamesTheAssetAndResetsWhatIsNotSavable) {
    engine::World world;
    auto& level = world.assets().Get<IntValue>("playerLevel");
    level.savable = true;
    level.Value = 7;
    level.defaultValue = 0;
    auto& height = world.assets().Get<FloatValue>("heightReached");
    height.Value = 3;
    height.defaultValue = 1.5f;
    auto& sound = world.assets().Get<BoolValue>("soundON");
    // Both the default and the value are true, so a false after loading can only come from a reset
    // that ignores the default.
    sound.defaultValue = true;
    sound.Value = true;
    auto& hit = world.assets().Get<Vector3Value>("lastHit");
    hit.defaultValue = {1, 2, 3};
    hit.Value = {4, 5, 6};
    auto& label = world.assets().Get<StringValue>("label");
    // The name differs from the asset's key "label", so a load step that filled it in would be
    // noticed.
    label.Name = "kept";
    label.Value = "text";
    int calls = 0;
    level.MyValueChanged.Add(engine::Callback<int>([&](int) { ++calls; }));

    world.assets().LoadAll();
    EXPECT_EQ(level.Name, "playerLevel");
    EXPECT_EQ(level.Value, 7);        // savable: kept
    EXPECT_EQ(height.Value, 1.5f);    // not savable: default
    EXPECT_FALSE(sound.Value);        // a bool resets to false, not to its default
    // Like the bool, the vector goes to zero and not to its default of 1, 2, 3.
    EXPECT_EQ(hit.Value, engine::Vector3(0));
    EXPECT_EQ(label.Name, "kept");    // strings have no load step
    EXPECT_EQ(label.Value, "text");
    EXPECT_EQ(calls, 0);              // loading never announces
    // Unlike loading, an explicit reset does use the default value.
    sound.ResetMyData();
    EXPECT_TRUE(sound.Value);

    level.Value = 100;
    world.assets().LoadAll();  // once per run
    EXPECT_EQ(level.Value, 100);
}

TEST(Values, ReferenceValuesUseTheConstantOrTheAsset) {
    engine::World world;
    auto& asset = world.assets().Get<IntValue>("coins");
    int announced = 0;
    asset.MyValueChanged.Add(engine::Callback<int>([&](int v) { announced = v; }));
    IntReferenceValue r;
    EXPECT_TRUE(r.UseConstant);
    r.Variable = &asset;
    r.ConstantValue = 2;
    // With the constant in use a write changes only the constant, even though an asset is
    // attached: the asset keeps 0 and its subscriber hears nothing.
    r.Value(9);
    EXPECT_EQ(r.Value(), 9);
    EXPECT_EQ(asset.Value, 0);
    EXPECT_EQ(announced, 0);
    r.UseConstant = false;
    // The same call now goes to the asset through its announcing write, so other users of the
    // asset are told.
    r.Value(7);
    EXPECT_EQ(asset.Value, 7);
    EXPECT_EQ(announced, 7);
    EXPECT_EQ(r.Value(), 7);
}

TEST(Values, SavedRecordsAreByteExact) {
    engine::World world;
    auto& level = world.assets().Get<IntValue>("playerLevel");
    level.Name = "playerLevel";
    level.Value = 3;
    EXPECT_EQ(level.GetMyData().jsondata, R"({"Name":"playerLevel","Value":3})");
    auto& sound = world.assets().Get<BoolValue>("soundON");
    sound.Name = "soundON";
    sound.Value = true;
    // The bool record spells its key "value" in lower case, where the int and float records use
    // "Value". Saved records depend on this spelling.
    EXPECT_EQ(sound.GetMyData().jsondata, R"({"Name":"soundON","value":true})");
    auto& f = world.assets().Get<FloatValue>("ratio");
    f.Name = "ratio";
    f.Value = 0.1f;
    // The float is written with the fewest digits that read back the same, not widened to a double
    // as 0.10000000149.
    EXPECT_EQ(f.GetMyData().jsondata, R"({"Name":"ratio","Value":0.1})");
    EXPECT_EQ(ShortestFloatText(3.0f), "3");
    EXPECT_EQ(ShortestFloatText(std::nanf("")), "0");  // JSON has no NaN: the document must stay readable
    // JSON has no infinity either, so it is written as the lowest finite float.
    EXPECT_EQ(ShortestFloatText(-INFINITY), "-3.4028235e+38");
    f.SetMyData(SaveDataHolder("ratio", R"({"Name":"x","Value":2.5})"));
    EXPECT_EQ(f.Value, 2.5f);
    sound.SetMyData(SaveDataHolder("soundON", R"({"Name":"soundON"})"));  // missing field reads false
    EXPECT_FALSE(sound.Value);
    // Unreadable text raises the same exception type as an out-of-range number, so a caller can
    // handle both in one place.
    EXPECT_THROW(level.SetMyData(SaveDataHolder("playerLevel", "{broken")), std::invalid_argument);
}

TEST(Values, ASavedNumberTheValueCannotHoldIsABadRecordNotAWrappedValue) {
    engine::World world;
    auto& level = world.assets().Get<IntValue>("playerLevel");
    level.Value = 12;
    // A plain cast could turn these into believable levels: 4294967296 is 2^32 and wraps to 0,
    // -2147483649 is one below the lowest int and wraps to 2147483647, and 18446744073709551615
    // wraps to -1.
    for (const char* body : {R"({"Value":4294967296})", R"({"Value":-2147483649})", R"({"Value":1e30})",
                             R"({"Value":18446744073709551615})"}) {
        EXPECT_THROW(level.SetMyData(SaveDataHolder("playerLevel", body)), std::invalid_argument) << body;
        EXPECT_EQ(level.Value, 12) << body;  // the level the player reached is kept
    }
    // The lowest int itself is still accepted, so the limit is inclusive.
    level.SetMyData(SaveDataHolder("playerLevel", R"({"Value":-2147483648})"));
    EXPECT_EQ(level.Value, INT32_MIN);
    level.SetMyData(SaveDataHolder("playerLevel", R"({"Value":7.75})"));  // a float record loads cut to a whole number
    EXPECT_EQ(level.Value, 7);

    auto& ratio = world.assets().Get<FloatValue>("ratio");
    ratio.Value = 0.5f;
    // 1e300 fits a double but not a float, whose largest value is about 3.4e38, so the range has
    // to be checked before narrowing.
    EXPECT_THROW(ratio.SetMyData(SaveDataHolder("ratio", R"({"Value":1e300})")), std::invalid_argument);
    EXPECT_EQ(ratio.Value, 0.5f);
    // A whole number in the record is accepted for a float value.
    ratio.SetMyData(SaveDataHolder("ratio", R"({"Value":3})"));
    EXPECT_EQ(ratio.Value, 3.0f);
}
