/*
 * Produces carriers of loose goods and feeds them into the line, either pushed to the next device
 * on a timer or pulled by a caller. Both ways share one waiting load, m_pPending, which is built
 * in advance, belongs to the source and joins the document only when it is handed over. In order
 * mode the push also needs order lines, which GetBatchNo loads and ResetForRun clears, so the
 * lines must be loaded after the reset. The rest keeps the settings copied onto each load and
 * carries them through the model archive, the property list and the type defaults.
 */
#include "devices/loads/PalletOfBaraSource.h"

#include "devices/loads/HeldLoad.h"
#include "devices/loads/LoadShapes.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/loads/SourceOrders.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUnits.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

// Lets the archive create the class by name. The schema number here is separate from the PB_
// versions below, which Serialize handles itself.
IMPLEMENT_SERIAL(CGLPalletOfBaraSource, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// These numbers are stored in saved models, so existing ones must keep their value and meaning; a
// new field takes a new number and is read after the older ones.
enum : int
{
    PB_V3_FORM_FLAG = 3,  // + a form flag (read, not written)
    PB_V4_FORM = 4,       // + a second form flag (read, not written)
    PB_V5_BATCH = 5,      // + BatchID
    PB_V6_GROUP = 6,      // + JobRequestGrp
    PB_V7_AREA = 7,       // + Area
    PB_V8_FORM2 = 8,      // the first form flag no longer sets Form
    PB_V9_TIMES = 9,      // + elapsed and Interval
    PB_V10_FORM2 = 10,    // + Form2; the form flags are gone
    PB_V11_CONTENTS = 11, // + load MaxCount and volume
    PB_V12_CHILDREN = 12, // + DrawChildOricon
    PB_V13_COLOR = 13,    // + RandomColor
    PB_V14_ALPHA = 14,    // + load transparency
    PB_V15_ORDERS = 15,   // + order lines
    PB_V16_PENDING = 16,  // + the load made and not yet handed over (mid-run only)
    // Normal saves are written as 15. Version 16 is used just when a load is waiting, so
    // PB_NEWEST_READ has to be higher than the version usually written.
    PB_VERSION = PB_V15_ORDERS,
    PB_NEWEST_READ = PB_V16_PENDING,
};
const char* const PALLET_OF_BARA_SOURCE_SECTION = "PalletOfBaraSource";
} // namespace

CGLPalletOfBaraSource::CGLPalletOfBaraSource()
{
    // A virtual call from a constructor would not reach a derived class anyway, and the qualified
    // name makes that plain: a derived class has to set up its own members itself.
    CGLPalletOfBaraSource::InitializeElement();
}

CGLPalletOfBaraSource::~CGLPalletOfBaraSource()
{
    // A waiting load has not been added to the document, so the document will not delete it and
    // the source has to.
    DiscardPendingLoad();
    DeleteObListObjects(m_OrderLines);
    // The holder forgets the source; a closing document has cut every holder link already.
    if (m_pParentDevice != nullptr && m_pDocument != nullptr && !m_pDocument->IsClosing())
        m_pParentDevice->OnElementDeleted(this);
}

bool CGLPalletOfBaraSource::IsOrderModeOn()
{
    // m_OrderMode receives the test itself instead of its result, and so decides when
    // IsOrderDriven is run.
    return m_OrderMode.Get(*this, [this] { return IsOrderDriven(this); });
}

void CGLPalletOfBaraSource::InitializeElement()
{
    m_fLoadTransparency = 1.0f;
    DeleteObListObjects(m_OrderLines);
    m_bDrawChildOricon = 0;
    m_nLoadMaxCount = 0;
    m_fLoadVolume = 0.0f;
    m_fSourceHeight = m_fSourceLength = m_fSourceWidth = 1.0f;
    // Serialize stores these three in every version of the record, so they need defined values
    // even in a new source.
    m_fReservedA = 0.8f;
    m_fReservedB = m_fReservedC = 0.1f;
    m_bRandomColor = 1;
    m_strBatchID.clear();
    m_strJobRequestGrp.clear();
    m_fElapsed = 0.0f;
    m_fInterval = 1.0f;
    m_nForm2 = 0;
    m_strBarCode = "barcode001";
    m_fLength = m_fWidth = m_fHeight = 1.0f;
    SetColor1(0.2f, 0.2f, 0.7f);
    SetColor2(0.8f, 0.8f, 0.8f);
    SetColor3(0.5f, 0.5f, 0.5f);
    // The source's world position is the middle of its stand.
    m_fOriginX = m_fSourceLength / 2.0f;
    m_fOriginZ = m_fSourceHeight / 2.0f;
    m_fOriginY = m_fSourceWidth / 2.0f;
    // Comes last so that the type defaults it loads are not overwritten by the constants above.
    LoadTypeDefaults(this);
}

