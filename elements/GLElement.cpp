// The element base: class registration, construction and destruction, and the lifecycle steps
// (initial state, reset for a run, copy). The other operations live in the GLElement*.cpp files
// by concern.
#include "elements/GLElement.h"

#include "elements/BASEWork.h"
#include "elements/EditLocation.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementRecord.h"
#include "elements/GL3DText.h"
#include "elements/GLGroup.h"
#include "elements/LinkInfo.h"
#include "elements/PrimitiveSolids.h"
#include "geometry/LocalMatrixCalculator.h"
#include "platform/Archive.h"
#include "platform/BlockStorage.h"
#include "platform/FieldLines.h"

#include <cstddef>

// Each element record carries its own version, so any stored schema is accepted.
IMPLEMENT_SERIAL(CGLElement, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLinkInfo, CObject, VERSIONABLE_SCHEMA | 2)

void RegisterElementClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLElement>();
    reg.Add<CLinkInfo>();
    RegisterElementRecordClasses(reg);
    RegisterTextClasses(reg);
    RegisterPrimitiveSolidClasses(reg);
    RegisterEditLocationClasses(reg);
    RegisterGroupClasses(reg);
    // Registration runs once at start-up, before any element exists: the kernel's device
    // messages reach elements and their documents from here on.
    InstallElementAccess();
}

const SElementRarities& NoElementRarities()
{
    static const SElementRarities none;
    return none;
}

namespace
{
struct SFirstKindField : CGLElement
{
    void* p;
};
static_assert(sizeof(SFirstKindField) == sizeof(CGLElement),
              "a kind's first pointer-sized field shares the base's last line");
} // namespace

// Flattened: the texts' and containers' set-up is a few stores each where the calls were not
// made in place (every load made runs it).
[[gnu::flatten]] CGLElement::CGLElement()
{
    // What the step reads and writes of every element and of a load handed over, in the lines
    // the fetches ahead name: the first (class, place, mark, length, speed, power), the second
    // (next element, work lists, floor) and, of a load, the third (holder, locations, turn). A
    // declaration moved out of its line would make a large model's step wait on one more line,
    // which no result shows. Here, where the private fields can be named.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof" // offsets of the non-virtual members only
    static_assert(AllInLine(
                      {
                          {offsetof(CGLElement, m_pDocument), sizeof(m_pDocument)},
                          {offsetof(CGLElement, m_Flags), sizeof(m_Flags)},
                          {offsetof(CGLElement, m_bAttached), sizeof(m_bAttached)},
                          {offsetof(CGLElement, m_nStepMark), sizeof(m_nStepMark)},
                          {offsetof(CGLElement, m_bPlaceKept), sizeof(m_bPlaceKept)},
                          {offsetof(CGLElement, m_bStepsInRuns), sizeof(m_bStepsInRuns)},
                          {offsetof(CGLElement, m_fPositionX), sizeof(m_fPositionX)},
                          {offsetof(CGLElement, m_fPositionZ), sizeof(m_fPositionZ)},
                          {offsetof(CGLElement, m_fPositionY), sizeof(m_fPositionY)},
                          {offsetof(CGLElement, m_fLength), sizeof(m_fLength)},
                          {offsetof(CGLElement, m_fSpeed), sizeof(m_fSpeed)},
                          {offsetof(CGLElement, m_bPower), sizeof(m_bPower)},
                      },
                      0),
                  "what every step reads shares the first line");
    static_assert(AllInLine(
                      {
                          {offsetof(CGLElement, m_pNextDevice), sizeof(m_pNextDevice)},
                          {offsetof(CGLElement, m_WorkList), sizeof(m_WorkList)},
                          {offsetof(CGLElement, m_WorkList2), sizeof(m_WorkList2)},
                          {offsetof(CGLElement, m_nFloor), sizeof(m_nFloor)},
                          {offsetof(CGLElement, m_bPlacedDevice), sizeof(m_bPlacedDevice)},
                      },
                      64),
                  "what a holder's step and an arrival read shares the second line");
    static_assert(AllInLine(
                      {
                          {offsetof(CGLElement, m_fRotationY), sizeof(m_fRotationY)},
                          {offsetof(CGLElement, m_bChanged), sizeof(m_bChanged)},
                          {offsetof(CGLElement, m_pParentDevice), sizeof(m_pParentDevice)},
                          {offsetof(CGLElement, m_apLocationHolder), sizeof(m_apLocationHolder)},
                      },
                      128),
                  "what a hand-over writes of a load shares the third line");
    static_assert(offsetof(CGLElement, m_ConnectionList) % 64 == 0 &&
                      offsetof(CGLElement, m_MessageQueue) + 2 * sizeof(void*) <=
                          offsetof(CGLElement, m_ConnectionList) + 64,
                  "the emptiness of the connections and subscriptions is read in one line");
#pragma GCC diagnostic pop
    CBASEWork::OnElementMade(this);
    // The fields' initialisers are the values InitializeElement sets: a new element is not set
    // up twice.
}

