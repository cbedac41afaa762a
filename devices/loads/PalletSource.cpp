/*
 * Gives a pallet source its starting values, its reference points and drawing, its archive record,
 * its property lists and its type defaults. The constructor runs InitializeElement, which sets the
 * built-in values and then loads the type defaults over them. Serialize reads and writes the
 * settings through one sequence of calls, steered by a version number. The property lists and
 * ReadProfile work through getters and setters, while Serialize and WriteProfile mostly touch the
 * members themselves. The source's own size, the size of its pallets and the size of the load
 * boxes are three separate sets of values throughout.
 */
#include "devices/loads/PalletSource.h"

#include "control/BatchFileReader.h"
#include "data/PickingRecords.h"
#include "devices/loads/HeldLoad.h"
#include "devices/loads/LoadShapes.h"
#include "devices/loads/Pallet.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementProperty.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

// The schema number here stays at 1; the layout of the record is governed by the separate version
// number that Serialize handles.
IMPLEMENT_SERIAL(CGLPalletSource, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
// Each value is the record version from which a group of fields exists, and Serialize compares
// against it. The numbers stand in saved records, so they must not be renumbered; a new field
// needs a new, higher value. No constant exists for 14: such a record has the fields of version 13
// but not its Form correction.
enum : int
{
    PS_V2_GENERATION = 2,  // + random interval, window and count limit
    PS_V3_FILES = 3,       // + data files, formats, load boxes
    PS_V4_RECORDS = 4,     // + held record and band, row indexes
    PS_V5_BARCODE = 5,     // + barcode file switch
    PS_V6_ADDBOX = 6,      // + AddBoxInterval
    PS_V7_LIMIT = 7,       // + Limit
    PS_V8_MAXCOUNT = 8,    // + MaxLoadCount
    PS_V9_COLOR2 = 9,      // + pallet colour 2
    PS_V10_BATCH = 10,     // + batch driven, batch start
    PS_V11_FILTERS = 11,   // + JobArea, WorkType
    PS_V12_KEYS = 12,      // + key mode, batch rows, key queue
    PS_V13_FORM = 13,      // Form was stored one lower
    PS_V15_HIGHLIGHT = 15, // + highlights
    PS_V16_QUEUE = 16,     // + active and queued batches
    PS_V17_FILTER = 17,    // + batch filter code
    PS_V18_GAPS = 18,      // + gaps
    PS_V19_CAPACITY = 19,  // + pallet capacity
    PS_V20_PATTERN = 20,   // + picking pattern and column map
    PS_V21_ALPHA = 21,     // + transparency
    PS_V22_DIVISION = 22,  // + division count
    PS_V23_DECK = 23,      // + deck height
    PS_V24_PATHS = 24,     // file names stored as paths
    PS_V25_USED = 25,      // + used keys
    PS_V26_ORDERS = 26,    // + order lines
    PS_V27_ROWS = 27,      // + the loaded rows
    PS_VERSION = PS_V27_ROWS,
    // + the pallet built and waiting for room: written only by a source that holds one, so
    // that every other record is the format's version 27.
    PS_V28_PENDING = 28,
};
// Both saving and loading of the type defaults use this section name; with another name, defaults
// already saved would no longer be found.
const char* const PALLET_SOURCE_SECTION = "PalletSource";
} // namespace

CGLPalletSource::CGLPalletSource()
{
    // The class name is spelled out because a constructor cannot reach a derived class's override
    // anyway; a derived class has to set up its own members itself.
    CGLPalletSource::InitializeElement();
}

CGLPalletSource::~CGLPalletSource()
{
    // A pallet that was built but never handed over still belongs to the source, as do the text
    // arrays in the order lines, so both are released here.
    DiscardPendingPallet();
    DeleteObListObjects(m_OrderLines);
}

