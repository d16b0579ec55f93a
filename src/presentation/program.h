// The program run: start-up in order, the menus, and the way out.
#pragma once
#include "services/key_names.h"

// Runs the magazine from start to end; the process ends inside.
[[noreturn]] void RunProgram();

// The next key, the title's runners moving while none comes.
KeyName WaitKeyName();
