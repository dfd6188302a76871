#include "rec_ffmpeg_args.h"

#include <cstdio>

#include "fit.h"
#include "sound.h"

// The arguments go to exec as a list, never as a shell line, so no file name can change them.
std::vector<std::string> ffmpeg_arguments(const record_settings *settings, bool mp4, const std::string &output) {
  char rate[32], audio_rate[16], scale[256];
  std::snprintf(rate, sizeof rate, "%.6g", settings->fps);
  std::snprintf(audio_rate, sizeof audio_rate, "%d", int(SOUND_MIXING_RATE));
  std::vector<std::string> a = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                // Raw inputs need no probing; a long probe of one pipe would starve the other.
                                "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pix_fmt", "rgb24",
                                "-s", "320x200", "-framerate", rate, "-i", "pipe:0", "-probesize", "32",
                                "-analyzeduration", "0", "-f", "f32le", "-ar", audio_rate, "-ac", "2", "-i", "pipe:3",
                                "-map", "0:v", "-map", "1:a", "-fflags", "+bitexact", "-flags", "+bitexact",
                                "-map_metadata", "-1"};
  if (mp4) {
    // As the window's sharp scaling: nearest neighbour to the largest whole multiple that fits the 4:3
    // picture, then a smooth scale to its size, centred on black. The colours go to YUV first, with the
    // BT.709 matrix at limited range, tagged so (players assume BT.709 for HD sizes, and an untagged
    // BT.601 picture showed saturated colours far off there): at 320x200 that is a 16th of the work it
    // was at the full size, and both scalings are linear, so they give the same picture in YUV as in
    // RGB; the whole chain took a fifth of the processor time of the one that scaled in RGB.
    int w = settings->width, h = settings->height;
    fit_rect picture = fit_aspect(w, h, MONITOR_ASPECT_W, MONITOR_ASPECT_H);
    int pw = picture.w & ~1, ph = picture.h & ~1;  // yuv420p wants even sizes
    int n = pw / 320 < ph / 200 ? pw / 320 : ph / 200;
    if (n < 1) n = 1;
    char pad[96] = "";
    if (pw != w || ph != h) std::snprintf(pad, sizeof pad, ",pad=%d:%d:%d:%d:black", w, h, (w - pw) / 2, (h - ph) / 2);
    std::snprintf(scale, sizeof scale,
                  "scale=out_color_matrix=bt709:out_range=tv,format=yuv444p,scale=%d:%d:flags=neighbor,"
                  "scale=%d:%d:flags=bilinear%s,setsar=1,format=yuv420p",
                  320 * n, 200 * n, pw, ph, pad);
    // A fixed thread count: x264's output depends on it, and by default it would follow the machine's cores.
    // Sixteen, so that a machine with many cores makes it well ahead of real time.
    a.insert(a.end(), {"-vf",
                       scale,
                       "-threads",
                       "16",
                       "-c:v",
                       "libx264",
                       "-preset",
                       "veryfast",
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
    a.insert(a.end(), {"-vf", "setsar=5/6", "-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "16", "-threads", "16",
                       "-pix_fmt", "bgr0", "-color_primaries", "bt709", "-color_trc", "bt709", "-colorspace", "rgb",
                       "-color_range", "pc", "-c:a", "flac", "-f", "matroska"});
  }
  a.push_back(output);
  return a;
}
