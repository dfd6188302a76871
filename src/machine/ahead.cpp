#include "ahead.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "monotonic.h"
#include "rows.h"
#include "sys.h"
#include "vga.h"

// The frames drawn ahead wait in slots, each a screen of its own. Every thread sleeps whenever it has
// nothing to draw (no spinning: on a busy machine a spinning thread takes a core from other work), and a
// frame is handed over whole, so no thread ever waits for another inside a frame.
enum slot_state { SLOT_FREE, SLOT_DRAWING, SLOT_DONE };
enum { MAX_SLOTS = 2 * AHEAD_MAX_THREADS + 2 };

struct alignas(64) ahead_slot {
  slot_state state;
  int k;
  bool abandoned;  // no longer wanted: freed when its drawing ends
  uint8_t pixels[VGA_PIXELS];
};
static ahead_slot slots[MAX_SLOTS];

// Never destroyed: workers still sleep on them while the process exits, and a condition variable
// destroyed under its sleepers waits for them for ever.
struct ahead_sync {
  std::mutex lock;
  std::condition_variable work_came, frame_done;
};
static ahead_sync &shared = *new ahead_sync;
static std::mutex &lock = shared.lock;
static std::condition_variable &work_came = shared.work_came, &frame_done = shared.frame_done;
static int threads = 1, workers, slot_count;
static int idle_workers;

// The scene whose frames are drawn ahead: its procedure, its frame count, the next frame to hand out and
// the frame the show's thread takes next.
static frame_procedure scene_draw;
static int scene_frames, next_claim, next_wanted;
// The slot whose frame the show's thread copied last, freed at its next call (one lock a frame), or -1.
static int copied_slot = -1;
// The frame the show's thread is waiting for: -1 for none, -2 for the end of every frame being drawn.
static int waited_for = -1;
// How long a frame of the scene has been taking, for how long the show's thread waits for one before it
// draws the frame itself (a thread that the system has set aside may not draw on for a while).
static double frame_ms;
constexpr double PATIENCE_FRAMES = 3.0, FIRST_PATIENCE_MS = 1.0;

static int free_slot(void) {
  for (int s = 0; s < slot_count; s++)
    if (slots[s].state == SLOT_FREE) return s;
  return -1;
}

static bool claimable(void) { return scene_draw && next_claim < scene_frames && free_slot() >= 0; }

static void note_frame_time(double ms) { frame_ms = frame_ms > 0 ? 0.75 * frame_ms + 0.25 * ms : ms; }

// Claims the next frame into a free slot (the lock held); -1 if there is none to claim.
static int claim(void) {
  if (!scene_draw || next_claim >= scene_frames) return -1;
  int s = free_slot();
  if (s < 0) return -1;
  slots[s].state = SLOT_DRAWING;
  slots[s].k = next_claim++;
  slots[s].abandoned = false;
  return s;
}

// Draws frame k, its rows kept on this thread; how long that took, in milliseconds.
static double timed_draw(frame_procedure draw, int k) {
  const double start = monotonic_ms();
  rows_keep_on_thread(true);
  draw(k);
  rows_keep_on_thread(false);
  return monotonic_ms() - start;
}

// Draws the slot's frame into it, the lock released meanwhile; on return (the lock held again) it is done,
// or free if it was abandoned.
static void draw_into(std::unique_lock<std::mutex> &held, int s) {
  frame_procedure draw = scene_draw;
  uint8_t *own = frame_buffer;
  held.unlock();
  frame_buffer = slots[s].pixels;
  const double took = timed_draw(draw, slots[s].k);
  frame_buffer = own;
  held.lock();
  if (slots[s].abandoned) {
    slots[s].state = SLOT_FREE;
  } else {
    slots[s].state = SLOT_DONE;
    note_frame_time(took);
  }
  if (waited_for != -1) frame_done.notify_one();
}

static int free_slots(void) {
  int n = 0;
  for (int s = 0; s < slot_count; s++) n += slots[s].state == SLOT_FREE;
  return n;
}

// Wakes one sleeping worker if there is a frame to draw (the lock held); it wakes the next in its turn.
static void wake_one_if_work(void) {
  if (idle_workers > 0 && claimable()) work_came.notify_one();
}

// For the show's thread, which frees a slot a frame: a wake-up costs it a system call, so the workers
// asleep for want of a slot are woken once half the threads' worth of slots are free, not for each.
static void wake_for_slots(void) {
  if (idle_workers > 0 && (free_slots() * 2 >= threads || next_claim <= next_wanted)) wake_one_if_work();
}

