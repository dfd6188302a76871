// mode13 --benchmark and --threads as a user runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu.h"
#include "testkit.h"

// One repeat keeps the run short, and asking for 2 threads must yield figures for 1 thread as
// well. The line count is asserted because `lines[0]` is read right after it.
TEST(Benchmark, JsonHoldsEveryScenesFiguresAtBothThreadCounts) {
  run_result r = run_mode13({"--benchmark", "--repeat", "1", "--threads", "2", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  const std::string &json = lines[0];
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.back(), '}');
  for (const char *key : {"\"processor\"", "\"cores\"", "\"vector_path\"", "\"repeat\": 1", "\"frames\": 980",
                          "\"threads\": 1", "\"threads\": 2", "\"tables_ms\"", "\"all_frames_ms\""})
    EXPECT_NE(json.find(key), std::string::npos) << key;
  for (const char *scene : {"grey_tunnel", "wave_plaid", "flag_plasma", "warp_tunnel", "wave_bands", "rotozoom"}) {
    // Each scene must be named twice. The second search starts one byte past the first match, so
    // it can't find the same one again; without the assert, `npos + 1` would wrap to 0 and search
    // from the start.
    size_t first = json.find(std::string("\"name\": \"") + scene + "\"");
    ASSERT_NE(first, std::string::npos) << scene;
    EXPECT_NE(json.find(std::string("\"name\": \"") + scene + "\"", first + 1), std::string::npos) << scene;
  }
}

TEST(Benchmark, TableNamesTheMachineAndEveryScene) {
  run_result r = run_mode13({"--benchmark", "--repeat", "1", "--threads", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("cores, vector path "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("2 threads"), std::string::npos) << "one thread asked for, one column of figures";
  // The spaces are part of the check: name and right-aligned number fill 19 characters in each
  // scene row, so 8 letters of rotozoom take 8 spaces before 200, and 10 of wave_plaid take 6. A
  // change of column width breaks these strings.
  for (const char *row :
       {"grey_tunnel      84", "wave_plaid      200", "rotozoom        200", "tables ms", "all frames ms"})
    EXPECT_NE(r.out.find(row), std::string::npos) << row;
}

TEST(Benchmark, ItsOptionsAreRefusedWhereTheyMeanNothing) {
  // `--repeat 3` has a good number and is refused only for want of `--benchmark`; the last three
  // pair `--benchmark` with options of the show.
  const std::vector<std::vector<std::string>> cases = {
      {"--repeat", "3"},
      {"--json"},
      {"--benchmark", "--repeat", "0"},
      {"--benchmark", "--repeat", "1001"},
      {"--threads", "0"},
      {"--threads", "65"},
      {"--threads", "two"},
      {"--benchmark", "--trace", "-"},
      {"--benchmark", "--record", "x.mkv"},
      {"--benchmark", "--display", "none"},
  };
  for (const auto &args : cases) {
    run_result r = run_mode13(args);
    std::string said;
    for (const std::string &a : args) said += a + " ";
    EXPECT_EQ(r.status, 2) << said;
    EXPECT_EQ(r.out, "") << said;
    EXPECT_EQ(lines_of(r.err).size(), 1u) << said << ": " << r.err;
  }
}

// The whole show's trace is the golden one on one thread, two and every core.
TEST(ShowTraceThreads, EveryThreadCountGivesTheSameTrace) {
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  std::vector<uint8_t> golden = read_file(std::string(MODE13_SOURCE_DIR) + "/tests/golden/show.trace");
  // An empty golden would match a program that printed nothing.
  ASSERT_FALSE(golden.empty());
  const std::string want(golden.begin(), golden.end());
  // On a machine with one or two cores the last run repeats an earlier one, which is harmless.
  for (int threads : {1, 2, cpu_cores()}) {
    run_result r = run_mode13({"--headless", "--data", dir, "--trace", "-", "--threads", std::to_string(threads)});
    // Status 1 is how a show played to its end exits. The traces are compared inside EXPECT_TRUE
    // so that a mismatch prints one line, not both traces.
    ASSERT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.out == want) << "--threads " << threads << " changed the trace";
  }
  run_result r = run_mode13({"--headless", "--data", dir, "--trace", "-"});
  EXPECT_TRUE(r.out == want) << "the default thread count changed the trace";
}
