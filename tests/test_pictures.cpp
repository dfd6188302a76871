// Reading picture files at fixed offsets, their colour maps, and the upright copy to the screen.
#include <gtest/gtest.h>

#include <cstring>

#include "clock.h"
#include "display/screen.h"
#include "pictures/picture.h"
#include "sys.h"
#include "testkit.h"
#include "vga.h"

// Each test runs in a fresh folder with the virtual clock. A picture is put there as file bytes,
// loaded or shown by name alone, and then checked in picture_buffer, vga_dac or frame_buffer.
// These are globals that outlast a test, so SetUp must run before anything is loaded.
class Pictures : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = make_temp_dir();
    sys_set_data_folder(dir.c_str());
    clock_init(true, 70.0, false);  // the hold is a virtual wait
    // Zeroed so that bytes loaded by an earlier test cannot pass for this one's.
    std::memset(picture_buffer, 0, sizeof picture_buffer);
  }
  // The folder setting is global as well: it is dropped here so that no later test looks in this
  // one's folder.
  void TearDown() override { sys_set_data_folder(nullptr); }
  void put(const char *name, const std::vector<uint8_t> &bytes) { write_file(dir + "/" + name, bytes); }
};

// The three marked rows differ from the filler 9, so a flip shows at once: stored row 0 must land
// on screen row 199 and stored row 199 on row 0. The single 11 at stored row 1, column 3 must land
// on row 198, still in column 3, which rules out a left-right mirror.
TEST_F(Pictures, FirstStoredRowShowsAtTheBottom) {
  std::vector<uint8_t> map(768, 0), pixels(64000, 9);
  std::fill(pixels.begin(), pixels.begin() + 320, 5);  // first stored row
  std::fill(pixels.end() - 320, pixels.end(), 7);      // last stored row
  pixels[320 + 3] = 11;                                // stored row 1, column 3
  put("p.tga", tga_bytes(map, pixels));
  set_video_mode(MODE_320X200X256);
  show_picture("p.tga");
  for (int x = 0; x < 320; x++) {
    ASSERT_EQ(frame_buffer[199 * 320 + x], 5);
    ASSERT_EQ(frame_buffer[x], 7);
  }
  EXPECT_EQ(frame_buffer[198 * 320 + 3], 11);
  EXPECT_EQ(frame_buffer[198 * 320 + 4], 9);
  set_video_mode(MODE_TEXT);
}

// The file stores blue, green, red in 8 bits; the DAC takes red, green, blue in 6. Each value
// loses its low two bits: {255, 128, 3} gives red 3 >> 2 = 0, green 128 >> 2 = 32, blue 255 >> 2 =
// 63. Entry {0, 1, 2} shows that nothing is rounded up.
TEST_F(Pictures, ColourMapBecomesSixBitPalette) {
  std::vector<uint8_t> map(768, 0), pixels(64000, 0);
  const uint8_t entries[][3] = {{255, 128, 3}, {252, 253, 254}, {0, 1, 2}, {13, 26, 26}};
  for (int n = 0; n < 4; n++) std::memcpy(&map[3 * n], entries[n], 3);
  put("p.tga", tga_bytes(map, pixels));
  load_picture("p.tga", picture_buffer);
  load_picture_palette(picture_buffer);
  const int want[][3] = {{0, 32, 63}, {63, 63, 63}, {0, 0, 0}, {6, 6, 3}};  // red, green, blue
  for (int n = 0; n < 4; n++)
    for (int c = 0; c < 3; c++) EXPECT_EQ(vga_dac[3 * n + c], want[n][c]) << "entry " << n << " channel " << c;
}

TEST_F(Pictures, BufferHoldsFileBytes18To64785Exactly) {
  std::vector<uint8_t> map(768), pixels(64000);
  // A read in text mode could drop or stop at these values, so they stand in both the map and the
  // pixels.
  for (int i = 0; i < 768; i++) map[i] = uint8_t(i % 2 ? 13 : 26);  // carriage-return and DOS end-of-file bytes
  for (int i = 0; i < 64000; i++) pixels[i] = uint8_t((i * 31) % 251);
  pixels[100] = 26;
  pixels[101] = 13;
  auto file = tga_bytes(map, pixels);
  auto with_footer = file;
  const char footer[] = "\0\0\0\0\0\0\0\0TRUEVISION-XFILE.";
  // sizeof counts the literal's closing zero too, so 26 bytes follow the pixels. Both files are
  // compared with the one without them: what follows the pixels must not matter.
  with_footer.insert(with_footer.end(), footer, footer + sizeof footer);
  for (const auto &bytes : {file, with_footer}) {
    put("p.tga", bytes);
    load_picture("p.tga", picture_buffer);
    ASSERT_EQ(0, std::memcmp(picture_buffer, file.data() + 18, PICTURE_BUFFER_BYTES));
  }
}

