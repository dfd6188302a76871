// A window (SDL2): video memory and the DAC drawn sharp and at the VGA monitor's shape.
//
// The window lives on a thread of its own, which owns every SDL video call: it waits for events and for
// frames, and draws. The show's thread makes no SDL call at all: it copies the frame into a shared slot
// and signals, so that a slow renderer or a vsync that blocks can never hold the show's pace back, and so
// that the window is redrawn, moved and resized even while the show computes its tables.
//
// With a GPU the scaling is two textures: nearest neighbour into a whole multiple, then linear into the
// window. Where OpenGL is only a software rasterizer (llvmpipe and the like, as under Xvfb or in a VM),
// it would cost a core or more, so the same scaling is done by scale.cpp straight into the window's pixels.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "display.h"
#include "fit.h"
#include "monotonic.h"
#include "options.h"
#include "overlay.h"
#include "player.h"
#include "scale.h"
#include "sdl_api.h"
#include "sys.h"
#include "term_keys.h"
#include "vga.h"

// The slot between the two threads, guarded by slot_lock.
static pthread_mutex_t slot_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t slot_changed;  // on the monotonic clock: made in sdl_open
// A frame as the show handed it over. Three of them go round: the slot the show's thread fills, the one
// the window shows, and the one the window's surface was last painted from, so that none is ever copied
// on this side.
struct picture {
  uint8_t pixels[VGA_PIXELS];
  uint8_t dac[VGA_DAC_BYTES];
};
static picture pictures[3];
static picture *slot = &pictures[0];
static uint64_t slot_frames;  // frames handed over so far
enum window_state { WINDOW_STARTING, WINDOW_UP, WINDOW_FAILED };
static window_state state;
static bool stop_asked;
// The window thread has returned, and may be joined; or it met a lost X server, and stays where it is until
// the process ends (see on_x11_lost).
static bool window_ended, window_parked;
static char failure[256];

// Written when there is a frame or the window is to close: the window thread waits on it and the window
// system's connection at once, and so wakes only when there is something to do.
static int wake_fd = -1;

static std::atomic<bool> viewer_left;  // the window was closed: the show ends at its next frame or wait
static pthread_t window_thread;
static void unmute_stderr(void);

// The window thread's own state.
static SDL_Window *window;
static SDL_Renderer *renderer;   // null: drawn by the CPU into the window's surface
static SDL_Surface *cpu_canvas;  // for a window surface whose pixels are not 32-bit RGB
static scale_tap cpu_cols[16384], cpu_rows[16384];
static int cpu_w, cpu_h;             // the rectangle the taps were made for
static SDL_Texture *frame_texture;   // 320x200 ARGB, filled from the indices and the palette
static SDL_Texture *scaled_texture;  // the integer multiple that the sharp scaling draws through
static int scaled_w, scaled_h;
static picture *shown = &pictures[1];
// The CPU path: what the window's surface holds already, scaled. Null after a resize, when it holds nothing.
static SDL_Surface *painted_surface;
static SDL_Rect painted_rect;
static const picture *painted = &pictures[2];
static overlay_state overlay;  // what the player has to say over the picture, as last taken
static uint64_t overlay_version;
static overlay_layout overlay_drawn;
static SDL_Texture *figures_texture, *help_texture;  // the GPU path's overlay
static int figures_tw, figures_th, help_tw, help_th;
static bool pointer_shown = true;
static double pointer_moved_ms;
constexpr double POINTER_HIDE_MS = 1000;

// SDL's own messages are not for the viewer.
static void silent_log(void *, int, SDL_LogPriority, const char *) {}

#ifdef SDL_VIDEO_DRIVER_X11
// Xlib's default handlers print to standard error and end the process from whichever thread they are on,
// leaving the sound playing and the terminal raw: when the window is destroyed by another client, or the
// X server goes away, the viewer has left instead. (Xlib is the one SDL loaded, found without linking it.)
static XID x11_window;
static Display *x11_display;
static int (*x11_sync)(Display *, Bool);
static int (*x11_pending)(Display *);
static Atom (*x11_intern_atom)(Display *, const char *, Bool);
static int (*x11_change_property)(Display *, Window, Atom, Atom, int, int, const unsigned char *, int);

