// The slip manager: registering slips, counting loads against them, the job requests of
// completed items and slips, its archive record and drawing.
#include "control/service/GLDenpyouKanriMgr.h"

#include "control/Denpyou.h"
#include "data/JobRecords.h"
#include "devices/storage/GLStock.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/NamedConnections.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/ObList.h"

#include <GL/gl.h>
#include <vector>

#include "platform/Safeguards.h"

// Holds the registered slips in an owning map and turns counted loads into job requests.
// HandSlipToManager finds the manager connected to an element and passes the slip to RegisterSlip;
// CountLoad later finds it by the load's batch ID, so a slip has to be registered before its loads
// are counted. What a load completes goes on to SendJobs, which asks the connected stocks for
// locations. The map is emptied at initialisation, at a run reset and when the document closes,
// and is replaced as a whole on loading.
IMPLEMENT_SERIAL(CGLDenpyouKanriMgr, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    SLIP_MANAGER_V1 = 1,
    SLIP_MANAGER_V2_ITEM_KEY = 2, // + item-key mode
};
enum : unsigned
{
    IDS_NO_SLIP = 120,
    IDS_SLIP_REFUSED = 450,
};
// Separate connections, so item jobs and slip jobs can go to different job managers.
const std::string JOBS_OF_ITEMS = "JobRequestConnect1";
const std::string JOBS_OF_SLIPS = "JobRequestConnect2";

// Walks the incoming connections of that name and passes over sources of other classes; the first
// manager found wins.
CGLDenpyouKanriMgr* FirstManagerNaming(CGLElement* pElement, int nConnection)
{
    if (pElement == nullptr)
        return nullptr;
    const std::string& strName = ControlConnectName(nConnection);
    for (CConnectionPos pos = FindIncomingConnection(pElement, strName); pos;)
        if (auto* p = dynamic_cast<CGLDenpyouKanriMgr*>(GetNextConnection(strName, pos)))
            return p;
    return nullptr;
}
} // namespace

// Without a manager the answer is 0 as well, so a caller cannot tell that case from mode 0.
int GetSlipGroupingMode(CGLElement* pElement)
{
    const CGLDenpyouKanriMgr* p = FirstManagerNaming(pElement, 2);
    return p != nullptr ? p->GetItemKeyMode() : 0;
}

void HandSlipToManager(CGLElement* pElement, CDenpyou* pSlip)
{
    // Ownership is taken first, so the slip is deleted on each path that does not reach release().
    std::unique_ptr<CDenpyou> pOwned(pSlip);
    CGLDenpyouKanriMgr* p = FirstManagerNaming(pElement, 2);
    if (p != nullptr && pOwned && p->RegisterSlip(pOwned.get()))
        pOwned.release(); // the manager owns it now; a refused slip goes here
}

bool IsControlledBySlipManager(CGLElement* pElement)
{
    return FirstManagerNaming(pElement, 1) != nullptr;
}

CGLDenpyouKanriMgr::CGLDenpyouKanriMgr()
{
    CGLDenpyouKanriMgr::InitializeElement();
}

CGLDenpyouKanriMgr::~CGLDenpyouKanriMgr() = default;

void CGLDenpyouKanriMgr::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = SLIP_MANAGER_VERSION;
    SetSize(0.5f, 0.5f, 0.5f);
    SetColor1(0.7f, 0.1f, 0.1f);
    m_nItemKeyMode = 0;
    DeleteSlips();
}

int CGLDenpyouKanriMgr::ResetForRun()
{
    DeleteSlips();
    return 1;
}

void CGLDenpyouKanriMgr::OnDocumentClose()
{
    DeleteSlips();
    CGLElement::OnDocumentClose();
}

void CGLDenpyouKanriMgr::ShowContextMenu()
{
    TrackElementMenu(3, 441, this);
}

// ---- Slips ----

bool CGLDenpyouKanriMgr::RegisterSlip(CDenpyou* pSlip)
{
    // The key is looked up before the slip is wrapped: emplace on a key already present would
    // destroy the temporary pointer, and with it a slip the caller still owns.
    if (pSlip == nullptr || pSlip->GetKey().empty() || m_Slips.count(pSlip->GetKey()) != 0)
    {
        ShowMessageBox(IDS_SLIP_REFUSED);
        return false;
    }
    m_Slips.emplace(pSlip->GetKey(), std::unique_ptr<CDenpyou>(pSlip));
    return true;
}

const CDenpyou* CGLDenpyouKanriMgr::FindSlip(const std::string& strKey) const
{
    auto it = m_Slips.find(strKey);
    return it == m_Slips.end() ? nullptr : it->second.get();
}

