// The tiered storage system: its tier cranes, the stack they form and the reserver linked to it.
#include "devices/cranes/GLPlonCrane.h"

#include "control/GLIOSection3.h"
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLReserver.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementListFind.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementViewServices.h"
#include "elements/RackModels.h"
#include "elements/SharedFunctions.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <GL/gl.h>
#include <cmath>

#include "platform/Safeguards.h"

// Builds a storage system as a stack of tier cranes and draws, saves and links it. The system's
// work list holds the tiers bottom first, and that order fixes the heights: each tier stands on
// the top of the one before it. A new tier takes its settings from the current top tier, or its
// bay layout from the system when the stack is empty. The system draws the rack frames, then lets
// each tier draw itself and its pallets. ConnectNewReserver first clears foreign links from the
// bottom tier, then creates a reserver, and ConnectReserver joins it to new section pairs on the
// tiers.
IMPLEMENT_SERIAL(CGLPlonCrane, CGLGyrdCrane, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLPlonSystem, CGLElement, VERSIONABLE_SCHEMA | 1)

void RegisterPlonClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLPlonCrane>();
    reg.Add<CGLPlonSystem>();
    RegisterStorageSystemCommands();
}

namespace
{
// Each record is its version word and the same fields in every version.
constexpr int PLON_VERSION = 1;
constexpr int PLON_SYSTEM_VERSION = 1;
} // namespace

// ---- Tier crane ----

CGLPlonCrane::CGLPlonCrane()
{
    SetPlonDefaults();
}

// The defaults are set before the arguments are stored, so position, number, name and links come
// last and are what the new tier keeps.
CGLPlonCrane::CGLPlonCrane(float x, float z, float y, const std::string& strName, int nNumber,
                           CElementDocServices* pDocument, CGLElement* pParent)
{
    CGLGyrdCrane::InitializeElement();
    SetPlonDefaults();
    SetLocalPosition(x, z, y);
    m_nId = nNumber;
    m_strName = strName;
    SetDocument(pDocument);
    SetParentLink(pParent);
}

void CGLPlonCrane::InitializeElement()
{
    // After the storage-system crane's defaults and the "Crane" section: its own values win.
    CGLGyrdCrane::InitializeElement();
    SetPlonDefaults();
}

// Used by both constructors and by InitializeElement, so it may run on a crane that already has
// values. The plain measures come first because the level table and the cells are rebuilt from
// them at the end.
void CGLPlonCrane::SetPlonDefaults()
{
    m_nPlonVersion = PLON_VERSION;
    m_nSectionCellCount = 3;
    m_fCraneBaseHeight = 0.13f;
    m_fCraneBaseWidth = 0.6f;
    m_fCraneBaseLength = 1.9f;
    m_fCranePlatformLength = 0.8f;
    m_fCranePlatformHeight = 0.05f;
    m_fCranePlatformWidth = 0.91f;
    m_fRackCellHeight = 0.6f;
    m_fRackCellLength = 0.546f;
    m_fRackCellWidth = 0.695f;
    m_fRackSeperation = 1.72f;
    m_fRack1stLevelHeight = 0.275f;
    m_fCraneArmWidth = 0.97f;
    m_fCraneArmHeight = 0.235f;
    m_fCraneArmDepth = 0.07f;
    m_fForkLiftSpeed = 0.2f;
    m_fForkSpeed = 0.5f;
    SetTrackMode(2);
    // Band 0: lift then travel, empty then loaded.
    constexpr float kValues[2][2][7] = {
        {{0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.03f, 0.72f},
         {0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.03f, 0.72f}},
        {{4.5f, 2.0f, 0.0f, 0.0f, 2.0f, 0.04f, 0.8f}, {4.5f, 1.8f, 0.0f, 0.0f, 1.8f, 0.04f, 0.8f}}};
    // The table is indexed by axis, then load state, then value. For example, axis 1 loaded with k
    // 1 gives 1.8, while the same entry for an empty lift is 2.0.
    for (int nAxis = 0; nAxis < 2; ++nAxis)
        for (int bLoaded = 0; bLoaded < 2; ++bLoaded)
            for (int k = 0; k < 7; ++k)
            {
                std::vector<float>& a = ProfileArray(nAxis, bLoaded, k);
                // A profile array may still have no bands, so it is grown to one before a[0] is
                // written. In an array that already has bands only the first is replaced and the
                // others stay.
                if (a.empty())
                    a.resize(1, 0.0f);
                a[0] = kValues[nAxis][bLoaded][k];
            }
    // The motions take the tier's own values as a crane's take its defaults: a model saved as
    // placed holds what a reset would give it.
    ApplyMotionProfiles();
    // The levels and cells depend on the cell measures set above; rebuilding them earlier would
    // leave them with the former sizes.
    RebuildLevelTable();
    RebuildCells();
}

