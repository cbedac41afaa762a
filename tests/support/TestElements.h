#pragma once

#include "document/DocumentClients.h"
#include "document/QoremuDoc.h"
#include "document/ViewHost.h"
#include "elements/GLElement.h"
#include "platform/Object.h"

#include <functional>
#include <string>

// Runtime classes named like the classes of higher layers, so that the document's questions
// by class name (is it a box, a load, a pallet?) can be answered in tests of lower layers.
namespace testclasses
{
inline const CRuntimeClass kWork = {"CBASEWork", 1, nullptr, RUNTIME_CLASS(CGLElement)};
CObject* CreateBox();
CObject* CreatePallet();
inline const CRuntimeClass kBox = {"CGLBox", 1, &CreateBox, &kWork};
inline const CRuntimeClass kPallet = {"CGLPallet", 1, &CreatePallet, &kWork};
inline const CRuntimeClass kCarton = {"CGLBoxOfCarton", 1, nullptr, &kWork};
inline const CRuntimeClass kStopper = {"CGLStopperDevice", 1, nullptr, RUNTIME_CLASS(CGLElement)};
inline const CRuntimeClass kAnchor = {"CGLAnchorPoint", 1, nullptr, RUNTIME_CLASS(CGLElement)};
inline const CRuntimeClass kJobManager = {"CGLJobManager", 1, nullptr, RUNTIME_CLASS(CGLElement)};
inline const CRuntimeClass kPowerController = {"CGLPowerControler", 1, nullptr,
                                               RUNTIME_CLASS(CGLElement)};
} // namespace testclasses

// An element class that overrides nothing: it shows what the base answers.
class CPlainElement : public CGLElement
{
};

// A group element that overrides nothing else.
class CPlainGroup : public CGLElement
{
public:
    int IsGroup() override { return 1; }
};

// A test element: counts the calls the document makes and can take any runtime class name.
class CTestElement : public CGLElement
{
public:
    explicit CTestElement(const std::string& strName = "E", int nId = 0,
                          const CRuntimeClass* pClass = nullptr)
        : m_pClass(pClass)
    {
        m_strName = strName;
        m_nId = nId;
    }
    const CRuntimeClass* GetRuntimeClass() const override
    {
        return m_pClass ? m_pClass : CGLElement::GetRuntimeClass();
    }

    bool TakesSteps() override { return m_bSteps; }
    bool WantsPostStepUpdate() override { return m_bPostStep; }
    int GetObstacleCount() override { return m_nObstacles; }
    void OnSimulationStart() override { ++m_nStarts; }
    void AfterStepUpdate(float) override { ++m_nPostSteps; }
    int ResetForRun() override
    {
        ++m_nResets;
        return CGLElement::ResetForRun();
    }
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override
    {
        ++m_nSteps;
        m_dStepped += fDt;
        if (nFlag != 0)
            ++m_nRecordSteps;
        if (m_onStep)
            m_onStep(*this);
        (void)pOrigin;
        return 1;
    }
    void OnElementDeleted(CGLElement* pGone) override
    {
        ++m_nDeletedCalls;
        CGLElement::OnElementDeleted(pGone);
    }
    bool HearsOfEveryDeletion() const override { return true; }

    const CRuntimeClass* m_pClass;
    bool m_bSteps = false;
    bool m_bPostStep = false;
    int m_nObstacles = 0;
    int m_nStarts = 0, m_nPostSteps = 0, m_nResets = 0, m_nSteps = 0, m_nDeletedCalls = 0;
    int m_nRecordSteps = 0; // sub-steps stepped with the record flag
    double m_dStepped = 0.0;
    std::function<void(CTestElement&)> m_onStep;
};

// Adds a new test element to the document and hands it back; the document owns it.
inline CTestElement* AddTestElement(CQoremuDoc& doc, const std::string& strName, int nId,
                                    const CRuntimeClass* pClass = nullptr)
{
    auto* p = new CTestElement(strName, nId, pClass);
    doc.AddElement(p, true);
    return p;
}

// Records what the document asks of its views.
class CRecordingViewHost : public CDocViewHost
{
public:
    int GetViewCount() const override { return m_nViews; }
    void RenderAllViews() override { ++m_nRenders; }
    void FocusActiveView() override {}
    void OnRunStateChanged(bool bRunning) override { m_strLog += bRunning ? "run;" : "stop;"; }
    void OnSimulationReset() override { m_strLog += "reset;"; }
    void ForgetElement(CGLElement*) override { ++m_nForgotten; }
    void CloseView(int n) override
    {
        m_strLog += "close" + std::to_string(n) + ";";
        --m_nViews;
    }
    void OpenNewView() override
    {
        m_strLog += "open;";
        ++m_nViews;
    }
    void ShowFloor(int n) override { m_nFloor = n; }

    int m_nViews = 1, m_nRenders = 0, m_nForgotten = 0, m_nFloor = -1;
    std::string m_strLog;
};

inline CObject* testclasses::CreateBox()
{
    return new CTestElement("NEW", 0, &kBox);
}
inline CObject* testclasses::CreatePallet()
{
    return new CTestElement("NEW", 0, &kPallet);
}
