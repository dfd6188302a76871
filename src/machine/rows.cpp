#include "rows.h"

#include <pthread.h>
#include <sched.h>
#if defined(_WIN32)
#include <windows.h>
#endif
#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>

#include "sys.h"
#include "vga.h"

// Each worker sleeps in the kernel until the next job is handed to it, and the caller sleeps until the
// last band is done: no thread spins, which on a busy machine would take a core from other work (and a
// late worker would keep the others spinning). A band's hand-over costs a wake-up, which only a frame
// that must be ready within its period (a live show, on more than one thread by choice) pays.

// A word one thread waits on and another changes: the waiter says it sleeps before it checks the word
// a last time, the changer changes it before it checks for a sleeper (both sequentially consistent), so
// one of the two always sees the other and no change is slept through.
struct wait_word {
  std::atomic<uint32_t> value;
  std::atomic<bool> sleeping;
};

#if defined(__linux__)
static void sleep_while(wait_word *w, uint32_t old) {
  w->sleeping.store(true);
  if (w->value.load() == old)
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&w->value), FUTEX_WAIT_PRIVATE, old, nullptr, nullptr, 0);
  w->sleeping.store(false);
}

static void wake(wait_word *w) {
  if (w->sleeping.load())
    syscall(SYS_futex, reinterpret_cast<uint32_t *>(&w->value), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
#elif defined(_WIN32)
// Windows' own futex: WaitOnAddress, on the word's four bytes.
static void sleep_while(wait_word *w, uint32_t old) {
  w->sleeping.store(true);
  if (w->value.load() == old) WaitOnAddress(&w->value, &old, sizeof old, INFINITE);
  w->sleeping.store(false);
}

static void wake(wait_word *w) {
  if (w->sleeping.load()) WakeByAddressSingle(&w->value);
}
#else
// Without the kernel's futex (a browser's one thread, where no worker ever starts) a wait only yields.
static void sleep_while(wait_word *w, uint32_t old) {
  if (w->value.load() == old) sched_yield();
}

static void wake(wait_word *) {}
#endif

struct alignas(64) worker_slot {
  wait_word job;                  // the number of the job this worker is to do
  std::atomic<uint32_t> claimed;  // the number of the last job whose band here was begun, by anyone
  uint32_t first_seen;            // the number when the worker was started: it waits for the next one
  int band;
  pthread_t id;
};
static worker_slot slots[ROWS_MAX_THREADS];  // slot b draws band b; slot 0 is the caller's
static int workers;                          // started: slots 1..workers
static std::atomic<int> threads{1};
static uint32_t job_count;    // the number of the latest job
static wait_word unfinished;  // workers still on the current job

// The current job, written before the workers' words change, read by them after they see the change.
static row_procedure job_draw;
static int job_k, job_rows, job_bands;
static uint8_t *job_screen;  // the caller's frame_buffer, which every band draws into

// Returns the word's value once it is no longer old, asleep until then.
static uint32_t wait_for_change(wait_word *w, uint32_t old) {
  uint32_t now;
  while ((now = w->value.load(std::memory_order_acquire)) == old) sleep_while(w, old);
  return now;
}

// Begins slot's band of job number job, unless someone has begun it (or a later job's) already.
static bool claim(worker_slot *slot, uint32_t job) {
  uint32_t last = slot->claimed.load();
  return int32_t(job - last) > 0 && slot->claimed.compare_exchange_strong(last, job);
}

static int band_start(int band) { return int(int64_t(band) * job_rows / job_bands); }

static void *worker(void *arg) {
  worker_slot *slot = static_cast<worker_slot *>(arg);
  uint32_t seen = slot->first_seen;
  for (;;) {
    seen = wait_for_change(&slot->job, seen);
    // The caller may have drawn this band itself, having found it not yet begun; and by then it may
    // even be on a later job, which this worker will see when it looks again.
    if (!claim(slot, seen)) continue;
    frame_buffer = job_screen;
    job_draw(job_k, band_start(slot->band), band_start(slot->band + 1));
    if (unfinished.value.fetch_sub(1) == 1) wake(&unfinished);
  }
}

// Starts workers up to slot n-1; they block the signals that the show's own thread answers.
static void start_workers(int n) {
  sys_workers_starting();
  while (workers < n - 1) {
    worker_slot *slot = &slots[workers + 1];
    slot->band = workers + 1;
    slot->job.value.store(job_count, std::memory_order_relaxed);
    slot->claimed.store(job_count, std::memory_order_relaxed);
    slot->first_seen = job_count;
    if (pthread_create(&slot->id, nullptr, worker, slot) != 0) break;  // the bands go to those there are
    workers++;
  }
  sys_workers_started();
}

// Hands band 1..n-1 of the current job to their workers, draws band 0, waits for the rest.
static void run_job(int n) {
  job_count++;
  unfinished.value.store(uint32_t(n - 1), std::memory_order_relaxed);
  for (int b = 1; b < n; b++) {
    slots[b].job.value.store(job_count);
    wake(&slots[b].job);
  }
  job_draw(job_k, 0, band_start(1));
  // A worker that has not begun its band by now is not running (on a busy machine the system may have
  // given its processor to another program for a while): the caller draws that band instead. The bands
  // stay the same, whichever thread draws them.
  for (int b = 1; b < n; b++) {
    if (!claim(&slots[b], job_count)) continue;
    job_draw(job_k, band_start(b), band_start(b + 1));
    if (unfinished.value.fetch_sub(1) == 1) break;
  }
  for (uint32_t left = unfinished.value.load(std::memory_order_acquire); left != 0;
       left = unfinished.value.load(std::memory_order_acquire))
    wait_for_change(&unfinished, left);
}

static thread_local bool kept_on_thread;

void rows_keep_on_thread(bool keep) { kept_on_thread = keep; }

bool rows_shared(void) { return !kept_on_thread && threads > 1 && workers > 0; }

void rows_run(row_procedure draw, int k, int rows) {
  int n = kept_on_thread ? 1 : threads < rows ? int(threads) : rows;
  if (n > workers + 1) n = workers + 1;
  if (n <= 1) {
    draw(k, 0, rows);
    return;
  }
  job_draw = draw;
  job_k = k;
  job_rows = rows;
  job_bands = n;
  job_screen = frame_buffer;
  run_job(n);
}

void rows_set_threads(int n) {
  if (n < 1) n = 1;
  if (n > ROWS_MAX_THREADS) n = ROWS_MAX_THREADS;
  threads = n;
  // Started now, so that the first frame does not wait for them; those beyond n stay asleep.
  if (workers < n - 1) start_workers(n);
}

int rows_threads(void) { return threads; }
