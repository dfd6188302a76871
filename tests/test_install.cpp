// mode13 installed like any program: where it finds its data, make install and uninstall, the Debian
// package, and the manual page and desktop entry that come with them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "data_places.h"
#include "testkit.h"

namespace fs = std::filesystem;

namespace {

void touch(const fs::path &path) {
  fs::create_directories(path.parent_path());
  write_file(path.string(), {});
}

// The regular files under root, as paths relative to it.
std::set<std::string> files_under(const fs::path &root) {
  std::set<std::string> found;
  for (auto &e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) found.insert(fs::relative(e.path(), root).string());
  return found;
}

// The files an install puts under its prefix.
std::set<std::string> installed_files(const std::string &prefix) {
  std::set<std::string> f = {prefix + "bin/mode13", prefix + "share/man/man6/mode13.6.gz",
                             prefix + "share/applications/mode13.desktop"};
  for (const char *name : {"piisi.s3m", "pressent.tga", "untitled.tga", "nut.tga", "griits.tga"})
    f.insert(prefix + "share/mode13/" + name);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    std::string s = std::to_string(size);
    f.insert(prefix + "share/icons/hicolor/" + s + "x" + s + "/apps/mode13.png");
  }
  return f;
}

// Runs a program with dir as its current folder.
run_result run_in(const std::string &dir, std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"env", "-C", dir});
  return run_program(argv);
}

// The whole show, headless, from a folder that holds no data: only the program's own places can serve.
void plays_whole_show_from_elsewhere(const std::string &program) {
  run_result r = run_in(make_temp_dir(), {program, "--headless", "--trace", "-"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lines_of(r.out).size(), 984u);
}

// The manual page has no mistake that man reports, and the desktop entry passes its validator.
void manual_and_entry_are_clean(const fs::path &share) {
  if (on_path("man")) {
    run_result man = run_program({"man", "--warnings", "-l", (share / "man/man6/mode13.6.gz").string()}, "",
                                 {"MANPAGER=cat", "MANWIDTH=80"});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out.find("EXIT STATUS"), std::string::npos);
  }
  if (on_path("desktop-file-validate")) {
    run_result v = run_program({"desktop-file-validate", (share / "applications/mode13.desktop").string()});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out + v.err, "");
  }
}

// ---- where the data is found ----

class DataPlaces : public ::testing::Test {
 protected:
  fs::path root, old_cwd;
  void SetUp() override {
    root = make_temp_dir();
    old_cwd = fs::current_path();
    fs::create_directories(root / "cwd");
    fs::current_path(root / "cwd");
  }
  void TearDown() override { fs::current_path(old_cwd); }
};

const char *const DATA_FILES[] = {"piisi.s3m", "pressent.tga", "untitled.tga", "nut.tga", "griits.tga"};

// The five files, of no content, in folder (relative to root); all but `except`, if it is one of them.
void touch_set(const fs::path &root, const char *folder, const char *except = "") {
  for (const char *name : DATA_FILES)
    if (std::strcmp(name, except)) touch(root / folder / name);
}

