// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* The music kit: plays one HSC-Tracker module on the FM chip (ports 388h and
 * 389h, written unconditionally) from StartMusic to StopMusic. The player is
 * AdPlug's, fed the module from memory and advanced once per timer tick
 * (int 1Ch, about 18.2 a second); the fade is made between player and chip.
 */
#pragma once
#include <cstdint>

class FadingOpl;

// Set to 1 by start-up; StartMusic does nothing while it is 0.
extern uint8_t MusicEnabled;

// The modules the kit plays are laid out as the magazine stores them: 128
// instruments of 12 bytes, the 51-byte order list and ten patterns of 1 152 bytes.
constexpr int kMusicModuleBytes = 13107;

// The module's initialisation: MusicEnabled := 0.
void InitMusic();
// Plays `module` (kMusicModuleBytes, read only, living as long as it plays) from
// its first order position, hooked to the timer tick. ExclusiveTick 1 ends each
// tick in the handler; any other value passes it on to the handler installed
// before. Does nothing while MusicEnabled is 0, or for a module the player
// cannot play (see MusicModulePlayable). Started again, it starts over.
void StartMusic(const uint8_t* module, uint8_t ExclusiveTick);
// Every heard operator falls one attenuation step (0.75 dB) per tick from the
// next tick on, reaching the quietest level after 63 ticks; the tune runs on.
void FadeMusic();
// Gives back the previous tick handler, keys off and silences all nine voices
// and leaves the player idle. Does nothing when nothing plays.
void StopMusic();

// Whether AdPlug's player can play the module as its order list says: every
// order position the tune can reach names one of the ten stored patterns, or
// jumps to a position that does, and every instrument change names one of the
// 128 instruments. The player would crash on the others (a first entry of FFh,
// a jump to a marker) or play them otherwise than written (a missing pattern).
bool MusicModulePlayable(const uint8_t* module);

// For the tests: the order position playing (at a pattern's end, the one
// that plays next); -1 when nothing plays.
int MusicPosition();
// For the tests: the register proxy in front of the chip, for looking at what it sent.
const FadingOpl& MusicChip();
