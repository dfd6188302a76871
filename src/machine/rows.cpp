#include "rows.h"

static int threads = 1;

void rows_run(row_procedure draw, int k, int rows) { draw(k, 0, rows); }

void rows_set_threads(int n) { threads = n < 1 ? 1 : n; }

int rows_threads(void) { return threads; }
