// The cross conveyors: initial values, geometry, the archive record and its old layouts,
// properties and type defaults, branch-side feeder links, the room query, accepting a load and
// the four-lane step. The step walks each lane once and allocates nothing.
#include "devices/conveyors/GLCrossConveyer.h"

#include "control/BranchLogic.h"
#include "devices/conveyors/ConveyerMessaging.h"
#include "devices/conveyors/ConveyerPorts.h"
#include "devices/conveyors/GLConveyer.h"
#include "devices/conveyors/MergeProfileKeys.h"
#include "elements/ElementChildList.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementListFind.h"
#include "elements/ElementLists.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/SharedFunctions.h"
#include "kernel/Constants.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"

#include <algorithm>

#include "platform/Safeguards.h"

// Moves loads through two belts that cross in a square, using two inlet lanes and two outlet
// lanes, ordered lists whose front entry is the load furthest along. AddBox takes a load into an
// inlet lane, TransferStep moves it, MoveToOutlet puts it into an outlet lane at the centre and
// HandOverToNext gives it to the following device. Entry to the square is settled through
// m_CrossingQueue and the distances from RecalculateGeometry, which must be rerun when a length or
// the width changes. The second form reuses these steps with both inlets on the main axis and both
// outlets on the branch axis.
IMPLEMENT_SERIAL(CGLCrossConveyer, CGLElement, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CGLCrossConveyer2, CGLElement, VERSIONABLE_SCHEMA | 2)

namespace
{
// The second form's objects of schema 2 on carry its own record.
constexpr unsigned int CROSS2_SCHEMA_V2_OWN_RECORD = 2;

// Versions of the cross record: what each added (older records keep the initial value).
enum : int
{
    CROSS_V2_STATION_COLORS = 2,
    CROSS_V3_BRANCH_OUT = 3, // up to 3 the position was the main lane's side edge
    CROSS_V4_CENTRED = 4,    // up to 4 the outlet choice was kept as plain conditions
    CROSS_V5_RULES = 5,
    CROSS_V6_REVERSE = 6,
    // The version written to new records. A new field needs a higher number here and a read that
    // lower versions skip, or older records would be read out of step.
    CROSS_VERSION = CROSS_V6_REVERSE,
};

// The second form's own version word, and the versions of its first-schema record.
enum : int
{
    CROSS2_VERSION = 4,
    CROSS2_V2_ROTATION_ANGLE = 2, // below it the stored angle is dropped for 90
    CROSS2_V3_CENTRED = 3,
};

constexpr float kEntryMargin = 0.000001f; // a load held before the square stops this far short

float Front(const CGLElement* p)
{
    return p->GetLocalX() + p->m_fLength / 2.0f;
}

// Negative while less than half of the load is on the lane: a load 0.6 long, just accepted at x 0,
// has its rear at -0.3.
float Rear(const CGLElement* p)
{
    return p->GetLocalX() - p->m_fLength / 2.0f;
}

CConveyerMessaging Messaging(CGLElement& element)
{
    return CConveyerMessaging(element, CConveyerMessaging::EArrivalReports::Every);
}
} // namespace

// ---- Construction ----

CGLCrossConveyer::CGLCrossConveyer()
{
    CGLCrossConveyer::InitializeElement();
}

CGLCrossConveyer::~CGLCrossConveyer()
{
    Messaging(*this).Free();
    // Without a document, or while it closes, only the messaging is freed; feeders, loads and the
    // carrier are not touched.
    if (m_pDocument == nullptr || m_pDocument->IsClosing())
        return;
    // A feeder's unlink takes it out of the list being walked: walk a copy.
    const CElementList feeders = m_BranchFeeders;
    for (CGLElement* p : feeders)
        if (p)
        {
            p->ClearNextLinkTo(this);
            p->SetHighlight(0);
        }
    RemoveLoadsOfLists(this, {&m_WorkList, &m_WorkList2, &m_ChildList, &m_BranchOutList}, true);
    if (m_pAttachedTo)
        m_pAttachedTo->OnElementDeleted(this);
}

void CGLCrossConveyer::SetDefaults()
{
    m_fLength = 2.0f;
    m_fWidth = 0.4f;
    m_fHeight = 0.7f;
    m_fSpeed = 0.8f;
    m_fCycleTime = 1.0f;
    m_bPower = 1;
    m_nForm = 0;
    SetColor1(0.8f, 0.6f, 0.3f);
    SetColor2(0.4f, 0.4f, 0.9f);
    SetColor3(0.4f, 0.9f, 0.4f);
    m_bLegs = 1;
    m_nVersion = CROSS_VERSION;
    m_fBranchLength = 2.0f;
    m_nForm2 = m_nForm3 = 0;
    m_bTurnHold = 0;
    m_fTurnHoldElapsed = 0.0f;
    m_bOneLoadPerInlet = 0;
    m_nMaxLoadCount = 0;
    m_fLoadGap = 0.03f;
    m_bRotateMainInlet = m_bRotateBranchInlet = m_bBranchRotation = 0;
    m_fMainInletAngle = m_fBranchInletAngle = m_fBranchRotationAngle = 0.0f;
    m_nPriorityInlet = 0;
    m_nBlockedOutletMode = 0;
    m_nFinishBranchMode = 0;
    m_nReserved1 = m_nReserved2 = 98;
    m_strBarCode = "barcode001";
    m_bBarCodeFlag = 0;
    m_strDestination.clear();
    m_bDestinationFlag = 0;
    m_nStationNumber = 98;
    m_Color4[0] = 0.4f, m_Color4[1] = 0.4f, m_Color4[2] = 0.9f;
    m_Color5[0] = 0.4f, m_Color5[1] = 0.9f, m_Color5[2] = 0.4f;
    // Created once: a second call, as when the second form is constructed, keeps the existing
    // object together with its owner.
    if (!m_pBranchLogic)
        m_pBranchLogic = std::make_unique<CBranchLogic>();
}