static int on_x11_error(Display *, XErrorEvent *e) {
  if ((e->error_code == BadWindow || e->error_code == BadDrawable) && e->resourceid == x11_window) viewer_left = true;
  return 0;  // anything else is left unsaid, as SDL's own requests that may fail expect
}

// Xlib calls this on the window thread (the one thread that talks to the window system), from inside the
// request that met the closed connection. Were it to return, that request would hand its caller nothing
// (XGetModifierMapping a null pointer) and SDL 2.26 reads through it when the window takes the keyboard's
// focus as the server goes down: a crash. So the thread never goes back into SDL: it stays here until the
// show's thread, told that the viewer left, ends the process.
// The other connections (SDL's own, OpenGL's) would meet the dead server as they close, in SDL's shut-down
// or in the libraries' destructors, and Xlib would end the process there or hang. So after a lost server
// nothing is closed, and the process ends once the show's own shut-down is done, before any destructor.
static int on_x11_lost(Display *) {
  viewer_left = true;
  sys_skip_destructors();
  unmute_stderr();  // lost while the window opened: the show's own lines still go out
  pthread_mutex_lock(&slot_lock);
  window_parked = true;
  pthread_cond_broadcast(&slot_changed);
  pthread_mutex_unlock(&slot_lock);
  for (;;) pause();
}

static void guard_x11(void) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  x11_window = info.info.x11.window;
  x11_display = info.info.x11.display;
  void *xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  auto set_error = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
  auto set_lost = reinterpret_cast<XIOErrorHandler (*)(XIOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set_error) set_error(on_x11_error);
  if (set_lost) set_lost(on_x11_lost);
  x11_sync = reinterpret_cast<int (*)(Display *, Bool)>(dlsym(xlib, "XSync"));
  x11_pending = reinterpret_cast<int (*)(Display *)>(dlsym(xlib, "XPending"));
  x11_intern_atom = reinterpret_cast<Atom (*)(Display *, const char *, Bool)>(dlsym(xlib, "XInternAtom"));
  x11_change_property = reinterpret_cast<int (*)(Display *, Window, Atom, Atom, int, int, const unsigned char *, int)>(
      dlsym(xlib, "XChangeProperty"));
  dlclose(xlib);
}

// SDL sets a title that is not ASCII only where the C library's locale can convert it, and mode13 runs in
// the "C" locale: so SDL gets the ASCII title, and the window manager's UTF-8 name is set here.
static void x11_set_title(const char *utf8) {
  if (!x11_display || !x11_window || !x11_intern_atom || !x11_change_property) return;
  Atom name = x11_intern_atom(x11_display, "_NET_WM_NAME", False);
  Atom utf8_string = x11_intern_atom(x11_display, "UTF8_STRING", False);
  x11_change_property(x11_display, x11_window, name, utf8_string, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(utf8), int(std::strlen(utf8)));
}

// The errors of the last requests arrive while this module's handler is still in force: SDL puts Xlib's
// default back when it shuts down, and that one would print them.
static void settle_x11(void) {
  if (x11_sync && x11_display) x11_sync(x11_display, False);
  x11_sync = nullptr;
  x11_pending = nullptr;
  x11_display = nullptr;
  x11_window = 0;
}

// OpenGL on an X server can reach a GPU only through DRI (Mesa's drivers) or NVIDIA's own GLX. Without
// them (Xvfb, a VNC server) it is Mesa's llvmpipe, which renders_in_software would turn down anyway, after
// costing a tenth of a second of CPU and a third of a second before the first frame to start.
static bool x11_gl_may_reach_a_gpu(void) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  void *xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return true;
  auto query = reinterpret_cast<Bool (*)(Display *, const char *, int *, int *, int *)>(dlsym(xlib, "XQueryExtension"));
  bool may = !query;
  for (const char *name : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode, event, error;
    if (query && query(info.info.x11.display, name, &opcode, &event, &error)) may = true;
  }
  dlclose(xlib);
  return may;
}
#else
static void guard_x11(void) {}
static void settle_x11(void) {}
static bool x11_gl_may_reach_a_gpu(void) { return true; }
#endif

