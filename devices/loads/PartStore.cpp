/*
 * Piles loads on a plate inside a cage, side by side in rows along the length, rows across the
 * width, then layer on layer. AddBox moves a cursor (next position and the room left in row, width
 * and height) and Place puts the load there, makes the store its parent and lists it in
 * m_WorkList. The cursor depends on the store's sizes, so ResetForRun must run after these change;
 * it also removes the stored loads. Reference points are worked out anew from the store's
 * placement whenever they are asked for. The archive keeps the cursor, while the type defaults
 * keep only limit, sizes and colours.
 */
#include "devices/loads/PartStore.h"

#include "devices/loads/LoadShapes.h"
#include "devices/loads/Pallet.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLPartStore, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    // Serialize tests these numbers to know which fields an archive holds. A new field needs a new
    // number at the end, with STORE_VERSION moved to it, or older archives would be read out of
    // step.
    STORE_V1 = 1,
    STORE_V2_COLOR2 = 2, // the cage colour is the element's own
    STORE_V3_STOP = 3,   // + job-request group and stop count
    STORE_V4_POINT = 4,  // + the store point
    STORE_VERSION = STORE_V4_POINT,
};
const char* const PART_STORE_SECTION = "PartStore";
} // namespace

CGLPartStore::CGLPartStore()
{
    CGLPartStore::InitializeElement();
}

