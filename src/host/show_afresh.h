// A fresh start of the show is a fresh load of its program.
#pragma once

// What the show keeps from one routine to the next starts zeroed, as it did when the program was loaded, so
// that a picture file it cannot read shows the same on every run. (Its tables and its module it makes
// again itself.)
void show_load_afresh(void);