// The largest rectangle of the picture's shape inside a w x h output, centred.
static SDL_Rect picture_rect(int w, int h) {
  fit_rect r = host_opt.square_pixels ? fit_aspect(w, h, VGA_WIDTH, VGA_HEIGHT)
                                      : fit_aspect(w, h, MONITOR_ASPECT_W, MONITOR_ASPECT_H);
  return SDL_Rect{r.x, r.y, r.w, r.h};
}

// 1280x960 (1280x800 for square pixels), made smaller, at the same shape, when the desktop cannot hold
// it with its title bar.
static void default_window_size(int *w, int *h) {
  *w = 1280;
  *h = host_opt.square_pixels ? 800 : 960;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  enum { TITLE_BAR = 48 };  // not yet known before the window exists: a generous guess
  int room_w = usable.w, room_h = usable.h > 2 * TITLE_BAR ? usable.h - TITLE_BAR : usable.h;
  if (*w <= room_w && *h <= room_h) return;
  double fit_w = double(room_w) / *w, fit_h = double(room_h) / *h;
  double scale = fit_w < fit_h ? fit_w : fit_h;
  *w = int(*w * scale);
  *h = int(*h * scale);
  if (*w < 320) *w = 320;
  if (*h < 200) *h = 200;
}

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

// A GPU renderer, or null for the CPU path. A renderer the user names in SDL_RENDER_DRIVER is taken as it is.
static SDL_Renderer *make_renderer(void) {
  // With vsync, presenting waits for the display's refresh: on this thread only, never on the show's, which
  // hands its frames over and goes on; each refresh then shows the newest frame there is, whole.
  Uint32 vsync = host_opt.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  const char *named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (named && *named) return SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE | vsync);
  if (!x11_gl_may_reach_a_gpu()) return nullptr;
  SDL_Renderer *r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
  if (r && renders_in_software(r)) {
    SDL_DestroyRenderer(r);
    r = nullptr;
  }
  return r;
}

static bool make_frame_texture(void) {
  frame_texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, VGA_WIDTH, VGA_HEIGHT);
  if (!frame_texture) return false;
  SDL_SetTextureScaleMode(frame_texture,
                          host_opt.scaling == SCALING_SMOOTH ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  return true;
}

