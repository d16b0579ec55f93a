// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
//
// The table that the command line is parsed from and --help is made from.
#include "frontends/common/option_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "program_options.h"

namespace {

struct Parsed {
  bool flag = false;
  std::string text;
  int number = 0;
  std::vector<std::string> taken;  // in the order the lines took them
};

std::vector<OptionLine> Table(Parsed& p) {
  return {
      FlagLine("--flag", "a flag",
               [&p] {
                 p.flag = true;
                 p.taken.push_back("flag");
               }),
      TextLine("--text", "FILE", "a text,\nin two lines", p.text),
      ValueLine("--number", "N", "a digit",
                [&p](const std::string& value, std::string& error) {
                  if (value.size() != 1 || value[0] < '0' || value[0] > '9') {
                    error = "--number wants a digit";
                    return false;
                  }
                  p.number = value[0] - '0';
                  p.taken.push_back("number");
                  return true;
                }),
      FlagLine("--quiet", nullptr, [] {}),
  };
}

bool Parse(std::vector<const char*> args, Parsed& p, std::string& error) {
  args.insert(args.begin(), "program");
  const std::vector<OptionLine> table = Table(p);
  return ParseOptionLines(table, static_cast<int>(args.size()), args.data(), error);
}

TEST(OptionTable, EachLineTakesItsValueInTheOrderGiven) {
  Parsed p;
  std::string error;
  ASSERT_TRUE(Parse({"--number=7", "plain", "--text=a=b", "--flag"}, p, error)) << error;
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.text, "a=b");  // only the first '=' ends the name
  EXPECT_EQ(p.number, 7);
  EXPECT_EQ(p.taken, (std::vector<std::string>{"number", "flag"}));
}

TEST(OptionTable, UsageErrorsStopAtTheFirst) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  const Case cases[] = {
      {{"--nope"}, "unknown option '--nope'"},
      {{"--nope=1"}, "unknown option '--nope=1'"},
      {{"--flag=1"}, "option '--flag' takes no value"},
      {{"--text"}, "option '--text' needs a value (--text=...)"},
      {{"--text="}, "option '--text' needs a value (--text=...)"},
      {{"--number=x", "--nope"}, "--number wants a digit"},
      {{"--nope", "--number=x"}, "unknown option '--nope'"},
  };
  for (const Case& c : cases) {
    Parsed p;
    std::string error;
    EXPECT_FALSE(Parse(c.args, p, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(OptionTable, TheHelpComesFromTheSameLines) {
  Parsed p;
  EXPECT_EQ(OptionHelp(Table(p)),
            "  --flag                   a flag\n"
            "  --text=FILE              a text,\n"
            "                           in two lines\n"
            "  --number=N               a digit\n");
  EXPECT_EQ(HelpLine("--a-name-longer-than-the-column", "help"), "  --a-name-longer-than-the-column help\n");
}

// Every option the program takes is in its --help, once, and every option its
// --help names is one it takes.
TEST(OptionTable, TheProgramsHelpAndItsOptionsAgree) {
  const std::string usage = UsageText();
  std::vector<std::string> named;
  for (size_t at = usage.find("\n  --"); at != std::string::npos; at = usage.find("\n  --", at + 1)) {
    const size_t start = at + 3;
    const size_t end = usage.find_first_of("= \n,", start);
    named.push_back(usage.substr(start, end - start));
  }
  named.push_back("--version");  // shown with --help on one line
  ASSERT_GE(named.size(), 17u);
  for (const std::string& name : named) {
    EXPECT_EQ(std::count(named.begin(), named.end(), name), 1) << name;
    // A valued option given alone is refused for its missing value, not as unknown.
    const char* argv[] = {"program", name.c_str()};
    std::string error;
    ParseOptions(2, argv, error);
    EXPECT_EQ(error.find("unknown option"), std::string::npos) << name << ": " << error;
  }
}

}  // namespace
