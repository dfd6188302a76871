#include "art/pictures.h"
namespace art {
tga::Picture griits() { return {}; }
}