// Our own icon: the logo's board of cells, red on black, two pixels a cell, in the middle of a square.
static void set_icon(void) {
  int columns, rows;
  const int32_t *cells = player_icon(&columns, &rows);
  if (!cells || columns <= 0 || rows <= 0 || columns > 64) return;
  int cell = 64 / columns, side = columns * cell;
  SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_FillRect(icon, nullptr, 0xFF000000u);
  int top = (side - rows * cell) / 2;
  for (int j = 0; j < rows; j++)
    for (int i = 0; i < columns; i++) {
      if (!cells[j * columns + i]) continue;
      SDL_Rect r = {i * cell, top + j * cell, cell, cell};
      SDL_FillRect(icon, &r, 0xFFFF0000u);
    }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

static bool window_up(void) {
  // The show's own signal handlers must stay in force.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_LogSetOutputFunction(silent_log, nullptr);
  // The CPU path's window surface goes straight to the window system, not through an OpenGL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Without a window system SDL settles for a driver that draws nowhere; that is no window, unless the user
  // named it.
  const char *driver = SDL_GetCurrentVideoDriver();
  const char *named = std::getenv("SDL_VIDEODRIVER");
  if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
      !(named && !std::strcmp(named, driver))) {
    SDL_SetError("no window system");
    return false;
  }
  int w, h;
  default_window_size(&w, &h);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (host_opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window = SDL_CreateWindow("mode13", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window) return false;
  SDL_SetWindowMinimumSize(window, 160, 100);
  set_icon();
  pointer_moved_ms = monotonic_ms();
  if (host_opt.fullscreen) {
    SDL_ShowCursor(SDL_DISABLE);
    pointer_shown = false;
  }
  renderer = make_renderer();
  guard_x11();  // after the renderer, which may have made the window anew for OpenGL
  if (renderer) {
    if (!make_frame_texture()) return false;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    return true;
  }
  SDL_Surface *surface = SDL_GetWindowSurface(window);
  if (!surface) return false;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
  return true;
}

static void window_down(void) {
  if (cpu_canvas) SDL_FreeSurface(cpu_canvas);
  cpu_canvas = nullptr;
  cpu_w = cpu_h = 0;
  painted_surface = nullptr;
  if (scaled_texture) SDL_DestroyTexture(scaled_texture);
  if (frame_texture) SDL_DestroyTexture(frame_texture);
  if (figures_texture) SDL_DestroyTexture(figures_texture);
  if (help_texture) SDL_DestroyTexture(help_texture);
  figures_texture = help_texture = nullptr;
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  settle_x11();
  scaled_texture = frame_texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  scaled_w = scaled_h = 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The palette as 32-bit colours.
static void palette_colours(uint32_t *argb) {
  for (int i = 0; i < 256; i++) {
    const uint8_t *e = shown->dac + 3 * i;
    argb[i] = 0xFF000000u | uint32_t(dac_to_8bit(e[0])) << 16 | uint32_t(dac_to_8bit(e[1])) << 8 | dac_to_8bit(e[2]);
  }
}

static void fill_frame_texture(void) {
  uint32_t argb[256];
  palette_colours(argb);
  void *texels;
  int pitch;
  if (SDL_LockTexture(frame_texture, nullptr, &texels, &pitch) != 0) return;
  for (int y = 0; y < VGA_HEIGHT; y++) {
    uint32_t *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(texels) + y * pitch);
    const uint8_t *src = shown->pixels + y * VGA_WIDTH;
    for (int x = 0; x < VGA_WIDTH; x++) row[x] = argb[src[x]];
  }
  SDL_UnlockTexture(frame_texture);
}

// The sharp scaling's middle step: the frame blown up by whole numbers, as large as fits in the rectangle.
static SDL_Texture *scaled_for(const SDL_Rect &dst) {
  int mx = dst.w / VGA_WIDTH, my = dst.h / VGA_HEIGHT;
  int w = VGA_WIDTH * (mx > 1 ? mx : 1), h = VGA_HEIGHT * (my > 1 ? my : 1);
  if (scaled_texture && w == scaled_w && h == scaled_h) return scaled_texture;
  if (scaled_texture) SDL_DestroyTexture(scaled_texture);
  scaled_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!scaled_texture) return nullptr;
  SDL_SetTextureScaleMode(scaled_texture, SDL_ScaleModeLinear);
  scaled_w = w;
  scaled_h = h;
  return scaled_texture;
}

// The CPU path: the same scaling, drawn into the window's own pixels (or a canvas blitted to them). It is
// scaled again only when the picture or the window has changed: a frame that shows what the window
// already holds, or the window uncovered, only hands the pixels to the window system again.
static void draw_cpu(void) {
  SDL_Surface *surface = SDL_GetWindowSurface(window);
  if (!surface || surface->w <= 0 || surface->h <= 0) return;
  SDL_Rect dst = picture_rect(surface->w, surface->h);
  if (dst.w > 16384 || dst.h > 16384) return;
  if (surface == painted_surface && SDL_RectEquals(&dst, &painted_rect) &&
      (painted == shown || std::memcmp(painted, shown, sizeof *shown) == 0)) {
    SDL_UpdateWindowSurface(window);
    return;
  }
  painted_surface = nullptr;
  if (dst.w != cpu_w || dst.h != cpu_h) {
    scale_axis(host_opt.scaling, VGA_WIDTH, dst.w, cpu_cols);
    scale_axis(host_opt.scaling, VGA_HEIGHT, dst.h, cpu_rows);
    cpu_w = dst.w;
    cpu_h = dst.h;
  }
  Uint32 format = surface->format->format;
  SDL_Surface *canvas = surface;
  if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) {
    if (!cpu_canvas || cpu_canvas->w != surface->w || cpu_canvas->h != surface->h) {
      if (cpu_canvas) SDL_FreeSurface(cpu_canvas);
      cpu_canvas = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (!cpu_canvas) return;
    }
    canvas = cpu_canvas;
  }
  uint32_t argb[256];
  palette_colours(argb);
  Uint32 black = SDL_MapRGB(canvas->format, 0, 0, 0);
  SDL_Rect bars[4] = {{0, 0, canvas->w, dst.y},
                      {0, dst.y + dst.h, canvas->w, canvas->h - dst.y - dst.h},
                      {0, dst.y, dst.x, dst.h},
                      {dst.x + dst.w, dst.y, canvas->w - dst.x - dst.w, dst.h}};
  for (const SDL_Rect &b : bars)
    if (b.w > 0 && b.h > 0) SDL_FillRect(canvas, &b, black);
  if (SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return;
  uint8_t *origin = static_cast<uint8_t *>(canvas->pixels) + dst.y * canvas->pitch + dst.x * 4;
  scale_frame(shown->pixels, argb, cpu_cols, dst.w, cpu_rows, dst.h, reinterpret_cast<uint32_t *>(origin),
              canvas->pitch);
  // The player's overlay goes over the scaled picture, never into the frame itself.
  overlay_lay_out(overlay, dst.w, dst.h, &overlay_drawn);
  uint32_t *picture = reinterpret_cast<uint32_t *>(origin);
  if (overlay_drawn.figures)
    overlay_blend(overlay_drawn.figures_image, picture, canvas->pitch, dst.w, dst.h, overlay_drawn.figures_x,
                  overlay_drawn.figures_y);
  if (overlay_drawn.help)
    overlay_blend(overlay_drawn.help_image, picture, canvas->pitch, dst.w, dst.h, overlay_drawn.help_x,
                  overlay_drawn.help_y);
  if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
  if (canvas != surface) SDL_BlitSurface(canvas, nullptr, surface, nullptr);
  SDL_UpdateWindowSurface(window);
  painted_surface = surface;
  painted_rect = dst;
  painted = shown;
}

