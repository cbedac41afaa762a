#pragma once

#include "data/JobRecords.h"
#include "devices/conveyors/GLConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/FlowLinks.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "platform/Clock.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestPartner.h"

#include <GL/gl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// Small stand-ins for the load classes, sources and sinks, so the conveyors are tested alone.

// A load of a given length; draws itself as a solid box of its colour 1.
class CTestLoad : public CGLElement
{
public:
    explicit CTestLoad(const std::string& strName, float fLength = 0.4f)
    {
        m_strName = strName;
        m_strBarCode = "BC_" + strName;
        m_fLength = fLength;
        m_fWidth = 0.3f;
        m_fHeight = 0.3f;
        SetColor1(0.0f, 1.0f, 0.0f);
    }
    void Draw(CQoremuView*) const override
    {
        glPushMatrix();
        glTranslatef(GetLocalX(), m_fPositionZ + m_fHeight / 2.0f, m_fPositionY);
        glColor3f(m_fColor1R, m_fColor1G, m_fColor1B);
        const GLfloat af[4] = {m_fColor1R, m_fColor1G, m_fColor1B, 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
        const float x = m_fLength / 2.0f, y = m_fHeight / 2.0f, z = m_fWidth / 2.0f;
        glBegin(GL_QUADS);
        glNormal3f(0, 1, 0);
        glVertex3f(-x, y, -z);
        glVertex3f(-x, y, z);
        glVertex3f(x, y, z);
        glVertex3f(x, y, -z);
        glNormal3f(0, 0, 1);
        glVertex3f(-x, -y, z);
        glVertex3f(x, -y, z);
        glVertex3f(x, y, z);
        glVertex3f(-x, y, z);
        glEnd();
        glPopMatrix();
    }
};

// Takes every load offered, with a fixed room, and records what arrived.
class CTestSink : public CGLElement
{
public:
    explicit CTestSink(const std::string& strName = "SINK", float fRoom = 100.0f)
    {
        m_strName = strName;
        m_fRoom = fRoom;
        m_fSpeed = 0.8f;
    }
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    float PeekFreeRoom(const CGLElement*) const override { return m_fRoom; }
    int AddBox(CGLElement* pLoad) override
    {
        if (!m_bAccept)
            return 0;
        m_Arrived.push_back(pLoad);
        m_ArrivedX.push_back(pLoad->GetLocalX());
        pLoad->m_pParentDevice = this;
        m_WorkList.push_back(pLoad);
        return 1;
    }
    float m_fRoom;
    bool m_bAccept = true;
    CElementList m_Arrived;
    std::vector<float> m_ArrivedX;
};

// A job manager stand-in: counts the job requests and which load each was for.
inline const CRuntimeClass kJobManagerClass = {"CGLJobManager", 1, nullptr,
                                               RUNTIME_CLASS(CGLElement)};
class CTestJobManager : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return &kJobManagerClass; }
    using CGLElement::RequestJob;
    void RequestJob(CJobInfo* pJob, bool) override
    {
        m_Loads.push_back(pJob->m_strLoadName);
        m_Requesters.push_back(pJob->m_strRequesterName);
        m_Batches.push_back(pJob->m_strBatchID);
        m_Groups.push_back(pJob->m_strJobRequestGroup);
        delete pJob;
    }
    std::vector<std::string> m_Loads, m_Requesters, m_Batches, m_Groups;
};

// A document that keeps what is traced to it.
class CTraceKeepingDoc : public CQoremuDoc
{
public:
    struct SLine
    {
        std::string strText;
        int nSeverity;
        int nKind;
    };
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Lines.push_back({strText, nSeverity, nKind});
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<SLine> m_Lines;
};

