#pragma once
// Placeholder until the kernel timers land; replaced by the real header on merge.
class CGLElement;
class CTimerManager
{
public:
    void RemoveTimer(CGLElement*, int) {}
    void Step(double) {}
};
