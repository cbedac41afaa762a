// The tray conveyor and its trays: the chain, feeding onto the entry tray, the transport step,
// the hand-over at the exit, the run reset, the archive record, the type defaults and drawing.
#include "devices/conveyors/GLConveyer2.h"

#include "devices/conveyors/GLInsertSection.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "geometry/MatrixStack.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLConveyerBlock, CGLElement, 1)
IMPLEMENT_SERIAL(CGLConveyer2, CGLConveyer, 1)

namespace
{
enum : int
{
    CONVEYER2_V3_SPEED = 3,       // older records run at 0.8 m/s
    CONVEYER2_V2_SPARE = 2,       // versions 2 to 5 hold a spare word after the waiting tray
    CONVEYER2_V4_MATRICES = 4,    // the end-point matrices
    CONVEYER2_V5_LIST_RECORD = 5, // the tray list as an object list; before, a count form
    CONVEYER2_V6 = 6,
    CONVEYER2_VERSION = CONVEYER2_V6,
};

// The most trays a chain is given: a tray length far below the conveyor's length (a damaged
// record, a typing slip) must not make millions of trays.
constexpr int kMaxTrays = 100000;
constexpr float kTrayLift = 0.026666667f; // the trays ride on the carrying surface

// How many whole spans of fSpan reach over fDistance (the ratio rounded up). A distance typed as
// a whole number of spans (2.4 m of 0.8 m trays) counts as that number: the two values are held
// as floats, whose ratio comes out a few ten-millionths off the whole number, and rounding that
// up would give the chain a tray too many.
double SpansOver(float fDistance, float fSpan)
{
    const double r = static_cast<double>(fDistance) / fSpan;
    const double rWhole = std::round(r);
    return std::fabs(r - rWhole) <= 1e-6 * std::max(1.0, rWhole) ? rWhole : std::ceil(r);
}

// The tray's colour as its element colour gives it: with the tray's alpha while the conveyor
// made it translucent.
void SetDrawColor(const CGLElement& tray, float r, float g, float b)
{
    const bool bTranslucent = (tray.m_Flags[0] & ELEMENT_FLAG_TRANSLUCENT) != 0;
    const GLfloat af[4] = {r, g, b, bTranslucent ? tray.m_fAlphaValue : 1.0f};
    tray.SetGLColor(r, g, b);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
}
} // namespace

// ---- The tray ----

CGLConveyerBlock::CGLConveyerBlock()
{
    m_nId = -1;
    m_strName.clear();
}

void CGLConveyerBlock::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    if (ar.IsStoring())
        ar << m_pHeldObject1;
    else
        ar >> m_pHeldObject1;
}

int CGLConveyerBlock::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (pChild == nullptr || nKind != 1 || nIndex != 0)
        return CGLElement::InsertChildAt(pChild, nKind, nIndex);
    return AddBox(pChild);
}

int CGLConveyerBlock::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    if (pChild == nullptr || pChild != m_pHeldObject1)
        return CGLElement::FindChildPlace(pChild, pKind, pIndex);
    *pKind = 1;
    *pIndex = 0;
    return 1;
}

void CGLConveyerBlock::ApplyColor() const
{
    CGLElement* pConveyor = m_pParentDevice;
    if (pConveyor == nullptr)
        return;
    if (pConveyor->IsSelected())
    {
        SetDrawColor(*this, 0.8f, 0.8f, 0.8f);
        return;
    }
    switch (pConveyor->GetHighlight())
    {
    case 2:
        SetDrawColor(*this, 1.0f, 1.0f, 0.0f);
        break;
    case 3:
        SetDrawColor(*this, 0.0f, 1.0f, 1.0f);
        break;
    case 4:
        SetDrawColor(*this, 1.0f, 0.0f, 1.0f);
        break;
    default:
        break;
    }
}

int CGLConveyerBlock::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr || m_pHeldObject1 != nullptr)
        return 0;
    m_pHeldObject1 = pLoad;
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0); // carried: its place is the tray's
    return 1;
}

void CGLConveyerBlock::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone->GetParentDevice() == this)
        pGone->SetParentLink(nullptr);
    m_pHeldObject1 = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

