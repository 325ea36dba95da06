// What each byte of a move log file does when it is replayed.
#include "game/game.h"
#include "input/input.h"

namespace {

struct replay_table {
    command_action action[256] = {};
    constexpr replay_table()
    {
        action['W'] = move_up;
        action['S'] = move_down;
        action['A'] = move_left;
        action['D'] = move_right;
        action['Z'] = rotate_left;
        action['X'] = rotate_right;
        action['C'] = hold_current_block;
    }
};

constexpr replay_table replay_actions;

} // namespace

command_action replayed_command(unsigned char byte)
{
    return replay_actions.action[byte];
}

void carry_out_replayed_byte(unsigned char byte)
{
    move_id = static_cast<char>(byte);
    if (command_action action = replay_actions.action[byte]) {
        action();
    } else if (byte == '[' || byte == ']') {
        record_move(move_id);
    }
}
