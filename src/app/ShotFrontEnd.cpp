// rungs-shot is rungs-display less the window and the audio: `shot` draws on a headless EGL
// context, so the GL driver loads into a process of a dozen libraries rather than sixty. What
// else it is asked to draw goes on to rungs-display.
#include "app/Commands.h"
#include "app/HandOff.h"

int app::RunPlay(const PlayOptions&) { return HandOff("rungs-display", "play"); }
