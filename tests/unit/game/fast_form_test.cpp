// The rules on their row masks against the rules in their plain form: the same random games,
// command by command, through both, must leave the same state, record the same characters and
// keep the fast form true to the state. The plain form here is the rules as written cell by
// cell: every collision tests the 16 cells of the matrix, every lock scans all 200 cells.
#include "game/game.h"
#include "input/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

namespace {

// ---------------------------------------------------------------- the plain rules

struct plain_rules {
    game_snapshot g;        // the state as the plain rules leave it
    char last_recorded = 0; // the last character they recorded

    int32_t cell(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= grid_width || y >= grid_height) {
            return 1;
        }
        return g.grid[x + y * grid_width];
    }

    bool blocked() const
    {
        for (int32_t r = 0; r < max_block_width; r++) {
            for (int32_t c = 0; c < max_block_width; c++) {
                if (g.main_block.cells[r * max_block_width + c] != 0 &&
                    cell(g.main_block.x + c, g.main_block.y + r) != 0) {
                    return true;
                }
            }
        }
        return false;
    }

    // The state of the rules as it is now, after an operation that these do not repeat.
    void take_over_the_rules()
    {
        g = take_game_snapshot();
        last_recorded = move_count > 0 ? move_log_at(move_count - 1) : 0;
    }

    void record(char c)
    {
        g.move_count++;
        last_recorded = c;
    }

    int32_t collides(char c)
    {
        if (blocked()) {
            return 1;
        }
        record(c);
        return 0;
    }

    void spawn()
    {
        const block_type_info& type = block_types[g.block_type];
        g.main_block.color = type.color;
        g.main_block.width = type.width;
        g.main_block.id = type.id;
        std::copy_n(&block_shapes[g.block_type * block_cell_count], block_cell_count, g.main_block.cells);
        g.main_block.x = (grid_width - type.width) / 2;
        g.main_block.y = 0;
        g.main_block.spawn_x = g.main_block.x;
        g.main_block.spawn_y = 0;
    }

    void next_type()
    {
        if (g.block_type_count != 1) {
            g.block_type = (g.block_type + 1) % g.block_type_count;
        }
    }

    int32_t row_count(int32_t y) const
    {
        return static_cast<int32_t>(
            std::count_if(&g.grid[y * grid_width], &g.grid[(y + 1) * grid_width], [](int32_t v) { return v != 0; }));
    }

    void lock()
    {
        for (int32_t r = 0; r < max_block_width; r++) {
            for (int32_t c = 0; c < max_block_width; c++) {
                if (g.main_block.cells[r * max_block_width + c] != 0) {
                    g.grid[(g.main_block.x + c) + (g.main_block.y + r) * grid_width] = g.main_block.color;
                }
            }
        }
        g.blocks_locked++;
        g.lines_cleared = 0;
        for (int32_t y = grid_height - 1; y >= 0; y--) {
            if (row_count(y) == grid_width) {
                std::fill_n(&g.grid[y * grid_width], grid_width, 0);
                g.lines_cleared++;
            }
        }
        g.lines_cleared_total += g.lines_cleared;
        g.combo = g.lines_cleared != 0 ? g.combo + 1 : 0;
        if (g.lines_cleared != 0) {
            static constexpr int32_t points[5][2][2] = {
                {{0, 0}, {0, 0}},           {{100, 100}, {800, 1200}},  {{300, 300}, {1200, 1800}},
                {{500, 500}, {1600, 2400}}, {{800, 1200}, {800, 1200}},
            };
            const int32_t bonus = g.lines_cleared == 4 || g.last_move_spin == 1;
            g.score += points[g.lines_cleared][bonus][g.back_to_back > 0];
            g.back_to_back = bonus ? g.back_to_back + 1 : 0;
            g.lines_cleared_last = g.lines_cleared;
        }
        if (g.lines_cleared_last > 0) {
            for (int32_t y = grid_height - 1; y >= 0; y--) { // each empty row takes the next row above that is not
                if (row_count(y) != 0) {
                    continue;
                }
                for (int32_t above = y - 1; above >= 0; above--) {
                    if (row_count(above) != 0) {
                        std::copy_n(&g.grid[above * grid_width], grid_width, &g.grid[y * grid_width]);
                        std::fill_n(&g.grid[above * grid_width], grid_width, 0);
                        break;
                    }
                }
            }
        }
        next_type();
        spawn();
    }

    bool shift(int32_t dx, int32_t dy, char c)
    {
        g.temp_block = g.main_block;
        g.main_block.x += dx;
        g.main_block.y += dy;
        g.last_move_fail = collides(c);
        if (g.last_move_fail) {
            g.main_block = g.temp_block;
        }
        return g.last_move_fail == 0;
    }

