// The keys file: its text read into a table (good lines and each kind of bad one), the table
// printed back, and the file found and read on the disk without ever waiting on it.
#include "app/app.h"
#include "controls/keys.h"
#include "controls/keys_file.h"
#include "controls/keys_text.h"
#include "coach/coach.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using binding_set = std::set<std::tuple<int32_t, key_kind, int32_t>>;

// Gives a table's bindings as a set of (command, kind, code), so two tables compare equal whatever
// order their bindings stand in. A binding held twice vanishes here too; names_of keeps both the
// order and the repeats, so the tests for those go through it.
binding_set as_set(const key_table& table)
{
    binding_set bindings;
    for (const key_binding& binding : table) {
        bindings.insert({binding.command, binding.kind, binding.code});
    }
    return bindings;
}

// The names of a command's keys and buttons, in the table's order.
std::vector<std::string> names_of(const key_table& table, int32_t command)
{
    // Repeats stay in the list: the case "left = J, j, J" expects just {"J"}, which holds only if
    // the reader itself dropped the two extra bindings.
    std::vector<std::string> names;
    for (const key_binding& binding : table) {
        if (binding.command == command) {
            names.push_back(key_name(binding.kind, binding.code));
        }
    }
    return names;
}

// Every binding of `table` but those of `command` is the default's.
::testing::AssertionResult others_are_default(const key_table& table, int32_t command)
{
    // The command's own bindings are taken out of both sets, since a listed command loses its
    // default keys. With "left=J,K" the default side drops A, Left and pad:dpleft, the read side
    // drops J and K, and what remains must match.
    binding_set expected = as_set(default_key_table());
    binding_set got = as_set(table);
    std::erase_if(expected, [command](const auto& binding) { return std::get<0>(binding) == command; });
    std::erase_if(got, [command](const auto& binding) { return std::get<0>(binding) == command; });
    if (expected == got) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "other commands' keys changed";
}

// Each text is read from scratch, and the named command must end up with just the listed names, in
// the listed order. The names are the ones key_name gives back, so "j" in a text is expected as
// "J" and "pad:Y" as "pad:y".
TEST(KeysText, GoodLinesGiveTheirCommandJustTheirKeys)
{
    struct good_case {
        const char* text;
        int32_t command;
        std::vector<std::string> names;
    };
    // Only the first "=" splits a line, so "slot-0 = =, Keypad =" gives two keys. Quotes protect
    // "#" and ",", and a doubled quote inside quotes stands for one: four quotes in a row name the
    // key ". In the last case A and Left are defaults of left, yet hold may take them although
    // left is listed only on the line after, so a clash with a default depends on the whole text.
    const good_case cases[] = {
        {"left = J, K\n", command_left, {"J", "K"}},
        {"left=J,K", command_left, {"J", "K"}},
        {"  left \t=  J ,K   # J and K, not A\n", command_left, {"J", "K"}},
        {"# mine\n\n   \t\nleft = j, keypad 4, Space, [\n# end\nloop-begin = Insert",
         command_left,
         {"J", "Keypad 4", "Space", "["}},
        {"left = J\r\n\r\n", command_left, {"J"}},
        {"\xEF\xBB\xBFleft = J", command_left, {"J"}}, // a byte order mark before the first line
        {"left = J, j, J", command_left, {"J"}},       // a repeat counts once
        {"save =", command_save, {}},
        {"save = # none", command_save, {}},
        {"save = pad:y, pad:Y", command_save, {"pad:y"}}, // button names in any case, once
        {"load = pad:guide, pad:paddle1, F5", command_load, {"pad:guide", "pad:paddle1", "F5"}},
        {"hold = \"#\", \",\", \"Keypad ,\", \"\"\"\", \"Keypad #\"",
         command_hold,
         {"#", ",", "Keypad ,", "\"", "Keypad #"}},
        {"slot-0 = =, Keypad =", command_slot_0, {"=", "Keypad ="}},
        {"end-game = Left Ctrl, pad:b\nturn-counter-clockwise = Z", command_end_game, {"Left Ctrl", "pad:b"}},
        {"begin = Keypad Enter, Space", command_begin, {"Keypad Enter", "Space"}},
        // A key the file takes from a command it lists again is free for another.
        {"hold = A, Left\nleft = J", command_hold, {"A", "Left"}},
    };
    for (const good_case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const keys_reading reading = read_keys_text(c.text);
        ASSERT_EQ(reading.line, 0) << reading.problem;
        EXPECT_EQ(names_of(reading.table, c.command), c.names);
        // A text with a line break may list several commands, whose keys then rightly differ from
        // the defaults, so only texts without one are checked here. A single line that ends in
        // "\n" is passed over as well.
        if (std::string(c.text).find('\n') == std::string::npos) {
            EXPECT_TRUE(others_are_default(reading.table, c.command));
        }
    }
}

