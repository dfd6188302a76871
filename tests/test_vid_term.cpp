// The terminal display: the frame encoder against a small terminal model, and the real program in tmux.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "terminal/parts_bar.h"
#include "terminal/term_canvas.h"
#include "terminal_test.h"
#include "testkit.h"

using namespace std::chrono_literals;

namespace {

const int64_t DEFAULT_COLOUR = -1;  // the terminal's own colour: nothing set since the last reset
const int64_t OTHER_COLOUR = -2;    // a palette colour, or a cell whose glyph is no block

// A terminal as far as the picture needs one: cursor moves, 24-bit colours, clearing, and the four
// glyphs a cell can hold. Like a terminal with autowrap off, the cursor stays on the last column.
// '\n' starts the next line, so that capture-pane's text can be read the same way.
struct term_model {
  struct cell {
    std::string glyph = " ";
    int64_t fg = DEFAULT_COLOUR, bg = DEFAULT_COLOUR;
  };
  int cols, rows;
  std::vector<cell> cells;
  int x = 0, y = 0;
  int64_t fg = DEFAULT_COLOUR, bg = DEFAULT_COLOUR;
  std::string errors;

  term_model(int c, int r) : cols(c), rows(r), cells(size_t(c) * size_t(r)) {}

  const cell &at(int cx, int cy) const { return cells[size_t(cy) * size_t(cols) + size_t(cx)]; }
  // The colour of the upper or lower half of a cell, as a viewer sees it.
  int64_t half(int cx, int cy, bool lower) const {
    const cell &c = at(cx, cy);
    if (c.glyph == " ") return c.bg;
    if (c.glyph == "\u2588") return c.fg;
    if (c.glyph == "\u2580") return lower ? c.bg : c.fg;
    if (c.glyph == "\u2584") return lower ? c.fg : c.bg;
    return OTHER_COLOUR;
  }

  void sgr(const std::vector<int> &p) {
    for (size_t i = 0; i < p.size(); i++) {
      int v = p[i];
      if (v == 0) {
        fg = bg = DEFAULT_COLOUR;
      } else if (v == 39) {
        fg = DEFAULT_COLOUR;
      } else if (v == 49) {
        bg = DEFAULT_COLOUR;
      } else if ((v == 38 || v == 48) && i + 1 < p.size()) {
        int64_t colour = OTHER_COLOUR;
        if (p[i + 1] == 2 && i + 4 < p.size()) {
          colour = int64_t(p[i + 2]) << 16 | p[i + 3] << 8 | p[i + 4];
          i += 4;
        } else {
          i += 2;
        }
        (v == 38 ? fg : bg) = colour;
      } else {
        errors += "sgr " + std::to_string(v) + ";";
      }
    }
  }

  void feed(const std::string &s) {
    for (size_t i = 0; i < s.size();) {
      unsigned char c = s[i];
      if (c == 0x1b) {
        if (i + 1 >= s.size() || s[i + 1] != '[') {
          errors += "lone escape;";
          i++;
          continue;
        }
        i += 2;
        bool priv = i < s.size() && s[i] == '?';
        if (priv) i++;
        std::vector<int> params(1, 0);
        bool given = false;
        while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) {
          if (s[i] == ';') {
            params.push_back(0);
          } else {
            params.back() = params.back() * 10 + (s[i] - '0');
            given = true;
          }
          i++;
        }
        if (i >= s.size()) break;
        char final = s[i++];
        int n = given ? params[0] : 0;
        if (priv && (final == 'h' || final == 'l')) {
        } else if (final == 'm') {
          sgr(params);
        } else if (final == 'H') {
          y = std::clamp((params[0] ? params[0] : 1) - 1, 0, rows - 1);
          x = std::clamp((params.size() > 1 && params[1] ? params[1] : 1) - 1, 0, cols - 1);
        } else if (final == 'C') {
          x = std::min(x + (n ? n : 1), cols - 1);
        } else if (final == 'J' && n == 2) {
          for (cell &e : cells) e = cell{" ", fg, bg};
        } else {
          errors += std::string("csi ") + final + ";";
        }
      } else if (c == '\n') {
        x = 0;
        y++;
        i++;
      } else if (c < 0x20) {
        errors += "control " + std::to_string(c) + ";";
        i++;
      } else {
        size_t len = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        if (y < rows) cells[size_t(y) * size_t(cols) + size_t(x)] = cell{s.substr(i, len), fg, bg};
        x = std::min(x + 1, cols - 1);
        i += len;
      }
    }
  }
};