void CGLPlonCrane::Serialize(CArchive& ar)
{
    // The base crane's fields come first in the record, then the version word and the tier's own
    // field. Reading and writing share this order, so a change to it would break saved models.
    CGLGyrdCrane::Serialize(ar);
    // The version word is written as 1 and not looked at when read.
    ar.SerializeVersion(PLON_VERSION, CArchive::EVERY_VERSION, "CGLPlonCrane");
    ar.Field(m_nSectionCellCount);
    // Checked on reading only, since the count later scales the section's length and position.
    // Zero and MAX_COUNT itself are accepted; anything outside stops the load with an exception.
    if (!ar.IsStoring() && (m_nSectionCellCount < 0 || m_nSectionCellCount > MAX_COUNT))
        throw CArchiveException(CArchiveException::badSchema,
                                "CGLPlonCrane: section cell count out of range");
    m_nPlonVersion = PLON_VERSION;
}

// Returns 0 for an element that is not a CGLIOSection3 and keeps no pointer to it, so the caller
// still owns it and must delete it. On success the section is placed, listed and given this crane
// as its parent.
int CGLPlonCrane::AttachIOSection(CGLElement* pElement)
{
    // The attach sets no limit of its own: its callers ask CanAddIOSection first.
    auto* pSection = dynamic_cast<CGLIOSection3*>(pElement);
    if (pSection == nullptr)
        return 0;
    // The list size is read before the section is added, so it is the new section's zero-based
    // place: the first lands on the first level, the second one cell height above it.
    PlaceIOSection(pSection, 1, static_cast<int>(m_IOSectionList.size()));
    m_IOSectionList.push_back(pSection);
    // As every crane's attach: job selection sees the new section at once.
    RebuildJobIOSectionList();
    return 1;
}

// Puts a section beside the tier, with its top flush with the level for nIndex. Side 1 is the
// negative x side: with the default separation of 1.72 it stands at x -0.86, any other side at
// 0.86.
void CGLPlonCrane::PlaceIOSection(CGLIOSection2* pSection, int nRackSide, int nIndex)
{
    const int c = m_nSectionCellCount;
    auto* p3 = dynamic_cast<CGLIOSection3*>(pSection);
    if (p3 != nullptr)
    {
        p3->SetCellCount(c);
        // Form 3 is chosen only for a section of several cells; one with a single cell keeps the
        // form it came with.
        if (c > 1)
            p3->SetForm(3);
        p3->ApplyForm();
    }
    pSection->SetParentLink(this);
    pSection->m_bPlacedDevice = 0;
    // With the default three cells of 0.546 the section is 1.638 long. The sizes are set before
    // the top height is asked for below, because that height depends on them.
    pSection->m_fLength = static_cast<float>(c) * m_fRackCellLength;
    pSection->m_fWidth = m_fRackCellWidth;
    pSection->m_fHeight = 0.0f;
    // With Height 0 the top is the lift's height while it is up.
    const float fTop = p3 != nullptr ? p3->GetTopHeight() : pSection->GetHeight();
    const float x = nRackSide == 1 ? -m_fRackSeperation / 2 : m_fRackSeperation / 2;
    // The top height is subtracted so that the load surface, not the section's base, meets the
    // level. By default index 0 gives 0.275 less the top height, and index 1 gives 0.875 less it.
    const float z = static_cast<float>(nIndex) * m_fRackCellHeight + m_fRack1stLevelHeight - fTop;
    // Half the section's length plus a gap of 0.1 moves its near end just clear of the origin:
    // 0.819 + 0.1 = 0.919 for three default cells.
    const float y = static_cast<float>(c) * m_fRackCellLength / 2 + 0.1f;
    pSection->SetLocalPosition(x, z, y);
    pSection->RotateBy(0.0f, 180.0f, 0.0f);
}