// Has to work both on a fresh object and on one already in use. That is why the order lines are
// freed rather than just forgotten, and why the batch reader is made only once and then cleared.
void CGLPalletSource::InitializeElement()
{
    InitializeGeneration();
    DeleteObListObjects(m_OrderLines);
    m_nDivisionCount = 4;
    m_fTransparency = 1.0f;
    m_UsedKeys.clear();
    m_aColumnMap.fill(0);
    m_pPickingPattern.reset();
    m_strBatchFilterCode.clear();
    m_bPendingHighlight = m_bDoneHighlight = 0;
    // Serialize uses the reader without testing the pointer, so it must exist once construction is
    // over.
    if (m_pBatchReader == nullptr)
        m_pBatchReader = std::make_unique<CBatchFileReader>();
    m_pBatchReader->Clear();
    m_KeyQueue.clear();
    m_nBatchKeyMode = 0;
    m_strJobArea.clear();
    m_strWorkType.clear();
    m_bBatchDriven = 0;
    m_fBatchStart = 0.0f;
    m_nMaxLoadCount = 0;
    m_bLimit = 0;
    m_nReserved = 60;
    m_fPalletHeight = m_fPalletLength = m_fPalletWidth = 1.0f;
    // The indexes 0, 1 and 2 are red, green and blue. These three values repeat those given to
    // SetColor1 further down, so change both places together.
    m_fPallet1[0] = 0.4f;
    m_fPallet1[1] = 0.8f;
    m_fPallet1[2] = 0.3f;
    m_fPallet2[0] = m_fPallet2[1] = m_fPallet2[2] = 0.8f;
    m_bFormatLoadCount = m_bFormatLoadBarcode = 1;
    m_nLoadCount = 0;
    m_fLoadBoxLength = m_fLoadBoxWidth = 0.3f;
    m_fLoadBoxHeight = 0.2f;
    m_nRecordBank = m_nRecordBay = m_nRecordLevel = 0;
    m_strRecordLoadBarcode = "b00001";
    // Copies the load count, so it has to come after that count is reset to 0 above.
    m_nRecordLoadCount = m_nLoadCount;
    m_strActiveBatch.clear();
    m_QueuedBatches.clear();
    m_fXGap = 0.02f;
    m_fYGap = 0.0f;
    m_fZGap = 0.02f;
    m_fLength = m_fWidth = m_fHeight = 1.0f;
    m_strBarCode = "barcode001";
    SetColor1(0.4f, 0.8f, 0.3f);
    // The source's world position is its middle.
    m_fOriginX = m_fLength / 2.0f;
    // Z runs along the height and Y along the width. With all sizes at 1.0 the origin is 0.5 on
    // each axis.
    m_fOriginZ = m_fHeight / 2.0f;
    m_fOriginY = m_fWidth / 2.0f;
    // Capacity is the pallet's volume: 1.0 x 1.0 x 1.0 gives 1.0. The deck height below is 7
    // percent of the pallet height, here 0.07. Both need the pallet sizes set above.
    m_fPalletCapacity = m_fPalletLength * m_fPalletWidth * m_fPalletHeight;
    m_fDeckHeight = 0.07f * m_fPalletHeight;
    // Comes last so that the loaded defaults replace the built-in values; an assignment placed
    // after it would override what the user saved.
    LoadTypeDefaults(this);
}

// Each colour setter writes two places: the element's own colour channel and the copy in the
// pallet array. The array is what Serialize stores, so setting only the channel would lose the
// change on saving.
void CGLPalletSource::SetColor1R(float v)
{
    m_fColor1R = m_fPallet1[0] = v;
}

void CGLPalletSource::SetColor1G(float v)
{
    m_fColor1G = m_fPallet1[1] = v;
}

void CGLPalletSource::SetColor1B(float v)
{
    m_fColor1B = m_fPallet1[2] = v;
}

// Works like the first colour, with the second array, which is part of the record from version 9
// on.
void CGLPalletSource::SetColor2R(float v)
{
    m_fColor2R = m_fPallet2[0] = v;
}

void CGLPalletSource::SetColor2G(float v)
{
    m_fColor2G = m_fPallet2[1] = v;
}

void CGLPalletSource::SetColor2B(float v)
{
    m_fColor2B = m_fPallet2[2] = v;
}

