// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
// The host program's contract: options, script errors, statuses, the final
// snapshot, dropped keys, and a snapshot folder that cannot be written.
#include "frontends/headless/script.h"
#include "program_options.h"

#include "headless_run.h"

namespace {

// Each text goes through ParseScript whole, and the first bad line ends it. Line numbers start at
// 1 and count comments and blank lines too: "# fine", an empty line, then the bad key gives 3. The
// reasons are compared word for word, so rewording a message means changing this table.
TEST(Script, MalformedLinesAreRefusedWithTheirNumber) {
  struct Case { const char* text; int line; const char* reason; };
  // CHAR takes 1 to 255, so 0 and 256 are the nearest refused values on either side. The euro sign
  // is well-formed UTF-8 and fails only for want of a code page 437 character, hence its different
  // reason. C0 A0 and E0 80 A0 would both decode to 0x20, a plain space, and must still be
  // refused; ED A0 80 would be U+D800 and F4 90 80 80 U+110000. The literal "a\xC3" "b" is split
  // because a hex escape would otherwise take the b as a further digit.
  const Case cases[] = {
      {"idle\nfrobnicate\n", 2, "unknown command 'frobnicate'"},
      {"key UP NOPE\n", 1, "unknown key name 'NOPE'"},
      {"# fine\n\nkey CHAR:0\n", 3, "unknown key name 'CHAR:0'"},
      {"key CHAR:256\n", 1, "unknown key name 'CHAR:256'"},
      {"key\n", 1, "key needs at least one key name"},
      {"run\n", 1, "run needs a number of milliseconds"},
      {"run -5\n", 1, "run needs a number of milliseconds"},
      {"run 10 20\n", 1, "unexpected '20'"},
      {"snap ../escape\n", 1, "snap needs a plain name (letters, digits, '-', '_', '.')"},
      {"snap\n", 1, "snap needs a plain name (letters, digits, '-', '_', '.')"},
      {"type\n", 1, "type needs some text"},
      {"type \xE2\x82\xAC\n", 1, "type: a character code page 437 does not have"},
      {"idle\ntype \xC0\xA0\n", 2, "type: the text is not UTF-8"},        // an overlong space
      {"idle\n\ntype \xE0\x80\xA0\n", 3, "type: the text is not UTF-8"},  // overlong in three bytes
      {"type a\xC3" "b\n", 1, "type: the text is not UTF-8"},              // a lead byte would eat the b
      {"type \xED\xA0\x80\n", 1, "type: the text is not UTF-8"},          // a surrogate
      {"type \xF4\x90\x80\x80\n", 1, "type: the text is not UTF-8"},      // past U+10FFFF
  };
  for (const Case& c : cases) {
    // Fresh for every case, so a line number or reason left by an earlier one cannot satisfy a
    // later one.
    Script script;
    ScriptError error;
    EXPECT_FALSE(ParseScript(c.text, script, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.reason, c.reason) << c.text;
  }
}

// Six lines of text give five commands, as the indented comment yields none.
TEST(Script, KeysTypesRunsAndSnapsParse) {
  Script script;
  ScriptError error;
  ASSERT_TRUE(ParseScript("  # comment\nkey ESC SCAN:59 CHAR:255\ntype é a\nrun 250\nidle\nsnap menu-1\n",
                          script, error))
      << error.reason;
  const std::vector<ScriptCommand>& commands = script.commands;
  ASSERT_EQ(commands.size(), 5u);
  const std::vector<pc::Key> keys = script.KeysOf(commands[0]);
  EXPECT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[1].scan, 59);
  EXPECT_EQ(keys[2].character, 255);
  const std::vector<pc::Key> typed = script.KeysOf(commands[1]);
  ASSERT_EQ(typed.size(), 3u);  // é, space, a
  // The two UTF-8 bytes of é become one key with its code page 437 code, 130; the space after it
  // is a key of its own.
  EXPECT_EQ(typed[0].character, 130);
  // Typed text carries scan codes as well as characters: 0x1E is the A key on a PC keyboard.
  EXPECT_EQ(typed[2].scan, 0x1E);
  EXPECT_EQ(commands[2].RunMs(), 250u);
  EXPECT_EQ(commands[3].kind, ScriptCommand::Kind::kIdle);
  EXPECT_EQ(script.NameOf(commands[4]), "menu-1");
  EXPECT_EQ(script.Lines(), 5u);
}

// Blank lines are any run of spaces, tabs, form feeds, vertical tabs and
// carriage returns; alike lines in a row are kept as one with a count.
TEST(Script, BlankLinesOfAnyWhiteSpaceAreNoCommandsAndAlikeLinesAreCounted) {
  Script script;
  ScriptError error;
  // The blank lines between the first two idles do not break the run of alike lines, and the
  // carriage returns after the second idle are not taken for an argument.
  ASSERT_TRUE(ParseScript("idle\n\f\n\v\n\r\r\n \t\f\v\r\n\r\nidle\r\r\nidle\nrun 5\nrun 5\nrun 6\nkey ESC\nkey ESC\n",
                          script, error))
      << error.line << ": " << error.reason;
  ASSERT_EQ(script.commands.size(), 5u);
  EXPECT_EQ(script.commands[0].kind, ScriptCommand::Kind::kIdle);
  EXPECT_EQ(script.commands[0].repeat, 3u);
  EXPECT_EQ(script.commands[1].repeat, 2u);  // run 5 twice
  EXPECT_EQ(script.commands[2].RunMs(), 6u);
  EXPECT_EQ(script.commands[3].repeat, 1u);  // keys are never merged: each line puts its own
  EXPECT_EQ(script.commands[4].repeat, 1u);
  // Lines counts repeats but neither blanks nor comments: 3 idle + 2 run 5 + 1 run 6 + 2 key = 8,
  // from five stored commands.
  EXPECT_EQ(script.Lines(), 8u);
  // The line numbers of errors still count the blank lines.
  EXPECT_FALSE(ParseScript("\f\n\v\n\r\r\nbogus\n", script, error));
  EXPECT_EQ(error.line, 4);
  EXPECT_EQ(error.reason, "unknown command 'bogus'");
}

TEST(Options, ParseAndRefuse) {
  std::string error;
  const char* good[] = {"gvh", "ignored", "--headless=s", "--clock=23:59:58", "--mute", "--trace=t"};
  const std::optional<Options> options = ParseOptions(6, good, error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_EQ(options->common.frontend, CommonOptions::Frontend::kHeadless);
  // 23 * 3600 + 59 * 60 + 58 = 86398, two seconds short of midnight; 24:00:00 below is already out
  // of range.
  EXPECT_EQ(options->headless.clock_s, 86398u);
  EXPECT_TRUE(options->common.mute);
  // Both directions are refused: an option that lacks its value (--headless) and one given a value
  // it does not take (--mute=1).
  for (const char* bad : {"--frobnicate", "--clock=24:00:00", "--clock=noon", "--headless", "--mute=1"}) {
    const char* argv[] = {"gvh", bad};
    EXPECT_FALSE(ParseOptions(2, argv, error).has_value()) << bad;
  }
  // An option naming a file, given twice, is refused: no guess at which file was
  // meant (--record too, in a build that records: the record test).
  for (const std::string name : {"--trace", "--audio", "--headless", "--snapshots", "--export-content", "--export-text"}) {
    // The two values differ and --mute stands between them, so a repeat is caught even when the
    // options are not neighbours.
    const std::string first = name + "=first", second = name + "=second";
    const char* argv[] = {"gvh", first.c_str(), "--mute", second.c_str()};
    EXPECT_FALSE(ParseOptions(4, argv, error).has_value()) << name;
    EXPECT_EQ(error, "option '" + name + "' is given twice") << name;
  }
}

TEST(Options, TheWindowsEndAndTheFmCore) {
  std::string error;
  const char* defaults[] = {"gvh"};
  const std::optional<Options> plain = ParseOptions(1, defaults, error);
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->window.exit_at_end);
  EXPECT_EQ(plain->common.opl, pc::FmCore::kNuked);
  const char* chosen[] = {"gvh", "--exit-at-end", "--opl=woody"};
  const std::optional<Options> options = ParseOptions(3, chosen, error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_TRUE(options->window.exit_at_end);
  EXPECT_EQ(options->common.opl, pc::FmCore::kWoody);
  // The names of the cores are case-sensitive: "woody" is accepted, "Nuked" with a capital is not.
  for (const char* bad : {"--opl=", "--opl", "--opl=Nuked", "--exit-at-end=1"}) {
    const char* argv[] = {"gvh", bad};
    EXPECT_FALSE(ParseOptions(2, argv, error).has_value()) << bad;
  }
}

TEST(HeadlessRun, BadInputStopsBeforeAnythingHappensWithStatus2) {
  // The first line is valid, yet the trace stays empty: the whole script is checked before its
  // first command runs.
  const HeadlessResult script = RunHeadless("idle\nkey NOPE\n");
  EXPECT_EQ(script.status, 2);
  EXPECT_NE(script.stderr_text.find("run.script:2: unknown key name 'NOPE'"), std::string::npos)
      << script.stderr_text;
  EXPECT_TRUE(script.trace.empty());

  const HeadlessResult option = RunHeadless("key ESC\n", {"--frobnicate"});
  EXPECT_EQ(option.status, 2);
  EXPECT_NE(option.stderr_text.find("unknown option '--frobnicate'"), std::string::npos);
  // Compared as a whole, so that nothing else may be printed to stderr besides these two lines.
  EXPECT_EQ(option.stderr_text,
            "glimmervoxhaven: unknown option '--frobnicate'\n"
            "Try 'glimmervoxhaven --help' for more information.\n");

  const HeadlessResult folder = RunHeadless("key ESC\n", {"--snapshots=/nonexistent/folder"});
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.stderr_text.find("cannot write snapshots to /nonexistent/folder"), std::string::npos);
}

TEST(HeadlessRun, WaitingWithNoScriptLeftEndsWithStatus3AndAFinalSnapshot) {
  const HeadlessResult run = RunHeadless(kToMainMenu + "key DOWN\n");
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.stderr_text.find("waits for a key"), std::string::npos);
  EXPECT_EQ(run.Events().back(), "exit 3");
  EXPECT_EQ(run.Snap("final").Attr(2, 15), 0x4F);  // the Down was handled
}

