// Every finished game of the installed game, kept in "games/" by when it ended (see input.h).
#include "game/game.h"
#include "input/input.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int32_t kept_copy_failed;

namespace {

constexpr const char* kept_game_stem = "game";

// A kept game's place in time: its name's date and time, then its attempt (1 without "-N").
struct kept_game {
    std::string name;
    std::string stamp; // "2026-12-16-063000"
    long attempt;
};

// The bounds test comes first, so text that is too short gives false before any iterator past its
// end is formed.
bool all_digits(const std::string& text, size_t from, size_t count)
{
    return from + count <= text.size() &&
           std::all_of(text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// "game-2026-12-16-063000.txt" or "game-2026-12-16-063000-2.txt"; false for any other name, so
// that only files the game named are ever dropped.
bool read_kept_name(const std::string& name, kept_game* game)
{
    const std::string prefix = std::string(kept_game_stem) + "-";
    const size_t at = prefix.size();
    // The tests run left to right, each all_digits proving the length the next index relies on;
    // name[at + 4] is at worst the terminating null, which fails the comparison. Once all pass,
    // the name has at least at + 17 characters, so the substr calls below cannot throw.
    if (name.compare(0, at, prefix) != 0 || !all_digits(name, at, 4) || name[at + 4] != '-' ||
        !all_digits(name, at + 5, 2) || name[at + 7] != '-' || !all_digits(name, at + 8, 2) || name[at + 10] != '-' ||
        !all_digits(name, at + 11, 6)) {
        return false;
    }
    const std::string rest = name.substr(at + 17);
    game->name = name;
    game->stamp = name.substr(at, 17);
    game->attempt = 1;
    if (rest == ".txt") {
        return true;
    }
    // Six to eleven characters leave room for "-", one to six digits and ".txt", which keeps
    // std::stol in range. A leading zero is refused.
    if (rest.size() < 6 || rest.size() > 11 || rest[0] != '-' || rest[1] == '0') {
        return false;
    }
    // Takes off the "-" and the four characters of ".txt": "-12.txt" is 7 long, so 2 digits.
    const size_t digits = rest.size() - 5;
    if (!all_digits(rest, 1, digits) || rest.compare(1 + digits, std::string::npos, ".txt") != 0) {
        return false;
    }
    game->attempt = std::stol(rest.substr(1, digits));
    return true;
}

// The kept games of `directory`, oldest first.
std::vector<kept_game> kept_games_in(const std::string& directory)
{
    std::vector<kept_game> games;
    DIR* entries = opendir(directory.c_str());
    if (entries == nullptr) {
        return games;
    }
    while (const dirent* entry = readdir(entries)) {
        kept_game game;
        if (read_kept_name(entry->d_name, &game)) {
            games.push_back(game);
        }
    }
    closedir(entries);
    // The stamp has a fixed width with the year first, so text order is time order. Attempts
    // compare as numbers: 10 comes after 2, which sorting by name would reverse.
    std::sort(games.begin(), games.end(), [](const kept_game& a, const kept_game& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.attempt < b.attempt;
    });
    return games;
}

// Drops the oldest games beyond the limit; `newest` (the one just kept) stays whatever its name
// says, should the clock have been set back.
void drop_oldest_games(const std::string& directory, const std::string& newest)
{
    std::vector<kept_game> games = kept_games_in(directory);
    std::erase_if(games, [&](const kept_game& game) { return game.name == newest; });
    // The +1 counts `newest`, taken out just above: with 1000 others the total is 1001 and one
    // goes. The sizes are unsigned, so the comparison must precede the subtraction.
    const size_t too_many = games.size() + 1 > static_cast<size_t>(kept_games_limit)
                                ? games.size() + 1 - static_cast<size_t>(kept_games_limit)
                                : 0;
    for (size_t i = 0; i < too_many; i++) {
        const std::string path = directory + "/" + games[i].name;
        // ENOENT means the file is already gone, for example dropped by another running game,
        // which is the result wanted.
        if (unlink(path.c_str()) != 0 && errno != ENOENT) {
            std::printf("Could not drop the old game \"%s\": %s.\n", path.c_str(), std::strerror(errno));
        }
    }
}

} // namespace

void format_dated_name(char* name, int32_t size, const char* stem, std::time_t when, int32_t attempt)
{
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    if (attempt == 0) {
        std::snprintf(name, static_cast<size_t>(size), "%s-%s.txt", stem, stamp);
    } else {
        std::snprintf(name, static_cast<size_t>(size), "%s-%s-%d.txt", stem, stamp, attempt + 1);
    }
}

int keep_finished_game(const char* directory)
{
    struct stat status {};
    if (stat(directory, &status) != 0 || !S_ISDIR(status.st_mode)) {
        return 1;
    }
    const std::time_t now = std::time(nullptr);
    char name[64];
    std::string path;
    move_log_file_result result{};
    // Starting at EEXIST lets the loop begin, and keeps it going while names are taken. `now` is
    // read once, so the attempts differ only in their suffix.
    result.error = EEXIST;
    for (int32_t attempt = 0; attempt < 100 && result.error == EEXIST; attempt++) {
        format_dated_name(name, sizeof name, kept_game_stem, now, attempt);
        path = std::string(directory) + "/" + name;
        struct stat taken {};
        // lstat also sees a dangling symbolic link as a taken name. This look only spares a
        // useless write; the replace argument 0 is what protects an existing file.
        if (lstat(path.c_str(), &taken) != 0) {
            result = write_move_log_file(path.c_str(), 0); // EEXIST: another game took it meanwhile
        }
    }
    if (result.created == 0 || result.error != 0) {
        std::printf("Could not keep this game in \"%s\": %s.\n", path.c_str(), result.reason.c_str());
        return 0;
    }
    std::printf("Kept this game as \"%s\".\n", path.c_str());
    // Runs only after the new file is complete, so a failed write costs no older game.
    drop_oldest_games(directory, name);
    return 1;
}

std::string newest_kept_game(const std::string& directory)
{
    const std::vector<kept_game> games = kept_games_in(directory);
    return games.empty() ? "" : directory + "/" + games.back().name;
}
