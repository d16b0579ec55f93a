// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// A display that goes away under the window (the X server ends or its
// connection breaks). Xlib's own answer ends the process with exit(1) from
// inside whatever call noticed it; this one hands the end to the front-end.
#pragma once

// From now on a lost X connection calls `lost` (which must not return, nor
// call Xlib again: every such call would find the connection broken anew).
void CatchDisplayLoss(void (*lost)());
