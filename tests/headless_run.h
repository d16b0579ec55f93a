// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// Runs the program headless on a script, in a fresh folder, and reads back its
// snapshots and trace: the whole-program side of the tests.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "text/cp437.h"

struct Snapshot {
  std::string mode;                  // "3" or "13h"
  int cursor_column = 0, cursor_row = 0;
  bool cursor_visible = false;
  std::vector<std::u32string> rows;  // 25 rows of 80 code points
  std::vector<std::vector<uint8_t>> attributes;
  std::vector<std::array<int, 3>> dac;

  // The code page 437 byte of a 1-based cell (0 read back as 32).
  uint8_t Char(int column, int row) const {
    return UnicodeToCp437(rows[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)]).value_or(0);
  }
  uint8_t Attr(int column, int row) const {
    return attributes[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
  }
  // The characters of columns first..last of a row as code page 437 bytes.
  std::string Text(int row, int first = 1, int last = 80) const {
    std::string out;
    for (int c = first; c <= last; ++c) out += static_cast<char>(Char(c, row));
    return out;
  }
  bool SameCells(const Snapshot& other) const { return rows == other.rows && attributes == other.attributes; }
};

struct HeadlessResult {
  HeadlessResult() = default;
  HeadlessResult(const HeadlessResult&) = delete;
  HeadlessResult& operator=(const HeadlessResult&) = delete;
  HeadlessResult(HeadlessResult&& other) noexcept
      : status(other.status), stderr_text(std::move(other.stderr_text)), trace(std::move(other.trace)),
        dir(std::move(other.dir)) {
    other.dir.clear();
  }
  // The run's folder goes with it, unless GVH_KEEP_RUNS asks to keep it.
  ~HeadlessResult() {
    std::error_code ignored;
    if (!dir.empty() && std::getenv("GVH_KEEP_RUNS") == nullptr) std::filesystem::remove_all(dir, ignored);
  }

  int status = -1;
  std::string stderr_text;
  std::vector<std::string> trace;  // "us event"
  std::filesystem::path dir;

  Snapshot Snap(const std::string& name) const;
  // Trace events without their times.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const std::string& line : trace) out.push_back(line.substr(line.find(' ') + 1));
    return out;
  }
  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& e : Events()) n += e == event;
    return n;
  }
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + static_cast<size_t>(k) < s.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
    }
    out += c;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

inline Snapshot HeadlessResult::Snap(const std::string& name) const {
  Snapshot snap;
  std::istringstream in(ReadFile(dir / (name + ".txt")));
  std::string line, word;
  std::getline(in, line);
  snap.mode = line.substr(5);
  std::getline(in, line);
  std::istringstream cursor(line);
  cursor >> word >> snap.cursor_column >> snap.cursor_row >> word;
  snap.cursor_visible = word == "visible";
  std::getline(in, line);  // rows
  for (int r = 0; r < 25 && std::getline(in, line); ++r) snap.rows.push_back(DecodeUtf8(line));
  std::getline(in, line);  // attributes
  for (int r = 0; r < 25 && std::getline(in, line); ++r) {
    std::vector<uint8_t> row;
    for (size_t c = 0; c + 1 < line.size(); c += 2) row.push_back(static_cast<uint8_t>(std::stoi(line.substr(c, 2), nullptr, 16)));
    snap.attributes.push_back(row);
  }
  std::getline(in, line);  // dac
  for (int i = 0; i < 256 && std::getline(in, line); ++i) {
    std::istringstream rgb(line);
    std::array<int, 3> entry{};
    rgb >> entry[0] >> entry[1] >> entry[2];
    snap.dac.push_back(entry);
  }
  return snap;
}

// A key pressed during the intro ends the title screen's wait at once; the
// script then waits in the main menu.
inline const std::string kToMainMenu = "key SPACE\nidle\n";

// What a run needs besides its script: files planted in its folder first, and
// what the shell gives it (standard input, say) beyond the usual options.
struct RunSetup {
  std::function<void(const std::filesystem::path& dir)> plant;
  std::string shell_tail;  // appended to the command line as it is, e.g. "<&-"
  bool default_options = true;  // --headless=run.script --snapshots=. --trace=trace.txt
  std::string environment;      // "NAME=VALUE ..." for the program

  static RunSetup Planting(std::function<void(const std::filesystem::path& dir)> plant) {
    RunSetup setup;
    setup.plant = std::move(plant);
    return setup;
  }
};

// Runs the program with `script` and extra options in a new folder under the
// test's temporary directory; snapshots and trace stay there for reading. A run
// that does not end within five minutes is stopped (status 124).
inline HeadlessResult RunHeadless(const std::string& script, const std::vector<std::string>& options = {},
                                  const RunSetup& setup = {}) {
  static int counter = 0;
  const char* binary = GVH_BINARY;
  HeadlessResult result;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  result.dir = std::filesystem::temp_directory_path() /
               ("gvh-" + std::to_string(::getpid()) + "-" + info->name() + "-" + std::to_string(counter++));
  std::filesystem::remove_all(result.dir);
  std::filesystem::create_directories(result.dir);
  std::ofstream(result.dir / "run.script") << script;
  if (setup.plant) setup.plant(result.dir);
  std::string command = "cd '" + result.dir.string() + "' && " + setup.environment + " timeout -k 5 300 '" +
                        std::string(binary ? binary : "false") + "'";
  if (setup.default_options) command += " --headless=run.script --snapshots=. --trace=trace.txt";
  for (const std::string& option : options) command += " '" + option + "'";
  command += " " + setup.shell_tail + " 2>stderr.txt";
  const int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.stderr_text = ReadFile(result.dir / "stderr.txt");
  std::istringstream trace(ReadFile(result.dir / "trace.txt"));
  for (std::string line; std::getline(trace, line);) result.trace.push_back(line);
  return result;
}
