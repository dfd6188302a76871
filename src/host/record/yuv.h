// An .mp4 recording's frame: the 320x200 picture through its palette, sharp-scaled as the window scales it
// to the largest 4:3 rectangle of the frame, centred on black, in BT.709 YUV 4:2:0 at limited range.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout/scale.h"

struct yuv_plan {
  int w, h;                                         // the frame
  int pw, ph, x0, y0;                               // the picture in it (even sizes and offsets)
  std::vector<scale_tap> cols, rows;                // luma: the picture's columns and rows from the 320x200 pixels
  std::vector<scale_tap> chroma_cols, chroma_rows;  // chroma, at half the size each way
};

// The plan for a w x h frame (both even).
yuv_plan yuv_plan_for(int w, int h);
// Bytes of one frame: the Y plane, then U, then V.
size_t yuv_frame_bytes(const yuv_plan &plan);
// Draws the 320x200 indices through the 6-bit DAC into out (yuv_frame_bytes of them).
void yuv_frame(const yuv_plan &plan, const uint8_t *pixels, const uint8_t *dac, uint8_t *out);
