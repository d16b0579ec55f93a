// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: the Glimmervoxhaven authors
#include "reader/screen_stack.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "menus/frame.h"
#include "menus/menu_lists.h"
#include "menus/menu_loops.h"
#include "platform/host.h"
#include "reader/article_viewer.h"
#include "reader_fixtures.h"
#include "services/console.h"
#include "test_host.h"

namespace {

namespace fs = std::filesystem;
using Cells = std::vector<uint8_t>;

const char kFirst[] = "KVX$SV.1";

class ScreenStackTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    InitConsole();
    InitScreenStack();
  }

  static Cells Page() { return Cells(pc::TextPage(), pc::TextPage() + pc::kTextPageBytes); }
  // A page whose every cell, character and attribute, depends on `seed`.
  static Cells Painted(int seed) {
    Cells cells(pc::kTextPageBytes);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint8_t>(seed * 37 + i * (seed + 3));
    return cells;
  }
  static void Paint(int seed) { CopyToTextPage(Painted(seed).data()); }
  static Cells FileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Cells(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteFile(const std::string& name, const Cells& bytes) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::string> FileTrace() const {
    std::vector<std::string> lines;
    for (const std::string& e : host.trace) {
      if (e.rfind("file-", 0) == 0) lines.push_back(e);
    }
    return lines;
  }

  fixtures::WorkingFolder folder;
};

TEST_F(ScreenStackTest, ASaveGoesThroughOneFileThatTheRestoreReadsAndDeletes) {
  Paint(1);
  PushScreen();
  EXPECT_EQ(ScreenSaveDepth, 1);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{kFirst});
  EXPECT_EQ(FileBytes(kFirst), Painted(1));  // 4000 raw bytes, no header
  struct stat info {};
  ASSERT_EQ(::lstat(kFirst, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The restore takes the file's cells: change them and the page shows the change.
  WriteFile(kFirst, Painted(2));
  Paint(3);
  PopScreen();
  EXPECT_EQ(Page(), Painted(2));
  EXPECT_EQ(ScreenSaveDepth, 0);
  EXPECT_TRUE(folder.Names().empty());
  EXPECT_EQ(FileTrace(), (std::vector<std::string>{"file-create KVX$SV.1", "file-write KVX$SV.1 4000",
                                                  "file-read KVX$SV.1 4000", "file-delete KVX$SV.1"}));
  EXPECT_EQ(pc::FileError(), 0);
}

TEST_F(ScreenStackTest, NestedSavesAreNamedByDepthAndRestoredLastFirst) {
  Paint(1);
  PushScreen();
  Paint(2);
  PushScreen();
  EXPECT_EQ(ScreenSaveDepth, 2);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"KVX$SV.1", "KVX$SV.2"}));
  EXPECT_EQ(FileBytes("KVX$SV.2"), Painted(2));
  Paint(3);
  PopScreen();
  EXPECT_EQ(Page(), Painted(2));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{kFirst});
  PopScreen();
  EXPECT_EQ(Page(), Painted(1));
  EXPECT_TRUE(folder.Names().empty());
  EXPECT_EQ(ScreenSaveDepth, 0);
}

// A file the run did not make (someone's own, or one a killed run left: they
// cannot be told apart) is left byte for byte, said once, and the screen
// comes back from memory.
TEST_F(ScreenStackTest, AFileTheRunDidNotMakeIsLeftAsItIsAndTheScreenComesFromMemory) {
  for (const size_t size : {size_t{100}, size_t{4000}, size_t{5000}}) {
    SCOPED_TRACE(size);
    host.notes.clear();
    InitScreenStack();
    pc::ResetMachine();
    const Cells theirs(size, 'z');
    WriteFile(kFirst, theirs);
    for (int seed = 4; seed <= 6; seed += 2) {
      Paint(seed);
      PushScreen();
      Paint(seed + 1);
      PopScreen();
      EXPECT_EQ(Page(), Painted(seed));
    }
    EXPECT_EQ(FileBytes(kFirst), theirs);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{kFirst});
    ASSERT_EQ(host.notes.size(), 1u);  // once, however often it is in the way
    EXPECT_NE(host.notes[0].find("KVX$SV.1 in the current folder is not this run's own file"), std::string::npos);
    EXPECT_EQ(pc::FileError(), 0);
    fs::remove(kFirst);
  }
}

