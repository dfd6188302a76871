/*
 * Defines the four picture functions to return value-initialised pictures, drawing nothing.
 */
#include "art/pictures.h"
namespace art {
tga::Picture pressent() { return {}; }
tga::Picture untitled() { return {}; }
tga::Picture nut() { return {}; }
tga::Picture griits() { return {}; }
}
