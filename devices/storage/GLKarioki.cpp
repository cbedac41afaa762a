// The temporary placement station: construction, defaults, archive record, properties, type
// defaults and its frame.
#include "devices/storage/GLKarioki.h"

#include "data/KariokiRecords.h"
#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "elements/DummyBox.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/TypeDefaults.h"
#include "geometry/ObstacleMap.h"
#include "kernel/Message.h"
#include "platform/Archive.h"

#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLKarioki, CGLElement, 1)

void RegisterKariokiClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLKarioki>();
}

namespace
{
enum : int
{
    KARIOKI_V2_COUNTS = 2,
    KARIOKI_V3_CHILD = 3,
    KARIOKI_V4_GROUP = 4,
    KARIOKI_V5_BATCH = 5,
    KARIOKI_V6_CONTENTS = 6,
    KARIOKI_V7_WORK = 7,
    KARIOKI_V8_RESERVE_LIMIT = 8,
    KARIOKI_V9_SEVEN_KINDS = 9,
    KARIOKI_V10_RETURN = 10,
    KARIOKI_V11_PENDING = 11,
    KARIOKI_V12_CURRENT = 12,
    KARIOKI_V13_ORDER_KEY = 13,
    KARIOKI_V14_GAPS = 14,
    KARIOKI_V15_SKIP_MISSING = 15,
    KARIOKI_V16_RECORD_NAMES = 16,
    KARIOKI_V17_XYZ_GAPS = 17,
    KARIOKI_V18_HOSEI = 18,
    KARIOKI_V19_NAME_MAP = 19,
    KARIOKI_V20_DATA_FILE = 20,
    KARIOKI_V21_ARRANGE = 21,
    KARIOKI_V22_AUTO_ID = 22,
    KARIOKI_V23_AREA_MODE = 23,
    KARIOKI_V24_TABLES = 24,
};

const char* const kDefaultDataFile = ".\\shiwake_karioki1.csv";

} // namespace

CGLKarioki::CGLKarioki()
    : m_pTableJobRequests(std::make_unique<CKariokiJobRequestTable>()),
      m_pTableOriconReturn(std::make_unique<CKariokiOriconReturnTable>()),
      m_pTableOriconReturn2(std::make_unique<CKariokiOriconReturnTable>()),
      m_pArrange(std::make_unique<CKariokiArrange>()), m_tableJobRequests(*m_pTableJobRequests),
      m_tableOriconReturn(*m_pTableOriconReturn), m_tableOriconReturn2(*m_pTableOriconReturn2),
      m_arrange(*m_pArrange)
{
    CGLKarioki::InitializeElement();
}

CGLKarioki::CGLKarioki(float x, float fHeight, float y, const std::string& strName, int nNumber,
                       CElementDocServices* pDocument)
    : CGLKarioki()
{
    SetLocalX(x);
    m_fPositionZ = fHeight;
    m_fPositionY = y;
    m_strName = strName;
    m_nId = nNumber;
    SetDocument(pDocument);
    CaptureFrame();
}

CGLKarioki::~CGLKarioki()
{
    DeleteUnplacedDummies();
    delete m_pSpareDummy;
    m_pSpareDummy = nullptr;
    for (CMessage* p : m_listTransportInstructions)
        delete p;
    m_listTransportInstructions.clear();
    const bool bRemove = m_pDocument != nullptr && !m_pDocument->IsClosing();
    CElementList entries;
    entries.swap(m_WorkList);
    for (CGLElement* p : entries)
    {
        if (p == nullptr)
            continue;
        if (p->IsDummy())
        {
            // Dummy boxes are the station's own: never in the document's list.
            p->SetParentLink(nullptr);
            if (m_pDocument == nullptr || !m_pDocument->IsInElementList(p))
                delete p;
            continue;
        }
        if (!bRemove)
            continue;
        p->ResetForRun();
        p->SetParentLink(nullptr);
        m_pDocument->RemoveElementLater(p);
    }
    // A closing document destroys the parent too, perhaps first: only a live model hears of it.
    if (bRemove && m_pParentDevice != nullptr)
        m_pParentDevice->OnElementDeleted(this);
}

