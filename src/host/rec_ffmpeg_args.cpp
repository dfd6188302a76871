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
                                // The chapters, on fd 4; their titles come with them only where the metadata
                                // is taken from that input (-map_metadata -1 would drop them too).
                                "-f", "ffmetadata", "-i", "pipe:4", "-map", "0:v", "-map", "1:a", "-map_metadata",
                                "2", "-map_chapters", "2", "-fflags", "+bitexact", "-flags", "+bitexact"};
  if (mp4) {
    // As the window's sharp scaling: nearest neighbour to the largest whole multiple that fits the 4:3
    // picture, then a smooth scale to its size, centred on black. All of that in RGB; only then to YUV,
    // with the BT.709 matrix at limited range, tagged so: players assume BT.709 for HD sizes, and an
    // untagged BT.601 picture showed saturated colours far off there.
    int w = settings->width, h = settings->height;
    fit_rect picture = fit_aspect(w, h, MONITOR_ASPECT_W, MONITOR_ASPECT_H);
    int pw = picture.w & ~1, ph = picture.h & ~1;  // yuv420p wants even sizes
    int n = pw / 320 < ph / 200 ? pw / 320 : ph / 200;
    if (n < 1) n = 1;
    std::snprintf(scale, sizeof scale,
                  "scale=%d:%d:flags=neighbor,scale=%d:%d:flags=bilinear,pad=%d:%d:%d:%d:black,setsar=1,"
                  "format=rgb24,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
                  320 * n, 200 * n, pw, ph, w, h, (w - pw) / 2, (h - ph) / 2);
    // A fixed thread count: x264's output depends on it, and by default it would follow the machine's cores.
    a.insert(a.end(), {"-vf",
                       scale,
                       "-threads",
                       "8",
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
    // Lossless at the native size; players show the 5:6 sample aspect at 4:3, as a VGA monitor did.
    // FFV1's slices are coded independently, so its threads change the speed and never the bytes.
    a.insert(a.end(), {"-vf", "setsar=5/6", "-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "4", "-threads", "4",
                       "-pix_fmt", "bgr0", "-c:a", "flac", "-f", "matroska"});
  }
  a.push_back(output);
  return a;
}
