// scripts/install-deps.sh against an apt-get of the test's own (first on PATH), which answers each call as
// its plan says: another package manager holding a lock, a package apt cannot find, or success.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit.h"

namespace {

const char *FAKE_APT_GET = R"SH(#!/bin/sh
echo "$*" >>"$FAKE_APT/calls"
plan=$(head -n 1 "$FAKE_APT/plan")
sed -i 1d "$FAKE_APT/plan"
case $plan in
  lists)
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 (apt-get)" >&2
    echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    exit 100 ;;
  frontend)
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 7 (apt-get)" >&2
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
    exit 100 ;;
  unknown)
    echo "E: Unable to locate package x11-apps" >&2
    exit 100 ;;
esac
echo "Reading package lists..."
)SH";

struct deps_case {
  const char *name;
  std::vector<std::string> plan;  // each apt-get call's answer, in order; success once it runs out
  int wait_s;                     // MODE13_APT_LOCK_WAIT
  int status;
  int calls;              // apt-get calls; -1: as many as its wait takes
  bool waits;             // says once that it waits for the lock
  std::string last_line;  // of standard error
};

void PrintTo(const deps_case &c, std::ostream *os) { *os << c.name; }

class InstallDeps : public ::testing::TestWithParam<deps_case> {};

// A lock held by another package manager is waited for, whichever apt-get takes (the lists' for update,
// dpkg's for install), with one line that says so; what still cannot be done ends with one line that says so.
TEST_P(InstallDeps, WaitsForAnotherPackageManagerAndEndsWithOneLine) {
  const deps_case &c = GetParam();
  std::string dir = make_temp_dir(), bin = dir + "/bin";
  std::filesystem::create_directory(bin);
  auto script = [&](const char *name, const std::string &text) {
    write_file(bin + "/" + name, std::vector<uint8_t>(text.begin(), text.end()));
    std::filesystem::permissions(bin + "/" + name, std::filesystem::perms::owner_all);
  };
  script("apt-get", FAKE_APT_GET);
  script("dpkg-query", "#!/bin/sh\nexit 1\n");  // nothing is installed
  script("sudo", "#!/bin/sh\nexec \"$@\"\n");   // for a test run as someone else than root
  std::string plan;
  for (const auto &p : c.plan) plan += p + "\n";
  write_file(dir + "/plan", std::vector<uint8_t>(plan.begin(), plan.end()));
  const char *path = std::getenv("PATH");
  run_result r = run_program({"sh", std::string(MODE13_SOURCE_DIR) + "/scripts/install-deps.sh", "packages for a test",
                              "x11-apps"},
                             "",
                             {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"), "FAKE_APT=" + dir,
                              "MODE13_APT_LOCK_WAIT=" + std::to_string(c.wait_s)});
  EXPECT_EQ(r.status, c.status) << r.err;
  if (c.calls >= 0) {
    EXPECT_EQ(lines_of(read_text(dir + "/calls")).size(), size_t(c.calls)) << read_text(dir + "/calls");
  }
  EXPECT_EQ(count_of(r.err, "waiting for its lock"), c.waits ? 1u : 0u) << r.err;
  std::vector<std::string> said = lines_of(r.err);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.front(), "mode13: installing missing packages for a test: x11-apps");
  EXPECT_EQ(said.back(), c.last_line) << r.err;
  EXPECT_EQ(r.out, "") << "apt-get's own output is not for the user";
}

const std::vector<std::string> HELD_FOR_EVER(20, "frontend");

INSTANTIATE_TEST_SUITE_P(
    Plans, InstallDeps,
    ::testing::Values(
        deps_case{"installs_at_once", {}, 2, 0, 2, false, "mode13: installing missing packages for a test: x11-apps"},
        deps_case{"waits_for_the_lists_and_for_dpkg",
                  {"lists", "ok", "frontend", "frontend"},
                  30,
                  0,
                  5,
                  true,
                  "mode13: another package manager is at work; waiting for its lock (30 s at most)"},
        deps_case{"gives_up_after_its_wait",
                  [] {
                    std::vector<std::string> p = {"ok"};
                    p.insert(p.end(), HELD_FOR_EVER.begin(), HELD_FOR_EVER.end());
                    return p;
                  }(),
                  2,
                  1,
                  -1,
                  true,
                  "mode13: could not install the missing packages for a test: x11-apps (another package manager "
                  "kept its lock for 2 s; try again once it is done)"},
        deps_case{"says_what_apt_could_not_do",
                  {"ok", "unknown"},
                  2,
                  1,
                  2,
                  false,
                  "mode13: could not install the missing packages for a test: x11-apps (apt-get install failed)"}),
    [](const ::testing::TestParamInfo<deps_case> &i) { return std::string(i.param.name); });

}  // namespace