void CGLDenpyouKanriMgr::CountLoad(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return;
    const std::string strKey = pLoad->GetBatchID();
    // An empty batch ID counts as no slip without a search, matching RegisterSlip, which refuses
    // empty keys.
    auto it = strKey.empty() ? m_Slips.end() : m_Slips.find(strKey);
    if (it == m_Slips.end())
    {
        ShowMessageBox(IDS_NO_SLIP);
        return;
    }
    // One load can complete both its item and the whole slip. Both requests then go out, the
    // slip's first, each over its own connection.
    bool bItemComplete = false;
    const bool bSlipComplete = it->second->AddLoad(pLoad, bItemComplete);
    if (bSlipComplete)
        SendJobs(strKey, 1, JOBS_OF_SLIPS, strKey);
    if (bItemComplete)
        SendJobs(pLoad->GetLoadText2(), 0, JOBS_OF_ITEMS, strKey);
}

// Two stocks with 3 and 2 matching locations give five requests. The receiver is looked up for
// each location, and the first lookup that finds none ends the method, remaining stocks included;
// requests already made stand.
void CGLDenpyouKanriMgr::SendJobs(const std::string& strKey, int nMode,
                                  const std::string& strConnection, const std::string& strJobText)
{
    const std::string& strStocks = ControlConnectName(1);
    std::vector<std::string> aLocations;
    for (CConnectionPos pos = FindConnection(this, strStocks); pos;)
    {
        auto* pStock = dynamic_cast<CGLStock*>(GetNextConnection(strStocks, pos));
        if (pStock == nullptr)
            continue;
        aLocations.clear();
        pStock->CollectLocationsOfLooseGoods(nMode, strKey, aLocations);
        for (const std::string& strLocation : aLocations)
        {
            auto* pTarget = dynamic_cast<CJobRequestReceiver*>(FindJobManager(this, strConnection));
            if (pTarget == nullptr)
                return;
            auto* pJob = new CJobInfo(pStock, nullptr, strLocation, 1, 0, std::string());
            // CountLoad passes the slip key here in both cases, so an item's job names its slip
            // too.
            pJob->m_strNote = strJobText;
            pTarget->RequestJob(pJob, false);
        }
    }
}

// ---- Archive ----

void CGLDenpyouKanriMgr::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(SLIP_MANAGER_VERSION, "CGLDenpyouKanriMgr");
    CMapStringToOb map;
    if (ar.IsStoring())
    {
        // The map form lends the slips for the write; they stay the manager's.
        for (const auto& [strKey, pSlip] : m_Slips)
            map.SetAt(strKey, pSlip.get());
        SerializeOwnedMap(ar, map);
        map.RemoveAll();
        ar << m_nItemKeyMode;
        return;
    }
    // Loading fills locals, and the members change only after the last read, so an exception
    // leaves the manager's present slips as they were.
    std::map<std::string, std::unique_ptr<CDenpyou>> slips;
    try
    {
        SerializeOwnedMap(ar, map);
        for (const auto& [strKey, pObject] : map)
            if (pObject == nullptr || !pObject->IsKindOf(RUNTIME_CLASS(CDenpyou)))
                throw CArchiveException(CArchiveException::badClass,
                                        "The model file is damaged: a slip manager holds "
                                        "something other than a slip.");
        // The loop above has checked every object, which is what allows the static_cast here.
        for (const auto& [strKey, pObject] : map)
            slips.emplace(strKey, std::unique_ptr<CDenpyou>(static_cast<CDenpyou*>(pObject)));
        map.RemoveAll();
    }
    catch (...)
    {
        // Until the hand-over the map alone holds the objects. Once slips owns some, freeing
        // through the map would delete those twice.
        if (slips.empty())
            DeleteMapObjectTrees(map);
        throw;
    }
    // Stays 0 for a version 1 record, which has no mode.
    std::int32_t nItemKeyMode = 0;
    if (nVer >= SLIP_MANAGER_V2_ITEM_KEY)
        ar >> nItemKeyMode;
    m_Slips = std::move(slips);
    m_nItemKeyMode = nItemKeyMode;
    m_nVersion = SLIP_MANAGER_VERSION;
}

// ---- Drawing ----

void CGLDenpyouKanriMgr::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        // A round column: Length across, Width deep, Height tall.
        const float fRadius = 0.5f * m_fLength;
        glPushMatrix();
        // Squeezes the round column to its depth: Length 0.5 and Width 0.25 give a factor of 0.5,
        // so the radius of 0.25 becomes 0.125 in depth. A zero Length would divide by zero.
        if (m_fLength > 0.0f)
            glScalef(1.0f, 1.0f, m_fWidth / m_fLength);
        DrawCylinderShape(fRadius, m_fHeight, 24, 1); // filled whatever its Form
        glPopMatrix();
    }
    glPopMatrix();
}