// Turns the destination in the message into an offset from half the platform's length: with the
// default 0.8, a value of 0.3 gives 0.4 - 0.3 = 0.1. Place 1 reads the first key, any other place
// the second. Other section types get 0.
float CGLPlonCrane::GetIOSectionDestination(const CMessage& message, int nPlace) const
{
    if (TextParam(message, "SectionType") != "IOSection3")
        return 0.0f;
    const char* pszKey = nPlace == 1 ? "m_fZDestination" : "m_fZDestination2";
    return m_fCranePlatformLength / 2 - static_cast<float>(message.GetFloatParam(pszKey));
}

// Makes nSections equal entries, each as long as nBaysEach cells; 5 bays of 0.546 give 2.73. The
// total length comes from the crane's own bay count instead of the arguments, so that count must
// be set first, as AddCrane does.
void CGLPlonCrane::BuildBaySections(int nSections, int nBaysEach)
{
    m_BaySections.assign(static_cast<std::size_t>(std::clamp(nSections, 0, MAX_COUNT)),
                         static_cast<float>(nBaysEach) * m_fRackCellLength);
    m_fLength = static_cast<float>(m_nBayCount) * m_fRackCellLength;
    m_fWidth = m_fRackCellWidth;
}

// The list passed in must not be this crane's own, because it is emptied before the loop reads the
// source.
void CGLPlonCrane::CopyBaySections(const std::vector<float>& sections)
{
    m_BaySections.clear();
    for (float f : sections)
        m_BaySections.push_back(f);
}

// Takes looks, measures, counts and speeds from another tier. Name, number, position, cell height,
// first level height and the motion profiles are not taken. It rebuilds nothing, so the caller
// must rebuild the cells afterwards.
void CGLPlonCrane::CopySettingsFrom(const CGLPlonCrane& s)
{
    SetColor1(s.m_fColor1R, s.m_fColor1G, s.m_fColor1B);
    SetColor2(s.m_fColor2R, s.m_fColor2G, s.m_fColor2B);
    SetColor3(s.m_fColor3R, s.m_fColor3G, s.m_fColor3B);
    std::copy(std::begin(s.m_Color4), std::end(s.m_Color4), std::begin(m_Color4));
    std::copy(std::begin(s.m_Color5), std::end(s.m_Color5), std::begin(m_Color5));
    m_fLength = s.m_fLength;
    m_fWidth = s.m_fWidth;
    m_nForm = s.m_nForm;
    m_bVisible = s.m_bVisible;
    m_nShowMark1 = s.m_nShowMark1;
    m_nForm2 = s.m_nForm2;
    m_nForm3 = s.m_nForm3;
    m_bRack1Visible = s.m_bRack1Visible;
    m_bRack2Visible = s.m_bRack2Visible;
    const bool bTranslucent = (s.m_Flags[0] & ELEMENT_FLAG_TRANSLUCENT) != 0;
    // Only the translucency bit is taken over; every other flag in this word stays as this tier
    // had it.
    m_Flags[0] =
        (m_Flags[0] & ~ELEMENT_FLAG_TRANSLUCENT) | (s.m_Flags[0] & ELEMENT_FLAG_TRANSLUCENT);
    // An opaque source may still hold an old alpha value, so 1.0 is stored in its place.
    m_fAlphaValue = bTranslucent ? s.m_fAlphaValue : 1.0f;
    m_fCraneBaseHeight = s.m_fCraneBaseHeight;
    m_fCraneBaseWidth = s.m_fCraneBaseWidth;
    m_fCraneBaseLength = s.m_fCraneBaseLength;
    m_fCraneColumnDiameter = s.m_fCraneColumnDiameter;
    m_fCranePlatformLength = s.m_fCranePlatformLength;
    m_fCranePlatformHeight = s.m_fCranePlatformHeight;
    m_fCranePlatformWidth = s.m_fCranePlatformWidth;
    m_fCraneArmWidth = s.m_fCraneArmWidth;
    m_fCraneArmHeight = s.m_fCraneArmHeight;
    m_fCraneArmDepth = s.m_fCraneArmDepth;
    m_fRackCellLength = s.m_fRackCellLength;
    m_fRackCellWidth = s.m_fRackCellWidth;
    m_fRackSeperation = s.m_fRackSeperation;
    m_fBeamHeight = s.m_fBeamHeight;
    m_nBayCount = s.m_nBayCount;
    m_nBankCount = s.m_nBankCount;
    m_nGroupNo = s.m_nGroupNo;
    m_nCraneNo = s.m_nCraneNo;
    m_nBankOffset = s.m_nBankOffset;
    m_strJobArea = s.m_strJobArea;
    m_nTrackMode = s.m_nTrackMode;
    m_fForkSpeed = s.m_fForkSpeed;
    m_fForkLiftSpeed = s.m_fForkLiftSpeed;
    m_nSectionCellCount = s.m_nSectionCellCount;
    CopyBaySections(s.m_BaySections);
}