    void kick(int32_t dx, char c)
    {
        if (g.main_block.id != 'T') {
            return;
        }
        const int32_t x0 = g.main_block.x;
        const int32_t y0 = g.main_block.y;
        for (int32_t down = 1; down <= 2 && g.last_move_fail; down++) {
            g.main_block.x = x0 + dx;
            g.main_block.y = y0 + down;
            g.last_move_fail = collides(c);
        }
    }

    void turn(bool clockwise, char c)
    {
        g.temp_block = g.main_block;
        turn_square_cells(g.temp_block.cells, g.main_block.cells, g.main_block.width, clockwise);
        g.last_move_fail = collides(c);
        if (g.last_move_fail) {
            kick(clockwise ? -1 : 1, c);
        }
        if (g.last_move_fail) {
            g.main_block = g.temp_block;
        } else {
            g.last_move_spin = 1;
        }
    }

    void hold(char c)
    {
        if (g.hold_used == 0) {
            g.hold_block = g.main_block;
            next_type();
            spawn();
            g.hold_used = 1;
        } else {
            g.temp_block = g.hold_block;
            g.hold_block = g.main_block;
            g.main_block = g.temp_block;
            g.main_block.x = g.main_block.spawn_x;
            g.main_block.y = g.main_block.spawn_y;
        }
        record(c);
    }

    void carry_out(char c)
    {
        g.move_id = c;
        switch (c) {
        case 'S':
            if (!shift(0, 1, c)) {
                lock();
                record(c);
            }
            g.last_move_fail = 0;
            break;
        case 'W':
        case 'A':
        case 'D':
            if (shift(c == 'A' ? -1 : c == 'D' ? 1 : 0, c == 'W' ? -1 : 0, c)) {
                g.last_move_spin = 0;
            }
            break;
        case 'X':
        case 'Z':
            turn(c == 'X', c);
            break;
        case 'C':
            hold(c);
            break;
        case '[':
        case ']':
            record(c);
            break;
        default:
            break;
        }
    }
};

