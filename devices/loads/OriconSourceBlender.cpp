/*
 * Runs a two-state cycle around a batch of containers that share a barcode. While m_bReady is 0,
 * AddBox adds the pieces of arriving loads to a loose carton, and the first arrival also makes the
 * outgoing container. A load with the last mark runs CloseContainer, which packs the carton,
 * restarts the clock and sets m_bReady; loads are then refused while TransferStep waits out the
 * interval and offers the container to the next device. A successful hand-over, or the container's
 * deletion, frees the blender for another barcode. An optional file looked up by barcode can
 * override the new container's attributes and the hold interval.
 */
#include "devices/loads/OriconSourceBlender.h"

#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/LoadShapes.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/SourceDataFiles.h"
#include "document/QoremuDoc.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUnits.h"
#include "elements/TypeDefaults.h"
#include "instructions/CommandSignatures.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/TextFunctions.h"
#include "kernel/TimeFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "platform/Safeguards.h"

// The schema number here is separate from the BL_ record versions below; Serialize tells old
// records from new ones by the BL_ number.
IMPLEMENT_SERIAL(CGLOriconSourceBlender, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// A new archived field needs its own constant here, BL_VERSION moved up to it, and a line at the
// end of Serialize that names the constant, so that older records still load.
enum : int
{
    BL_V2_DIVISION = 2, // + division column flag
    BL_V3_ALPHA = 3,    // + transparency
    BL_VERSION = BL_V3_ALPHA,
};
// Names the section in which the type defaults are kept; with another name, defaults saved earlier
// would no longer be found.
const char* const ORICON_SOURCE_BLENDER_SECTION = "Oricon Source Blender";
constexpr int ORICON_SOURCE_BLENDER_FORM_TUBE = 3;
constexpr std::size_t kOriconSourceBlenderMaxLine = 254; // longer barcode-file lines are not read
} // namespace

CGLOriconSourceBlender::CGLOriconSourceBlender()
{
    // The qualified name states that this class's own version runs: during construction a virtual
    // call cannot reach a derived override.
    CGLOriconSourceBlender::InitializeElement();
}

CGLOriconSourceBlender::~CGLOriconSourceBlender()
{
    // A closing document deletes its elements itself, so the held loads are left to it.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // Its holder hears of it from the document's removal, which then lets go of the holder link.
    CGLElement* aHeld[] = {m_pHeldObject1, m_pHeldObject2};
    // The slots are emptied before the removals start, so a deletion notice coming back during the
    // loop matches neither of them.
    m_pHeldObject1 = m_pHeldObject2 = nullptr;
    for (CGLElement* p : aHeld)
    {
        if (p == nullptr)
            continue;
        if (p->GetParentDevice() == this)
            p->SetParentLink(nullptr); // the blender is letting go of it already
        m_pDocument->RemoveElement(p, 0);
    }
}

void CGLOriconSourceBlender::InitializeElement()
{
    m_nVersion = 3;
    m_fElapsed = 0.0f;
    m_fInterval = 1.0f;
    m_bReady = 0;
    m_fTransparency = 1.0f;
    m_bRandomGeneration = 0;
    m_fRandomMaxTime = 2.0f;
    m_fRandomMinTime = 0.5f;
    m_nCurrentGenerationCount = 0;
    m_bRandom = 0;
    m_bBarcodeFileEnabled = 0;
    m_strBarcodeFileName = "Barcode.dat";
    m_bTimeColumn = 1;
    m_bDestinationColumn = m_bFormColumn = m_bColorColumn = m_bDivisionColumn = 0;
    m_fLength = m_fWidth = 0.3f;
    m_fHeight = 0.2f;
    SetColor1(0.8f, 0.4f, 0.2f);
    m_strBarCode = "barcode001";
    // Comes last so that stored type defaults replace the built-in values set above instead of
    // being overwritten by them.
    LoadTypeDefaults(this);
}

// ---- Taking containers ----

