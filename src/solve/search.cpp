// The turn-by-turn searches: the depth-first frames, the tasks the threads share, slices of
// time, and the answers as bytes.
#include "solve/search.h"

#include "input/commands.h"

#include "solve/bounds.h"
#include "solve/memo.h"
#include "solve/prunes.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace solve {

namespace {

// ---------------------------------------------------------------- what the threads share

// A turn of an answer: the holds (0, 1 or 2 C) and the cells its placement locks.
struct turn_taken {
    int8_t holds = 0;
    cells locked;
};

using turn_path = std::vector<turn_taken>;

// The first turns of the search, dealt out to the threads: from `p`, `left` blocks to go.
struct task {
    position p;
    int left = 0;
    int bytes = 0;
    turn_path path;
};

struct found_answer {
    int bytes = 0;
    turn_path path;
};

using clock_type = std::chrono::steady_clock;

} // namespace

// One search's shared state: its goal, the answers, the tasks of the count of blocks being
// searched, the positions already searched; each thread has a worker of its own.
struct search_run::state {
    class worker;

    position from;
    goal_facts aim;
    search_settings settings;
    clock_type::time_point started = clock_type::now();
    std::unique_ptr<memo_table> memo; // none when several answers are wanted: see docs/solver.md
    bool with_kinds = false;
    bool with_rows = false; // the rows cleared tell positions apart (counts_rows)

    std::mutex answers_lock;
    std::vector<found_answer> answers;     // the best ones so far, fewest bytes first
    std::atomic<int> threshold{INT32_MAX}; // a branch that cannot get below this is cut
    double first_found = -1;
    int first_bytes = 0;

    std::atomic<bool> halted{false};                        // out of time or stopped
    search_outcome halted_as = search_outcome::out_of_time; // written once, by the thread that halts
    std::atomic<int64_t> placements{0};
    clock_type::time_point last_progress = clock_type::now(); // first thread only

    int blocks = 0; // the count of blocks searched now; 0 before the first
    int deepest_done = 0;
    bool over = false;
    std::vector<task> tasks;
    std::atomic<size_t> next_task{0};
    std::vector<std::unique_ptr<worker>> workers;

    void record(const turn_path& path, int depth, int bytes);
    bool should_stop(clock_type::time_point slice_end, bool first_thread);
    void start_count(int count);
    bool next_count();
};

namespace {
using shared = search_run::state;
} // namespace

// One thread's depth-first search through the turns of the tasks it takes.
class search_run::state::worker {
public:
    explicit worker(shared* s) : s_(s), frames_(static_cast<size_t>(s->settings.max_blocks) + 1) {}

    // Makes the tasks of the count of blocks: the turns down to `split_depth` are searched
    // here, and every position reached there becomes a task.
    void deal_tasks(int count, int split_depth);
    // Takes tasks and searches them until none is left (true), or until it must stop or the
    // slice ends (false; a later call goes on where it was).
    bool work(clock_type::time_point slice_end);

private:
    struct choice {
        cells locked;
        int16_t commands;
        int8_t holds;
    };
    struct frame {
        position p;
        int left = 0;
        int bytes = 0;
        int rest = 0; // the bound of the bytes of the blocks after this one
        std::vector<choice> choices;
        size_t next = 0;
    };

    bool push(const position& p, int left, int bytes, int depth);
    void lowest_first(std::vector<choice>* choices);
    bool descend(clock_type::time_point slice_end);

    shared* s_;
    std::vector<frame> frames_;
    turn_path path_;
    int depth_ = -1;         // the frame being searched; -1 between tasks
    int base_depth_ = 0;     // the depth of the task's first frame
    int split_depth_ = -1;   // while dealing tasks: the depth that becomes a task
    int64_t placements_ = 0; // not yet added to the shared count
    uint32_t steps_ = 0;
    placement_cache cache_;
    cover_memo cover_;
    std::vector<choice> sorted_; // lowest_first's scratch
};

