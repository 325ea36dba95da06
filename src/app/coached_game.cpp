// The coach's words, figures, sound and ghost in the game.
#include "app/coached_game.h"
#include "app/app.h"
#include "coach/coach.h"
#include "draw/draw.h"
#include "platform/sound_device.h"

#include <algorithm>

namespace {

// Sets the ghost's pace by time, not by frames, so it looks the same at different fps values.
constexpr int32_t ghost_commands_a_second = 8;

void hear_coach(const coach_news& news)
{
    // One cue at most: when both flags are set, going back wins and the refusal is not heard.
    if (news.went_back || news.refused) {
        sound_cues cues;
        cues.cue[0] = {news.went_back ? sound_effect::loaded : sound_effect::blocked, 0};
        cues.count = 1;
        play_sound_cues(cues);
    }
}

} // namespace

void tell_coach_news()
{
    const coach_news news = take_coach_news();
    if (news.figures_changed) {
        show_coach_news(news);
    }
    hear_coach(news);
}

void draw_coached_game_picture()
{
    coach_show_picture show;
    // At 60 fps the division gives 60 / 8 = 7; below 8 fps it gives 0, which max raises to 1.
    if (coach_show_frame(std::max(1, fps / ghost_commands_a_second), &show)) {
        draw_game_picture_showing(show.stack.data(), show.ghost);
    } else {
        draw_game_picture();
    }
}

void tell_coach_game_over()
{
    if (coach_is_on()) {
        show_coach_game_over();
    }
}
