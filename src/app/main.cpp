// The `rungs` executable: every front end of the game as a subcommand.
#include <cstdio>
#include <string>
#include <string_view>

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
    // The root takes only flags, so its first other word names the command; CLI11 would call an
    // unknown one just "not expected".
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") break;
        if (word.starts_with('-')) continue;
        std::string names;
        bool known = false;
        for (CLI::App* sub : root.get_subcommands([](CLI::App*) { return true; })) {
            names += (names.empty() ? "" : ", ") + sub->get_name();
            known = known || sub->check_name(std::string(word));
        }
        if (known) break;
        std::fprintf(stderr, "rungs: unknown command \"%s\" (the commands are: %s; rungs --help explains them)\n",
                     argv[i], names.c_str());
        return 2;
    }
    try {
        root.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = root.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (root.get_subcommands().empty()) std::printf("%s", root.help().c_str());
    return status;
}
