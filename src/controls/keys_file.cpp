// The keys file on the disk: where it is, and reading it whole within a bound, without ever
// waiting on it.
#include "controls/keys_file.h"
#include "controls/keys_text.h"
#include "common/small_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t largest_keys_file = 64 * 1024; // a full table is about 1 KiB

const char* const defaults_in_effect = "The default keys are in effect.";

// An environment variable's value when it is an absolute path, else "".
std::string absolute_path_from(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? value : "";
}

std::string file_problem(const std::string& path, const std::string& problem)
{
    return "Keys file " + path + ": " + problem + ". " + defaults_in_effect;
}

// The file's text; false with *problem set when it cannot be had whole.
bool read_whole(const std::string& path, std::string* text, std::string* problem, bool* missing)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer (it is refused below anyway).
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *missing = errno == ENOENT;
        *problem = std::strerror(errno);
        return false;
    }
    struct stat status {};
    int error = fstat(fd, &status) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(status.st_mode)) {
        *problem = "not a regular file";
    } else if (error == 0 && static_cast<std::size_t>(status.st_size) > largest_keys_file) {
        error = EFBIG;
    } else if (error == 0) {
        error = read_open_file(fd, largest_keys_file, text);
    }
    close(fd);
    if (error == EFBIG) {
        *problem = "larger than " + std::to_string(largest_keys_file) + " bytes";
    } else if (error != 0) {
        *problem = std::strerror(error);
    }
    return problem->empty();
}

} // namespace

std::string keys_file_path()
{
    std::string config = absolute_path_from("XDG_CONFIG_HOME");
    if (config.empty()) {
        const std::string home = absolute_path_from("HOME");
        if (home.empty()) {
            return "";
        }
        config = home + "/.config";
    }
    return config + "/morvat-quob/keys.conf";
}

keys_file_reading read_keys_file(const std::string& path)
{
    std::string text;
    std::string problem;
    bool missing = false;
    if (!read_whole(path, &text, &problem, &missing)) {
        return {default_key_table(), missing ? "" : file_problem(path, problem)};
    }
    keys_reading reading = read_keys_text(text);
    if (reading.line != 0) {
        return {std::move(reading.table), "Keys file " + path + ", line " + std::to_string(reading.line) + ": " +
                                              reading.problem + ". " + defaults_in_effect};
    }
    return {std::move(reading.table), ""};
}

void use_keys_file(int32_t report_on_stdout)
{
    const std::string path = keys_file_path();
    if (path.empty()) {
        keys_in_effect = default_key_table();
        return;
    }
    keys_file_reading reading = read_keys_file(path);
    keys_in_effect = std::move(reading.table);
    if (reading.message.empty()) {
        return;
    }
    if (report_on_stdout) {
        std::puts(reading.message.c_str());
        std::fflush(stdout); // before the same words on stderr, which is not buffered
    }
    std::fprintf(stderr, "%s\n", reading.message.c_str());
}
