// Labels and bars show shared values and follow every change, counting up when asked.
#include <gtest/gtest.h>

#include "core/FloatValue.h"
#include "core/IntValue.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "feedback/WriteUIScriptable.h"
#include "feedback/WriteUI_INT.h"
#include "core/UpgradeProgressionCurve.h"
#include "support/Allocations.h"
#include "services/GameAssets.h"

using namespace DataSystem;

namespace {

// An eighth of a second is an exact binary fraction, so frame times add up without rounding: a
// half-second count-up spans exactly four frames, and the tests can name the number shown in each.
engine::WorldSettings EighthSecondFrames() {
    engine::WorldSettings s;
    s.frameDeltaTime = 0.125;
    return s;
}

// Every write a label receives, read back after each change and each frame.
struct Label {
    engine::Text* text;
    std::uint32_t seen = 0;
    std::vector<std::string> writes;
    // Compares revisions, not texts, so a rewrite with the same text is recorded too. Several
    // writes between two calls leave one entry, the latest, so call it after each change and each
    // frame.
    void Collect() {
        if (text->revision() != seen) writes.push_back(text->text());
        seen = text->revision();
    }
};

// The world must stay declared before the two references, because members initialise in order and
// both are taken from its assets.
struct Writers : ::testing::Test {
    engine::World world{EighthSecondFrames()};
    IntValue& score = world.assets().Get(GameAssets::kMainScore);
    FloatValue& ratio = world.assets().Get<FloatValue>("ratio");

    template <class W>
    W& MakeWriter(const std::function<void(W&)>& configure, engine::Text** text = nullptr) {
        // The scope stays open until the return. The tests read the label right after this call
        // without stepping a frame, so the first write has to come after configure has set the
        // fields.
        engine::World::BuildScope scope(world);
        engine::GameObject& go = world.CreateObject("Label");
        auto& t = go.AddComponent<engine::Text>();
        // Handed out before configure runs, so a listener added there can already read the label
        // through the caller's pointer.
        if (text) *text = &t;
        auto& w = go.AddComponent<W>();
        // WriteUI_INT gets no label here and has to find the one on its own object.
        if constexpr (std::is_same_v<W, WriteUIScriptable>) w.myTextField = &t;
        configure(w);
        return w;
    }
    void Frames(Label& label, int n) {
        for (int i = 0; i < n; ++i) {
            world.Step();
            label.Collect();
        }
    }
};

}  // namespace

TEST_F(Writers, AnIntLabelShowsPrefixValueAndSuffixAndFollowsChanges) {
    score.Value = 42;
    engine::Text* text = nullptr;
    int changes = 0;
    auto& writer = MakeWriter<WriteUI_INT>([&](WriteUI_INT& w) {
        w.intValue = &score;
        w.prefix = "x";
        // TestValue takes the label from 42 to 142, yet the listener still reads x42. It is added
        // before the first write, so a count of 1 at the end also shows that the opening write
        // raised no event.
        w.OnValueChanged.AddListener([&] {
            ++changes;
            EXPECT_EQ(text->text(), "x42") << "the responses run before the label is written";
        });
    }, &text);
    EXPECT_EQ(text->text(), "x42") << "the label on its own object is found when activated";
    writer.TestValue();
    EXPECT_EQ(text->text(), "x142");
    EXPECT_EQ(changes, 1);

    writer.gameObject().SetActive(false);
    score.MyValue(7);
    EXPECT_EQ(text->text(), "x142") << "a hidden label stops listening";
    writer.gameObject().SetActive(true);
    EXPECT_EQ(text->text(), "x7") << "and shows the value again when it comes back";
}

TEST_F(Writers, AnIntLabelCountsUpInHalfASecondFromTwoThirdsOfTheWay) {
    engine::Text* text = nullptr;
    auto& writer = MakeWriter<WriteUI_INT>([&](WriteUI_INT& w) {
        w.intValue = &score;
        w.animateValueChage = true;
    }, &text);
    Label label{text, 0, {}};
    Frames(label, 8);  // the opening count-up to 0 ends
    label.writes.clear();

    score.MyValue(300);
    label.Collect();
    Frames(label, 6);
    // Two thirds of 300 is 200, and the remaining 100 over four frames is 25 a frame: 225, 250,
    // 275, 300. The exact value is then written once more, and the sixth frame adds nothing.
    EXPECT_EQ(label.writes, (std::vector<std::string>{"225", "250", "275", "300", "300"}));
    EXPECT_EQ(writer.oldValue, 300);
}

TEST_F(Writers, ACountUpInStepsOfFiveEndsOnTheFirstStepAtOrAboveTheValue) {
    engine::Text* text = nullptr;
    int steps = 0;
    auto& writer = MakeWriter<WriteUIScriptable>([&](WriteUIScriptable& w) {
        w.intValue.UseConstant = false;
        w.intValue.Variable = &score;
        w.animateValueChage = true;
        w.prefix = "not";  // a count-up writes the bare number
        w.OnValueUpdated.AddListener([&] { ++steps; });
    }, &text);
    Label label{text, 0, {}};
    Frames(label, 2);
    EXPECT_TRUE(label.writes.empty()) << "already at 0";

    score.MyValue(12);
    // Collected before the first frame as well, so that a write made inside MyValue itself would
    // show up in the list.
    label.Collect();
    Frames(label, 5);
    EXPECT_EQ(label.writes, (std::vector<std::string>{"5", "10", "15"}));
    EXPECT_EQ(steps, 3);
    // The count keeps the 15 it overshot to, not the shared 12. That is why the next change, to
    // 20, takes a single step.
    EXPECT_EQ(writer.oldValue, 15);

    label.writes.clear();
    score.MyValue(20);
    label.Collect();
    Frames(label, 3);
    EXPECT_EQ(label.writes, (std::vector<std::string>{"20"})) << "it goes on from where it stood";

    label.writes.clear();
    score.MyValue(3);
    label.Collect();
    Frames(label, 3);
    EXPECT_TRUE(label.writes.empty()) << "it never counts down";
}

