#pragma once

// The explosive lives with the projectiles; the grab hand only shortens its fuse.
#include "weapons/projectiles/Explosible.h"
