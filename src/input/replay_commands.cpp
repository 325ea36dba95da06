// What each command character of the move log does, for the replay and for the keys that
// share it.
#include "game/game.h"
#include "input/input.h"

namespace {

// Markers do nothing to the game: they only enter the log.
void record_marker()
{
    record_move(move_id);
}

struct logged_command {
    char id;
    command_action action;
};

// The nine characters that enter a move log, and nothing else, are commands on replay.
constexpr logged_command logged_commands[] = {
    {'W', move_up},      {'S', move_down},          {'A', move_left},     {'D', move_right},    {'Z', rotate_left},
    {'X', rotate_right}, {'C', hold_current_block}, {'[', record_marker}, {']', record_marker},
};

// The same table indexed by byte, so a replay looks each byte up at once.
struct action_by_byte {
    command_action action[256] = {};
    constexpr action_by_byte()
    {
        for (const logged_command& command : logged_commands) {
            action[static_cast<unsigned char>(command.id)] = command.action;
        }
    }
};

constexpr action_by_byte actions_by_byte;

} // namespace

command_action logged_command_action(unsigned char id)
{
    return actions_by_byte.action[id];
}

void carry_out_logged_command()
{
    if (command_action action = actions_by_byte.action[static_cast<unsigned char>(move_id)]) {
        action();
    }
}

void carry_out_replayed_byte(unsigned char byte)
{
    move_id = static_cast<char>(byte);
    if (command_action action = actions_by_byte.action[byte]) {
        action();
    }
}

void carry_out_replayed_bytes(const unsigned char* bytes, size_t count)
{
#pragma GCC unroll 4
    for (size_t i = 0; i < count; i++) {
        carry_out_replayed_byte(bytes[i]);
    }
}
