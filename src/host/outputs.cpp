/*
 * Reports failed output writes as a fatal error naming the output.
 */
#include "outputs.h"

#include <csignal>

#include "sys.h"

// With SIGXFSZ ignored, writing past the file size limit fails with EFBIG instead of killing the
// process.
void outputs_prepare(void) {
  struct sigaction sa;
  if (sigaction(SIGXFSZ, nullptr, &sa) == 0 && sa.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
}

void output_failed(const char *name, int err) {
  sys_fatal(EXIT_OUTPUT_FAILED, "mode13: cannot write %s: %s", name, sys_error_text(err));
}
