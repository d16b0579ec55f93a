// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The intro in mode 13h: the four words cross-faded into each other, the
// white flash into the picture, the music, and the fade into the title screen.
#pragma once
#include <cstdint>
#include <string>


// Pixels of the band (rows 80 to 87) holding clearColour become 0, every other
// lit pixel becomes keepColour.
void RecolourBand(uint8_t clear_colour, uint8_t keep_colour);
// Draws text with the ROM's 8x8 shapes centred on column 157.5 of row 80; a
// set pixel becomes ink + under where it held under, ink elsewhere.
void DrawIntroWord(uint8_t ink, uint8_t under, const std::string& text);
void RunIntro();