CGLPartStore::~CGLPartStore()
{
    // With no document, or one that is closing, neither the loads nor the parent are told
    // anything.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    RemoveStoredLoads(false);
    if (m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLPartStore::InitializeElement()
{
    // These values come before LoadTypeDefaults, or they would overwrite the saved ones.
    m_nVersion = STORE_VERSION;
    m_bLimit = 0;
    m_nStopCount = 0;
    m_strJobRequestGroup.clear();
    m_fLength = 1.0f;
    m_fWidth = 1.0f;
    m_fHeight = 1.7f;
    SetColor1(0.5f, 0.7f, 0.5f);
    SetColor2(0.3f, 0.4f, 0.5f);
    LoadTypeDefaults(this);
    ResetForRun(); // the pile starts from the sizes the saved defaults give the store
}

// ---- Taking loads ----

int CGLPartStore::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    // The first load of an empty store gets the full length and width as room, which replaces the
    // slightly smaller values ResetForRun leaves.
    if (m_WorkList.empty())
    {
        m_fRowRoom = m_fLength;
        m_fWidthRoom = m_fWidth;
    }
    // A pallet counts with a tenth of its height, so it adds little to the layer it lies in.
    const float h =
        pLoad->IsKindOf(RUNTIME_CLASS(CGLPallet)) ? pLoad->GetHeight() / 10.0f : pLoad->GetHeight();
    const float len = pLoad->GetLength(), wid = pLoad->GetWidth();
    const float need = len + 0.02f;
    // The load and its gap must be strictly shorter than the room left. With length 1.0 and boxes
    // of 0.3, need is 0.32 and the room goes 1.0, 0.68, 0.36, 0.04: three boxes fit and the fourth
    // starts a new row.
    if (need < m_fRowRoom)
    {
        Place(pLoad, len, wid, h);
        return 1;
    }
    // The widest load of the finished row decides how far the next row moves on, so m_fRowWidth is
    // used here before it is cleared.
    m_fRowY += m_fRowWidth + 0.02f;
    m_fRowRoom = m_fLength;
    m_fWidthRoom -= m_fRowWidth;
    m_fRowWidth = 0.0f;
    m_fNextX = m_fLength / 30.0f;
    if (wid + 0.02f < m_fWidthRoom)
    {
        Place(pLoad, len, wid, h);
        return 1;
    }
    // No width is left either, so the cursor returns to the first corner, one layer up. The
    // tallest load of the finished layer sets the step.
    m_fNextX = m_fLength / 30.0f;
    m_fRowY = m_fWidth / 30.0f;
    m_fRowRoom = m_fLength;
    m_fWidthRoom = m_fWidth;
    m_fLayerZ += m_fLayerHeight;
    m_fHeightRoom -= m_fLayerHeight;
    m_fLayerHeight = 0.0f;
    // Without the limit the pile may grow past the store's height. With it, at height 1.7 and
    // boxes of 0.2, the eighth layer still has 0.3 of room, but a ninth has 0.1 and is refused.
    if (!(h < m_fHeightRoom) && m_bLimit)
    {
        m_fRoomLength = -1.0f; // callers that ask for room stop offering
        return 0;
    }
    Place(pLoad, len, wid, h);
    return 1;
}

void CGLPartStore::Place(CGLElement* pLoad, float fLength, float fWidth, float fHeight)
{
    const float need = fLength + 0.02f;
    // The local position is the middle of the load's base, hence the half length and half width
    // added to the cursor's corner.
    pLoad->SetLocalPosition(m_fNextX + fLength / 2.0f, m_fLayerZ, m_fRowY + fWidth / 2.0f);
    m_fNextX += need;
    m_fRowRoom -= need;
    m_fRowWidth = std::fmax(m_fRowWidth, fWidth);
    m_fLayerHeight = std::fmax(m_fLayerHeight, fHeight);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    m_WorkList.push_back(pLoad);
    SignalFlowControllers1(this);
    // The load is already listed, so a stop count of 5 stops the run with the fifth load. Zero
    // turns the stop off.
    if (m_nStopCount > 0 && static_cast<int>(m_WorkList.size()) >= m_nStopCount)
    {
        SetSelected(1);
        if (m_pDocument != nullptr)
            m_pDocument->StopSimulation(1, 0); // the current step runs to its end
    }
}

void CGLPartStore::RemoveStoredLoads(bool bLater)
{
    // The loop runs over a copy and the list is emptied first, because OnElementDeleted erases
    // from m_WorkList and could otherwise change it during the loop.
    const CElementList aLoads = m_WorkList;
    m_WorkList.clear();
    for (CGLElement* p : aLoads)
    {
        if (p == nullptr)
            continue;
        // A load that has meanwhile gone to another parent keeps that link.
        if (p->GetParentDevice() == this)
            p->SetParentLink(nullptr); // the store is letting go of it already
        if (m_pDocument == nullptr)
            continue;
        if (bLater)
            m_pDocument->RemoveElementLater(p);
        else
        {
            p->SetLock(0);
            m_pDocument->RemoveElement(p, 0);
        }
    }
}

int CGLPartStore::ResetForRun()
{
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    // During a run the loads are handed to RemoveElementLater; otherwise they are removed at once.
    RemoveStoredLoads(pDoc != nullptr && pDoc->IsRunning());
    m_fLayerZ = 0.0f;
    m_fHeightRoom = m_fHeight;
    // Undoes the -1 that a refused load leaves, so that the store offers room again.
    m_fRoomLength = 10.0f;
    m_fNextX = m_fLength / 30.0f;
    m_fRowY = m_fWidth / 30.0f;
    m_fRowRoom = m_fLength - m_fLength / 30.0f;
    m_fWidthRoom = m_fWidth - m_fWidth / 30.0f;
    m_fRowWidth = 0.0f;
    m_fLayerHeight = 0.0f;
    UpdatePoints();
    return 1;
}

void CGLPartStore::OnElementDeleted(CGLElement* pGone)
{
    // Only the list entry goes: the cursor stays, so the place of the load is not filled again.
    std::erase(m_WorkList, pGone);
    CGLElement::OnElementDeleted(pGone);
}

// ---- Points ----

void CGLPartStore::UpdatePoints()
{
    // In the frame the store stands in, its turns and holders included.
    auto world = [&](float* pOut, double lx, double ly)
    {
        SourcePointToWorld(this, static_cast<float>(lx), 0.0f, static_cast<float>(ly), &pOut[0],
                           &pOut[1], &pOut[2]);
    };
    // Each point is stored as x, height, y. For a store of 1 by 1 the label lies at (0.5, 0.5) on
    // the floor and the approach point at (0.5, 1.3), 0.3 outside the side at full width.
    world(m_aPoints[0], m_fLength / 2.0, m_fWidth / 2.0);
    world(m_aPoints[1], m_fLength / 2.0, m_fWidth + 0.3);
    world(m_StorePoint, 0.0, m_fLength / 2.0 + 0.4);
}

void CGLPartStore::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    UpdatePoints();
    if (pX)
        *pX = m_aPoints[0][0];
    if (pZ)
        *pZ = m_aPoints[0][1];
    if (pY)
        *pY = m_aPoints[0][2];
}

void CGLPartStore::GetBoxMin(float* pX, float* pZ, float* pY)
{
    UpdatePoints();
    if (pX)
        *pX = m_aPoints[1][0];
    if (pZ)
        *pZ = m_aPoints[1][1];
    if (pY)
        *pY = m_aPoints[1][2];
}

void CGLPartStore::GetBoxMax(float* pX, float* pZ, float* pY)
{
    // Loads are fetched where they are brought: both points are the same.
    GetBoxMin(pX, pZ, pY);
}

void CGLPartStore::GetStorePoint(float* pX, float* pZ, float* pY)
{
    UpdatePoints(); // where the store stands now, as the other points
    if (pX)
        *pX = m_StorePoint[0];
    if (pZ)
        *pZ = m_StorePoint[1];
    if (pY)
        *pY = m_StorePoint[2];
}

void CGLPartStore::ShowContextMenu()
{
    TrackElementMenu(9, 459, this);
}

// ---- Archive, properties and type defaults ----

