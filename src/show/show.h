// The show's entry routine and its fixed running order.
#pragma once

// Runs the whole show; returns 0 when Escape ends it before the first picture, else exits with status 1.
int run_show(void);