// A 320x200 frame and its 6-bit palette.
struct frame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(64000), dac = std::vector<uint8_t>(768);
};

// A test picture as the show puts it on screen: rows top first, colours cut to the DAC's 6 bits.
frame picture_frame(int seed) {
  std::vector<uint8_t> tga = test_picture(seed);
  frame f;
  for (int n = 0; n < 256; n++)
    for (int k = 0; k < 3; k++) f.dac[size_t(3 * n + k)] = tga[size_t(18 + 3 * n + 2 - k)] >> 2;
  for (int y = 0; y < 200; y++) std::memcpy(&f.pixels[size_t(y) * 320], &tga[size_t(18 + 768 + (199 - y) * 320)], 320);
  return f;
}

// The colours of the four test pictures as the program's own frame files have them: the terminal must
// show each palette entry as every other output does. Each picture is shown first by a show of its own,
// ended once that frame is written, the four at once.
const std::vector<png_frame> &pictures_as_framed(void) {
  static std::vector<png_frame> frames;
  if (!frames.empty()) return frames;
  std::vector<std::string> dirs;
  std::vector<std::unique_ptr<live_run>> runs;
  for (int seed = 1; seed <= 4; seed++) {
    dirs.push_back(make_temp_dir());
    write_test_pictures(dirs.back());
    write_test_module(dirs.back());
    write_file(dirs.back() + "/pressent.tga", test_picture(seed));
    runs.push_back(std::make_unique<live_run>(std::vector<std::string>{
        "--headless", "--data", dirs.back(), "--frames", dirs.back() + "/frames", "--trace", dirs.back() + "/trace"}));
  }
  for (int i = 0; i < 4; i++) {
    const std::string first = dirs[size_t(i)] + "/frames/00000.png";  // renamed into place once whole
    EXPECT_TRUE(wait_until([&] { return access(first.c_str(), F_OK) == 0 || runs[size_t(i)]->exited(); }, 10s));
    runs[size_t(i)]->signal(SIGTERM);
    runs[size_t(i)]->finish();
    png_frame f;
    EXPECT_TRUE(read_frame(first, &f)) << "picture " << i + 1;
    frames.push_back(f);
  }
  return frames;
}

int64_t rgb_of(int seed, int index) {
  const uint8_t *c = pictures_as_framed()[size_t(seed - 1)].palette[index];
  return int64_t(c[0]) << 16 | c[1] << 8 | c[2];
}

std::string encode(term_canvas *canvas, const frame &f) {
  std::string out(term_encode_bound(canvas), '\0');
  out.resize(term_encode_frame(canvas, f.pixels.data(), f.dac.data(), out.data()));
  return out;
}

struct layout_case {
  int cols, rows, width, height, left, top;
};

TEST(TermCanvas, LargestCentredFourByThreeArea) {
  const layout_case cases[] = {
      {120, 40, 107, 80, 6, 0},   {160, 50, 133, 100, 13, 0}, {80, 50, 80, 60, 0, 10},  // height or width runs out
      {4, 2, 4, 3, 0, 0},         {1, 1, 1, 1, 0, 0},         {0, 0, 1, 1, 0, 0},       // tiny, odd height, none
      {800, 300, 800, 600, 0, 0},                                                       // larger than the source
  };
  for (const layout_case &c : cases) {
    term_canvas canvas;
    term_canvas_layout(&canvas, c.cols, c.rows);
    EXPECT_EQ(canvas.width, c.width) << c.cols << "x" << c.rows;
    EXPECT_EQ(canvas.height, c.height) << c.cols << "x" << c.rows;
    EXPECT_EQ(canvas.left, c.left) << c.cols << "x" << c.rows;
    EXPECT_EQ(canvas.top, c.top) << c.cols << "x" << c.rows;
  }
}