bool CGLOriconSourceBlender::IsAcceptable(CGLElement* pLoad) const
{
    // The first load of a batch may have any barcode; after that the new container's barcode
    // decides. With a batch for A1 open, a container of B2 is refused until the A1 container has
    // been handed on.
    return !m_bReady && pLoad != nullptr && pLoad->IsKindOf(RUNTIME_CLASS(CGLOricon)) &&
           (m_pHeldObject2 == nullptr || m_pHeldObject2->GetBarCode() == pLoad->GetBarCode());
}

float CGLOriconSourceBlender::GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad)
{
    // The answer is built from the load's own length, so a giver comparing length with room passes
    // whatever the size: a 0.6 long container is told 1.6. An unacceptable load is told 0.
    return IsAcceptable(pLoad) ? pLoad->GetLength() + 1.0f : 0.0f;
}

int CGLOriconSourceBlender::AddBox(CGLElement* pLoad)
{
    if (!IsAcceptable(pLoad))
        return 0;
    const bool bLast = pLoad->IsLoadMark2() != 0;
    // Must be set before AddPieces, because MakeContainer gives this barcode to the new container
    // and uses it for the file look-up.
    m_strBarCode = pLoad->GetBarCode();
    const int nPieces = CGLBoxOfCarton::SumCartonQuantities(pLoad->m_WorkList2);
    if (AddPieces(nPieces) == 0)
        return 0;
    // Reached only once the pieces are counted in, so a refusal above leaves the load with its
    // giver. The removal is deferred because the giver may still use the load after this call
    // returns, as TransferStep does with its own.
    m_pDocument->RemoveElementLater(pLoad);
    if (bLast)
        CloseContainer();
    return 1;
}

int CGLOriconSourceBlender::AddPieces(int nPieces)
{
    if (m_bReady)
        return 0;
    // An empty carton slot means that a batch is starting, so container and carton are made
    // together. MakeContainer refuses when a container is already held or there is no document.
    if (m_pHeldObject1 == nullptr)
    {
        if (MakeContainer() == 0)
            return 0;
        CQoremuDoc* pDoc = DocumentOf(m_pDocument);
        m_pHeldObject1 = pDoc != nullptr ? pDoc->CreateBoxOfCarton() : nullptr;
    }
    // The cast also catches a carton that could not be created, since a null pointer stays null.
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_pHeldObject1);
    if (pCarton == nullptr)
        return 0;
    // Pieces add up in one carton: with 12 in it, a load of 5 makes 17.
    pCarton->SetQuantity(pCarton->GetQuantity() + nPieces);
    return 1;
}

int CGLOriconSourceBlender::MakeContainer()
{
    if (m_pHeldObject2 != nullptr || m_pDocument == nullptr)
        return 0;
    int nId = 0;
    const std::string strName = m_pDocument->NewElementName("ORICON_", &nId);
    auto* pContainer = new CGLOricon(0.0f, 0.0f, 0.0f, strName, nId, m_pDocument, this);
    m_pDocument->AddElement(pContainer);
    pContainer->SetDestination(m_strDestination);
    pContainer->SetParentDevice(this);
    pContainer->SetPlacedDevice(0);
    pContainer->SetForm(m_nForm);
    if (m_bRandom)
        RandomizeOricon(pContainer);
    else
    {
        // A tube has a square footprint, so the length stands in for the width: length 0.3 and
        // width 0.4 give 0.3 by 0.3.
        pContainer->SetSize(m_fLength,
                            m_nForm == ORICON_SOURCE_BLENDER_FORM_TUBE ? m_fLength : m_fWidth,
                            m_fHeight);
        pContainer->SetColor1(m_fColor1R, m_fColor1G, m_fColor1B);
    }
    pContainer->SetBarCode(m_strBarCode);
    // Applied after the settings above so that the file's values win over the blender's own size,
    // colour, form and destination.
    if (m_bBarcodeFileEnabled)
        ApplyBarcodeRow(pContainer, m_strBarCode);
    m_pHeldObject2 = pContainer;
    return 1;
}

