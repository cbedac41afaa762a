#pragma once

#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A model file opened as the user opens one, set to run in fixed steps of a tenth of a second
// with no end time; null when it does not open.
inline std::unique_ptr<CQoremuDoc> OpenModelForSteps(const std::string& strPath)
{
    auto pDoc = std::make_unique<CQoremuDoc>();
    if (!pDoc->OnOpenDocument(strPath))
        return nullptr;
    pDoc->SetFixedStep(0.1);
    pDoc->SetEndTime(0);
    return pDoc;
}

// A seed model opened twice, one copy for the user to edit and one left alone, run side by side
// on one clock (RunSideBySide), the message boxes of both recorded; OpenSeed is false when the
// file does not open.
struct SEditedAndAlone
{
    bool OpenSeed(const std::string& strFile)
    {
        RegisterAllClasses();
        const std::string strPath = TestDataDir() + "/fuzz/model/" + strFile;
        pEdited = OpenModelForSteps(strPath);
        pAlone = OpenModelForSteps(strPath);
        return pEdited != nullptr && pAlone != nullptr;
    }
    void Run(int nSteps) { RunSideBySide(*pEdited, *pAlone, clock, nStep, nSteps); }
    // Runs both nSteps steps: after each the loads of the edited model stand where they stand in
    // the one left alone, and alike() (the two models' elements compared) holds; a failure names
    // the first step where not.
    template <class TAlike> void ExpectRunsAlike(int nSteps, TAlike alike)
    {
        for (int i = 0; i < nSteps; ++i)
        {
            Run(1);
            std::vector<std::string> edited, alone;
            AppendLoadPlaces(*pEdited, i, edited);
            AppendLoadPlaces(*pAlone, i, alone);
            ASSERT_EQ(edited, alone) << "step " << i;
            ASSERT_TRUE(alike()) << "step " << i;
        }
    }

    CScopedMessageRecorder messages;
    std::unique_ptr<CQoremuDoc> pEdited, pAlone;
    CScopedTestClock clock;
    int nStep = 0;
};

// The last element of class T in the model's list; null when there is none.
template <class T> T* LastElementOf(CQoremuDoc& doc)
{
    T* pFound = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pOfT = dynamic_cast<T*>(p))
            pFound = pOfT;
    return pFound;
}

// The user's delete of p, selected alone, undone at once; false when the undo does nothing.
inline bool DeleteAndUndo(CQoremuDoc& doc, CGLElement* p)
{
    doc.ClearSelection();
    doc.SelectElement(p);
    doc.OnDelete();
    const bool bUndone = doc.Undo();
    doc.ClearSelection();
    return bUndone;
}

// A figure (or a device that holds its load in the same first place, as a hoist) of class T in
// the seed model, deleted by the user while the run stands still with a load in its hands and
// given back by the undo, carries that load on: it leaves the figure's hands, and the model makes
// as many loads as the one left alone. The figure is given nWait steps at most to take a load.
template <class T>
void ExpectAFigureGivenBackByTheUndoCarriesItsLoadOn(const char* pszSeed, int nWait)
{
    SEditedAndAlone models;
    ASSERT_TRUE(models.OpenSeed(pszSeed));
    CQoremuDoc* pEdited = models.pEdited.get();
    T* pMan = nullptr;
    for (CGLElement* p : pEdited->GetElements())
        if (auto* pFound = dynamic_cast<T*>(p))
            pMan = pFound;
    ASSERT_NE(pMan, nullptr);
    for (int i = 0; i < nWait && pMan->GetHeldObject1() == nullptr; ++i)
        models.Run(1);
    CGLElement* pLoad = pMan->GetHeldObject1();
    ASSERT_NE(pLoad, nullptr) << "no load came into the figure's hands";
    const std::string strLoad = pLoad->GetName();

    pEdited->ClearSelection();
    pEdited->SelectElement(pMan);
    pEdited->OnDelete();
    ASSERT_EQ(pEdited->FindElement(strLoad), nullptr);
    ASSERT_TRUE(pEdited->Undo());
    ASSERT_EQ(pMan->GetHeldObject1(), pLoad);

    models.Run(400);
    CGLElement* pLeft = pEdited->FindElement(strLoad);
    EXPECT_TRUE(pLeft == nullptr || pLeft->GetParentDevice() != pMan)
        << "the load stays in the figure's hands";
    EXPECT_EQ(CountMade(*pEdited), CountMade(*models.pAlone));
    EXPECT_EQ(pEdited->GetElementCount(), models.pAlone->GetElementCount());
}

// Runs the document, started and stopped as the user does, for n fixed steps of a tenth of a
// second with no end time, the test clock going with it.
inline void RunFixedSteps(CQoremuDoc& doc, CScopedTestClock& clock, int n)
{
    doc.SetFixedStep(0.1);
    doc.SetEndTime(0);
    doc.OnSimulationStartStop();
    for (int i = 0; i < n && doc.IsRunning(); ++i)
    {
        clock.Advance(0.1);
        doc.SimulationStep();
    }
    if (doc.IsRunning())
        doc.OnSimulationStartStop();
}

// The model of one document written and read into another, as a saved file is opened again;
// false (with the reader's message in strError) when it does not read.
inline bool ReadBackModel(CQoremuDoc& from, CQoremuDoc& into, std::string& strError)
{
    CArchive out;
    from.WriteModel(out);
    CArchive in(out.GetBuffer());
    return into.ReadModel(in, &strError);
}

// The document a run goes on in: the model itself, or with bReopen the model saved and opened
// again into opened; null (with the reader's message in strError) when it does not read.
inline CQoremuDoc* RunOnAsSavedOrNot(CQoremuDoc& doc, CQoremuDoc& opened, bool bReopen,
                                     std::string& strError)
{
    if (!bReopen)
        return &doc;
    return ReadBackModel(doc, opened, strError) ? &opened : nullptr;
}

// The element of the model's list that before lacks (the last one, where there are more): what a
// command just added; null when none.
inline CGLElement* ElementAddedSince(CQoremuDoc& doc, const CElementList& before)
{
    CGLElement* pAdded = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (std::find(before.begin(), before.end(), p) == before.end())
            pAdded = p;
    return pAdded;
}

// The element a creation command of the selected element (the command id as the element's menu
// gives it) added to the model, with p selected alone; null when it added none.
inline CGLElement* ElementAddedByCommand(CQoremuDoc& doc, CGLElement* p, unsigned nCommand)
{
    doc.ClearSelection();
    doc.SelectElement(p);
    const CElementList before = doc.GetElements();
    const bool bHandled = doc.OnCreationCommand(nCommand);
    doc.ClearSelection();
    return bHandled ? ElementAddedSince(doc, before) : nullptr;
}

// The model of one document saved and opened in another, which then runs one fixed step as the
// user starts and stops it: what the reading let go has left the model by then. False (with the
// reader's message in strError) when it does not read.
inline bool OpenSavedAndStepOnce(CQoremuDoc& from, CQoremuDoc& into, std::string& strError)
{
    if (!ReadBackModel(from, into, strError))
        return false;
    into.SetFixedStepMode(true);
    into.SetFixedStep(0.1);
    into.SetEndTime(0);
    into.OnSimulationStartStop();
    into.SimulationStep();
    into.OnSimulationStartStop();
    return true;
}
