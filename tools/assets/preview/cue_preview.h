// The song against the show's clock: the first seconds as a waveform, and as a spectrogram when one
// is given, one column per frame, with the running order's cuts drawn across both.
#pragma once

#include <optional>
#include <string>

#include "preview/png_writer.h"
#include "preview/song_render.h"

namespace preview {

constexpr double kCueSeconds = 20;  // the show's 19 s and the start of what follows

// `spectrogram`, when given, is drawn below the waveform, squeezed or stretched to its width.
Image cue_image(const Render &song, const std::optional<Image> &spectrogram);

// Reads an 8-bit RGB (or grey, or with alpha, which is dropped) PNG file; nothing when it cannot.
std::optional<Image> read_png(const std::string &path);

}  // namespace preview
