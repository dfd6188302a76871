// The program's icon: the show's logo, red on black, in the square sizes a desktop asks for.
#pragma once

#include <string>
#include <vector>

#include "preview/png_writer.h"

namespace preview {

// The logo's 16 rows of 32 cells centred in a square of 32 x 32 cells on black, drawn at size x size
// pixels; each pixel is red in the measure of the logo's '#' cells that it covers, computed exactly in
// integers, so every size comes out the same on every machine.
Image icon_image(const std::vector<std::string> &logo_rows, int size);

}  // namespace preview