// One overlay image as a texture of its own, made again when its size changes, drawn blended at (x, y).
static void draw_overlay_texture(const overlay_image &image, SDL_Texture **texture, int *tw, int *th, int x, int y) {
  if (!*texture || *tw != image.w || *th != image.h) {
    if (*texture) SDL_DestroyTexture(*texture);
    *texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, image.w, image.h);
    if (!*texture) return;
    SDL_SetTextureBlendMode(*texture, SDL_BLENDMODE_BLEND);
    *tw = image.w;
    *th = image.h;
  }
  SDL_UpdateTexture(*texture, nullptr, image.argb.data(), image.w * 4);
  SDL_Rect r = {x, y, image.w, image.h};
  SDL_RenderCopy(renderer, *texture, nullptr, &r);
}

// Draws the shown frame letterboxed into the window. Sharp: nearest neighbour up to a whole multiple, then
// linear to the rectangle, so that every pixel keeps its colour at its centre and all are equally wide.
static void draw(bool new_frame) {
  if (!renderer) {
    draw_cpu();
    return;
  }
  if (new_frame) fill_frame_texture();
  int ow, oh;
  if (SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
  SDL_Rect dst = picture_rect(ow, oh);
  SDL_Texture *scaled = host_opt.scaling == SCALING_SHARP ? scaled_for(dst) : nullptr;
  if (scaled && SDL_SetRenderTarget(renderer, scaled) == 0) {
    SDL_RenderCopy(renderer, frame_texture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
  } else {
    scaled = frame_texture;
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, scaled, nullptr, &dst);
  overlay_lay_out(overlay, dst.w, dst.h, &overlay_drawn);
  if (overlay_drawn.figures)
    draw_overlay_texture(overlay_drawn.figures_image, &figures_texture, &figures_tw, &figures_th,
                         dst.x + overlay_drawn.figures_x, dst.y + overlay_drawn.figures_y);
  if (overlay_drawn.help)
    draw_overlay_texture(overlay_drawn.help_image, &help_texture, &help_tw, &help_th, dst.x + overlay_drawn.help_x,
                         dst.y + overlay_drawn.help_y);
  SDL_RenderPresent(renderer);
}

static void toggle_fullscreen(void) {
  bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  pointer_shown = full;
  pointer_moved_ms = monotonic_ms();
}

// The player's keys; repeats only for those that move through the show.
// clang-format off
static bool player_key(const SDL_Keysym &key, bool repeat, player_command *command) {
  if (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return false;
  bool again = false;  // held down, it acts again
  switch (key.sym) {
    case SDLK_ESCAPE: case SDLK_q: *command = PLAYER_QUIT; break;
    case SDLK_SPACE: case SDLK_p: *command = PLAYER_PAUSE; break;
    case SDLK_PERIOD: *command = PLAYER_STEP_ON; again = true; break;
    case SDLK_COMMA: *command = PLAYER_STEP_BACK; again = true; break;
    case SDLK_RIGHT: *command = PLAYER_SEEK_ON_1; again = true; break;
    case SDLK_LEFT: *command = PLAYER_SEEK_BACK_1; again = true; break;
    case SDLK_UP: *command = PLAYER_SEEK_ON_5; again = true; break;
    case SDLK_DOWN: *command = PLAYER_SEEK_BACK_5; again = true; break;
    case SDLK_PAGEDOWN: *command = PLAYER_NEXT_PART; break;
    case SDLK_PAGEUP: *command = PLAYER_PREVIOUS_PART; break;
    case SDLK_HOME: *command = PLAYER_HOME; break;
    case SDLK_m: *command = PLAYER_MUTE; break;
    case SDLK_9: case SDLK_KP_9: *command = PLAYER_VOLUME_DOWN; again = true; break;
    case SDLK_0: case SDLK_KP_0: *command = PLAYER_VOLUME_UP; again = true; break;
    case SDLK_s: case SDLK_F12: *command = PLAYER_SCREENSHOT; break;
    case SDLK_i: *command = PLAYER_FIGURES; break;
    case SDLK_h: case SDLK_F1: *command = PLAYER_HELP; break;
    default: return false;
  }
  return again || !repeat;
}
// clang-format on

// The title says what the player is doing: "mode13 \u2014 paused", and for a while what a key did.
static void update_title(void) {
  static char shown_title[400] = "mode13";
  auto compose = [](char *out, size_t size, const char *dash) {
    std::snprintf(out, size, "mode13%s%s%s%s", overlay.paused ? dash : "", overlay.paused ? "paused" : "",
                  overlay.message[0] ? dash : "", overlay.message);
  };
  char title[400], ascii[400];
  compose(title, sizeof title, " \u2014 ");
  if (std::strcmp(title, shown_title) == 0) return;
  std::snprintf(shown_title, sizeof shown_title, "%s", title);
  compose(ascii, sizeof ascii, " - ");
#ifdef SDL_VIDEO_DRIVER_X11
  if (x11_display) {
    SDL_SetWindowTitle(window, ascii);
    x11_set_title(title);
    return;
  }
#endif
  SDL_SetWindowTitle(window, title);
}

// The pointer goes after a second without motion over the window, and comes back when it moves.
static void hide_idle_pointer(void) {
  if (pointer_shown && monotonic_ms() - pointer_moved_ms >= POINTER_HIDE_MS) {
    SDL_ShowCursor(SDL_DISABLE);
    pointer_shown = false;
  }
}

// Window controls here; the player's keys go to the show's thread, which acts on them.
static void handle_event(const SDL_Event &e, bool *redraw) {
  switch (e.type) {
    case SDL_QUIT:
      viewer_left = true;
      SDL_HideWindow(window);  // gone at once, even while the show is busy with its tables
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        viewer_left = true;
        SDL_HideWindow(window);
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                 e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
        // A new size may come with a new surface at the old one's address.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) painted_surface = nullptr;
        *redraw = true;
      }
      break;
    case SDL_KEYDOWN: {
      player_command command;
      if (!e.key.repeat &&
          (e.key.keysym.sym == SDLK_F11 ||
           ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))))
        toggle_fullscreen();
      else if (player_key(e.key.keysym, e.key.repeat, &command))
        player_push(command);
      break;
    }
    case SDL_MOUSEMOTION:
      pointer_moved_ms = monotonic_ms();
      if (!pointer_shown) {
        SDL_ShowCursor(SDL_ENABLE);
        pointer_shown = true;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      *redraw = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      // Every texture is lost with the device: make them again.
      if (!renderer) break;
      if (scaled_texture) SDL_DestroyTexture(scaled_texture);
      if (frame_texture) SDL_DestroyTexture(frame_texture);
      if (figures_texture) SDL_DestroyTexture(figures_texture);
      if (help_texture) SDL_DestroyTexture(help_texture);
      figures_texture = help_texture = nullptr;
      scaled_texture = nullptr;
      scaled_w = scaled_h = 0;
      make_frame_texture();
      *redraw = true;
      break;
    default:
      break;
  }
}

// While SDL starts, the OpenGL and window-system libraries it loads may write warnings of their own to
// standard error (a missing DRI driver, say): those are not for the viewer either. The show's thread
// waits meanwhile, so nothing of the show's own is lost.
static int saved_stderr = -1;

static void mute_stderr(void) {
  std::fflush(stderr);
  saved_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_stderr >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
}

static void unmute_stderr(void) {
  if (saved_stderr < 0) return;
  dup2(saved_stderr, STDERR_FILENO);
  close(saved_stderr);
  saved_stderr = -1;
}

// The window system's connection, where it is one SDL reads (X11, while the server is there); else -1.
static int connection_fd(void) {
#ifdef SDL_VIDEO_DRIVER_X11
  if (x11_display) return ConnectionNumber(x11_display);
#endif
  return -1;
}

// An event is already read but not yet handled, where a wait on the connection would not see it: in SDL's
// queue (one that handling an event put there, after the mark that ends SDL_PollEvent's round), or in Xlib's
// (read from the connection while a request was sent, which Xlib does whenever the server has something to
// say as it writes). XPending sends what is buffered and reads what has come: none left, the connection
// shows the next one.
static bool events_unhandled(void) {
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
#ifdef SDL_VIDEO_DRIVER_X11
  if (x11_display && x11_pending && x11_pending(x11_display) > 0) return true;
#endif
  return false;
}

// Until a frame or the close is handed over, the window system has something to say, or the pointer is due
// to go. No event is left unhandled by now (events_unhandled), so the connection shows any new one.
static void wait_for_work(void) {
  int timeout = 250;  // a look now and then, whatever happens
  if (pointer_shown) {
    const double left = POINTER_HIDE_MS - (monotonic_ms() - pointer_moved_ms);
    timeout = left <= 0 ? 0 : left < timeout ? int(left) + 1 : timeout;
  }
  pollfd fds[2] = {{wake_fd, POLLIN, 0}, {connection_fd(), POLLIN, 0}};
  if (poll(fds, 2, timeout) > 0 && (fds[0].revents & POLLIN)) {
    uint64_t count;
    [[maybe_unused]] ssize_t n = read(wake_fd, &count, sizeof count);  // the count back to 0: only its change matters
  }
}

// Wakes the window thread from wait_for_work.
static void wake_window(void) {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wake_fd, &one, sizeof one);  // fails only with the count full: awake anyway
}

