// What each byte of the move log does, for the replay and for the keys that share it: the
// list of commands' operations on replay, indexed by byte.
#include "game/game.h"
#include "input/input.h"

// Markers do nothing to the game: they only enter the log.
void record_marker()
{
    record_move(move_id);
}

namespace {

// The commands of the move log, and nothing else, are commands on replay; every other byte
// is passed over.
struct action_by_byte {
    command_action action[256] = {};
    constexpr action_by_byte()
    {
        for (const command_info& command : game_commands) {
            if (command.logged()) {
                action[static_cast<unsigned char>(command.character)] = command.on_replay;
            }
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
