#include "devices/cranes/Hoist.h"
#include "geometry/GLSolids.h"

#include <GL/gl.h>
