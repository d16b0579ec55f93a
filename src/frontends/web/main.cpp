// The web edition's program: the page starts it with its own arguments
// (--now: "read again" was the gesture, no start screen).
#include <cstring>

#include "frontends/web/host.h"

int main(int argc, char** argv) {
  bool now = false;
  for (int i = 1; i < argc; ++i) now = now || std::strcmp(argv[i], "--now") == 0;
  RunWeb(now);
}
