// The whole show written the straightforward way, in one file: the tables, the pictures and every scene
// frame computed one pixel at a time as first described, the soundtrack loaded by libopenmpt, and, with
// --trace FILE, the same trace as mode13 --headless --trace FILE (zlib's CRC-32). No threads, no vectors,
// no tables beyond the two, nothing played. It is the yardstick mode13's own speed is measured against:
//   mode13_straight --data DIR [--trace FILE]        (exit status 1, as after a complete show)
#include <libopenmpt/libopenmpt.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Renders a fixed sequence of stills and animated scenes into a 320x200 buffer of palette indices,
// and can log a checksum line for each. main loads the module, builds the grids and tables the
// scenes read, then runs pictures and scenes in show order. Each scene loads its palette, fills
// the shared frame buffer pixel by pixel and calls end_of_scene_frame, which traces the result and
// advances a simulated clock. Nothing waits in real time: the clock is just two counters, so the
// order of tracing and counting decides the times logged.
static uint8_t frame_buffer[64000];
static uint8_t dac[768];
// One sine turn over 65536 entries, with values within 1..65535: an index masked with 0xFFFF wraps
// round the turn, and a value can serve as the next index.
static int32_t wave_table[65536];
// Two 16-bit coordinates per pixel: depth in the upper half, angle in the lower.
static int32_t tunnel_table[64000];
static uint8_t picture_buffer[64768];
// The sampler can reach offset 768 + 65535 = 66303, the last byte here. The 1536 bytes behind the
// picture are never written and stay zero.
static uint8_t texture_buffer[64768 + 1536];
static const float PI_SINGLE = 3.1415927410125732421875f;

static std::string data_dir = ".";
static FILE *trace;
static long waited_ms, frames_shown;

// Example: after the first still and the 84 grey tunnel frames this gives 1000 + 84 * 1000 / 70 =
// 2200 ms.
static double show_ms(void) { return double(waited_ms) + double(frames_shown) * (1000.0 / 70.0); }

static void traced(const char *label) {
  if (trace)
    std::fprintf(trace, "%s %08lx %08lx %.3f\n", label, crc32(0, frame_buffer, 64000), crc32(0, dac, 768), show_ms());
}

static void end_of_scene_frame(const char *scene, int k) {
  char label[64];
  std::snprintf(label, sizeof label, "%s %d", scene, k);
  traced(label);
  // Counted after the trace, so a frame is logged with the time at which it starts.
  frames_shown++;
}

static void set_dac_entry(int index, int r, int g, int b) {
  dac[3 * index] = uint8_t(r & 63);
  dac[3 * index + 1] = uint8_t(g & 63);
  dac[3 * index + 2] = uint8_t(b & 63);
}

// Colour A on 0..127, colour B on 128..255, each rising then falling; channels lit: red, green, blue.
static void load_ramp_palette(const bool a[3], const bool b[3]) {
  // Entries 63 and 64 are both full brightness and 0, 127, 128 and 255 all black, so a value
  // crossing a peak or a seam makes no jump in colour.
  for (int k = 0; k < 64; k++) {
    set_dac_entry(k, a[0] ? k : 0, a[1] ? k : 0, a[2] ? k : 0);
    set_dac_entry(127 - k, a[0] ? k : 0, a[1] ? k : 0, a[2] ? k : 0);
    set_dac_entry(128 + k, b[0] ? k : 0, b[1] ? k : 0, b[2] ? k : 0);
    set_dac_entry(255 - k, b[0] ? k : 0, b[1] ? k : 0, b[2] ? k : 0);
  }
}
static const bool GREY[3] = {true, true, true}, RED[3] = {true, false, false}, GREEN[3] = {false, true, false},
                  BLUE[3] = {false, false, true};