void CGLKarioki::AfterLoad()
{
    CGLElement::AfterLoad();
    for (const auto& [nIndex, p] : m_LoadedDummies)
        if (std::find(m_WorkList.begin(), m_WorkList.end(), p) == m_WorkList.end())
        {
            p->SetParentLink(this);
            m_WorkList.insert(m_WorkList.begin() +
                                  static_cast<std::ptrdiff_t>(std::min(nIndex, m_WorkList.size())),
                              p);
        }
    m_LoadedDummies.clear();
    // Counted from the boxes now back in the list: a stored count that disagrees would hold
    // the reservation limit at a wrong figure.
    m_nReservedCount = CountReservingDummies();
}

void CGLKarioki::DeleteUnplacedDummies()
{
    for (const auto& [nIndex, p] : m_LoadedDummies)
        if (std::find(m_WorkList.begin(), m_WorkList.end(), p) == m_WorkList.end())
            delete p;
    m_LoadedDummies.clear();
}

void CGLKarioki::OnDocumentClose()
{
    CGLElement::OnDocumentClose();
    DeleteUnplacedDummies();
    CElementList entries;
    entries.swap(m_WorkList);
    for (CGLElement* p : entries)
        if (p != nullptr && p->IsDummy() &&
            (m_pDocument == nullptr || !m_pDocument->IsInElementList(p)))
            delete p;
}

void CGLKarioki::ResetAreaCorners()
{
    m_fAreaMinX = m_fLength / 30.0f;
    m_fAreaMinY = 0.0f;
    m_fAreaMinZ = m_fWidth / 30.0f;
    m_fAreaMaxX = m_fLength - m_fLength / 30.0f;
    m_fAreaMaxY = m_fHeight;
    m_fAreaMaxZ = m_fWidth - m_fWidth / 30.0f;
}

void CGLKarioki::ResetArrangement()
{
    // The margins are divided by 30 as the area corners are: the grid starts at the near corner.
    m_arrange.SetArea(this, &m_WorkList, m_fLength, m_fWidth, m_fHeight, m_fXGap, m_fYGap, m_fZGap,
                      m_nArrangeMode, m_fLength / 30.0f, m_fWidth / 30.0f, m_bLimit);
}

void CGLKarioki::InitializeElement()
{
    InitializeStationDefaults();
    LoadTypeDefaults(this);
}

void CGLKarioki::InitializeStationDefaults()
{
    CGLElement::InitializeElement();
    m_nKariokiVersion = CLASS_VERSION;
    m_bLimit = 0;
    m_fLength = 3.0f;
    m_fWidth = 6.0f;
    m_fHeight = 1.0f;
    SetColor1(0.1f, 0.6f, 0.5f);
    SetColor2(1.0f, 1.0f, 1.0f);
    m_fRoomLength = 10.0f;
    ResetAreaCorners();
    m_fArrangeValue1 = m_fArrangeValue2 = 0.0f;
    m_nArrangeCount = m_nArrangeKind = 0;
    m_fChildLength = 0.4f;
    m_fChildWidth = 0.4f;
    m_fChildHeight = 0.2f;
    m_nMaxCount = 0;
    m_strWorkType.clear();
    m_strWorkArea.clear();
    for (int k = 0; k < KIND_COUNT; ++k)
    {
        m_bJobRequestKind[k] = 0;
        m_listJobRequestTargets[k].clear();
        m_bReserveAtTarget[k] = 0;
        m_nReserveTargetIndex[k] = 0;
        m_nReserveUseLoadSize[k] = 1;
        m_nReserveNameByLoad[k] = 1;
        m_bReserveContents[k] = 0;
        m_bReturnRequest[k] = 0;
    }
    m_bRearrange = 1;
    m_bTakeFromHead = 0;
    m_nOutputDirection = m_nInputDirection = m_nOutputDirection2 = m_nInputDirection2 = 0;
    m_nReservedCount = 0;
    m_strJobRequestGrp.clear();
    m_fLoadVolume = 0.0f;
    m_bEnableBatchID = 0;
    m_nReserveLimit = 0;
    m_listPendingOrders.clear();
    m_strCurrentOrder.clear();
    m_strOrderKey.clear();
    m_fInputGap = m_fOutputGap = 0.0f;
    m_bSkipMissingLoads = 0;
    m_listRecordNames.clear();
    m_fXGap = 0.02f;
    m_fYGap = 0.0f;
    m_fZGap = 0.02f;
    m_strDestination.clear();
    m_bHoseiOfDestination = 1;
    m_nRequestedWorkers = 0;
    m_strDataFileName = kDefaultDataFile;
    m_bShowArrangement = 0;
    m_nArrangeMode = 0;
    ResetArrangement();
    m_bAutoIDSet = 0;
    delete m_pSpareDummy;
    m_pSpareDummy = nullptr;
    m_nAreaMode = 0;
    m_nDoubleMode = 0;
    CaptureFrame();
}

