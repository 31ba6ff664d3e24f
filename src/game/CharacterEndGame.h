#pragma once
// The end game on the character's own object: the flight that the end-game state starts, the
// diamond spawner that lays out its path and the follower that glides along it. The multipliers
// come from the content's end piece (through the world's game setup), the rest from the tuning.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "content/Tuning.h"

class EndGameFlowManager;

namespace game {

// The flight's glide: once the flight has its take-off and aim points, an unseen ground is laid
// from under the character's feet down to the slab row at the aim point. The diamonds are laid on
// it and the character follows it down, collecting them, and lands on the row near the aim; the
// ground sensing sees it too, so nothing pulls the character back to the height it had before
// the end climb.
class FlightGlide : public engine::Component {
public:
    engine::Ref<EndGameFlowManager> flow;
    float width = 10;  // across the run: the diamonds' whole spread and more

    void LateUpdate() override;

private:
    bool laid_ = false;
};

void AddEndGame(engine::GameObject& character, const Tuning& tuning);

}  // namespace game
