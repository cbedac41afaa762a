// The cage station: its sections and cage, stacking and releasing loads, its room answer, its
// step, its record and its drawing.
#include "devices/conveyors/GLCageStation2.h"

#include "control/CageSections.h"
#include "customer/TobrelPallet.h"
#include "devices/loads/TobrelBox.h"
#include "document/QoremuDoc.h"
#include "elements/CachedCast.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/GLSolids.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <GL/gl.h>
#include <memory>
#include <utility>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLCageStation2, CGLElement, 1)

namespace
{
enum : int
{
    STATION_V2_FULL = 2,
    STATION_V3_PALLET_FORM = 3,
    STATION_VERSION = STATION_V3_PALLET_FORM,
};
constexpr float kRoom = 10.0f;
} // namespace

CGLCageStation2::CGLCageStation2()
{
    InitializeStation();
}

CGLCageStation2::CGLCageStation2(float x, float z, float y, const std::string& strName, int nNumber,
                                 CElementDocServices* pDocument)
    : CGLCageStation2()
{
    SetPosition(x, z, y);
    m_strName = strName;
    m_nId = nNumber;
    m_pDocument = pDocument;
}

CGLCageStation2::~CGLCageStation2()
{
    FreeInstructions();
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // The cage and the sections go with the station. Each is cut loose first, so that its
    // removal does not call back into this half-destroyed station.
    CGLElement* aOwned[] = {GetCage(), m_pInputSection, m_pOutputSection};
    m_pHeldObject1 = nullptr;
    m_pInputSection = nullptr;
    m_pOutputSection = nullptr;
    CElementRegistryServices* pRegistry = RegistryOf(this);
    for (CGLElement* p : aOwned)
    {
        if (p == nullptr)
            continue;
        if (p->GetParentDevice() == this)
            p->SetParentLink(nullptr);
        if (pRegistry)
            pRegistry->RemoveElement(p, 1);
    }
}

CGLElement* CGLCageStation2::Create()
{
    ShowMessageBox("Create() not implemented!", MB_OK);
    return nullptr;
}

void CGLCageStation2::FreeInstructions()
{
    for (CMessage* p : m_InstructionList)
        delete p;
    m_InstructionList.clear();
}

void CGLCageStation2::InitializeElement()
{
    // The station's own sizes, colours and count only: name, place and the rest stay. The
    // sections and the cage are kept, as they are owned and in the document.
    InitializeStation();
}

void CGLCageStation2::InitializeStation()
{
    m_fLength = 1.2f;
    m_fWidth = 1.2f;
    m_fHeight = 0.05f;
    SetColor1(0.6f, 0.6f, 0.5f);
    SetColor2(0.6f, 0.5f, 0.6f);
    SetColor3(0.5f, 0.6f, 0.6f);
    m_nLoadCount = 0;
    m_bFull = 0;
}

// ---- Sub-elements ----

CGLElement* CGLCageStation2::GetControlConnectText(const std::string& strName)
{
    if (m_pInputSection != nullptr && m_pInputSection->GetName() == strName)
        return m_pInputSection;
    if (m_pOutputSection != nullptr && m_pOutputSection->GetName() == strName)
        return m_pOutputSection;
    return nullptr;
}

