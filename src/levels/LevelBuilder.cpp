/*
 * Chooses the kind of level from the shared level number, creates its pieces and then announces
 * it. Start enters one of three build methods; each gathers templates and hands them to Place,
 * which sets the copies down along a moving point. For a regular level the chunk count has to be
 * drawn before the indexes, which are drawn to that length. A bonus level also listens for the
 * success event until OnDisable, so that winning can be recorded.
 */
#include "levels/LevelBuilder.h"

#include <fmt/format.h>

#include "core/GlobalEventHolder.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/Log.h"
#include "levels/Chunk.h"
#include "levels/LevelPlan.h"

namespace {
// For numbers the build cannot do without: an unset asset throws with the field's name instead of
// being read as 0.
int ValueOf(const DataSystem::IntValue* v, const char* field) {
    if (!v) throw engine::MissingReferenceError(fmt::format("LevelBuilder.{} is not set", field));
    return v->MyValue();
}
}  // namespace

void LevelBuilder::Start() {
    // Cleared first, so that a true left by an earlier bonus level does not carry over; only the
    // bonus case sets it again.
    if (bonusLoaded) bonusLoaded->MyValue(false);
    const int level = ValueOf(playerLevel, "playerLevel");
    // Without the asset, -1 stands in; it matches no level that can be a bonus level, so none
    // counts as already won.
    const int lastBonus = lastBonusLoaded ? lastBonusLoaded->MyValue() : -1;
    switch (Levels::ChooseLevelKind(level, lastBonus, static_cast<int>(onboardingLevels.size()))) {
        case Levels::LevelKind::Bonus:
            BonusLevel();
            if (bonusLoaded) bonusLoaded->MyValue(true);
            if (auto* holder = GlobalEventHolder::geh(); holder && holder->OnGameSuccess) {
                // Remembered so that OnDisable takes the listener off the very event it was added
                // to.
                bonusSuccessEvent_ = holder->OnGameSuccess;
                bonusSuccessEvent_->OnRaiseEmpty.Add(this, &LevelBuilder::BonusSuccessValueIncrease);
            } else {
                engine::LogError("LevelBuilder: no OnGameSuccess event to learn that the bonus level was won");
            }
            break;
        case Levels::LevelKind::Regular: BuildLevel(); break;
        case Levels::LevelKind::Onboarding: BuildLevelOnboarding(); break;
    }
    auto* holder = GlobalEventHolder::geh();
    if (!holder || !holder->OnLevelSpawned) {
        engine::LogError("LevelBuilder: no OnLevelSpawned event to announce the level");
        return;
    }
    // Raised after the switch, so the pieces already exist when listeners run.
    holder->OnLevelSpawned->RaiseEmpty();
}

void LevelBuilder::OnDisable() {
    // A listener added without the flag asset must still go: the event outlives this builder.
    if (!bonusLoaded && !bonusSuccessEvent_) return;
    DataSystem::GameEvent* success = bonusSuccessEvent_;
    if (!success)
        if (auto* holder = GlobalEventHolder::geh()) success = holder->OnGameSuccess;
    if (success) success->OnRaiseEmpty.Remove(this, &LevelBuilder::BonusSuccessValueIncrease);
    bonusSuccessEvent_ = nullptr;
}

void LevelBuilder::BuildLevel() {
    if (levelChunks.empty()) {
        engine::LogError("LevelBuilder: no regular chunks to build a level from");
        Place({});
        return;
    }
    GetNumberOfChunksForSeed();
    const int count = static_cast<int>(levelChunks.size());
    // Uses the numberOfChunks that the call above has just drawn; in the other order the indexes
    // would have the old length.
    RandomizeIndexes(Levels::MaxChunkIndex(ValueOf(playerLevel, "playerLevel"), minChunkUnlockIndex, count),
                     numberOfChunks);
    std::vector<const engine::Template*> layout;
    layout.reserve(chunkIndexes.size());
    for (int index : chunkIndexes) layout.push_back(levelChunks[static_cast<std::size_t>(index)]);
    Place(layout);
}