// A folder is a data folder when it holds all five: a stray module or a partial set does not hide the
// program's own whole set. Where no place holds them all, the first with the module plays what it has.
TEST_F(DataPlaces, FirstPlaceThatHoldsTheWholeSetWins) {
  const std::string exe = (root / "prefix/bin/mode13").string();
  const std::string build_data = (root / "prefix/bin/data").string(),
                    installed = (root / "prefix/share/mode13").string();
  const struct {
    const char *what;
    std::vector<const char *> whole, modules;  // folders (relative to root) with all five, with the module alone
    const char *data_option;
    std::string executable, found;
  } cases[] = {
      {"--data is taken as given", {"cwd"}, {}, "elsewhere", exe, "elsewhere"},
      {"the current folder first", {"cwd", "prefix/bin/data"}, {}, nullptr, exe, ""},
      {"then data/ beside the program", {"prefix/bin/data", "prefix/share/mode13"}, {}, nullptr, exe, build_data},
      {"then ../share/mode13/", {"prefix/share/mode13"}, {}, nullptr, exe, installed},
      {"a stray module here does not hide the whole set", {"prefix/share/mode13"}, {"cwd"}, nullptr, exe, installed},
      {"no whole set anywhere: the first with the module",
       {},
       {"prefix/bin/data", "prefix/share/mode13"},
       nullptr,
       exe,
       build_data},
      {"nothing anywhere: the current folder", {}, {}, nullptr, exe, ""},
      {"program's path unknown", {"prefix/share/mode13"}, {}, nullptr, "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root / "prefix");
    for (const char *name : DATA_FILES) fs::remove(root / "cwd" / name);
    touch(root / "prefix/bin/data/nut.tga");
    touch(root / "prefix/share/mode13/nut.tga");
    for (const char *folder : c.whole) touch_set(root, folder);
    for (const char *folder : c.modules) touch(root / folder / "piisi.s3m");
    EXPECT_EQ(find_data_folder(c.data_option, c.executable), c.found);
  }
  // Four of the five are a partial set too.
  for (const char *missing : DATA_FILES) {
    SCOPED_TRACE(missing);
    for (const char *name : DATA_FILES) fs::remove(root / "cwd" / name);
    touch_set(root, "cwd", missing);
    EXPECT_EQ(find_data_folder(nullptr, exe), installed);
  }
}

// A file of any kind counts, even one that cannot be read: the show then says what is wrong with it.
TEST_F(DataPlaces, AFileOfAnyKindCountsAsThere) {
  touch_set(root, "prefix/share/mode13");
  touch_set(root, "cwd", "piisi.s3m");
  fs::create_symlink("nowhere", root / "cwd/piisi.s3m");
  EXPECT_EQ(find_data_folder(nullptr, (root / "prefix/bin/mode13").string()), "");
}

TEST(DataPlacesProgram, BuildTreeProgramPlaysFromTheRepositorysRoot) {
  if (fs::exists(fs::path(MODE13_SOURCE_DIR) / "piisi.s3m")) GTEST_SKIP() << "the repository holds a module";
  run_result r = run_in(MODE13_SOURCE_DIR, {MODE13_BINARY, "--headless", "--trace", "-"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(lines_of(r.out).size(), 984u);
}

// Started in a folder that holds a stray, empty module and a stale picture, the installed program plays its own.
TEST(DataPlacesProgram, AnInstalledProgramPlaysItsOwnBesideAStraySet) {
  fs::path prefix = make_temp_dir(), here = make_temp_dir();
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/mode13");
  fs::copy_file(MODE13_BINARY, prefix / "bin/mode13");
  write_test_pictures((prefix / "share/mode13").string());
  write_test_module((prefix / "share/mode13").string());
  write_file((here / "piisi.s3m").string(), {});
  write_file((here / "nut.tga").string(), test_picture(9));
  run_result r = run_in(here.string(), {(prefix / "bin/mode13").string(), "--headless", "--trace", "-"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lines_of(r.out).size(), 984u);
}

// With the module in none of the places, a line of ours names each of them before the kit's own.
TEST(DataPlacesProgram, WithTheModuleNowhereEveryPlaceTriedIsSaid) {
  fs::path bin = fs::canonical(make_temp_dir()), here = fs::canonical(make_temp_dir());
  fs::copy_file(MODE13_BINARY, bin / "mode13");
  run_result r = run_in(here.string(), {(bin / "mode13").string(), "--headless", "--trace", "-"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "mode13: no piisi.s3m in the current folder (" + here.string() + "), " + (bin / "data").string() +
                       " or " + (bin.parent_path() / "share/mode13").string() +
                       " (--data DIR names another folder)\nMIDAS Error: File does not exist\n");
  EXPECT_EQ(r.out, "");
}

TEST(CommandLine, ShortOptionsAreTheLongOnes) {
  run_result help = run_mode13({"--help"}), h = run_mode13({"-h"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out, help.out);
  const size_t here = help.out.find("the current folder"), beside = help.out.find("data/ beside"),
               share = help.out.find("../share/mode13/");
  EXPECT_TRUE(here < beside && beside < share && share != std::string::npos) << help.out;
  run_result version = run_mode13({"--version"}), v = run_mode13({"-V"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, version.out);
  EXPECT_EQ(v.out, "mode13 " MODE13_VERSION "\n");
}

// ---- make install, make uninstall, make package ----

// Runs `make TARGET` in the source tree on this build tree, as a user would.
run_result make(const std::string &target, const std::vector<std::string> &vars = {}) {
  std::vector<std::string> argv = {"make",
                                   "-C",
                                   MODE13_SOURCE_DIR,
                                   target,
                                   "BUILD=" MODE13_BUILD_DIR,
                                   "CMAKE_FLAGS=-DCMAKE_BUILD_TYPE=" MODE13_BUILD_TYPE};
  argv.insert(argv.end(), vars.begin(), vars.end());
  // Not a part of the make that runs the tests: its job server is not this one's.
  return run_program(argv, "", {"MAKEFLAGS=", "MFLAGS=", "MAKELEVEL="});
}

TEST(MakeInstall, PutsTheFilesUnderThePrefixAndUninstallTakesThemAway) {
  const fs::path dest = make_temp_dir();
  run_result r = make("install", {"DESTDIR=" + dest.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_under(dest), installed_files("usr/local/"));
  plays_whole_show_from_elsewhere((dest / "usr/local/bin/mode13").string());
  manual_and_entry_are_clean(dest / "usr/local/share");

  r = make("uninstall", {"DESTDIR=" + dest.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_under(dest), std::set<std::string>{});
  EXPECT_FALSE(fs::exists(dest / "usr/local/share/mode13"));
}

TEST(MakePackage, DebHoldsTheInstallUnderUsrAndPlaysUnpacked) {
  if (!on_path("dpkg-deb") || !on_path("dpkg-shlibdeps")) GTEST_SKIP() << "dpkg-dev is not installed";
  const std::string deb = MODE13_BUILD_DIR "/mode13_" MODE13_VERSION "_amd64.deb";
  fs::remove(deb);
  run_result r = make("package");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::exists(deb));

  std::set<std::string> want = installed_files("usr/");
  want.insert({"usr/share/doc/mode13/copyright", "usr/share/doc/mode13/changelog.gz"});
  std::set<std::string> listed;
  for (const std::string &line : lines_of(run_program({"dpkg-deb", "--contents", deb}).out)) {
    std::string path = line.substr(line.rfind(' ') + 1);
    if (line[0] == '-') listed.insert(path.substr(2));  // "./usr/..." of a regular file
  }
  EXPECT_EQ(listed, want);

  run_result control = run_program({"dpkg-deb", "--field", deb, "Depends", "Recommends"});
  EXPECT_NE(control.out.find("libopenmpt0"), std::string::npos) << control.out;
  EXPECT_NE(control.out.find("libsdl2"), std::string::npos) << control.out;
  EXPECT_NE(control.out.find("Recommends: ffmpeg"), std::string::npos) << control.out;

  const fs::path root = make_temp_dir();
  ASSERT_EQ(run_program({"dpkg-deb", "-x", deb, root.string()}).status, 0);
  EXPECT_EQ(files_under(root), want);
  plays_whole_show_from_elsewhere((root / "usr/bin/mode13").string());
  manual_and_entry_are_clean(root / "usr/share");

  if (!on_path("lintian")) GTEST_SKIP() << "lintian is not installed";
  run_result lint = run_program({"lintian", deb});
  for (const std::string &line : lines_of(lint.out)) {
    EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    if (line.rfind("W: ", 0) == 0) std::printf("lintian: %s\n", line.c_str());
  }
}

}  // namespace
