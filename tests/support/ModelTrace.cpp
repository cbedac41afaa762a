/*
 * Turns the state of a running document into text lines that two runs can be compared by, and
 * starts such runs with fixed steps. The trace functions append to the caller's list, so calling
 * them after each step builds up one trace.
 */
#include "tests/support/ModelTrace.h"

#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "platform/Text.h"

void AppendLoadTrace(CQoremuDoc& doc, int nStep, std::vector<std::string>& trace)
{
    for (CGLElement* p : doc.GetElements())
    {
        // Elements that are not conveyors, or derived from them, are passed over. A load at 1.5 on
        // C1 in step 12 gives "12 LOAD C1 1.500000".
        auto* pConveyor = dynamic_cast<CGLConveyer*>(p);
        if (pConveyor == nullptr)
            continue;
        for (CGLElement* pLoad : pConveyor->GetWorkList())
            trace.push_back(qtext::Format("%d %s %s %.6f", nStep, pLoad->GetName().c_str(),
                                          pConveyor->GetName().c_str(),
                                          static_cast<double>(pLoad->GetPositionX())));
    }
}

void AppendLoadPlaces(CQoremuDoc& doc, int nStep, std::vector<std::string>& trace)
{
    for (CGLElement* p : doc.GetElements())
        if (auto* pConveyor = dynamic_cast<CGLConveyer*>(p))
            for (CGLElement* pLoad : pConveyor->GetWorkList())
                trace.push_back(qtext::Format("%d %s %.6f", nStep, pConveyor->GetName().c_str(),
                                              static_cast<double>(pLoad->GetPositionX())));
}

void StartFixedStepRun(CQoremuDoc& doc, double dStep, double dMaxSubStep)
{
    // The settings all go in before the start, so the run has them from its first step.
    doc.SetEndTime(0);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(dStep);
    doc.SetMaxSubStep(dMaxSubStep);
    doc.StartSimulation();
}

void StartFixedStepRunByCommand(CQoremuDoc& doc, double dStep, double dMaxSubStep)
{
    doc.SetEndTime(0);
    doc.SetFixedStepMode(true);
    doc.SetFixedStep(dStep);
    doc.SetMaxSubStep(dMaxSubStep);
    // A document already running takes the new settings but gets no command.
    if (!doc.IsRunning())
        doc.OnSimulationStartStop();
}