// The order matters: SetDefaults creates the rule object that SetOwner needs, and the type
// defaults come last so that their values replace the fixed ones.
void CGLCrossConveyer::InitializeElement()
{
    CGLElement::InitializeElement();
    SetDefaults();
    m_bReverse = 0;
    m_nLastConnectionPoint = 0;
    RecalculateGeometry();
    m_pBranchLogic->SetOwner(this);
    LoadTypeDefaults(this); // unless Ctrl is held
}

CGLCrossConveyer2::CGLCrossConveyer2()
{
    // The base constructor has already run the first form's InitializeElement, so the base element
    // and the rule owner are set up; this run puts the second form's values over them.
    CGLCrossConveyer2::InitializeElement();
}

void CGLCrossConveyer2::InitializeElement()
{
    // Run alone it keeps the mirror flag, the last connection point and the rule owner.
    SetDefaults();
    // Has to follow SetDefaults, which sets this angle to 0.
    m_fBranchRotationAngle = 90.0f;
    m_nVersion2 = CROSS2_VERSION;
    RecalculateGeometry();
    LoadTypeDefaults(this); // unless Ctrl is held
}

// ---- Geometry ----

void CGLCrossConveyer::RecalculateGeometry()
{
    // Lane length is the distance from the belt's end to the centre, crossing start the distance
    // to the edge of the square. With length 2.0 and width 0.4 these are 1.0 and 0.8. With one
    // load per inlet and no load maximum the factor 0.25 halves the start to 0.4, so a load has to
    // ask for the crossing earlier.
    const float d = m_bOneLoadPerInlet && m_nMaxLoadCount == 0 ? 0.25f : 0.5f;
    for (int k = 0; k < 4; ++k)
    {
        // Lanes 0 and 1 lie along the main length, lanes 2 and 3 along the branch length.
        const float fFull = k < 2 ? m_fLength : m_fBranchLength;
        m_fLaneLength[k] = fFull / 2.0f;
        m_fCrossingStart[k] = (fFull - m_fWidth) * d;
    }
}

// The lane distances are derived values, so a size setter that skipped the recalculation would
// leave loads stopping and turning at the old places.
void CGLCrossConveyer::SetLength(float fValue)
{
    CGLElement::SetLength(fValue);
    RecalculateGeometry();
}

void CGLCrossConveyer::SetWidth(float fValue)
{
    CGLElement::SetWidth(fValue);
    RecalculateGeometry();
}

void CGLCrossConveyer::SetBranchLength(float f)
{
    m_fBranchLength = f;
    RecalculateGeometry();
}

// Gives the upper or lower limit of a dimension. Kind 9 is the branch length; its lower limit is
// the width, which keeps the crossing start, computed from length minus width, from going below
// zero.
float CGLCrossConveyer::GetDimensionOffset(int nKind, int bUpper)
{
    switch (nKind)
    {
    case 1:
    case 9:
        return bUpper ? 50.0f : m_fWidth;
    case 2:
        return bUpper ? m_fLength : 0.1f;
    case 3:
        return bUpper ? 10.0f : 0.1f;
    default:
        return CGLElement::GetDimensionOffset(nKind, bUpper);
    }
}

float CGLCrossConveyer::GetDimensionOffset2(int bWrite, int nKind, float fValue)
{
    if (nKind != 9)
        return CGLElement::GetDimensionOffset2(bWrite, nKind, fValue);
    if (!bWrite)
        return m_fBranchLength;
    // Taken as given: the size undo writes back what it read, also a length the property page
    // set outside the handle's limits.
    SetBranchLength(fValue);
    return 0.0f;
}

bool CGLCrossConveyer::GetConnectionCounts(int* pInlets, int* pOutlets)
{
    if (pInlets)
        *pInlets = 1;
    if (pOutlets)
        *pOutlets = 1;
    return true;
}

// Port 0 is the main outlet and port 1 the branch outlet; other numbers give false, with only y
// written. fTurn is the direction in which the port faces outward: 0 at +x, 90 at -z, -90 at +z
// and 180 at -x.
bool CGLCrossConveyer::GetOutputPort(int k, float& x, float& y, float& z, float& fTurn) const
{
    y = m_fHeight;
    if (k == 1)
    {
        x = 0.0f, z = -m_fBranchLength / 2.0f, fTurn = 90.0f;
        return true;
    }
    if (k != 0)
        return false;
    if (IsSecondForm())
    {
        x = 0.0f, z = m_fBranchLength / 2.0f, fTurn = -90.0f;
        return true;
    }
    // Only the first form is mirrored, and only along its main axis; the branch ports stay where
    // they are.
    x = m_bReverse ? -m_fLength / 2.0f : m_fLength / 2.0f;
    z = 0.0f;
    fTurn = m_bReverse ? 180.0f : 0.0f;
    return true;
}

// Uses the same outward angles as GetOutputPort, so an inlet at -x has 180 although its loads
// travel towards +x.
bool CGLCrossConveyer::GetInputPort(int k, float& x, float& y, float& z, float& fTurn) const
{
    y = m_fHeight;
    z = 0.0f;
    if (k == 0)
    {
        const bool bPlus = m_bReverse && !IsSecondForm();
        x = bPlus ? m_fLength / 2.0f : -m_fLength / 2.0f;
        fTurn = bPlus ? 0.0f : 180.0f;
        return true;
    }
    if (k != 1)
        return false;
    // In the second form the two inlets face each other across the main length, and its outlets
    // take both ends of the branch.
    if (IsSecondForm())
    {
        x = m_fLength / 2.0f, fTurn = 0.0f;
        return true;
    }
    x = 0.0f, z = m_fBranchLength / 2.0f, fTurn = -90.0f;
    return true;
}

int CGLCrossConveyer::GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return GetOutletGeometryOfKind(0, pX, pZ, pY, pTurn);
}

int CGLCrossConveyer::GetInletGeometry(float* pX, float* pZ, float* pY, float* pTurn)
{
    return GetInletGeometryOfKind(0, pX, pZ, pY, pTurn);
}

// The pointers come in the order x, z, y, while the port functions use x, y, z; keep the two apart
// when changing a call.
int CGLCrossConveyer::GetOutletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY,
                                              float* pTurn)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, fTurn = 0.0f;
    const bool b = GetOutputPort(nKind, x, y, z, fTurn);
    return WritePortPose(b, x, y, z, fTurn, pX, pZ, pY, pTurn);
}

