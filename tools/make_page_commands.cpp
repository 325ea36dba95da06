// make_page_commands: writes the game's page its list of commands with the game's own keys, as
// the program hands it over (commands_json), so that the page's buttons and key hint are there
// from its first paint, before the program has loaded; the program's own list, with the keys in
// effect, takes its place once it runs. The page's game has its coach on, so the coach's
// commands have their keys. Run by the web build (cmake/web.cmake).
//
//   make_page_commands OUT      writes OUT (commands.js) whole or not at all
#include "coach/coach.h"
#include "common/output_file.h"
#include "controls/keys.h"
#include "controls/keys_for_page.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_page_commands OUT\n");
        return 2;
    }
    coach_chosen.mode = coach_mode::on;
    const std::string script =
        "// The list of commands with the game's own keys, written by tools/make_page_commands.\n"
        "const MorvatCommands = " +
        commands_json(default_key_table()) + ";\n";
    std::string error;
    if (!write_whole_file(argv[1], script.data(), script.size(), &error)) {
        std::fprintf(stderr, "make_page_commands: cannot write \"%s\": %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
