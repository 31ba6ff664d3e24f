#pragma once
// The one door through which a landing wins the level. Each landing trigger guards only itself,
// so without a level-wide guard a character that bounced over two slabs would raise success
// twice and advance the level counter twice; the first landing of a scene load wins, later ones
// (and any landing after the level has already ended otherwise) change nothing.
#include <string_view>

class AnimationHandler;

struct LevelWin {
    // Raises the level's success, records it as the level's outcome (`reason` in the game's words)
    // and asks for the "Landing" animation. False when the level was already decided.
    static bool Land(AnimationHandler* animHandler, std::string_view reason, std::string_view message = {});
    // True once a landing has won the level in the scene that is loaded.
    static bool Won();
};