static void precompute_tables(void) {
  const double pi = PI_SINGLE;
  // The factor is 1/32768, so i = 32768 is half a turn. Pi is the single-precision value widened
  // to double; a more exact pi could change truncated entries.
  for (int i = 0; i < 65536; i++)
    wave_table[i] = int32_t(std::sin((double(i) * pi) * 0.000030517578125) * 32767.0 + 32768.0);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      // dx is never 0 because x is whole, so the logarithm below gets at least 0.25.
      double a = double(x) * 0.2, dx = double(x) - 159.5, dy = double(y) - 99.5;
      int32_t angle = int32_t((std::atan2(dx, std::sin(a) * 30.0 + dy) / pi) * 32768.0);
      double c = std::cos(a) * 3.0 + dy;
      int32_t depth = int32_t(std::log(c * c + dx * dx) * 65536.0);
      // The shift keeps just the low 16 bits of depth, the fraction of the logarithm, so depth
      // wraps. A negative angle borrows one from the upper half.
      tunnel_table[y * 320 + x] = int32_t((uint32_t(depth) << 16) + uint32_t(angle));
    }
}

static void load_picture(const char *name, uint8_t *buffer) {
  FILE *f = std::fopen((data_dir + "/" + name).c_str(), "rb");
  // A file that does not open leaves the buffer as it was, and the callers carry on with those
  // contents.
  if (!f) return;
  std::fseek(f, 18, SEEK_SET);
  // A short file leaves the rest of the buffer as it was, so the pixels' count is not looked at.
  if (std::fread(buffer, 1, 768, f) == 768) {
    const size_t pixels_read = std::fread(buffer + 768, 1, 64000, f);
    (void)pixels_read;
  }
  std::fclose(f);
}

static void load_picture_palette(const uint8_t *b) {
  // The file's entries are blue, green, red in 8 bits; the shift brings them to the DAC's 6, so
  // 255 becomes 63.
  for (int n = 0; n < 256; n++) set_dac_entry(n, b[3 * n + 2] >> 2, b[3 * n + 1] >> 2, b[3 * n] >> 2);
}

static void show_picture(const char *name) {
  load_picture(name, picture_buffer);
  load_picture_palette(picture_buffer);
  // The file's rows run bottom to top, so screen row 0 comes from stored row 199.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) frame_buffer[y * 320 + x] = picture_buffer[768 + (199 - y) * 320 + x];
  std::string label = std::string("picture ") + name;
  traced(label.c_str());
  waited_ms += 1000;
}

static void draw_tile_grid(const int32_t *cells, int columns, int rows, double distance, float t) {
  const double td = t;
  const float s = float(td * 1.234546232462);
  const float cx = float(std::cos(td)), sx = float(std::sin(td));
  const float kx = float(std::cos(double(s)) * -std::sin(td)), ky = float(std::cos(double(s)) * std::cos(td));
  const float kz = float(-std::sin(double(s)));
  for (int i = 0; i < columns; i++)
    for (int j = 0; j < rows; j++) {
      // Cells are centred on the origin: 16 columns give u from -7.5 to 7.5. With the distances
      // used (32 for 16 rows, 16 for 8) the divisor below stays at 12.5 or more.
      double u = i - (columns - 1) / 2.0, v = j - (rows - 1) / 2.0;
      double w = 1.0 / (distance + double(kz) * v);
      // Example: the flag at t = 0, cell i = 8, j = 4 has u = v = 0.5 and w = 1/16, which puts its
      // corner at x0 = 166, y0 = 105.
      int y0 = int(((double(sx) * u + double(ky) * v) * 160.0) * w + 100.0);
      int x0 = int(((double(cx) * u + double(kx) * v) * 192.0) * w + 160.0);
      for (int dy = 0; dy < 4; dy++)
        for (int dx = 0; dx < 4; dx++) {
          int x = x0 + dx, y = y0 + dy;
          // Clipped pixel by pixel, so a square crossing the edge keeps its visible part.
          if (x >= 0 && x < 320 && y >= 0 && y < 200) frame_buffer[y * 320 + x] = uint8_t(cells[j * columns + i]);
        }
    }
}

static int32_t flag_grid[16 * 8], logo_grid[32 * 16];

