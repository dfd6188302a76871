#include "rows.h"

#include <pthread.h>
#include <sched.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#endif
#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>

#include "monotonic.h"

// Each worker waits on a word of its own for the next job's number: a spin first, then asleep in the
// kernel. When jobs have been coming close together (frames computed back to back) it spins for up to
// a millisecond, since waking a sleeping thread takes longer than a whole frame's band, and on a busy
// machine one late worker would put the others to sleep in turn. When they come far apart (a live
// show: one frame every 14 ms) it spins only for 10 us, so that an idle worker costs next to nothing.
static const double LONG_SPIN_MS = 1.0, SHORT_SPIN_MS = 0.01;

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

static inline void pause_a_moment(void) {
#if defined(__x86_64__)
  __builtin_ia32_pause();
#endif
}

// Returns the word's value once it is no longer old; spins for up to spin_ms, then sleeps until woken.
// A worker whose band is beyond the thread count (band > 0) stops spinning at once: it has no job to come.
static uint32_t wait_for_change(wait_word *w, uint32_t old, double spin_ms, int band) {
  uint32_t now = w->value.load(std::memory_order_acquire);
  if (now != old) return now;
  const double until = monotonic_ms() + spin_ms;
  for (int n = 1; (now = w->value.load(std::memory_order_acquire)) == old; n++) {
    if (n % 64 != 0 || (monotonic_ms() < until && band < threads.load(std::memory_order_relaxed)))
      pause_a_moment();
    else
      sleep_while(w, old);
  }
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
  double spin_ms = SHORT_SPIN_MS;
  for (;;) {
    const double idle_from = monotonic_ms();
    seen = wait_for_change(&slot->job, seen, spin_ms, slot->band);
    spin_ms = monotonic_ms() - idle_from < LONG_SPIN_MS ? LONG_SPIN_MS : SHORT_SPIN_MS;
    // The caller may have drawn this band itself, having found it not yet begun; and by then it may
    // even be on a later job, which this worker will see when it looks again.
    if (!claim(slot, seen)) continue;
    job_draw(job_k, band_start(slot->band), band_start(slot->band + 1));
    if (unfinished.value.fetch_sub(1) == 1) wake(&unfinished);
  }
}

// Starts workers up to slot n-1; they block the signals that the show's own thread answers (Windows has
// none to block: its console events come on a thread of their own).
static void start_workers(int n) {
#if !defined(_WIN32)
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
#endif
  while (workers < n - 1) {
    worker_slot *slot = &slots[workers + 1];
    slot->band = workers + 1;
    slot->job.value.store(job_count, std::memory_order_relaxed);
    slot->claimed.store(job_count, std::memory_order_relaxed);
    slot->first_seen = job_count;
    if (pthread_create(&slot->id, nullptr, worker, slot) != 0) break;  // the bands go to those there are
    workers++;
  }
#if !defined(_WIN32)
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
#endif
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
    wait_for_change(&unfinished, left, LONG_SPIN_MS, 0);
}

void rows_run(row_procedure draw, int k, int rows) {
  int n = threads < rows ? int(threads) : rows;
  if (n > workers + 1) n = workers + 1;
  if (n <= 1) {
    draw(k, 0, rows);
    return;
  }
  job_draw = draw;
  job_k = k;
  job_rows = rows;
  job_bands = n;
  run_job(n);
}

void rows_set_threads(int n) {
  if (n < 1) n = 1;
  if (n > ROWS_MAX_THREADS) n = ROWS_MAX_THREADS;
  // Workers beyond the new number stop spinning and sleep.
  threads = n;
  // Started now, so that the first frame does not wait for them; those beyond n stay asleep.
  if (workers < n - 1) start_workers(n);
}

int rows_threads(void) { return threads; }
