// The platform's half of the run-time's poll (sys_posix.cpp, win/sys_win.cpp), which sys_poll calls first.
#pragma once

// Ends the show for a signal (a console event on Windows) that came in, or pauses it for Ctrl+Z.
void sys_platform_poll(void);
