/* SPDX-License-Identifier: GPL-2.0-or-later
 * SPDX-FileCopyrightText: the Glimmervoxhaven authors
 *
 * Loaded with LD_PRELOAD by the record test: FFmpeg's libraries as if built
 * without the encoder named in GVH_HIDE_ENCODER, and with the encoder named in
 * GVH_FAIL_ENCODER_OPEN failing to open. That one fails inside the real
 * avcodec_open2, as it does when it runs out of memory: given a pixel or
 * sample format it does not take, the real open refuses and leaves the context
 * as a failed open leaves it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <libavcodec/avcodec.h>
#include <stdlib.h>
#include <string.h>

static int named(const char* variable, const char* name) {
  const char* value = getenv(variable);
  return value != NULL && name != NULL && strcmp(name, value) == 0;
}

const AVCodec* avcodec_find_encoder_by_name(const char* name) {
  if (named("GVH_HIDE_ENCODER", name)) return NULL;
  const AVCodec* (*real)(const char*) =
      (const AVCodec* (*)(const char*))dlsym(RTLD_NEXT, "avcodec_find_encoder_by_name");
  return real != NULL ? real(name) : NULL;
}

int avcodec_open2(AVCodecContext* context, const AVCodec* codec, AVDictionary** options) {
  int (*real)(AVCodecContext*, const AVCodec*, AVDictionary**) =
      (int (*)(AVCodecContext*, const AVCodec*, AVDictionary**))dlsym(RTLD_NEXT, "avcodec_open2");
  if (real == NULL) return AVERROR(ENOSYS);
  if (codec != NULL && named("GVH_FAIL_ENCODER_OPEN", codec->name)) {
    if (codec->type == AVMEDIA_TYPE_VIDEO) context->pix_fmt = AV_PIX_FMT_MONOBLACK;
    if (codec->type == AVMEDIA_TYPE_AUDIO) context->sample_fmt = AV_SAMPLE_FMT_DBLP;
  }
  return real(context, codec, options);
}
