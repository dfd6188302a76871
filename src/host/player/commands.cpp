#include "player/commands.h"

#include <pthread.h>


// A key held down is a few tens of commands a second at most, and they are taken at every frame and every
// few milliseconds of a wait: a queue this long only fills while the show's thread is stopped, and then the
// keys pressed meanwhile are dropped rather than played all at once when it goes on.
enum { QUEUE_SIZE = 64 };
static pthread_mutex_t queue_lock = PTHREAD_MUTEX_INITIALIZER;
static struct {
  player_command command;
  double ms;
} queued[QUEUE_SIZE];
static int queue_first, queue_count;

static void push(player_command command, double ms) {
  pthread_mutex_lock(&queue_lock);
  if (queue_count < QUEUE_SIZE) queued[(queue_first + queue_count++) % QUEUE_SIZE] = {command, ms};
  pthread_mutex_unlock(&queue_lock);
}

void player_push(player_command command) { push(command, 0); }

void player_seek_to(double ms) { push(PLAYER_SEEK_TO, ms); }

bool commands_take(player_command *command, double *ms) {
  pthread_mutex_lock(&queue_lock);
  bool any = queue_count > 0;
  if (any) {
    *command = queued[queue_first].command;
    *ms = queued[queue_first].ms;
    queue_first = (queue_first + 1) % QUEUE_SIZE;
    queue_count--;
  }
  pthread_mutex_unlock(&queue_lock);
  return any;
}
