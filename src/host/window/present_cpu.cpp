// The CPU's way, for a window whose OpenGL would run on the CPU anyway (llvmpipe and the like, as under
// Xvfb or in a VM): the same scaling, by scale.cpp, drawn into the window's own pixels (or a canvas blitted
// to them). It is scaled again only when the picture or the window has changed: a frame that shows what
// the window already holds, or the window uncovered, only hands the pixels to the window system again.
#include <cstring>

#include "options/options.h"
#include "window/presenter.h"
#include "layout/scale.h"

namespace {
enum { MAX_SIDE = 16384 };
struct cpu_state {
  SDL_Window *window = nullptr;
  SDL_Surface *canvas = nullptr;  // for a window surface whose pixels are not 32-bit RGB
  scale_tap cols[MAX_SIDE], rows[MAX_SIDE];
  int taps_w = 0, taps_h = 0;  // the rectangle the taps were made for
  // What the window's surface holds already, scaled; null surface when it holds nothing known.
  SDL_Surface *painted_surface = nullptr;
  SDL_Rect painted_rect = {};
  // Where the overlay's images go: the canvas's picture, as the scaled picture was drawn into it.
  uint32_t *picture = nullptr;
  int pitch = 0, picture_w = 0, picture_h = 0;
};
cpu_state cpu;
}  // namespace

static bool cpu_start(SDL_Window *window) {
  cpu.window = window;
  SDL_Surface *surface = SDL_GetWindowSurface(window);
  if (!surface) return false;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  return true;
}

static void cpu_stop(void) {
  if (cpu.canvas) SDL_FreeSurface(cpu.canvas);
  cpu.canvas = nullptr;
  cpu.window = nullptr;
  cpu.taps_w = cpu.taps_h = 0;
  cpu.painted_surface = nullptr;
}

static void put_overlay(int, const overlay_image &image, int x, int y) {
  overlay_blend(image, cpu.picture, cpu.pitch, cpu.picture_w, cpu.picture_h, x, y);
}

static void cpu_draw(const window_picture *picture, const window_picture *painted, const window_overlay &overlay) {
  SDL_Surface *surface = SDL_GetWindowSurface(cpu.window);
  if (!surface || surface->w <= 0 || surface->h <= 0) return;
  SDL_Rect dst = window_picture_rect(surface->w, surface->h);
  if (dst.w > MAX_SIDE || dst.h > MAX_SIDE) return;
  if (painted && surface == cpu.painted_surface && SDL_RectEquals(&dst, &cpu.painted_rect) &&
      (painted == picture || std::memcmp(painted, picture, sizeof *picture) == 0)) {
    SDL_UpdateWindowSurface(cpu.window);
    return;
  }
  cpu.painted_surface = nullptr;
  if (dst.w != cpu.taps_w || dst.h != cpu.taps_h) {
    scale_axis(host_opt.scaling, VGA_WIDTH, dst.w, cpu.cols);
    scale_axis(host_opt.scaling, VGA_HEIGHT, dst.h, cpu.rows);
    cpu.taps_w = dst.w;
    cpu.taps_h = dst.h;
  }
  Uint32 format = surface->format->format;
  SDL_Surface *canvas = surface;
  if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
    if (!cpu.canvas || cpu.canvas->w != surface->w || cpu.canvas->h != surface->h) {
      if (cpu.canvas) SDL_FreeSurface(cpu.canvas);
      cpu.canvas = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (!cpu.canvas) return;
    }
    canvas = cpu.canvas;
  }
  uint32_t argb[256];
  window_palette(picture, argb);
  Uint32 black = SDL_MapRGB(canvas->format, 0, 0, 0);
  SDL_Rect bars[4] = {{0, 0, canvas->w, dst.y},
                      {0, dst.y + dst.h, canvas->w, canvas->h - dst.y - dst.h},
                      {0, dst.y, dst.x, dst.h},
                      {dst.x + dst.w, dst.y, canvas->w - dst.x - dst.w, dst.h}};
  for (const SDL_Rect &b : bars)
    if (b.w > 0 && b.h > 0) SDL_FillRect(canvas, &b, black);
  if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return;
  uint8_t *origin = static_cast<uint8_t *>(canvas->pixels) + dst.y * canvas->pitch + dst.x * 4;
  scale_frame(picture->pixels, argb, cpu.cols, dst.w, cpu.rows, dst.h, reinterpret_cast<uint32_t *>(origin),
              canvas->pitch);
  // The player's overlay goes over the scaled picture, never into the frame itself.
  cpu.picture = reinterpret_cast<uint32_t *>(origin);
  cpu.pitch = canvas->pitch;
  cpu.picture_w = dst.w;
  cpu.picture_h = dst.h;
  window_draw_overlay(overlay, dst.w, dst.h, put_overlay);
  if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
  if (canvas != surface) SDL_BlitSurface(canvas, nullptr, surface, nullptr);
  SDL_UpdateWindowSurface(cpu.window);
  cpu.painted_surface = surface;
  cpu.painted_rect = dst;
}

// A new size may come with a new surface at the old one's address: nothing of it is known.
static bool cpu_event(const SDL_Event &e) {
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) cpu.painted_surface = nullptr;
  return false;
}

static void cpu_output_size(int *w, int *h) {
  SDL_Surface *surface = cpu.window ? SDL_GetWindowSurface(cpu.window) : nullptr;
  *w = surface ? surface->w : 0;
  *h = surface ? surface->h : 0;
}

const window_presenter window_cpu_presenter = {cpu_start, cpu_draw, cpu_event, cpu_stop, cpu_output_size};