TEST_F(Writers, CountingUpRewritesLabelsEveryFrameWithoutAllocating) {
    MakeWriter<WriteUI_INT>([&](WriteUI_INT& w) {
        w.intValue = &score;
        w.animateValueChage = true;
        w.prefix = "Crystals collected: ";  // past the short-string buffer
    });
    MakeWriter<WriteUIScriptable>([&](WriteUIScriptable& w) {
        w.intValue.UseConstant = false;
        w.intValue.Variable = &score;
        w.animateValueChage = true;
    });
    world.StepFrames(8);
    score.MyValue(300);  // starting a count-up may allocate; its frames must not
    // This frame takes in whatever starting the count-up allocates, so the counter must be created
    // after it. The three frames that follow are the rest of the first label's half second, while
    // the second, in steps of five, is still far from 300.
    world.Step();
    testing_support::AllocationCounter counter;
    world.StepFrames(3);
    EXPECT_EQ(counter.count(), 0u);
}

TEST_F(Writers, AFloatLabelShowsOneDecimal) {
    ratio.Value = 2.5f;
    engine::Text* text = nullptr;
    MakeWriter<WriteUIScriptable>([&](WriteUIScriptable& w) {
        w.useInt = false;
        w.floatValue.UseConstant = false;
        w.floatValue.Variable = &ratio;
    }, &text);
    EXPECT_EQ(text->text(), "2.5");
    ratio.MyValue(3);
    EXPECT_EQ(text->text(), "3.0");
}

TEST_F(Writers, AnUpgradeLabelShowsTheCurveAtTheLevel) {
    auto& price = world.assets().Get<UpgradeProgressionCurveInt>("price");
    price.startLevel = 10;
    price.maxLevel = 110;
    price.numberOfLevels = 5;
    auto& bonus = world.assets().Get<UpgradeProgressionCurveFloat>("bonus");
    bonus.startLevel = 1;
    bonus.maxLevel = 2;
    bonus.numberOfLevels = 4;
    world.assets().LoadAll();
    auto& level = world.assets().Get<IntValue>("speedLevel");
    level.Value = 1;

    engine::Text* priceText = nullptr;
    engine::Text* bonusText = nullptr;
    auto curveLabel = [&](bool intCurve) {
        // The flag is captured by copy because the outer lambda's parameter is gone by the time
        // the writer is configured. The curves and the level outlive the call and can be held by
        // reference.
        return [&, intCurve](WriteUIScriptable& w) {
            w.intValue.UseConstant = false;
            w.intValue.Variable = &level;
            w.useCurve = true;
            w.intCurve = intCurve;
            // Both curves are set on both labels, so intCurve alone decides which one is read.
            w.progressionCurveInt = &price;
            w.progressionCurveFloat = &bonus;
            w.suFix = intCurve ? " coins" : "x";
        };
    };
    MakeWriter<WriteUIScriptable>(curveLabel(true), &priceText);
    MakeWriter<WriteUIScriptable>(curveLabel(false), &bonusText);
    // The price rises by (110 - 10) / 5 = 20 a level, so level 1 gives 10 + 20 = 30. The bonus
    // rises by (2 - 1) / 4 = 0.25.
    EXPECT_EQ(priceText->text(), "30 coins");
    EXPECT_EQ(bonusText->text(), "1.3x") << "1.25 with one decimal, half-way away from zero";
    level.MyValue(6);
    // Level 6 lies past both curves. The price goes on at the same step, 10 + 6 * 20 = 130, beyond
    // its maxLevel. The bonus does not: 1.8 fits 1 + 3 * 0.25 = 1.75, its fourth level counting
    // from 0.
    EXPECT_EQ(priceText->text(), "130 coins");
    EXPECT_EQ(bonusText->text(), "1.8x");
}

TEST_F(Writers, ABarShowsTheFloatValueOnItsSliderOrFill) {
    ratio.Value = 0.37f;
    engine::GameObject& bar = world.CreateObject("Bar");
    auto& fill = bar.AddComponent<engine::Image>();
    auto& slider = bar.AddComponent<engine::Slider>();
    // Each writer is given both the slider and the fill, so useDefault alone picks the target: the
    // slider when true, the fill when false.
    auto bind = [&](bool useDefault) {
        return [&, useDefault](WriteUIScriptable& w) {
            w.useInt = false;
            w.floatValue.UseConstant = false;
            w.floatValue.Variable = &ratio;
            w.useSlider = true;
            w.useDefault = useDefault;
            w.defaultSlider = &slider;
            w.fillImage = &fill;
        };
    };
    MakeWriter<WriteUIScriptable>(bind(false));
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.37f);
    MakeWriter<WriteUIScriptable>(bind(true));
    EXPECT_FLOAT_EQ(slider.value(), 0.37f);
    // One change has to reach both writers, since each listens to the same variable.
    ratio.MyValue(0.8f);
    EXPECT_FLOAT_EQ(fill.fillAmount(), 0.8f);
    EXPECT_FLOAT_EQ(slider.value(), 0.8f);
}

TEST_F(Writers, ATextThatReadsAnUnsetVariableIsAReportedConfigurationError) {
    // With autSubscribe off the label is built without reading the variable. Otherwise the error
    // could already come out of MakeWriter, ahead of the line that expects it.
    auto& writer = MakeWriter<WriteUIScriptable>([](WriteUIScriptable& w) { w.autSubscribe = false; });
    EXPECT_THROW(writer.SetMeUp(), engine::MissingReferenceError);
}
