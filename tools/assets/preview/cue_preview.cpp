/*
 * Draws the soundtrack as a picture for checking cues against the sound: labels on top, the
 * waveform below, and a spectrogram under that when one is given. One column stands for one frame
 * of the show, so a cue's frame number is its x position. The layers are painted in order, with
 * the cue lines last so that they stay visible over the sound. read_png() loads an image in the
 * RGB layout that cue_image() reads.
 */
#include "preview/cue_preview.h"

#include <png.h>

#include <algorithm>
#include <cmath>

#include "art/font.h"
#include "music/cues.h"

namespace preview {
namespace {

constexpr int kLabelRows = 2 * (art::kGlyphRows + 3) + 2;  // two lines, so that close cuts keep their names
constexpr int kWaveHeight = 160;

struct Colour {
  uint8_t r, g, b;
};
constexpr Colour kFelt{255, 210, 60}, kCut{90, 170, 255}, kWave{70, 150, 110}, kLoud{160, 240, 190},
    kSecond{60, 60, 60}, kText{230, 230, 230};

// Drops points outside the image, so labels and lines may run over an edge.
void put(Image &im, int x, int y, Colour c) {
  if (x >= 0 && x < im.width && y >= 0 && y < im.height) im.set(x, y, c.r, c.g, c.b);
}

// x and y are the top left corner. A space advances 3 pixels, a glyph its own width plus 1.
void text(Image &im, int x, int y, const std::string &s, Colour c) {
  for (char ch : s) {
    if (ch == ' ') {
      x += 3;
      continue;
    }
    const art::Glyph &g = art::glyph(ch);
    for (int gy = 0; gy < art::kGlyphRows; ++gy)
      for (int gx = 0; gx < g.width; ++gx)
        if (g.set(gx, gy)) put(im, x + gx, y + gy, c);
    x += g.width + 1;
  }
}

}  // namespace

Image cue_image(const Render &song, const std::optional<Image> &spectrogram) {
  const int width = static_cast<int>(kCueSeconds * piisi::kShowFps);  // one column per frame
  const int spec_height = spectrogram ? spectrogram->height : 0;
  const int wave_top = kLabelRows, spec_top = wave_top + kWaveHeight;
  Image im(width, spec_top + spec_height);

  // Each column: the frame's sample range, and brighter its RMS, both of the left and right mixed.
  const double per_frame = static_cast<double>(song.rate) / piisi::kShowFps;
  const int mid = wave_top + kWaveHeight / 2;
  for (int x = 0; x < width; ++x) {
    // Both ends are computed from the column number, so neighbouring columns meet without gaps and
    // fractional frame lengths do not add up to a drift.
    const size_t from = static_cast<size_t>(x * per_frame), to = static_cast<size_t>((x + 1) * per_frame);
    // Starting at 0 makes the bar of each column touch the middle line, and a column past the end
    // of the song shows as a flat line.
    double lo = 0, hi = 0, sum = 0;
    size_t n = 0;
    for (size_t i = from; i < to && 2 * i + 1 < song.stereo.size(); ++i, ++n) {
      const double v = (song.stereo[2 * i] + song.stereo[2 * i + 1]) / 2;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      sum += v * v;
    }
    const double rms = n ? std::sqrt(sum / static_cast<double>(n)) : 0;
    const int half = kWaveHeight / 2 - 1;
    // The sign flips because y grows downwards: with half at 79, a peak of 0.5 reaches 40 pixels
    // above the middle.
    for (int y = static_cast<int>(std::lround(-hi * half)); y <= static_cast<int>(std::lround(-lo * half)); ++y)
      put(im, x, mid + y, kWave);
    // Drawn second, so the RMS band lies on top of the range.
    for (int y = -static_cast<int>(std::lround(rms * half)); y <= static_cast<int>(std::lround(rms * half)); ++y)
      put(im, x, mid + y, kLoud);
    if (x % piisi::kShowFps == 0)
      for (int y = wave_top; y < wave_top + 4; ++y) put(im, x, y, kSecond);
  }
  if (spectrogram)
    for (int y = 0; y < spec_height; ++y)
      for (int x = 0; x < width; ++x) {
        // Stretches or shrinks the spectrogram to the full width by picking source columns: at 500
        // columns for a width of 1000, x = 501 reads column 250. The height is used unscaled.
        const int sx = std::min(spectrogram->width - 1, x * spectrogram->width / width);
        const uint8_t *p = &spectrogram->rgb[(static_cast<size_t>(y) * spectrogram->width + sx) * 3];
        im.set(x, spec_top + y, p[0], p[1], p[2]);
      }

  // The cuts: felt ones bright, dotted through the spectrogram so that it stays readable.
  int line = 0;
  for (const piisi::Cue &cue : piisi::kCues) {
    // A cue past the end is drawn on the last column instead of being lost.
    const int x = std::min(width - 1, cue.frame);
    const Colour c = cue.felt ? kFelt : kCut;
    for (int y = wave_top; y < im.height; ++y)
      if (y < spec_top || y % 3 == 0) put(im, x, y, c);
    // Labels alternate between the two lines in the order of kCues, and the stem below joins each
    // label to its cut.
    const int label_y = 2 + (line++ % 2) * (art::kGlyphRows + 3);
    for (int y = label_y; y < wave_top; ++y) put(im, x, y, c);
    text(im, x + 3, label_y, std::to_string(cue.frame) + " " + cue.what, kText);
  }
  return im;
}

// Returns nothing when the file cannot be opened or decoded.
std::optional<Image> read_png(const std::string &path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  // Must be set between the two read calls: the first fills in the size, the second converts to
  // this format, three bytes per pixel. The stride of 0 there means rows without padding.
  png.format = PNG_FORMAT_RGB;
  Image im(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, im.rgb.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return im;
}

}  // namespace preview
