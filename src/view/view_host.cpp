// The viewer on the desktop: its own loop, and B and F's branch are the viewer's alone.
#include "view/view_host.h"
#include "platform/platform.h"
#include "studio/position_picture.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_program(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// An environment variable that holds an absolute path, or "".
std::string absolute_path_from(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : "";
}

} // namespace

bool host_plays_on(int64_t)
{
    return false;
}

// Installed, the game program lies where the install puts it from the viewer's directory (a
// build tree has it beside the viewer instead), and the launcher runs it in
// $XDG_DATA_HOME/morvat-quob or ~/.local/share/morvat-quob, as packaging/morvat-quob.in says;
// a relative XDG_DATA_HOME or HOME counts as unset there too.
std::string installed_game_directory()
{
    const std::string directory = program_directory("");
    if (!is_program(directory + "/" MORVAT_BIN_TO_GAME_DIR "/morvat-quob")) {
        return "";
    }
    if (const std::string data = absolute_path_from("XDG_DATA_HOME"); !data.empty()) {
        return data + "/morvat-quob";
    }
    const std::string home = absolute_path_from("HOME");
    return home.empty() ? "" : home + "/.local/share/morvat-quob";
}

void tell_host_of_branch(const std::string&, int64_t) {}

int run_view_frames(void (*frame)())
{
    while (running) {
        frame();
    }
    return 1;
}