void CGLCageStation2::GetCreatedNames(std::vector<std::string>& names)
{
    if (m_pDocument == nullptr || m_pInputSection != nullptr)
        return;
    auto add = [&](CGLElement* p)
    {
        // Placed as new, the parts join the layer the station is being placed on.
        if (CQoremuDoc* pDoc = DocumentOf(m_pDocument))
            pDoc->AddNewElement(p);
        else
            m_pDocument->AddElement(p);
        names.push_back(p->m_strName);
    };
    auto sizeSection = [&](CGLElement* p, float r, float g, float b)
    {
        p->SetLength(0.2f * m_fLength);
        p->SetWidth(m_fWidth);
        p->SetHeight(m_fHeight);
        p->SetColor1(r, g, b);
    };
    // The sections are made as a cage station makes its own: their entry offset and the move
    // in the station's frame come with them.
    int nNumber = 0;
    std::string strName = m_pDocument->NewElementName("CAGE2_INPUT_", &nNumber);
    m_pInputSection =
        new CGLCageInput(-0.4f * m_fLength, 0.0f, 0.0f, strName, nNumber, m_pDocument, this);
    sizeSection(m_pInputSection, m_fColor2R, m_fColor2G, m_fColor2B);
    add(m_pInputSection);
    strName = m_pDocument->NewElementName("CAGE2_OUTPUT_", &nNumber);
    m_pOutputSection =
        new CGLCageOutput(0.4f * m_fLength, 0.0f, 0.0f, strName, nNumber, m_pDocument, this);
    sizeSection(m_pOutputSection, m_fColor3R, m_fColor3G, m_fColor3B);
    add(m_pOutputSection);
    auto* pCage = new CTobrelPallet;
    pCage->SetLength(0.6f * m_fLength);
    pCage->SetWidth(0.6f * m_fWidth);
    pCage->SetHeight(0.4f * m_fLength);
    pCage->SetColor1(m_fPalletColor[0], m_fPalletColor[1], m_fPalletColor[2]);
    pCage->m_strName = m_pDocument->NewElementName("CAGE2_PALLET_", &nNumber);
    pCage->m_nId = nNumber;
    pCage->m_pDocument = m_pDocument;
    pCage->SetParentDevice(this);
    pCage->SetLocalPosition(0.0f, 0.0f, 0.0f);
    add(pCage);
    const int nWay = m_nNyukoFunction;
    m_nNyukoFunction = 0;
    AddBox(pCage);
    m_nNyukoFunction = nWay;
    pCage->SetForm(5);
}

CTobrelPallet* CGLCageStation2::GetCage() const
{
    // The held object comes from the model file: only a cage counts as one. Asked in every step
    // and room question: the answer is kept per class.
    return CachedCast<CTobrelPallet>(m_pHeldObject1);
}

void CGLCageStation2::HoldCage(CGLElement* pCage)
{
    if (m_pDocument && m_pDocument->IsTraceListening()) // no text built for nobody
        m_pDocument->TraceEvent(pCage->GetName() + " arrived at here.", 0, 1, this);
    pCage->SetParentDevice(this);
    pCage->SetLocalPosition(0.0f, 0.0f, 0.0f);
    m_pHeldObject1 = pCage;
}

void CGLCageStation2::DeleteHeldObjects()
{
    CGLElement::DeleteHeldObjects(); // the held cage, with what it holds
    SelectHeldForDeletion(m_pInputSection);
    SelectHeldForDeletion(m_pOutputSection);
}

void CGLCageStation2::GetBoxMin(float* pX, float* pZ, float* pY)
{
    CageStationPoint(*this, 0.25 * m_fLength, m_fHeight, pX, pZ, pY);
}

void CGLCageStation2::GetBoxMax(float* pX, float* pZ, float* pY)
{
    CageStationPoint(*this, HandlesCages() ? -0.25 * m_fLength : 0.25 * m_fLength, m_fHeight, pX,
                     pZ, pY);
}

void CGLCageStation2::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    CageStationPoint(*this, 0.0, 0.0, pX, pZ, pY);
}

int CGLCageStation2::FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex)
{
    if (FindCageSectionPlace(pChild, m_pInputSection, m_pOutputSection, pKind, pIndex))
        return 1;
    return CGLElement::FindChildPlace(pChild, pKind, pIndex);
}

int CGLCageStation2::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    if (nKind == kCageSectionPlace)
        return PutBackCageSection(pChild, nIndex, m_pInputSection, m_pOutputSection);
    return CGLElement::InsertChildAt(pChild, nKind, nIndex);
}

void CGLCageStation2::FindChildPlaceState(CGLElement* pChild, int* pWord, float* pReal)
{
    CGLElement::FindChildPlaceState(pChild, pWord, pReal);
    if (pChild != nullptr && pChild == m_pHeldObject1)
        *pWord = m_nLoadCount;
}

void CGLCageStation2::RestoreChildPlaceState(CGLElement* pChild, int nWord, float fReal)
{
    CGLElement::RestoreChildPlaceState(pChild, nWord, fReal);
    if (pChild != nullptr && pChild == m_pHeldObject1)
        m_nLoadCount = nWord;
}