// ---- Loads ----

CGLElement* CGLPalletOfBaraSource::MakeLoad()
{
    if (m_pDocument == nullptr)
        return nullptr;
    int nId = 0;
    const std::string strName = m_pDocument->NewElementName("PALLET_OF_BARA_", &nId);
    auto* pPallet = new CGLPalletOfBara(0.0f, 0.0f, 0.0f, strName, nId, nullptr, this);
    pPallet->SetColor3(m_fColor3R, m_fColor3G, m_fColor3B);
    pPallet->SetAutoColor(m_bRandomColor);
    pPallet->SetDeckStyle(m_nForm2);
    DressLoad(pPallet);
    return pPallet;
}

// Copies the source's current settings to the load once; later changes to the source do not reach
// loads already made, including one that is waiting. The size comes from m_fLength, m_fWidth and
// m_fHeight, which describe the load, while the m_fSource fields describe the stand.
void CGLPalletOfBaraSource::DressLoad(CGLElement* pLoad)
{
    pLoad->SetDocument(m_pDocument);
    pLoad->SetParentDevice(this);
    pLoad->SetSize(m_fLength, m_fWidth, m_fHeight);
    pLoad->SetColor1(m_fColor1R, m_fColor1G, m_fColor1B);
    pLoad->SetColor2(m_fColor2R, m_fColor2G, m_fColor2B);
    pLoad->SetPlacedDevice(0);
    pLoad->SetDestination(m_strDestination);
    pLoad->SetForm(m_nForm);
    pLoad->SetBarCode(m_strBarCode);
    // Count limit and content display exist on the carrier type, so another kind of load passes
    // through without them.
    if (auto* pCarrier = dynamic_cast<CGLPalletOfBara*>(pLoad))
    {
        pCarrier->SetMaxCount(m_nLoadMaxCount);
        pCarrier->SetShowContents(m_bDrawChildOricon);
    }
    // The volume set on the source travels to the load through SetCarrierPoint.
    pLoad->SetCarrierPoint(m_fLoadVolume);
    AssignPalletID(this, pLoad);
    pLoad->SetLayer(GetLayer());
}

// Makes and registers a load at once, leaving the timer, the waiting load and the next device
// alone.
CGLElement* CGLPalletOfBaraSource::CreatePallet()
{
    CGLElement* pLoad = MakeLoad();
    // A load that is not null also proves that there is a document, since MakeLoad returns null
    // without one.
    if (pLoad != nullptr)
        m_pDocument->AddElement(pLoad);
    return pLoad;
}

// Gives the caller the waiting load, or a fresh one if none waits, so a load already built for the
// timer is used up first. Returns 0 with *ppOut set to null when none can be made.
int CGLPalletOfBaraSource::HandOutPendingLoad(CGLElement** ppOut, bool bAssignID)
{
    if (m_pPending == nullptr)
        m_pPending = MakeLoad();
    CGLElement* pLoad = m_pPending;
    // The source lets go before the load is registered; otherwise a later reset or the destructor
    // would discard a load that is already in the model.
    m_pPending = nullptr;
    *ppOut = pLoad;
    if (pLoad == nullptr)
        return 0;
    // DressLoad has already called AssignPalletID when the load was made; this path calls it again
    // at the moment of handover.
    if (bAssignID)
        AssignPalletID(this, pLoad);
    m_pDocument->AddElement(pLoad);
    return 1;
}

int CGLPalletOfBaraSource::TakePendingLoad(CGLElement** ppOut)
{
    return HandOutPendingLoad(ppOut, true);
}

// The bar code is ignored: whatever code is asked for, the caller gets the next load, without a
// second AssignPalletID.
int CGLPalletOfBaraSource::FindWorkByBarCode(CGLElement** ppOut, const std::string& /*strCode*/)
{
    return HandOutPendingLoad(ppOut, false);
}

void CGLPalletOfBaraSource::DiscardUnheld(CGLElement*& pLoad)
{
    if (pLoad == nullptr)
        return;
    CGLElement* p = pLoad;
    // The caller's pointer is cleared before the load is destroyed, so nothing that runs during
    // the deletion can reach it through that pointer.
    pLoad = nullptr;
    p->SetParentLink(nullptr);      // never registered: nobody holds it
    DestroyElement(m_pDocument, p); // gives its name and id back and deletes it
}

// ---- The step ----

