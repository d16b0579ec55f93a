// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
/* Loaded with LD_PRELOAD by the record test: FFmpeg's libraries as if built
 * without the encoder named in GVH_HIDE_ENCODER. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

const void* avcodec_find_encoder_by_name(const char* name) {
  const char* hidden = getenv("GVH_HIDE_ENCODER");
  if (hidden != NULL && name != NULL && strcmp(name, hidden) == 0) return NULL;
  const void* (*real)(const char*) = (const void* (*)(const char*))dlsym(RTLD_NEXT, "avcodec_find_encoder_by_name");
  return real != NULL ? real(name) : NULL;
}