// ---- Frame ----

// Taken whenever the station is placed, not while it draws: drawing only reads the model, and a
// station run without a view would otherwise answer its frame points at the origin.
void CGLKarioki::CaptureFrame()
{
    static constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double adFrame[16];
    BuildFrameMatrix(adFrame);
    m_matrixCalculator.CaptureMatrices(kIdentity, adFrame);
    float* const apOut[3] = {m_ptAxisX, m_ptAxisY, m_ptAxisZ};
    for (int i = 0; i < 3; ++i)
        m_matrixCalculator.LocalToReferenceF(nullptr, i == 0 ? 1.0 : 0.0, i == 1 ? 1.0 : 0.0,
                                             i == 2 ? 1.0 : 0.0, apOut[i][0], apOut[i][1],
                                             apOut[i][2]);
    // The captured origin, not the world-position offsets: those are added to the position by
    // every answer of where the element stands.
    m_matrixCalculator.LocalToReferenceF(nullptr, 0.0, 0.0, 0.0, m_fScreenX, m_fScreenY,
                                         m_fScreenZ);
}

void CGLKarioki::GetShelfPoint(double u, double v, double w, double* pX, double* pHeight,
                               double* pY) const
{
    const double o[3] = {m_fScreenX, m_fScreenY, m_fScreenZ};
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = o[i] + u * (m_ptAxisX[i] - o[i]) + v * (m_ptAxisY[i] - o[i]) +
               w * (m_ptAxisZ[i] - o[i]);
    *pX = r[0];
    *pHeight = r[1];
    *pY = r[2];
}

void CGLKarioki::GetShelfPoint(double u, double v, double w, float* pX, float* pHeight,
                               float* pY) const
{
    double x = 0.0, z = 0.0, y = 0.0;
    GetShelfPoint(u, v, w, &x, &z, &y);
    *pX = static_cast<float>(x);
    *pHeight = static_cast<float>(z);
    *pY = static_cast<float>(y);
}

void CGLKarioki::GetSidePoint(int nDirection, float fLength, float fWidth, float fHeight, float* pX,
                              float* pHeight, float* pY) const
{
    const double u = nDirection == 0 ? -(fLength / 2.0 + 0.3) : 0.0;
    const double w = nDirection == 1   ? fWidth / 2.0 + 0.3
                     : nDirection == 2 ? -(fWidth / 2.0 + 0.3)
                                       : 0.0;
    GetShelfPoint(u, fHeight, w, pX, pHeight, pY);
}

