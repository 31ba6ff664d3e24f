// The tuning file as anything at all: loading either gives settings within their ranges or is
// refused with a content error naming tuning.json, and never crashes, hangs or runs out of memory.
#include <cmath>
#include <cstdlib>

#include "FuzzSupport.h"
#include "content/Content.h"
#include "content/Tuning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file = fuzzing::Scratch() / "tuning.json";
    fuzzing::WriteFile(file, fuzzing::AsText(data, size));
    try {
        const game::Tuning t = game::LoadTuning(file);
        // Every setting read passed its range check: none is left a value the game cannot use.
        for (float v : {t.run.forwardSpeed, t.steering.laneWidth, t.ladder.crawlSpeed, t.camera.fieldOfView,
                        t.flight.maxGoalHeight})
            if (!std::isfinite(v) || v <= 0) std::abort();
    } catch (const game::ContentError& e) {
        if (e.file() != file.string()) std::abort();
    }
    return 0;
}
