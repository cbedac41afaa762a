// A kernel file that reaches up into the element layer.
#include "elements/GLElement.h"
