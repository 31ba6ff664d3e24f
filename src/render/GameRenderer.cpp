/*
 * Owns the scene and interface renderers and runs them in that order at the world's screen size,
 * so the interface lands on top.
 */
#include "render/GameRenderer.h"

#include "engine/Rendering.h"
#include "render/DriverScope.h"

namespace render {

GameRenderer::GameRenderer(const std::filesystem::path& fontPath) {
    DriverScope driver;  // the driver compiles the shaders here
    scene_ = std::make_unique<SceneRenderer>();
    ui_ = std::make_unique<UiRenderer>(fontPath);
}

void GameRenderer::Render() {
    if (drawEachFrame) Draw(engine::World::Current());
}

void GameRenderer::Draw(engine::World& world) {
    const engine::Screen& screen = world.Singleton<engine::Screen>();
    // Lives until both draws return, so in a sanitizer build neither's driver allocations count as
    // leaks.
    DriverScope driver;
    scene_->Draw(world, screen.width, screen.height);
    ui_->Draw(world, screen.width, screen.height);
}

}  // namespace render
