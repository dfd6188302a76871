// A recording's chapters: the show's parts, as the metadata file ffmpeg reads them from.
#pragma once
#include <string>

#include "player/parts.h"

// An FFMETADATA1 text of one chapter a part, timed in microseconds from the recording's first moment,
// from_ms of show time: a part that ended before it is left out, the one under way begins at 0, the last
// ends at the show's end.
std::string chapters_metadata(const show_parts &parts, double from_ms);
