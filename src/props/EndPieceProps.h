#pragma once
// The end piece's props and the numbers they share: the end slope (its entry strip, height
// tracker and rising ramp), the multiplier row (slabs, landing volumes, blips and labels), the
// chest with its landing slab, and the catch-all landing volume. The row's values and lengths in
// the content are the one source of the multipliers: the row, the flight and the diamond count
// all take them from EndRowNumbers.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Curve.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "content/Content.h"

class LandingTrigger;

namespace DataSystem {
class IntValue;
}

namespace game {

// The templates the end game instantiates.
inline constexpr const char* kDiamondTemplate = "endgame/diamond";            // a diamond of the flight path
inline constexpr const char* kChestDiamondTemplate = "endgame/chestDiamond";  // a diamond bursting from the chest
inline constexpr const char* kRowStartTemplate = "endgame/rowStart";          // the glowing line where the row begins

// The multiplier row of the content's end piece, nearest slab first.
struct EndRowNumbers {
    std::vector<int32_t> values;
    std::vector<float> lengths;
    float distance = 0;         // the row's whole length: the longest flight
    int32_t maxMultiplier = 1;  // the largest value
};
EndRowNumbers RowNumbers(const Prop& row);
// Of the end piece of `content`; the built-in row when the content has none.
EndRowNumbers EndRowNumbersOf(const Content& content);

// The row's width curve that gives back `lengths` for a row of `distance` split into as many
// slabs: the row computes slab i as 0.5 w c + 2 w (1 - c), w the mean width, c the curve at i / N.
engine::AnimationCurve SlabWidthCurve(const std::vector<float>& lengths, float distance);

// Registers the diamond, chest diamond and row start templates.
void RegisterEndPieceTemplates(engine::World& world);

// Shows a slab's multiplier ("5X") on screen above the slab while the slab is in view; hidden
// once the level has ended, so the end screen stays clear.
class SlabLabel : public engine::Component {
public:
    engine::Ref<LandingTrigger> slab;
    engine::Ref<engine::Text> text;
    engine::Vector3 above{0, 1.2f, 0};  // the labelled point, from the label's object

    void LateUpdate() override;

    // Whether a label of `size` pixels centred at `label` would cover the character standing at
    // `feet` (about 1.8 tall) as `cam` sees it.
    static bool Covers(const engine::Camera& cam, const engine::Vector3& feet, const engine::Vector2& label,
                       const engine::Vector2& size);

    void Start() override;

private:
    int32_t shown_ = -1;
    engine::Ref<engine::Transform> character_;
    // Found once: the row's reached multiplier (an asset, it outlives the scene) and the label's rect.
    const DataSystem::IntValue* reached_ = nullptr;
    engine::Ref<engine::RectTransform> rect_;
};

}  // namespace game