void CGLKarioki::SetPosition(float x, float z, float y)
{
    CGLElement::SetPosition(x, z, y);
    CaptureFrame();
}
void CGLKarioki::SetPositionX(float f)
{
    CGLElement::SetPositionX(f);
    CaptureFrame();
}
void CGLKarioki::SetPositionZ(float f)
{
    CGLElement::SetPositionZ(f);
    CaptureFrame();
}
void CGLKarioki::SetPositionY(float f)
{
    CGLElement::SetPositionY(f);
    CaptureFrame();
}
void CGLKarioki::SetRotation(float x, float z, float y)
{
    CGLElement::SetRotation(x, z, y);
    CaptureFrame();
}
void CGLKarioki::SetRotationX(float f)
{
    CGLElement::SetRotationX(f);
    CaptureFrame();
}
void CGLKarioki::SetRotationZ(float f)
{
    CGLElement::SetRotationZ(f);
    CaptureFrame();
}
void CGLKarioki::SetRotationY(float f)
{
    CGLElement::SetRotationY(f);
    CaptureFrame();
}
void CGLKarioki::MoveBy(float dx, float dz, float dy)
{
    CGLElement::MoveBy(dx, dz, dy);
    CaptureFrame();
}
void CGLKarioki::RotateBy(float rx, float rz, float ry)
{
    CGLElement::RotateBy(rx, rz, ry);
    CaptureFrame();
}

// ---- Sizes ----

void CGLKarioki::SetStationLength(float f)
{
    SetLength(f);
    ResetAreaCorners();
    ResetArrangement();
}

void CGLKarioki::SetStationWidth(float f)
{
    SetWidth(f);
    ResetAreaCorners();
    ResetArrangement();
}

void CGLKarioki::SetStationHeight(float f)
{
    SetHeight(f);
    ResetAreaCorners();
    ResetArrangement();
}

void CGLKarioki::SetLimit(int b)
{
    m_bLimit = b != 0 ? 1 : 0;
    m_arrange.m_bHeightLimit = m_bLimit;
}

void CGLKarioki::SetJobRequestGrp(const std::string& s)
{
    m_strJobRequestGrp = s;
    m_nResolvedConnections = static_cast<std::size_t>(-1); // the group decides the targets
}

// ---- Archive ----

