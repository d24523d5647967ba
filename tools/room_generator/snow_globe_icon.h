// The demo's icon for desktop menus: the snow globe of the top shelf, painted from code.
#pragma once

#include "procedural_image.h"

// A `size` x `size` picture of the snow globe on its black wooden base against a night-blue
// square, snow falling in the glass; the same pixels on every run.
Image paintSnowGlobeIcon(int size);