static void window_run(void) {
  const char *why = "";
  if (!sdl_load(&why)) {
    pthread_mutex_lock(&slot_lock);
    state = WINDOW_FAILED;
    std::snprintf(failure, sizeof failure, "%s", why);
    pthread_cond_broadcast(&slot_changed);
    pthread_mutex_unlock(&slot_lock);
    return;
  }
  mute_stderr();
  bool ok = window_up();
  unmute_stderr();
  pthread_mutex_lock(&slot_lock);
  if (ok) {
    state = WINDOW_UP;
  } else {
    state = WINDOW_FAILED;
    std::snprintf(failure, sizeof failure, "%s", SDL_GetError());
  }
  pthread_cond_broadcast(&slot_changed);
  pthread_mutex_unlock(&slot_lock);
  if (!ok) {
    window_down();
    SDL_TLSCleanup();
    return;
  }
  uint64_t drawn = 0;
  bool redraw = false, stop = false;
  while (!stop) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(e, &redraw);
    bool new_frame = false;
    pthread_mutex_lock(&slot_lock);
    if (!stop_asked && slot_frames == drawn && !redraw && !events_unhandled()) {
      if (wake_fd >= 0 && connection_fd() >= 0) {
        pthread_mutex_unlock(&slot_lock);
        wait_for_work();
        pthread_mutex_lock(&slot_lock);
      } else {
        // A frame wakes this at once; events are looked at every few ms, which keeps the window responsive.
        timespec until = monotonic_at(monotonic_ms() + 4.0);
        pthread_cond_timedwait(&slot_changed, &slot_lock, &until);
      }
    }
    stop = stop_asked;
    if (slot_frames != drawn) {
      // The slot becomes the one shown, and the show's thread fills the one neither shown nor painted next.
      shown = slot;
      for (picture &p : pictures)
        if (&p != shown && &p != painted) slot = &p;
      drawn = slot_frames;
      new_frame = true;
    }
    pthread_mutex_unlock(&slot_lock);
    if (overlay_take(&overlay, &overlay_version)) {
      update_title();
      painted_surface = nullptr;  // the overlay is part of what the CPU path painted: paint it all again
      redraw = true;
    }
    hide_idle_pointer();
    if (!stop && (new_frame || redraw) && (frame_texture || !renderer)) draw(new_frame);
    redraw = false;
  }
  window_down();
  // SDL frees its per-thread storage (the error text, its TLS slots) only for threads it made itself.
  SDL_TLSCleanup();
}