void CGLKarioki::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    const bool bStore = ar.IsStoring();
    if (!bStore)
    {
        // The dummy boxes of the load list are the station's own (never the document's). The
        // document keeps only its own elements in the lists it reads; the station puts its
        // boxes back in their places once the whole model is read. Claimed as the model's
        // reader claims its elements: an element is never owned by a record inside the model.
        m_LoadedDummies.clear();
        CElementRegistryServices* pReg = RegistryOf(this);
        for (std::size_t i = 0; i < m_WorkList.size(); ++i)
            if (CGLElement* p = m_WorkList[i]; p != nullptr && p->IsDummy())
            {
                ar.ClaimAsReader(p);
                if (pReg != nullptr)
                    m_LoadedDummies.emplace_back(i, p);
            }
        if (!m_LoadedDummies.empty())
            pReg->AddPostLoadFixup(this);
    }
    const int nVer = ar.SerializeVersion(CLASS_VERSION, "CGLKarioki");
    ar.Field(m_bLimit);
    for (float* p : {&m_fAreaMinX, &m_fAreaMinY, &m_fAreaMinZ, &m_fAreaMaxX, &m_fAreaMaxY,
                     &m_fAreaMaxZ, &m_fArrangeValue1, &m_fArrangeValue2})
        ar.Field(*p);
    if (nVer >= KARIOKI_V9_SEVEN_KINDS)
    {
        for (int k = 0; k < KIND_COUNT; ++k)
        {
            ar.Field(m_bJobRequestKind[k]);
            if (!bStore)
                m_listJobRequestTargets[k].clear();
            ar.StringList(m_listJobRequestTargets[k]);
            ar.Field(m_bReserveAtTarget[k]);
            ar.Field(m_nReserveTargetIndex[k]);
            ar.Field(m_nReserveUseLoadSize[k]);
            ar.Field(m_nReserveNameByLoad[k]);
        }
    }
    else
    {
        // Older records know six kinds with one target number each.
        for (int k = 0; k < KIND_COUNT - 1; ++k)
        {
            std::int32_t nTarget = 0;
            ar.Field(m_bJobRequestKind[k]);
            ar.Field(nTarget);
            m_listJobRequestTargets[k].assign(1, std::to_string(nTarget));
            ar.Field(m_bReserveAtTarget[k]);
            ar.Field(m_nReserveTargetIndex[k]);
            ar.Field(m_nReserveUseLoadSize[k]);
            ar.Field(m_nReserveNameByLoad[k]);
        }
    }
    for (std::int32_t* p : {&m_bRearrange, &m_bTakeFromHead, &m_nOutputDirection,
                            &m_nInputDirection, &m_nOutputDirection2, &m_nInputDirection2})
        ar.Field(*p);
    for (float* pt : {m_ptAxisX, m_ptAxisY, m_ptAxisZ})
        for (int i = 0; i < 3; ++i)
            ar.Field(pt[i]);
    if (nVer >= KARIOKI_V2_COUNTS)
    {
        ar.Field(m_nMaxCount);
        ar.Field(m_nReservedCount);
    }
    else if (!bStore)
        m_nReservedCount = CountReservingDummies();
    if (nVer >= KARIOKI_V3_CHILD)
    {
        ar.Field(m_fChildLength);
        ar.Field(m_fChildWidth);
        ar.Field(m_fChildHeight);
        ar.Field(m_nArrangeKind);
    }
    ar.Field(nVer, KARIOKI_V4_GROUP, m_strJobRequestGrp);
    ar.Field(nVer, KARIOKI_V5_BATCH, m_bEnableBatchID);
    if (nVer >= KARIOKI_V6_CONTENTS)
    {
        const int nKinds = nVer >= KARIOKI_V9_SEVEN_KINDS ? KIND_COUNT : KIND_COUNT - 1;
        for (int k = 0; k < nKinds; ++k)
            ar.Field(m_bReserveContents[k]);
        if (!bStore)
            m_listBatchIDs.clear();
        ar.StringList(m_listBatchIDs);
    }
    ar.Field(nVer, KARIOKI_V7_WORK, m_strWorkArea);
    ar.Field(nVer, KARIOKI_V7_WORK, m_strWorkType);
    ar.Field(nVer, KARIOKI_V8_RESERVE_LIMIT, m_nReserveLimit);
    if (nVer >= KARIOKI_V10_RETURN)
        for (int k = 0; k < KIND_COUNT; ++k)
            ar.Field(m_bReturnRequest[k]);
    if (nVer >= KARIOKI_V11_PENDING)
    {
        if (!bStore)
            m_listPendingOrders.clear();
        ar.StringList(m_listPendingOrders);
    }
    ar.Field(nVer, KARIOKI_V12_CURRENT, m_strCurrentOrder);
    ar.Field(nVer, KARIOKI_V13_ORDER_KEY, m_strOrderKey);
    ar.Field(nVer, KARIOKI_V14_GAPS, m_fOutputGap);
    ar.Field(nVer, KARIOKI_V14_GAPS, m_fInputGap);
    ar.Field(nVer, KARIOKI_V15_SKIP_MISSING, m_bSkipMissingLoads);
    if (nVer >= KARIOKI_V16_RECORD_NAMES)
    {
        if (!bStore)
            m_listRecordNames.clear();
        ar.StringList(m_listRecordNames);
    }
    ar.Field(nVer, KARIOKI_V17_XYZ_GAPS, m_fXGap);
    ar.Field(nVer, KARIOKI_V17_XYZ_GAPS, m_fYGap);
    ar.Field(nVer, KARIOKI_V17_XYZ_GAPS, m_fZGap);
    ar.Field(nVer, KARIOKI_V18_HOSEI, m_bHoseiOfDestination);
    if (nVer >= KARIOKI_V19_NAME_MAP)
        SerializeElementMap(ar, NeighbourMap(), this);
    if (nVer >= KARIOKI_V20_DATA_FILE)
    {
        ar.Field(m_strDataFileName);
        SerializeTextMap(ar, m_mapDestinations);
    }
    if (nVer >= KARIOKI_V21_ARRANGE)
    {
        ar.Field(m_nArrangeMode);
        ar.Field(m_bShowArrangement);
        m_arrange.Serialize(ar);
        if (!bStore)
        {
            // The grid is set over the station's area but keeps the cursor its record holds: set
            // back to the first place, a station that does not rearrange would stack its next
            // load onto the first one it holds.
            const CKariokiArrange::CState state = m_arrange.GetState();
            ResetArrangement();
            m_arrange.SetState(state);
        }
    }
    else if (!bStore)
    {
        // Older records keep the grid's ten words in the station's own fields: the far corner
        // is what is left of the area, the near corner the cursor. The grid works over the
        // station's area as read (its defaults' area may be another size) and takes them back,
        // so a station that does not rearrange goes on placing beside the loads it holds.
        CKariokiArrange::CState state;
        state.m_fRestLength = m_fAreaMaxX;
        state.m_fRestHeight = m_fAreaMaxY;
        state.m_fRestWidth = m_fAreaMaxZ;
        state.m_fCursorX = m_fAreaMinX;
        state.m_fCursorZ = m_fAreaMinY;
        state.m_fCursorY = m_fAreaMinZ;
        state.m_fLineLength = static_cast<float>(m_nArrangeCount);
        state.m_fLineWidth = m_fArrangeValue1;
        state.m_fLayerHeight = m_fArrangeValue2;
        state.m_bFull = m_nArrangeKind;
        ResetArrangement();
        m_arrange.SetState(state);
    }
    ar.Field(nVer, KARIOKI_V22_AUTO_ID, m_bAutoIDSet);
    if (nVer >= KARIOKI_V23_AREA_MODE)
    {
        ar.Field(m_nAreaMode);
        m_matrixCalculator.Serialize(ar);
    }
    if (nVer >= KARIOKI_V24_TABLES)
    {
        if (bStore)
            ar.WriteObjectList(m_listTransportInstructions);
        else
        {
            for (CMessage* p : m_listTransportInstructions)
                delete p;
            m_listTransportInstructions.clear();
            m_Checkouts.clear(); // new messages may stand where the old ones stood
            ar.ReadOwnedObjectList(m_listTransportInstructions);
        }
        ar.Field(m_nRequestedWorkers);
        m_tableJobRequests.Serialize(ar);
        m_tableOriconReturn.Serialize(ar);
        m_tableOriconReturn2.Serialize(ar);
        ar.Field(m_strIndicatorText);
    }
    if (!bStore)
    {
        m_nKariokiVersion = CLASS_VERSION;
        m_RaisedBits.clear();
        m_RaisedPairBits.clear();
        m_ReturnReads.clear();
        m_ReturnReads2.clear();
        m_nResolvedConnections = static_cast<std::size_t>(-1);
        RecomputeLoadVolume();
        // The station has no world-position offsets of its own; models saved before kept its
        // captured origin there, which placed it at twice its position wherever it was asked
        // through its holder (a group).
        m_fOriginX = m_fOriginZ = m_fOriginY = 0.0f;
        CaptureFrame();
    }
}