// ---- Reference points ----

void CGLPalletSource::GetLabelPosition(float* pX, float* pZ, float* pY)
{
    // The local point is given as length, height, width: the middle of the footprint at height
    // zero. A source 2 long and 1 wide gives (1, 0, 0.5) before the conversion to world
    // coordinates.
    SourcePointToWorld(this, 0.5f * m_fLength, 0.0f, 0.5f * m_fWidth, pX, pZ, pY);
}

void CGLPalletSource::GetBoxMin(float* pX, float* pZ, float* pY)
{
    // Lies half a source length beyond the far end, at full height and mid-width. With length 2,
    // height 1 and width 1 the local point is (3, 1, 0.5).
    SourcePointToWorld(this, 1.5f * m_fLength, m_fHeight, 0.5f * m_fWidth, pX, pZ, pY);
}

void CGLPalletSource::GetBoxMax(float* pX, float* pZ, float* pY)
{
    // Both reference points coincide. As the call is virtual, a derived class that overrides
    // GetBoxMin moves this point too.
    GetBoxMin(pX, pZ, pY);
}

// ---- Drawing ----

void CGLPalletSource::Draw(CQoremuView* pView) const
{
    // The stand is drawn with the source's own size, not with that of the pallets it makes.
    DrawPalletSourceStand(this, pView, m_fLength, m_fHeight, m_fWidth, false);
}

// ---- Archive ----