static void *worker(void *arg) {
  const int index = int(reinterpret_cast<intptr_t>(arg));  // 1.. : the show's thread is 0
  std::unique_lock<std::mutex> held(lock);
  for (;;) {
    int s;
    while (index >= threads || (s = claim()) < 0) {
      idle_workers++;
      work_came.wait(held);
      idle_workers--;
    }
    // Another sleeper takes the frame after this one, so that the frames spread over the threads.
    wake_one_if_work();
    draw_into(held, s);
  }
  return nullptr;
}

// Starts workers up to index n-1; they block the signals that the show's own thread answers.
static void start_workers(int n) {
  sys_workers_starting();
  while (workers < n - 1) {
    pthread_t id;
    if (pthread_create(&id, nullptr, worker, reinterpret_cast<void *>(intptr_t(workers + 1))) != 0) break;
    pthread_detach(id);
    workers++;
  }
  sys_workers_started();
}

// Forgets the frames drawn ahead; those being drawn are freed as they end (the lock held).
static void forget(void) {
  copied_slot = -1;
  for (int s = 0; s < slot_count; s++) {
    if (slots[s].state == SLOT_DONE) slots[s].state = SLOT_FREE;
    if (slots[s].state == SLOT_DRAWING) slots[s].abandoned = true;
  }
  scene_draw = nullptr;
  scene_frames = next_claim = next_wanted = 0;
}

static bool drawing(void) {
  for (int s = 0; s < slot_count; s++)
    if (slots[s].state == SLOT_DRAWING) return true;
  return false;
}

void ahead_drop(void) {
  std::unique_lock<std::mutex> held(lock);
  forget();
  waited_for = -2;  // told of every frame that ends
  frame_done.wait(held, [] { return !drawing(); });
  waited_for = -1;
}

void ahead_set_threads(int n) {
  if (n < 1) n = 1;
  if (n > AHEAD_MAX_THREADS) n = AHEAD_MAX_THREADS;
  ahead_drop();
  {
    std::lock_guard<std::mutex> held(lock);
    threads = n;
    slot_count = n > 1 ? 2 * n + 2 : 0;
  }
  if (workers < n - 1) start_workers(n);
  if (workers < n - 1) {
    std::lock_guard<std::mutex> held(lock);
    threads = workers + 1;  // the frames go to those there are
  }
}

int ahead_threads(void) { return threads; }

static int slot_of(int k) {
  for (int s = 0; s < slot_count; s++)
    if (slots[s].state != SLOT_FREE && !slots[s].abandoned && slots[s].k == k) return s;
  return -1;
}

void frame_draw(frame_procedure draw, int k, int frames) {
  if (threads <= 1 || frame_buffer != vga_memory) {
    draw(k);
    return;
  }
  std::unique_lock<std::mutex> held(lock);
  if (copied_slot >= 0) slots[copied_slot].state = SLOT_FREE;
  copied_slot = -1;
  // A scene's frames in turn; anything else (another scene, a frame out of turn) starts afresh from k.
  if (draw != scene_draw || k != next_wanted || frames != scene_frames) {
    forget();
    scene_draw = draw;
    scene_frames = frames;
    next_claim = k + 1;
    frame_ms = 0;
  }
  next_wanted = k + 1;
  int s = slot_of(k);
  if (s < 0 && next_claim <= k) next_claim = k + 1;  // not handed out yet: this thread draws it
  wake_for_slots();
  const double since = monotonic_ms();
  while (s >= 0 && slots[s].state == SLOT_DRAWING) {
    // Rather than sleep, this thread draws a frame to come; past its patience it draws this one itself.
    int other = claim();
    if (other >= 0) {
      draw_into(held, other);
      continue;
    }
    const double patience = frame_ms > 0 ? PATIENCE_FRAMES * frame_ms : FIRST_PATIENCE_MS;
    const double left = since + patience - monotonic_ms();
    if (left <= 0) {
      slots[s].abandoned = true;
      s = -1;
      break;
    }
    waited_for = k;
    frame_done.wait_for(held, std::chrono::duration<double, std::milli>(left));
    waited_for = -1;
  }
  if (s >= 0) {
    // Done: copied out with the lock released; nobody touches a done slot but this thread, which frees
    // it at its next call.
    copied_slot = s;
    held.unlock();
    std::memcpy(vga_memory, slots[s].pixels, VGA_PIXELS);
    return;
  }
  held.unlock();
  const double took = timed_draw(draw, k);
  held.lock();
  note_frame_time(took);
}
