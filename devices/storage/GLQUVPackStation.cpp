// The sorter pack station: the container being packed, its take-away request and its way out.
#include "devices/storage/GLQUVPackStation.h"

#include "data/JobRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/storage/GLQUVTerminal.h"
#include "elements/DummyBox.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/NamedConnections.h"
#include "elements/SizeColorDefaults.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLQUVPackStation, CGLKarioki, VERSIONABLE_SCHEMA | 2)

namespace
{
// Versions of the pack station's record: each added what its line says.
enum : int
{
    PACK_V1 = 1,               // the version word alone
    PACK_V2_CONTAINER_JOB = 2, // + container job requested
};
static_assert(CGLQUVPackStation::PACK_VERSION == PACK_V2_CONTAINER_JOB);

const char* const SECTION = "Sorter PackStation";
} // namespace

void RegisterQUVPackStationClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLQUVPackStation>();
}

CGLQUVPackStation::CGLQUVPackStation()
{
    CGLQUVPackStation::InitializeElement();
}

CGLQUVPackStation::CGLQUVPackStation(float x, float fHeight, float y, const std::string& strName,
                                     int nNumber, CElementDocServices* pDocument)
    : CGLQUVPackStation()
{
    SetLocalX(x);
    m_fPositionZ = fHeight;
    m_fPositionY = y;
    m_strName = strName;
    m_nId = nNumber;
    SetDocument(pDocument);
    CaptureFrame();
}

// The station's defaults come with its construction; only the pack station's own are set here.
void CGLQUVPackStation::InitializeElement()
{
    m_nMaxCount = 1;
    m_fLength = 1.2f;
    m_fWidth = 1.2f;
    m_fHeight = 0.1f;
    m_fRoomLength = 1.2f;
    SetColor1(0.6f, 0.6f, 0.9f);
    SetColor2(0.2f, 0.3f, 0.4f);
    SetColor3(0.5f, 0.6f, 0.6f);
    m_nPackVersion = PACK_VERSION;
    m_bContainerJobRequested = 0;
    ResetArrangement();
    CaptureFrame();
    LoadTypeDefaults(this);
}

CGLElement* CGLQUVPackStation::GetTerminal()
{
    for (CConnectionPos pos = FindIncomingConnection(this, "ControlConnect1"); pos;)
        if (CGLElement* p = GetNextConnection("ControlConnect1", pos);
            dynamic_cast<CGLQUVTerminal*>(p) != nullptr)
            return p;
    return nullptr;
}

CGLElement* CGLQUVPackStation::GetContainer()
{
    for (CGLElement* p : m_WorkList)
        if (p != nullptr && !p->IsDummy())
            return p;
    return nullptr;
}

int CGLQUVPackStation::IsClosed()
{
    return m_bContainerJobRequested != 0 && GetContainer() != nullptr ? 1 : 0;
}

int CGLQUVPackStation::HasPendingWork()
{
    for (CGLElement* p : m_WorkList)
        if (auto* pBox = dynamic_cast<CDummyBox*>(p); pBox != nullptr && pBox->GetCount() != 0)
            return 1;
    return 0;
}

bool CGLQUVPackStation::HoldsAnything()
{
    return GetContainer() != nullptr;
}

int CGLQUVPackStation::RequestJob()
{
    CGLElement* pManager = FindJobManagerForGroup("JobRequestConnect1", m_strJobRequestGrp);
    CGLElement* pContainer = GetContainer();
    m_bContainerJobRequested = 1;
    // Without a container there is nothing to take away: the station only counts as asked.
    if (pManager == nullptr || pContainer == nullptr)
        return 0;
    auto* pReceiver = dynamic_cast<CJobRequestReceiver*>(pManager);
    if (pReceiver == nullptr)
        return 0;
    // The station names itself as the requester; the request carries no location.
    auto* pJob = new CJobInfo(this, pContainer, std::string(), 1, 0, m_strJobRequestGrp);
    pJob->m_strLoadName = pContainer->GetName();
    pJob->m_strBatchID = pContainer->GetBatchID();
    pContainer->SetLoadMark2(0);
    pReceiver->RequestJob(pJob, false);
    return 1; // the managers' request gives no answer of its own: handed on is 1
}

int CGLQUVPackStation::FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode)
{
    const int n = CGLKarioki::FindWorkByBarCode(ppOut, strCode);
    if (n != 0)
        m_bContainerJobRequested = 0;
    return n;
}

int CGLQUVPackStation::TakeNextLoad(CGLElement** ppOut)
{
    const int n = CGLKarioki::TakeNextLoad(ppOut);
    if (n != 0)
        m_bContainerJobRequested = 0;
    return n;
}

int CGLQUVPackStation::AddBox(CGLElement* pLoad)
{
    const int n = CGLKarioki::AddBox(pLoad);
    // A container stands at the station's origin, and so does the place reserved for it. One
    // the accept's step already handed on stands where the next device put it.
    if (n != 0 && pLoad != nullptr && pLoad->GetParentDevice() == this)
    {
        pLoad->SetPositionX(0.0f);
        pLoad->SetPositionZ(0.0f);
        pLoad->SetPositionY(0.0f);
    }
    return n;
}