// ---- System ----

CGLPlonSystem::CGLPlonSystem()
{
    CGLPlonSystem::InitializeElement();
}

// The system takes its tiers with it, except while the document is closing, when they are left
// alone.
CGLPlonSystem::~CGLPlonSystem()
{
    if (m_pDocument != nullptr && !m_pDocument->IsClosing())
    {
        CElementList tiers;
        // The tiers are moved to a local list first, so a removal that leads back to this system
        // finds its own list empty and cannot disturb the loop.
        tiers.swap(m_WorkList);
        for (CGLElement* p : tiers)
        {
            // The parent link is cut before the removal, so the tier no longer points at a system
            // that is being destroyed.
            p->SetParentLink(nullptr);
            m_pDocument->RemoveElement(p, 1);
        }
    }
}

void CGLPlonSystem::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nPlonSystemVersion = PLON_SYSTEM_VERSION;
    // Seven sections of five bays give the first tier 35 bays.
    m_nBaySectionCount = 7;
    m_nBaysPerSection = 5;
}

void CGLPlonSystem::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The version word is written as 1 and not looked at when read.
    ar.SerializeVersion(PLON_SYSTEM_VERSION, CArchive::EVERY_VERSION, "CGLPlonSystem");
    ar.Field(m_nBaySectionCount);
    ar.Field(m_nBaysPerSection);
    // The signs are tested first because two negative counts have a positive product. The product
    // is formed in long long: 65536 times 65536 would overflow an int and could slip under the
    // limit.
    if (!ar.IsStoring() &&
        (m_nBaySectionCount < 0 || m_nBaysPerSection < 0 ||
         static_cast<long long>(m_nBaySectionCount) * m_nBaysPerSection > CGLCrane::MAX_COUNT))
        throw CArchiveException(CArchiveException::badSchema,
                                "CGLPlonSystem: rack section counts out of range");
    m_nPlonSystemVersion = PLON_SYSTEM_VERSION;
}

// Returns null for an index outside the stack, and also for a list entry that is not a tier.
// AddCrane relies on this: with no tiers it asks for index -1 and takes the null to mean an empty
// stack.
CGLPlonCrane* CGLPlonSystem::GetTier(int i) const
{
    if (i < 0 || i >= GetTierCount())
        return nullptr;
    return dynamic_cast<CGLPlonCrane*>(m_WorkList[static_cast<std::size_t>(i)]);
}

// Creates a tier, registers it with the document and puts it on top of the stack. Returns null
// without a document.
CGLPlonCrane* CGLPlonSystem::CreateTier()
{
    if (m_pDocument == nullptr)
        return nullptr;
    int nId = 0;
    const std::string strName = m_pDocument->NewElementName("PLON_Crane_", &nId);
    auto* pCrane = new CGLPlonCrane(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument, this);
    pCrane->SetPlacedDevice(0);
    m_pDocument->AddNewElement(pCrane);
    // The tier is already in the document here, so a refusal has to remove it from there again.
    if (!AddCrane(pCrane))
    {
        m_pDocument->RemoveElement(pCrane, 1);
        return nullptr;
    }
    return pCrane;
}

