#pragma once
// The renderer attached to a world: each frame's rendering phase draws the scene through the main
// camera and the interface over it, into the bound framebuffer at the screen's size. Made once a
// GL context is current (a window's or the offscreen one).
#include <filesystem>
#include <memory>

#include "engine/World.h"
#include "render/SceneRenderer.h"
#include "render/ui/UiRenderer.h"

namespace render {

class GameRenderer : public engine::System {
public:
    explicit GameRenderer(const std::filesystem::path& fontPath = kDefaultFontPath);

    // False: the rendering phase draws nothing (headless runs draw the one frame they keep).
    bool drawEachFrame = true;

    void Render() override;
    // Draws the world's current frame at the screen's size.
    void Draw(engine::World& world);

    const SceneRenderer& scene() const { return *scene_; }
    SceneRenderer& scene() { return *scene_; }
    const UiRenderer& ui() const { return *ui_; }

private:
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
};

}  // namespace render