// ---- Properties and values ----

void CGLKarioki::AddClassProperties(CPropertyList& list)
{
    using C = CGLKarioki;
    CGLElement::AddClassProperties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    // Length, Width and Height stay the element's own: a size set by name, as the property page
    // sets it, leaves the area and the placement grid to the next run reset. Laid out anew at
    // once, the grid would put a station's next load onto the first one it holds.
    AddBoolProperty(list, "Limit", &C::GetLimit, &C::SetLimit);
    AddLengthProperty(list, "ChildLength", &C::GetChildLength, &C::SetChildLength);
    AddLengthProperty(list, "ChildHeight", &C::GetChildHeight, &C::SetChildHeight);
    AddLengthProperty(list, "ChildWidth", &C::GetChildWidth, &C::SetChildWidth);
    AddStringProperty(list, "WorkArea", &C::GetWorkAreaText, &C::SetWorkArea);
    AddStringProperty(list, "WorkType", &C::GetWorkType, &C::SetWorkType);
    AddIntProperty(list, "OutputDirection", &C::GetOutputDirection, &C::SetOutputDirection);
    AddIntProperty(list, "InputDirection", &C::GetInputDirection, &C::SetInputDirection);
    AddBoolProperty(list, "Rearrange", &C::GetRearrange, &C::SetRearrange);
    AddIntProperty(list, "MaxCount", &C::GetMaxCountValue, &C::SetMaxCountValue);
    AddIntProperty(list, "ReserveLimit", &C::GetReserveLimit, &C::SetReserveLimit);
    AddStringProperty(list, "JobRequestGrp", &C::GetJobRequestGrp, &C::SetJobRequestGrp);
    AddStringProperty(list, "DataFileName", &C::GetDataFile, &C::SetDataFileName);
}