// A headless model run in fixed steps of dt, one sub-step per step, in a document of TDoc.
template <class TDoc = CQoremuDoc> class CConveyerModelOf
{
public:
    explicit CConveyerModelOf(double dt = 0.05) : m_dt(dt)
    {
        m_doc.SetFixedStepMode(true);
        m_doc.SetFixedStep(dt);
        m_doc.SetMaxSubStep(dt);
        m_doc.SetEndTime(0);
    }
    ~CConveyerModelOf() { m_doc.CloseDocument(); }

    CGLConveyer* AddConveyer(const std::string& strName, float fLength = 2.0f, float fSpeed = 0.8f)
    {
        auto* p = new CGLConveyer(0.0f, 0.0f, 0.0f, strName, ++m_nId, &m_doc);
        p->SetLength(fLength);
        p->m_fSpeed = fSpeed;
        p->m_fLastStep = fLength;
        m_doc.AddElement(p, true);
        return p;
    }
    template <class T> T* Add(T* p)
    {
        p->m_nId = ++m_nId;
        m_doc.AddElement(p, true);
        return p;
    }
    CTestLoad* AddLoad(const std::string& strName, float fLength = 0.4f)
    {
        return Add(new CTestLoad(strName, fLength));
    }
    static void Link(CGLElement* pFrom, CGLElement* pTo)
    {
        ConnectElementsSimple(pFrom, pTo, 0, 0);
    }
    void Start()
    {
        if (!m_bStarted)
            m_doc.StartSimulation();
        m_bStarted = true;
    }
    void Step(int n = 1)
    {
        Start();
        for (int i = 0; i < n; ++i)
            m_doc.SimulationStep();
    }
    // The model saved and opened again into again, which then steps as this one does; false
    // (with the reader's message in strError) when it does not read.
    bool ReadBackRunning(CQoremuDoc& again, std::string& strError)
    {
        if (!ReadBackModel(m_doc, again, strError))
            return false;
        again.SetFixedStepMode(true);
        again.SetFixedStep(m_dt);
        again.SetMaxSubStep(m_dt);
        again.SetEndTime(0);
        return true;
    }

    double m_dt;
    CScopedTestClock m_clock;
    TDoc m_doc;
    int m_nId = 0;
    bool m_bStarted = false;
};
using CConveyerModel = CConveyerModelOf<>;

// A merge of class TMerge in a model that hands its loads to a sink and has a branch feeder; the
// test's model makes and links them.
template <class TMerge> struct CMergeModelOf : CConveyerModel
{
    // A load put on inlet k at X as if it had travelled there.
    CTestLoad* Place(int k, const std::string& strName, float x, float fLength)
    {
        CTestLoad* p = AddLoad(strName, fLength);
        p->SetLocalX(x);
        p->m_pParentDevice = m_pMerge;
        m_pMerge->InletList(k).push_back(p);
        return p;
    }
    // The names of the loads the sink took, in the order it took them.
    std::vector<std::string> Arrivals() const
    {
        std::vector<std::string> names;
        for (CGLElement* p : m_pSink->m_Arrived)
            names.push_back(p->m_strName);
        return names;
    }
    TMerge* m_pMerge = nullptr;
    CTestSink* m_pSink = nullptr;
    CTestSink* m_pBranchFeeder = nullptr;
};