void CGLPartStore::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(STORE_VERSION, "CGLPartStore");
    // A version below 1 is passed on as one above the newest, so it meets the same check as an
    // archive that is too new.
    if (nVer < STORE_V1)
        CArchive::CheckVersion(STORE_VERSION + 1, STORE_VERSION, "CGLPartStore");
    ar.Field<std::int32_t>(m_bLimit);
    // The cursor is archived so that a loaded store goes on piling where it stopped. The order of
    // the fields is the format and must not change.
    for (float* pf : {&m_fNextX, &m_fLayerZ, &m_fRowY, &m_fRowRoom, &m_fHeightRoom, &m_fWidthRoom,
                      &m_fRowWidth, &m_fLayerHeight})
        ar.Field(*pf);
    if (!ar.IsStoring() && nVer < STORE_V2_COLOR2)
        SetColor2(0.3f, 0.4f, 0.5f);
    ar.Field(nVer, STORE_V3_STOP, m_strJobRequestGroup);
    ar.Field<std::int32_t>(nVer, STORE_V3_STOP, m_nStopCount);
    // The stored value lasts only until the next UpdatePoints, which computes the point again.
    for (float& f : m_StorePoint)
        ar.Field(nVer, STORE_V4_POINT, f);
    if (!ar.IsStoring())
        m_pDocument = ar.m_pElementDocument;
}

void CGLPartStore::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    RemovePowerProperty(list);
    AddBoolProperty(list, "Limit", &CGLPartStore::GetLimit, &CGLPartStore::SetLimit);
}

void CGLPartStore::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    for (const char* psz : {"Color3", "Speed", "BarCode", "Power", "Form"})
        RemovePropertyByName(list, psz);
    AddBoolProperty(list, "Limit", &CGLPartStore::GetLimit, &CGLPartStore::SetLimit);
}

void CGLPartStore::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileBool(strSection, strFile, "Limit", m_bLimit != 0);
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
}

void CGLPartStore::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using S = CGLPartStore;
    using E = CGLElement;
    // The keys must match those of WriteProfile. The setters change sizes but not the cursor,
    // which is why InitializeElement resets the store afterwards.
    SyncProfileBool(strSection, strFile, "Limit", this, &S::SetLimit, m_bLimit != 0);
    SyncProfileFloat(strSection, strFile, "Length", this, &E::GetLength, &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", this, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", this, &E::GetWidth, &E::SetWidth);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
}

void CGLPartStore::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, PART_STORE_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

// ---- Drawing ----

void CGLPartStore::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    glLoadName(static_cast<GLuint>(m_nId));
    const float L = m_fLength, H = m_fHeight, W = m_fWidth;
    if (bChildren)
    {
        glPushMatrix();
        // Lifts the loads above the plate, in the drawing only: at height 1.7 they start at 0.085,
        // while the plate is 0.0425 thick.
        glTranslatef(0.0f, H * 0.05f, 0.0f);
        for (CGLElement* p : m_WorkList)
            if (p != nullptr)
                p->Draw(pView);
        glPopMatrix();
    }
    if (bShape)
    {
        ApplyElementColor(this, m_fColor1R, m_fColor1G, m_fColor1B);
        glPushMatrix();
        glTranslatef(L / 2.0f, 0.0f, W / 2.0f);
        DrawBoxOnBase(L, H * 0.025f, W, 1); // the plate
        glPopMatrix();
        ApplyElementColor(this, m_fColor2R, m_fColor2G, m_fColor2B);
        const float fPostL = L * 0.02f, fPostW = W * 0.02f, fRail = H * 0.02f;
        // Takes a corner and sizes; the half sizes are added because DrawBoxOnBase draws around
        // the middle of the base.
        auto box = [](float x, float z, float y, float sx, float sz, float sy)
        {
            glPushMatrix();
            glTranslatef(x + sx / 2.0f, z, y + sy / 2.0f);
            DrawBoxOnBase(sx, sz, sy, 1);
            glPopMatrix();
        };
        // Six posts stand a fifth of the side apart, from 0 to the full length or width. The side
        // at full width gets none but the end posts and stays open towards the approach point.
        for (int i = 0; i < 6; ++i)
        {
            box(L * 0.2f * static_cast<float>(i) - fPostL / 2.0f, 0.0f, 0.0f, fPostL, H + 0.01f,
                fPostW); // side Y = 0
            for (float x : {0.0f, L - fPostL})
                box(x, 0.0f, W * 0.2f * static_cast<float>(i) - fPostW / 2.0f, fPostL, H + 0.01f,
                    fPostW); // the two ends
        }
        // Eight rails divide the height into seven equal steps, the last one at full height.
        for (int i = 0; i < 8; ++i)
        {
            const float z = H / 7.0f * static_cast<float>(i);
            box(0.0f, z, 0.0f, L, fRail, fPostW);
            for (float x : {0.0f, L - fPostL})
                box(x, z, 0.0f, fPostL, fRail, W);
        }
    }
    glPopMatrix();
}
