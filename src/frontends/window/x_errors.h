// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// An X error that a window on its way out causes, let pass. SDL wakes its own
// event wait by sending an event to the window through a second connection to
// the X server; when the window is destroyed just after (the closing screen's
// key, a closed window), that event can reach the server after the window is
// gone. Xlib's default handler ends the process with status 1 for it.
#pragma once

// Lets BadWindow errors of SendEvent requests pass; every other X error still
// goes to the handler that was there before (Xlib's, which ends the process).
// Call it before SDL's video starts.
void PassStaleWindowErrors();