void CGLKarioki::GetStandardProperties(CPropertyList& list)
{
    using C = CGLKarioki;
    BuildStandardProperties(list);
    for (const char* pszName : {"Speed", "BarCode", "Color3", "Form"})
        RemovePropertyByName(list, pszName);
    CPropertyList& child = AddPropertyGroup(list, "Child")->GetChildren();
    AddLengthProperty(child, "Length", &C::GetChildLength, &C::SetChildLength);
    AddLengthProperty(child, "Height", &C::GetChildHeight, &C::SetChildHeight);
    AddLengthProperty(child, "Width", &C::GetChildWidth, &C::SetChildWidth);
    CPropertyList& gap = AddPropertyGroup(list, "Gap")->GetChildren();
    AddLengthProperty(gap, "X", &C::GetXGap, &C::SetXGap);
    AddLengthProperty(gap, "Z", &C::GetZGap, &C::SetZGap);
    AddLengthProperty(gap, "Y", &C::GetYGap, &C::SetYGap);
    AddBoolProperty(list, "EnableBatchID", &C::GetEnableBatchID, &C::SetEnableBatchID);
    AddBoolProperty(list, "AutoIDSet", &C::GetAutoIDSet, &C::SetAutoIDSet);
    AddBoolProperty(list, "Limit", &C::GetLimit, &C::SetLimit);
}

int CGLKarioki::IsComplete()
{
    return m_nMaxCount <= 0 || GetWorkCount() >= m_nMaxCount ? 1 : 0;
}

// ---- Floor area ----

void CGLKarioki::SetAreaMode(int n)
{
    m_nAreaMode = n;
    // The floor's map follows at the end of the next step.
}

bool CGLKarioki::WantsFloorArea()
{
    return m_nAreaMode == 1 || (m_nAreaMode == 2 && HasLoads() != 0);
}

void CGLKarioki::AddObstacles()
{
    m_bFloorAreaShown = WantsFloorArea();
    if (!m_bFloorAreaShown)
        return;
    const float fHalfLength = m_fLength / 2.0f, fHalfWidth = m_fWidth / 2.0f;
    RegisterFloorArea(-fHalfLength, fHalfLength, -fHalfWidth, fHalfWidth);
}

void CGLKarioki::RegisterFloorArea(float x1, float x2, float z1, float z2)
{
    CElementDocServices* pDoc = m_pDocument;
    CObstacleMap* pMap = pDoc != nullptr ? pDoc->GetObstacleMap(GetFloorField()) : nullptr;
    if (pMap == nullptr)
        return;
    const double ax[4] = {x1, x2, x2, x1};
    const double az[4] = {z1, z1, z2, z2};
    CPoint2D corners[4];
    for (int i = 0; i < 4; ++i)
    {
        double x = 0, h = 0, y = 0;
        m_matrixCalculator.LocalToReference(nullptr, ax[i], 0.0, az[i], x, h, y);
        corners[i] = CPoint2D{x, y};
    }
    pMap->AddObstacle(m_strName, corners[0], corners[1], corners[2], corners[3]);
}