void CGLConveyerBlock::Draw(CQoremuView* pView) const
{
    if (!m_bVisible)
        return;
    glPushMatrix();
    ApplyElementPlacement(this);
    int bLoads = 1, bBody = 1;
    const int nPass = DrawElementCommon(this, pView, 0, 1, &bLoads, &bBody);
    const float fConveyorLength = m_pParentDevice ? m_pParentDevice->m_fLength : 0.0f;
    // No world position is recorded here: drawing reads the model only, and the tray's place
    // comes from its frame chain wherever it is asked for.
    // The plate is drawn filled only: with the frames-only switch on the chain shows no trays,
    // only the loads riding on them.
    if (bBody && DrawnSolid(1) != 0)
    {
        glLoadName(static_cast<GLuint>(m_pParentDevice ? m_pParentDevice->m_nId : m_nId));
        SetDrawColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyColor();
        // A tray is drawn only where it lies on the conveyor: each half of the plate while it
        // is between the ends, so the chain seems to turn under at both ends.
        const float x = GetLocalX();
        const bool bFront = x >= 0.0f && x + m_fLength <= fConveyorLength;
        const bool bRear = x >= 0.0f && x <= fConveyorLength;
        const float h = m_fHeight / 2.0f, w = m_fWidth / 2.0f;
        auto half = [&](float x0, float x1, float fEdge)
        {
            glBegin(GL_QUADS);
            glNormal3f(0.0f, 1.0f, 0.0f);
            glVertex3f(x0, h, -w);
            glVertex3f(x0, h, w);
            glVertex3f(x1, h, w);
            glVertex3f(x1, h, -w);
            glNormal3f(0.0f, -1.0f, 0.0f);
            glVertex3f(x0, -h, -w);
            glVertex3f(x1, -h, -w);
            glVertex3f(x1, -h, w);
            glVertex3f(x0, -h, w);
            glEnd();
            glDisable(GL_LIGHTING);
            glColor3f(1.0f, 1.0f, 0.0f);
            glLineWidth(1.5f);
            glBegin(GL_LINES);
            glVertex3f(fEdge, h, -w);
            glVertex3f(fEdge, h, w);
            glEnd();
            glEnable(GL_LIGHTING);
            SetDrawColor(*this, m_fColor1R, m_fColor1G, m_fColor1B);
            ApplyColor();
        };
        if (bFront)
            half(0.0f, m_fLength / 2.0f, m_fLength / 2.0f);
        if (bRear)
            half(-m_fLength / 2.0f, 0.0f, -m_fLength / 2.0f);
    }
    // A translucent tray's plate waits for the translucent pass, which draws no loads: its load
    // is drawn now, or it would not be seen at all.
    if (bLoads && (bBody || nPass == ELEMENT_PASS_HELD_BACK) && m_pHeldObject1 != nullptr)
        m_pHeldObject1->Draw(pView);
    glPopMatrix();
}

int CGLConveyerBlock::LocalToWorldFrom(CVect3f& point, CGLElement* pChild)
{
    auto* pConveyor = CachedCast<CGLConveyer2>(m_pParentDevice);
    if (pConveyor == nullptr)
        return CGLElement::LocalToWorldFrom(point, pChild);
    CMatrixStack stack;
    stack.Translate(GetLocalX(), m_fPositionZ, m_fPositionY);
    stack.Rotate(m_fRotationX, 1.0, 0.0, 0.0);
    stack.Rotate(m_fRotationZ, 0.0, 1.0, 0.0);
    stack.Rotate(m_fRotationY, 0.0, 0.0, 1.0);
    double x = 0.0, y = 0.0, z = 0.0;
    stack.TransformPoint(point.x, point.y, point.z, x, y, z);
    point = CVect3f(x, y, z);
    return pConveyor->LocalToWorldFrom(point, this);
}

void CGLConveyerBlock::GetPlacedPosition(float* pX, float* pZ, float* pY)
{
    auto* pConveyor = CachedCast<CGLConveyer2>(m_pParentDevice);
    if (pConveyor == nullptr)
    {
        CGLElement::GetPlacedPosition(pX, pZ, pY);
        return;
    }
    CVect3f p(m_fOriginX + GetLocalX(), m_fOriginZ + m_fPositionZ, m_fOriginY + m_fPositionY);
    pConveyor->LocalToWorldFrom(p, this);
    if (pX)
        *pX = static_cast<float>(p.x);
    if (pZ)
        *pZ = static_cast<float>(p.y);
    if (pY)
        *pY = static_cast<float>(p.z);
}