void LevelBuilder::BuildLevelOnboarding() {
    // Counts from 0 here: level 0 takes the first onboarding entry.
    const int level = ValueOf(playerLevel, "playerLevel");
    if (level < 0 || level >= static_cast<int>(onboardingLevels.size())) {
        // Only a damaged level counter gets here; the level still gets its start and its end.
        engine::LogError(fmt::format("LevelBuilder: there is no onboarding level {}", level));
        Place({});
        return;
    }
    Place(onboardingLevels[static_cast<std::size_t>(level)].onboardingChunks);
}

void LevelBuilder::BonusLevel() {
    std::vector<const engine::Template*> layout;
    layout.reserve(Bonuschunks.size());
    // The order comes from the level seed and the number of bonus chunks; the level number plays
    // no part.
    for (int index : Levels::BonusOrder(ValueOf(levelSeed, "levelSeed"), static_cast<int>(Bonuschunks.size())))
        layout.push_back(Bonuschunks[static_cast<std::size_t>(index)]);
    Place(layout);
}

void LevelBuilder::Build_TEST() { Place(testChunks); }

// Once this has stored 10, level 10 is no longer chosen as a bonus level.
void LevelBuilder::BonusSuccessValueIncrease() {
    if (!lastBonusLoaded) throw engine::MissingReferenceError("LevelBuilder.lastBonusLoaded is not set");
    lastBonusLoaded->MyValue(ValueOf(playerLevel, "playerLevel"));
}

int LevelBuilder::GetNumberOfChunksForSeed() {
    // The draw below overwrites maxNumberOfChunks. The set bound is saved on the first call only,
    // since a later call would save the derived value and LayoutSeed would work from that.
    if (boundSetting_ < 0) boundSetting_ = maxNumberOfChunks;
    numberOfChunks = Levels::NumberOfChunksForSeed(ValueOf(playerLevel, "playerLevel"), LayoutSeed(), minNumberOfChunks,
                                                   maxNumberOfChunks);
    return numberOfChunks;
}

// The parameter numberOfChunks hides the field of the same name.
void LevelBuilder::RandomizeIndexes(int maxChunkIndex, int numberOfChunks) {
    chunkIndexes =
        Levels::RandomizeIndexes(LayoutSeed(), maxChunkIndex, numberOfChunks, static_cast<int>(levelChunks.size()));
}

int32_t LevelBuilder::LayoutSeed() const {
    // Read before the count's draw overwrites the bound with the derived one.
    Levels::LevelPlanSettings settings;
    settings.minChunkUnlockIndex = minChunkUnlockIndex;
    settings.minNumberOfChunks = minNumberOfChunks;
    settings.maxNumberOfChunks = boundSetting_ < 0 ? maxNumberOfChunks : boundSetting_;
    settings.levelChunkCount = static_cast<int>(levelChunks.size());
    return Levels::LayoutSeed(ValueOf(playerLevel, "playerLevel"), ValueOf(levelSeed, "levelSeed"), settings);
}

// An empty list is valid and gives just the start and end pieces. The end piece is not followed,
// as nothing is placed after it.
void LevelBuilder::Place(const std::vector<const engine::Template*>& chunks) {
    engine::Vector3 point = transform().position();
    PlaceOne(StartGO, point, true);
    for (const engine::Template* chunk : chunks) PlaceOne(chunk, point, true);
    PlaceOne(End, point, false);
}

// A missing template returns null and leaves the point alone, so the next piece takes the vacant
// spot and the chain has no gap.
engine::GameObject* LevelBuilder::PlaceOne(const engine::Template* piece, engine::Vector3& point, bool followed) {
    if (!piece) {
        engine::LogError("LevelBuilder: a piece of the layout has no template");
        return nullptr;
    }
    engine::GameObject& copy = world().Instantiate(*piece, point, engine::math::Identity());
    if (!followed) return &copy;
    auto* connection = copy.GetComponent<ChunkConnection>();
    if (!connection || !connection->Connection()) {
        // The next piece would overlap this one; say which template lacks its marker.
        engine::LogError(fmt::format("LevelBuilder: \"{}\" has no connection marker", piece->name));
        return &copy;
    }
    // Read from the copy, since only the copy stands at its place in the world.
    point = connection->Connection()->position();
    return &copy;
}