TEST_F(Pictures, ShortFileKeepsWhatTheBufferHeld) {
  put("full.tga", test_picture(3));
  load_picture("full.tga", picture_buffer);
  std::vector<uint8_t> before(picture_buffer, picture_buffer + PICTURE_BUFFER_BYTES);
  // Header and colour map only: new colours, the old picture's pixels.
  auto map_only = test_picture(5);
  // 786 is 18 header bytes plus 768 of colour map, so not one pixel is left.
  map_only.resize(786);
  put("short.tga", map_only);
  load_picture("short.tga", picture_buffer);
  EXPECT_EQ(0, std::memcmp(picture_buffer, map_only.data() + 18, 768));
  EXPECT_EQ(0, std::memcmp(picture_buffer + 768, before.data() + 768, 64000));
  // Cut inside the pixels: the bytes read replace the old ones, the rest stay.
  auto cut = test_picture(7);
  cut.resize(786 + 1000);
  put("cut.tga", cut);
  load_picture("cut.tga", picture_buffer);
  EXPECT_EQ(0, std::memcmp(picture_buffer + 768, cut.data() + 786, 1000));
  // 768 + 1000 = 1768 is the first byte the cut file did not reach; the 63000 from there on still
  // come from full.tga, as short.tga brought no pixels.
  EXPECT_EQ(0, std::memcmp(picture_buffer + 1768, before.data() + 1768, 63000));
}

TEST_F(Pictures, HeaderIsNeverRead) {
  // An image ID announced in the header is not skipped: everything is taken five bytes early.
  auto f = test_picture(2);
  auto shifted = f;
  shifted[0] = 5;
  shifted.insert(shifted.begin() + 18, {1, 2, 3, 4, 5});
  put("id.tga", shifted);
  load_picture("id.tga", picture_buffer);
  EXPECT_EQ(0, std::memcmp(picture_buffer, shifted.data() + 18, PICTURE_BUFFER_BYTES));
  // The five ID bytes fill places 0 to 4, so the true colour map starts at place 5.
  EXPECT_EQ(picture_buffer[5], f[18]);
}

// A real picture is loaded first, so that a buffer left alone can be told from one that was
// cleared. The message gives the name as asked for, without the folder.
TEST_F(Pictures, MissingFileIsReadAsNoBytes) {
  put("a.tga", test_picture(4));
  load_picture("a.tga", picture_buffer);
  std::vector<uint8_t> before(picture_buffer, picture_buffer + PICTURE_BUFFER_BYTES);
  testing::internal::CaptureStderr();
  load_picture("absent.tga", picture_buffer);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "mode13: cannot open absent.tga: No such file or directory\n");
  EXPECT_EQ(0, std::memcmp(picture_buffer, before.data(), PICTURE_BUFFER_BYTES));
}

// The window starts after the colour map and is 65536 bytes long, but a picture fills only 64000
// of them. The last 1536 must be readable and zero; window[0] is file byte 18 + 768 = 786.
TEST_F(Pictures, TextureWindowTailIsReadableZeros) {
  put("t.tga", test_picture(6));
  load_picture("t.tga", texture_buffer);
  const uint8_t *window = texture_buffer + PICTURE_MAP_BYTES;
  for (int i = 64000; i < 65536; i++) ASSERT_EQ(window[i], 0) << i;
  EXPECT_EQ(window[0], test_picture(6)[786]);
}

TEST_F(Pictures, HoldLastsOneSecond) {
  put("p.tga", test_picture(1));
  set_video_mode(MODE_320X200X256);
  double before = clock_show_ms();
  show_picture("p.tga");
  // Exact equality holds because the virtual clock moves only by what is waited, not by the time
  // the test takes.
  EXPECT_EQ(clock_show_ms() - before, 1000.0);
  set_video_mode(MODE_TEXT);
}
