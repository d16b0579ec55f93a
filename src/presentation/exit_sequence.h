// The way out: the music fades, the screen drops and bounces, the closing
// screen fades in, and the program returns to DOS with status 0.
#pragma once

[[noreturn]] void RunExit();
