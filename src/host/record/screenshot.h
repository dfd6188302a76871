// A screenshot: the frame on the screen as the same 320x200 palette PNG that --frames writes.
#pragma once
#include <cstdint>
#include <string>

// The file name of frame k of a scene, mode13-<scene>-<kkkk>.png, or of a picture (k = FRAME_PICTURE),
// mode13-picture-<name without its extension>.png.
std::string screenshot_name(const char *name, int k);
// Writes the frame under that name into folder (made if missing; null for the current one). What was saved,
// or why not, in a few words.
std::string screenshot_save(const char *folder, const char *name, int k, const uint8_t *pixels, const uint8_t *dac);
