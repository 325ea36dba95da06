// Morvat Quob in a web page: the game (app/page_game.h), or the viewer when the page gives
// "-view" first (view.html): one download, cached by the browser for both pages, instead of two
// programs that are mostly the same drawing code.
//
// And the edge to the page, whole (common/page_edge.h): every function the page calls, each a
// call into the layer that does the work, and every hook by which the program calls the page.
// The page's Keys dialog works on the keys in effect through the keys file's own code
// (controls/keys_for_page.h): the text it keeps, imports and exports is a keys file.
#include "app/app.h"
#include "app/page_game.h"
#include "coach/coach.h"
#include "common/page_edge.h"
#include "controls/keys.h"
#include "controls/keys_for_page.h"
#include "controls/keys_text.h"
#include "platform/sound_device.h"
#include "solve/puzzle_check.h"
#include "studio/log_index.h"
#include "view/viewer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <emscripten.h>
#include <string>
#include <utility>

namespace {

// A text the page reads at once (each call replaces the last).
const char* for_page(std::string text)
{
    static std::string kept;
    kept = std::move(text);
    return kept.c_str();
}

solve::puzzle_check editor_check; // the editor's worker's one check

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "-view") == 0) {
        argv[1] = argv[0];
        view_other_key = handle_sound_key;
        return view_main(argc - 1, argv + 1);
    }
    int exit_status = 0;
    if (!start_program(argc, argv, &exit_status)) {
        std::printf("The game cannot start here (status %d).\n", exit_status);
        std::fflush(stdout);
        return exit_status;
    }
    start_page_game();
    return 0;
}

// ---------------------------------------------------------------- what the page calls

EMSCRIPTEN_KEEPALIVE void morvat_end_game()
{
    end_page_game();
}

EMSCRIPTEN_KEEPALIVE void morvat_take_waiting_keys()
{
    take_page_waiting_keys();
}

EMSCRIPTEN_KEEPALIVE void morvat_new_game()
{
    new_page_game();
}

EMSCRIPTEN_KEEPALIVE void morvat_press_key(const char* name)
{
    press_key_named(name);
}

EMSCRIPTEN_KEEPALIVE const char* morvat_game_status()
{
    return page_game_status();
}

EMSCRIPTEN_KEEPALIVE const char* morvat_puzzle_state()
{
    return for_page(puzzle_state_json());
}

EMSCRIPTEN_KEEPALIVE const char* morvat_check_begin(const char* puzzle_text, const char* start_cells)
{
    return for_page(editor_check.begin(puzzle_text, start_cells));
}

EMSCRIPTEN_KEEPALIVE const char* morvat_check_step(double ms)
{
    const auto slice =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double, std::milli>(ms));
    return for_page(solve::check_report_json(editor_check.step(slice)));
}

EMSCRIPTEN_KEEPALIVE void morvat_check_stop()
{
    editor_check.stop();
}

EMSCRIPTEN_KEEPALIVE const char* morvat_game_figures()
{
    return page_game_figures();
}

EMSCRIPTEN_KEEPALIVE int32_t morvat_drop_moves()
{
    return page_drop_moves();
}

EMSCRIPTEN_KEEPALIVE void morvat_set_replay_commands(int32_t commands)
{
    set_replay_commands_a_frame(commands);
}

EMSCRIPTEN_KEEPALIVE void morvat_use_touch_prompt(int32_t touch)
{
    prompt_for_touch(touch != 0);
}

EMSCRIPTEN_KEEPALIVE void morvat_hold_keys(int32_t held)
{
    hold_keys_for_page(held != 0);
}

EMSCRIPTEN_KEEPALIVE const char* morvat_pressed_key()
{
    return for_page(pressed_key_name());
}

EMSCRIPTEN_KEEPALIVE const char* morvat_bind_pressed_key(const char* command)
{
    return for_page(bind_pressed_key(command));
}

EMSCRIPTEN_KEEPALIVE const char* morvat_use_keys_text(const char* text)
{
    const keys_reading reading = use_keys_text(text);
    return for_page(reading.line != 0 ? "line " + std::to_string(reading.line) + ": " + reading.problem : "");
}

EMSCRIPTEN_KEEPALIVE const char* morvat_keys_text()
{
    return for_page(keys_text(keys_in_effect));
}

EMSCRIPTEN_KEEPALIVE const char* morvat_keys_json()
{
    return for_page(commands_json(keys_in_effect));
}

EMSCRIPTEN_KEEPALIVE int32_t morvat_start_sound()
{
    return open_sound_device();
}

EMSCRIPTEN_KEEPALIVE int32_t morvat_mix_sound(int32_t count)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(mix_page_sound(count)));
}

EMSCRIPTEN_KEEPALIVE void morvat_set_sound(int32_t volume, int32_t muted)
{
    set_sound(volume, muted);
}

EMSCRIPTEN_KEEPALIVE double morvat_sound_heard()
{
    return static_cast<double>(sound_samples_heard());
}

EMSCRIPTEN_KEEPALIVE void morvat_set_strict(int32_t strict, int32_t allowed)
{
    set_strict_practice(strict != 0, allowed);
}

EMSCRIPTEN_KEEPALIVE double morvat_view_position()
{
    return static_cast<double>(log_position);
}

// Positions outside the log are the page's to refuse; here they are kept to the log.
EMSCRIPTEN_KEEPALIVE void morvat_view_go_to(double position)
{
    const double end = static_cast<double>(log_bytes.size());
    seek_log_position(static_cast<int64_t>(position < 0 ? 0 : position > end ? end : position));
}

EMSCRIPTEN_KEEPALIVE const char* morvat_view_status()
{
    return view_status_line();
}

// ---------------------------------------------------------------- what the program calls in the page

EM_JS(void, page_frame_done, (double work_ms), {
    if (Module.onFrame) {
        Module.onFrame(work_ms);
    }
});

EM_JS(void, page_game_over, (), {
    if (Module.onGameOver) {
        Module.onGameOver();
    }
});

EM_JS(void, page_replay_done, (), {
    if (Module.onReplayDone) {
        Module.onReplayDone();
    }
});

EM_JS(void, page_play_on, (double position), {
    if (Module.onPlayOn) {
        Module.onPlayOn(position);
    }
});

EM_JS(void, page_branch, (const char* log, int32_t length, double position), {
    if (Module.onBranch) {
        Module.onBranch(HEAPU8.slice(log, log + length), position);
    }
});

EM_JS(void, page_coach, (const char* json), {
    if (Module.onCoach) {
        Module.onCoach(JSON.parse(UTF8ToString(json)));
    }
});

EM_JS(void, page_sound, (int32_t volume, int32_t muted), {
    if (Module.onSound) {
        Module.onSound(volume, !!muted);
    }
});

EM_JS(void, page_journal_begin, (), {
    if (Module.journal) {
        Module.journal.begin();
    }
});

EM_JS(void, page_journal_cut, (int32_t length), {
    if (Module.journal) {
        Module.journal.cut(length);
    }
});

EM_JS(void, page_journal_append, (const char* chars, int32_t count), {
    if (Module.journal) {
        Module.journal.append(HEAPU8.subarray(chars, chars + count));
    }
});

EM_JS(void, page_journal_end, (int32_t move_log_saved), {
    if (Module.journal) {
        Module.journal.end(move_log_saved);
    }
});