// ---- Construction ----

CGLConveyer2::CGLConveyer2()
{
    InitializeConveyer2();
    LoadTypeDefaults(this); // unless Ctrl is held
}

CGLConveyer2::CGLConveyer2(float x, float z, float y, const std::string& strName, int nNumber,
                           CElementDocServices* pDocument)
    : CGLConveyer2()
{
    m_nId = nNumber;
    m_strName = strName;
    SetDocument(pDocument);
    SetPosition(x, z, y);
}

CGLConveyer2::~CGLConveyer2()
{
    const bool bLive = m_pDocument != nullptr && !m_pDocument->IsClosing();
    if (bLive)
    {
        // The loads riding on the trays stay in the model, carried by nothing.
        for (CGLConveyerBlock* pTray : m_TrayList)
            if (CGLElement* pLoad = pTray->GetLoad(); pLoad && pLoad->GetParentDevice() == pTray)
                pLoad->SetParentLink(nullptr);
    }
    DeleteTrays();
    if (!bLive)
        return;
    // The insert sections go with the conveyor; each is cut loose first, so that its removal
    // does not call back into this half-destroyed conveyor.
    const std::vector<CGLInsertSectionForConveyer*> aSections = std::move(m_InsertSectionList);
    m_InsertSectionList.clear();
    CElementRegistryServices* pRegistry = RegistryOf(this);
    for (CGLInsertSectionForConveyer* p : aSections)
    {
        if (p == nullptr)
            continue;
        if (p->GetParentDevice() == this)
            p->SetParentLink(nullptr);
        if (pRegistry)
            pRegistry->RemoveElement(p, 1);
    }
}

void CGLConveyer2::DeleteTrays()
{
    m_pEntryTray = nullptr;
    m_pWaitingTray = nullptr;
    for (CGLConveyerBlock* p : m_TrayList)
        delete p;
    m_TrayList.clear();
}

void CGLConveyer2::InitializeElement()
{
    CGLConveyer::InitializeElement();
    InitializeConveyer2();
    LoadTypeDefaults(this); // read after its own values, which would otherwise overwrite them
}

void CGLConveyer2::InitializeConveyer2()
{
    m_nConveyer2Version = CONVEYER2_VERSION;
    SetSize(10.0f, 0.4f, 0.7f);
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    m_fSpeed = 0.8f;
    m_fRoomLength = m_fWidth; // the element base's room value
    m_nForm = 0;
    m_fTrayLength = 0.8f;
    m_fTrayThickness = 0.001f;
    m_fTrayWidth = m_fWidth;
    m_fTrayColorR = 0.4f;
    m_fTrayColorB = 0.9f;
    m_fTrayColorG = 0.4f;
    m_pWaitingTray = nullptr;
    m_pEntryTray = nullptr;
}

void CGLConveyer2::SetDocument(CElementDocServices* pDocument)
{
    CGLConveyer::SetDocument(pDocument);
    for (CGLConveyerBlock* p : m_TrayList)
        p->m_pDocument = pDocument;
}

// ---- The chain ----

int CGLConveyer2::GetTrayCountForLength() const
{
    if (!(m_fTrayLength > 0.0f) || !(m_fLength >= 0.0f))
        return 0;
    const double n = SpansOver(m_fLength, m_fTrayLength) + 1.0;
    return n < kMaxTrays ? static_cast<int>(n) : kMaxTrays;
}

CGLConveyerBlock* CGLConveyer2::NewTray()
{
    auto* p = new CGLConveyerBlock;
    p->m_pDocument = m_pDocument;
    p->SetParentLink(this);
    p->SetColor1(m_fTrayColorR, m_fTrayColorG, m_fTrayColorB);
    return p;
}