// Fills an empty stack with three tiers and reports their names. With tiers present it creates
// nothing and adds no names, so a second call does not build a second set.
void CGLPlonSystem::GetCreatedNames(std::vector<std::string>& names)
{
    if (!m_WorkList.empty())
        return;
    for (int i = 0; i < 3; ++i)
        if (CGLPlonCrane* pTier = CreateTier())
            names.push_back(pTier->GetName());
}

void CGLPlonSystem::OnPlaced()
{
    std::vector<std::string> names;
    GetCreatedNames(names);
}

// Stacks a tier on the current top. A top at height 2 that is 3 high puts the new tier at 5, and
// the system's height becomes 5 plus the new tier's own. The first tier keeps the height it came
// with.
bool CGLPlonSystem::AddCrane(CGLPlonCrane* pCrane)
{
    if (pCrane == nullptr)
        return false;
    if (CGLPlonCrane* pTop = GetTier(GetTierCount() - 1))
    {
        pCrane->CopySettingsFrom(*pTop);
        pCrane->m_fPositionZ = pTop->m_fPositionZ + pTop->m_fHeight;
    }
    else
    {
        // The bay count goes first because BuildBaySections computes the tier's length from it.
        pCrane->SetBayCount(m_nBaySectionCount * m_nBaysPerSection);
        pCrane->BuildBaySections(m_nBaySectionCount, m_nBaysPerSection);
    }
    // Done after either branch, once the bay and bank counts are final, so that the cells match
    // them.
    pCrane->RestoreDisabledCells();
    pCrane->RebuildCells();
    m_fHeight = pCrane->m_fPositionZ + pCrane->m_fHeight;
    pCrane->m_bPlacedDevice = 0;
    pCrane->SetParentLink(this);
    m_WorkList.push_back(pCrane);
    return true;
}

// Restacks the tiers in list order from height 0. Heights of 2, 3 and 2 give positions 0, 2 and 5;
// without the first tier the others drop to 0 and 3.
void CGLPlonSystem::CloseUpStack()
{
    float z = 0.0f;
    for (CGLElement* p : m_WorkList)
    {
        p->m_fPositionZ = z;
        z += p->m_fHeight;
    }
}

void CGLPlonSystem::OnElementDeleted(CGLElement* pGone)
{
    // The pointer leaves the list before anything else runs, so neither the empty test nor the
    // restacking touches the deleted element.
    ListErase(m_WorkList, pGone);
    CGLElement::OnElementDeleted(pGone);
    if (m_WorkList.empty())
    {
        // A system without tiers does not stay in the model. The removal is put off because this
        // method is still running on the system.
        if (m_pDocument != nullptr)
            m_pDocument->RemoveElementLater(this);
        return;
    }
    CloseUpStack();
}

int CGLPlonSystem::InsertChildAt(CGLElement* pChild, int nKind, int nIndex)
{
    const int bDone = CGLElement::InsertChildAt(pChild, nKind, nIndex);
    // List order is stacking order, so a successful insertion of kind 0 needs new heights. Other
    // kinds and failed insertions leave the tiers where they are.
    if (bDone && nKind == 0)
        CloseUpStack();
    return bDone;
}

// Returns a section that is neither in the document nor attached to a crane, so the caller must
// attach and add it or delete it. Null means there is no such class, no document, or an object of
// another type.
CGLIOSection2* CGLPlonSystem::NewSection(const char* pszClass, int nMode)
{
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(pszClass);
    if (pClass == nullptr || m_pDocument == nullptr)
        return nullptr;
    int nId = 0;
    const std::string strName = m_pDocument->NewElementName("IOSECTION_", &nId);
    CGLElement* pElement =
        CreateElementByClassName(pClass, 0.0f, 0.0f, 0.0f, strName, nId, m_pDocument);
    auto* pSection = dynamic_cast<CGLIOSection2*>(pElement);
    if (pSection == nullptr)
    {
        delete pElement;
        return nullptr;
    }
    pSection->SetMode(nMode);
    pSection->SetDirection(nMode == 1 ? 1 : 0);
    return pSection;
}