int CGLCrossConveyer::GetInletGeometryOfKind(int nKind, float* pX, float* pZ, float* pY,
                                             float* pTurn)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, fTurn = 0.0f;
    const bool b = GetInputPort(nKind, x, y, z, fTurn);
    return WritePortPose(b, x, y, z, fTurn, pX, pZ, pY, pTurn);
}

// ---- Archive ----

void CGLCrossConveyer::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    SerializeCrossRecord(ar);
    // Lane lengths and crossing starts are not stored in the record, so they are worked out again
    // from the sizes just read.
    RecalculateGeometry();
}

// The sequence of these calls is the file layout in both directions, and it is shared by the cross
// record and the second form's first-schema record. A field added or moved here would shift both;
// later additions belong in SerializeCrossRecord behind a version.
void CGLCrossConveyer::SerializeSettings(CArchive& ar)
{
    Messaging(*this).Serialize(ar);
    ar.Field(m_bLegs);
    ar.Field(m_fBranchLength);
    ar.Field(m_nForm2);
    ar.Field(m_nForm3);
    ar.Field(m_bTurnHold);
    ar.Field(m_fTurnHoldElapsed);
    ar.Field(m_bOneLoadPerInlet);
    ar.Field(m_nMaxLoadCount);
    ar.Field(m_fLoadGap);
    ar.Field(m_bRotateMainInlet);
    ar.Field(m_fMainInletAngle);
    ar.Field(m_bRotateBranchInlet);
    ar.Field(m_fBranchInletAngle);
    ar.Field(m_bBranchRotation);
    ar.Field(m_fBranchRotationAngle);
    ar.Field(m_nPriorityInlet);
    // The waiting order at the square is stored as well, so that loads held there keep their turns
    // after loading.
    ar.ObjectList(m_CrossingQueue);
    ar.Field(m_nBlockedOutletMode);
    ar.Field(m_nFinishBranchMode);
    ar.Field(m_nReserved1);
    ar.Field(m_strBarCode);
    ar.Field(m_bBarCodeFlag);
    ar.Field(m_strDestination);
    ar.Field(m_bDestinationFlag);
    ar.ObjectList(ListToWrite(*this, 0, m_BranchFeeders));
}

void CGLCrossConveyer::SerializeCrossRecord(CArchive& ar)
{
    const bool bStore = ar.IsStoring();
    // A newer record is refused: read in this layout its unknown fields would shift the rest.
    const int nVer = ar.SerializeVersion(CROSS_VERSION, GetRuntimeClass()->m_lpszClassName);
    SerializeSettings(ar);
    ar.Field(nVer, CROSS_V2_STATION_COLORS, m_nStationNumber);
    ar.Field(nVer, CROSS_V2_STATION_COLORS, m_nReserved2);
    for (float* pColor : {m_Color4, m_Color5})
        for (int c = 0; c < 3; ++c)
            ar.Field(nVer, CROSS_V2_STATION_COLORS, pColor[c]);
    if (nVer >= CROSS_V3_BRANCH_OUT)
        ar.ObjectList(ListToWrite(*this, 1, m_BranchOutList));
    // Moves an old position from the side edge to the centre line: with width 0.4 it adds 0.2. The
    // width is not part of this record, so it must have been read before.
    if (!bStore && nVer < CROSS_V4_CENTRED)
        m_fPositionY += m_fWidth / 2.0f;
    // The conversion uses the bar code, destination, station number and finish mode, so it can
    // only run once those fields have been read.
    if (nVer >= CROSS_V5_RULES)
        m_pBranchLogic->Serialize(ar);
    else if (!bStore)
        ConvertOldRules();
    ar.Field(nVer, CROSS_V6_REVERSE, m_bReverse);
    if (!bStore)
    {
        m_nVersion = CROSS_VERSION;
        m_pBranchLogic->SetOwner(this);
    }
}

void CGLCrossConveyer2::Serialize(CArchive& ar)
{
    // Storing takes this path whatever the schema, so the old layout below is only ever read and
    // needs no check for the direction.
    if (ar.IsStoring() || ar.GetObjectSchema() >= CROSS2_SCHEMA_V2_OWN_RECORD)
    {
        CGLCrossConveyer::Serialize(ar);
        // The second form's own version word: written as the newest, read and not kept.
        ar.SerializeVersion(CROSS2_VERSION, CArchive::EVERY_VERSION, "CGLCrossConveyer2");
        m_nVersion2 = CROSS2_VERSION;
        RecalculateGeometry();
        return;
    }
    // The first-schema record: the fields of the first form up to the branch-side feeders, then
    // the station number and colours; no branch outlet lane, rules or mirror flag.
    CGLElement::Serialize(ar);
    const int nVer = ar.SerializeVersion(CROSS_VERSION, "CGLCrossConveyer2");
    SerializeSettings(ar);
    // SerializeSettings has just read the stored angle, so the replacement must come after it.
    if (nVer < CROSS2_V2_ROTATION_ANGLE)
        m_fBranchRotationAngle = 90.0f;
    ar.Field(m_nStationNumber);
    ar.Field(m_nReserved2);
    for (float* pColor : {m_Color4, m_Color5})
        for (int c = 0; c < 3; ++c)
            ar.Field(pColor[c]);
    if (nVer < CROSS2_V3_CENTRED)
        m_fPositionY += m_fWidth / 2.0f;
    // This layout holds no rules, so the conversion runs for each version of it.
    ConvertOldRules();
    m_nVersion = CROSS_VERSION;
    m_nVersion2 = CROSS2_VERSION;
    m_pBranchLogic->SetOwner(this);
    RecalculateGeometry();
}

