// "piisi", the show's soundtrack: an original piece in A minor at 125 BPM.
#pragma once

#include "s3m/s3m_writer.h"

namespace piisi {

// The complete module: instruments, patterns and order list.
s3m::Module module();

}  // namespace piisi