void CGLConveyer2::RebuildTrays()
{
    std::stable_sort(m_TrayList.begin(), m_TrayList.end(),
                     [](const CGLConveyerBlock* a, const CGLConveyerBlock* b)
                     { return a->GetLocalX() < b->GetLocalX(); });
    const std::size_t n = static_cast<std::size_t>(GetTrayCountForLength());
    while (m_TrayList.size() < n)
        m_TrayList.push_back(NewTray());
    if (m_TrayList.size() > n)
    {
        const std::size_t nSurplus = m_TrayList.size() - n;
        CElementRegistryServices* pRegistry = RegistryOf(this);
        for (std::size_t i = 0; i < nSurplus; ++i)
        {
            CGLConveyerBlock* pTray = m_TrayList[i];
            if (pTray == m_pEntryTray)
                m_pEntryTray = nullptr;
            if (pTray == m_pWaitingTray)
                m_pWaitingTray = nullptr;
            if (CGLElement* pLoad = pTray->GetLoad(); pLoad && pRegistry)
                pRegistry->RemoveElement(pLoad, 1);
            delete pTray;
        }
        m_TrayList.erase(m_TrayList.begin(), m_TrayList.begin() + static_cast<long>(nSurplus));
    }
    for (std::size_t i = 0; i < m_TrayList.size(); ++i)
    {
        CGLConveyerBlock* pTray = m_TrayList[i];
        pTray->SetLocalPosition(-m_fTrayLength + static_cast<float>(i) * m_fTrayLength, 0.0f, 0.0f);
        pTray->m_fLength = m_fTrayLength;
        pTray->m_fWidth = m_fTrayWidth;
        pTray->m_fHeight = m_fTrayThickness;
    }
}

void CGLConveyer2::GetCreatedNames(std::vector<std::string>& names)
{
    if (m_TrayList.empty())
        RebuildTrays();
    for (CGLConveyerBlock* p : m_TrayList)
        p->m_pDocument = m_pDocument;
    m_pEntryTray = nullptr;
    if (m_pDocument == nullptr || !m_InsertSectionList.empty())
        return;
    // One section every three trays from the second on, while k < Length / (4 tray lengths).
    const double dSections =
        m_fTrayLength > 0.0f && m_fLength > 0.0f
            ? std::min(SpansOver(m_fLength, 4.0f * m_fTrayLength), static_cast<double>(kMaxTrays))
            : 0.0;
    for (int k = 0; k < static_cast<int>(dSections); ++k)
    {
        int nNumber = 0;
        const std::string strName = m_pDocument->NewElementName("INSERT_SECTION_", &nNumber);
        auto* p = new CGLInsertSectionForConveyer(2.0f * m_fTrayLength - m_fLength / 2.0f +
                                                      3.0f * static_cast<float>(k) * m_fTrayLength,
                                                  0.0f, 0.5f, strName, nNumber, m_pDocument);
        p->SetParentDevice(this);
        m_pDocument->AddNewElement(p); // on the layer new elements go on, as the conveyor is
        m_InsertSectionList.push_back(p);
        names.push_back(strName);
    }
}

// ---- Feeding ----

float CGLConveyer2::EntryRoom(const CGLElement* pFrom, CGLConveyerBlock*& pEntry) const
{
    pEntry = nullptr;
    const bool bSection = std::find(m_InsertSectionList.begin(), m_InsertSectionList.end(),
                                    pFrom) != m_InsertSectionList.end();
    const float p = bSection ? pFrom->GetLocalX() + m_fLength / 2.0f : -0.5f;
    for (CGLConveyerBlock* pTray : m_TrayList)
    {
        const float x = pTray->GetLocalX() - pTray->m_fLength / 2.0f;
        if (p - 0.5f < x && x < p + 0.5f && pTray->GetLoad() == nullptr)
        {
            pEntry = pTray;
            break;
        }
    }
    if (m_pWaitingTray == nullptr && pEntry != nullptr)
        return pEntry->m_fLength;
    return 0.0f;
}

float CGLConveyer2::GetFreeRoom(CGLElement* pFrom, CGLElement* /*pLoad*/)
{
    if (pFrom == nullptr)
        return 0.0f;
    CGLConveyerBlock* pEntry = nullptr;
    const float fRoom = EntryRoom(pFrom, pEntry);
    m_pEntryTray = pEntry;
    return fRoom;
}

float CGLConveyer2::PeekFreeRoom(const CGLElement* pFrom) const
{
    // The entry tray found as the question finds it, not kept.
    CGLConveyerBlock* pEntry = nullptr;
    return pFrom != nullptr ? EntryRoom(pFrom, pEntry) : 0.0f;
}