int CGLPalletOfBaraSource::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    if (m_pNextDevice == nullptr)
        return 0;
    const bool bOrders = IsOrderModeOn();
    // Leaving before the timer is advanced means that time without order lines does not count
    // towards the interval.
    if (bOrders && m_OrderLines.IsEmpty())
        return 0;
    // With an interval of 1.0 and steps of 0.3 the sum passes the limit at the fourth step, at
    // 1.2. While the next device is full the time goes on adding up, so the load leaves at the
    // first step with room.
    m_fElapsed += fDt;
    if (m_fElapsed < m_fInterval)
        return 0;
    // A load kept from an earlier step is used again, so waiting does not use up a new name and
    // number each time.
    if (m_pPending == nullptr)
        m_pPending = MakeLoad();
    if (m_pPending == nullptr)
        return 0;
    // The next device must have room for at least half the load's length: a load 1.2 long needs
    // 0.6. GetFreeRoom is given the load itself, which is why it has to exist before this
    // question.
    if (m_pNextDevice->GetFreeRoom(this, m_pPending) < 0.5f * m_fLength)
        return 0;
    // The bar code is put on before AddBox so that the receiving device already sees it.
    // ApplyOrderLine runs only after acceptance, so a refused load does not cost an order line.
    if (bOrders)
        PeekOrderLineBarCode(m_OrderLines, m_pPending);
    CGLElement* pLoad = m_pPending;
    // On refusal the load stays in m_pPending and the elapsed time is kept, so the next step tries
    // again without a new wait.
    if (m_pNextDevice->AddBox(pLoad) == 0)
        return 1;
    // From here on the load belongs to the line and the document, so the source must not keep a
    // pointer it would later discard.
    m_pPending = nullptr;
    SetTransparency(pLoad, m_fLoadTransparency);
    m_pDocument->AddElement(pLoad);
    // Set to zero rather than reduced by the interval, so any overshoot is dropped: with steps of
    // 0.3 and an interval of 1.0, loads leave 1.2 apart.
    m_fElapsed = 0.0f;
    // A batch of order lines is the work of an order scheduler: a plain in-track that also
    // holds the source released no such work and is not told.
    if (bOrders && ApplyOrderLine(pLoad, m_OrderLines, this))
        NotifyConnectedOrderSchedulers(this);
    return 1;
}

// Drops the waiting load, the time and the order lines, so a new run does not continue from the
// last one. Settings such as the interval stay.
int CGLPalletOfBaraSource::ResetForRun()
{
    DiscardPendingLoad();
    m_fElapsed = 0.0f;
    DeleteObListObjects(m_OrderLines);
    return 1;
}

// Fills m_OrderLines from the given path, which is what lets TransferStep release loads in order
// mode; the result of LoadOrderLines is passed on.
int CGLPalletOfBaraSource::GetBatchNo(const std::string& strPath)
{
    return LoadOrderLines(this, strPath, m_OrderLines);
}

// ---- Reference points and drawing ----

void CGLPalletOfBaraSource::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    // The middle of the stand at floor level. Arguments run along the length, up the height and
    // across the width, matching the X, Z, Y order of the results.
    SourcePointToWorld(this, 0.5f * m_fSourceLength, 0.0f, 0.5f * m_fSourceWidth, pX, pZ, pY);
}

void CGLPalletOfBaraSource::GetBoxMin(float* pX, float* pZ, float* pY)
{
    // A point half a stand length beyond the far end, level with the top: a stand 2.0 long gives
    // 3.0 along its length.
    SourcePointToWorld(this, 1.5f * m_fSourceLength, m_fSourceHeight, 0.5f * m_fSourceWidth, pX, pZ,
                       pY);
}

void CGLPalletOfBaraSource::GetBoxMax(float* pX, float* pZ, float* pY)
{
    // The same point as the minimum, so the box has no extent and serves as a single reference
    // point.
    GetBoxMin(pX, pZ, pY);
}

void CGLPalletOfBaraSource::Draw(CQoremuView* pView) const
{
    DrawPalletSourceStand(this, pView, m_fSourceLength, m_fSourceHeight, m_fSourceWidth, true);
}

void CGLPalletOfBaraSource::ShowContextMenu()
{
    TrackElementMenu(2, 458, this);
}

// ---- Archive ----

bool CGLPalletOfBaraSource::IsSourceSizeFromPallet() const
{
    // Exact comparison works because a stored float reads back unchanged and equals the same
    // literal. Both values must agree; a stand 0.1 high but 2.0 long keeps its size.
    return m_fSourceHeight == 0.1f && m_fSourceLength == 2.4f;
}

