#include "show/show.h"

#include "display/screen.h"
#include "display/tables.h"
#include "pictures/picture.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/sys.h"
#include "show/music.h"

enum { KEY_ESCAPE = 27 };

int run_show(void) {
  start_music();
  // The viewer's one chance to leave, before anything is drawn; any other key is simply used up.
  if (key_waiting()) {
    if (read_key() == KEY_ESCAPE) {
      set_video_mode(MODE_TEXT);
      stop_music();
      return 0;
    }
  }
  set_video_mode(MODE_320X200X256);
  precompute_tables();
  show_picture("pressent.tga");
  show_picture("untitled.tga");
  wait_ms(1000);
  show_picture("nut.tga");
  show_picture("griits.tga");
  set_video_mode(MODE_TEXT);
  stop_music();
  sys_exit(1);
}
