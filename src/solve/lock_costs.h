// What a lock cost: the commands that moved or turned the block (W A S D X Z, the locking S
// included) since it came into play, and the fewest that lock the same cells from there. A block
// comes into play when it spawns and when a hold brings it in (the list of commands,
// input/commands.h, says which commands move the block and which bring one in).
//
// A watch follows a replay byte by byte through the rules: call before_byte and after_byte
// around each byte carried out.
#pragma once

#include "game/game.h"
#include "solve/placements.h"

#include <cstdint>

namespace solve {

struct lock_cost {
    int32_t used = 0;
    int32_t fewest = 0;
    piece at; // where the block stood when the move down locked it
};

class lock_cost_watch {
public:
    void start(); // the block in play has just come in (the game's first spawn, or a seek)
    void before_byte();
    // True when the byte carried out locked a block; *cost then says what that lock cost.
    bool after_byte(unsigned char byte, lock_cost* cost);
    // move_count when the block in play came in, as start() saw it.
    int32_t came_in_at() const { return came_in_count_; }

private:
    block came_in_{}; // the block in play as it came in
    int32_t came_in_count_ = 0;
    field field_;    // the playfield then, which stays until the lock
    block before_{}; // the block before the byte: where it stands when a move down locks it
    int32_t count_before_ = 0;
    int32_t locks_before_ = 0;
    int32_t used_ = 0;
};

} // namespace solve
