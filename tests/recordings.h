// The recordings that several checks read, made once: each form of recording takes seconds to make, and
// under CTest every check runs in a process of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "testkit.h"

bool have_ffmpeg(void);

// A picture of 40x40 blocks in the 27 colours whose channels are each 0, 128 or 255: the saturated
// corners of the colour cube, where a wrong YUV matrix shows most.
std::vector<uint8_t> saturated_blocks(void);

// Makes into dir, all at once, every recording the checks read; each run's status and standard error go
// beside them as NAME.status and NAME.err:
//   show:  show.mkv of the test show, with its frames (frames/) and trace (trace);
//   decoded: show.rgb, the video frames of show.mkv as ffmpeg decodes them, 320x200 RGB one after another;
//   again: again.mkv, a second recording of the same show;
//   rate:  rate.mkv, the same show at --record-fps 10, and rate-decoded: its frames in rate.rgb as decoded;
//   start: start.mkv, the same show recorded from 3.01 s (--start);
//   mp4:   mp4/show.mp4 at the default size and mp4/show.wav, with mp4/frames and mp4/trace, of the show
//          whose first picture is saturated_blocks (its data files are in mp4/ as well).
void make_recordings(const std::string &dir);

// The folder of those recordings: the one the fixture's set-up made (MODE13_RECORDING names it), else one
// made here, once for this process. Empty without ffmpeg.
const std::string &recordings_dir(void);

// How the run NAME of make_recordings ended: its status (-1 if unknown) and its standard error.
run_result recorded_run(const std::string &name);