void CGLCageStation2::OnElementDeleted(CGLElement* pGone)
{
    if (pGone != nullptr && pGone == m_pHeldObject1)
    {
        m_pHeldObject1 = nullptr;
        m_nLoadCount = 0;
    }
    if (pGone == m_pInputSection)
        m_pInputSection = nullptr;
    if (pGone == m_pOutputSection)
        m_pOutputSection = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

// ---- Archive and properties ----

void CGLCageStation2::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(STATION_VERSION, "CGLCageStation2");
    if (ar.IsStoring())
        ar << m_pInputSection << m_pOutputSection;
    else
        ar >> m_pInputSection >> m_pOutputSection;
    ar.Field(m_nDePalletCount);
    ar.Field(m_nLoadCount);
    ar.Field(m_nNyukoFunction);
    ar.Field(m_nReserved);
    ar.Field(m_bCustomerBoxes);
    ar.Field(nVer, STATION_V2_FULL, m_bFull);
    ar.Field(nVer, STATION_V3_PALLET_FORM, m_nPalletForm);
    if (!ar.IsStoring() && nVer < STATION_V3_PALLET_FORM)
    {
        // Older records kept the cage's form in the way word.
        const int nStored = m_nNyukoFunction;
        m_nNyukoFunction = nStored == 1 ? 1 : 0;
        m_nPalletForm = nStored == 1 || nStored == 2 ? nStored : 0;
    }
    m_nClassVersion = STATION_VERSION;
}

void CGLCageStation2::AddClassProperties(CPropertyList& list)
{
    using S = CGLCageStation2;
    CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    AddIntProperty(list, "PalletForm", &S::GetPalletForm, &S::SetPalletForm);
    AddBoolProperty(list, "Arrow", &CGLElement::GetShowMark1, &CGLElement::SetShowMark1);
    AddIntProperty(list, "DePalletCount", &S::GetDePalletCount, &S::SetDePalletCount);
    AddIntProperty(list, "NyukoFunction", &S::GetNyukoFunction, &S::SetNyukoFunction);
}

void CGLCageStation2::SetDePalletCount(int n)
{
    if (n >= 2)
        m_nDePalletCount = n;
}

// ---- Run ----

int CGLCageStation2::IsPowered()
{
    const CTobrelPallet* pCage = GetCage();
    if (pCage == nullptr)
        return 0;
    return (m_bCustomerBoxes ? pCage->GetCustomerEntryCount() : pCage->GetLoadCount()) > 0 ? 1 : 0;
}

void CGLCageStation2::ReceiveTransportInstruction(CMessage* pMessage)
{
    if (pMessage)
        m_InstructionList.push_back(pMessage);
}

int CGLCageStation2::ResetForRun()
{
    m_nLoadCount = 0;
    if (CTobrelPallet* pCage = GetCage())
        return pCage->ResetForRun();
    FreeInstructions();
    return 1;
}

float CGLCageStation2::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    if (m_nLoadCount == m_nDePalletCount)
        m_bFull = 1;
    if (CachedCast<CTobrelPallet>(pLoad) != nullptr)
        return GetCage() == nullptr ? kRoom : 0.0f;
    return CGLCageStation2::PeekFreeRoom(pFrom);
}

float CGLCageStation2::PeekFreeRoom(const CGLElement* /*pFrom*/) const
{
    // For any load but a cage: room while a cage stands and its count is not reached.
    if (GetCage() == nullptr)
        return 0.0f;
    return m_nLoadCount < m_nDePalletCount ? kRoom : 0.0f;
}

int CGLCageStation2::AddLoad(CGLElement* pLoad)
{
    CTobrelPallet* pCage = GetCage();
    if (pLoad == nullptr || pCage == nullptr || m_nLoadCount >= m_nDePalletCount)
        return 0;
    if (m_bCustomerBoxes)
        return StackCustomerBox(pCage, pLoad);
    if (!pCage->StackLoad(pLoad))
        return 0;
    ++m_nLoadCount;
    return 1;
}

int CGLCageStation2::StackCustomerBox(CTobrelPallet* pCage, CGLElement* pLoad)
{
    CGLElement* pBox = pLoad;
    if (!pLoad->IsKindOf(RUNTIME_CLASS(CTobrelBox)))
    {
        // Without a document no box can be named and added: the load stays with its sender.
        if (m_pDocument == nullptr)
            return 0;
        int nId = 0;
        const std::string strName = m_pDocument->NewElementName("BOX2_", &nId);
        pBox = new CTobrelBox(*pLoad, strName, nId);
        pBox->SetDocument(m_pDocument);
        m_pDocument->AddElement(pBox);
        // The sender still holds the load until this answer: it leaves after the step.
        m_pDocument->RemoveElementLater(pLoad);
    }
    auto pEntry = std::make_unique<CTobrelDummyPallet>(*pBox);
    pCage->CopyCustomerFields(*pEntry);
    pCage->AddCustomerEntry(std::move(pEntry));
    // The box is stacked as well, so that it has a holder and leaves the cage like any load.
    pCage->StackLoad(pBox);
    ++m_nLoadCount;
    return 1;
}