int CGLConveyer2::PlaceLoadOnEntryTray(CGLElement* /*pAsker*/, CGLElement* pLoad)
{
    if (m_pEntryTray == nullptr || pLoad == nullptr)
        return 0;
    // Its height and side place on the feeding element mean nothing on the tray: it rides on
    // the tray's middle.
    pLoad->SetLocalPosition(0.0f, 0.0f, 0.0f);
    pLoad->SetFloor(GetFloor());
    if (!m_pEntryTray->AddBox(pLoad))
        return 0;
    m_pEntryTray = nullptr;
    return 1;
}

int CGLConveyer2::AddBox(CGLElement* pLoad)
{
    return PlaceLoadOnEntryTray(nullptr, pLoad);
}

// ---- The step ----

int CGLConveyer2::LocalToWorldFrom(CVect3f& point, CGLElement* pChild)
{
    // Its trays are the children it holds as their parent: no walk over the chain.
    if (pChild == nullptr || pChild->GetParentDevice() != this ||
        CachedCast<CGLConveyerBlock>(pChild) == nullptr)
        return CGLConveyer::LocalToWorldFrom(point, pChild);
    point = CVect3f(point.x + m_fTrayLength / 2.0 - m_fLength / 2.0,
                    point.y + m_fHeight + kTrayLift, point.z);
    return CGLConveyer::LocalToWorldFrom(point, nullptr);
}

void CGLConveyer2::UpdateEndPoints(CQoremuView* pView)
{
    CGLConveyer::UpdateEndPoints(pView);
    const double h = m_fLength / 2.0;
    LocalToWorldPoint(-h, m_fHeight, 0.0, m_fInputPointX, m_fInputPointZ, m_fInputPointY);
    LocalToWorldPoint(h, m_fHeight, 0.0, m_fOutputPointX, m_fOutputPointZ, m_fOutputPointY);
    LocalToWorldPoint(0.0, 0.0, 0.0, m_fInputTurnX, m_fInputTurnZ, m_fInputTurnY);
}

bool CGLConveyer2::CanReleaseWaitingTray()
{
    if (m_pNextDevice == nullptr)
        return false;
    CGLElement* pLoad = m_pWaitingTray ? m_pWaitingTray->GetLoad() : nullptr;
    if (pLoad == nullptr)
        return true;
    return pLoad->m_fLength / 2.0f < m_pNextDevice->GetFreeRoom(this, m_pWaitingTray);
}

bool CGLConveyer2::HandOverTrayLoad(CGLElement* pObject)
{
    auto* pTray = dynamic_cast<CGLConveyerBlock*>(pObject);
    if (pTray == nullptr || m_pNextDevice == nullptr)
        return false;
    CGLElement* pLoad = pTray->GetLoad();
    if (pLoad == nullptr)
        return true;
    pTray->m_pDocument = m_pDocument;
    if (!(pLoad->m_fLength / 2.0f < m_pNextDevice->GetFreeRoom(this, pTray)))
        return false;
    pTray->SetLocalRotationY(0.0f); // the load goes on turned as it rode
    // A refused load stays on its tray and travels on with the chain.
    if (m_pNextDevice->AddBox(pLoad))
        pTray->OnElementDeleted(pLoad);
    return true;
}

int CGLConveyer2::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, nullptr) == 0)
        return 0;
    if (m_pWaitingTray != nullptr)
    {
        const bool bEmptyAtEnd =
            m_pWaitingTray->GetLocalX() + m_pWaitingTray->m_fLength >= m_fLength &&
            m_pWaitingTray->GetLoad() == nullptr;
        if (!bEmptyAtEnd && !CanReleaseWaitingTray())
            return 0;
        m_pWaitingTray = nullptr;
    }
    CGLConveyer::TransferStep(fDt, nFlag, pOrigin);
    const float T = GetChainLength();
    if (!(T > 0.0f))
        return 1;
    float d = fDt * m_fSpeed;
    if (d > T)
    {
        d = std::fmod(d, T);
        if (d == 0.0f)
            d = T; // whole turns come down to one, as when taken off one at a time
    }
    const float L = m_fLength;
    for (CGLConveyerBlock* pTray : m_TrayList)
    {
        if (pTray->GetLocalX() >= L)
            pTray->SetLocalX(pTray->GetLocalX() - T);
        pTray->SetLocalX(pTray->GetLocalX() + d);
        if (pTray->GetLocalX() + pTray->m_fLength < L || m_pWaitingTray != nullptr)
            continue;
        CGLElement* pLoad = pTray->GetLoad();
        if (pLoad == nullptr)
        {
            pTray->SetLocalX(pTray->GetLocalX() - T);
            continue;
        }
        if (m_pNextDevice == nullptr ||
            !(m_pNextDevice->GetFreeRoom(this, pLoad) > pLoad->m_fLength / 2.0f))
        {
            m_pWaitingTray = pTray;
            continue;
        }
        if (pTray->GetLocalX() + pTray->m_fLength / 2.0f >= L && !HandOverTrayLoad(pTray))
            m_pWaitingTray = pTray;
    }
    return 1;
}

