// The show's table of contents and the moments a viewer names: the table held to what a run shows, the
// parser to what it accepts and refuses, and the command line that prints and uses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "player/parts.h"
#include "testkit.h"

namespace {

// The part a trace line belongs to: "picture nut.tga" is the part "nut".
std::string part_of(const std::string &label) {
  std::string a = label.substr(0, label.find(' ')), b = label.substr(label.find(' ') + 1);
  return a == "picture" ? b.substr(0, b.size() - 4) : a;
}

std::string three_decimals(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

}  // namespace

// The table is written beside the running order, not taken from it: a run at two paces must begin each
// part where the table says, in the order it says, to the printed millisecond, and end at its end.
TEST(Parts, TableIsWhereARunBeginsEachPart) {
  for (double fps : {70.0, 35.0}) {
    SCOPED_TRACE("fps " + std::to_string(fps));
    show_parts parts = parts_at(fps);
    run_result r;
    std::vector<trace_line> trace = headless_trace({"--fps", fps == 70.0 ? "70" : "35"}, &r);
    EXPECT_EQ(r.status, 1) << r.err;
    std::vector<std::string> begun, stamped, expected_names, expected_stamps;
    for (size_t i = 0; i < trace.size(); i++)
      if (i == 0 || part_of(trace[i].label) != part_of(trace[i - 1].label)) {
        begun.push_back(part_of(trace[i].label));
        stamped.push_back(trace[i].ms_text);
      }
    for (const show_part &p : parts.part) {
      expected_names.push_back(p.name);
      expected_stamps.push_back(three_decimals(p.start_ms));
    }
    EXPECT_EQ(begun, expected_names);
    EXPECT_EQ(stamped, expected_stamps);
    // The last picture is held for its second after its one line.
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(three_decimals(parts.end_ms - 1000), trace.back().ms_text);
  }
}

TEST(Parts, PartAtIsTheLastOneBegun) {
  show_parts parts = parts_at(70);
  int roto = part_named(parts, "rotozoom");
  ASSERT_EQ(roto, 8);
  EXPECT_EQ(part_at(parts, 0), 0);
  EXPECT_EQ(part_at(parts, parts.part[roto].start_ms), roto);
  EXPECT_EQ(part_at(parts, std::nextafter(parts.part[roto].start_ms, 0.0)), roto - 1);
  EXPECT_EQ(part_at(parts, parts.end_ms + 5000), PART_COUNT - 1);
  EXPECT_EQ(part_named(parts, "Rotozoom"), -1);
}

TEST(Parts, WhenReadsSecondsMinutesAndNames) {
  show_parts parts = parts_at(70);
  struct when_case {
    const char *text;
    when_result result;
    double ms;  // for WHEN_OK, to a microsecond
  };
  const when_case cases[] = {
      {"12.5", WHEN_OK, 12500},
      {"3", WHEN_OK, 3000},
      {"0", WHEN_OK, 0},
      {"0:03.5", WHEN_OK, 3500},
      {"0:3.5", WHEN_OK, 3500},
      {"0:18", WHEN_OK, 18000},
      {"15.143", WHEN_OK, 15143},
      {"18.999", WHEN_OK, 18999},
      {"rotozoom", WHEN_OK, 1060 * 1000.0 / 70},
      {"pressent", WHEN_OK, 0},
      {"griits", WHEN_OK, 18000},
      {"19", WHEN_PAST_END, 0},
      {"19.000", WHEN_PAST_END, 0},
      {"0:19", WHEN_PAST_END, 0},
      {"1:00", WHEN_PAST_END, 0},
      {"123456789", WHEN_PAST_END, 0},
      {"", WHEN_BAD, 0},
      {"-1", WHEN_BAD, 0},
      {"+3", WHEN_BAD, 0},
      {"1e3", WHEN_BAD, 0},
      {" 3", WHEN_BAD, 0},
      {"3 ", WHEN_BAD, 0},
      {"3.", WHEN_BAD, 0},
      {".5", WHEN_BAD, 0},
      {"0x10", WHEN_BAD, 0},
      {"inf", WHEN_BAD, 0},
      {"nan", WHEN_BAD, 0},
      {"0:60", WHEN_BAD, 0},
      {"0:003", WHEN_BAD, 0},
      {"1.5:00", WHEN_BAD, 0},
      {":30", WHEN_BAD, 0},
      {"0:", WHEN_BAD, 0},
      {"1:2:3", WHEN_BAD, 0},
      {"1234567890", WHEN_BAD, 0},
      {"roto", WHEN_BAD, 0},
      {"Rotozoom", WHEN_BAD, 0},
      {"nut.tga", WHEN_BAD, 0},
  };
  for (const when_case &c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    double ms = -1;
    EXPECT_EQ(parse_when(c.text, parts, &ms), c.result);
    if (c.result == WHEN_OK) {
      EXPECT_NEAR(ms, c.ms, 1e-3);
    }
  }
}

TEST(Parts, CommandLinePrintsTheTableAndRefusesBadStarts) {
  run_result r = run_mode13({"--parts"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "0.000 pressent\n1.000 grey_tunnel\n2.200 wave_plaid\n5.057 untitled\n7.057 flag_plasma\n"
            "9.914 warp_tunnel\n11.286 wave_bands\n14.143 nut\n15.143 rotozoom\n18.000 griits\n");
  // The pace moves the scenes' starts and the pictures' holds stay; it counts wherever it is given.
  r = run_mode13({"--parts", "--fps", "35"});
  EXPECT_EQ(lines_of(r.out).at(2), "3.400 wave_plaid");
  for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{{"--start", "19"},
                                                                                    {"--start", "nowhere"},
                                                                                    {"--start", "-1"},
                                                                                    {"--start"},
                                                                                    {"--start=", "3"},
                                                                                    {"--benchmark", "--start", "3"}}) {
    SCOPED_TRACE(args.back());
    std::vector<std::string> full = args;
    full.insert(full.end(), {"--headless", "--data", show_data_dir()});
    run_result bad = run_mode13(full);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(lines_of(bad.err).size(), 1u) << bad.err;
  }
}