int CGLOriconSourceBlender::CloseContainer()
{
    // Closing twice is harmless: the second call reports success without restarting the hold time.
    if (m_bReady)
        return 1;
    if (m_pHeldObject1 == nullptr || m_pHeldObject2 == nullptr)
        return 0;
    // The carton stays outside the container until this moment. If the container refuses it, both
    // slots keep their loads and the batch stays open.
    if (m_pHeldObject2->AddBox(m_pHeldObject1) == 0)
    {
        ShowMessageBox("UnExpectedAddBoxError!!", MB_OK);
        return 0;
    }
    // The carton now belongs to the container, so the blender lets go of it; the hold time then
    // counts from the closing, not from the first arrival.
    m_pHeldObject1 = nullptr;
    m_fElapsed = 0.0f;
    m_bReady = 1;
    return 1;
}

// ---- The step ----

int CGLOriconSourceBlender::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || !m_bPower)
        return 0;
    if (!m_bReady)
        return 1;
    // Time keeps adding up while the next device is missing or full, so after the interval the
    // offer is repeated at each step until it is taken. With an interval of 1.0 and steps of 0.25,
    // the first offer comes at the fifth step.
    m_fElapsed += fDt;
    // Not >=: exactly one interval waits one more sub-step.
    if (m_fElapsed <= m_fInterval)
        return 1;
    CGLElement* pContainer = m_pHeldObject2;
    if (pContainer == nullptr || m_pNextDevice == nullptr)
        return 1;
    // A room exactly equal to the container's length is enough.
    if (pContainer->GetLength() > m_pNextDevice->GetFreeRoom(this, pContainer))
        return 1;
    if (m_pNextDevice->AddBox(pContainer) == 0)
        return 1;
    // The container is still used after the next device has taken it, so a taker must not delete
    // it inside its AddBox.
    SetTransparency(pContainer, m_fTransparency);
    m_bReady = 0;
    m_pHeldObject2 = nullptr;
    ++m_nCurrentGenerationCount;
    // Drawn after the hand-over, so it sets the hold of the next batch; the first batch uses the
    // interval as configured. A time column in the barcode file can replace the drawn value when
    // the next container is made.
    if (m_bRandomGeneration)
        m_fInterval = RandomBetween(m_fRandomMaxTime, m_fRandomMinTime);
    return 1;
}

int CGLOriconSourceBlender::ResetForRun()
{
    // Held loads, the ready mark and the elapsed time are not touched here; the slots and the mark
    // are cleared through OnElementDeleted when the loads are removed.
    m_nCurrentGenerationCount = 0;
    return 1;
}

void CGLOriconSourceBlender::LoadRunData()
{
    // Returns to the same file settings as InitializeElement, so a file chosen before this call no
    // longer counts.
    m_bBarcodeFileEnabled = 0;
    m_strBarcodeFileName = "Barcode.dat";
}

void CGLOriconSourceBlender::OnElementDeleted(CGLElement* pGone)
{
    // The run reset takes held loads out of the model: with its new container gone the batch
    // is gone too, and a ready mark left set would refuse every container for good.
    if (pGone != nullptr && pGone == m_pHeldObject2)
    {
        m_pHeldObject2 = nullptr;
        m_pHeldObject1 = nullptr; // the reset removes the loose carton as well
        m_bReady = 0;
    }
    else if (pGone != nullptr && pGone == m_pHeldObject1)
        m_pHeldObject1 = nullptr;
    CGLElement::OnElementDeleted(pGone);
}

// ---- Barcode file ----

bool CGLOriconSourceBlender::FindBarcodeRow(const std::string& strBarcode,
                                            std::vector<std::string>& aColumns)
{
    // Read anew at every look-up: a file changed during the run counts from the next container.
    std::vector<std::string> rows;
    // The filter accepts all rows; the choice by barcode is made in the loop below, where the
    // first match wins.
    if (!ReadSourceRows(
            this, m_strBarcodeFileName, [](const std::string&) { return true; }, rows))
        return false;
    const std::string strKey = qtext::Trimmed(strBarcode);
    std::string strFirst;
    for (const std::string& strLine : rows)
    {
        // The length the file holds: double-byte text takes two bytes there, not its three here.
        if (CodePageLength(strLine) > kOriconSourceBlenderMaxLine ||
            !SplitCommandAndArgs(strLine, ",", strFirst, aColumns) || strFirst != strKey)
            continue;
        return true;
    }
    // The columns may hold those of some other line by now, so a caller must use them only after a
    // true answer.
    return false;
}

