#pragma once

#include "../../support/LoadedObjects.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "platform/Object.h"
#include "platform/Paths.h"

#include <filesystem>
#include <fstream>
#include <string>

// A document set up for headless fixed-step runs: start at 08:00:00, steps of fStep seconds cut
// into sub-steps of at most fMaxSub.
inline void PrepareRun(CQoremuDoc& doc, double dStep, double dMaxSub)
{
    doc.SetStartDate(CDateTime(2026, 1, 5, 8, 0, 0));
    doc.ResetClock();
    doc.SetFixedStep(dStep);
    doc.SetMaxSubStep(dMaxSub);
    doc.StartSimulation();
}

// Adds an element of the document at a position with a name and number from the document.
template <class T> T* AddTo(CQoremuDoc& doc, const std::string& strPrefix, float x = 0.0f)
{
    T* p = new T;
    std::string strName;
    p->m_nId = doc.NewElementName(strPrefix, strName);
    p->m_strName = strName;
    p->SetDocument(&doc);
    p->SetLocalX(x);
    doc.AddElement(p, true);
    return p;
}

// A next device whose room the test sets; it keeps what it takes in its work list.
class CRoomElement : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    float PeekFreeRoom(const CGLElement*) const override { return m_fRoom; }
    int AddBox(CGLElement* pLoad) override
    {
        if (!m_bAccept)
            return 0;
        pLoad->SetParentDevice(this);
        m_WorkList.push_back(pLoad);
        return 1;
    }
    float m_fRoom = 10.0f;
    bool m_bAccept = true;
};

// Object round trip through a memory archive. The caller owns the copy; with bLeaveLoaded what
// the archive made along with it (its neighbours, the loads it holds) is the test's until it
// ends, else the caller's.
template <class T>
T* RoundTrip(CGLElement* p, CElementDocServices* pDoc = nullptr, bool bLeaveLoaded = false)
{
    CArchive out;
    out.WriteObject(p);
    CArchive in(out.GetBuffer());
    in.m_pElementDocument = pDoc;
    auto* pCopy = static_cast<T*>(in.ReadObject(RUNTIME_CLASS(T)));
    if (bLeaveLoaded)
        LeaveLoadedToTest(in, {pCopy});
    return pCopy;
}

// A temporary folder that goes with the test.
class CTempFolder
{
public:
    CTempFolder() : m_path(qpath::CreateTempFolder("qoremu_loads_")) {}
    ~CTempFolder() { std::filesystem::remove_all(m_path); }
    std::string Write(const std::string& strName, const std::string& strText) const
    {
        const std::filesystem::path p = m_path / strName;
        std::ofstream(p, std::ios::binary) << strText;
        return p.string();
    }

private:
    std::filesystem::path m_path;
};