// Turns the old plain conditions into one rule group with a row each for bar code, destination and
// station number, and puts it in the rule list from GetRules(1), the one MoveToOutlet applies to
// loads for the branch outlet. Both match flags are carried over as the texts true and false.
void CGLCrossConveyer::ConvertOldRules()
{
    const std::string strInfo = LoadResString(877);
    // Allocated here and handed to the rule list below; this function does not delete it.
    auto* pGroup = new CDepalRule;
    pGroup->m_strName = "Set1_1";
    pGroup->AddRow({"Rule1", "", strInfo, LoadResString(12076), m_strBarCode,
                    m_bBarCodeFlag ? "true" : "false"});
    pGroup->AddRow({"Rule2", "", strInfo, LoadResString(11487), m_strDestination,
                    m_bDestinationFlag ? "true" : "false"});
    pGroup->AddRow(
        {"Rule3", "", strInfo, LoadResString(873), std::to_string(m_nStationNumber), ""});
    std::vector<CDepalRule*>& rules = m_pBranchLogic->GetRules(1);
    rules.push_back(pGroup);
    m_pBranchLogic->SetFirstInUse(true);
    // Only modes 1 and 2 add this row. It goes into the first group of the list, which is the new
    // one only if the list was empty before.
    if (m_nFinishBranchMode == 1 || m_nFinishBranchMode == 2)
        rules.front()->AddRow({"RuleBunkiKan1", "", LoadResString(867),
                               LoadResString(m_nFinishBranchMode == 1 ? 865 : 866), "", "false"});
}

// ---- Properties and type defaults ----

void CGLCrossConveyer::BuildPropertyList(CPropertyList& list)
{
    using C = CGLCrossConveyer;
    using E = CGLElement;
    BuildStandardProperties(list);
    // The standard entries have to go before the conveyor's own are added under the same names;
    // removed afterwards, the new ones would be hit too.
    RemovePropertyByName(list, "BarCode");
    RemovePropertyByName(list, "Dimention");
    AddStringProperty2(list, "BarCode", &C::GetCrossBarCode, &C::SetCrossBarCode);
    AddBoolProperty(list, "BarCodeFlag", &C::GetBarCodeFlag, &C::SetBarCodeFlag);
    CPropertyList& dim = AddPropertyGroup(list, "Dimention")->GetChildren();
    AddLengthProperty(dim, "Length", &E::GetLength, &E::SetLength);
    AddLengthProperty(dim, "Length_2", &C::GetBranchLength, &C::SetBranchLength);
    AddLengthProperty(dim, "Height", &E::GetHeight, &E::SetHeight);
    AddLengthProperty(dim, "Width", &E::GetWidth, &E::SetWidth);
    CPropertyList& c4 = AddPropertyGroup(list, "Color4", "Color3")->GetChildren();
    AddFloatProperty(c4, "R", &C::GetColor4R, &C::SetColor4R);
    AddFloatProperty(c4, "G", &C::GetColor4G, &C::SetColor4G);
    AddFloatProperty(c4, "B", &C::GetColor4B, &C::SetColor4B);
    CPropertyList& c5 = AddPropertyGroup(list, "Color5", "Color4")->GetChildren();
    AddFloatProperty(c5, "R", &C::GetColor5R, &C::SetColor5R);
    AddFloatProperty(c5, "G", &C::GetColor5G, &C::SetColor5G);
    AddFloatProperty(c5, "B", &C::GetColor5B, &C::SetColor5B);
    AddIntProperty(list, "Form2", &C::GetForm2, &C::SetForm2, "Form");
    AddIntProperty(list, "Form3", &C::GetForm3, &C::SetForm3, "Form2");
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "Legs", &C::GetLegs, &C::SetLegs);
}

// The two callbacks share one key list and differ only in the last argument, true for writing and
// false for reading, so both directions cover the same keys.
void CGLCrossConveyer::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "CrossConveyer",
        [this](const std::string& s, const std::string& f) { ExchangeProfileKeys(s, f, true); },
        [this](const std::string& s, const std::string& f) { ExchangeProfileKeys(s, f, false); });
}

void CGLCrossConveyer2::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, "CrossConveyer2",
        [this](const std::string& s, const std::string& f) { ExchangeProfileKeys(s, f, true); },
        [this](const std::string& s, const std::string& f) { ExchangeProfileKeys(s, f, false); });
}

void CGLCrossConveyer::ExchangeProfileKeys(const std::string& strSection,
                                           const std::string& strFile, bool bWrite)
{
    // A switch absent from the section is written with its fixed text, not the element's value.
    CMergeProfileKeys keys(strSection, strFile, bWrite);
    keys.Speed("Speed", m_fSpeed);
    keys.Float("Length", m_fLength);
    keys.Float("Height", m_fHeight);
    keys.Float("Width", m_fWidth);
    keys.Float("BranchLength", m_fBranchLength);
    keys.Bool("BranchRotation", m_bBranchRotation);
    keys.Color(1, m_fColor1R, m_fColor1G, m_fColor1B);
    keys.Color(2, m_fColor2R, m_fColor2G, m_fColor2B);
    keys.Color(3, m_fColor3R, m_fColor3G, m_fColor3B);
    keys.Color(4, m_Color4[0], m_Color4[1], m_Color4[2]);
    keys.Color(5, m_Color5[0], m_Color5[1], m_Color5[2]);
    keys.Form("Form_1", m_nForm);
    keys.Form("Form_2", m_nForm2);
    keys.Form("Form_3", m_nForm3);
    keys.Bool("Arrow", m_nShowMark1);
    keys.Bool("Legs", m_bLegs);
    // Reading puts the sizes straight into the fields, past the setters that would have updated
    // the lane distances.
    RecalculateGeometry();
}

// ---- Branch-side feeders ----

void CGLCrossConveyer::AddFeeder(CGLElement* pFeeder, int nKind, int /*nInlet*/)
{
    // A feeder is listed at most once; a repeated call changes nothing, not even its other links.
    if (pFeeder == nullptr || ListContains(m_BranchFeeders, pFeeder))
        return;
    m_BranchFeeders.push_back(pFeeder);
    // nKind tells which main-side link to this feeder is dropped, since it now feeds the branch
    // side. The base versions are called by name because this class's overrides also remove the
    // feeder from m_BranchFeeders and would undo the line above.
    if (nKind == 0)
        CGLElement::ClearPreviousLinksTo(pFeeder);
    else if (nKind == 1)
        CGLElement::ClearPreviousBranchLinkTo(pFeeder);
    else if (nKind == 2)
        CGLElement::ClearPreviousBranch2LinkTo(pFeeder);
}

