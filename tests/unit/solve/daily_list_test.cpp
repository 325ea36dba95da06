// The daily list the site ships (web/daily.txt, made by tools/make_daily): at least a year of
// puzzles, each read as the programs read it, with a proven par, and solved by the answer that
// proved it (tests/data/daily-answers.txt) in exactly that par, as the game watches a puzzle.
// Goals of every kind and every block option are in it. (tests/programs/daily_test.sh proves a
// sample of it again with morvat-solve.)
#include "game/game.h"
#include "solve/check.h"
#include "solve/puzzle.h"
#include "solve/puzzle_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_source_file(const std::string& path)
{
    std::ifstream file(std::string(MORVAT_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The list's paragraphs: its header, then a puzzle each.
std::vector<std::string> paragraphs_of(const std::string& text)
{
    std::vector<std::string> paragraphs;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\n\n", start);
        paragraphs.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start));
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return paragraphs;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(DailyList, EveryPuzzleIsSolvedByItsAnswerInExactlyItsPar)
{
    const std::vector<std::string> paragraphs = paragraphs_of(read_source_file("web/daily.txt"));
    const std::vector<std::string> answers = lines_of(read_source_file("tests/data/daily-answers.txt"));
    ASSERT_FALSE(paragraphs.empty());
    const std::vector<std::string> header = lines_of(paragraphs.front());
    ASSERT_EQ(header.size(), 2u);
    EXPECT_EQ(header[0], "morvat-quob daily 1");
    EXPECT_TRUE(header[1].size() == 21 && header[1].rfind("first-day: ", 0) == 0) << header[1];
    const size_t count = paragraphs.size() - 1;
    EXPECT_GE(count, 366u);
    ASSERT_EQ(answers.size(), count);
    std::set<solve::goal_kind> goals;
    std::set<std::string> block_options, names;
    for (size_t i = 0; i < count; i++) {
        SCOPED_TRACE("puzzle " + std::to_string(i + 1) + ":\n" + paragraphs[i + 1]);
        std::string problem;
        const std::optional<solve::puzzle> p = solve::read_puzzle(paragraphs[i + 1], &problem);
        ASSERT_TRUE(p) << problem;
        ASSERT_EQ(p->par.kind, solve::par_kind::proven);
        ASSERT_EQ(solve::start_puzzle_on_new_game(*p), "");
        EXPECT_EQ(static_cast<int>(answers[i].size()), p->par.commands);
        EXPECT_EQ(solve::check_puzzle_answer(*p, take_game_snapshot(), answers[i], p->par.blocks), "");
        goals.insert(p->goal);
        block_options.insert(solve::puzzle_blocks_name(p->first_type, p->type_count));
        names.insert(p->name);
    }
    EXPECT_EQ(goals, (std::set<solve::goal_kind>{solve::goal_kind::perfect_clear, solve::goal_kind::build,
                                                 solve::goal_kind::clear_rows}));
    EXPECT_EQ(block_options, (std::set<std::string>{"default", "longboi", "tgirl"}));
    EXPECT_EQ(names.size(), count);
}

} // namespace
