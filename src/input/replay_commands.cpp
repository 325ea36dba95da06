// What each byte of a move log file does when it is replayed.
#include "game/game.h"
#include "input/input.h"

namespace {

struct replay_table {
    command_action action[256] = {};
    constexpr replay_table()
    {
        set('W', move_up);
        set('S', move_down);
        set('A', move_left);
        set('D', move_right);
        set('Z', rotate_left);
        set('X', rotate_right);
        set('C', hold_current_block);
    }
    constexpr void set(char byte, command_action what)
    {
        action[static_cast<unsigned char>(byte)] = what;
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
