// The BIOS set-mode service, which brings the display behind the VGA up and takes it down.
#pragma once

// 0x13 clears the memory, loads the default palette and brings up the display; 0x03 takes the display down
// again. Any other mode is ignored.
void vga_set_mode(int mode);
// Called as the show goes back to text mode from mode 0x13, before the display goes down: it may throw
// (a restart keeps the display up for the show's next run). Null for none.
void vga_on_text_mode(void (*leaving_13h)(void));