void CGLPalletSource::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A source holding a pallet writes version 28, any other 27, and v then decides which groups
    // below take part. The order of the calls is the record format: moving, inserting or dropping
    // one makes existing records unreadable, so new fields go at the end under a new version.
    const int v = ar.SerializeVersion(m_pPending != nullptr ? PS_V28_PENDING : PS_VERSION,
                                      PS_V28_PENDING, "CGLPalletSource");
    ar.Field<std::int32_t>(m_nReserved);
    ar.Field(m_fInterval);
    ar.Field(m_fElapsed);
    ar.Field(m_fPalletHeight);
    ar.Field(m_fPalletLength);
    ar.Field(m_fPalletWidth);
    // The first colour is stored as blue, green, red, the reverse of the array order.
    ar.Field(m_fPallet1[2]);
    ar.Field(m_fPallet1[1]);
    ar.Field(m_fPallet1[0]);
    GenerationFields(ar, v, PS_V2_GENERATION);
    if (v >= PS_V3_FILES)
    {
        FileFields(ar, v >= PS_V24_PATHS, [](CArchive& a, std::string& str) { a.Field(str); });
        ar.Field<std::int32_t>(m_bFormatLoadCount);
        ar.Field<std::int32_t>(m_bFormatLoadBarcode);
        ar.Field<std::int32_t>(m_nLoadCount);
        ar.Field(m_fLoadBoxLength);
        ar.Field(m_fLoadBoxWidth);
        ar.Field(m_fLoadBoxHeight);
    }
    if (v >= PS_V4_RECORDS)
    {
        ar.Field<std::int32_t>(m_bRecordValid);
        ar.Field<std::int32_t>(m_bWindowValid);
        ar.Field(m_fWindowStart);
        ar.Field(m_fWindowEnd);
        ar.Field(m_fWindowInterval);
        ar.Field<std::int32_t>(m_nRecordBank);
        ar.Field<std::int32_t>(m_nRecordBay);
        ar.Field<std::int32_t>(m_nRecordLevel);
        ar.Field(m_strRecordBarcode);
        ar.Field(m_fRecordTime);
        ar.Field(m_strRecordDestination);
        ar.Field<std::int32_t>(m_nRecordLoadCount);
        ar.Field(m_strRecordLoadBarcode);
        ar.Field<std::int32_t>(m_nGenerationRow);
        ar.Field<std::int32_t>(m_nDistributionRow);
    }
    // From here single fields pass v and their first version as arguments instead of standing
    // inside an if.
    ar.Field<std::int32_t>(v, PS_V5_BARCODE, m_bBarcodeFile);
    ar.Field<std::int32_t>(v, PS_V6_ADDBOX, m_nAddBoxInterval);
    ar.Field<std::int32_t>(v, PS_V7_LIMIT, m_bLimit);
    ar.Field<std::int32_t>(v, PS_V8_MAXCOUNT, m_nMaxLoadCount);
    // The second colour is stored as blue, red, green, which differs from the order of the first
    // one; keep both as they are.
    ar.Field(v, PS_V9_COLOR2, m_fPallet2[2]);
    ar.Field(v, PS_V9_COLOR2, m_fPallet2[0]);
    ar.Field(v, PS_V9_COLOR2, m_fPallet2[1]);
    ar.Field<std::int32_t>(v, PS_V10_BATCH, m_bBatchDriven);
    ar.Field(v, PS_V10_BATCH, m_fBatchStart);
    ar.Field(v, PS_V11_FILTERS, m_strJobArea);
    ar.Field(v, PS_V11_FILTERS, m_strWorkType);
    if (v >= PS_V12_KEYS)
    {
        ar.Field<std::int32_t>(m_nBatchKeyMode);
        m_pBatchReader->Serialize(ar);
        SerializeRows(ar, m_KeyQueue);
    }
    // Only a record of exactly version 13 needs this, and only on loading: a stored Form of 2
    // becomes 3, while other versions keep the value read.
    if (v == PS_V13_FORM && !ar.IsStoring())
        ++m_nForm;
    ar.Field<std::int32_t>(v, PS_V15_HIGHLIGHT, m_bPendingHighlight);
    ar.Field<std::int32_t>(v, PS_V15_HIGHLIGHT, m_bDoneHighlight);
    ar.Field(v, PS_V16_QUEUE, m_strActiveBatch);
    if (v >= PS_V16_QUEUE)
        SerializeRows(ar, m_QueuedBatches);
    ar.Field(v, PS_V17_FILTER, m_strBatchFilterCode);
    ar.Field(v, PS_V18_GAPS, m_fXGap);
    ar.Field(v, PS_V18_GAPS, m_fYGap);
    ar.Field(v, PS_V18_GAPS, m_fZGap);
    ar.Field(v, PS_V19_CAPACITY, m_fPalletCapacity);
    if (v >= PS_V20_PATTERN)
    {
        // The picking pattern is optional, so a flag precedes it and tells the reader whether its
        // data follows. The value computed here counts when storing; loading replaces it with the
        // stored one.
        std::int32_t bPattern = m_pPickingPattern != nullptr ? 1 : 0;
        ar.Field(bPattern);
        if (bPattern == 1)
        {
            // Can be true only while loading, since a flag of 1 when storing means the pattern
            // exists.
            if (m_pPickingPattern == nullptr)
                m_pPickingPattern = std::make_unique<CPickingPatternInfo>();
            m_pPickingPattern->Serialize(ar);
        }
        // No element count is stored, so the length of the column map is part of the format;
        // another array size would shift every field after it. The reference lets the same loop
        // fill the map on loading.
        for (std::int32_t& n : m_aColumnMap)
            ar.Field(n);
    }
    ar.Field(v, PS_V21_ALPHA, m_fTransparency);
    ar.Field<std::int32_t>(v, PS_V22_DIVISION, m_nDivisionCount);
    // Records older than version 23 hold no deck height, so it is derived from the pallet height
    // read earlier: a height of 1.5 gives 0.105.
    if (v >= PS_V23_DECK)
        ar.Field(m_fDeckHeight);
    else
        m_fDeckHeight = 0.07f * m_fPalletHeight;
    if (v >= PS_V25_USED)
        SerializeRows(ar, m_UsedKeys);
    if (v >= PS_V26_ORDERS)
    {
        // The list owns its text arrays, so those already in it are freed before the stored ones
        // arrive.
        if (!ar.IsStoring())
            DeleteObListObjects(m_OrderLines);
        SerializeOwnedObList(ar, m_OrderLines, RUNTIME_CLASS(CStringArray));
    }
    if (v >= PS_V27_ROWS)
        TableFields(ar);
    // A version 27 record ends before this field, so it is touched only when a waiting pallet was
    // stored.
    if (v >= PS_V28_PENDING)
        HeldLoadField(ar, this, m_pPending);
}