// Every palette entry of every picture reaches the terminal in the colour the frame files give it.
TEST(TermEncoder, ColoursAreTheFrameFilesColours) {
  for (int seed = 1; seed <= 4; seed++) {
    frame f = picture_frame(seed);
    term_canvas canvas;
    term_canvas_layout(&canvas, 4, 2);
    for (int index = 0; index < 256; index++) {
      std::fill(f.pixels.begin(), f.pixels.end(), uint8_t(index));
      term_model screen(4, 2);
      screen.feed(encode(&canvas, f));
      ASSERT_EQ(screen.half(1, 0, false), rgb_of(seed, index)) << "picture " << seed << ", entry " << index;
    }
  }
}

// The screen after a run of frames must be the screen a fresh start draws for the last one, and a frame that
// changes a few pixels must cost only the cells it touches.
TEST(TermEncoder, ChangesOnlyWhatChangedAndEndsWhereAFullDrawEnds) {
  const std::pair<int, int> sizes[] = {{160, 50}, {120, 40}, {80, 50}, {4, 2}, {800, 300}};
  for (auto [cols, rows] : sizes) {
    SCOPED_TRACE(std::to_string(cols) + "x" + std::to_string(rows));
    frame a = picture_frame(1), b = a;
    b.pixels[0] ^= 0x55;                // top left corner
    b.pixels[199 * 320 + 319] ^= 0x55;  // bottom right: the last column, where the cursor sticks
    b.pixels[100 * 320 + 160] ^= 0x55;
    frame c = b;  // one palette entry moves: every cell that shows it changes
    for (int k = 0; k < 3; k++) c.dac[size_t(3 * b.pixels[0] + k)] ^= 0x21;

    term_canvas canvas;
    term_canvas_layout(&canvas, cols, rows);
    term_model screen(cols, rows);
    std::string first = encode(&canvas, a);
    screen.feed(first);
    term_model after_a = screen;
    std::string second = encode(&canvas, b);
    screen.feed(second);
    EXPECT_EQ(encode(&canvas, b), "") << "an unchanged frame sends nothing";

    int changed_cells = 0;
    for (int y = 0; y < rows; y++)
      for (int x = 0; x < cols; x++)
        changed_cells += after_a.half(x, y, false) != screen.half(x, y, false) ||
                         after_a.half(x, y, true) != screen.half(x, y, true);
    // Per changed cell at most a cursor move, both colours and a glyph; then the frame's own bracket.
    // (On the tiniest terminal the averages may hide three pixels altogether: then nothing is sent.)
    EXPECT_LE(second.size(), changed_cells ? size_t(changed_cells) * 52 + 16 : 0);
    if (cols >= 80) {
      EXPECT_GT(changed_cells, 0);
    }
    if (cols == 160) {
      EXPECT_LT(second.size(), 200u) << "three pixels in three cells, of " << first.size();
    }

    screen.feed(encode(&canvas, c));
    term_canvas fresh_canvas;
    term_canvas_layout(&fresh_canvas, cols, rows);
    term_model fresh(cols, rows);
    fresh.feed(encode(&fresh_canvas, c));
    EXPECT_EQ(screen.errors, "");
    for (int y = 0; y < rows; y++)
      for (int x = 0; x < cols; x++)
        for (bool lower : {false, true})
          ASSERT_EQ(screen.half(x, y, lower), fresh.half(x, y, lower)) << "cell " << x << "," << y;
    // The margins are black, and so is every half of the picture: nothing is left at the terminal's colour.
    for (int y = 0; y < rows; y++)
      for (int x = 0; x < cols; x++) ASSERT_GE(fresh.half(x, y, false), 0) << "cell " << x << "," << y;
  }
}

struct pattern_case {
  const char *name;
  int (*pixel)(int x, int y);
  int64_t top, bottom;      // what every cell of the picture shows
  size_t fg_sets, bg_sets;  // colour sequences in the frame, after the clear
};