// Sets up the frame of a turn at `depth`: false when the position is not worth searching.
bool search_run::state::worker::push(const position& p, int left, int bytes, int depth)
{
    const int cut_at = s_->threshold.load(std::memory_order_relaxed);
    // On a stack that stands on the floor, a block with a cell above the lowest top row would
    // leave more filled rows than the remaining cells can clear (see worth_going_on).
    const int lowest_top = lowest_top_row(s_->aim, p, left);
    const bytes_bounds bounds = bounds_of(s_->aim, p, left, lowest_top, s_->settings.hold, &cover_);
    if (bounds.all >= no_cover || bytes + bounds.all >= cut_at) {
        return false; // no answer from here, or none that beats the best so far
    }
    if (s_->memo) {
        uint64_t key[most_key_words];
        key_of(p, s_->with_kinds, s_->with_rows, key);
        if (s_->memo->seen_at_no_more(key, left, bytes)) {
            return false;
        }
    }
    frame& fr = frames_[static_cast<size_t>(depth)];
    fr.p = p;
    fr.left = left;
    fr.bytes = bytes;
    fr.rest = bounds.after_this;
    fr.next = 0;
    fr.choices.clear();
    const int budget = cut_at - bytes - fr.rest;
    auto consider = [&](int holds) {
        const position held = after_holds(p, holds);
        for (const placed& pl : cache_.placements_of(held.f, held.active, s_->settings.moves, lowest_top)) {
            if (holds + pl.commands < budget && placement_allowed(s_->aim, held.f, held.active.type, pl.locked)) {
                fr.choices.push_back({pl.locked, pl.commands, static_cast<int8_t>(holds)});
            }
        }
    };
    consider(0);
    if (s_->settings.hold) {
        // Holding that only brings back the same block at the same place gains nothing.
        if (!(after_hold(p).active == p.active)) {
            consider(1);
        }
        if (can_hold_twice(p, s_->settings.hold)) {
            consider(2);
        }
    }
    lowest_first(&fr.choices);
    return true;
}

// The lowest placements first, the cheapest first among those as low: perfect clears and stacks
// fill from the bottom, and an early answer bounds the rest of the search. A count of each top
// row, then each row's few choices in order of bytes.
void search_run::state::worker::lowest_first(std::vector<choice>* choices)
{
    constexpr int rows = grid_height + max_block_width; // tops from -4 on
    std::array<int, rows + 1> starts{};
    for (const choice& c : *choices) {
        starts[static_cast<size_t>(grid_height - 1 - c.locked.top + 1)]++;
    }
    for (int i = 1; i <= rows; i++) {
        starts[static_cast<size_t>(i)] += starts[static_cast<size_t>(i - 1)];
    }
    sorted_.resize(choices->size());
    for (const choice& c : *choices) {
        sorted_[static_cast<size_t>(starts[static_cast<size_t>(grid_height - 1 - c.locked.top)]++)] = c;
    }
    auto bytes = [](const choice& c) { return c.holds + c.commands; };
    for (size_t i = 1; i < sorted_.size(); i++) {
        const choice c = sorted_[i];
        size_t j = i;
        for (; j > 0 && sorted_[j - 1].locked.top == c.locked.top && bytes(sorted_[j - 1]) > bytes(c); j--) {
            sorted_[j] = sorted_[j - 1];
        }
        sorted_[j] = c;
    }
    choices->swap(sorted_);
}

// Goes on through the frames from depth_ down to base_depth_; false when it must stop first.
bool search_run::state::worker::descend(clock_type::time_point slice_end)
{
    while (depth_ >= base_depth_) {
        if ((++steps_ & 1023) == 0) {
            s_->placements += placements_;
            placements_ = 0;
            if (s_->should_stop(slice_end, this == s_->workers.front().get())) {
                return false;
            }
        }
        frame& fr = frames_[static_cast<size_t>(depth_)];
        if (fr.next == fr.choices.size()) {
            depth_--;
            continue;
        }
        const choice c = fr.choices[fr.next++];
        const int spent = fr.bytes + c.holds + c.commands;
        if (spent + fr.rest >= s_->threshold.load(std::memory_order_relaxed)) {
            continue; // the threshold falls as answers come
        }
        placements_++;
        position next = after_holds(fr.p, c.holds);
        if (s_->with_kinds) {
            after_lock_keeping_kinds(&next, c.locked);
        } else {
            after_lock(&next, c.locked);
        }
        path_.resize(static_cast<size_t>(depth_) + 1);
        path_[static_cast<size_t>(depth_)] = {c.holds, c.locked};
        if (reached(s_->aim, next)) {
            s_->record(path_, depth_, spent);
            continue;
        }
        if (fr.left <= 1 || !worth_going_on(s_->aim, next, fr.left - 1, s_->settings.hold)) {
            continue;
        }
        if (depth_ + 1 == split_depth_) {
            s_->tasks.push_back({next, fr.left - 1, spent, path_});
        } else if (push(next, fr.left - 1, spent, depth_ + 1)) {
            depth_++;
        }
    }
    return true;
}

