// The sound kit's operations over libopenmpt: loading, the stages from defaults to close, and the renderer.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <ostream>
#include <thread>
#include <vector>

#include <libopenmpt/libopenmpt.hpp>

#include "clock.h"
#include "sound.h"
#include "sound_device.h"
#include "sys.h"

struct sound_module {
  openmpt::module *player;
  sound_module *next_loaded;  // every module the kit holds, for sound_reset
  // A player made in the background (see sound_load_module_bytes): the thread making it, the file's bytes
  // it reads, and the load's code once it is done.
  std::thread *making;
  std::vector<uint8_t> bytes;
  int made_code;
  std::mutex waiting;  // whoever needs the player first waits for it, on whichever thread
};
static sound_module *loaded;

// The kit's stages; each is set when it comes up and cleared as soon as it is shut down.
static struct {
  bool defaults_set;
  bool device_open;
} stage;

static const sound_device *selected_device, *fallback_device;  // for the next sound_init
static const sound_device *device;                             // the open device

// Written by the show's thread only while the device is stopped; read by the device while it is started.
static sound_module *playing;
static bool held;  // the device stays stopped (sound_hold)
// While held: the show time the hold began at and the playing module's place then (its start, for one
// played during the hold), from which a seek counts.
static double held_show_ms, held_module_s;

void sound_select_device(const sound_device *d, const sound_device *fallback) {
  selected_device = d;
  fallback_device = fallback;
}

const sound_device *sound_active_device(void) { return stage.device_open ? device : nullptr; }

void sound_set_defaults(void) {
  stage = {};
  stage.defaults_set = true;
  device = nullptr;
  playing = nullptr;
}

void sound_init(void) {
  // No sound card is no failure: the host's fallback is the silent device, and the show runs without sound.
  const sound_device *d = selected_device;
  if (!d || !d->open(SOUND_MIXING_RATE)) {
    d = fallback_device;
    if (!d || !d->open(SOUND_MIXING_RATE)) report_sound_error(SOUND_ERR_DEVICE_HARDWARE);
  }
  device = d;
  stage.device_open = true;
}

// libopenmpt's loader warnings are for a tracker's user, not ours.
static std::ostream &null_log(void) {
  static std::ostream sink(nullptr);
  return sink;
}

// No Scream Tracker 3 module comes near this; a file that is larger is not read at all.
constexpr long MODULE_MAX_BYTES = 64L << 20;

// Reads the module file, its header first: a file that is no module is refused before the rest is read.
// 0 or a kit code; the file is closed either way.
static int read_module_file(const char *name, std::vector<uint8_t> &bytes) {
  errno = 0;
  FILE *f = sys_open_data(name, "rb");
  if (!f) return sound_open_error_code(errno);
  int code = SOUND_OK;
  struct stat st;
  if (fstat(fileno(f), &st) != 0) {
    code = SOUND_ERR_FILE_READ;
  } else if (st.st_size > MODULE_MAX_BYTES) {
    code = SOUND_ERR_INVALID_MODULE;
  } else {
    uint8_t header[SOUND_S3M_HEADER_BYTES];
    size_t got = std::fread(header, 1, sizeof header, f);
    code = std::ferror(f) ? SOUND_ERR_FILE_READ : sound_check_s3m_header(header, got);
    if (code == SOUND_OK) {
      try {
        bytes.assign(header, header + got);
        bytes.resize(size_t(st.st_size) > got ? size_t(st.st_size) : got);
        size_t rest = std::fread(bytes.data() + got, 1, bytes.size() - got, f);
        bytes.resize(got + rest);  // a file that shrank meanwhile is checked as it is now
        if (std::ferror(f)) code = SOUND_ERR_FILE_READ;
      } catch (const std::bad_alloc &) {
        code = SOUND_ERR_OUT_OF_MEMORY;
      }
    }
  }
  std::fclose(f);
  return code;
}