bool CGLCrossConveyer::RemoveBranchPrevious(CGLElement* pElement)
{
    return ListErase(m_BranchFeeders, pElement);
}

int CGLCrossConveyer::IsInputOf(CGLElement* pElement)
{
    return pElement && ListContains(m_BranchFeeders, pElement) ? 1 : 0;
}

int CGLCrossConveyer::RemoveInletLink(CGLElement* pElement)
{
    return RemoveBranchPrevious(pElement) ? 1 : 0;
}

// This and the two overrides after it extend the base clean-up to the branch side: a feeder whose
// link is cleared also leaves the feeder list.
bool CGLCrossConveyer::ClearPreviousLinksTo(CGLElement* pElement)
{
    CGLElement::ClearPreviousLinksTo(pElement);
    RemoveBranchPrevious(pElement);
    return true;
}

bool CGLCrossConveyer::ClearPreviousBranchLinkTo(CGLElement* pElement)
{
    CGLElement::ClearPreviousBranchLinkTo(pElement);
    RemoveBranchPrevious(pElement);
    return true;
}

bool CGLCrossConveyer::ClearPreviousBranch2LinkTo(CGLElement* pElement)
{
    CGLElement::ClearPreviousBranch2LinkTo(pElement);
    RemoveBranchPrevious(pElement);
    return true;
}

// A device set as a main-side predecessor stops counting as a branch-side feeder; otherwise
// IsFromBranchSide would still send its loads to the branch inlet.
void CGLCrossConveyer::SetPreviousBranchDevice(CGLElement* pValue)
{
    CGLElement::SetPreviousBranchDevice(pValue);
    RemoveBranchPrevious(pValue);
}

void CGLCrossConveyer::SetPreviousBranchDevice2(CGLElement* pValue)
{
    CGLElement::SetPreviousBranchDevice2(pValue);
    RemoveBranchPrevious(pValue);
}

void CGLCrossConveyer::HighlightLinks(int bOn)
{
    CGLElement::HighlightLinks(bOn);
    for (CGLElement* p : m_BranchFeeders)
        if (p)
            p->SetHighlight(bOn ? 3 : 0);
}

void CGLCrossConveyer::RemoveFromLists(CGLElement* pElement)
{
    CGLElement::RemoveFromLists(pElement);
    if (pElement == nullptr)
        return;
    ListErase(m_BranchOutList, pElement);
    ListErase(m_BranchFeeders, pElement);
    // A queued load also stands in a lane. A pointer left here after its removal could reach the
    // front of the queue and be compared in TakeCrossingTurn.
    ListErase(m_CrossingQueue, pElement);
}

CGLElement* CGLCrossConveyer::GetTrailingWork(CGLElement* pAsker)
{
    if (pAsker == nullptr)
        return nullptr;
    const bool bBranchSide = ListContains(m_BranchFeeders, pAsker);
    auto last = [](const CElementList& list) { return list.empty() ? nullptr : list.back(); };
    // A conveyor keeps its distance to the last load of the inlet lane it feeds, and gets null
    // when that lane is empty.
    if (pAsker->IsConveyor())
        return last(Lane(bBranchSide ? LANE_BRANCH_IN : LANE_MAIN_IN));
    // For other devices the search goes on past the centre: a branch-side asker gets the last load
    // of m_ChildList, or of the branch outlet if that is empty. An asker that is also a main-side
    // predecessor gets the main lanes' last load first.
    CGLElement* r = nullptr;
    if (bBranchSide)
        r = m_ChildList.empty() ? last(m_BranchOutList) : m_ChildList.back();
    for (CGLElement* p :
         {m_pPreviousDevice, m_pPreviousDevice2, m_pPreviousDevice3, m_pPreviousDevice4})
        if (p == pAsker)
        {
            if (!m_WorkList.empty())
                return m_WorkList.back();
            return m_WorkList2.empty() ? r : m_WorkList2.back();
        }
    return r;
}

CGLElement* CGLCrossConveyer2::GetTrailingWork(CGLElement* pAsker)
{
    // Both outlets lie sideways of both inlets: a feeder keeps its gap to its own inlet lane.
    if (pAsker == nullptr)
        return nullptr;
    const CElementList& lane = Lane(ListContains(m_BranchFeeders, pAsker) ? 1 : 0);
    return lane.empty() ? nullptr : lane.back();
}

// ---- Room and accepting a load ----

bool CGLCrossConveyer::IsFromBranchSide(CGLElement* pSender, CGLElement* pLoad)
{
    // The named sender decides; without one, the device that still holds the load does. With
    // neither, the answer is false and the load counts as coming from the main side.
    CGLElement* p = pSender ? pSender : pLoad ? pLoad->GetParentDevice() : nullptr;
    return p && ListContains(m_BranchFeeders, p);
}

int CGLCrossConveyer::CountLoads() const
{
    return static_cast<int>(m_WorkList.size() + m_WorkList2.size() + m_ChildList.size() +
                            m_BranchOutList.size());
}

int CGLCrossConveyer::GetWorkCount() const
{
    return CountLoads();
}

float CGLCrossConveyer::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    return InletRoom(IsFromBranchSide(pFrom, pLoad) ? BranchInlet() : LANE_MAIN_IN);
}

float CGLCrossConveyer::PeekFreeRoom(const CGLElement* pFrom) const
{
    const bool bBranch =
        pFrom != nullptr &&
        std::find(m_BranchFeeders.begin(), m_BranchFeeders.end(), pFrom) != m_BranchFeeders.end();
    return InletRoom(bBranch ? BranchInlet() : LANE_MAIN_IN);
}

// Room is measured from the start of the lane to the rear of its last load, or to the centre when
// the lane is empty. It can be negative while that load is still coming in.
float CGLCrossConveyer::InletRoom(int i) const
{
    const CElementList& lane = *m_pLanes[i];
    if (m_bOneLoadPerInlet && m_nMaxLoadCount == 0)
        return lane.empty() ? m_fLaneLength[i] : 0.0f;
    // The maximum counts the loads in all four lanes, so a full outlet can close both inlets.
    if (m_nMaxLoadCount > 0 && CountLoads() >= m_nMaxLoadCount)
        return 0.0f;
    return lane.empty() ? m_fLaneLength[i] : Rear(lane.back());
}