int CGLCageStation2::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    if (HandlesCages())
    {
        if (GetCage() != nullptr)
            return AddLoad(pLoad);
        // Only a cage can stand as the cage: a box offered to an empty station stays with its
        // sender instead of becoming a cage the station cannot fill or hand on.
        if (CachedCast<CTobrelPallet>(pLoad) == nullptr)
            return 0;
        HoldCage(pLoad);
        m_nLoadCount = GetCage()->GetLoadCount();
        return 1;
    }
    if (GetCage() != nullptr || CachedCast<CTobrelPallet>(pLoad) == nullptr) // as above
        return 0;
    HoldCage(pLoad);
    return 1;
}

void CGLCageStation2::ReleaseLastLoad(CGLElement* pTo)
{
    CTobrelPallet* pCage = GetCage();
    std::unique_ptr<CTobrelDummyPallet> pEntry;
    CGLElement* pLoad = pCage->TakeLastLoad(&pEntry);
    if (pLoad == nullptr)
        return;
    if (pTo->AddBox(pLoad))
    {
        --m_nLoadCount;
        return;
    }
    // Refused: the load stays in the cage, with its customer entry.
    pCage->StackLoad(pLoad);
    if (pEntry != nullptr)
        pCage->AddCustomerEntry(std::move(pEntry));
}

int CGLCageStation2::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || IsPowerOff())
        return 0;
    if (CTobrelPallet* pCage = GetCage())
    {
        if (!HandlesCages())
        {
            if (m_pNextDevice && m_nLoadCount > 0 &&
                m_pNextDevice->GetFreeRoom(this, nullptr) != 0.0f)
                ReleaseLastLoad(m_pNextDevice);
        }
        else
        {
            if (m_pOutputSection && m_nLoadCount > 0 &&
                m_pOutputSection->GetFreeRoom(this, nullptr) != 0.0f)
                ReleaseLastLoad(m_pOutputSection);
            // The room is asked for the cage: a station behind has room for a cage only.
            if (m_pNextDevice && m_pNextDevice->GetFreeRoom(this, pCage) != 0.0f &&
                m_pNextDevice->AddBox(pCage))
            {
                m_pHeldObject1 = nullptr;
                m_nLoadCount = 0;
            }
        }
    }
    UpdateFillColor();
    return 1;
}

void CGLCageStation2::UpdateFillColor()
{
    const int c = m_nLoadCount, n = m_nDePalletCount;
    if (c >= n)
        SetColor1(0.9f, 0.4f, 0.4f);
    else if (c < n / 2)
        SetColor1(0.6f, 0.6f, 0.5f);
    else
        SetColor1(0.8f, 0.8f, 0.1f);
    if (c < n)
        m_bFull = 0;
}

// ---- Drawing ----

void CGLCageStation2::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 1, bShape = 1;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    // The cage and the two sections follow the children answer, the body box its own: a
    // translucent station, whose box waits for the translucent pass, still shows the cage it
    // holds and its sections in the opaque one.
    if (bChildren)
    {
        if (CTobrelPallet* pCage = GetCage())
        {
            glPushMatrix();
            glTranslatef(0.0f, m_fHeight, 0.0f);
            glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
            pCage->Draw(pView);
            glPopMatrix();
        }
        if (m_pInputSection)
            m_pInputSection->Draw(pView);
        if (m_pOutputSection)
            m_pOutputSection->Draw(pView);
    }
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        const GLfloat af[4] = {m_fColor1R, m_fColor1G, m_fColor1B, 1.0f};
        SetGLColorV(af);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, af);
        DrawBoxOnBase(0.6 * m_fLength, m_fHeight, m_fWidth, 1);
    }
    glPopMatrix();
}

void CGLCageStation2::ShowContextMenu()
{
    TrackElementMenu(4, 458, this);
}