CGLIOSection2* CGLPlonSystem::CreateReserverSection(CGLReserver* pReserver, int nSelector)
{
    if (pReserver == nullptr)
        return nullptr;
    // Selector 1 makes a section of mode 1, any other selector one of mode 0. Callers that need
    // the opposite mode change it after the attach.
    CGLIOSection2* pSection = NewSection("CGLIOSection2", nSelector == 1 ? 1 : 0);
    if (pSection == nullptr)
        return nullptr;
    // A section the reserver has no free level for would stand loose at the origin: none is made.
    if (!pReserver->AttachSection(pSection))
    {
        delete pSection;
        return nullptr;
    }
    m_pDocument->AddElement(pSection);
    return pSection;
}

// Returns true when no new reserver is needed. Only index 0 does any work: it looks at the bottom
// tier, answers true if one of its sections leads to a reserver, and removes those that lead to
// some other device.
bool CGLPlonSystem::PruneUnconnectedSections(int nIndex)
{
    if (nIndex > 0)
        return true;
    CGLPlonCrane* pBottom = GetTier(0);
    if (pBottom == nullptr)
        return false;
    bool bLinked = false;
    // The loop runs over a copy because it erases entries from the tier's own list.
    CElementList sections = pBottom->m_IOSectionList;
    for (CGLElement* p : sections)
    {
        // A section with no next device is kept. This covers the incoming section of a linked
        // pair, which has only its previous device set; the outgoing one shows the link.
        if (p->m_pNextDevice == nullptr)
            continue;
        if (dynamic_cast<CGLReserver*>(p->m_pNextDevice->GetParentDevice()) != nullptr)
        {
            bLinked = true;
            continue;
        }
        ListErase(pBottom->m_IOSectionList, p);
        // The job list is refreshed before the section is removed, so job selection is not left
        // with a pointer to it.
        pBottom->RebuildJobIOSectionList();
        p->OnElementDeleted(this);
        if (m_pDocument != nullptr)
        {
            p->SetParentLink(nullptr);
            m_pDocument->RemoveElement(p, 1);
        }
    }
    return bLinked;
}

