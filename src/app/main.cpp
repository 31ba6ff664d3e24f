// The `rungs` executable: every front end of the game as a subcommand.
#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"rungs: a 3D runner that climbs walls on the ladder it carries"};
    app.set_version_flag("--version", std::string("rungs ") + RUNGS_VERSION);
    app.require_subcommand(0, 1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (app.get_subcommands().empty()) {
        std::printf("%s", app.help().c_str());
    }
    return 0;
}
