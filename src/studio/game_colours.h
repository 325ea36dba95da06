// The colours the game's frames are drawn in, for picture formats with a colour table.
#pragma once

#include <cstdint>
#include <vector>

// Black, the walls' grey, the square's colour, the colours of the font image, the seven
// blocks' colours and the rainbow palette, 0xRRGGBB, each once. Call it once the drawing code
// is set up (set_up_position_pictures), so that the font and the palette are there.
std::vector<uint32_t> game_picture_colours();