// The variables whose plain and fast values differ, "" when none. The cells beyond the
// playfield are written by neither and compared at the end of a game only.
std::string differences_from(const plain_rules& plain, bool whole_grid)
{
    std::ostringstream out;
#define COMPARE_ONE(type, name, start)                                                \
    if (std::string_view(#name) != "grid" && !same_state_value(plain.g.name, name)) { \
        out << #name << ' ';                                                          \
    }
    GAME_STATE_VARIABLES(COMPARE_ONE)
#undef COMPARE_ONE
    const int32_t cells = whole_grid ? grid_capacity : grid_width * grid_height;
    if (!std::equal(plain.g.grid, plain.g.grid + cells, grid)) {
        out << "grid ";
    }
    if (move_count > 0 && plain.last_recorded != move_log_at(move_count - 1)) {
        out << "the last recorded character ";
    }
    if (!fast_form_matches()) {
        out << "the fast form ";
    }
    return out.str();
}

// ---------------------------------------------------------------- random games

// A stack of random rows as a tool might write it, with the rules told afterwards: empty rows
// between filled ones, rows with a hole in the same column (a well that blocks dropped into it
// clear), rows with holes anywhere. No row is full, so that no lock can clear more than the
// four rows a block reaches.
int32_t write_random_stack(std::mt19937& random, plain_rules* plain)
{
    const int32_t top = static_cast<int32_t>(random() % grid_height);
    const int32_t well = static_cast<int32_t>(random() % grid_width);
    for (int32_t y = 0; y < grid_height; y++) {
        int32_t* row = &grid[y * grid_width];
        for (int32_t x = 0; x < grid_width; x++) {
            row[x] = block_types[random() % block_type_total].color;
        }
        const uint32_t kind = random() % 8;
        if (y < top || kind == 0) {
            std::fill_n(row, grid_width, 0);
        } else if (kind < 6) {
            row[well] = 0;
        } else {
            for (uint32_t hole = 0; hole <= random() % 5; hole++) {
                row[random() % grid_width] = 0;
            }
        }
    }
    std::copy_n(grid, grid_width * grid_height, plain->g.grid);
    rebuild_fast_form();
    return well;
}

// The next commands: one at random, or a block dropped from where it is after a few turns and
// moves aside, as players place blocks, often over the well.
std::string random_commands(std::mt19937& random, int32_t well)
{
    static constexpr char weighted[] = "SSSSWAADDXZC[";
    if (random() % 2 == 0) {
        return std::string(1, weighted[random() % (sizeof weighted - 1)]);
    }
    const int32_t aside = random() % 2 == 0 ? well - main_block.x - static_cast<int32_t>(random() % 4)
                                            : static_cast<int32_t>(random() % 11) - 5;
    return std::string(random() % 4, 'X') + std::string(static_cast<size_t>(std::abs(aside)), aside < 0 ? 'A' : 'D') +
           std::string(grid_height + 2, 'S');
}

struct game_mode {
    const char* option;
    int32_t commands;
};

TEST(FastForm, MillionsOfRandomCommandsLeaveWhatThePlainRulesLeave)
{
    const game_mode modes[] = {{"", 1'200'000}, {"-tgirl", 400'000}, {"-longboi", 400'000}};
    for (const game_mode& mode : modes) {
        SCOPED_TRACE(mode.option);
        std::mt19937 random(35);
        reset_game_state();
        rules_messages = 0;
        apply_block_option(mode.option);
        spawn_block();
        plain_rules plain{take_game_snapshot()};
        game_snapshot kept = plain.g;
        std::string failure;
        std::string commands;
        int32_t well = 0;
        int32_t clearing_locks = 0;
        int32_t multiple_clears = 0;
        for (int32_t step = 0; step < mode.commands && failure.empty(); step++) {
            const uint32_t roll = random() % 10000;
            std::string what;
            if (roll < 100) {
                what = "a stack written directly";
                well = write_random_stack(random, &plain);
            } else if (roll < 104) {
                what = roll < 102 ? "a save" : "a load";
                save_index = plain.g.save_index = static_cast<int32_t>(random() % 2);
                roll < 102 ? save_game_state() : load_game_state();
                plain.take_over_the_rules(); // the slots are not the fast form's
            } else if (roll < 107) {
                what = roll < 105 ? "a snapshot taken" : "a snapshot restored";
                roll < 105 ? void(kept = take_game_snapshot()) : restore_game_snapshot(kept);
                plain.take_over_the_rules();
            } else {
                if (commands.empty()) {
                    commands = random_commands(random, well);
                    std::reverse(commands.begin(), commands.end()); // taken from the back
                }
                const char command = commands.back();
                commands.pop_back();
                what = std::string("command ") + command;
                const int32_t locked = blocks_locked;
                carry_out_replayed_byte(static_cast<unsigned char>(command));
                plain.carry_out(command);
                clearing_locks += blocks_locked != locked && lines_cleared > 0;
                multiple_clears += blocks_locked != locked && lines_cleared > 1;
            }
            const std::string differ = differences_from(plain, false);
            if (!differ.empty()) {
                failure = "step " + std::to_string(step) + ", " + what + ": " + differ;
            }
        }
        if (failure.empty()) {
            failure = differences_from(plain, true);
        }
        EXPECT_EQ(failure, "");
        // The games cleared rows often enough for the clears and the compaction to be tested.
        EXPECT_GT(clearing_locks, mode.commands / 4000) << "locks that cleared rows";
        EXPECT_GT(multiple_clears, mode.commands / 40000) << "locks that cleared two rows or more";
    }
}

// The collision test on the masks, for shapes of any cells at places far outside the playfield
// too, against the cell by cell test.
TEST(FastForm, CollisionTestAgreesEverywhereForAnyShape)
{
    std::mt19937 random(7);
    int32_t blocked = 0;
    for (int round = 0; round < 300; round++) {
        reset_game_state();
        for (int32_t i = 0; i < grid_width * grid_height; i++) {
            grid[i] = random() % 4 == 0 ? 0xFF0000 : 0;
        }
        const uint32_t pattern = round < 4 ? (round == 0 ? 0 : 1u << (round * 5)) : static_cast<uint32_t>(random());
        for (int32_t i = 0; i < block_cell_count; i++) {
            main_block.cells[i] = static_cast<int32_t>(pattern >> i & 1);
        }
        rebuild_fast_form();
        plain_rules plain{take_game_snapshot()};
        for (int32_t y = -9; y < grid_height + 9; y++) {
            for (int32_t x = -9; x < grid_width + 9; x++) {
                main_block.x = plain.g.main_block.x = x;
                main_block.y = plain.g.main_block.y = y;
                ASSERT_EQ(block_position_blocked() != 0, plain.blocked())
                    << "cells " << std::hex << pattern << std::dec << " at " << x << "," << y;
                blocked += plain.blocked();
            }
        }
    }
    EXPECT_GT(blocked, 0);
}

} // namespace
