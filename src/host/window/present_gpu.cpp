// The GPU's way: the frame as a 320x200 texture, blown up by nearest neighbour into a texture of a whole
// multiple, then linear into the window (sharp); or straight into the window (nearest, smooth).
#include <cstring>

#include "options/options.h"
#include "window/presenter.h"
#include "window/x11.h"

namespace {
struct gpu_state {
  SDL_Window *window = nullptr;
  SDL_Renderer *renderer = nullptr;
  SDL_Texture *frame = nullptr;   // 320x200 ARGB, filled from the indices and the palette
  SDL_Texture *scaled = nullptr;  // the whole multiple that the sharp scaling draws through
  int scaled_w = 0, scaled_h = 0;
  SDL_Texture *overlay[WINDOW_OVERLAY_SLOTS] = {};  // each made again when its size changes
  int overlay_w[WINDOW_OVERLAY_SLOTS] = {}, overlay_h[WINDOW_OVERLAY_SLOTS] = {};
  SDL_Rect picture = {};  // where the picture lies in the window, for the overlay's images
  // The picture the frame's texture holds, null when it holds none (made anew): the window's painted
  // is null after every overlay change, for the CPU's sake, which paints the overlay into the frame.
  const window_picture *filled = nullptr;
};
gpu_state gpu;
}  // namespace

// OpenGL that runs on the CPU costs far more than scale.cpp does.
static bool renders_in_software(SDL_Renderer *r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  typedef const unsigned char *(*get_string_fn)(unsigned int);
  auto get_string = reinterpret_cast<get_string_fn>(SDL_GL_GetProcAddress("glGetString"));
  const char *name = get_string ? reinterpret_cast<const char *>(get_string(0x1F01 /* GL_RENDERER */)) : nullptr;
  if (!name) return false;
  const char *soft[] = {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SWR"};
  for (const char *s : soft)
    if (std::strstr(name, s)) return true;
  return false;
}

// A GPU renderer, or null. A renderer the user names in SDL_RENDER_DRIVER is taken as it is.
static SDL_Renderer *make_renderer(SDL_Window *window) {
  // With vsync, presenting waits for the display's refresh: on the window's thread only, never on the show's,
  // which hands its frames over and goes on; each refresh then shows the newest frame there is, whole.
  Uint32 vsync = host_opt.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  const char *named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (named && *named) return SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE | vsync);
  if (!x11_gl_may_reach_a_gpu(window)) return nullptr;
  SDL_Renderer *r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
  if (r && renders_in_software(r)) {
    SDL_DestroyRenderer(r);
    r = nullptr;
  }
  return r;
}

