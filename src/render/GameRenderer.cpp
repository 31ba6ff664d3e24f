#include "render/GameRenderer.h"

#include "engine/Rendering.h"

namespace render {

GameRenderer::GameRenderer(const std::filesystem::path& fontPath) : ui_(fontPath) {}

void GameRenderer::Render() {
    if (drawEachFrame) Draw(engine::World::Current());
}

void GameRenderer::Draw(engine::World& world) {
    const engine::Screen& screen = world.Singleton<engine::Screen>();
    scene_.Draw(world, screen.width, screen.height);
    ui_.Draw(world, screen.width, screen.height);
}

}  // namespace render
