// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "frontends/web/page.h"

#include <emscripten.h>

// The page's functions, called on the instance's `Module.page` (page.js).
// Numbers cross as doubles, which hold every count here exactly.
EM_JS(double, gvh_now_ms, (), { return Module.page.nowMs(); });
EM_JS(void, gvh_sleep, (double ms), {
  Asyncify.handleSleep(function(wakeUp) { Module.page.sleep(ms, wakeUp); });
});
EM_JS(int, gvh_started, (), { return Module.page.started() ? 1 : 0; });
EM_JS(int, gvh_english, (), { return Module.page.english() ? 1 : 0; });
EM_JS(int, gvh_local_seconds, (), {
  if (Module.page.clockS >= 0) return Module.page.clockS;
  const d = new Date();
  return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds();
});
EM_JS(int, gvh_tracing, (), { return Module.page.tracing ? 1 : 0; });
EM_JS(int, gvh_canvas_width, (), { return Module.page.canvasWidth(); });
EM_JS(int, gvh_canvas_height, (), { return Module.page.canvasHeight(); });
EM_JS(void, gvh_blit, (const void* pixels, int width, int height, int x, int y, int w, int h), {
  Module.page.blit(HEAPU8.buffer, pixels, width, height, x, y, w, h);
});
EM_JS(void, gvh_frame_done, (), { Module.page.frameDone(); });
EM_JS(int, gvh_display_ready, (), { return Module.page.displayReady() ? 1 : 0; });
EM_JS(double, gvh_audio_frame, (), { return Module.page.audioFrame(); });
EM_JS(void, gvh_push_audio, (const float* left, const float* right, int frames, double start), {
  Module.page.pushAudio(HEAPF32.subarray(left >> 2, (left >> 2) + frames),
                        HEAPF32.subarray(right >> 2, (right >> 2) + frames), frames, start);
});
EM_JS(int, gvh_muted, (), { return Module.page.muted() ? 1 : 0; });
EM_JS(int, gvh_reduced_motion, (), { return Module.page.reducedMotion() ? 1 : 0; });
EM_JS(void, gvh_trace, (double us, const char* event), { Module.page.trace(us, UTF8ToString(event)); });
EM_JS(void, gvh_exited, (int status), { Module.page.exited(status); });

namespace page {

uint64_t NowUs() { return static_cast<uint64_t>(gvh_now_ms() * 1000.0); }
void Sleep(uint64_t us) { gvh_sleep(static_cast<double>(us) / 1000.0); }
bool Started() { return gvh_started() != 0; }
bool English() { return gvh_english() != 0; }
uint32_t LocalSecondsOfDay() { return static_cast<uint32_t>(gvh_local_seconds()); }
bool Tracing() { return gvh_tracing() != 0; }

void CanvasSize(int& width, int& height) {
  width = gvh_canvas_width();
  height = gvh_canvas_height();
}

void Blit(const uint32_t* pixels, int width, int height, int x, int y, int w, int h) {
  gvh_blit(pixels, width, height, x, y, w, h);
}

void FrameDone() { gvh_frame_done(); }

bool DisplayReady() { return gvh_display_ready() != 0; }

int64_t AudioFrame() { return static_cast<int64_t>(gvh_audio_frame()); }
void PushAudio(const float* left, const float* right, int frames, int64_t start) {
  gvh_push_audio(left, right, frames, static_cast<double>(start));
}
bool Muted() { return gvh_muted() != 0; }
bool ReducedMotion() { return gvh_reduced_motion() != 0; }

void Trace(uint64_t us, const char* event) { gvh_trace(static_cast<double>(us), event); }
void Exited(int status) { gvh_exited(status); }

}  // namespace page
