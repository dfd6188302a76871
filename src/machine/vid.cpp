#include "vid.h"

#include <cstring>

#include "vga.h"

static const vid_driver *registered;
static const vid_driver *active;
// What was last handed to the driver, to see what the show changed since.
static uint8_t presented_pixels[VGA_PIXELS];
static uint8_t presented_dac[VGA_DAC_BYTES];
static bool frame_waiting;

void vid_register(const vid_driver *driver) { registered = driver; }

void vid_open(void) {
  if (active || !registered) return;
  // Mode 0x13 starts black, as the driver opens.
  std::memset(presented_pixels, 0, sizeof presented_pixels);
  std::memcpy(presented_dac, vga_dac, sizeof presented_dac);
  frame_waiting = false;
  if (registered->open()) active = registered;  // a driver that cannot open has said why
}

void vid_close(void) {
  const vid_driver *d = active;
  active = nullptr;
  if (d) d->close();
}

static void present(const uint8_t *pixels, const uint8_t *dac) {
  if (!active) return;
  std::memcpy(presented_pixels, pixels, sizeof presented_pixels);
  std::memcpy(presented_dac, dac, sizeof presented_dac);
  active->present(pixels, dac);
}

void vid_present(void) {
  frame_waiting = false;
  present(vga_memory, vga_dac);
}

void vid_present_kept(const uint8_t *pixels, const uint8_t *dac) { present(pixels, dac); }

void vid_frame_finished(void) { frame_waiting = true; }

bool vid_frame_is_waiting(void) { return frame_waiting; }

void vid_restart(void) { frame_waiting = false; }

void vid_idle(void) {
  if (!active) return;
  active->idle();
  if (!frame_waiting && (std::memcmp(presented_pixels, vga_memory, sizeof presented_pixels) != 0 ||
                         std::memcmp(presented_dac, vga_dac, sizeof presented_dac) != 0))
    vid_present();
}