// Colours are sent when they change, not per cell; averages come out of the source's real colours.
TEST(TermEncoder, SendsAColourOnlyWhenItChanges) {
  const pattern_case cases[] = {
      {"one colour", [](int, int) { return 7; }, 0xff8200, 0xff8200, 0, 1},
      {"stripes, one pair of colours a cell", [](int, int y) { return y / 2 % 2 ? 9 : 7; }, 0xff8200, 0x0000ff, 1, 1},
      {"stripes the other way up", [](int, int y) { return y / 2 % 2 ? 7 : 9; }, 0x0000ff, 0xff8200, 1, 1},
      {"checks average to grey", [](int x, int y) { return (x + y) & 1 ? 63 : 0; }, 0x808080, 0x808080, 0, 1},
  };
  term_canvas canvas;
  term_canvas_layout(&canvas, 160, 50);  // 133x100: every output row is two source rows
  for (const pattern_case &c : cases) {
    SCOPED_TRACE(c.name);
    frame f;
    f.dac[3 * 7] = 63, f.dac[3 * 7 + 1] = 32;  // 255, 130, 0
    f.dac[3 * 9 + 2] = 63;
    for (int k = 0; k < 3; k++) f.dac[3 * 63 + k] = 63;
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 320; x++) f.pixels[size_t(y) * 320 + size_t(x)] = uint8_t(c.pixel(x, y));
    term_canvas_forget(&canvas);
    std::string out = encode(&canvas, f);
    const std::string clear = "\x1b[0;48;2;0;0;0m\x1b[2J";
    ASSERT_EQ(count_of(out, clear), 1u);
    std::string cells = out.substr(out.find(clear) + clear.size());
    EXPECT_EQ(count_of(cells, "38;2;"), c.fg_sets);
    EXPECT_EQ(count_of(cells, "48;2;"), c.bg_sets);
    term_model screen(160, 50);
    screen.feed(out);
    EXPECT_EQ(screen.errors, "");
    for (int y = 0; y < 50; y++)
      for (int x = 13; x < 13 + 133; x++) {
        ASSERT_EQ(screen.half(x, y, false), c.top) << x << "," << y;
        ASSERT_EQ(screen.half(x, y, true), c.bottom) << x << "," << y;
      }
  }
}

// Cells of the same two colours, either way up, and cells of one of them, all go out under one pen.
TEST(TermEncoder, KeepsThePenAcrossCellsOfTheSameTwoColours) {
  term_canvas canvas;
  term_canvas_layout(&canvas, 160, 50);
  frame f;
  f.dac[3 * 7] = 63, f.dac[3 * 7 + 1] = 32;
  f.dac[3 * 9 + 2] = 63;
  for (int x = 0, column = 0; x < 320; x++) {
    while (canvas.x_from[size_t(column) + 1] <= x) column++;
    for (int y = 0; y < 200; y++) {
      bool blue = (y / 2 % 2) ^ (column % 2);
      f.pixels[size_t(y) * 320 + size_t(x)] = column >= 100 || !blue ? 7 : 9;
    }
  }
  std::string out = encode(&canvas, f);
  std::string cells = out.substr(out.find("\x1b[2J"));
  EXPECT_EQ(count_of(cells, "38;2;"), 1u);
  EXPECT_EQ(count_of(cells, "48;2;"), 1u);
  term_model screen(160, 50);
  screen.feed(out);
  for (int y = 0; y < 50; y++)
    for (int column = 0; column < 133; column++) {
      bool swapped = column % 2 && column < 100;
      ASSERT_EQ(screen.half(13 + column, y, false), swapped ? 0x0000ff : 0xff8200) << column << "," << y;
      ASSERT_EQ(screen.half(13 + column, y, true), swapped || column >= 100 ? 0xff8200 : 0x0000ff);
    }
}

TEST(TermEncoder, OddHeightLeavesTheLastLowerHalfBlack) {
  term_canvas canvas;
  term_canvas_layout(&canvas, 4, 2);  // 4x3 pixels in two cell rows
  frame f;
  f.dac[3 * 1] = 63;
  std::fill(f.pixels.begin(), f.pixels.end(), 1);
  term_model screen(4, 2);
  screen.feed(encode(&canvas, f));
  for (int x = 0; x < 4; x++) {
    EXPECT_EQ(screen.half(x, 0, false), 0xff0000);
    EXPECT_EQ(screen.half(x, 0, true), 0xff0000);
    EXPECT_EQ(screen.half(x, 1, false), 0xff0000);
    EXPECT_EQ(screen.half(x, 1, true), 0);
  }
}