// Works in three steps: gives each tier with room a pair of sections, sizes and places the
// reserver by the bottom tier, then creates the reserver's sections and links them to the pairs.
bool CGLPlonSystem::ConnectReserver(CGLReserver* pReserver)
{
    CGLPlonCrane* pBottom = GetTier(0);
    if (pReserver == nullptr || pBottom == nullptr || m_pDocument == nullptr)
        return false;
    std::vector<CGLIOSection2*> pairs;
    for (int i = 0; i < GetTierCount(); ++i)
    {
        CGLPlonCrane* pCrane = GetTier(i);
        if (pCrane == nullptr || !pCrane->CanAddIOSection())
            continue;
        // The order matters: the linking loop below takes the first of each two entries as the
        // incoming section and the second as the outgoing one.
        for (int nMode : {0, 1})
        {
            CGLIOSection2* pSection = NewSection("CGLIOSection3", nMode);
            if (pSection == nullptr || !pCrane->AttachIOSection(pSection))
            {
                // A refused section was not listed by the tier, so it is still owned here.
                // Deleting null does nothing.
                delete pSection;
                break;
            }
            // A tier's new section is one the user asked for: it takes the active layer.
            m_pDocument->AddNewElement(pSection);
            pairs.push_back(pSection);
        }
    }
    const CGLPlonCrane& B = *pBottom;
    pReserver->SetCellLength(B.m_fRackCellLength);
    pReserver->SetLevelPitch(B.m_fRackCellHeight);
    pReserver->SetCellWidth(B.m_fRackCellWidth);
    // Length and width change places because the reserver stands turned by 90 degrees to the
    // system. With default cells the platform is 0.895 by 0.646.
    pReserver->SetPlatformLength(B.m_fRackCellWidth + 0.2f);
    pReserver->SetPlatformWidth(B.m_fRackCellLength + 0.1f);
    pReserver->SetCraneHeight(m_fHeight);
    pReserver->SetRack1stLevelHeight(B.m_fRack1stLevelHeight);
    pReserver->SetPlatformHeight(0.05f);
    pReserver->SetShowMark1(GetShowMark1());
    pReserver->SetColor1(0.5f, 0.5f, 0.1f);
    pReserver->m_fRotationZ = m_fRotationZ - 90.0f;
    // The place is worked out from the first new section; without one the reserver stays where it
    // is.
    if (!pairs.empty())
    {
        const CGLIOSection2* pFirst = pairs.front();
        const float Q = pFirst->GetLocalX(), S = pFirst->m_fPositionY;
        // For a section of several cells this is the distance from its centre to the centre of its
        // end cell: (1.638 - 0.546) / 2 = 0.546 by default.
        const float e =
            B.GetSectionCellCount() > 1 ? (pFirst->m_fLength - B.m_fRackCellLength) / 2 : 0.0f;
        // Distance along the system's y axis to the reserver's centre. The defaults give (0.546 +
        // 0.646) / 2 + 0.1 + 0.546 + 0.919 = 2.161.
        const float r =
            (pReserver->GetCellLength() + pReserver->GetPlatformWidth()) / 2 + 0.1f + e + S;
        // Degrees to radians. The offset then turns with the system: at 0 degrees it is Q in x and
        // r in y, at 90 degrees r in x and -Q in y.
        const double t = m_fRotationZ * 0.0174532778;
        pReserver->SetLocalX(GetLocalX() + static_cast<float>(Q * std::cos(t) + r * std::sin(t)));
        pReserver->m_fPositionY =
            m_fPositionY + static_cast<float>(r * std::cos(t) - Q * std::sin(t));
        pReserver->m_fPositionZ = m_fPositionZ;
    }
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
    {
        CGLIOSection2* pIn = pairs[i];
        CGLIOSection2* pOut = pairs[i + 1];
        auto* pCrane = dynamic_cast<CGLPlonCrane*>(pIn->GetParentDevice());
        if (pCrane == nullptr)
            continue;
        // The tier stands in the system's frame and the reserver at the system's height, so the
        // tier's own height is already the one the reserver's sections take.
        const float d = pCrane->m_fRack1stLevelHeight + pCrane->m_fPositionZ;
        // This section feeds the tier's incoming one, so the link is set on both ends and the
        // height is that of the tier's first level. If the reserver has no free level, the tier's
        // section stays unlinked.
        if (CGLIOSection2* a = CreateReserverSection(pReserver, 1))
        {
            a->m_pNextDevice = pIn;
            pIn->m_pPreviousDevice = a;
            a->m_fPositionZ = d;
        }
        // Attached with selector 1 like its partner, and only then switched to mode 0. It stands
        // one cell height higher: on a default bottom tier 0.875 against 0.275, the level of the
        // tier's second section.
        if (CGLIOSection2* b = CreateReserverSection(pReserver, 1))
        {
            b->SetMode(0);
            b->SetDirection(0);
            pOut->m_pNextDevice = b;
            b->m_pPreviousDevice = pOut;
            b->m_fPositionZ = pCrane->m_fRackCellHeight + d;
        }
    }
    // Two more sections that are linked to no tier. The first keeps mode 0 from its creation; the
    // second is switched to mode 1 after the attach.
    CreateReserverSection(pReserver, 2);
    if (CGLIOSection2* p = CreateReserverSection(pReserver, 2))
    {
        p->SetMode(1);
        p->SetDirection(1);
    }
    return true;
}

