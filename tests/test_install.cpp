// mode13 installed like any program: where it finds its data, make install and uninstall, the Debian
// package and the source tarball, each the same bytes from the same commit, and the papers that come with
// them (licence, manual page, desktop entry, metainfo, changelog).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

#include "data_places.h"
#include "testkit.h"

namespace fs = std::filesystem;

namespace {

// Makes an empty file and the folders above it. Empty is enough for the folder search, whose tests
// below depend on a module being present, not on its content.
void touch(const fs::path &path) {
  fs::create_directories(path.parent_path());
  write_file(path.string(), {});
}

// The regular files under root, as paths relative to it.
std::set<std::string> files_under(const fs::path &root) {
  // Folders are left out, so an empty folder that stays behind doesn't show in this set and has to
  // be checked for separately.
  std::set<std::string> found;
  for (auto &e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) found.insert(fs::relative(e.path(), root).string());
  return found;
}

const char *const DATA_FILES[] = {"piisi.s3m", "pressent.tga", "untitled.tga", "nut.tga", "griits.tga"};

// The files an install puts under its prefix: the plain one's program in bin/ with the licence and the
// news beside it, the Debian package's in games/ with its own papers.
std::set<std::string> installed_files(const std::string &prefix, bool debian = false) {
  std::set<std::string> f = {prefix + "share/man/man6/mode13.6.gz", prefix + "share/applications/mode13.desktop",
                             prefix + "share/metainfo/" MODE13_APP_ID ".metainfo.xml",
                             prefix + "share/icons/hicolor/scalable/apps/mode13.svg"};
  if (debian)
    f.insert({prefix + "games/mode13", prefix + "share/doc/mode13/copyright", prefix + "share/doc/mode13/changelog.gz"});
  else
    f.insert({prefix + "bin/mode13", prefix + "share/doc/mode13/LICENSE", prefix + "share/doc/mode13/NEWS.md"});
  for (const char *name : DATA_FILES) f.insert(prefix + "share/mode13/" + name);
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    std::string s = std::to_string(size);
    f.insert(prefix + "share/icons/hicolor/" + s + "x" + s + "/apps/mode13.png");
  }
  return f;
}

// Runs a program with dir as its current folder.
run_result run_in(const std::string &dir, std::vector<std::string> argv) {
  // `env -C` changes the folder of the child alone; the test process stays where it is. A relative
  // program path would be looked up from `dir`, so callers pass absolute ones.
  argv.insert(argv.begin(), {"env", "-C", dir});
  return run_program(argv);
}

// The whole show, headless, from dir, by default a folder that holds no data: only the program's own places
// can serve.
void plays_whole_show_from(const std::string &program, const std::string &dir = make_temp_dir()) {
  run_result r = run_in(dir, {program, "--headless", "--trace", "-"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(lines_of(r.out).size(), 984u);
}

// A checking tool that scripts/install-deps.sh installs: its absence is a fault of the machine's set-up.
bool have(const char *tool) {
  if (on_path(tool)) return true;
  ADD_FAILURE() << tool << " is missing: scripts/install-deps.sh installs it";
  return false;
}

// The manual page has no mistake that man or mandoc reports, and the desktop entry and the metainfo pass
// their validators.
void papers_are_clean(const fs::path &share) {
  const std::string manual = (share / "man/man6/mode13.6.gz").string();
  if (have("man")) {
    run_result man = run_program({"man", "--warnings", "-l", manual}, "", {"MANPAGER=cat", "MANWIDTH=80"});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out.find("EXIT STATUS"), std::string::npos);
  }
  if (have("mandoc")) {
    run_result lint = run_program({"mandoc", "-Tlint", "-W", "warning", manual});
    EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
    EXPECT_EQ(lint.out + lint.err, "");
  }
  if (have("desktop-file-validate")) {
    run_result v = run_program({"desktop-file-validate", (share / "applications/mode13.desktop").string()});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out + v.err, "");
  }
  if (have("appstreamcli")) {
    run_result v = run_program({"appstreamcli", "validate", "--pedantic", "--no-net", "--no-color",
                                (share / "metainfo/" MODE13_APP_ID ".metainfo.xml").string()});
    EXPECT_EQ(v.status, 0) << v.out << v.err;
    EXPECT_EQ(lines_of(v.out).size(), 1u) << "no remark but the verdict:\n" << v.out;
  }
}