void CGLConveyer2::UpdateLoads()
{
    for (CGLConveyerBlock* pTray : m_TrayList)
        if (CGLElement* pLoad = pTray->GetLoad())
            pLoad->MarkStepDone();
}

int CGLConveyer2::ResetForRun()
{
    CElementRegistryServices* pRegistry = RegistryOf(this);
    for (std::size_t i = 0; i < m_TrayList.size(); ++i)
    {
        CGLConveyerBlock* pTray = m_TrayList[i];
        if (CGLElement* pLoad = pTray->GetLoad())
        {
            pTray->OnElementDeleted(pLoad);
            if (pRegistry)
                pRegistry->RemoveElement(pLoad, 1);
        }
        pTray->SetLocalX(-m_fTrayLength + static_cast<float>(i) * m_fTrayLength);
    }
    for (CGLInsertSectionForConveyer* p : m_InsertSectionList)
        if (p)
            p->ResetForRun();
    m_pWaitingTray = nullptr;
    m_pEntryTray = nullptr;
    return 1;
}

// ---- Children, deletion and appearance ----

int CGLConveyer2::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    auto* pSection = dynamic_cast<CGLInsertSectionForConveyer*>(pChild);
    if (pSection == nullptr || nKind != 2)
        return CGLConveyer::InsertChildAt(pChild, nKind, nIndex);
    // Already held (a section whose relations an undo swaps back never left): not held twice.
    if (std::find(m_InsertSectionList.begin(), m_InsertSectionList.end(), pSection) !=
        m_InsertSectionList.end())
        return 0;
    const auto n = static_cast<int>(m_InsertSectionList.size());
    m_InsertSectionList.insert(m_InsertSectionList.begin() + std::clamp(nIndex, 0, n), pSection);
    pSection->SetParentDevice(this);
    return 1;
}

int CGLConveyer2::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    const auto it = std::find(m_InsertSectionList.begin(), m_InsertSectionList.end(), pChild);
    if (pChild == nullptr || it == m_InsertSectionList.end())
        return CGLConveyer::FindChildPlace(pChild, pKind, pIndex);
    *pKind = 2;
    *pIndex = static_cast<int>(it - m_InsertSectionList.begin());
    return 1;
}

void CGLConveyer2::DeleteHeldObjects()
{
    // The conveyor's share as well: parts placed on it go with it, not left standing on nothing.
    CGLConveyer::DeleteHeldObjects();
    if (m_pDocument == nullptr)
        return;
    // Each section goes as a deleted element does: with what it holds (a camera placed on it).
    for (CGLInsertSectionForConveyer* p : m_InsertSectionList)
        SelectHeldForDeletion(p);
    for (CGLConveyerBlock* pTray : m_TrayList)
        pTray->DeleteHeldObjects();
}

void CGLConveyer2::OnElementDeleted(CGLElement* pGone)
{
    CGLConveyer::OnElementDeleted(pGone);
    if (pGone == nullptr)
        return;
    std::erase(m_InsertSectionList, pGone);
    for (auto it = m_TrayList.begin(); it != m_TrayList.end(); ++it)
    {
        if (*it != pGone)
            continue;
        if (m_pEntryTray == pGone)
            m_pEntryTray = nullptr;
        if (m_pWaitingTray == pGone)
            m_pWaitingTray = nullptr;
        m_TrayList.erase(it);
        break;
    }
}

void CGLConveyer2::SetTranslucency(int bOn, float fAlpha)
{
    CGLConveyer::SetTranslucency(bOn, fAlpha);
    for (CGLConveyerBlock* p : m_TrayList)
        p->SetTranslucency(bOn, fAlpha);
}

void CGLConveyer2::SetAlphaValue(float fValue)
{
    CGLConveyer::SetAlphaValue(fValue);
    for (CGLConveyerBlock* p : m_TrayList)
        p->SetAlphaValue(fValue);
}