// Returns the new reserver, or null if the bottom tier is already linked to one or something could
// not be created.
CGLReserver* CGLPlonSystem::ConnectNewReserver()
{
    // Without the sections' classes there is nothing to link: no reserver either, so that each
    // use of the command does not leave one more unlinked reserver.
    const CRuntimeClass* pSectionClass = CRuntimeRegistry::Global().Find("CGLIOSection3");
    if (m_pDocument == nullptr || pSectionClass == nullptr ||
        pSectionClass->m_pfnCreateObject == nullptr)
        return nullptr;
    for (int i = 0; i < 4; ++i)
    {
        // Only the first pass can go on to create a reserver, since every index above 0 answers
        // true. An existing link therefore runs the loop to its end and returns null.
        if (PruneUnconnectedSections(i))
            continue;
        const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find("CGLReserver");
        int nId = 0;
        const std::string strName = m_pDocument->NewElementName("ELEVATOR_", &nId);
        auto* pReserver = dynamic_cast<CGLReserver*>(
            CreateElementByClassName(pClass, 0.0f, 0.0f, 0.0f, strName, nId, m_pDocument));
        if (pReserver == nullptr)
            return nullptr;
        m_pDocument->AddNewElement(pReserver);
        ConnectReserver(pReserver);
        return pReserver;
    }
    return nullptr;
}

// ---- Menus ----

void CGLPlonCrane::ShowContextMenu()
{
    TrackElementMenu(2, 396, this);
}

void CGLPlonSystem::ShowContextMenu()
{
    TrackElementMenu(1, 396, this);
}

// ---- Drawing ----

namespace
{
bool DrawsEverything(CQoremuView* pView)
{
    // A view without services counts as not showing hidden devices.
    const CElementViewServices* pServices = GetElementViewServices(pView);
    return pServices != nullptr && pServices->IsShowingHiddenDevices();
}
} // namespace

// Draws only the pallets, because the system's Draw has already drawn the rack frames for each
// tier.
void CGLPlonCrane::DrawRacks(CQoremuView* pView, int /*bBody*/, int bLoads, bool bAll) const
{
    if (bLoads)
        DrawSidePallets(pView, m_nShowMark1 != 0, bAll);
}

void CGLPlonSystem::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bParts = 1, bBody = 1;
    DrawElementCommon(this, pView, 0, 1, &bParts, &bBody);
    const bool bAll = DrawsEverything(pView);
    float h = 0.0f;
    for (int i = 0; i < GetTierCount(); ++i)
    {
        CGLPlonCrane* pCrane = GetTier(i);
        if (pCrane == nullptr)
            continue;
        if (bBody)
        {
            // In OpenGL selection a hit on a rack frame reports the system's number, so picking a
            // frame picks the whole system.
            glLoadName(static_cast<GLuint>(m_nId));
            glPushMatrix();
            // The y axis points up here, and h is the summed height of the tiers drawn so far.
            glTranslatef(0.0f, h, 0.0f);
            // Colour and material both, as the crane colours its own racks.
            pCrane->SetDrawColor(pCrane->m_Color4[0], pCrane->m_Color4[1], pCrane->m_Color4[2]);
            const std::vector<float>& bays = pCrane->GetBaySections();
            const std::vector<float>& levels = pCrane->GetLevelPositions();
            if (pCrane->GetBankCount() > 0)
            {
                // The first rack stands half the separation to the negative side. The second shift
                // adds to this one: -0.86 + 1.72 = 0.86 with the defaults.
                glTranslatef(-pCrane->m_fRackSeperation / 2, 0.0f, 0.0f);
                if (pCrane->m_bRack1Visible || bAll)
                    DrawCraneRackFrame(pCrane, pView, 1, pCrane->m_fBeamHeight, bays, levels);
                if (pCrane->GetBankCount() > 1 && (pCrane->m_bRack2Visible || bAll))
                {
                    glTranslatef(pCrane->m_fRackSeperation, 0.0f, 0.0f);
                    DrawCraneRackFrame(pCrane, pView, 1, pCrane->m_fBeamHeight, bays, levels);
                }
            }
            // The rack offsets are dropped before the crane draws itself, so it starts from the
            // system's frame and not from one of its racks.
            glPopMatrix();
        }
        pCrane->Draw(pView);
        // Added even when the frames are skipped, so h keeps in step with the tiers.
        h += pCrane->m_fHeight;
    }
    glPopMatrix();
}