// The text between the first line that begins with `from` and the next empty line.
std::string paragraph(const std::string &text, const std::string &from) {
  const size_t start = text.find("\n" + from);
  if (start == std::string::npos) return "";
  const size_t end = text.find("\n\n", start + 1);
  return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// The files under root (folders as "name/") that hold any of the texts.
std::vector<std::string> files_holding(const fs::path &root, const std::vector<std::string> &texts) {
  std::vector<std::string> found;
  for (auto &e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    const std::vector<uint8_t> bytes = read_file(e.path().string());
    const std::string content(bytes.begin(), bytes.end());
    for (const std::string &t : texts)
      if (!t.empty() && content.find(t) != std::string::npos) found.push_back(e.path().string() + " holds " + t);
  }
  return found;
}

// What a build or a checkout's own place is known by: none of it may end up in a file made for others.
std::vector<std::string> local_names() {
  std::vector<std::string> names = {MODE13_SOURCE_DIR, MODE13_BUILD_DIR};
  const char *home = std::getenv("HOME");
  if (home && std::string(home).size() > 1) names.push_back(std::string(home) + "/");
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0 && std::string(host).size() >= 4) names.push_back(host);
  return names;
}

std::string sha256_of(const std::string &path) {
  run_result r = run_program({"sha256sum", path});
  return r.out.substr(0, r.out.find(' '));
}

// ---- where the data is found ----

class DataPlaces : public ::testing::Test {
 protected:
  fs::path root, old_cwd;
  void SetUp() override {
    root = make_temp_dir();
    // The current folder belongs to the whole process, so it is saved here and put back in
    // TearDown; otherwise later tests would start inside this one's temporary folder.
    old_cwd = fs::current_path();
    fs::create_directories(root / "cwd");
    fs::current_path(root / "cwd");
  }
  void TearDown() override { fs::current_path(old_cwd); }
};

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
  // A module in the root would be found first, as the current folder, and the data beside the
  // program would go untested.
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
  plays_whole_show_from((prefix / "bin/mode13").string(), here.string());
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
  // GNU's form, the copyright as LICENSE has it.
  std::string holder = paragraph(read_text(MODE13_SOURCE_DIR "/LICENSE"), "Copyright (c) ");
  ASSERT_FALSE(holder.empty());
  holder.replace(0, 13, "Copyright (C)");
  EXPECT_EQ(v.out, "mode13 " MODE13_VERSION "\n" + holder +
                       "\nLicense MIT: <https://opensource.org/license/mit>.\n"
                       "This is free software: you are free to change and redistribute it.\n"
                       "There is NO WARRANTY, to the extent permitted by law.\n");
}

// ---- make install, make uninstall, make package ----

// Runs `make TARGET` in the source tree on this build tree, as a user would; as_another_user, as one with
// another umask and time zone would.
run_result make(const std::string &target, const std::vector<std::string> &vars = {}, bool as_another_user = false) {
  std::vector<std::string> argv = {"make",
                                   "-C",
                                   MODE13_SOURCE_DIR,
                                   target,
                                   "BUILD=" MODE13_BUILD_DIR,
                                   "CMAKE_FLAGS=-DCMAKE_BUILD_TYPE=" MODE13_BUILD_TYPE};
  argv.insert(argv.end(), vars.begin(), vars.end());
  // Not a part of the make that runs the tests: its job server is not this one's.
  std::vector<std::string> env = {"MAKEFLAGS=", "MFLAGS=", "MAKELEVEL="};
  if (as_another_user) {
    argv.insert(argv.begin(), {"sh", "-c", "umask 077 && exec \"$@\"", "sh"});
    env.push_back("TZ=Pacific/Kiritimati");
  }
  return run_program(argv, "", env);
}

