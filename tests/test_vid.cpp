// What reaches a display backend, and when: frames at their end, stores during waits, never a frame early.
#include <gtest/gtest.h>

#include <cstring>

#include "vga.h"
#include "vga_mode.h"
#include "vid.h"

namespace {

int presents;
uint8_t last_pixel;

bool fake_open(void) { return true; }
void fake_close(void) {}
void fake_present(const uint8_t *pixels, const uint8_t *) {
  presents++;
  last_pixel = pixels[0];
}
void fake_idle(void) {}
const vid_driver fake = {fake_open, fake_close, fake_present, fake_idle};

TEST(VidIdle, ShowsStoresDuringWaitsButNotAFinishedFrameBeforeItsTime) {
  vid_register(&fake);
  vga_set_mode(VGA_MODE_13H);
  presents = 0;

  vid_idle();
  EXPECT_EQ(presents, 0) << "nothing changed since the black screen";

  vga_memory[0] = 7;  // the next frame, computed ahead of its due time
  vid_frame_finished();
  vid_idle();
  EXPECT_EQ(presents, 0) << "a finished frame showed before its time";
  vid_present();
  EXPECT_EQ(presents, 1);
  EXPECT_EQ(last_pixel, 7);

  vga_memory[0] = 9;  // a store outside any frame shows by itself during a wait
  vid_idle();
  EXPECT_EQ(presents, 2);
  EXPECT_EQ(last_pixel, 9);
  vid_idle();
  EXPECT_EQ(presents, 2);

  vga_out(VGA_DAC_WRITE_INDEX, 5);  // and so does a palette change
  vga_out(VGA_DAC_DATA, 63);
  vid_idle();
  EXPECT_EQ(presents, 3);

  vga_set_mode(VGA_MODE_TEXT);
  vid_idle();
  vga_memory[0] = 1;
  vid_idle();
  EXPECT_EQ(presents, 3) << "nothing is shown in text mode";
  vid_register(nullptr);
}

}  // namespace
