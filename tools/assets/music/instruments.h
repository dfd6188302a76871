// The soundtrack's instrument kit, every sound synthesised here.
#pragma once

#include <vector>

#include "s3m/s3m_writer.h"

namespace piisi {

// Instrument numbers as the patterns name them (1-based, as in a tracker).
enum Instrument : int {
  KICK = 1,
  SNARE,
  HAT,
  OPEN_HAT,
  CRASH,
  BASS,
  PAD,
  LEAD,
  PLUCK,
  CHIP,
  BELL,
  INSTRUMENT_COUNT = BELL
};

// All instruments, in instrument-number order.
std::vector<s3m::Sample> instruments();

}  // namespace piisi
