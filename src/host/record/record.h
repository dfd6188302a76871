// Every output the show writes besides the screen and the sound, in one room: what it offers.
//   outputs.h     the checks before any output is opened, and how one that fails ends the show (status 3)
//   trace.h       the trace (a line a shown frame) and the frames folder (a PNG a shown frame)
//   screenshot.h  the frame on the screen as the PNG --frames writes
//   recording.h   the offline recordings: a video through ffmpeg, the soundtrack as a WAV
// Within it: png.h the one PNG writer, crc32 the trace's stamps, pending the temporary file that becomes
// an output only once it is whole, encoder and ffmpeg_args the ffmpeg child, progress and wav.
#pragma once
#include "record/outputs.h"
#include "record/recording.h"
#include "record/screenshot.h"
#include "record/trace.h"
