#include "show/show.h"

#include "clock.h"
#include "display/screen.h"
#include "display/tables.h"
#include "keyboard.h"
#include "pictures/picture.h"
#include "scenes/scene_flag_plasma.h"
#include "scenes/scene_grey_tunnel.h"
#include "scenes/scene_rotozoom.h"
#include "scenes/scene_warp_tunnel.h"
#include "scenes/scene_wave_bands.h"
#include "scenes/scene_wave_plaid.h"
#include "show/music.h"
#include "sys.h"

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
  scene_grey_tunnel();
  scene_wave_plaid();
  show_picture("untitled.tga");
  wait_ms(SHOW_EXTRA_PAUSE_MS);
  scene_flag_plasma();
  scene_warp_tunnel();
  scene_wave_bands();
  show_picture("nut.tga");
  scene_rotozoom("nut.tga");  // the same file again, read as the texture
  show_picture("griits.tga");
  set_video_mode(MODE_TEXT);
  stop_music();
  sys_exit(1);
}
