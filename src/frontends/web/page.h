// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The page around the magazine (page.js), as the web front-end reaches it: its
// clock, its turn-giving sleep, the canvas, the audio worklet, the trace and the
// end. Each call is one JavaScript function of the page; see page.js.
#pragma once
#include <cstdint>

namespace page {

// The run's clock in microseconds: from the start of the run, stopped while the
// tab is hidden.
uint64_t NowUs();
// Gives the browser its turn for up to `us`: a key, a tap, a resize or the tab
// shown again wakes it sooner. While the tab is hidden it does not return.
void Sleep(uint64_t us);
// The reader pressed a key or tapped the start screen: the run's clock starts
// again from 0 and sound may start.
bool Started();
// Whether the reader chose the English edition of the articles.
bool English();
// The seconds since midnight of the reader's own clock (or the page's ?clock).
uint32_t LocalSecondsOfDay();
// Whether the page asked for the event trace (?trace in its address).
bool Tracing();

// The canvas's size in device pixels (a 4:3 box the page lays out).
void CanvasSize(int& width, int& height);
// Hands the page pixels (0xAABBGGRR, width x height) of which the rectangle
// x, y, w, h changed; it draws them at its next animation frame.
void Blit(const uint32_t* pixels, int width, int height, int x, int y, int w, int h);
// The rectangles of one frame have all been handed over.
void FrameDone();
// Whether the display has drawn the last frame handed over (its next animation
// frame came), so that a new one can be shown; the page wakes the run when it is.
bool DisplayReady();

// The chip frame (49 716 a second) the audio device plays now; -1 while no
// audio runs (none to be had, not started yet, or suspended).
int64_t AudioFrame();
// Queues samples (-1..1, one array a channel) that the device is to play from
// chip frame `start`.
void PushAudio(const float* left, const float* right, int frames, int64_t start);
// The reader switched the sound off or on.
bool Muted();
// The reader's browser asks for reduced motion (prefers-reduced-motion).
bool ReducedMotion();

void Trace(uint64_t us, const char* event);
// The magazine ended with this status; the page keeps the last picture.
void Exited(int status);

}  // namespace page