static void *window_main(void *) {
  window_run();
  pthread_mutex_lock(&slot_lock);
  window_ended = true;
  pthread_cond_broadcast(&slot_changed);
  pthread_mutex_unlock(&slot_lock);
  return nullptr;
}

// Joins the window thread once it has returned; one that stays in on_x11_lost is left to the process's end.
static void end_window_thread(void) {
  pthread_mutex_lock(&slot_lock);
  while (!window_ended && !window_parked) pthread_cond_wait(&slot_changed, &slot_lock);
  bool ended = window_ended;
  pthread_mutex_unlock(&slot_lock);
  if (ended) pthread_join(window_thread, nullptr);
}

// Hands pixels and palette to the window thread.
static void hand_over(const uint8_t *pixels, const uint8_t *dac) {
  pthread_mutex_lock(&slot_lock);
  std::memcpy(slot->pixels, pixels, sizeof slot->pixels);
  std::memcpy(slot->dac, dac, sizeof slot->dac);
  slot_frames++;
  pthread_cond_broadcast(&slot_changed);
  pthread_mutex_unlock(&slot_lock);
  wake_window();
}

static bool sdl_open(void) {
  state = WINDOW_STARTING;
  stop_asked = false;
  viewer_left = false;
  window_ended = window_parked = false;
  static bool made;
  if (!made) {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&slot_changed, &attr);
    pthread_condattr_destroy(&attr);
    wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    overlay_on_change(wake_window);
    made = true;
  }
  std::memset(pictures, 0, sizeof pictures);
  slot_frames = 0;
  // Signals are for the show's thread: it alone may end the process.
  sigset_t blocked, old;
  sys_caught_signals(&blocked);
  pthread_sigmask(SIG_BLOCK, &blocked, &old);
  int rc = pthread_create(&window_thread, nullptr, window_main, nullptr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (rc != 0) {
    std::fprintf(stderr, "mode13: cannot open a window (%s): the show plays unseen, on the real clock\n",
                 std::strerror(rc));
    return false;
  }
  pthread_mutex_lock(&slot_lock);
  while (state == WINDOW_STARTING && !window_parked) pthread_cond_wait(&slot_changed, &slot_lock);
  // A server lost while the window opened is a window lost: the show ends at its first frame.
  bool up = state == WINDOW_UP || window_parked;
  pthread_mutex_unlock(&slot_lock);
  if (!up) {
    end_window_thread();
    std::fprintf(stderr, "mode13: cannot open a window (%s): the show plays unseen, on the real clock\n",
                 failure[0] ? failure : "no window system");
  }
  return up;
}

static void sdl_close(void) {
  pthread_mutex_lock(&slot_lock);
  stop_asked = true;
  pthread_cond_broadcast(&slot_changed);
  pthread_mutex_unlock(&slot_lock);
  wake_window();
  end_window_thread();
}

// Closing the window is leaving the show, as Escape at the start is.
static void sdl_present(const uint8_t *pixels, const uint8_t *dac) {
  if (viewer_left) sys_exit(0);
  hand_over(pixels, dac);
}

// The terminal the window was opened from takes the player's keys too, as it is put raw for them.
static void sdl_idle(void) {
  if (viewer_left) sys_exit(0);
  term_keys_read_typed();
}

const vid_driver vid_sdl_driver = {sdl_open, sdl_close, sdl_present, sdl_idle};
