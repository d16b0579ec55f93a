// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// Every front-end's host lives for the whole run and is never destroyed. The
// magazine ends through pc::Terminate, which leaves the process from wherever
// the program stands (deep in a menu loop, in a wait) once the host's Ending
// and Exiting have run: no scope that made the host ever closes, and nothing
// may run after the host is gone. The host is made here, once, on the heap,
// and a static keeps it, so that leak checkers see it as still reachable.
#pragma once
#include <utility>

template <class HostType, class... Args>
HostType& MakeRunHost(Args&&... args) {
  static HostType* const host = new HostType(std::forward<Args>(args)...);
  return *host;
}
