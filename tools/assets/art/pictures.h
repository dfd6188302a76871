// The show's four pictures, 320x200 with 256 colours each.
#pragma once

#include "art/canvas.h"
#include "tga/tga_writer.h"

namespace art {

tga::Picture pressent();  // the maker's card: "mode13" "presents"
tga::Picture untitled();  // the show's title card
tga::Picture nut();       // the picture that the rotozoom turns and zooms
tga::Picture griits();    // greetings and credits

// The floor of nut.tga at any screen point, also beyond the picture's edges; it repeats every
// 320 pixels across so that the rotozoom's run-on rows meet.
Rgb nut_floor(double x, double y);

}  // namespace art
