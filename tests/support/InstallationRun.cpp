/*
 * Steps whole installation models in a repeatable way and then checks what the loads, devices and
 * workers did. RunShift drives the test clock and calls back for each step, usually into
 * StepShift, which reseeds the random generator before the document moves. During a run a test
 * collects working elements in one set through NoteBusy; afterwards ExpectEveryWorkerBusy and
 * FindIdleDevices read that set, while CountMade supplies the total for
 * ExpectNothingLostOrDuplicated.
 */
#include "tests/support/InstallationRun.h"

#include "control/jobs/GLJobManager.h"
#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "tests/support/ModelTrace.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>

bool IsLoad(const CGLElement* p)
{
    return dynamic_cast<const CBASEWork*>(p) != nullptr;
}

bool IsDevice(CGLElement* p, std::initializer_list<const char*> notDevices)
{
    if (p->GetParentDevice() != nullptr || IsLoad(p) ||
        dynamic_cast<CGLInstructionListMan*>(p) != nullptr ||
        dynamic_cast<CGLJobManager*>(p) != nullptr)
        return false;
    // A fragment matches anywhere in the class name, with its case, so a short one can leave out
    // more classes than intended.
    const std::string strClass = p->GetRuntimeClass()->m_lpszClassName;
    for (const char* psz : notDevices)
        if (strClass.find(psz) != std::string::npos)
            return false;
    return true;
}

void StepShift(CQoremuDoc& doc, int nStep)
{
    // Seeding before every document's step keeps the draws of the first from shifting those of the
    // second. Step 0 gets seed 1.
    qrand::Seed(static_cast<unsigned int>(nStep + 1));
    doc.SimulationStep();
}

void TraceLoads(CQoremuDoc& doc, int nStep, std::vector<std::string>& trace, int nEvery)
{
    if (nStep % nEvery == 0)
        AppendLoadTrace(doc, nStep, trace);
}

void RunShift(CScopedTestClock& clock, int& nStep, int nEnd, const std::function<void(int)>& fnStep,
              double dStep)
{
    // nStep is the caller's own counter and nEnd a step number, not a count: from 100 to 150 it
    // runs steps 100 to 149 and leaves 150, where the next call goes on. The clock moves first, so
    // a step sees its new time.
    for (; nStep < nEnd; ++nStep)
    {
        clock.Advance(dStep);
        fnStep(nStep);
    }
}

void RunSideBySide(CQoremuDoc& a, CQoremuDoc& b, CScopedTestClock& clock, int& nStep, int nSteps,
                   double dStep)
{
    for (CQoremuDoc* pDoc : {&a, &b})
        StartFixedStepRunByCommand(*pDoc, dStep, 0.1);
    RunShift(
        clock, nStep, nStep + nSteps,
        [&a, &b](int n)
        {
            StepShift(a, n);
            StepShift(b, n);
        },
        dStep);
    // The same command starts and stops a run, so a document that has already stopped must not get
    // it again.
    for (CQoremuDoc* pDoc : {&a, &b})
        if (pDoc->IsRunning())
            pDoc->OnSimulationStartStop();
}

namespace
{
// The loads a part or pallet source has made so far; 0 for any other element.
long long MadeBy(CGLElement* p)
{
    if (auto* pSource = dynamic_cast<CGLPartSource*>(p))
        return pSource->GetCurrentGenerationCount();
    if (auto* pPallets = dynamic_cast<CGLPalletSource*>(p))
        return pPallets->GetCurrentGenerationCount();
    return 0;
}
} // namespace

void NoteBusy(CGLElement* p, std::set<const CGLElement*>& busy)
{
    // The count never needs a fresh load in sight: one load made is enough. A load is not noted
    // itself, but what holds it is, so a pallet carrying a carton is noted along with the conveyor
    // under it.
    if (MadeBy(p) > 0)
        busy.insert(p);
    else if (IsLoad(p))
        NoteHolders(p, busy);
}

void NoteHolders(CGLElement* p, std::set<const CGLElement*>& busy)
{
    for (CGLElement* pHolder = p->GetParentDevice(); pHolder != nullptr;
         pHolder = pHolder->GetParentDevice())
        busy.insert(pHolder);
}

long long CountMade(CQoremuDoc& doc)
{
    long long n = 0;
    for (CGLElement* p : doc.GetElements())
        n += MadeBy(p);
    return n;
}

// nMade is compared with every load in the model, so a load that no source made, such as one
// already there at the start, breaks the balance unless nMade includes it.
long long ExpectNothingLostOrDuplicated(CQoremuDoc& doc, long long nMade, const char* pszWhen)
{
    long long nLoads = 0, nShipped = 0;
    std::set<std::string> names;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pSink = dynamic_cast<CGLPartSink*>(p))
            nShipped += static_cast<long long>(pSink->m_WorkList.size());
        if (!IsLoad(p))
            continue;
        ++nLoads;
        EXPECT_TRUE(names.insert(p->GetName()).second) << "two loads " << p->GetName();
    }
    // The sinks keep what they take: a load they took is an element of the model still.
    EXPECT_EQ(nMade, nLoads) << pszWhen;
    EXPECT_GT(nShipped, 0) << pszWhen;
    return nShipped;
}

int ExpectEveryWorkerBusy(CQoremuDoc& doc, const std::set<const CGLElement*>& busy)
{
    int nWorkers = 0;
    // A model without workers passes, so the caller has to check the number returned.
    for (CGLElement* p : doc.GetElements())
        if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(p))
        {
            ++nWorkers;
            EXPECT_EQ(busy.count(pWorker), 1u) << pWorker->GetName();
        }
    return nWorkers;
}

std::string SIdleDevices::Text() const
{
    std::string str;
    for (const std::string& strName : names)
        str += strName + " ";
    return str;
}

// pfnIsDevice takes one argument, so IsDevice with its second parameter needs a small wrapper to
// be passed here.
SIdleDevices FindIdleDevices(CQoremuDoc& doc, bool (*pfnIsDevice)(CGLElement*),
                             const std::function<bool(CGLElement*)>& fnWorked)
{
    SIdleDevices idle;
    for (CGLElement* p : doc.GetElements())
        if (pfnIsDevice(p))
        {
            ++idle.nDevices;
            if (!fnWorked(p))
                idle.names.push_back(p->GetName());
        }
    return idle;
}

SIdleDevices FindIdleDevices(CQoremuDoc& doc, bool (*pfnIsDevice)(CGLElement*),
                             const std::set<const CGLElement*>& busy)
{
    return FindIdleDevices(doc, pfnIsDevice, [&busy](CGLElement* p) { return busy.count(p) == 1; });
}
