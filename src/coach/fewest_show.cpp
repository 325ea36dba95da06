// The fewest commands of the block locked last, shown as a ghost: found from where the block came
// in (the rules rebuilt there for a moment), then played a command at a time over the playfield
// as it was then. Nothing of it enters the game.
#include "coach/coach_state.h"

#include <algorithm>

namespace {

struct fewest_show {
    bool running = false;
    std::array<int32_t, grid_width * grid_height> stack{};
    std::vector<solve::piece> steps; // the block as it came in, then after each command
    size_t step = 0;
    int32_t frames = 0; // frames shown at this step
};

fewest_show show;

constexpr int32_t last_step_lasts = 4; // the lock stays in view this many steps' time

block block_of_piece(const solve::piece& p)
{
    block b{};
    for (const auto& [row, column] : solve::shape_of(p.type, p.turns).cells) {
        b.cells[row * max_block_width + column] = 1;
    }
    const block_type_info& type = block_types[p.type];
    b.color = type.color;
    b.width = type.width;
    b.id = type.id;
    b.x = p.x;
    b.y = p.y;
    return b;
}

} // namespace

void end_fewest_show()
{
    show.running = false;
}

void coach_show_fewest()
{
    if (!coach_is_on()) {
        return;
    }
    const coached_lock* lock = coach_last_lock();
    if (lock == nullptr) {
        say("Nothing to show: no lock to show the fewest for.");
        coach_now.news.refused = true;
        return;
    }
    const std::string named = "Lock " + std::to_string(lock->number) + " (" + lock->letter() + ")";
    if (lock->extra() == 0) {
        say(named + " took the fewest commands, " + std::to_string(lock->used) + ": nothing to show.");
        coach_now.news.refused = true;
        return;
    }
    solve::way way;
    look_back_at(lock->came_in, [&] {
        way = solve::fewest_way(solve::field_of_grid(), solve::piece_of_block(main_block), solve::cells_of(lock->at));
        std::copy(grid, grid + grid_width * grid_height, show.stack.begin());
        show.steps.assign(1, solve::piece_of_block(main_block));
    });
    if (way.commands.empty()) {
        say(named + ": no way to lock it there was found.");
        return;
    }
    show.steps.insert(show.steps.end(), way.pieces.begin(), way.pieces.end());
    show.step = 0;
    show.frames = 0;
    show.running = true;
    say("The fewest for " + named + ": " + std::to_string(way.commands.size()) + " commands, " + way.commands +
        " (it took " + std::to_string(lock->used) + ").");
}

bool coach_show_frame(int32_t frames_per_command, coach_show_picture* picture)
{
    if (!show.running) {
        return false;
    }
    picture->stack = show.stack;
    picture->ghost = block_of_piece(show.steps[show.step]);
    const bool last = show.step + 1 == show.steps.size();
    if (++show.frames >= frames_per_command * (last ? last_step_lasts : 1)) {
        show.frames = 0;
        if (last) {
            show.running = false; // the game goes on where it was
        } else {
            show.step++;
        }
    }
    return true;
}