TEST(TermDisplayOptions, RefusedWhereTheyCannotWork) {
  struct option_case {
    std::vector<std::string> args;
    const char *mentions;
  };
  const option_case cases[] = {
      {{"--display", "terminal"}, "terminal"},  // standard output is a file here
      {{"--display", "terminal", "--trace", "-"}, "--trace"},
      {{"--trace=-", "--display=terminal"}, "--trace"},
      {{"--display", "window95"}, "window95"},
      {{"--headless", "--display", "terminal"}, "--headless"},
  };
  for (const option_case &c : cases) {
    run_result r = run_mode13(c.args);
    EXPECT_EQ(r.status, 2) << c.args[1];
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("mode13: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  run_result r = run_mode13({"--headless", "--display", "none", "--data", dir});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");
}

// ---- The program in a real terminal: tmux on a private server ----

// capture-pane starts a process: the terminal is looked at every 40 ms.
bool wait_for(const std::function<bool()> &done, std::chrono::milliseconds limit) {
  return wait_until(done, limit, 40ms);
}

class TerminalShow : public terminal_test {
 protected:
  std::string status_file, pid_file;

  void SetUp() override {
    terminal_test::SetUp();
    if (IsSkipped()) return;
    status_file = dir + "/status";
    pid_file = dir + "/pid";
    pictures_as_framed();  // made before the show starts, not during the first hold it is to be seen in
  }

  // Starts the show in a 120x40 terminal. A shell waits for it and keeps the terminal open afterwards,
  // so that its state can be read; it survives Ctrl+C itself and records the show's exit status. The show
  // is started through a shell that writes its own process id and then becomes the show.
  void start(void) {
    const char *script =
        "trap : INT; status=$1; pid=$2; shift 2; sh -c 'echo $$ >\"$0\"; exec \"$@\"' \"$pid\" \"$@\"; "
        "echo $? >\"$status\"; exec sleep 600";
    ASSERT_TRUE(term.start({"sh", "-c", script, "sh", status_file, pid_file, MODE13_BINARY, "--display", "terminal",
                            "--data", show_data_dir()},
                           120, 40));
  }

  // The show's process id, once it is known; 0 before.
  pid_t show_pid(void) {
    std::ifstream f(pid_file);
    pid_t pid = 0;
    return f >> pid ? pid : 0;
  }

  std::optional<int> exit_status(void) {
    std::ifstream f(status_file);
    int status;
    if (f >> status) return status;
    return std::nullopt;
  }

  // True when the terminal, cols x rows, shows one of the test pictures, 4:3 and centred: at sampled
  // cells each half's colour lies within the colours of the source pixels beneath it, and the margin is black.
  bool shows_a_picture(int cols, int rows, std::string *capture = nullptr) {
    std::string text = term.screen(true);
    if (text.empty()) return false;
    if (capture) *capture = text;
    term_model screen(cols, rows);
    screen.feed(text);
    term_canvas layout;
    term_canvas_layout(&layout, cols, rows);
    int w = layout.width, h = layout.height, left = layout.left, top = layout.top;
    if (left > 0 && (screen.half(left - 1, top, false) != 0 || screen.half(left - 1, top, true) != 0)) return false;
    for (int seed = 1; seed <= 4; seed++) {
      frame f = picture_frame(seed);
      bool all = true;
      for (int i = 0; i < 7 && all; i++)
        for (int j = 0; j < 5 && all; j++) {
          int cx = w * (2 * i + 1) / 14, cy = (h / 2) * (2 * j + 1) / 10;
          for (int lower = 0; lower < 2 && all; lower++) {
            int oy = 2 * cy + lower;
            int64_t got = screen.half(left + cx, top + cy, lower);
            if (got < 0) {
              all = false;
              break;
            }
            int x0 = std::max(0, cx * 320 / w - 1), x1 = std::min(320, (cx + 1) * 320 / w + 1);
            int y0 = std::max(0, oy * 200 / h - 1), y1 = std::min(200, (oy + 1) * 200 / h + 1);
            for (int shift = 0; shift < 24 && all; shift += 8) {
              int64_t lo = 255, hi = 0, v = got >> shift & 255;
              for (int y = y0; y < y1; y++)
                for (int x = x0; x < x1; x++) {
                  int64_t c = rgb_of(seed, f.pixels[size_t(y) * 320 + size_t(x)]) >> shift & 255;
                  lo = std::min(lo, c);
                  hi = std::max(hi, c);
                }
              all = v >= lo && v <= hi;
            }
          }
        }
      if (all) return true;
    }
    return false;
  }
};

// Once it is checked, the show is ended by SIGTERM, as a system that shuts down ends it: the terminal is
// given back all the same.
TEST_F(TerminalShow, DrawsThePicturesFollowsResizesAndRestoresTheTerminal) {
  start();
  std::string capture;
  ASSERT_TRUE(wait_for([&] { return shows_a_picture(120, 40, &capture); }, 30s)) << capture;
  EXPECT_NE(capture.find("\u2580"), std::string::npos);
  EXPECT_NE(capture.find("38;2;"), std::string::npos);
  EXPECT_NE(capture.find("48;2;"), std::string::npos);
  EXPECT_EQ(term.state(), "0 1") << "cursor hidden, alternate screen";
  ASSERT_TRUE(term.tmux({"resize-window", "-t", "show", "-x", "100", "-y", "30"}));
  EXPECT_TRUE(wait_for([&] { return shows_a_picture(100, 30); }, 10s)) << "redrawn for 100x30";
  pid_t pid = 0;
  ASSERT_TRUE(wait_for([&] { return (pid = show_pid()) > 0; }, 10s));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(wait_for([&] { return exit_status().has_value(); }, 30s));
  EXPECT_EQ(exit_status(), 143);
  EXPECT_EQ(term.state(), "1 0") << "cursor shown, main screen";
}

TEST_F(TerminalShow, CtrlCEndsTheShowAndRestoresTheTerminal) {
  start();
  ASSERT_TRUE(wait_for([&] { return shows_a_picture(120, 40); }, 30s));
  ASSERT_TRUE(term.keys({"C-c"}));
  ASSERT_TRUE(wait_for([&] { return exit_status().has_value(); }, 30s));
  EXPECT_EQ(exit_status(), 130);
  EXPECT_EQ(term.state(), "1 0") << "cursor shown, main screen";
}

}  // namespace

