// The show's running order, as the soundtrack is scored to it. The show is paced at 70 frames a
// second; at tempo 175 a tick lasts 1/70 s, so a tick is a frame and every cut is a whole tick.
#pragma once

namespace piisi {

constexpr int kShowFps = 70;

struct Cue {
  int frame;  // when it begins, in frames (ticks) from the start of the show
  const char *what;
  bool felt;  // a change the viewer feels: the music marks it on a beat
};

inline constexpr Cue kCues[] = {
    {0, "pressent.tga", false}, {70, "grey tunnel", true},   {154, "wave plaid", false}, {354, "untitled.tga", true},
    {494, "flag plasma", true}, {694, "warp tunnel", false}, {790, "wave bands", false}, {990, "nut.tga", false},
    {1060, "rotozoom", true},   {1260, "griits.tga", true},  {1330, "the end", false},
};

constexpr int kShowEndFrame = 1330;  // the music is stopped here

constexpr double cue_seconds(int frame) { return static_cast<double>(frame) / kShowFps; }

}  // namespace piisi