void* CGLElement::operator new(std::size_t nSize, std::align_val_t nAlign)
{
    return BlockStorage::New(nSize, static_cast<std::size_t>(nAlign));
}

void CGLElement::operator delete(void* p, std::size_t nSize, std::align_val_t nAlign) noexcept
{
    BlockStorage::Delete(p, nSize, static_cast<std::size_t>(nAlign));
}

// Flattened, as the constructor: every load absorbed runs it.
[[gnu::flatten]] CGLElement::~CGLElement()
{
    ReleaseKeptPlace();
    CBASEWork::OnElementGone(this);
    const bool bLiveDocument = m_pDocument && !m_pDocument->IsClosing();
    for (CLinkInfo* p : m_ConnectionList)
        delete p;
    for (CLinkInfo* p : m_IncomingConnectionList)
        delete p;
    m_ConnectionList.clear();
    m_IncomingConnectionList.clear();
    if (bLiveDocument && m_pSlotArray)
        for (CGLElement* p : CElementList(*m_pSlotArray))
            if (p)
                m_pDocument->DeleteObject(p);
    // What a load mostly never had (access entries, undo records, drawing records) is not asked
    // to go: a run makes and removes loads by the ten thousand.
    if (m_pRarities && !m_pRarities->access.empty())
        ResetAttributes();
    delete m_pAttributes;
    m_pAttributes = nullptr;
    if (m_pDocument)
    {
        m_pDocument->OnElementDestroyed(this);
        m_pDocument->ForgetUndoReferences(this);
    }
    if (m_pUndoList)
        DeleteUndoList();
    if (m_pRedoList)
        DeleteRedoList();
    delete[] m_pSavedMatrix;
    delete[] m_pDrawnMatrix;
    delete m_pLocalMatrix;
    m_pLocalMatrix = nullptr;
    delete m_pSlotArray;
    delete m_pUndoSubstitute;
    m_pSlotArray = nullptr;
    if (m_pDXFData || m_pDXFFile || m_p3DSGraphic || m_pExtraObject)
        DeleteElementRecords(*this);
    if (m_pAttachedTo)
        m_pAttachedTo->OnElementDeleted(this);
}

void CGLElement::AssertValid()
{
}

void CGLElement::Dump()
{
}

void CGLElement::OnSimulationStart()
{
}

void CGLElement::AfterLoad()
{
}

void CGLElement::OnDocumentClose()
{
}

CGLElement* CGLElement::Create()
{
    return nullptr;
}

void CGLElement::InitializeElement()
{
    // The drawing records are made when a drawing is read or loaded, not here: a run makes loads
    // by the ten thousand, and an element without them draws as one with empty ones. Links, the
    // document, held objects and owned records stay as they are: an element set up again must not
    // leave partners pointing at it one-sided, nor lose what it owns.
    m_strName = m_strPreviousName = m_strBarCode = m_strDestination = "UNKNOWN";
    InitializeValues();
}

