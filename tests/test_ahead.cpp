// Whole frames drawn ahead on other threads: whatever order the show asks for them in, video memory holds
// after each call exactly what the frame's procedure draws on its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "ahead.h"
#include "cpu.h"
#include "vga.h"

static std::atomic<int> drawing_now;  // procedures running at this moment
static std::atomic<int> drawn;        // procedure calls so far

// A frame whose every byte depends on its number and on which of two scenes it is.
static uint8_t pattern(int scene, int k, int p) { return uint8_t(k * 7 + p * 13 + (p >> 9) + scene * 101); }
template <int scene>
static void draw_pattern(int k) {
  drawing_now++;
  for (int p = 0; p < VGA_PIXELS; p++) frame_buffer[p] = pattern(scene, k, p);
  drawn++;
  drawing_now--;
}

static std::thread::id show_thread;
static std::atomic<bool> late_frame_on_show_thread;
// Frame 3, on any thread but the show's, is drawn by a thread the system has set aside for a long while.
static void draw_late_three(int k) {
  if (k == 3 && std::this_thread::get_id() != show_thread) usleep(300 * 1000);
  if (k == 3 && std::this_thread::get_id() == show_thread) late_frame_on_show_thread = true;
  draw_pattern<0>(k);
}

class Ahead : public ::testing::Test {
 protected:
  void TearDown() override { ahead_set_threads(1); }
  static void expect_frame(int scene, int k) {
    for (int p = 0; p < VGA_PIXELS; p++)
      ASSERT_EQ(vga_memory[p], pattern(scene, k, p)) << "scene " << scene << " frame " << k << " pixel " << p;
  }
};

TEST_F(Ahead, EveryFrameAsItsProcedureDrawsItInWhateverOrderItIsAsked) {
  struct step {
    int scene, from, to, frames;  // frames from..to-1 in turn of a scene of that many frames
  };
  // Scenes in turn, a scene left early for another, a jump forward and back (a seek), a scene again.
  const std::vector<std::vector<step>> orders = {
      {{0, 0, 84, 84}, {1, 0, 200, 200}, {0, 0, 96, 96}},
      {{0, 0, 10, 200}, {1, 0, 5, 50}, {0, 0, 3, 200}},
      {{0, 0, 4, 200}, {0, 150, 160, 200}, {0, 20, 30, 200}, {0, 199, 200, 200}},
  };
  for (int threads : {2, cpu_cores() > 2 ? cpu_cores() : 3}) {
    ahead_set_threads(threads);
    for (size_t o = 0; o < orders.size(); o++)
      for (const step &s : orders[o])
        for (int k = s.from; k < s.to; k++) {
          SCOPED_TRACE(testing::Message() << threads << " threads, order " << o);
          std::memset(vga_memory, 0, VGA_PIXELS);
          frame_draw(s.scene ? draw_pattern<1> : draw_pattern<0>, k, s.frames);
          expect_frame(s.scene, k);
        }
  }
}

TEST_F(Ahead, ALateThreadsFrameIsDrawnOnTheShowsThreadInstead) {
  // Not a timing: the late thread sleeps 300 ms, the show's thread waits some milliseconds at most.
  show_thread = std::this_thread::get_id();
  late_frame_on_show_thread = false;
  ahead_set_threads(4);
  for (int k = 0; k < 20; k++) {
    frame_draw(draw_late_three, k, 20);
    expect_frame(0, k);
  }
  EXPECT_TRUE(late_frame_on_show_thread);
  ahead_drop();
}

TEST_F(Ahead, ADropWaitsForEveryFrameBeingDrawn) {
  // After a drop nothing reads the show's memory, which a fresh start then writes.
  ahead_set_threads(cpu_cores() > 2 ? cpu_cores() : 3);
  for (int round = 0; round < 50; round++) {
    frame_draw(draw_pattern<0>, 0, 1000);
    frame_draw(draw_pattern<0>, 1, 1000);
    ahead_drop();
    ASSERT_EQ(drawing_now, 0) << "round " << round;
  }
  // One thread: every frame drawn where it is asked for, nothing ahead.
  ahead_set_threads(1);
  int before = drawn;
  for (int k = 0; k < 10; k++) frame_draw(draw_pattern<1>, k, 10);
  EXPECT_EQ(drawn - before, 10);
  expect_frame(1, 9);
}
