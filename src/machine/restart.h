// Starting the show's running order again, as a reset button would: the machine as at power-on, the show's
// entry routine run anew by its caller.
#pragma once

// Thrown out of the show's code to leave its running order; its caller catches it, calls restart_reset and
// runs the show again. Unwinding, not a jump: every routine on the way is left as C++ leaves it.
struct restart_order {};

// Asks for a restart: at the next frame or wait tick (sys_poll) restart_order is thrown.
void restart_soon(void);
// While on, the show's own end is a restart too: its return to text mode after at least one frame throws
// restart_order before the display goes down (a way out by sys_exit or sys_fatal never does).
void restart_at_end(bool on);
// The machine as at power-on for a fresh run of the show: video memory and the DAC zeroed (the display kept
// up, in mode 0x13), the sound kit shut down with its modules freed, the show clock at 0 with nothing due,
// the frames numbered from 0 again, none drawn ahead. Called after catching restart_order; a held clock and sound stay
// held.
void restart_reset(void);