// A stopper holds a load by its hold bits: a merge of TModel leaves such a load where it is, on
// either inlet and on its outlet (the list Outlet gives, the load at fOutletX), and the loads
// behind it close up; let go, both go on to the sink.
template <class TModel, class TOutlet> void ExpectHeldLoadsStay(TOutlet outlet, float fOutletX)
{
    struct Case
    {
        const char* pszCase;
        int nList; // 0 main inlet, 1 branch inlet, -1 outlet
        float x;
        std::uint32_t nBits;
    };
    for (const Case& c : {Case{"main, no move", 0, 0.3f, ELEMENT_FLAG_NO_MOVE},
                          Case{"main, keep X", 0, 0.3f, ELEMENT_FLAG_KEEP_X},
                          Case{"branch, no move", 1, 0.3f, ELEMENT_FLAG_NO_MOVE},
                          Case{"outlet, no move", -1, fOutletX, ELEMENT_FLAG_NO_MOVE}})
    {
        SCOPED_TRACE(c.pszCase);
        TModel model;
        CTestLoad* pHeld = nullptr;
        if (c.nList < 0)
        {
            pHeld = model.AddLoad("H", 0.2f);
            pHeld->SetLocalX(c.x);
            pHeld->m_pParentDevice = model.m_pMerge;
            outlet(*model.m_pMerge).push_back(pHeld);
        }
        else
        {
            pHeld = model.Place(c.nList, "H", c.x, 0.2f);
        }
        pHeld->SetBit(c.nBits, true);
        CTestLoad* pBehind = model.Place(c.nList == 1 ? 1 : 0, "F", 0.0f, 0.2f);
        model.Step(40);
        EXPECT_FLOAT_EQ(pHeld->GetLocalX(), c.x);
        EXPECT_TRUE(model.m_pSink->m_Arrived.empty());
        EXPECT_NEAR(pBehind->GetLocalX() + 0.1f, c.x - 0.1f - 0.03f, 1e-4f); // closed up
        pHeld->SetBit(c.nBits, false);
        model.Step(80);
        EXPECT_EQ(model.Arrivals(), (std::vector<std::string>{"H", "F"}));
    }
}

// The places where a load closing up behind one at its stop point can come to rest with its front
// just on a merge's main sensor point: eight sensor positions, each with the length of the load
// ahead that fills the distance between the two points, by twelve lengths and starting places of
// the load behind.
struct SSensorRestCase
{
    float fSensor;
    float fAheadLength;
    float fLength;
    float fStart;
    std::string strTrace; // the grid place, "j n"
};
inline std::vector<SSensorRestCase> SensorRestCases()
{
    std::vector<SSensorRestCase> cases;
    for (int j = 0; j < 8; ++j)
        for (int n = 0; n < 12; ++n)
            cases.push_back({-0.2f - 0.05f * static_cast<float>(j),
                             0.17f + 0.05f * static_cast<float>(j),
                             0.15f + 0.02f * static_cast<float>(n), 0.003f * static_cast<float>(n),
                             std::to_string(j) + " " + std::to_string(n)});
    return cases;
}

// A profile file of type defaults in the temporary folder, used while the object lives.
class CTempProfile
{
public:
    CTempProfile()
    {
        m_strPath = (std::filesystem::temp_directory_path() /
                     ("conveyer_profile_" + std::to_string(::getpid()) + ".ini"))
                        .string();
        std::filesystem::remove(m_strPath);
        SetProfileFileName(m_strPath);
    }
    ~CTempProfile()
    {
        SetProfileFileName("");
        std::filesystem::remove(m_strPath);
    }
    std::string Read() const
    {
        std::ifstream in(m_strPath);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string m_strPath;
};

// Whether the element's connection-name menu is popup nPopup of menu nMenuId with the connection
// item of the name it was given ("ControlConnect1") appended.
inline bool ShowsConnectionPopup(CGLElement& element, unsigned int nMenuId, int nPopup)
{
    CScopedMenuRecorder menus;
    element.ShowConnectionMenu({"ControlConnect1"});
    const std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(nMenuId);
    CPopupMenu* pPopup = pMenu ? pMenu->GetSubMenu(nPopup) : nullptr;
    if (pPopup == nullptr || menus.GetTracked().size() != 1)
        return false;
    const CMemoryMenu& shown = *menus.GetTracked()[0].m_pMenu;
    const int n = shown.GetItemCount();
    const bool bSamePopup = n == pPopup->GetItemCount() + 1 &&
                            (n == 1 || shown.GetItemText(0) == pPopup->GetItemText(0));
    return bSamePopup && shown.GetItemId(n - 1) == 33136u &&
           shown.GetItemText(n - 1) == "ControlConnect1";
}
