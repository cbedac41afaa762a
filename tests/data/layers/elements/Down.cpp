#include "kernel/TimerManager.h"
#include "platform/Object.h"
