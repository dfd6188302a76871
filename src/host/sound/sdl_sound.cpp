// The sound card through SDL2's audio: the module is mixed on SDL's audio thread, one short block at a time.
#include <atomic>
#include <cstring>
#include <mutex>

#include "clock.h"
#include "frame.h"
#include "host_os.h"
#include "sdl/sdl_api.h"
#include "sound.h"
#include "sound/sound_devices.h"
#include "sys.h"

// 11.6 ms at 44100 Hz. A device plays the block it asks for at once (SDL's disk driver, a server's null sink)
// or after the one it holds (a card); taking half a block for that wait keeps either within a frame.
enum { BLOCK_FRAMES = 512 };
constexpr double BLOCK_MS = 1000.0 * double(BLOCK_FRAMES) / double(SOUND_MIXING_RATE);

static SDL_AudioDeviceID output;
// Our own hand-over lock, so that stop's promise holds whichever back-end SDL drives (some bring their own thread).
static std::mutex pull_lock;
static bool pulling;  // guarded by pull_lock
static std::atomic<float> gain{1.0f};

void snd_card_set_gain(float g) { gain = g; }

// In step with the show: the module's time 0 is real time zero_ms, and the first block that carries it
// starts it as far on as the clock will be when that block is heard. Without that, the first block would
// come anything up to a block after the start (or, from a sound server, a second or two) and be heard a
// block later still, and the module would be ahead of pictures that take a while to make (the tables, the
// first picture, a window that opens).
static bool follow_show;                 // set by the host: time 0 is the show's first frame after the start
static std::atomic<bool> frame_awaited;  // the start's time 0 is still to come from a frame
static double zero_ms;                   // guarded by pull_lock
static bool zero_known, sounding;        // guarded by pull_lock

// ALSA's own error printer; its handler type is variadic like printf.
typedef void (*alsa_error_handler)(const char *file, int line, const char *function, int err, const char *fmt, ...);
static void alsa_quiet(const char *, int, const char *, int, const char *, ...) {}

static void sdl_log_quiet(void *, int, SDL_LogPriority, const char *) {}

// On a machine without a sound card ALSA prints its failed probes straight to standard error. Its handler is
// set through the library that SDL itself loads at run time, so mode13 has no link dependency on ALSA.
static void quiet_system_chatter(void) {
  static bool done;
  if (done) return;
  done = true;
  if (void *alsa = os_library_open("libasound.so.2", nullptr)) {  // kept loaded: SDL gets the same one
    using set_handler = int (*)(alsa_error_handler);
    if (auto set = reinterpret_cast<set_handler>(os_library_symbol(alsa, "snd_lib_error_set_handler"))) set(alsa_quiet);
  }
  SDL_LogSetOutputFunction(sdl_log_quiet, nullptr);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "mode13");
  // The show's own signal handlers end it cleanly; SDL must not put its own in their place.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

static void first_frame_shown(const char *, const uint8_t *, const uint8_t *, double) {
  if (!frame_awaited.exchange(false)) return;
  std::lock_guard<std::mutex> hold(pull_lock);
  zero_ms = clock_real_ms();
  zero_known = true;
}

void snd_sdl_follow_show(void) {
  if (follow_show) return;
  follow_show = true;
  frame_add_listener(first_frame_shown);
}

// Mixes and drops the module's first ms, in blocks.
static void skip_module(double ms) {
  static float scratch[2 * BLOCK_FRAMES];
  for (long left = long(ms * double(SOUND_MIXING_RATE) / 1000); left > 0; left -= BLOCK_FRAMES)
    sound_render(scratch, left < BLOCK_FRAMES ? int(left) : BLOCK_FRAMES);
}

static void pull(void *, Uint8 *stream, int bytes) {
  std::lock_guard<std::mutex> hold(pull_lock);
  if (!pulling || !zero_known) {
    std::memset(stream, 0, size_t(bytes));
    return;
  }
  if (!sounding) {
    sounding = true;
    skip_module(clock_real_ms() + BLOCK_MS / 2 - zero_ms);
  }
  float *samples = reinterpret_cast<float *>(stream);
  int frames = bytes / int(2 * sizeof(float));
  sound_render(samples, frames);
  // Turned down here, after the kit: the mix itself (and every recording of it) stays as it is.
  float g = gain;
  if (g != 1.0f)
    for (int i = 0; i < 2 * frames; i++) samples[i] *= g;
}

// While the show is stopped its music is too: SDL's device is paused, so that the song goes on from where
// it was, in step with the show clock, which stands still as well.
static void sdl_on_stop(bool stopping) {
  if (!output) return;
  bool playing;
  {
    std::lock_guard<std::mutex> hold(pull_lock);
    playing = pulling;
  }
  if (stopping)
    SDL_PauseAudioDevice(output, 1);
  else if (playing)
    SDL_PauseAudioDevice(output, 0);
}

static bool open_device(int rate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want = {};
  want.freq = rate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = BLOCK_FRAMES;
  want.callback = pull;
  SDL_AudioSpec have;
  // No changes allowed: SDL converts to whatever the card takes, so the renderer always sees this format.
  output = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (output == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

static bool sdl_open(int rate) {
  if (!sdl_load(nullptr)) return false;
  quiet_system_chatter();
  // SDL's audio thread, and those of the sound server's library, leave the signals to the show's thread.
  sys_workers_starting();
  bool opened = open_device(rate);
  sys_workers_started();
  if (!opened) return false;
  sys_on_stop(sdl_on_stop);
  return true;  // opened paused: silence until a module plays
}

static void sdl_start(void) {
  {
    std::lock_guard<std::mutex> hold(pull_lock);
    pulling = true;
    sounding = false;
    zero_ms = clock_real_ms();
    zero_known = !follow_show;
  }
  frame_awaited = follow_show;
  SDL_PauseAudioDevice(output, 0);
}

// The module that was playing goes on where it stopped (a pause, a seek), heard from the next block: its
// time 0 was found when it began.
static void sdl_resume(void) {
  {
    std::lock_guard<std::mutex> hold(pull_lock);
    pulling = true;
    sounding = true;
    zero_known = true;
  }
  SDL_PauseAudioDevice(output, 0);
}

// Once the lock is ours no block is being mixed, and every later one is silence.
static void sdl_stop(void) {
  frame_awaited = false;
  {
    std::lock_guard<std::mutex> hold(pull_lock);
    pulling = false;
  }
  SDL_PauseAudioDevice(output, 1);
}

static int sdl_close(void) {
  SDL_CloseAudioDevice(output);  // joins the audio thread
  output = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return SOUND_OK;
}

const sound_device snd_sdl_device = {sdl_open, sdl_start, sdl_stop, sdl_close, sdl_resume, nullptr, false};