int CGLCrossConveyer::AddBox(CGLElement* pLoad)
{
    if (pLoad == nullptr)
        return 0;
    // Must be decided before SetParentDevice below: the load's parent is still the device handing
    // it over, and that tells which inlet it arrives at.
    const int i = IsFromBranchSide(nullptr, pLoad) ? BranchInlet() : LANE_MAIN_IN;
    CElementList& lane = Lane(i);
    if (m_bOneLoadPerInlet && m_nMaxLoadCount == 0)
    {
        if (!lane.empty())
            return 0;
    }
    else
    {
        if (m_nMaxLoadCount > 0 && CountLoads() >= m_nMaxLoadCount)
            return 0;
        // A load enters with its middle at x 0, so half its length must be less than the room.
        // Behind a load 0.6 long at x 0.5, whose rear is at 0.2, another of 0.6 is refused because
        // 0.3 is more than 0.2. On 0 nothing has been changed and the sender keeps the load.
        if (!(pLoad->m_fLength / 2.0f < (lane.empty() ? m_fLaneLength[i] : Rear(lane.back()))))
            return 0;
    }
    if (CGLConveyer::s_bTraceTexts && m_pDocument)
        m_pDocument->TraceEvent(LogTextArrivedWithBarcode(pLoad), 0, 1, this);
    pLoad->SetPositionXY(0.0f, 0.0f);
    pLoad->SetParentDevice(this);
    pLoad->SetPlacedDevice(0);
    pLoad->SetLocalRotationY(0.0f);
    pLoad->SetFloorField(m_nFloor);
    const bool bMain = i == LANE_MAIN_IN;
    if (bMain ? m_bRotateMainInlet : m_bRotateBranchInlet)
        pLoad->SetLocalRotationZ(static_cast<float>(NormalizeAngle180(
            pLoad->GetLocalRotationZ() + (bMain ? m_fMainInletAngle : m_fBranchInletAngle))));
    lane.push_back(pLoad);
    // With a preferred inlet, its loads queue as soon as they are accepted, ahead of loads from
    // the other side that queue only on reaching the square.
    if (m_nPriorityInlet == (bMain ? 1 : 2))
        m_CrossingQueue.push_back(pLoad);
    return 1;
}

// ---- Outlet choice ----

int CGLCrossConveyer::ChooseOutlet(CGLElement* pLoad)
{
    // Asked afresh in each step and not stored, so the answer for a load may change until
    // MoveToOutlet has placed it.
    return m_pBranchLogic->EvaluateFirst(pLoad) ? LANE_BRANCH_OUT : MainOutlet();
}

bool CGLCrossConveyer::MatchBarCode(const std::string& strText) const
{
    if (m_strBarCode.empty())
        return false;
    return m_bBarCodeFlag ? MatchName(strText, m_strBarCode) : strText == m_strBarCode;
}

bool CGLCrossConveyer::MatchDestination(const std::string& strText) const
{
    if (m_strDestination.empty())
        return false;
    return m_bDestinationFlag ? MatchName(strText, m_strDestination) : strText == m_strDestination;
}

// ---- The step ----

int CGLCrossConveyer::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (!CGLElement::TransferStep(fDt, nFlag, pOrigin))
        return 0;
    // Outlets first: a load that reaches one in this step is not moved again in it.
    for (int o : {MainOutlet(), static_cast<int>(LANE_BRANCH_OUT)})
    {
        CElementList& lane = Lane(o);
        // The index moves on only if the load stayed. After a hand-over the follower has slipped
        // into the same index, and a further increment would skip it.
        std::size_t n = 0;
        while (n < lane.size())
        {
            const std::size_t nBefore = lane.size();
            MoveOutletLoad(o, lane[n], n > 0 ? lane[n - 1] : nullptr, fDt);
            if (lane.size() == nBefore)
                ++n;
        }
    }
    // The inlet heads, the one further along first (the main inlet's on a tie); then the rest
    // of both lanes in turn, each from front to back.
    const int a = LANE_MAIN_IN, b = BranchInlet();
    CElementList& laneA = Lane(a);
    CElementList& laneB = Lane(b);
    CGLElement* pHeadA = laneA.empty() ? nullptr : laneA.front();
    CGLElement* pHeadB = laneB.empty() ? nullptr : laneB.front();
    // Progress is compared by local x from each lane's own start, not by the distance left to the
    // centre.
    if (pHeadA && pHeadB && pHeadB->GetLocalX() > pHeadA->GetLocalX())
    {
        MoveInletLoad(b, pHeadB, nullptr, fDt);
        MoveInletLoad(a, pHeadA, nullptr, fDt);
    }
    else
    {
        if (pHeadA)
            MoveInletLoad(a, pHeadA, nullptr, fDt);
        if (pHeadB)
            MoveInletLoad(b, pHeadB, nullptr, fDt);
    }
    // A head that reached its outlet has left the lane: its follower is then the first.
    std::size_t nA = !laneA.empty() && laneA.front() == pHeadA ? 1 : 0;
    std::size_t nB = !laneB.empty() && laneB.front() == pHeadB ? 1 : 0;
    // Moves one load of a lane per call and advances the index only if the load stayed. The load
    // before it has already moved in this step, so the gap is measured to its new position.
    auto follow = [this, fDt](int i, CElementList& lane, std::size_t& n)
    {
        if (n >= lane.size())
            return;
        const std::size_t nBefore = lane.size();
        MoveInletLoad(i, lane[n], n > 0 ? lane[n - 1] : nullptr, fDt);
        if (lane.size() == nBefore)
            ++n;
    };
    while (nA < laneA.size() || nB < laneB.size())
    {
        follow(a, laneA, nA);
        follow(b, laneB, nB);
    }
    return 1;
}

