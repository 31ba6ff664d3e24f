// The `rungs` executable: every front end of the game as a subcommand.
#include <cstdio>

#include "app/Commands.h"
#include "engine/Log.h"

namespace app {
std::vector<CommandSetup>& Registry() {
    static std::vector<CommandSetup> registry;
    return registry;
}
CommonOptions& Common() {
    static CommonOptions options;
    return options;
}
}  // namespace app

int main(int argc, char** argv) {
    CLI::App root{"rungs: a 3D runner that climbs walls on the ladder it carries"};
    root.set_version_flag("--version", std::string("rungs ") + RUNGS_VERSION);
    root.add_flag("--dev", app::Common().dev, "developer run: write the game's debug log to stderr");
    root.require_subcommand(0, 1);
    int status = 0;
    for (auto& setup : app::Registry()) setup(root, status);
    root.parse_complete_callback([] { if (app::Common().dev) engine::Application::isEditor(true); });
    try {
        root.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = root.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (root.get_subcommands().empty()) std::printf("%s", root.help().c_str());
    return status;
}