// Another run in the same folder holds its file under a lock: this run's save
// fails and its screen comes back from memory; neither sees the other's.
TEST_F(ScreenStackTest, AFileAnotherRunHoldsIsLeftToIt) {
  const Cells theirs = Painted(20);
  WriteFile(kFirst, theirs);
  const int other_run = ::open(kFirst, O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other_run, 0);
  ASSERT_EQ(::flock(other_run, LOCK_EX | LOCK_NB), 0);
  Paint(21);
  PushScreen();
  Paint(22);
  PopScreen();
  EXPECT_EQ(Page(), Painted(21));
  EXPECT_EQ(FileBytes(kFirst), theirs);
  EXPECT_TRUE(host.notes.empty());  // a run of the magazine: nothing to say
  EXPECT_EQ(FileTrace(), std::vector<std::string>{"file-fail create KVX$SV.1"});
  ::close(other_run);
  // Our own file is locked while it stands, against the other run.
  host.trace.clear();
  fs::remove(kFirst);
  Paint(23);
  PushScreen();
  const int probe = ::open(kFirst, O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
  ::close(probe);
  PopScreen();
  EXPECT_EQ(Page(), Painted(23));
  EXPECT_TRUE(folder.Names().empty());
}

// Whatever stands in the way of the file, the screen comes back whole from the
// copy in memory, and nothing that is not our own file is touched.
TEST_F(ScreenStackTest, AFileThatFailsLeavesTheScreenToTheMemoryCopy) {
  const std::string precious = "precious\n";
  auto plant_target = [&] {
    fs::create_directory("elsewhere");
    std::ofstream("elsewhere/target") << precious;
  };
  auto target_intact = [&] {
    std::ifstream in("elsewhere/target");
    return std::string(std::istreambuf_iterator<char>(in), {}) == precious;
  };
  auto link_intact = [&](const char* to) {
    return fs::is_symlink(kFirst) && fs::read_symlink(kFirst) == to;
  };
  struct Case {
    const char* what;
    std::function<void()> before_save;
    std::function<void()> before_restore;
    std::function<bool()> afterwards_ok;
  };
  const Case cases[] = {
      {"a link to a file", [&] { plant_target(); fs::create_symlink("elsewhere/target", kFirst); }, {},
       [&] { return link_intact("elsewhere/target") && target_intact(); }},
      {"a link to nowhere", [&] { fs::create_symlink("elsewhere/none", kFirst); }, {},
       [&] { return link_intact("elsewhere/none") && !fs::exists("elsewhere/none"); }},
      {"a hard link", [&] { plant_target(); fs::create_hard_link("elsewhere/target", kFirst); }, {},
       [&] { return target_intact() && fs::hard_link_count(kFirst) == 2; }},
      {"a folder", [&] { fs::create_directory(kFirst); }, {}, [&] { return fs::is_directory(kFirst); }},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(kFirst, 0600), 0); }, {},
       [&] { return fs::is_fifo(kFirst); }},
      {"a file cut short", {}, [&] { fs::resize_file(kFirst, 1000); }, [&] { return !fs::exists(kFirst); }},
      {"a file removed", {}, [&] { fs::remove(kFirst); }, [&] { return !fs::exists(kFirst); }},
      {"a file swapped for a link", {},
       [&] {
         plant_target();
         fs::remove(kFirst);
         fs::create_symlink("elsewhere/target", kFirst);
       },
       [&] { return link_intact("elsewhere/target") && target_intact(); }},
  };
  int seed = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(kFirst);
    fs::remove_all("elsewhere");
    if (c.before_save) c.before_save();
    Paint(seed);
    PushScreen();
    if (c.before_restore) c.before_restore();
    Paint(seed + 1);
    PopScreen();
    EXPECT_EQ(Page(), Painted(seed));
    EXPECT_EQ(ScreenSaveDepth, 0);
    EXPECT_EQ(pc::FileError(), 0);  // no failure is left pending for later file calls
    EXPECT_TRUE(c.afterwards_ok());
    seed += 2;
  }
  // With the way clear again the file serves as before.
  fs::remove_all(kFirst);
  host.trace.clear();
  Paint(1);
  PushScreen();
  PopScreen();
  EXPECT_EQ(FileTrace().size(), 4u);
  EXPECT_TRUE(folder.Names() == std::vector<std::string>{"elsewhere"});
}