// ---- Properties ----

void CGLPalletSource::AddClassProperties(CPropertyList& list)
{
    // The common entries are built first, because the next call removes the third colour from
    // among them.
    BuildCommonProperties(list);
    RemoveColor3Properties(list);
    using S = CGLPalletSource;
    AddBoolProperty(list, "Limit", &S::GetLimit, &S::SetLimit);
    // GetInterval and SetInterval are members of the CSourceGeneration base, so their pointers do
    // not have this class's type; SourceAccessor bridges that. Members passed directly need no
    // such step.
    AddTimeProperty(list, "Interval", SourceAccessor<S>(&S::GetInterval),
                    SourceAccessor<S>(&S::SetInterval));
    AddBoolProperty(list, "RandomGeneration", SourceAccessor<S>(&S::GetRandomGeneration),
                    SourceAccessor<S>(&S::SetRandomGeneration));
    AddStringProperty2(list, "Destination", &S::GetDestination, &S::SetDestination);
    AddLengthProperty(list, "LoadBoxLength", &S::GetLoadBoxLength, &S::SetLoadBoxLength);
    AddLengthProperty(list, "LoadBoxHeight", &S::GetLoadBoxHeight, &S::SetLoadBoxHeight);
    AddLengthProperty(list, "LoadBoxWidth", &S::GetLoadBoxWidth, &S::SetLoadBoxWidth);
    AddIntProperty(list, "CurrentGenerationCount", SourceAccessor<S>(&S::GetCurrentGenerationCount),
                   SourceAccessor<S>(&S::SetCurrentGenerationCount));
    AddIntProperty(list, "LoadCount", &S::GetLoadCount, &S::SetLoadCount);
    AddIntProperty(list, "MaxLoadCount", &S::GetMaxLoadCount, &S::SetMaxLoadCount);
    AddGenerationProperties<S>(list);
    AddBoolProperty(list, "GenerationFormatLoadCount", &S::GetGenerationFormatLoadCount,
                    &S::SetGenerationFormatLoadCount);
    AddBoolProperty(list, "GenerationFormatLoadBarCode", &S::GetGenerationFormatLoadBarCode,
                    &S::SetGenerationFormatLoadBarCode);
    AddBarcodeFormatProperties<S>(list);
    AddStringProperty(list, "JobArea", &S::GetJobArea, &S::SetJobArea);
    AddStringProperty(list, "WorkType", &S::GetWorkType, &S::SetWorkType);
    AddLengthProperty(list, "XGap", &S::GetXGap, &S::SetXGap);
    AddLengthProperty(list, "YGap", &S::GetYGap, &S::SetYGap);
    AddLengthProperty(list, "ZGap", &S::GetZGap, &S::SetZGap);
}

void CGLPalletSource::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // The general size entry gives way to the separate groups below for source, pallet and load
    // box. Entries are removed by name, so the strings must stay spelled as they are.
    for (const char* psz : {"Dimention", "Color3", "Speed"})
        RemovePropertyByName(list, psz);
    using S = CGLPalletSource;
    AddTimeProperty(list, "Interval", SourceAccessor<S>(&S::GetInterval),
                    SourceAccessor<S>(&S::SetInterval));
    // The reference matters: the entries must go into the group's own child list, and a copy would
    // be filled and then lost. The groups reuse the names Length, Height and Width, which only the
    // group tells apart.
    CPropertyList& own = AddPropertyGroup(list, "PalletSource")->GetChildren();
    AddLengthProperty(own, "Length", &S::GetSourceLength, &S::SetSourceLength);
    AddLengthProperty(own, "Height", &S::GetSourceHeight, &S::SetSourceHeight);
    AddLengthProperty(own, "Width", &S::GetSourceWidth, &S::SetSourceWidth);
    CPropertyList& pallet = AddPropertyGroup(list, "Dimention-Pallet")->GetChildren();
    AddLengthProperty(pallet, "Length", &S::GetPalletLength, &S::SetPalletLength);
    AddLengthProperty(pallet, "Height", &S::GetPalletHeight, &S::SetPalletHeight);
    AddLengthProperty(pallet, "Width", &S::GetPalletWidth, &S::SetPalletWidth);
    CPropertyList& box = AddPropertyGroup(list, "LoadBox")->GetChildren();
    AddLengthProperty(box, "Length", &S::GetLoadBoxLength, &S::SetLoadBoxLength);
    AddLengthProperty(box, "Height", &S::GetLoadBoxHeight, &S::SetLoadBoxHeight);
    AddLengthProperty(box, "Width", &S::GetLoadBoxWidth, &S::SetLoadBoxWidth);
    AddBoolProperty(list, "Limit", &S::GetLimit, &S::SetLimit);
}