// ---- Archive ----

void CGLConveyer2::Serialize(CArchive& ar)
{
    CGLConveyer::Serialize(ar);
    const int nVer = ar.SerializeVersion(CONVEYER2_VERSION, "CGLConveyer2");
    ar.Field(m_fTrayLength);
    ar.Field(m_fTrayThickness);
    ar.Field(m_fTrayWidth);
    ar.Field(m_fTrayColorR);
    ar.Field(m_fTrayColorB);
    ar.Field(m_fTrayColorG);
    if (ar.IsStoring())
        ar << m_pWaitingTray;
    else
        ar >> m_pWaitingTray;
    ar.Dropped<std::int32_t>(nVer, CONVEYER2_V2_SPARE, CONVEYER2_V6);
    if (nVer >= CONVEYER2_V4_MATRICES)
        m_EndPointMatrices.Serialize(ar);
    if (ar.IsStoring())
    {
        ar.WriteObjectList(m_TrayList);
        ar.WriteObjectList(m_InsertSectionList);
        m_nConveyer2Version = CONVEYER2_VERSION;
        return;
    }
    // The trays it had go; the waiting tray just read is one of those that follow.
    CGLConveyerBlock* const pWaiting = m_pWaitingTray;
    DeleteTrays();
    m_pWaitingTray = pWaiting;
    std::vector<CGLConveyerBlock*> aRead;
    if (nVer >= CONVEYER2_V5_LIST_RECORD)
    {
        ar.ReadObjectList(aRead);
    }
    else
    {
        std::int32_t nCount = 0;
        ar >> nCount;
        if (nCount < 0)
            throw CArchiveException(CArchiveException::badIndex,
                                    "The model file is damaged: a tray conveyor's tray count is "
                                    "negative.");
        ar.CheckCount(static_cast<std::uint32_t>(nCount), 2);
        for (std::int32_t i = 0; i < nCount; ++i)
        {
            CGLConveyerBlock* p = nullptr;
            ar >> p;
            aRead.push_back(p);
        }
        for (CGLConveyerBlock* p : aRead)
            if (p != nullptr)
                p->Serialize(ar);
    }
    // The trays are the conveyor's own: claimed here, so that the model's reader leaves them
    // to it (an element listed twice is damage, refused by the claim).
    for (CGLConveyerBlock* p : aRead)
    {
        if (p == nullptr)
            continue;
        ar.ClaimAsReader(p);
        p->SetParentLink(this);
        m_TrayList.push_back(p);
    }
    if (std::find(m_TrayList.begin(), m_TrayList.end(), m_pWaitingTray) == m_TrayList.end())
        m_pWaitingTray = nullptr;
    m_InsertSectionList.clear();
    ar.ReadObjectList(m_InsertSectionList);
    std::erase(m_InsertSectionList, nullptr);
    if (nVer < CONVEYER2_V3_SPEED)
        m_fSpeed = 0.8f;
    m_pEntryTray = nullptr;
    m_nConveyer2Version = CONVEYER2_VERSION;
}

// ---- Properties and type defaults ----

void CGLConveyer2::AddClassProperties(CPropertyList& list)
{
    using C = CGLConveyer;
    using E = CGLElement;
    using T = CGLConveyer2;
    CGLConveyer::AddClassProperties(list);
    AddBoolProperty(list, "Legs", &C::GetLegs, &C::SetLegs);
    AddSpeedProperty(list, "Speed", &E::GetConveyerSpeed, &E::SetConveyerSpeed);
    AddFloatProperty(list, "LengthOfTray", &T::GetTrayLength, &T::SetTrayLength);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "InputRotation", &C::GetInputRotation, &C::SetInputRotation);
    AddBoolProperty(list, "LogChildElementCount", &C::GetLogChildElementCount,
                    &C::SetLogChildElementCount);
}

void CGLConveyer2::GetStandardProperties(CPropertyList& list)
{
    using C = CGLConveyer;
    using E = CGLElement;
    using T = CGLConveyer2;
    BuildStandardProperties(list);
    RemovePropertyByName(list, "Dimention");
    RemovePropertyByName(list, "BarCode");
    RemovePropertyByName(list, "Color3");
    CPropertyList& size = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(size, "Length", &E::GetLength, &E::SetLength);
    AddLengthProperty(size, "Length_2", &T::GetTrayLength, &T::SetTrayLength);
    AddLengthProperty(size, "Height", &E::GetHeight, &E::SetHeight);
    AddLengthProperty(size, "Width", &E::GetWidth, &E::SetWidth);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "Legs", &C::GetLegs, &C::SetLegs);
}