// A folder the program may not write to: run as a user without the right to it
// (root ignores folder permissions), in a child process.
TEST_F(ScreenStackTest, AReadOnlyFolderStillGivesTheScreenBack) {
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)) {
          std::_Exit(10);
        }
        ::chmod(".", 0555);
        Paint(7);
        PushScreen();
        Paint(8);
        PopScreen();
        const bool ok = Page() == Painted(7) && ScreenSaveDepth == 0 && pc::FileError() == 0 &&
                        ::access(kFirst, F_OK) != 0 && FileTrace().size() == 1 &&
                        FileTrace()[0] == "file-fail create KVX$SV.1";
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The save around the viewer, as the menus open an article.
class OpenArticleTest : public ScreenStackTest {
 protected:
  void SetUp() override {
    ScreenStackTest::SetUp();
    pc::AttachHost(&exit_host);
    InitWindows();
    MainSelection = 3;
    DrawMainMenu();
    article = fixtures::AddArticle(
        fixtures::ArticleText("T", "A", 2, fixtures::NumberedBody(60)));
  }
  std::vector<std::string> Trace() const { return exit_host.trace; }

  // Says on the way out which file events the run saw, for a test that ends it.
  struct ExitHost : TestHost {
    void Exiting(int /*status*/) override {
      for (const std::string& e : trace) {
        if (e.rfind("file-", 0) == 0) std::fprintf(stderr, "%s\n", e.c_str());
      }
    }
  } exit_host;
  fixtures::FixtureGroup group;
  ArticleRef article{};
};

TEST_F(OpenArticleTest, TheMenuComesBackCellForCellAndNoFileStays) {
  struct Case { const char* what; std::function<void()> plant; std::vector<std::string> file_events; };
  const Case cases[] = {
      {"nothing in the way", [] {},
       {"file-create KVX$SV.1", "file-write KVX$SV.1 4000", "file-read KVX$SV.1 4000", "file-delete KVX$SV.1"}},
      {"a link planted", [] { fs::create_symlink("target", kFirst); std::ofstream("target") << "kept"; },
       {"file-fail create KVX$SV.1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    const Cells menu = Page();
    exit_host.trace.clear();
    for (pc::Key k : {pc::Key{0, 0x51}, pc::Key{0, 0x4F}, pc::Key{27, 1}}) pc::PushKey(k);  // PgDn, End, Esc
    OpenArticle(article);
    EXPECT_EQ(Page(), menu);
    EXPECT_EQ(TextAttribute, 0x07);  // the colours stay as the viewer left them
    EXPECT_EQ(exit_host.Count("vsync"), 16 + 30);  // the view did glide: a page, then to the end
    std::vector<std::string> file_events;
    for (const std::string& e : Trace()) {
      if (e.rfind("file-", 0) == 0) file_events.push_back(e);
    }
    EXPECT_EQ(file_events, c.file_events);
    EXPECT_EQ(ScreenSaveDepth, 0);
  }
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"KVX$SV.1", "target"}));
  EXPECT_TRUE(fs::is_symlink(kFirst));
  std::ifstream in("target");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
}

TEST_F(OpenArticleTest, AnExhaustedHeapEndsWith203AndRemovesTheSaveFile) {
  EXPECT_EXIT(
      {
        pc::SetHeapLimit(kLineBufferBytes - 1);
        OpenArticle(article);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(kHeapOverflowStatus),
      "file-create KVX\\$SV\\.1\nfile-write KVX\\$SV\\.1 4000\nfile-delete KVX\\$SV\\.1\n$");
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
