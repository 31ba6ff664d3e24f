#pragma once
// Fires a pooled particle effect where its object is: the next effect of pool entry `selectedid`
// is placed at this object, switched on and emits 10 particles.
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Component.h"

namespace engine {
struct Template;
}

class ParticleWorker : public engine::Component {
public:
    int32_t selectedid = 0;
    std::vector<std::string> ParticlesList;  // names shown when choosing the entry; not used in play
    std::string selectedName;

    void PlayParticle();
};

// The effect templates of the pool, by entry; no behaviour.
class GameParticlesHolder : public engine::Asset {
public:
    std::vector<const engine::Template*> particles;
};