// Made again a second later by another user, artefact is the same bytes: a date, a time zone or a file mode
// that leaked into it would show.
void same_bytes_when_made_again(const std::string &target, const std::string &artefact) {
  const std::string first = sha256_of(artefact);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  fs::remove(artefact);
  run_result r = make(target, {}, true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(sha256_of(artefact), first);
}

TEST(MakeInstall, PutsTheFilesUnderThePrefixAndUninstallTakesThemAway) {
  const fs::path dest = make_temp_dir();
  run_result r = make("install", {"DESTDIR=" + dest.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_under(dest), installed_files("usr/local/"));
  plays_whole_show_from((dest / "usr/local/bin/mode13").string());
  papers_are_clean(dest / "usr/local/share");
  EXPECT_EQ(read_text((dest / "usr/local/share/doc/mode13/LICENSE").string()),
            read_text(MODE13_SOURCE_DIR "/LICENSE"));

  r = make("uninstall", {"DESTDIR=" + dest.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_under(dest), std::set<std::string>{});
  EXPECT_FALSE(fs::exists(dest / "usr/local/share/mode13"));
  EXPECT_FALSE(fs::exists(dest / "usr/local/share/doc/mode13"));
}

TEST(MakePackage, DebHoldsTheInstallAndItsPapersAndPlaysUnpacked) {
  if (!have("dpkg-deb") || !have("dpkg-shlibdeps") || !have("lintian")) return;
  const std::string deb = MODE13_BUILD_DIR "/mode13_" MODE13_VERSION "_amd64.deb";
  fs::remove(deb);
  run_result r = make("package");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::exists(deb));

  const std::set<std::string> want = installed_files("usr/", true);
  std::set<std::string> listed;
  for (const std::string &line : lines_of(run_program({"dpkg-deb", "--contents", deb}).out)) {
    std::string path = line.substr(line.rfind(' ') + 1);
    if (line[0] == '-') listed.insert(path.substr(2));  // "./usr/..." of a regular file
  }
  EXPECT_EQ(listed, want);

  run_result control = run_program({"dpkg-deb", "--field", deb, "Depends", "Recommends", "Section"});
  EXPECT_NE(control.out.find("libopenmpt0"), std::string::npos) << control.out;
  EXPECT_NE(control.out.find("libsdl2"), std::string::npos) << control.out;
  EXPECT_NE(control.out.find("Recommends: ffmpeg"), std::string::npos) << control.out;
  EXPECT_NE(control.out.find("Section: games"), std::string::npos) << control.out;

  const fs::path root = make_temp_dir();
  ASSERT_EQ(run_program({"dpkg-deb", "-x", deb, root.string()}).status, 0);
  EXPECT_EQ(files_under(root), want);
  plays_whole_show_from((root / "usr/games/mode13").string());
  papers_are_clean(root / "usr/share");
  // The metainfo with what it names: the desktop entry as its launchable, the icon.
  run_result tree = run_program({"appstreamcli", "validate-tree", "--pedantic", "--no-net", "--no-color", root});
  EXPECT_EQ(tree.status, 0) << tree.out << tree.err;
  EXPECT_EQ(lines_of(tree.out).size(), 1u) << tree.out;
#ifndef MODE13_SANITIZED
  EXPECT_EQ(files_holding(root, local_names()), std::vector<std::string>{});
#endif

  // The copyright in Debian's machine-readable form, with the licence's whole text.
  const std::string copyright = read_text((root / "usr/share/doc/mode13/copyright").string());
  EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
  EXPECT_NE(copyright.find("\nUpstream-Name: mode13\n"), std::string::npos);
  EXPECT_NE(copyright.find("\nSource: "), std::string::npos);
  const std::string files = paragraph(copyright, "Files: *");
  const std::string licence = read_text(MODE13_SOURCE_DIR "/LICENSE");
  std::string holder = paragraph(licence, "Copyright (c) ");
  EXPECT_NE(files.find("\nCopyright: " + holder.substr(14) + "\nLicense: MIT\n"), std::string::npos) << files;
  std::string text = paragraph(copyright + "\n", "License: MIT\n ");
  text = std::regex_replace(text.substr(text.find('\n') + 1), std::regex("(^|\n) \\.?"), "$1");
  const std::string permission = licence.substr(licence.find("Permission is hereby granted"));
  EXPECT_EQ(text + "\n", permission);

  // The changelog as dpkg reads it: this version first, signed by the package's maintainer.
  const std::string changelog = root.string() + "/changelog";
  ASSERT_EQ(run_program({"sh", "-c", "gzip -dc \"$0\" >\"$1\"",
                         (root / "usr/share/doc/mode13/changelog.gz").string(), changelog})
                .status,
            0);
  run_result parsed = run_program({"dpkg-parsechangelog", "-l", changelog, "-S", "Version"});
  EXPECT_EQ(parsed.out, MODE13_VERSION "\n") << parsed.err;
  parsed = run_program({"dpkg-parsechangelog", "-l", changelog, "-S", "Maintainer"});
  EXPECT_EQ(parsed.out, run_program({"dpkg-deb", "--field", deb, "Maintainer"}).out);

  run_result lint = run_program({"lintian", "--pedantic", deb});
  for (const std::string &line : lines_of(lint.out)) {
    EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    EXPECT_NE(line.rfind("W: ", 0), 0u) << line;
  }

  same_bytes_when_made_again("package", deb);
}

// The project's web address, where it has one, is the package's home and the metainfo's, whose
// screenshots are then the tree's own.
TEST(MakePackage, AHomepageGivesTheMetainfoItsLinkAndScreenshots) {
  const std::string build = make_temp_dir();
  const std::vector<std::string> configure = {"cmake", "-S", MODE13_SOURCE_DIR, "-B", build,
                                              "-DBUILD_TESTING=OFF", "-DMODE13_BENCH=OFF"};
  std::vector<std::string> argv = configure;
  argv.push_back("-DMODE13_HOMEPAGE=http://mode13.example.org/");
  run_result r = run_program(argv);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("MODE13_HOMEPAGE is an https:// address"), std::string::npos) << r.err;

  argv = configure;
  argv.push_back("-DMODE13_HOMEPAGE=https://mode13.example.org/");
  r = run_program(argv);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string metainfo = build + "/packaging/" MODE13_APP_ID ".metainfo.xml";
  if (have("appstreamcli")) {
    run_result v = run_program({"appstreamcli", "validate", "--pedantic", "--no-net", "--no-color", metainfo});
    EXPECT_EQ(v.status, 0) << v.out << v.err;
    EXPECT_EQ(lines_of(v.out).size(), 1u) << v.out;
  }
  const std::string text = read_text(metainfo);
  EXPECT_NE(text.find("<url type=\"homepage\">https://mode13.example.org/</url>"), std::string::npos);
  const std::regex image("<image type=\"source\" width=\"(\\d+)\" height=\"(\\d+)\">"
                         "https://mode13\\.example\\.org/screenshots/([a-z-]+\\.png)</image>");
  int shots = 0;
  for (std::sregex_iterator m(text.begin(), text.end(), image), end; m != end; ++m, ++shots) {
    const std::string file = MODE13_SOURCE_DIR "/packaging/screenshots/" + (*m)[3].str();
    ASSERT_TRUE(fs::exists(file)) << file;
    if (have("identify")) {
      EXPECT_EQ(run_program({"identify", "-format", "%w %h", file}).out, (*m)[1].str() + " " + (*m)[2].str());
    }
  }
  EXPECT_EQ(shots, 3);
  EXPECT_NE(read_text(build + "/packaging/copyright").find("\nSource: https://mode13.example.org/\n"),
            std::string::npos);
}

// ---- make dist ----

TEST(MakeDist, TarballHoldsTheCommitAndIsTheSameBytesWhenMadeAgain) {
  const run_result top = run_program({"git", "-C", MODE13_SOURCE_DIR, "rev-parse", "--show-toplevel"});
  if (top.status != 0 || fs::equivalent(lines_of(top.out).at(0), MODE13_SOURCE_DIR) == false)
    GTEST_SKIP() << "not a git checkout (a build from the source tarball)";
  const std::string tarball = MODE13_BUILD_DIR "/mode13-" MODE13_VERSION ".tar.gz";
  run_result r = make("dist");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(tarball + "\n"), std::string::npos) << r.out;

  // The tracked files and the source's date, each dated the commit's time, owned by root.
  const std::string epoch = lines_of(run_program({"git", "-C", MODE13_SOURCE_DIR, "log", "-1", "--format=%ct"}).out)[0];
  std::set<std::string> want = {"mode13-" MODE13_VERSION "/packaging/source-date-epoch"};
  for (const std::string &f :
       lines_of(run_program({"git", "-C", MODE13_SOURCE_DIR, "ls-tree", "-r", "--name-only", "HEAD"}).out))
    want.insert("mode13-" MODE13_VERSION "/" + f);
  const std::string when = lines_of(run_program({"date", "-u", "-d", "@" + epoch, "+%Y-%m-%d %H:%M:%S"}).out)[0];
  std::set<std::string> files;
  for (const std::string &line :
       lines_of(run_program({"tar", "-tvzf", tarball, "--full-time", "--numeric-owner"}, "", {"TZ=UTC"}).out)) {
    EXPECT_NE(line.find(" 0/0 "), std::string::npos) << line;
    EXPECT_NE(line.find(" " + when + " "), std::string::npos) << line;
    if (line[0] == '-') files.insert(line.substr(line.rfind(' ') + 1));
  }
  EXPECT_EQ(files, want);
  const fs::path unpacked = make_temp_dir();
  ASSERT_EQ(run_program({"tar", "-xzf", tarball, "-C", unpacked.string()}).status, 0);
  EXPECT_EQ(read_text((unpacked / ("mode13-" MODE13_VERSION "/packaging/source-date-epoch")).string()), epoch + "\n");
  EXPECT_EQ(files_holding(unpacked, local_names()), std::vector<std::string>{});

  same_bytes_when_made_again("dist", tarball);
}

}  // namespace