void CGLOriconSourceBlender::TraceFormatError(const std::string& strBarcode)
{
    m_pDocument->TraceEvent(LogTextTimeFormatError(m_strBarcodeFileName, strBarcode), 1, 6, this);
}

void CGLOriconSourceBlender::ApplyBarcodeRow(CGLElement* pContainer, const std::string& strBarcode)
{
    std::vector<std::string> c;
    if (!FindBarcodeRow(strBarcode, c))
        return;
    // Columns follow the barcode in a fixed order: length, width, height, then, where switched on,
    // three colour parts, form, time, destination and division. With colour, form and time on, 3 +
    // 3 + 1 + 1 = 8 are needed; further columns are ignored.
    const std::size_t nNeeded = 3 + (m_bColorColumn ? 3 : 0) + (m_bFormColumn ? 1 : 0) +
                                (m_bTimeColumn ? 1 : 0) + (m_bDestinationColumn ? 1 : 0) +
                                (m_bDivisionColumn ? 1 : 0);
    if (c.size() < nNeeded)
    {
        TraceFormatError(strBarcode);
        return;
    }
    std::array<float, 6> aValues{};
    const std::size_t nValues = m_bColorColumn ? 6 : 3;
    for (std::size_t i = 0; i < nValues; ++i)
    {
        aValues[i] = static_cast<float>(qtext::Atof(c[i]));
        // A number too large for a float reads as infinite: a container of that size would fit
        // nowhere and hold the blender for good. Nothing of the line is applied.
        if (!std::isfinite(aValues[i]))
        {
            TraceFormatError(strBarcode);
            ReportDeviceMessage(this, 1, 1, "%s",
                                LogTextDataFormatError(m_strBarcodeFileName, c[i]).c_str());
            return;
        }
    }
    // The cursor starts behind the numbers already read. It has no bounds check of its own and
    // relies on the count above, so a new optional column must be added to that count and read
    // here at its place in the order.
    std::size_t n = nValues;
    auto next = [&]() -> const std::string& { return c[n++]; };
    pContainer->SetSize(aValues[0], aValues[1], aValues[2]);
    if (m_bColorColumn)
        pContainer->SetColor1(aValues[3], aValues[4], aValues[5]);
    if (m_bFormColumn)
    {
        pContainer->SetForm(qtext::Atoi(next()));
        if (m_nForm == ORICON_SOURCE_BLENDER_FORM_TUBE)
            pContainer->SetSize(pContainer->GetLength(), pContainer->GetLength(),
                                pContainer->GetHeight());
    }
    if (m_bTimeColumn)
    {
        int h = 0, m = 0, s = 0;
        if (!ParseTimeText(next(), h, m, s))
        {
            // Size, colour and form have been applied by now and stay; the interval, destination
            // and division keep their earlier values.
            TraceFormatError(strBarcode);
            return;
        }
        // Changes the blender's own interval, not something kept with the container, so it also
        // holds for later batches until something sets it again. A time of 0 h 1 min 30 s gives 90
        // seconds.
        m_fInterval = static_cast<float>(h * 3600 + m * 60 + s);
    }
    if (m_bDestinationColumn)
        pContainer->SetDestination(next());
    if (m_bDivisionColumn)
        if (auto* pOricon = dynamic_cast<CGLOricon*>(pContainer))
            pOricon->SetDivision(qtext::Atoi(next()));
}

// ---- Drawing ----

void CGLOriconSourceBlender::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    // Uses the same 0.3 of the height that Draw passes for the stand, turned from the blender's
    // own frame into world coordinates.
    SourcePointToWorld(this, 0.0f, 0.3f * m_fHeight, 0.0f, pX, pZ, pY);
}

void CGLOriconSourceBlender::Draw(CQoremuView* pView) const
{
    // The stand is scaled from the size set for new containers: the built-in length of 0.3 gives a
    // stand of 0.6.
    DrawSlabStand(this, pView, 0.3f * m_fHeight, 2.0f * m_fLength, 0.6f * m_fHeight,
                  2.0f * m_fWidth, 1.2f * m_fHeight, false);
}

void CGLOriconSourceBlender::ShowContextMenu()
{
    TrackElementMenu(3, 460, nullptr);
}