// Makes the module's player from its bytes: 0 and the player, or the load's code.
static int make_player(const uint8_t *bytes, size_t size, openmpt::module **player) {
  try {
    *player = new openmpt::module(bytes, size, null_log());
    (*player)->set_repeat_count(-1);  // the song starts again from the beginning when it ends
  } catch (const std::bad_alloc &) {
    return SOUND_ERR_OUT_OF_MEMORY;
  } catch (const std::exception &) {  // openmpt::exception: a module it rejects
    return SOUND_ERR_INVALID_MODULE;
  }
  return SOUND_OK;
}

// The player of a module made in the background, waited for; the load's code (0: the player is there).
static int player_ready(sound_module *m) {
  std::lock_guard<std::mutex> held_here(m->waiting);
  if (m->making) {
    m->making->join();
    delete m->making;
    m->making = nullptr;
    m->bytes = {};
  }
  return m->made_code;
}

// For the operations that need the player: a load that failed in the background is reported now.
static openmpt::module *ready_player(sound_module *m) {
  int code = player_ready(m);
  if (code != SOUND_OK) report_sound_error(code);
  return m->player;
}

int sound_load_module_bytes(const uint8_t *bytes, size_t size, sound_module **out_handle) {
  // libopenmpt plays a cut-short module as far as it goes; the kit calls that a read past the end.
  int code = sound_check_s3m(bytes, size);
  if (code != SOUND_OK) return code;
  sound_module *m = nullptr;
  try {
    m = new sound_module{nullptr, nullptr, nullptr, {}, SOUND_OK, {}};
    // A device that plays nothing (every headless run) needs no player before the end: the first module
    // a process makes costs libopenmpt's tables, longer than half of the show's frames, so it is made on
    // a thread of its own while the show goes on. A module whose header libopenmpt would not take is
    // refused here as always; one that fails later in its loading is reported at the first operation
    // that needs it, at the latest when it is freed.
    if (device && device->silent &&
        openmpt::probe_file_header(openmpt::probe_file_header_flags_default2,
                                   reinterpret_cast<const std::byte *>(bytes), size,
                                   size) == openmpt::probe_file_header_result_success) {
      m->bytes.assign(bytes, bytes + size);
      sys_workers_starting();
      try {
        m->making = new std::thread([m] { m->made_code = make_player(m->bytes.data(), m->bytes.size(), &m->player); });
      } catch (const std::system_error &) {  // no thread to be had (a browser's one): made here
        m->bytes = {};
      }
      sys_workers_started();
    }
    if (!m->making) code = make_player(bytes, size, &m->player);
  } catch (const std::bad_alloc &) {
    code = SOUND_ERR_OUT_OF_MEMORY;
  }
  if (code != SOUND_OK) {
    if (m) delete m->player;
    delete m;
    return code;
  }
  m->next_loaded = loaded;
  loaded = m;
  *out_handle = m;
  return SOUND_OK;
}

int sound_load_module(const char *name, int, void (*)(void), sound_module **out_handle) {
  // Samples always live with the player, so there is nothing to hand to the device and nothing to call back.
  std::vector<uint8_t> bytes;
  int code = read_module_file(name, bytes);
  if (code != SOUND_OK) return code;
  return sound_load_module_bytes(bytes.data(), bytes.size(), out_handle);
}

void sound_play_module(sound_module *handle, int) {
  if (!stage.device_open || !handle) report_sound_error(SOUND_ERR_BAD_ARGUMENTS);
  if (!device->silent) ready_player(handle);  // before the device's thread may read it
  if (playing) device->stop();
  playing = handle;  // the device is stopped: no render runs while the hand-over happens
  if (held) {
    held_show_ms = clock_show_ms();
    held_module_s = 0;
    return;  // it starts when the hold ends
  }
  device->start();  // from here on only the device's thread touches the module
}

static void resume_device(void) {
  if (device->resume)
    device->resume();
  else
    device->start();
}