// Every texture freed: at the end, and when the device was lost with them.
static void drop_textures(void) {
  for (SDL_Texture **t : {&gpu.frame, &gpu.scaled}) {
    if (*t) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  for (SDL_Texture *&t : gpu.overlay) {
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
  }
  gpu.scaled_w = gpu.scaled_h = 0;
}

static bool make_frame_texture(void) {
  gpu.frame = SDL_CreateTexture(gpu.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, VGA_WIDTH,
                                VGA_HEIGHT);
  if (!gpu.frame) return false;
  SDL_SetTextureScaleMode(gpu.frame, host_opt.scaling == SCALING_SMOOTH ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return true;
}

static void gpu_stop(void) {
  drop_textures();
  if (gpu.renderer) SDL_DestroyRenderer(gpu.renderer);
  gpu = {};
}

static bool gpu_start(SDL_Window *window) {
  gpu.window = window;
  gpu.renderer = make_renderer(window);
  if (!gpu.renderer || !make_frame_texture()) {
    gpu_stop();
    return false;
  }
  SDL_SetRenderDrawColor(gpu.renderer, 0, 0, 0, 255);
  SDL_RenderClear(gpu.renderer);
  SDL_RenderPresent(gpu.renderer);
  return true;
}

static bool fill_frame_texture(const window_picture *picture) {
  uint32_t argb[256];
  window_palette(picture, argb);
  void *texels;
  int pitch;
  if (SDL_LockTexture(gpu.frame, nullptr, &texels, &pitch) != 0) return false;
  for (int y = 0; y < VGA_HEIGHT; y++) {
    uint32_t *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(texels) + y * pitch);
    const uint8_t *src = picture->pixels + y * VGA_WIDTH;
    for (int x = 0; x < VGA_WIDTH; x++) row[x] = argb[src[x]];
  }
  SDL_UnlockTexture(gpu.frame);
  return true;
}

// The sharp scaling's middle step: the frame blown up by whole numbers, as large as fits in the rectangle.
static SDL_Texture *scaled_for(const SDL_Rect &dst) {
  int mx = dst.w / VGA_WIDTH, my = dst.h / VGA_HEIGHT;
  int w = VGA_WIDTH * (mx > 1 ? mx : 1), h = VGA_HEIGHT * (my > 1 ? my : 1);
  if (gpu.scaled && w == gpu.scaled_w && h == gpu.scaled_h) return gpu.scaled;
  if (gpu.scaled) SDL_DestroyTexture(gpu.scaled);
  gpu.scaled = SDL_CreateTexture(gpu.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!gpu.scaled) return nullptr;
  SDL_SetTextureScaleMode(gpu.scaled, SDL_ScaleModeLinear);
  gpu.scaled_w = w;
  gpu.scaled_h = h;
  return gpu.scaled;
}

// One overlay image as a texture of its own, drawn blended over the picture.
static void put_overlay(int slot, const overlay_image &image, int x, int y) {
  if (image.w <= 0) return;
  SDL_Texture *&t = gpu.overlay[slot];
  if (!t || gpu.overlay_w[slot] != image.w || gpu.overlay_h[slot] != image.h) {
    if (t) SDL_DestroyTexture(t);
    t = SDL_CreateTexture(gpu.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, image.w, image.h);
    if (!t) return;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    gpu.overlay_w[slot] = image.w;
    gpu.overlay_h[slot] = image.h;
  }
  SDL_UpdateTexture(t, nullptr, image.argb.data(), image.w * 4);
  SDL_Rect r = {gpu.picture.x + x, gpu.picture.y + y, image.w, image.h};
  SDL_RenderCopy(gpu.renderer, t, nullptr, &r);
}

// Sharp: nearest neighbour up to a whole multiple, then linear to the rectangle, so that every pixel keeps
// its colour at its centre and all are equally wide.
static void gpu_draw(const window_picture *picture, const window_picture *, const window_overlay &overlay) {
  if (!gpu.frame) return;
  // A redraw for the overlay or the controller alone draws the same picture again: it is not filled again.
  if (picture != gpu.filled) gpu.filled = fill_frame_texture(picture) ? picture : nullptr;
  int ow, oh;
  if (SDL_GetRendererOutputSize(gpu.renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
  SDL_Rect dst = window_picture_rect(ow, oh);
  SDL_Texture *scaled = host_opt.scaling == SCALING_SHARP ? scaled_for(dst) : nullptr;
  if (scaled && SDL_SetRenderTarget(gpu.renderer, scaled) == 0) {
    SDL_RenderCopy(gpu.renderer, gpu.frame, nullptr, nullptr);
    SDL_SetRenderTarget(gpu.renderer, nullptr);
  } else {
    scaled = gpu.frame;
  }
  SDL_SetRenderDrawColor(gpu.renderer, 0, 0, 0, 255);
  SDL_RenderClear(gpu.renderer);
  SDL_RenderCopy(gpu.renderer, scaled, nullptr, &dst);
  gpu.picture = dst;
  window_draw_overlay(overlay, dst.w, dst.h, put_overlay);
  SDL_RenderPresent(gpu.renderer);
}

static bool gpu_event(const SDL_Event &e) {
  if (e.type == SDL_RENDER_TARGETS_RESET) return true;
  if (e.type != SDL_RENDER_DEVICE_RESET) return false;
  // Every texture is lost with the device: made again, the frame's at once and the rest as they are drawn.
  drop_textures();
  make_frame_texture();
  gpu.filled = nullptr;
  return true;
}

static void gpu_output_size(int *w, int *h) {
  if (!gpu.renderer || SDL_GetRendererOutputSize(gpu.renderer, w, h) != 0) *w = *h = 0;
}

const window_presenter window_gpu_presenter = {gpu_start, gpu_draw, gpu_event, gpu_stop, gpu_output_size};