// The point the load's front may not pass, before the gap is taken off. Without a next device the
// gap is added here and taken off again by the caller, so the front stops exactly at the end of
// the lane.
float CGLCrossConveyer::GetOutletLimit(CGLElement* pLoad, CGLElement* pAhead, int o)
{
    if (pAhead)
        return Rear(pAhead);
    CGLElement* pNext = NextOf(o);
    return m_fLaneLength[o] + (pNext ? pNext->GetFreeRoom(this, pLoad) : m_fLoadGap);
}

bool CGLCrossConveyer::HandOverToNext(CGLElement* pLoad, int o)
{
    CGLElement* pNext = NextOf(o);
    // The load leaves this lane only after the next device has accepted it; on a refusal it stays
    // in place and is offered again in a later step.
    if (pNext == nullptr || !pNext->AddBox(pLoad))
        return false;
    ListErase(Lane(o), pLoad);
    return true;
}

void CGLCrossConveyer::MoveOutletLoad(int o, CGLElement* pLoad, CGLElement* pAhead, float fDt)
{
    const float e = GetOutletLimit(pLoad, pAhead, o);
    const float fHalf = pLoad->m_fLength / 2.0f;
    float s = fDt * m_fSpeed;
    // Shortens the step to keep the gap. With speed 0.8 and a step of 0.1 the way is 0.08; for a
    // load 0.6 long at 0.4, a limit of 0.75 and gap 0.03 leave 0.75 - 0.4 - 0.3 - 0.03 = 0.02.
    if (pLoad->GetLocalX() + s + fHalf + m_fLoadGap >= e)
        s = e - pLoad->GetLocalX() - fHalf - m_fLoadGap;
    // A load already closer than the gap waits; it is not pushed back.
    s = std::max(s, 0.0f);
    // The hand-over comes when the middle of the load passes the end of the lane, not its front.
    if (NextOf(o) && pLoad->GetLocalX() + s > m_fLaneLength[o])
        HandOverToNext(pLoad, o); // a refused load waits where it is
    else
        pLoad->MoveBy(s, 0.0f, 0.0f);
}

float CGLCrossConveyer::GetInletLimit(CGLElement* pAhead, int o, int i)
{
    if (pAhead)
        return Rear(pAhead);
    // The inlet lane continues through the centre into the outlet.
    const CElementList& out = Lane(o);
    // Outlet positions count from the centre, so the inlet length is added to bring them to the
    // inlet's scale: with an inlet of 1.0 and an outlet load whose rear is at 0.2, the limit is
    // 1.2.
    return m_fLaneLength[i] + (out.empty() ? m_fLaneLength[o] : Rear(out.back()));
}

// Looks only at the head of the other inlet. A front exactly on the edge does not count as inside.
// fDistance is how far that head's middle is from the centre, and 0 if the square is free.
bool CGLCrossConveyer::IsCrossingTakenByOtherInlet(int i, float& fDistance)
{
    const int k = OtherInlet(i);
    const CElementList& other = Lane(k);
    fDistance = 0.0f;
    if (other.empty() || !(Front(other.front()) > m_fCrossingStart[k]))
        return false;
    fDistance = m_fLaneLength[k] - other.front()->GetLocalX();
    return true;
}

bool CGLCrossConveyer::CanEnterCrossing(CGLElement* pLoad, CGLElement* pAhead, int i, int o)
{
    if (pAhead)
    {
        // A load ahead already in the square (a turning load held at the centre) keeps it to
        // itself: one let in behind it would run through it as it leaves sideways.
        if (Front(Lane(i).front()) > m_fCrossingStart[i])
            return false;
        for (CGLElement* p : Lane(i))
        {
            if (p == pLoad)
                break;
            if (ChooseOutlet(p) == o)
                return false; // loads for the same outlet keep their order
        }
    }
    const float fHalfWidth = m_fWidth / 2.0f;
    // True if the whole load fits between the edge of the square and the last load of the outlet.
    // With width 0.4, a load 0.6 long needs that rear beyond 0.8.
    auto room = [&](int x)
    {
        const CElementList& lane = Lane(x);
        return lane.empty() || pLoad->m_fLength < Rear(lane.back()) - fHalfWidth;
    };
    // True if the last load of the outlet has left the square completely: with width 0.4 its rear
    // is at 0.2 or more.
    auto clear = [&](int x)
    {
        const CElementList& lane = Lane(x);
        return lane.empty() || Rear(lane.back()) >= fHalfWidth;
    };
    // Normally the load's own outlet needs room and the other only has to be out of the square. In
    // mode 2 for the main outlet, and mode 1 for the branch, the demands swap, because
    // MoveToOutlet may divert the load to the other outlet.
    const int m = MainOutlet();
    if (o == m)
        return m_nBlockedOutletMode == 2 ? clear(m) && room(LANE_BRANCH_OUT)
                                         : room(m) && clear(LANE_BRANCH_OUT);
    return m_nBlockedOutletMode == 1 ? clear(LANE_BRANCH_OUT) && room(m)
                                     : room(LANE_BRANCH_OUT) && clear(m);
}

// Decides who goes first when both inlets want the square. It changes the queue, so the caller
// asks it last, after the tests that have no side effects.
bool CGLCrossConveyer::TakeCrossingTurn(int i, CGLElement* pLoad)
{
    if (!ListContains(m_CrossingQueue, pLoad))
    {
        m_CrossingQueue.push_back(pLoad); // it tries again in the next step
        return false;
    }
    // The load at the front of the queue goes. Another one gives way only if that front load heads
    // the other inlet and could enter now, however far from the square it still is; if not, the
    // load passes it, so a blocked front load does not stop both inlets.
    CGLElement* q = m_CrossingQueue.front();
    if (q == pLoad)
        return true; // it stays queued until its front is in the square
    const int k = OtherInlet(i);
    const CElementList& other = Lane(k);
    if (!other.empty() && other.front() == q && CanEnterCrossing(q, nullptr, k, ChooseOutlet(q)))
        return false;
    ListErase(m_CrossingQueue, pLoad);
    return true;
}

