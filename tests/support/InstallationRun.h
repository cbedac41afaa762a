#pragma once

// What the tests of a whole installation share: the shift as the headless runner steps it, the
// elements seen at work in it, and the checks an engineer makes of an installation afterwards
// (nothing lost or made twice, no device idle, every worker busy).

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

class CGLElement;
class CQoremuDoc;
class CScopedTestClock;

constexpr double kShiftStep = 0.5; // s, the headless runner's step
constexpr int kShiftHour = 7200;   // steps

// A load: a box, a pallet, a carton or a container, whatever a device carries.
bool IsLoad(const CGLElement* p);
// A device: a top-level element that is neither a load nor a worker nor a job manager, and
// whose class name holds none of the fragments (the controllers, routers and the like of a
// model, which never hold a load); the parts it is made of count as it.
bool IsDevice(CGLElement* p, std::initializer_list<const char*> notDevices = {});

// One step of a shift as the headless runner makes it: the shared generator is seeded with the
// step's number, so that runs side by side (an original and its reopened copy) draw alike, then
// the document steps.
void StepShift(CQoremuDoc& doc, int nStep);
// On every nEvery-th step, the loads on the conveyors appended to trace (AppendLoadTrace).
void TraceLoads(CQoremuDoc& doc, int nStep, std::vector<std::string>& trace, int nEvery = 120);
// Runs the shift on from step nStep up to nEnd: the test clock moves by dStep, then fnStep(nStep)
// steps the runs, as the program's tick does.
void RunShift(CScopedTestClock& clock, int& nStep, int nEnd, const std::function<void(int)>& fnStep,
              double dStep = kShiftStep);

// Runs two documents side by side for nSteps steps of dStep seconds, numbered on from nStep,
// each started and stopped by the user's start command (StepShift seeds both alike).
void RunSideBySide(CQoremuDoc& a, CQoremuDoc& b, CScopedTestClock& clock, int& nStep, int nSteps,
                   double dStep = kShiftStep);

// What p shows of work at a look: a part or pallet source that has made a load worked, and so
// did every holder of a load (NoteHolders).
void NoteBusy(CGLElement* p, std::set<const CGLElement*>& busy);
// Notes the element that holds p, what holds that, and so on up.
void NoteHolders(CGLElement* p, std::set<const CGLElement*>& busy);

// The loads the part and pallet sources of the model made.
long long CountMade(CQoremuDoc& doc);
// Nothing lost or made twice: every load made (nMade) is an element of the model still, shipped
// (held by a sink, with what it carries) or on its way, no two loads have one name, and some
// were shipped. Answers the loads the sinks hold.
long long ExpectNothingLostOrDuplicated(CQoremuDoc& doc, long long nMade, const char* pszWhen);

// Every worker of the model was seen busy (a failure names one that was not); answers how many
// workers there are.
int ExpectEveryWorkerBusy(CQoremuDoc& doc, const std::set<const CGLElement*>& busy);
// The devices of a model (pfnIsDevice picks them) and those that never worked.
struct SIdleDevices
{
    int nDevices = 0;
    std::vector<std::string> names;
    std::string Text() const; // the names, each followed by a space
};
SIdleDevices FindIdleDevices(CQoremuDoc& doc, bool (*pfnIsDevice)(CGLElement*),
                             const std::function<bool(CGLElement*)>& fnWorked);
// The same for a device that worked when it was seen busy.
SIdleDevices FindIdleDevices(CQoremuDoc& doc, bool (*pfnIsDevice)(CGLElement*),
                             const std::set<const CGLElement*>& busy);
