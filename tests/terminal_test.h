// A test with a terminal of its own (tmux on a private server) and a temporary folder for what the
// program leaves there; skipped where tmux is not installed.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "testkit.h"

class terminal_test : public ::testing::Test {
 protected:
  tmux_terminal term;
  std::string dir;

  void SetUp() override {
    if (!tmux_terminal::installed()) GTEST_SKIP() << "tmux is not installed";
    dir = make_temp_dir();
  }
};