TEST(KeysText, NoLinesGiveTheDefaultTable)
{
    // The last text is a byte order mark with nothing after it, which must not be taken for a line
    // without "=".
    for (const char* text : {"", "\n\n", "# only a comment\n   \t\n", "\xEF\xBB\xBF"}) {
        const keys_reading reading = read_keys_text(text);
        EXPECT_EQ(reading.line, 0);
        EXPECT_EQ(as_set(reading.table), as_set(default_key_table())) << text;
    }
}

TEST(KeysText, EachKindOfBadLineIsNamedAndTheDefaultTableIsKeptEntire)
{
    struct bad_case {
        // A view carries its length, so the texts marked sv keep the bytes after their NUL. Built
        // from a plain literal, "up\0xyz = J" would end at "up" and the NUL would never reach the
        // reader.
        std::string_view text;
        int32_t line;
        const char* problem;
    };
    using namespace std::string_view_literals;
    const std::string long_name(100, 'x');
    // The case below holds only a view of this string, so it has to live until the loop is done.
    // The name is longer than a message shows: the expected text is cut and ends in "...".
    const std::string long_line = "left = " + long_name;
    const bad_case cases[] = {
        {"left J", 1, "not \"command = key, key\""},
        {"left = J\n= J", 2, "not \"command = key, key\""},
        {"left = J\nright\n", 2, "not \"command = key, key\""},
        {"left = J,, K", 1, "not \"command = key, key\""},
        {"left = J,", 1, "not \"command = key, key\""},
        {"left = , J", 1, "not \"command = key, key\""},
        {"left = \"J", 1, "not \"command = key, key\""},
        {"left = \"J\" K", 1, "not \"command = key, key\""},
        {"left = J\n# fine\nlft = K", 3, "unknown command \"lft\""},
        {"Left = J", 1, "unknown command \"Left\""},
        {"left = J\nright = Jj", 2, "unknown key \"Jj\""},
        {"left = J K", 1, "unknown key \"J K\""},
        {"hold = Keypad #", 1, "unknown key \"Keypad\""}, // a # outside quotes starts a comment
        {"left = \"\"", 1, "unknown key \"\""},
        {"left = J\x01", 1, "unknown key \"J?\""},
        {long_line, 1, "unknown key \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
        {"left = pad:zz", 1, "unknown pad button \"pad:zz\""},
        {"left = pad:", 1, "unknown pad button \"pad:\""},
        {"left = J\nright = J", 2, "\"J\" is given to both left and right"},
        {"right = J\nleft = K, J", 2, "\"J\" is given to both right and left"},
        {"hold = A", 1, "\"A\" is given to both left and hold"}, // left keeps its default A
        {"# pad\nsave = pad:start", 2, "\"pad:start\" is given to both begin and save"},
        {"left = J\n\nleft = K", 3, "left is listed twice, on lines 1 and 3"},
        // Names that are no UTF-8 or hold a NUL: SDL would read "\xC0\x81" as the key of code 1,
        // and a NUL would cut "up\0xyz" to "up".
        {"left = \xC0\x81", 1, "key name \"??\" is not valid UTF-8"},
        {"left = \xC0\x8A", 1, "key name \"??\" is not valid UTF-8"},
        {"left = J\nright = \"\xE9\"", 2, "key name \"?\" is not valid UTF-8"},
        {"left = \xED\xA0\x80", 1, "key name \"???\" is not valid UTF-8"},
        {"left = \xF4\x90\x80\x80", 1, "key name \"????\" is not valid UTF-8"},
        {"left = J\x80", 1, "key name \"J?\" is not valid UTF-8"},
        {"up\0xyz = J"sv, 1, "command name \"up?xyz\" holds a NUL byte"},
        {"left = J\0K"sv, 1, "key name \"J?K\" holds a NUL byte"},
        {"l\351ft = J", 1, "command name \"l?ft\" is not valid UTF-8"}, // Latin-1's e acute
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const keys_reading reading = read_keys_text(c.text);
        EXPECT_EQ(reading.line, c.line);
        EXPECT_EQ(reading.problem, c.problem);
        // Texts such as "left = J\nright = Jj" start with a good line. Its J must not survive the
        // refusal of the second, or the player would get a mixture of file and defaults.
        EXPECT_EQ(as_set(reading.table), as_set(default_key_table())) << "half applied";
    }
}

TEST(KeysText, TheDefaultTablePrintsAsTheDocumentedFile)
{
    // The whole text is compared, so the order of commands, the spacing and the three heading
    // lines all count. A command without keys, such as volume-down, still has its line with
    // nothing after "=", which reads back as an empty list. The coach is off here, so its two
    // commands do not appear.
    EXPECT_EQ(keys_text(default_key_table()),
              "# Morvat Quob's keys: one line a command, \"command = key, key\".\n"
              "# Keys are SDL's key names; pad buttons are \"pad:\" and SDL's button name.\n"
              "# A command listed replaces all its keys and pad buttons; the others keep the game's own.\n"
              "up = W, Up, pad:dpup\n"
              "down = S, Down, pad:dpdown\n"
              "left = A, Left, pad:dpleft\n"
              "right = D, Right, pad:dpright\n"
              "turn-clockwise = X, pad:a\n"
              "turn-counter-clockwise = Z, pad:b\n"
              "hold = C, pad:x, pad:leftshoulder, pad:rightshoulder\n"
              "save = I\n"
              "load = P\n"
              "slot-0 = 0\n"
              "slot-1 = 1\n"
              "slot-2 = 2\n"
              "slot-3 = 3\n"
              "slot-4 = 4\n"
              "slot-5 = 5\n"
              "slot-6 = 6\n"
              "slot-7 = 7\n"
              "slot-8 = 8\n"
              "slot-9 = 9\n"
              "filled = Q\n"
              "outlined = E\n"
              "loop-begin = [\n"
              "loop-end = ]\n"
              "end-game = Escape, pad:back\n"
              "begin = Return, pad:start\n"
              "mute = M\n"
              "volume-down =\n"
              "volume-up =\n");
}

// The coach's commands have R and G only while the coach is on: without it no key gives them,
// a keys file may give R to another command, and the text leaves them out unless the file gives
// them a key. Either way a keys file may give them keys of its own.
TEST(KeysText, TheCoachsCommandsHaveTheirKeysOnlyWithTheCoach)
{
    // Finds the first command that a keyboard key gives, passing over pad bindings, whose codes
    // are numbered separately. -1 stands for no command.
    const auto command_of_key = [](const key_table& table, SDL_Keycode key) {
        for (const key_binding& binding : table) {
            if (binding.kind == key_kind::keyboard && binding.code == key) {
                return binding.command;
            }
        }
        return -1;
    };
    EXPECT_EQ(command_of_key(default_key_table(), SDLK_r), -1);
    EXPECT_EQ(command_of_key(default_key_table(), SDLK_g), -1);
    EXPECT_EQ(read_keys_text("left = R").line, 0);
    // With no keys a coach command's line is left out entirely, where volume-down would be printed
    // with an empty list. Once a file gives it a key, as F5 below, the line appears although the
    // coach is still off.
    EXPECT_EQ(keys_text(default_key_table()).find("retry-block"), std::string::npos);
    const keys_reading given = read_keys_text("retry-block = F5");
    ASSERT_EQ(given.line, 0) << given.problem;
    EXPECT_NE(keys_text(given.table).find("retry-block = F5\n"), std::string::npos);

    // The default table is worked out from this global at each call, so from here on the same
    // calls give R and G their commands, and "left = R", accepted above, clashes.
    coach_chosen.mode = coach_mode::on;
    EXPECT_EQ(command_of_key(default_key_table(), SDLK_r), command_retry_block);
    EXPECT_EQ(command_of_key(default_key_table(), SDLK_g), command_show_fewest);
    EXPECT_TRUE(keys_text(default_key_table()).ends_with("retry-block = R\nshow-fewest = G\n"));
    const keys_reading taken = read_keys_text("left = R");
    EXPECT_EQ(taken.line, 1);
    EXPECT_EQ(taken.problem, "\"R\" is given to both retry-block and left");
    // Listing retry-block replaces its keys, so R falls free and gives nothing, while show-fewest,
    // which the text does not list, keeps G.
    const keys_reading moved = read_keys_text("retry-block = F5");
    ASSERT_EQ(moved.line, 0) << moved.problem;
    EXPECT_EQ(command_of_key(moved.table, SDLK_F5), command_retry_block);
    EXPECT_EQ(command_of_key(moved.table, SDLK_r), -1);
    EXPECT_EQ(command_of_key(moved.table, SDLK_g), command_show_fewest);
    // Shared by the whole test program: left on, it would add two bindings to the default table
    // that other tests compare with.
    coach_chosen = {};
}

TEST(KeysText, APrintedTableReadsBackTheSame)
{
    // The empty text sends the default table round. The second holds the names that need quoting
    // when printed: a bare # would start a comment and a bare comma would split the list, so the
    // printed text would read back differently.
    const char* const texts[] = {
        "", "left = J, K\nsave =\nhold = \"#\", \",\", \"Keypad ,\", \"\"\"\", pad:y\nbegin = Keypad Enter\n",
        "up = \xC3\xA9, Keypad 8\nend-game = F10, pad:guide\n", // a key named by its character, é
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const keys_reading first = read_keys_text(text);
        ASSERT_EQ(first.line, 0) << first.problem;
        const std::string printed = keys_text(first.table);
        const keys_reading again = read_keys_text(printed);
        ASSERT_EQ(again.line, 0) << again.problem << "\n" << printed;
        EXPECT_EQ(as_set(again.table), as_set(first.table)) << printed;
        // The sets compared above ignore order, so this adds that the order of the keys survives
        // too: printing what was read from the printed text changes nothing.
        EXPECT_EQ(keys_text(again.table), printed);
    }
}

// ---------------------------------------------------------------- the file on the disk

// A directory of its own, and XDG_CONFIG_HOME and HOME as a test sets them, put back after.
class KeysFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the X's, so this must be an array that can be
        // changed, not a pointer to a literal.
        char pattern[] = "/tmp/morvat-keys-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // The value is copied, because a later setenv may invalidate the pointer that getenv
            // returned. An unset variable is kept apart from an empty one, so that TearDown can
            // unset it again instead of leaving it empty.
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        // The table in effect is a global that use_keys_file and parse_command_line replace, so it
        // is set to the defaults both before and after each test.
        keys_in_effect = default_key_table();
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
        keys_in_effect = default_key_table();
        std::filesystem::remove_all(dir_);
    }

    // The keys file's place under XDG_CONFIG_HOME = dir_, with its directory made.
    std::string file_path()
    {
        // Has an effect beyond the name it returns: code that looks the place up for itself, such
        // as use_keys_file, is led to the same file. The file is not made, so a test that writes
        // nothing has a missing one.
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        std::filesystem::create_directories(dir_ + "/morvat-quob");
        return dir_ + "/morvat-quob/keys.conf";
    }
    // The stream is a temporary that ends with the statement, so the bytes are in the file before
    // the next line reads it. Earlier contents are replaced.
    void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    std::string dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(KeysFile, ItsPlaceComesFromXdgConfigHomeOrElseHome)
{
    struct place_case {
        const char* xdg;  // nullptr: unset
        const char* home; // nullptr: unset
        const char* path;
    };
    // An empty or relative XDG_CONFIG_HOME counts as unset and HOME is used. HOME must be absolute
    // as well: "home" gives the empty path, just as no HOME does.
    const place_case cases[] = {
        {"/x/conf", "/home/p", "/x/conf/morvat-quob/keys.conf"},
        {nullptr, "/home/p", "/home/p/.config/morvat-quob/keys.conf"},
        {"", "/home/p", "/home/p/.config/morvat-quob/keys.conf"},
        {"relative/conf", "/home/p", "/home/p/.config/morvat-quob/keys.conf"}, // only an absolute one counts
        {nullptr, nullptr, ""},
        {nullptr, "home", ""},
    };
    for (const place_case& c : cases) {
        c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(keys_file_path(), c.path) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST_F(KeysFile, AMissingFileIsTheDefaultTableAndNoMessage)
{
    // Only the directory exists at this point. Having no keys file is the ordinary state, so it
    // must not produce a message as a file that cannot be read does.
    const keys_file_reading reading = read_keys_file(file_path());
    EXPECT_EQ(reading.message, "");
    EXPECT_EQ(as_set(reading.table), as_set(default_key_table()));
}

TEST_F(KeysFile, AGoodFileGivesItsTable)
{
    const std::string path = file_path();
    write(path, "left = J, K\n");
    const keys_file_reading reading = read_keys_file(path);
    EXPECT_EQ(reading.message, "");
    EXPECT_EQ(names_of(reading.table, command_left), (std::vector<std::string>{"J", "K"}));
}

TEST_F(KeysFile, WhatCannotBeReadWholeIsNamedAndTheDefaultsPlay)
{
    const std::string path = file_path();
    struct file_case {
        const char* what;
        // Runs inside the loop, once the path is free again. It returns nothing because ASSERT_EQ
        // may only be used in a function that returns void; a failure there ends this function,
        // not the test.
        std::function<void()> make;
        std::string message;
    };
    const std::string defaults = ". The default keys are in effect.";
    // A plain open for reading would wait for ever on a FIFO that nobody writes to, so that case
    // also shows that the reader does not wait. The enormous file has 9 + 65536 = 65545 bytes, and
    // its long second line is a comment, so its size is the only reason to refuse it.
    const file_case cases[] = {
        {"a bad line", [&] { write(path, "left = J\nlft = K\n"); },
         "Keys file " + path + ", line 2: unknown command \"lft\"" + defaults},
        {"a directory", [&] { std::filesystem::create_directory(path); },
         "Keys file " + path + ": not a regular file" + defaults},
        {"a FIFO with no writer", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "Keys file " + path + ": not a regular file" + defaults},
        {"an enormous file", [&] { write(path, "left = J\n" + std::string(64 * 1024, '#')); },
         "Keys file " + path + ": larger than 65536 bytes" + defaults},
        {"a symbolic link to itself", [&] { std::filesystem::create_symlink(path, path); },
         "Keys file " + path + ": Too many levels of symbolic links" + defaults},
    };
    for (const file_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case makes something else under the same name, and mkfifo, for one, fails when the
        // name exists. A link is removed itself, not followed.
        std::filesystem::remove_all(path);
        c.make();
        const keys_file_reading reading = read_keys_file(path);
        EXPECT_EQ(reading.message, c.message);
        EXPECT_EQ(as_set(reading.table), as_set(default_key_table()));
    }
}

TEST_F(KeysFile, AFileExactlyAtTheBoundIsRead)
{
    const std::string path = file_path();
    const std::string first = "left = J\n";
    // "left = J\n" is 9 bytes, so 65527 signs bring the file to exactly 65536, the largest size
    // accepted. The filling is a comment and leaves J as the only key.
    write(path, first + std::string(64 * 1024 - first.size(), '#'));
    const keys_file_reading reading = read_keys_file(path);
    EXPECT_EQ(reading.message, "");
    EXPECT_EQ(names_of(reading.table, command_left), std::vector<std::string>{"J"});
}

TEST_F(KeysFile, AnUnreadableFileIsNamed)
{
    // Permission bits do not stop root from reading, so the refusal expected below would not come.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads any file";
    }
    const std::string path = file_path();
    write(path, "left = J\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_EQ(read_keys_file(path).message,
              "Keys file " + path + ": Permission denied. The default keys are in effect.");
}

TEST_F(KeysFile, TheGameReportsABadFileOnStdoutAndStderrAndPlaysWithTheDefaults)
{
    const std::string path = file_path();
    write(path, "left = J\nright = J\n");
    // A table other than the default one, so that the last check shows the bad file put the
    // defaults back and did not merely leave the table alone.
    keys_in_effect = read_keys_text("left = K").table; // whatever was in effect before
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    use_keys_file(1);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string message =
        "Keys file " + path + ", line 2: \"J\" is given to both left and right. The default keys are in effect.\n";
    EXPECT_EQ(out, message);
    EXPECT_EQ(err, message);
    EXPECT_EQ(as_set(keys_in_effect), as_set(default_key_table()));
}

// -print-keys prints the table alone, so that its output is a keys file: no argument echoes,
// and a problem with the file on stderr only.
TEST_F(KeysFile, PrintKeysPrintsTheTableInEffectAndNothingElse)
{
    const std::string path = file_path();
    write(path, "left = J, K\n");
    // Other arguments stand on both sides of -print-keys, to show that neither those before it nor
    // those after it print anything.
    std::vector<std::string> arguments{"morvat-quob", "-tgirl", "-print-keys", "-fps"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        // The pointers lead into the strings of `arguments`, which must stay unchanged while argv
        // is in use; both calls below share it.
        argv.push_back(argument.data());
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse_command_line(static_cast<int>(argv.size()), argv.data()), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The expected text comes from the same reader and printer, which have their own tests above.
    // What counts here is that not one byte stands before or after it.
    EXPECT_EQ(out, keys_text(read_keys_text("left = J, K").table));

    write(path, "left = Jj\n");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The file is read anew at each call, so the bad line is noticed. The result is still 0, and
    // stdout holds the default table, a valid keys file even if it is redirected into one.
    EXPECT_EQ(parse_command_line(static_cast<int>(argv.size()), argv.data()), 0);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Keys file " + path + ", line 1: unknown key \"Jj\". The default keys are in effect.\n");
    EXPECT_EQ(out, keys_text(default_key_table()));
}

} // namespace
