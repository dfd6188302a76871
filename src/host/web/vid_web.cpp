// The display in a browser: video memory and the DAC drawn on the page's canvas, sharp and at the VGA
// monitor's shape, with the player's overlay over it; the page's keys handed to the player.
#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "layout/fit.h"
#include "options/options.h"
#include "overlay/overlay.h"
#include "player/player.h"
#include "vga.h"
#include "web.h"

// clang-format off
EM_JS(void, web_screen_open, (void), { Module.web.screenOpen(); });
EM_JS(void, web_screen_close, (void), { Module.web.screenClose(); });
EM_JS(void, web_screen_frame, (const uint8_t *rgba), { Module.web.screenFrame(rgba); });
EM_JS(void, web_screen_draw, (int x, int y, int w, int h, int mx, int my),
      { Module.web.screenDraw(x, y, w, h, mx, my); });
EM_JS(void, web_screen_overlay, (int slot, const uint8_t *rgba, int w, int h, int x, int y),
      { Module.web.screenOverlay(slot, rgba, w, h, x, y); });
EM_JS(void, web_screen_size, (int *size), { Module.web.screenSize(size); });
EM_JS(int, web_next_key, (char *name, int size, int *repeat), { return Module.web.nextKey(name, size, repeat); });
EM_JS(void, web_title, (const char *text), { Module.web.title(UTF8ToString(text)); });
EM_JS(void, web_message, (const char *text), { Module.web.message(UTF8ToString(text)); });
EM_JS(void, web_status, (double ms, int paused, int muted), { Module.web.status(ms, paused, muted); });
EM_JS(double, web_next_seek, (void), { return Module.web.nextSeek(); });
EM_JS(void, web_download, (const char *name, const uint8_t *bytes, int n),
      { Module.web.download(UTF8ToString(name), HEAPU8.slice(bytes, bytes + n)); });
// clang-format on

static uint8_t rgba[VGA_PIXELS * 4];
static bool have_frame;
static int screen_w, screen_h;  // the canvas's pixels as last drawn
static overlay_state overlay;
static uint64_t overlay_version;
static bool overlay_dirty;

// One overlay image as the page's RGBA bytes; slot 0 the figures, 1 the key help; none when w is 0.
static void send_overlay(int slot, bool on, const overlay_image &image, int x, int y) {
  static std::vector<uint8_t> bytes;
  if (!on || image.w <= 0) {
    web_screen_overlay(slot, nullptr, 0, 0, 0, 0);
    return;
  }
  bytes.resize(size_t(image.w) * size_t(image.h) * 4);
  for (size_t i = 0; i < image.argb.size(); i++) {
    uint32_t p = image.argb[i];
    bytes[4 * i] = uint8_t(p >> 16);
    bytes[4 * i + 1] = uint8_t(p >> 8);
    bytes[4 * i + 2] = uint8_t(p);
    bytes[4 * i + 3] = uint8_t(p >> 24);
  }
  web_screen_overlay(slot, bytes.data(), image.w, image.h, x, y);
}

// Sharp: nearest neighbour up to the largest whole multiple that fits, then smooth to the rectangle, as the
// window's sharp scaling; the page does both steps on its canvases. The overlay's images are made again
// only when what it says or the rectangle changes: the page keeps them meanwhile.
static void draw(void) {
  static int laid_w, laid_h;
  int size[2];
  web_screen_size(size);
  screen_w = size[0];
  screen_h = size[1];
  if (screen_w <= 0 || screen_h <= 0) return;
  fit_rect r = fit_aspect(screen_w, screen_h, MONITOR_ASPECT_W, MONITOR_ASPECT_H);
  int mx = r.w / VGA_WIDTH, my = r.h / VGA_HEIGHT;
  if (overlay_dirty || r.w != laid_w || r.h != laid_h) {
    overlay_layout layout;
    overlay_lay_out(overlay, r.w, r.h, &layout);
    send_overlay(0, layout.figures, layout.figures_image, r.x + layout.figures_x, r.y + layout.figures_y);
    send_overlay(1, layout.help, layout.help_image, r.x + layout.help_x, r.y + layout.help_y);
    overlay_dirty = false;
    laid_w = r.w;
    laid_h = r.h;
  }
  web_screen_draw(r.x, r.y, r.w, r.h, mx > 1 ? mx : 1, my > 1 ? my : 1);
}