// The parts bar: the ten parts side by side in the line, each from the cell its start falls in, the time at
// its start, the part on the screen marked and what has played up to the frame on the screen.
TEST(TermPartsBar, PartsSideBySideTheCurrentMarkedAndThePlayedShaded) {
  const show_parts parts = parts_at(70);
  for (int cols : {80, 200, 40}) {
    SCOPED_TRACE(cols);
    const double ms = parts.part[8].start_ms + 500;  // in rotozoom
    std::vector<bar_cell> bar = parts_bar(parts, ms, cols);
    ASSERT_EQ(int(bar.size()), cols);
    std::string line;
    size_t time_cells = 0;
    for (const bar_cell &c : bar) {
      line += c.glyph;
      time_cells += c.time;
    }
    EXPECT_EQ(line.rfind(" 0:15.6 / 0:19.0 ", 0), 0u) << line;
    const int width = cols - int(time_cells);
    int starts = 0, current = 0, played = 0;
    for (size_t i = time_cells; i < bar.size(); i++) {
      starts += bar[i].glyph == "\u2502";
      current += bar[i].current;
      played += bar[i].played;
      if (i > time_cells) {
        EXPECT_LE(bar[i].played, bar[i - 1].played) << "played cells come first, together";
      }
    }
    EXPECT_EQ(played, int(std::floor(ms / parts.end_ms * width)) + 1);
    EXPECT_NEAR(current, (parts.part[9].start_ms - parts.part[8].start_ms) / parts.end_ms * width, 1.0);
    // Where a part is too narrow for a cell its neighbours take it; every part wider than two cells is there.
    int wide = 0;
    for (int i = 0; i < PART_COUNT; i++) {
      double end = i + 1 < PART_COUNT ? parts.part[i + 1].start_ms : parts.end_ms;
      wide += (end - parts.part[i].start_ms) / parts.end_ms * width >= 2;
    }
    EXPECT_GE(starts, wide);
    if (cols >= 200) {
      EXPECT_NE(line.find("rotozoom"), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(parts_bar(parts, 0, 19).empty());
}
