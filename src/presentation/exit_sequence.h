// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The way out: the music fades, the screen drops and bounces, the closing
// screen fades in, and the program returns to DOS with status 0.
#pragma once

[[noreturn]] void RunExit();