static void take_overlay(void);

static bool screen_open(void) {
  have_frame = false;
  overlay_dirty = true;  // the page has dropped its images
  web_screen_open();
  return true;
}

static void screen_close(void) {
  have_frame = false;
  overlay_dirty = true;
  web_screen_close();
}

static void screen_present(const uint8_t *pixels, const uint8_t *dac) {
  uint32_t colour[256];
  for (int i = 0; i < 256; i++) {
    const uint8_t *e = dac + 3 * i;
    colour[i] = uint32_t(dac_to_8bit(e[0])) | uint32_t(dac_to_8bit(e[1])) << 8 | uint32_t(dac_to_8bit(e[2])) << 16 |
                0xFF000000u;
  }
  uint32_t *out = reinterpret_cast<uint32_t *>(rgba);
  for (int i = 0; i < VGA_PIXELS; i++) out[i] = colour[pixels[i]];  // little-endian: R, G, B, A in memory
  have_frame = true;
  snd_web_frame_coming();
  web_screen_frame(rgba);
  take_overlay();
  draw();
}

// The page's keys go by the names the browser gives them (KeyboardEvent.key), as the key table names them.
bool web_key_command(const char *name, bool repeat, player_command *command) {
  return key_command(name, KEYS_WEB, repeat, command);
}

// A screenshot is written where the player writes it, in the page's own file system: from there it goes to
// the viewer as a download, and is gone from memory.
static void hand_over_screenshots(void) {
  const char *folder = host_opt.screenshot_dir;
  if (!folder) return;
  DIR *d = opendir(folder);
  if (!d) return;
  std::vector<std::string> names;
  while (dirent *e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);  // a file still being written has a dot name
  closedir(d);
  for (const std::string &name : names) {
    std::string path = std::string(folder) + "/" + name;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) continue;
    std::vector<uint8_t> bytes;
    uint8_t block[4096];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
    std::fclose(f);
    unlink(path.c_str());
    web_download(name.c_str(), bytes.data(), int(bytes.size()));
  }
}

static void update_title(void) {
  static std::string shown = "mode13";
  std::string title = "mode13";
  if (overlay.paused) title += " \u2014 paused";
  // The word a pause is said with over the picture is the title's own already.
  if (overlay.message[0] && !(overlay.paused && !std::strcmp(overlay.message, "paused")))
    title += std::string(" \u2014 ") + overlay.message;
  if (title == shown) return;
  shown = title;
  web_title(title.c_str());
}

// The page's controller follows the frame on the screen; the overlay's images are made again only when
// what they show changed.
static void take_overlay(void) {
  overlay_state was = overlay;
  if (!overlay_take(&overlay, &overlay_version)) return;
  if (std::strcmp(was.info, overlay.info) || was.help != overlay.help) overlay_dirty = true;
  if (std::strcmp(was.message, overlay.message)) web_message(overlay.message);
  if (overlay.shown_ms >= 0 &&
      (was.shown_ms != overlay.shown_ms || was.paused != overlay.paused || was.muted != overlay.muted))
    web_status(overlay.shown_ms, overlay.paused, overlay.muted);
  update_title();
}

static void screen_idle(void) {
  char name[32];
  int repeat = 0;
  player_command command;
  while (web_next_key(name, sizeof name, &repeat) > 0)
    if (web_key_command(name, repeat != 0, &command)) player_push(command);
  double seek = web_next_seek();
  if (seek >= 0) player_seek_to(seek);
  take_overlay();
  hand_over_screenshots();
  int size[2];
  web_screen_size(size);
  if (have_frame && (overlay_dirty || size[0] != screen_w || size[1] != screen_h)) draw();
}

const vid_driver vid_web_driver = {screen_open, screen_close, screen_present, screen_idle};