TEST(HeadlessRun, CommandsLeftWhenTheMagazineEndsAreCounted) {
  // Escape at the main menu ends the program normally, leaving idle, snap and key UP: the 3
  // commands reported. The pending snap writes no file, while the final snapshot is still written
  // as text and as a picture.
  const HeadlessResult run = RunHeadless(kToMainMenu + "key ESC\nidle\nsnap never\nkey UP\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.stderr_text.find("3 script commands not run"), std::string::npos) << run.stderr_text;
  EXPECT_FALSE(std::filesystem::exists(run.dir / "never.txt"));
  EXPECT_TRUE(std::filesystem::exists(run.dir / "final.txt"));
  EXPECT_TRUE(std::filesystem::exists(run.dir / "final.png"));
}

TEST(HeadlessRun, SixteenKeysAtOnceDropTheLastAndTraceIt) {
  // One key command puts all its keys at once, before the program can read any. Fifteen LEFT keys
  // fill the buffer, so the ESC is the sixteenth and is dropped (character 27, scan code 1). The
  // run 100 gives the program time to empty the buffer; only then can the second ESC get in and
  // end the run with status 0.
  std::string keys = "key";
  for (int i = 0; i < 15; ++i) keys += " LEFT";
  const HeadlessResult run = RunHeadless(kToMainMenu + keys + " ESC\nrun 100\nkey ESC\n");
  EXPECT_EQ(run.Count("key-dropped 27 1"), 1);
  EXPECT_EQ(run.Count("key 0 75"), 15);
  EXPECT_EQ(run.status, 0);
}

TEST(HeadlessRun, RunAdvancesVirtualTimeAndSnapshotsAreExact) {
  const HeadlessResult run = RunHeadless("run 1500\nsnap a\n" + kToMainMenu + "key ESC\n");
  ASSERT_EQ(run.status, 0);
  // 1.5 s in, the second word is fading in: the snapshot stands between two retraces.
  const Snapshot a = run.Snap("a");
  EXPECT_EQ(a.mode, "13h");
  // The times of the last trace line at or before 1.5 s and of the first one after it. Zero in
  // `after` also means not found yet, which keeps later lines from overwriting it.
  uint64_t before = 0, after = 0;
  for (const std::string& line : run.trace) {
    // stoull stops at the space after the number, so only the leading microseconds of the line are
    // read.
    const uint64_t us = std::stoull(line);
    if (us <= 1500000) before = us;
    if (us > 1500000 && after == 0) after = us;
  }
  // Mode 13h retraces at about 70 Hz, some 14.27 ms apart, so the limit leaves room for one
  // interval but not two. Both times are unsigned: if no later line was found, `after` is still 0,
  // the difference wraps to a huge number and the check fails.
  EXPECT_LT(after - before, 14300u);
  EXPECT_EQ(a.rows.size(), 25u);
  EXPECT_EQ(a.attributes.size(), 25u);
  EXPECT_EQ(a.dac.size(), 256u);
  // DAC levels have six bits, so 63 is full strength.
  EXPECT_EQ(a.dac[3], (std::array<int, 3>{31, 63, 31}));  // the overlap colour
}

}  // namespace