// ---- Archive ----

void CGLOriconSourceBlender::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const int v = ar.SerializeVersion(BL_VERSION, "CGLOriconSourceBlender");
    // The order of these calls is the record's layout for both loading and storing, so lines must
    // not be moved. Switches and counts are stored as 32-bit values whatever the size of int.
    ar.Field(m_fInterval);
    ar.Field(m_fElapsed);
    ar.Field<std::int32_t>(m_bReady);
    ar.Field<std::int32_t>(m_bRandom);
    ar.Field<std::int32_t>(m_bRandomGeneration);
    ar.Field(m_fRandomMaxTime);
    ar.Field(m_fRandomMinTime);
    ar.Field<std::int32_t>(m_nCurrentGenerationCount);
    ar.Field(m_strBarcodeFileName);
    ar.Field<std::int32_t>(m_bColorColumn);
    ar.Field<std::int32_t>(m_bFormColumn);
    ar.Field<std::int32_t>(m_bTimeColumn);
    ar.Field<std::int32_t>(m_bDestinationColumn);
    ar.Field<std::int32_t>(m_bBarcodeFileEnabled);
    // Records older than the named version do not contain this field, so it must stay behind the
    // unversioned ones.
    ar.Field<std::int32_t>(v, BL_V2_DIVISION, m_bDivisionColumn);
    ar.Field(v, BL_V3_ALPHA, m_fTransparency);
}

// ---- Properties ----

void CGLOriconSourceBlender::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    using S = CGLOriconSourceBlender;
    AddTimeProperty(list, "Interval", &S::GetInterval, &S::SetInterval);
    // Varies the new container itself through RandomizeOricon, whereas RandomGeneration varies the
    // hold time between the minimum and maximum below.
    AddBoolProperty(list, "Random", &S::GetRandom, &S::SetRandom);
    AddStringProperty(list, "BarCode", &S::GetBarCode, &S::SetBarCode);
    AddBoolProperty(list, "RandomGeneration", &S::GetRandomGeneration, &S::SetRandomGeneration);
    AddStringProperty2(list, "Destination", &S::GetDestination, &S::SetDestination);
    AddIntProperty(list, "CurrentGenerationCount", &S::GetCurrentGenerationCount,
                   &S::SetCurrentGenerationCount);
    AddTimeProperty(list, "RandomGenerationMinTime", &S::GetRandomGenerationMinTime,
                    &S::SetRandomGenerationMinTime);
    AddTimeProperty(list, "RandomGenerationMaxTime", &S::GetRandomGenerationMaxTime,
                    &S::SetRandomGenerationMaxTime);
    AddBoolProperty(list, "BarcodeFileEnabled", &S::GetBarcodeFileEnabled,
                    &S::SetBarcodeFileEnabled);
    AddStringProperty(list, "BarcodeFileName", &S::GetBarcodeFileName, &S::SetBarcodeFileName);
}

void CGLOriconSourceBlender::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // Entries are removed by name, so this has to follow the building of the list.
    for (const char* psz : {"Speed", "Form", "Color2", "Color3"})
        RemovePropertyByName(list, psz);
}

// ---- Type defaults ----

void CGLOriconSourceBlender::ExchangeProfileDefaults(int bWrite)
{
    using S = CGLOriconSourceBlender;
    // The writing and the reading half must use the same key names, or a saved value would not be
    // read back.
    ExchangeProfileSection(
        bWrite, ORICON_SOURCE_BLENDER_SECTION,
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileFloat(s, f, "Length", m_fLength);
            WriteProfileFloat(s, f, "Height", m_fHeight);
            WriteProfileFloat(s, f, "Width", m_fWidth);
            WriteProfileColor1(s, f, this);
        },
        [this](const std::string& s, const std::string& f)
        {
            SyncProfileFloat(s, f, "Length", this, &S::GetLength, &S::SetLength);
            SyncProfileFloat(s, f, "Height", this, &S::GetHeight, &S::SetHeight);
            SyncProfileFloat(s, f, "Width", this, &S::GetWidth, &S::SetWidth);
            SyncProfileColor1(s, f, this);
        });
}