void search_run::state::worker::deal_tasks(int count, int split_depth)
{
    split_depth_ = split_depth;
    base_depth_ = 0;
    depth_ = -1;
    if (split_depth == 0) {
        s_->tasks.push_back({s_->from, count, 0, {}});
    } else if (push(s_->from, count, 0, 0)) {
        depth_ = 0;
        descend(clock_type::time_point::max());
    }
    s_->placements += placements_;
    placements_ = 0;
    split_depth_ = -1;
    depth_ = -1;
}

bool search_run::state::worker::work(clock_type::time_point slice_end)
{
    while (true) {
        if (depth_ < 0) {
            const size_t index = s_->next_task++;
            if (index >= s_->tasks.size()) {
                return true;
            }
            const task& t = s_->tasks[index];
            base_depth_ = static_cast<int>(t.path.size());
            path_ = t.path;
            if (push(t.p, t.left, t.bytes, base_depth_)) {
                depth_ = base_depth_;
            }
        }
        if (!descend(slice_end)) {
            return false;
        }
        depth_ = -1;
        s_->placements += placements_;
        placements_ = 0;
    }
}

// ---------------------------------------------------------------- the shared state

void search_run::state::record(const turn_path& path, int depth, int bytes)
{
    const std::lock_guard<std::mutex> hold_answers(answers_lock);
    const size_t wanted = static_cast<size_t>(std::max(settings.answers, 1));
    if (answers.size() == wanted && bytes >= answers.back().bytes) {
        return;
    }
    const bool better = answers.empty() || bytes < answers.front().bytes;
    if (first_found < 0) {
        first_found = std::chrono::duration<double>(clock_type::now() - started).count();
        first_bytes = bytes;
    }
    const found_answer found{bytes, turn_path(path.begin(), path.begin() + depth + 1)};
    answers.insert(std::upper_bound(answers.begin(), answers.end(), found,
                                    [](const found_answer& a, const found_answer& b) { return a.bytes < b.bytes; }),
                   found);
    if (answers.size() > wanted) {
        answers.pop_back();
    }
    if (answers.size() == wanted) {
        threshold = answers.back().bytes;
    }
    if (settings.found && better) {
        settings.found(depth + 1, bytes, std::chrono::duration<double>(clock_type::now() - started).count());
    }
}

// Checked now and then by every thread: the time limit, a stop from outside, the end of a slice,
// and (on the first thread) the progress.
bool search_run::state::should_stop(clock_type::time_point slice_end, bool first_thread)
{
    const auto now = clock_type::now();
    if (first_thread && settings.progress && now - last_progress >= std::chrono::milliseconds(250)) {
        last_progress = now;
        settings.progress(blocks, placements);
    }
    if (!halted) {
        const bool stopped = settings.stop != nullptr && settings.stop->load();
        const bool out_of_time = (settings.time_limit && now - started >= *settings.time_limit) ||
                                 (settings.placement_limit > 0 && placements >= settings.placement_limit);
        bool first = false;
        if ((stopped || out_of_time) && halted.compare_exchange_strong(first, true)) {
            halted_as = stopped ? search_outcome::stopped : search_outcome::out_of_time;
        }
    }
    return halted || now >= slice_end;
}

// The search of `count` blocks, its tasks dealt.
void search_run::state::start_count(int count)
{
    blocks = count;
    tasks.clear();
    next_task = 0;
    // Two turns make enough tasks for the threads to share the work evenly; the deeper frames
    // stay with the thread that takes the task. One thread takes the whole search as one task,
    // which a slice of time can start at once.
    const int split_depth = settings.threads > 1 ? std::min(2, count - 1) : 0;
    workers.front()->deal_tasks(count, split_depth);
}

// Starts the next count of blocks whose cells can add up; false when there is none up to the
// most blocks.
bool search_run::state::next_count()
{
    const int cells = from.f.cell_count();
    for (int count = blocks + 1; count <= settings.max_blocks; count++) {
        if (cells_add_up(aim, cells, count)) {
            start_count(count);
            return true;
        }
        deepest_done = count;
    }
    return false;
}

// ---------------------------------------------------------------- the run