int CGLQUVPackStation::ResetForRun()
{
    CGLKarioki::ResetForRun();
    m_bContainerJobRequested = 0;
    return 1;
}

int CGLQUVPackStation::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || m_bPower == 0)
        return 0;
    if (m_pNextDevice != nullptr && GetContainer() != nullptr && !m_WorkList.empty())
    {
        CGLElement* pFirst = m_WorkList.front();
        CGLElement* pOffered = NextLoadToTake();
        if (pFirst != nullptr && pOffered != nullptr &&
            pFirst->GetLength() < m_pNextDevice->GetFreeRoom(this, pFirst))
        {
            // The load the take-out takes is handed over first and taken off once the next
            // device has it: one it refuses stays as it was, still asked to be taken away. Its
            // place here is the one it had before the next device placed it its own way.
            const float aPlace[3] = {pOffered->GetPositionX(), pOffered->GetPositionZ(),
                                     pOffered->GetPositionY()};
            const std::string strCode = pOffered->m_strBarCode; // the next device may rename it
            pOffered->SetParentLink(nullptr);
            if (m_pNextDevice->AddBox(pOffered) != 0)
            {
                if (std::find(m_WorkList.begin(), m_WorkList.end(), pOffered) != m_WorkList.end())
                {
                    TakeDown(pOffered, aPlace, &strCode);
                    DropPlaceholdersIfAlone();
                }
                m_bContainerJobRequested = 0; // a load has left, as by TakeNextLoad
            }
            else
                pOffered->SetParentLink(this);
        }
    }
    // The station's own part runs without the next device: a container leaves only by the rule
    // above (strictly shorter than the room), not by the station's half-length one.
    CGLElement* pNext = m_pNextDevice;
    m_pNextDevice = nullptr;
    StationStep(fDt);
    m_pNextDevice = pNext;
    return 1;
}

void CGLQUVPackStation::Serialize(CArchive& ar)
{
    CGLKarioki::Serialize(ar);
    // A newer record is refused: it may hold fields after the flag that would be read as the next
    // record's.
    const int nVer = ar.SerializeVersion(PACK_VERSION, "CGLQUVPackStation");
    m_nPackVersion = PACK_VERSION;
    ar.Field(nVer, PACK_V2_CONTAINER_JOB, m_bContainerJobRequested, 0);
}

void CGLQUVPackStation::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Color3", "Form"})
        RemovePropertyByName(list, psz);
}

void CGLQUVPackStation::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSizeAndColorDefaults(bWrite, SECTION, this);
}

void CGLQUVPackStation::ShowContextMenu()
{
    TrackElementMenu(7, 448, this);
}

void CGLQUVPackStation::Draw(CQoremuView* pView) const
{
    // A hidden one shows only while the view shows hidden elements; being selected is not
    // enough.
    if (!m_bVisible && !IsShowingHiddenElements(pView))
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bChildren)
    {
        glPushMatrix();
        glTranslatef(0.0f, m_fHeight, 0.0f);
        for (CGLElement* p : m_WorkList)
            if (p != nullptr)
                p->Draw(pView);
        glPopMatrix();
    }
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glTranslatef(0.025f * m_fLength, 0.0f, 0.0f);
        DrawBoxOnBase(0.95f * m_fLength, m_fHeight, m_fWidth, 1);
        glPopMatrix();
        SetGLColor(m_fColor2R, m_fColor2G, m_fColor2B);
        glPushMatrix();
        glTranslatef(-0.475f * m_fLength, 0.0f, 0.0f);
        DrawBoxOnBase(0.05f * m_fLength, m_fHeight, m_fWidth, 1);
        glPopMatrix();
    }
    glPopMatrix();
}

// ---- Reference points ----

void CGLQUVPackStation::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    GetShelfPoint(0.0, m_fHeight, 0.0, pX, pZ, pY);
}

void CGLQUVPackStation::GetLabelPosition2(float* pX, float* pZ, float* pY)
{
    GetSidePoint(m_nOutputDirection, m_fLength, m_fWidth, m_fHeight, pX, pZ, pY);
}

void CGLQUVPackStation::GetEndPointA(float* pX, float* pZ, float* pY)
{
    GetSidePoint(m_nInputDirection, m_fLength, m_fWidth, m_fHeight, pX, pZ, pY);
}

float CGLQUVPackStation::GetWorldPositionX(int /*nIndex*/)
{
    float x = 0, z = 0, y = 0;
    GetShelfPoint(0.0, 0.0, 0.0, &x, &z, &y);
    return x;
}

float CGLQUVPackStation::GetWorldPositionZ(int /*nIndex*/)
{
    float x = 0, z = 0, y = 0;
    GetShelfPoint(0.0, 0.0, 0.0, &x, &z, &y);
    return z;
}

float CGLQUVPackStation::GetWorldPositionY(int /*nIndex*/)
{
    float x = 0, z = 0, y = 0;
    GetShelfPoint(0.0, 0.0, 0.0, &x, &z, &y);
    return y;
}
