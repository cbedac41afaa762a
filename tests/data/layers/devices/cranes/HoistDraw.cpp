#include "devices/cranes/Hoist.h"

#include <GL/gl.h>