// ---- Type defaults ----

void CGLPalletSource::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    auto f = [&](const char* pszKey, float fValue)
    { WriteProfileFloat(strSection, strFile, pszKey, fValue); };
    // The keys here must match those in ReadProfile; renamed on one side only, a value would be
    // saved but not read back.
    f("PartInterval", m_fInterval);
    WriteProfileBool(strSection, strFile, "Limit", m_bLimit != 0);
    WriteProfileBool(strSection, strFile, "RandomGenerationTime", m_bRandomGeneration != 0);
    f("SourceLength", m_fLength);
    f("SourceHeight", m_fHeight);
    f("SourceWidth", m_fWidth);
    f("PalletLength", m_fPalletLength);
    f("PalletHeight", m_fPalletHeight);
    f("PalletWidth", m_fPalletWidth);
    f("LoadBoxLength", m_fLoadBoxLength);
    f("LoadBoxHeight", m_fLoadBoxHeight);
    f("LoadBoxWidth", m_fLoadBoxWidth);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
}

// Applies the saved values through the setters, so whatever a setter does besides storing its
// value happens here too. A setting added to WriteProfile needs its counterpart here.
void CGLPalletSource::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using S = CGLPalletSource;
    auto f = [&](const char* pszKey, float (S::*get)(), void (S::*set)(float))
    { SyncProfileFloat(strSection, strFile, pszKey, this, get, set); };
    // The interval and the random-time switch are the generation part's own: asked through
    // that part, not through member pointers of the source that shift its address to reach it.
    CSourceGeneration& generation = *this;
    SyncProfileFloat(strSection, strFile, "PartInterval", &generation,
                     &CSourceGeneration::GetInterval, &CSourceGeneration::SetInterval);
    SyncProfileBool(strSection, strFile, "Limit", this, &S::SetLimit, false);
    SyncProfileBool(strSection, strFile, "RandomGenerationTime", &generation,
                    &CSourceGeneration::SetRandomGeneration, false);
    f("SourceLength", &S::GetSourceLength, &S::SetSourceLength);
    f("SourceHeight", &S::GetSourceHeight, &S::SetSourceHeight);
    f("SourceWidth", &S::GetSourceWidth, &S::SetSourceWidth);
    f("PalletLength", &S::GetPalletLength, &S::SetPalletLength);
    f("PalletHeight", &S::GetPalletHeight, &S::SetPalletHeight);
    f("PalletWidth", &S::GetPalletWidth, &S::SetPalletWidth);
    f("LoadBoxLength", &S::GetLoadBoxLength, &S::SetLoadBoxLength);
    f("LoadBoxHeight", &S::GetLoadBoxHeight, &S::SetLoadBoxHeight);
    f("LoadBoxWidth", &S::GetLoadBoxWidth, &S::SetLoadBoxWidth);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", this, &S::GetForm, &S::SetForm);
}

void CGLPalletSource::ExchangeProfileDefaults(int bWrite)
{
    // Passes both directions as callbacks with one shared section name, so saving and loading work
    // on the same place; bWrite tells which direction is wanted.
    ExchangeProfileSection(
        bWrite, PALLET_SOURCE_SECTION,
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}