void sound_hold(bool hold) {
  if (hold == held) return;
  held = hold;
  if (!playing) return;
  if (!hold) {
    resume_device();
    return;
  }
  device->stop();  // the module is the show's thread's while held
  held_show_ms = clock_show_ms();
  if (device->heard_s) {
    held_module_s = device->heard_s();
    return;
  }
  try {
    held_module_s = ready_player(playing)->get_position_seconds();
  } catch (...) {
    held_module_s = 0;
  }
}

double sound_resume_s(void) { return held_module_s; }

// libopenmpt seeks to the start of a row at or after the time asked for, and starts no note that began
// before it unless told to: so it is taken to a row at or before the time, with the notes sounding then,
// and the rest of the way is rendered and dropped, which leaves it as an unbroken run is there.
static void seek_module(openmpt::module *player, double seconds) {
  try {
    double length = player->get_duration_seconds();
    if (seconds < 0) seconds = 0;
    if (length > 0 && seconds >= length) seconds = std::fmod(seconds, length);
    player->ctl_set_boolean("seek.sync_samples", true);
    double back = 0, at;
    do {
      at = player->set_position_seconds(seconds - back > 0 ? seconds - back : 0);
      back += 0.25;
    } while (at > seconds && back <= 2.0);
    static float scratch[2 * 1024];
    long frames = std::lround((seconds - at) * double(SOUND_MIXING_RATE));
    while (frames > 0) {
      size_t n = player->read_interleaved_stereo(SOUND_MIXING_RATE, size_t(frames > 1024 ? 1024 : frames), scratch);
      if (n == 0) break;
      frames -= long(n);
    }
  } catch (...) {  // a module that cannot seek plays on from where it was
  }
}

void sound_follow_show(double show_ms) {
  if (!playing || !held) return;
  seek_module(ready_player(playing), held_module_s + (show_ms - held_show_ms) / 1000.0);
  held_show_ms = show_ms;
  try {
    held_module_s = playing->player->get_position_seconds();
  } catch (...) {
  }
}

void sound_reset(void) {
  sound_close();
  while (loaded) {
    sound_module *m = loaded;
    loaded = m->next_loaded;
    player_ready(m);
    delete m->player;
    delete m;
  }
}

void sound_stop_module(sound_module *handle) {
  if (!handle || playing != handle) return;
  device->stop();  // waits for a render in progress: the module is the show's thread's again
  playing = nullptr;
}

int sound_free_module(sound_module *handle) {
  if (!handle) return SOUND_OK;
  sound_stop_module(handle);              // never free what the device may still be reading
  const int code = player_ready(handle);  // a load that failed in the background fails here at the latest
  for (sound_module **p = &loaded; *p; p = &(*p)->next_loaded)
    if (*p == handle) {
      *p = handle->next_loaded;
      break;
    }
  delete handle->player;
  delete handle;
  return code;
}

void sound_render(float *out, int frames) {
  int done = 0;
  // A device that is silent is not pulled, but whoever pulls it waits for a player made in the background.
  if (playing && player_ready(playing) == SOUND_OK) {
    try {
      while (done < frames) {
        size_t n = playing->player->read_interleaved_stereo(SOUND_MIXING_RATE, size_t(frames - done), out + 2 * done);
        if (n == 0) break;
        done += int(n);
      }
    } catch (...) {  // an exception must not cross into the device's thread; what is left stays silent
    }
  }
  if (done < frames) std::memset(out + 2 * done, 0, sizeof(float) * 2 * size_t(frames - done));
}

void sound_close(void) {
  if (!stage.defaults_set) return;
  stage.defaults_set = false;
  if (playing) {
    device->stop();
    playing = nullptr;
  }
  if (stage.device_open) {
    stage.device_open = false;
    int code = device->close();
    device = nullptr;
    if (code != SOUND_OK) {
      // Already closed as far as it goes: the report must not try again.
      char line[128];
      std::snprintf(line, sizeof line, "FATAL MIDAS uninitialization failure: %s",
                    sound_error_text[code > 0 && code < SOUND_ERROR_COUNT ? code : 1]);
      sound_error_handler(line);
    }
  }
}