// Adds up the waiting time of a turning load at the centre. With a cycle time of 1.0 and steps of
// 0.25 it holds for five calls, as a total of exactly 1.0 still holds, and releases on the sixth.
bool CGLCrossConveyer::HoldForTurn(int i, int o, float fDt)
{
    if (m_bTurnHold && IsTurn(i, o) && m_fTurnHoldElapsed <= m_fCycleTime)
    {
        m_fTurnHoldElapsed += fDt;
        return true;
    }
    // Both inlets share one timer, so it has to be back at 0 before the next load turns.
    m_fTurnHoldElapsed = 0.0f;
    return false;
}

// Three stages: free travel up to the square, permission at its edge, then travel to the centre
// and the change of lane. The outlet is chosen first because the limit for a lane's head reaches
// into that outlet.
void CGLCrossConveyer::MoveInletLoad(int i, CGLElement* pLoad, CGLElement* pAhead, float fDt)
{
    const int o = ChooseOutlet(pLoad);
    const float e = GetInletLimit(pAhead, o, i);
    const float fHalf = pLoad->m_fLength / 2.0f;
    const float x = pLoad->GetLocalX();
    float s = fDt * m_fSpeed;
    if (x + s + m_fLoadGap + fHalf >= e)
        s = e - x - fHalf - m_fLoadGap;
    s = std::max(s, 0.0f);
    const float f = x + fHalf;
    const float c = m_fCrossingStart[i];
    if (f + s < c)
    {
        pLoad->MoveBy(s, 0.0f, 0.0f);
        return;
    }
    const bool bBranchSide = i != LANE_MAIN_IN;
    // Queued on reaching the edge, if there is no preferred inlet or this is the one. A load from
    // the other side is queued by TakeCrossingTurn and so loses at least one step.
    if (f < c && (m_nPriorityInlet == 0 || m_nPriorityInlet == (bBranchSide ? 2 : 1)) &&
        !ListContains(m_CrossingQueue, pLoad))
        m_CrossingQueue.push_back(pLoad);
    float fOther = 0.0f;
    if (f > c)
    {
        // In the square: of two loads inside, the nearer to the centre moves.
        ListErase(m_CrossingQueue, pLoad);
        // At equal distances neither load is stopped.
        if (IsCrossingTakenByOtherInlet(i, fOther) && m_fLaneLength[i] - x > fOther)
            s = 0.0f;
    }
    else if (IsCrossingTakenByOtherInlet(i, fOther) || !CanEnterCrossing(pLoad, pAhead, i, o) ||
             !TakeCrossingTurn(i, pLoad))
    {
        // The step ends just before the edge, so that the next step finds the load still outside
        // and asks for permission again.
        s = std::max(c - x - fHalf - kEntryMargin, 0.0f); // stop short of the square
    }
    if (x + s < m_fLaneLength[i])
    {
        pLoad->MoveBy(s, 0.0f, 0.0f);
        return;
    }
    if (HoldForTurn(i, o, fDt))
    {
        // Sets the middle exactly on the centre for the wait. The load stays in its inlet lane, so
        // it still counts as inside the square for the other inlet.
        if (x < m_fLaneLength[i])
            pLoad->SetPositionXY(m_fLaneLength[i], 0.0f);
        return;
    }
    // A step of 0 means that the limit leaves no way forward, so the load stays in the inlet lane.
    if (s > 0.0f)
        MoveToOutlet(pLoad, i, o);
}

void CGLCrossConveyer::MoveToOutlet(CGLElement* pLoad, int i, int o)
{
    // Applied to a load on either way through the centre, also one that goes straight on.
    if (m_bBranchRotation)
        pLoad->SetLocalRotationZ(static_cast<float>(
            NormalizeAngle180(pLoad->GetLocalRotationZ() + m_fBranchRotationAngle)));
    // Checked before the load is put into a lane; afterwards it would be the last entry itself and
    // be measured against its own rear.
    auto blocked = [&](int x)
    {
        const CElementList& lane = Lane(x);
        return !lane.empty() && pLoad->m_fLength >= Rear(lane.back()) - m_fWidth / 2.0f;
    };
    auto toBranch = [&](bool bRules)
    {
        CBranchLogic& rules = *m_pBranchLogic;
        // The assignments run before the load enters the list, also when a load of the second form
        // is diverted here. A load diverted to the main outlet gets none.
        if (bRules && rules.MatchRules(rules.GetRules(1), 1, pLoad))
            rules.ApplyRules(rules.GetRules(1), 1, pLoad);
        m_BranchOutList.push_back(pLoad);
    };
    const int m = MainOutlet();
    if (o == m)
    {
        // Diverted from a blocked main outlet: the first form applies no rule assignments.
        if (m_nBlockedOutletMode == 2 && blocked(m))
            toBranch(IsSecondForm());
        else
            Lane(m).push_back(pLoad);
    }
    else if (m_nBlockedOutletMode == 1 && blocked(LANE_BRANCH_OUT))
        Lane(m).push_back(pLoad);
    else
        toBranch(true);
    // Outlet positions start at 0 in the centre; any way beyond it in this step is dropped.
    pLoad->SetPositionXY(0.0f, 0.0f);
    // The shorter lane tells TransferStep that the load has left and its index must stay.
    ListErase(Lane(i), pLoad);
}

// ---- Clean-up ----

void CGLCrossConveyer::OnElementDeleted(CGLElement* pGone)
{
    if (pGone == nullptr)
        return;
    ListErase(m_ChildList, pGone);
    ListErase(m_BranchOutList, pGone);
    ListErase(m_CrossingQueue, pGone);
    // A branch-side feeder that goes for good feeds no more, even one whose own link no longer
    // led here: the list must not name it until the next model check.
    ListErase(m_BranchFeeders, pGone);
    // The rule object is told of the deletion too, before the base class does its part.
    m_pBranchLogic->ReleaseLoad(pGone);
    CGLElement::OnElementDeleted(pGone); // lanes 0 and 1
}

void CGLCrossConveyer::DeleteHeldObjects()
{
    CGLElement::DeleteHeldObjects();
    // The loads of the crossing lane go in the same step and come back to it with its undo.
    for (const CElementList* pList : {&m_ChildList, &m_BranchOutList})
        for (CGLElement* p : CElementList(*pList))
            SelectHeldForDeletion(p);
    SelectPlacedDevicesForDeletion(); // the stoppers and sensors on it
}
