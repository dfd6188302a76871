// How the window's pixels are made: by the GPU (two textures), or by the CPU (scale.cpp straight into the
// window's surface) where OpenGL would itself run on the CPU. One is chosen as the window opens; the window
// (window.cpp) only ever calls them through this.
#pragma once
#include <cstdint>

#include "overlay/overlay.h"
#include "player/controller.h"
#include "sdl/sdl_api.h"
#include "vga.h"

// A frame as the show handed it over.
struct window_picture {
  uint8_t pixels[VGA_PIXELS];
  uint8_t dac[VGA_DAC_BYTES];
};

// What the window draws over the picture: the player's overlay, and the controller while it shows.
struct window_overlay {
  overlay_state state;
  bool controller = false;
  controller_view view;
};

// The overlay's images, each in a slot of its own: the figures, the key help, a message, the controller.
enum { WINDOW_OVERLAY_SLOTS = 4 };

struct window_presenter {
  // Takes the window; false if this presenter cannot draw into it (then nothing of it is left).
  bool (*start)(SDL_Window *window);
  // Draws picture letterboxed into the window with the overlay over it. painted is the picture the last
  // draw drew (null if none, or if what the window held since was lost), so that an unchanged one is only
  // handed to the window system again. The picture last drawn is not written until another is drawn, so a
  // presenter may keep what it made of it.
  void (*draw)(const window_picture *picture, const window_picture *painted, const window_overlay &overlay);
  // An event the presenter answers (the GPU's lost device); true if the window must be drawn again.
  bool (*event)(const SDL_Event &event);
  // Lets the window go, everything of the presenter's freed.
  void (*stop)(void);
  // The size it draws at, in pixels (the window's size in points may differ, on a screen that scales).
  void (*output_size)(int *w, int *h);
};

extern const window_presenter window_gpu_presenter;
extern const window_presenter window_cpu_presenter;

// The largest rectangle of the picture's shape (4:3, or 320:200 for square pixels) in a w x h output.
SDL_Rect window_picture_rect(int w, int h);
// The picture's palette as 0xAARRGGBB.
void window_palette(const window_picture *picture, uint32_t argb[256]);
// The overlay, laid out in one place for both presenters: each image to show over a picture of w x h
// output pixels is handed to put, with its slot and its place in the picture; a slot that shows nothing now
// is handed an empty image.
void window_draw_overlay(const window_overlay &overlay, int w, int h,
                         void (*put)(int slot, const overlay_image &image, int x, int y));
