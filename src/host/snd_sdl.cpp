// The sound card through SDL2's audio: the module is mixed on SDL's audio thread, one short block at a time.
#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include <SDL.h>

#include "sound.h"
#include "snd_devices.h"
#include "sys.h"

enum { BLOCK_FRAMES = 1024 };  // 23 ms at 44100 Hz: the sound follows the show closely

static SDL_AudioDeviceID output;
// Our own hand-over lock, so that stop's promise holds whichever back-end SDL drives (some bring their own thread).
static std::mutex pull_lock;
static bool pulling;  // guarded by pull_lock
static std::atomic<float> gain{1.0f};

void snd_sdl_set_gain(float g) { gain = g; }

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
  if (void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {  // kept loaded: SDL gets the same one
    using set_handler = int (*)(alsa_error_handler);
    if (auto set = reinterpret_cast<set_handler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(alsa_quiet);
  }
  SDL_LogSetOutputFunction(sdl_log_quiet, nullptr);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "mode13");
  // The show's own signal handlers end it cleanly; SDL must not put its own in their place.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

static void pull(void *, Uint8 *stream, int bytes) {
  std::lock_guard<std::mutex> hold(pull_lock);
  if (!pulling) {
    std::memset(stream, 0, size_t(bytes));
    return;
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

static bool sdl_open(int rate) {
  quiet_system_chatter();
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
  sys_on_stop(sdl_on_stop);
  return true;  // opened paused: silence until a module plays
}

static void sdl_start(void) {
  {
    std::lock_guard<std::mutex> hold(pull_lock);
    pulling = true;
  }
  SDL_PauseAudioDevice(output, 0);
}

// Once the lock is ours no block is being mixed, and every later one is silence.
static void sdl_stop(void) {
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

const sound_device snd_sdl_device = {sdl_open, sdl_start, sdl_stop, sdl_close};
