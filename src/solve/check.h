// The rules themselves, from a new game or a snapshot: every answer of a search is carried out
// by them before it is given, and the tests check answers the same way.
#pragma once

#include "game/game.h"
#include "solve/target.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace solve {

// Resets the rules to a new game of the block options, its first block spawned.
void start_new_game(int32_t block_type, int32_t type_count);
// Carries out bytes as a replay does.
void carry_out_bytes(const char* bytes, size_t count);
// Both: a new game, then `bytes`.
void replay_from_new_game(int32_t block_type, int32_t type_count, const std::string& bytes);

// The rules put back to `start`, then `answer` carried out byte by byte. Returns "" when the last
// byte of `answer` locked a block onto an otherwise empty playfield, no more than max_blocks
// blocks locked during `answer` and every byte of it took effect; else what went wrong.
std::string check_perfect_clear(const game_snapshot& start, const std::string& answer, int max_blocks);
// Where the rules' playfield is not as the target has it ("row 20 column 3 is T, the target has
// I"), or "" where it is.
std::string difference_from_target(const target_stack& target);
// The same for a stack built from a new game: every cell as the target has it.
std::string check_build(int32_t block_type, int32_t type_count, const std::string& answer, const target_stack& target);

} // namespace solve