void CGLConveyer2::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "Conveyer2",
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f)
        {
            ReadProfile(s, f);
            OnParametersChanged();
        });
}

void CGLConveyer2::OnParametersChanged()
{
    CGLConveyer::OnParametersChanged();
    m_fTrayWidth = m_fWidth;
    RebuildTrays();
}

void CGLConveyer2::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileSpeed(strSection, strFile, "Speed", GetConveyerSpeed());
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileFloat(strSection, strFile, "BlockLength", m_fTrayLength);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
    WriteProfileBool(strSection, strFile, "Arrow", m_nShowMark1 != 0);
    WriteProfileBool(strSection, strFile, "Legs", m_bLegs != 0);
}

void CGLConveyer2::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using C = CGLConveyer;
    using E = CGLElement;
    using T = CGLConveyer2;
    SyncProfileSpeed(strSection, strFile, "Speed", static_cast<E*>(this), &E::GetConveyerSpeed,
                     &E::SetConveyerSpeed);
    SyncProfileFloat(strSection, strFile, "Length", static_cast<E*>(this), &E::GetLength,
                     &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", static_cast<E*>(this), &E::GetHeight,
                     &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", static_cast<E*>(this), &E::GetWidth,
                     &E::SetWidth);
    SyncProfileFloat(strSection, strFile, "BlockLength", this, &T::GetTrayLength,
                     &T::SetTrayLength);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", static_cast<E*>(this), &E::GetForm, &E::SetForm);
    SyncProfileBool(strSection, strFile, "Arrow", static_cast<E*>(this), &E::SetShowMark1, true);
    SyncProfileBool(strSection, strFile, "Legs", this, &C::SetLegs, true);
}

// ---- Drawing ----

void CGLConveyer2::Draw(CQoremuView* pView) const
{
    CGLConveyer::Draw(pView);
    glPushMatrix();
    ApplyElementPlacement(this);
    // The base drew the element's extras already; only the pass's two answers are wanted here.
    int bLoads = 1, bBody = 1;
    GetElementDrawPass(this, pView, &bLoads, &bBody);
    if (!bLoads && !bBody)
    {
        glPopMatrix();
        return;
    }
    if (bLoads)
        for (CGLInsertSectionForConveyer* p : m_InsertSectionList)
        {
            glPushMatrix();
            p->Draw(pView);
            glPopMatrix();
        }
    glLoadName(static_cast<GLuint>(m_nId));
    glPushMatrix();
    glTranslatef(m_fTrayLength / 2.0f - m_fLength / 2.0f, m_fHeight + kTrayLift, 0.0f);
    for (CGLConveyerBlock* p : m_TrayList)
    {
        glPushMatrix();
        p->Draw(pView);
        glPopMatrix();
    }
    glPopMatrix();
    glLineWidth(1.0f);
    glPopMatrix();
}

void CGLConveyer2::ShowContextMenu()
{
    TrackElementMenu(5, 433, this);
}

int CGLConveyer2::GetPropertyPageTexts(std::vector<std::string>& texts)
{
    return ReadMenuTextsIntoRecord(5, texts, 433) ? 1 : 0;
}

namespace
{
constexpr int kTrayLengthParameter = 9;
}

float CGLConveyer2::GetDimensionOffset(int nKind, int bUpper)
{
    if (nKind == kTrayLengthParameter)
        return bUpper ? 0.25f * m_fLength : 0.1f * m_fLength;
    if (nKind >= 1 && nKind <= 3)
        return bUpper ? (nKind == 3 ? 10.0f : 50.0f) : 0.1f;
    return CGLConveyer::GetDimensionOffset(nKind, bUpper);
}

float CGLConveyer2::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    if (nKind != kTrayLengthParameter || (bWrite != 0 && bWrite != 1))
        return CGLConveyer::GetDimensionOffset2(bWrite, nKind, fValue);
    if (bWrite == 0)
        return m_fTrayLength;
    SetTrayLength(fValue);
    return 0.0f;
}
