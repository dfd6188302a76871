#include "record/ffmpeg_args.h"

#include <cstdio>

#include "sound.h"

// The arguments go to exec as a list, never as a shell line, so no file name can change them.
std::vector<std::string> ffmpeg_arguments(const ffmpeg_form &form, const std::string &output) {
  const bool mp4 = form.mp4;
  char rate[32], audio_rate[16], size[32];
  std::snprintf(rate, sizeof rate, "%.6g", form.fps);
  std::snprintf(audio_rate, sizeof audio_rate, "%d", int(SOUND_MIXING_RATE));
  // An .mkv's frames come as the show's 320x200 RGB, as FFV1 codes it; an .mp4's already scaled and in YUV
  // (record/yuv.h).
  std::snprintf(size, sizeof size, "%dx%d", mp4 ? form.width : 320, mp4 ? form.height : 200);
  std::vector<std::string> a = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                // Raw inputs need no probing; a long probe of one pipe would starve the other.
                                "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pix_fmt",
                                mp4 ? "yuv420p" : "bgr0", "-s", size, "-framerate", rate, "-i", "pipe:0", "-probesize",
                                "32", "-analyzeduration", "0", "-f", "f32le", "-ar", audio_rate, "-ac", "2", "-i",
                                "pipe:3",
                                // The chapters, on fd 4; their titles come with them only where the metadata
                                // is taken from that input (-map_metadata -1 would drop them too).
                                "-f", "ffmetadata", "-i", "pipe:4", "-map", "0:v", "-map", "1:a", "-map_metadata", "2",
                                "-map_chapters", "2", "-fflags", "+bitexact", "-flags", "+bitexact"};
  if (mp4) {
    // Sharp-scaled as the window scales, centred on black, in BT.709 at limited range, by mode13 itself
    // (record/yuv.h): ffmpeg's scalers took 3.8 s of the show's 19 on one thread (34 s of processor time as
    // first chained in RGB), which capped the encoder at 5 times real time. Tagged so: players assume
    // BT.709 for HD sizes, and an untagged BT.601 picture showed saturated colours far off there. x264's
    // superfast preset at CRF 16 gives the show a higher SSIM and PSNR than veryfast did (0.9908 and
    // 43.1 dB, against 0.9901 and 42.8, to the lossless picture), in 0.64 times its processor time, for a
    // file 1.3 times as large. A fixed thread count: x264's output depends on it, and by default it would
    // follow the machine's cores; sixteen, so that a machine with many cores makes it well ahead of real
    // time.
    a.insert(a.end(), {"-vf",
                       "setsar=1",
                       "-threads",
                       "16",
                       "-c:v",
                       "libx264",
                       "-preset",
                       "superfast",
                       "-crf",
                       "16",
                       "-pix_fmt",
                       "yuv420p",
                       "-color_primaries",
                       "bt709",
                       "-color_trc",
                       "bt709",
                       "-colorspace",
                       "bt709",
                       "-color_range",
                       "tv",
                       "-c:a",
                       "aac",
                       "-b:a",
                       "192k",
                       "-movflags",
                       "+faststart",
                       "-f",
                       "mp4"});
  } else {
    // Lossless at the native size; players show the 5:6 sample aspect at 4:3, as a VGA monitor did, and
    // the colours as the .mp4's primaries and transfer (sRGB's, which a VGA monitor's were taken to be),
    // stored as full-range RGB. FFV1's slices are coded independently, so its threads change the speed
    // and never the bytes; sixteen slices (the file 3 % larger than four) let as many threads share a frame,
    // where four kept the encoder at 6 times real time.
    a.insert(a.end(), {"-vf",         "setsar=5/6", "-c:v",
                       "ffv1",        "-level",     "3",
                       "-g",          "1",          "-slices",
                       "16",          "-threads",   "16",
                       "-pix_fmt",    "bgr0",       "-color_primaries",
                       "bt709",       "-color_trc", "bt709",
                       "-colorspace", "rgb",        "-color_range",
                       "pc",          "-c:a",       "flac",
                       "-f",          "matroska"});
  }
  a.push_back(output);
  return a;
}
