// morvat-view: the replay viewer, a window on any position of a log (src/view/), with the
// sound's keys of the player's keys file.
#include "controls/keys.h"
#include "controls/keys_file.h"
#include "view/viewer.h"

int main(int argc, char** argv)
{
    use_keys_file(0);
    view_other_key = handle_sound_key;
    return view_main(argc, argv);
}