search_run::search_run(const position& from, const search_goal& goal, const search_settings& settings)
    : state_(std::make_unique<state>())
{
    state& s = *state_;
    s.from = from;
    s.aim = facts_of(goal);
    s.settings = settings;
    s.settings.threads = std::max(1, settings.threads);
    s.with_kinds = keeps_kinds(s.aim);
    s.with_rows = counts_rows(s.aim);
    if (settings.answers <= 1 && settings.memo_bytes > 0) {
        s.memo =
            std::make_unique<memo_table>(settings.memo_bytes, core_key_words + (s.with_kinds ? kinds_key_words : 0));
    }
    for (int i = 0; i < s.settings.threads; i++) {
        s.workers.push_back(std::make_unique<state::worker>(&s));
    }
    if (reached_at_the_start(s.aim, from)) {
        s.answers.push_back({0, {}}); // the stack is there already: no block, no byte
        s.first_found = 0;
        s.over = true;
    } else if (!s.next_count()) {
        s.over = true;
    }
}

search_run::~search_run() = default;

bool search_run::run_for(clock_type::duration slice)
{
    state& s = *state_;
    const auto slice_end = clock_type::now() + slice;
    while (!s.over) {
        if (!s.workers.front()->work(slice_end)) {
            if (s.halted) {
                s.over = true;
            }
            return s.over;
        }
        s.deepest_done = s.blocks;
        if (!s.answers.empty() || !s.next_count()) {
            s.over = true;
        }
    }
    return true;
}

void search_run::run()
{
    state& s = *state_;
    while (!s.over) {
        std::vector<std::thread> helpers;
        for (size_t i = 1; i < s.workers.size(); i++) {
            helpers.emplace_back([&s, i] { s.workers[i]->work(clock_type::time_point::max()); });
        }
        const bool done = s.workers.front()->work(clock_type::time_point::max());
        for (std::thread& helper : helpers) {
            helper.join();
        }
        if (!done || s.halted) {
            s.over = true;
            break;
        }
        s.deepest_done = s.blocks;
        if (!s.answers.empty() || !s.next_count()) {
            s.over = true;
        }
    }
}

int search_run::blocks_searched() const
{
    return state_->blocks;
}

int64_t search_run::placements() const
{
    return state_->placements;
}

namespace {

// The bytes of a path of turns from `from`: the holds, then the commands to each placement.
std::string commands_of(const position& from, const turn_path& turns, move_set moves, bool with_kinds)
{
    std::string commands;
    position p = from;
    placement_generator generator;
    for (const turn_taken& turn : turns) {
        for (int i = 0; i < turn.holds; i++) {
            commands.push_back(command_character(command_hold));
            p = after_hold(p);
        }
        for (const placement& pl : generator.generate(p.f, p.active, moves)) {
            if (pl.locked == turn.locked) {
                commands += generator.commands_to(pl);
                break;
            }
        }
        if (with_kinds) {
            after_lock_keeping_kinds(&p, turn.locked);
        } else {
            after_lock(&p, turn.locked);
        }
    }
    return commands;
}

} // namespace

search_answer search_run::answer() const
{
    state& s = *state_;
    search_answer answer;
    {
        const std::lock_guard<std::mutex> hold_answers(s.answers_lock);
        for (const found_answer& found : s.answers) {
            answer.answers.push_back(commands_of(s.from, found.path, s.settings.moves, s.with_kinds));
        }
        answer.blocks = s.answers.empty() ? 0 : static_cast<int>(s.answers.front().path.size());
        answer.first_found = s.first_found;
        answer.first_bytes = s.first_bytes;
    }
    answer.placements = s.placements;
    answer.deepest_done = s.deepest_done;
    answer.working_on = s.blocks;
    if (s.halted) {
        answer.outcome = s.halted_as;
    } else if (!s.over) {
        answer.outcome = search_outcome::out_of_time;
    } else {
        answer.outcome = answer.answers.empty() ? search_outcome::none : search_outcome::found;
    }
    return answer;
}

search_answer find_answer(const position& from, const search_goal& goal, const search_settings& settings)
{
    search_run run(from, goal, settings);
    run.run();
    return run.answer();
}

search_answer find_perfect_clear(const position& from, const search_settings& settings)
{
    return find_answer(from, {goal_kind::perfect_clear}, settings);
}

search_answer find_build(const position& from, const target_stack& target, const search_settings& settings)
{
    return find_answer(from, {goal_kind::build, &target}, settings);
}

} // namespace solve