void CGLPalletOfBaraSource::UseTheLoadSizeForTheSource()
{
    // Models of one old layout kept a placeholder stand size: the stand takes the pallet's.
    if (!IsSourceSizeFromPallet())
        return;
    m_fSourceHeight = m_fHeight;
    m_fSourceLength = m_fLength;
    m_fSourceWidth = m_fWidth;
}

// Reads and writes one record whose field order is fixed by existing models. Fields introduced
// later carry their version, and a record older than that leaves the member at the value it
// already had.
void CGLPalletOfBaraSource::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A source saved while its load waits for room keeps that load, so that the model opened
    // again hands the same load over and names the loads after it as the run that was saved.
    const int v =
        ar.SerializeVersion(ar.IsStoring() && m_pPending != nullptr ? PB_V16_PENDING : PB_VERSION,
                            PB_NEWEST_READ, "CGLPalletOfBaraSource");
    ar.Field(m_fSourceHeight);
    ar.Field(m_fSourceLength);
    ar.Field(m_fSourceWidth);
    // The reserved values stand in the record as C, B, A; putting them in alphabetical order would
    // swap two of them in existing models.
    ar.Field(m_fReservedC);
    ar.Field(m_fReservedB);
    ar.Field(m_fReservedA);
    // Versions 3 to 9 held form flags that are no longer written. They must still be read even
    // where their value has no effect, or all the fields after them would be read from the wrong
    // place.
    if (!ar.IsStoring())
    {
        if (v >= PB_V3_FORM_FLAG && v < PB_V10_FORM2)
        {
            std::int32_t x = 0;
            ar.Field(x);
            // In a version 7 record a first flag of 1 sets both Form and Form2 to 1; in version 8
            // the same flag sets Form2 alone.
            if (v < PB_V8_FORM2 && x != 0)
                m_nForm = 1;
            m_nForm2 = x != 0 ? 1 : 0;
        }
        if (v >= PB_V4_FORM && v < PB_V10_FORM2)
        {
            std::int32_t x = 0;
            ar.Field(x);
            if (x != 0)
                m_nForm = 1;
        }
    }
    ar.Field(v, PB_V5_BATCH, m_strBatchID);
    ar.Field(v, PB_V6_GROUP, m_strJobRequestGrp);
    ar.Field(v, PB_V7_AREA, m_strArea);
    ar.Field(v, PB_V9_TIMES, m_fElapsed);
    ar.Field(v, PB_V9_TIMES, m_fInterval);
    ar.Field<std::int32_t>(v, PB_V10_FORM2, m_nForm2);
    ar.Field<std::int32_t>(v, PB_V11_CONTENTS, m_nLoadMaxCount);
    ar.Field(v, PB_V11_CONTENTS, m_fLoadVolume);
    ar.Field<std::int32_t>(v, PB_V12_CHILDREN, m_bDrawChildOricon);
    ar.Field<std::int32_t>(v, PB_V13_COLOR, m_bRandomColor);
    ar.Field(v, PB_V14_ALPHA, m_fLoadTransparency);
    if (v >= PB_V15_ORDERS)
    {
        // The list owns its lines, so the old ones are deleted before loading; otherwise they
        // would mix with the lines read or be lost.
        if (!ar.IsStoring())
            DeleteObListObjects(m_OrderLines);
        SerializeOwnedObList(ar, m_OrderLines, RUNTIME_CLASS(CStringArray));
    }
    // The waiting load is the last field and exists just in version 16 records, so records without
    // one end after the order lines.
    if (v >= PB_V16_PENDING)
        HeldLoadField(ar, this, m_pPending);
    UseTheLoadSizeForTheSource();
}

// ---- Properties ----

void CGLPalletOfBaraSource::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    using S = CGLPalletOfBaraSource;
    AddStringProperty(list, "BarCode", &S::GetBarCode, &S::SetBarCode);
    AddStringProperty2(list, "Destination", &S::GetDestination, &S::SetDestination);
    AddStringProperty2(list, "BatchID", &S::GetBatchID, &S::SetBatchID);
    AddStringProperty(list, "JobRequestGrp", &S::GetJobRequestGroup, &S::SetJobRequestGrp);
}

void CGLPalletOfBaraSource::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // The names must be spelled exactly as the standard list has them. The single size entry gives
    // way to the two groups added at the end, since the stand and the load are sized separately.
    for (const char* psz : {"Dimention", "Speed"})
        RemovePropertyByName(list, psz);
    using S = CGLPalletOfBaraSource;
    AddTimeProperty(list, "Interval", &S::GetInterval, &S::SetInterval);
    AddIntProperty(list, "Form2", &S::GetForm2, &S::SetForm2);
    AddBoolProperty(list, "RandomColor", &S::GetRandomColor, &S::SetRandomColor);
    AddBoolProperty(list, "DrawChildOricon", &S::GetDrawChildOricon, &S::SetDrawChildOricon);
    AddSizeGroups(list, "PalletSource", "Dimention-Pallet");
}

