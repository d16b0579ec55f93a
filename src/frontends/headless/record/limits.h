// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// What a recording's frame size must fit before the run starts: the codec's
// own limits (a size past them fails inside the encoder, or makes a file no
// player takes), and the memory the encoders take at that size against what
// this machine can give (an encoder that runs out fails, or the system kills
// the program, long after the run began).
#pragma once
#include <cstdint>
#include <string>

#include "frontends/headless/record/format.h"

// Bytes of memory a recording in `format` at width x height takes, with the
// encoder on `threads` threads (measured: the encoders' frames and look-ahead,
// our own pictures, the container's buffers).
uint64_t RecordMemoryBytes(const RecordFormat& format, int width, int height, int threads);
// Bytes this process can still take: the least of the memory the system has
// available, its cgroup's room and the address-space and data limits.
uint64_t AvailableMemoryBytes();
// The threads the encoders start (the cores this process may run on).
int RecordThreads();
// Why a recording in `format` at width x height cannot be made (the codec's
// limit, or the memory, with the figures); empty when it can.
std::string RecordSizeRefusal(const RecordFormat& format, int width, int height);