void CGLKarioki::AfterStepUpdate(float /*fDt*/)
{
    // The document builds the floor maps again only when an obstacle's owner moved; the area
    // that comes and goes with the loads asks for it itself, once per change.
    if (WantsFloorArea() == m_bFloorAreaShown)
        return;
    if (CQoremuDoc* pDoc = DocumentOf(m_pDocument))
        pDoc->RebuildObstacleMaps();
}

void CGLKarioki::GetSetValueList(std::vector<std::string>& list)
{
    list.emplace_back("WorkCount,INTEGER");
}

int CGLKarioki::GetValue(const std::string& strName, CMessageParam& param)
{
    if (strName != "WorkCount")
        return 0;
    param.SetFloat(static_cast<float>(GetWorkCount()));
    return 1;
}

// ---- Type defaults ----

void CGLKarioki::ExchangeProfileDefaults(int bWrite)
{
    using C = CGLKarioki;
    ExchangeProfileSection(
        bWrite, "Karioki",
        [this](const std::string& s, const std::string& f)
        {
            WriteProfileBool(s, f, "Limit", m_bLimit != 0);
            WriteProfileBool(s, f, "EnableBatchID", m_bEnableBatchID != 0);
            WriteProfileBool(s, f, "AutoIDSet", m_bAutoIDSet != 0);
            WriteProfileFloat(s, f, "Length", m_fLength);
            WriteProfileFloat(s, f, "Height", m_fHeight);
            WriteProfileFloat(s, f, "Width", m_fWidth);
            WriteProfileFloat(s, f, "ChildLength", m_fChildLength);
            WriteProfileFloat(s, f, "ChildHeight", m_fChildHeight);
            WriteProfileFloat(s, f, "ChildWidth", m_fChildWidth);
            WriteProfileFloat(s, f, "XGap", m_fXGap);
            WriteProfileFloat(s, f, "ZGap", m_fZGap);
            WriteProfileFloat(s, f, "YGap", m_fYGap);
            WriteProfileColor1(s, f, this);
            WriteProfileColor2(s, f, this);
            WriteProfileBool(s, f, "HoseiOfDestination", m_bHoseiOfDestination != 0);
        },
        [this](const std::string& s, const std::string& f)
        {
            SyncProfileBool(s, f, "Limit", this, &C::SetLimit, false);
            SyncProfileBool(s, f, "EnableBatchID", this, &C::SetEnableBatchID, false);
            SyncProfileBool(s, f, "AutoIDSet", this, &C::SetAutoIDSet, false);
            SyncProfileFloat(s, f, "Length", this, &C::GetStationLength, &C::SetStationLength);
            SyncProfileFloat(s, f, "Height", this, &C::GetStationHeight, &C::SetStationHeight);
            SyncProfileFloat(s, f, "Width", this, &C::GetStationWidth, &C::SetStationWidth);
            SyncProfileFloat(s, f, "ChildLength", this, &C::GetChildLength, &C::SetChildLength);
            SyncProfileFloat(s, f, "ChildHeight", this, &C::GetChildHeight, &C::SetChildHeight);
            SyncProfileFloat(s, f, "ChildWidth", this, &C::GetChildWidth, &C::SetChildWidth);
            SyncProfileFloat(s, f, "XGap", this, &C::GetXGap, &C::SetXGap);
            SyncProfileFloat(s, f, "ZGap", this, &C::GetZGap, &C::SetZGap);
            SyncProfileFloat(s, f, "YGap", this, &C::GetYGap, &C::SetYGap);
            SyncProfileColor1(s, f, this);
            SyncProfileColor2(s, f, this);
            SyncProfileBool(s, f, "HoseiOfDestination", this, &C::SetHoseiOfDestination, true);
            // Set up before the size was read, the area and the grid would cover the default plate.
            ResetAreaCorners();
            ResetArrangement();
        });
}