static void make_grids(void) {
  static const char logo[16][33] = {
      "................................", "................................", ".##......##.....##....#########.",
      ".###....###....###....##########", ".####..####...####..........##..", ".##.####.##.....##.........##...",
      ".##..##..##.....##........##....", ".##......##.....##.......####...", ".##......##.....##..........###.",
      ".##......##.....##...........##.", ".##......##.....##...........##.", ".##......##.....##....##.....##.",
      ".##......##...######..#########.", ".##......##...######...#######..", "................................",
      "################################",
  };
  // 64 and 192 are the peaks of the two colours, so under the flag scene's palette this is a blue
  // cross on white.
  for (int j = 0; j < 8; j++)
    for (int i = 0; i < 16; i++) flag_grid[j * 16 + i] = i == 4 || j == 3 ? 192 : 64;
  for (int j = 0; j < 16; j++)
    for (int i = 0; i < 32; i++) logo_grid[j * 32 + i] = logo[j][i] == '#' ? 64 : 0;
}

static void scene_grey_tunnel(void) {
  load_ramp_palette(GREY, GREY);
  int k = 0;
  for (int32_t off = 0, a = 0; off < 35000; off += 420, a += 840, k++) {
    for (int p = 0; p < 64000; p++) {
      int32_t T = tunnel_table[p];
      int32_t W = wave_table[((T >> 16) - a) & 0xFFFF];
      // Unsigned, because the sum can exceed 32 bits. The pixel is bits 8 to 15, so the depth half
      // of T adds nothing to it here.
      int32_t v = int32_t(uint32_t(W) + uint32_t(T) - uint32_t(off));
      frame_buffer[p] = uint8_t(v >> 8);
    }
    end_of_scene_frame("grey_tunnel", k);
  }
}

static void scene_wave_plaid(void) {
  load_ramp_palette(RED, GREEN);
  for (int32_t T = 0; T < 4000; T += 20) {
    int32_t m = wave_table[T];
    for (int y = 0; y < 200; y++)
      for (int n = 0; n < 160; n++) {
        // Neither index needs a mask: the largest are 63998 here and 63799 for the odd columns.
        int32_t E = wave_table[320 * y + 2 * n];
        // Even columns stay in 0..127 (red) and odd ones in 128..255 (green), which interleaves
        // two patterns.
        frame_buffer[y * 320 + 2 * n] = uint8_t(((wave_table[(m + 3 * E - T) & 0xFFFF] + T) >> 8) & 127);
        E = wave_table[400 * n + y];
        frame_buffer[y * 320 + 2 * n + 1] = uint8_t(128 + (((wave_table[(m + 3 * E - T) & 0xFFFF] + T) >> 8) & 127));
      }
    // Drawn after the background, which would otherwise cover it. Cells of value 0 are painted
    // too, as black squares.
    draw_tile_grid(logo_grid, 32, 16, 32.0, float(double(T) * 0.001));
    end_of_scene_frame("wave_plaid", T / 20);
  }
}

static void scene_flag_plasma(void) {
  load_ramp_palette(GREY, BLUE);
  for (int32_t T = 0, S = 0; T < 4000; T += 20, S += 80) {
    for (int32_t y = 0; y < 200; y++)
      for (int32_t x = 0; x < 320; x++) {
        int32_t a = wave_table[(2 * T + 64 * y + 128 * x) & 0xFFFF];
        int32_t b = wave_table[(S - 64 * y - 128 * x) & 0xFFFF];
        // The shift leaves 0..511 and the cast drops the top bit, so one swing of the wave passes
        // through the palette twice.
        frame_buffer[y * 320 + x] = uint8_t(wave_table[(a + b + 128 * y - 2 * T) & 0xFFFF] >> 7);
      }
    draw_tile_grid(flag_grid, 16, 8, 16.0, float(double(T) * 0.001));
    end_of_scene_frame("flag_plasma", T / 20);
  }
}

static void scene_warp_tunnel(void) {
  load_ramp_palette(RED, GREEN);
  for (int32_t t = 0; t < 40000; t += 420) {
    for (int p = 0; p < 64000; p++) {
      int32_t T = tunnel_table[p];
      int32_t W1 = wave_table[((T >> 16) + t) & 0xFFFF];
      // Three times the angle, multiplied unsigned because T fills all 32 bits; the mask then
      // discards the depth.
      int32_t W2 = wave_table[((int32_t(3u * uint32_t(T)) & 0xFFFF) + W1 - t) & 0xFFFF];
      frame_buffer[p] = uint8_t((W2 + t) >> 8);
    }
    end_of_scene_frame("warp_tunnel", t / 420);
  }
}

