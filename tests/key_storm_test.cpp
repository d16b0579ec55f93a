// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Key storms: thousands of random keys in random bursts, between runs of random
// length (0 among them) and waits for a key. A storm that makes the magazine
// end (Escape in the main menu, Enter on its last entry) goes on in a new run
// from the first command the last one did not get to, until every command of
// the storm has run; each run then leaves with Escape from wherever it is.
// Every run must end as a reader's does: status 0, the closing screen, nothing
// left in the folder.
#include <algorithm>
#include <random>

#include "headless_run.h"

namespace {

constexpr int kStormKeys = 5000;
constexpr int kSeeds = 10;

const char* const kNamedKeys[] = {"ENTER", "TAB", "BKSP", "SPACE", "UP", "DOWN", "LEFT", "RIGHT", "HOME",
                                  "END", "PGUP", "PGDN", "INS", "DEL", "F1", "F10", "F12", "SHIFTTAB",
                                  "CTRLBREAK", "CTRL2", "ALT255"};

// Mostly the keys the magazine answers (moves, Enter, now and then Escape),
// the rest any key a PC keyboard gives.
std::string RandomKey(std::mt19937& random) {
  const uint32_t pick = random() % 100;
  if (pick < 2) return "ESC";
  if (pick < 60) {
    static const char* const kMoves[] = {"UP", "DOWN", "PGUP", "PGDN", "HOME", "END", "ENTER"};
    return kMoves[random() % std::size(kMoves)];
  }
  if (pick < 80) return kNamedKeys[random() % std::size(kNamedKeys)];
  if (pick < 90) {
    const uint32_t character = 1 + random() % 255;
    return "CHAR:" + std::to_string(character == 27 ? 28 : character);  // Escape has its share above
  }
  return "SCAN:" + std::to_string(random() % 256);
}

// The storm's commands, one a line.
std::vector<std::string> StormCommands(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::string> commands;
  for (int keys = 0; keys < kStormKeys;) {
    const int burst = std::min<int>(kStormKeys - keys, 1 + static_cast<int>(random() % 10));
    std::string command = "key";
    for (int i = 0; i < burst; ++i) command += " " + RandomKey(random);
    commands.push_back(command);
    keys += burst;
    const uint32_t pause = random() % 10;
    if (pause < 3) {
      commands.push_back("run 0");
    } else if (pause < 8) {
      static const int kRunMs[] = {1, 7, 15, 40, 100, 300, 1000, 2500};
      commands.push_back("run " + std::to_string(kRunMs[random() % 8]));
    } else {
      commands.push_back("idle");
    }
  }
  return commands;
}

// How many commands a run did not get to, from its line on standard error.
size_t NotRun(const std::string& stderr_text) {
  const std::string marker = "the magazine ended with ";
  const size_t at = stderr_text.find(marker);
  return at == std::string::npos ? 0 : std::stoul(stderr_text.substr(at + marker.size()));
}

int CountPrefix(const HeadlessResult& run, const std::string& prefix) {
  int n = 0;
  for (const std::string& e : run.Events()) n += e.rfind(prefix, 0) == 0;
  return n;
}

TEST(KeyStorm, EveryStormEndsWithTheClosingScreenAndNoFileLeft) {
  const HeadlessResult reference = RunHeadless(kToMainMenu + "key ESC\n");
  ASSERT_EQ(reference.status, 0);
  const Snapshot closing = reference.Snap("final");
  const std::string way_out = "idle\nkey ESC\nidle\nkey ESC\nidle\nkey ESC\nidle\nkey ESC\n";
  constexpr size_t kLeadCommands = 2, kWayOutCommands = 8;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<std::string> storm = StormCommands(seed);
    int runs = 0, taken = 0, dropped = 0, articles = 0;
    for (size_t next = 0; next < storm.size() && !HasFailure(); ++runs) {
      std::string script = kToMainMenu;
      for (size_t i = next; i < storm.size(); ++i) script += storm[i] + "\n";
      const HeadlessResult run = RunHeadless(script + way_out);
      EXPECT_EQ(run.status, 0) << run.stderr_text;
      EXPECT_EQ(run.stderr_text.find("runtime error"), std::string::npos) << run.stderr_text;
      EXPECT_EQ(run.stderr_text.find("Sanitizer"), std::string::npos) << run.stderr_text;
      EXPECT_EQ(run.Events().back(), "exit 0");
      const Snapshot final = run.Snap("final");
      EXPECT_EQ(final.mode, "3");
      EXPECT_TRUE(final.SameCells(closing));
      std::vector<std::string> left;
      for (const auto& entry : std::filesystem::directory_iterator(run.dir)) left.push_back(entry.path().filename());
      std::sort(left.begin(), left.end());
      EXPECT_EQ(left, (std::vector<std::string>{"final.png", "final.txt", "run.script", "stderr.txt", "trace.txt"}));
      taken += CountPrefix(run, "key ");
      dropped += CountPrefix(run, "key-dropped ");
      articles += run.Count("file-create KVX$SV.1");
      // The storm's commands that ran (one under way at the end runs again).
      const size_t in_script = kLeadCommands + (storm.size() - next) + kWayOutCommands;
      const size_t ran = in_script - NotRun(run.stderr_text) - kLeadCommands;
      next += std::max<size_t>(ran, 1);
    }
    std::printf("seed %u: %d runs, %d keys taken, %d dropped, %d articles opened\n", seed, runs, taken, dropped,
                articles);
  }
}

}  // namespace