// Both groups use the labels Length, Height and Width, and just the group name tells them apart:
// the first edits the stand, the second the loads to be made. The caller supplies the group names.
void CGLPalletOfBaraSource::AddSizeGroups(CPropertyList& list, const char* pszSourceGroup,
                                          const char* pszLoadGroup)
{
    using S = CGLPalletOfBaraSource;
    CPropertyList& own = AddPropertyGroup(list, pszSourceGroup)->GetChildren();
    AddLengthProperty(own, "Length", &S::GetSourceLength, &S::SetSourceLength);
    AddLengthProperty(own, "Height", &S::GetSourceHeight, &S::SetSourceHeight);
    AddLengthProperty(own, "Width", &S::GetSourceWidth, &S::SetSourceWidth);
    CPropertyList& load = AddPropertyGroup(list, pszLoadGroup)->GetChildren();
    AddLengthProperty(load, "Length", &S::GetLength, &S::SetLength);
    AddLengthProperty(load, "Height", &S::GetHeight, &S::SetHeight);
    AddLengthProperty(load, "Width", &S::GetWidth, &S::SetWidth);
}

// ---- Type defaults ----

void CGLPalletOfBaraSource::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileFloat(strSection, strFile, "PartInterval", m_fInterval);
    WriteSizeDefaults(strSection, strFile, "Pallet");
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileColor3(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
    WriteProfileForm(strSection, strFile, "Form_2", m_nForm2);
    WriteProfileBool(strSection, strFile, "DrawChildOricon", m_bDrawChildOricon != 0);
    WriteProfileBool(strSection, strFile, "RandomColor", m_bRandomColor != 0);
}

// Values are applied through the setters, so any work those do also happens for defaults. The
// false and true given for the two switches agree with what InitializeElement sets.
void CGLPalletOfBaraSource::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using S = CGLPalletOfBaraSource;
    SyncProfileFloat(strSection, strFile, "PartInterval", this, &S::GetInterval, &S::SetInterval);
    ReadSizeDefaults(strSection, strFile, "Pallet");
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileColor3(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", this, &S::GetForm, &S::SetForm);
    SyncProfileForm(strSection, strFile, "Form_2", this, &S::GetForm2, &S::SetForm2);
    SyncProfileBool(strSection, strFile, "DrawChildOricon", this, &S::SetDrawChildOricon, false);
    SyncProfileBool(strSection, strFile, "RandomColor", this, &S::SetRandomColor, true);
}

void CGLPalletOfBaraSource::WriteSizeDefaults(const std::string& strSection,
                                              const std::string& strFile,
                                              const std::string& strLoad)
{
    auto f = [&](const std::string& strKey, float fValue)
    { WriteProfileFloat(strSection, strFile, strKey, fValue); };
    f("SourceLength", m_fSourceLength);
    f("SourceHeight", m_fSourceHeight);
    f("SourceWidth", m_fSourceWidth);
    // The prefix is joined to the size name, so "Pallet" gives the key "PalletLength";
    // ReadSizeDefaults has to be called with the same prefix.
    f(strLoad + "Length", m_fLength);
    f(strLoad + "Height", m_fHeight);
    f(strLoad + "Width", m_fWidth);
}

void CGLPalletOfBaraSource::ReadSizeDefaults(const std::string& strSection,
                                             const std::string& strFile, const std::string& strLoad)
{
    using S = CGLPalletOfBaraSource;
    auto f = [&](const std::string& strKey, auto get, void (S::*set)(float))
    { SyncProfileFloat(strSection, strFile, strKey, this, get, set); };
    f("SourceLength", &S::GetSourceLength, &S::SetSourceLength);
    f("SourceHeight", &S::GetSourceHeight, &S::SetSourceHeight);
    f("SourceWidth", &S::GetSourceWidth, &S::SetSourceWidth);
    f(strLoad + "Length", &S::GetLength, &S::SetLength);
    f(strLoad + "Height", &S::GetHeight, &S::SetHeight);
    f(strLoad + "Width", &S::GetWidth, &S::SetWidth);
}

void CGLPalletOfBaraSource::ExchangeProfileDefaults(int bWrite)
{
    // Both directions are passed as callbacks under one section name, and bWrite selects between
    // them, so reading and writing cannot end up in different sections.
    ExchangeProfileSection(
        bWrite, PALLET_OF_BARA_SOURCE_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