static void scene_wave_bands(void) {
  load_ramp_palette(RED, GREEN);
  for (int32_t t = 0; t < 4000; t += 20) {
    for (int32_t y = 0; y < 200; y++)
      for (int32_t x = 0; x < 320; x++) {
        int32_t q = x * y / 50;
        // Adding 16384 is a quarter turn, making this a cosine. The 0xFFF0 mask moves through the
        // table in steps of 16 entries.
        int32_t A = wave_table[(q + t + 16384) & 0xFFF0];
        int32_t B = wave_table[(t + x + y) & 0xFFF0];
        int32_t P = wave_table[(t + x + A) & 0xFFF0] & 0xFF;
        int32_t Q = wave_table[(t + x + B) & 0xFFF0] & 0xFF;
        frame_buffer[y * 320 + x] = uint8_t((P + Q) & 0xFF);
      }
    end_of_scene_frame("wave_bands", t / 20);
  }
}

static void scene_rotozoom(const char *name) {
  load_picture(name, texture_buffer);
  load_picture_palette(texture_buffer);
  const uint8_t *window = texture_buffer + 768;
  int frame = 0;
  float a = 0.0f;
  do {
    // The sine runs at 1.1 times the angle, so C and S drift apart and the picture changes size as
    // well as turning.
    const float C = float(std::cos(double(a))), S = float(std::sin(double(a) * 1.1));
    for (int k = 0; k < 100; k++)
      for (int m = 0; m < 160; m++) {
        int32_t l = 100 - 2 * k, i = 2 * m - 160;
        int32_t v = int32_t((double(l) * double(C) + double(i) * double(S)) + 100.0);
        int32_t u = int32_t((double(l) * -double(S) + double(i) * double(C)) + 160.0);
        // The mask bounds any u and v, negative ones included. At a = 0 the top left block has v =
        // 200, u = 0: index 64000, the first zero behind the picture.
        uint8_t p = window[(uint32_t(v) * 320u + uint32_t(u)) & 0xFFFF];
        // One sample fills a 2x2 block, hence 100 by 160 steps.
        frame_buffer[2 * k * 320 + 2 * m] = p;
        frame_buffer[2 * k * 320 + 2 * m + 1] = p;
        frame_buffer[(2 * k + 1) * 320 + 2 * m] = p;
        frame_buffer[(2 * k + 1) * 320 + 2 * m + 1] = p;
      }
    end_of_scene_frame("rotozoom", frame++);
    // Summed in single precision, so rounding carries from frame to frame; computing the angle
    // from the frame number could give different pixels.
    a = a + 0.1f;
  } while (a < 20.0f);
}

int main(int argc, char **argv) {
  // Arguments are taken in pairs; an unknown option is passed over with its value.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--data")) data_dir = argv[i + 1];
    if (!std::strcmp(argv[i], "--trace")) trace = std::fopen(argv[i + 1], "w");
  }
  // The soundtrack, loaded and set to loop, as the show's first step; nothing renders it here.
  FILE *f = std::fopen((data_dir + "/piisi.s3m").c_str(), "rb");
  if (!f) return 255;
  std::vector<uint8_t> module_bytes;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
    module_bytes.insert(module_bytes.end(), chunk, chunk + n);
  std::fclose(f);
  openmpt_module *module = openmpt_module_create_from_memory2(module_bytes.data(), module_bytes.size(), nullptr,
                                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!module) return 255;
  openmpt_module_set_repeat_count(module, -1);
  // Grids and tables must exist before the first scene, which reads them without checking.
  make_grids();
  precompute_tables();
  show_picture("pressent.tga");
  scene_grey_tunnel();
  scene_wave_plaid();
  show_picture("untitled.tga");
  // A second extra second for this still, added after its trace line, so it moves only the later
  // times.
  waited_ms += 1000;
  scene_flag_plasma();
  scene_warp_tunnel();
  scene_wave_bands();
  show_picture("nut.tga");
  // Read again from the file because the sampler needs it in texture_buffer, while the still went
  // to picture_buffer.
  scene_rotozoom("nut.tga");
  show_picture("griits.tga");
  openmpt_module_destroy(module);
  if (trace) std::fclose(trace);
  return 1;
}
