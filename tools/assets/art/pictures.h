// The show's four pictures, 320x200 with 256 colours each.
#pragma once

#include "tga/tga_writer.h"

namespace art {

tga::Picture pressent();  // the maker's card: "mode13" "presents"
tga::Picture untitled();  // the show's title card
tga::Picture nut();       // the picture that the rotozoom turns and zooms
tga::Picture griits();    // greetings and credits

}  // namespace art