void CGLElement::InitializeValues()
{
    m_nExtra1 = m_nExtra2 = 0;
    SetLocalX(m_fPositionZ = m_fPositionY = 0.0f);
    m_fRotationX = m_fRotationZ = m_fRotationY = 0.0f;
    m_fXScale = m_fYScale = m_fZScale = 1.0f;
    m_fLength = m_fWidth = m_fHeight = 1.0f;
    m_fRoomLength = 10.0f;
    SetColor1(1.0f, 1.0f, 0.0f);
    SetColor2(1.0f, 1.0f, 1.0f);
    SetColor3(1.0f, 1.0f, 1.0f);
    m_bLighten = 0;
    m_bAttached = 0;
    m_bVisible = 1;
    m_nShowMark1 = m_nShowMark2 = m_nShowMark3 = 1;
    m_nBank = m_nBay = m_nLevel = 0;
    m_nKind = 6;
    m_nSavedWord = 0;
    m_nDoubleMode = 0;
    m_nCoordinate = 0;
    m_nSlotState = 0;
    m_dReceivedX = m_dReceivedZ = m_dReceivedY = 0.0;
    m_nLayers = 1;
    m_bPower = 1;
    m_nFloor = 0;
    m_nForm = 0;
    m_fScale = 1.0f;
    m_bSelected = 0;
    m_fSavedFloat = 0.0f;
    m_fCycleTime = 0.0f;
    m_nSavedWord2 = 0;
    m_fSpeed = 0.0f;
    m_nSavedWord3 = 0;
    m_bLock = 0;
    m_nId = m_nPreviousId = 1;
    m_nClassVersion = 30;
    m_Flags[0] = m_Flags[1] = 0u;
    m_fDXFPositionX = m_fDXFPositionY = m_fDXFPositionZ = 0.0f;
    m_fDXFOffsetX = m_fDXFOffsetY = m_fDXFOffsetZ = 0.0f;
    m_fDXFRotationX = m_fDXFRotationY = m_fDXFRotationZ = 0.0f;
    SetDisplayListDirty(0);
    m_fAlphaValue = 1.0f;
    m_fFloorValue = 10.0f;
    m_nExtraFlag = 0;
    m_bPlacedDevice = 1;
    m_nMaxOfAccess = 0;
    m_nSpareWord = 0;
}

int CGLElement::ResetForRun()
{
    m_bChanged = 1;
    ResetAttributes();
    m_Flags[0] &= ~(ELEMENT_RUN_BITS_0_11 | ELEMENT_FLAG_20 | ELEMENT_RUN_BITS_22_23);
    m_Flags[1] &= ~ELEMENT_RUN_BITS_WORD1;
    // The element stays, so do its own steps; the loads it holds are the run's to move and delete.
    if (m_pDocument)
        m_pDocument->RemoveUndoReferences(this);
    return 1;
}

void CGLElement::Copy(CGLElement* pTarget)
{
    if (pTarget == nullptr || pTarget == this)
        return;
    pTarget->SetLength(GetLength());
    pTarget->SetHeight(GetHeight());
    pTarget->SetWidth(GetWidth());
    pTarget->SetColor1R(GetColor1R());
    pTarget->SetColor2R(GetColor2R());
    pTarget->SetColor3R(GetColor3R());
    pTarget->SetColor1G(GetColor1G());
    pTarget->SetColor2G(GetColor2G());
    pTarget->SetColor3G(GetColor3G());
    pTarget->SetColor1B(GetColor1B());
    pTarget->SetColor2B(GetColor2B());
    pTarget->SetColor3B(GetColor3B());
    pTarget->SetPositionXY(GetPositionX(), GetPositionY());
    pTarget->SetRotationX(GetRotationX());
    pTarget->SetRotationZ(GetRotationZ());
    pTarget->SetRotationY(GetRotationY());
    pTarget->SetDocument(m_pDocument);
    pTarget->SetParentDevice(GetParentDevice());
    pTarget->SetPlacedDevice(IsPlacedDevice());
    pTarget->SetBarCode(GetBarCode());
    pTarget->SetBank(GetBank());
    pTarget->SetBay(GetBay());
    pTarget->SetLevel(GetLevel());
    pTarget->SetPositionZ(GetPositionZ());
}
