#include "kernel/KernelClasses.h"

#include "kernel/AccelMotion.h"
#include "kernel/Message.h"
#include "kernel/MessageReportCondition.h"
#include "kernel/Random.h"
#include "kernel/RoundRobinList.h"
#include "kernel/TimerManager.h"
#include "kernel/VarnameToTypeAndValue.h"

// The serializable classes of the kernel, in the order their records are described.
void RegisterKernelClasses(CRuntimeRegistry& reg)
{
    reg.Add<CTimer>();
    reg.Add<CTimerManager>();
    reg.Add<CMessage>();
    reg.Add<CMessageReportCondition>();
    reg.Add<CAccelMotionValues>();
    reg.Add<CAccelMotion>();
    reg.Add<CRoundRobinList>();
    reg.Add<CVarnameToTypeAndValue>();
    reg.Add<CRandom>();
}
