#include "control/GLBatchOperator.h"
#include "control/GLInTrack.h"
#include "control/batch/BatchDeviceExpr.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLShippingMgr.h"
#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/KariokiRecords.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLKarioki.h"
#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "elements/DummyBox.h"
#include "elements/ElementMenu.h"
#include "elements/GL3DText.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const CRuntimeClass kManagerClass = {"CGLJobManager", 1, nullptr, RUNTIME_CLASS(CGLElement)};
const CRuntimeClass kRouterClass = {"CGLJobRequestRouter", 1, nullptr, RUNTIME_CLASS(CGLElement)};

// A job manager (or router) stand-in: keeps the load name of every request it receives.
class CRequestSink : public CGLElement, public CJobRequestReceiver
{
public:
    explicit CRequestSink(const CRuntimeClass* pClass, const std::string& strName)
        : m_pClass(pClass)
    {
        m_strName = strName;
    }
    const CRuntimeClass* GetRuntimeClass() const override { return m_pClass; }
    using CGLElement::RequestJob;
    void RequestJob(CJobInfo* pJob, bool) override
    {
        m_Loads.push_back(pJob->m_strLoadName);
        m_Reserved.push_back(pJob->m_strReserveDeviceName);
        m_Batches.push_back(pJob->m_strBatchID);
        m_Records.push_back(pJob->m_strRequesterName + "|" + pJob->m_strLocation + "|" +
                            std::to_string(pJob->m_nJobKind) + "|" +
                            std::to_string(pJob->m_nPriority) + "|" + pJob->m_strJobRequestGroup);
        delete pJob;
    }
    const std::string& GetJobRequestGroup() override { return m_strGroup; }
    const CRuntimeClass* m_pClass;
    std::string m_strGroup;
    std::vector<std::string> m_Loads, m_Reserved, m_Batches;
    std::vector<std::string> m_Records; // requester|location|kind|priority|group
};

// The next device: answers a fixed room and accepts or refuses.
class CNextDevice : public CGLElement
{
public:
    float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
    int AddBox(CGLElement* pLoad) override
    {
        if (!m_bAccept)
            return 0;
        m_Taken.push_back(pLoad);
        pLoad->SetParentLink(this);
        return 1;
    }
    float m_fRoom = 10.0f;
    bool m_bAccept = true;
    CElementList m_Taken;
};

// The station a record reads back as.
std::unique_ptr<CGLKarioki> ReadStation(CArchive& in)
{
    return std::unique_ptr<CGLKarioki>(
        static_cast<CGLKarioki*>(in.ReadObject(RUNTIME_CLASS(CGLKarioki))));
}

// How far apart two loads stand on the station's floor.
float PlanDistance(const CGLElement* a, const CGLElement* b)
{
    return std::hypot(a->GetLocalX() - b->GetLocalX(), a->m_fPositionY - b->m_fPositionY);
}

// A station read from a record holds loads the archive made: they are taken off it and deleted
// with the archive's other elements.
void DeleteReadLoads(CArchive& in, CGLKarioki* pRead)
{
    for (CObject* p : in.GetLoadedObjects())
        if (p != pRead && dynamic_cast<CGLElement*>(p) != nullptr)
            static_cast<CGLElement*>(p)->SetParentLink(nullptr);
    pRead->GetWorkList().clear();
    for (CObject* p : in.GetLoadedObjects())
        if (p != pRead && dynamic_cast<CGLElement*>(p) != nullptr)
            delete p;
}

class KariokiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strName;
        const int nId = m_doc.NewElementName("KARIOKI_", strName);
        m_pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, strName, nId, &m_doc);
        m_doc.AddElement(m_pStation, true);
    }
    CGLBox* Box(const std::string& strCode, float fLength = 0.4f, float fWidth = 0.4f,
                float fHeight = 0.2f)
    {
        std::string strName;
        const int nId = m_doc.NewElementName("BOX_", strName);
        auto* p =
            new CGLBox(0, 0, 0, strName, strCode, nId, fLength, fHeight, fWidth, 1, 0, 0, nullptr);
        p->SetDocument(&m_doc);
        p->SetBarCode(strCode);
        m_doc.AddElement(p, true);
        return p;
    }
    CGLBoxOfCarton* Carton(const std::string& strCode, int nPieces)
    {
        auto* p = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        p->SetBarCode(strCode);
        p->SetQuantity(nPieces);
        p->SetBaraSize(0.4f, 0.4f, 0.2f);
        return p;
    }
    CRequestSink* Sink(const CRuntimeClass* pClass, const std::string& strName)
    {
        m_Sinks.push_back(std::make_unique<CRequestSink>(pClass, strName));
        return m_Sinks.back().get();
    }
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            m_pStation->TransferStep(0.05f, 0, nullptr);
    }
    int Loads() { return m_pStation->GetWorkCount(); }

    CQoremuDoc m_doc;
    CGLKarioki* m_pStation = nullptr;
    std::vector<std::unique_ptr<CRequestSink>> m_Sinks;
};
} // namespace

// ---- Core ----

TEST_F(KariokiTest, DefaultsAndTheFrameFollowTheStation)
{
    EXPECT_FLOAT_EQ(m_pStation->GetLength(), 3.0f);
    EXPECT_FLOAT_EQ(m_pStation->GetWidth(), 6.0f);
    EXPECT_FLOAT_EQ(m_pStation->GetHeight(), 1.0f);
    EXPECT_EQ(m_pStation->GetLimit(), 0);
    EXPECT_EQ(m_pStation->GetRearrange(), 1);
    EXPECT_FLOAT_EQ(m_pStation->GetFreeRoom(nullptr, nullptr), 10.0f);
    EXPECT_EQ(m_pStation->GetDataFile(), ".\\shiwake_karioki1.csv");

    m_pStation->SetPosition(2.0f, 0.5f, 1.0f);
    double x = 0, h = 0, y = 0;
    m_pStation->GetShelfPoint(1, 0, 0, &x, &h, &y);
    EXPECT_NEAR(x, m_pStation->m_ptAxisX[0], 1e-6);
    EXPECT_NEAR(x, 3.0, 1e-5);
    EXPECT_NEAR(h, 0.5, 1e-5);
    EXPECT_NEAR(y, 1.0, 1e-5);
    m_pStation->GetShelfPoint(0, 0, 0, &x, &h, &y);
    EXPECT_NEAR(x, 2.0, 1e-5);
    // Turned by 90 degrees about the height axis: its x axis points along world y (either
    // sign, by the element's turning convention), and no draw was needed for it.
    m_pStation->SetRotationZ(90.0f);
    m_pStation->GetShelfPoint(1, 0, 0, &x, &h, &y);
    EXPECT_NEAR(x, 2.0, 1e-5);
    EXPECT_NEAR(std::abs(y - 1.0), 1.0, 1e-5);

    // The external value: the entries that are not dummy boxes, as a number.
    std::vector<std::string> values;
    m_pStation->GetSetValueList(values);
    EXPECT_EQ(values, std::vector<std::string>{"WorkCount,INTEGER"});
    m_pStation->AddBox(Box("A"));
    m_pStation->AddBox(Box("B"));
    ASSERT_EQ(m_pStation->ReserveSpot(nullptr, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(m_pStation->GetWorkList().size(), 3u);
    CMessageParam param;
    EXPECT_EQ(m_pStation->GetValue("WorkCount", param), 1);
    EXPECT_EQ(param.GetType(), "FLOAT");
    EXPECT_DOUBLE_EQ(param.GetDouble(), 2.0);
    EXPECT_EQ(m_pStation->GetValue("Other", param), 0);
}

// The station's property sheet: its own settings by name, kind and default, without the third
// colour and the form.
TEST_F(KariokiTest, ThePropertySheetNamesTheStationsSettingsWithTheirDefaults)
{
    struct
    {
        const char* pszName;
        const char* pszKind;
        double dDefault; // numbers only
    } const aCases[] = {
        {"Limit", "bool", 0},           {"ChildLength", "length", 0.4},
        {"ChildHeight", "length", 0.2}, {"ChildWidth", "length", 0.4},
        {"WorkArea", "text", 0},        {"WorkType", "text", 0},
        {"OutputDirection", "int", 0},  {"InputDirection", "int", 0},
        {"Rearrange", "bool", 1},       {"MaxCount", "int", 0},
        {"ReserveLimit", "int", 0},     {"JobRequestGrp", "text", 0},
        {"DataFileName", "text", 0},
    };
    std::map<std::string, CGLElementParamProperty*> byName;
    for (CGLElementParamProperty* p : GetClassProperties(m_pStation))
        byName[p->GetName()] = p;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const auto it = byName.find(c.pszName);
        ASSERT_NE(it, byName.end());
        EXPECT_STREQ(PropertyKindName(it->second), c.pszKind);
        double d = -1;
        if (std::string(c.pszKind) != "text")
        {
            ASSERT_TRUE(it->second->GetNumber(m_pStation, d));
            EXPECT_NEAR(d, c.dDefault, 1e-6);
        }
    }
    for (const char* psz : {"Color3R", "Color3G", "Color3B", "Form"})
        EXPECT_EQ(byName.count(psz), 0u) << psz;
}

// A size written by name, as a batch device's expression writes it, is the station's size and no
// more: the loads it holds keep the area they were placed in, and with Rearrange off its next
// load goes beside them (a grid laid out anew would start at the first load's place again).
TEST_F(KariokiTest, ASizeWrittenByNameDuringARunLeavesTheNextLoadBesideTheLoadsHeld)
{
    for (const char* pszSize : {"Length", "Width", "Height"})
    {
        SCOPED_TRACE(pszSize);
        float afNext[2][3] = {};
        for (const bool bWrite : {false, true})
        {
            std::string strName;
            const int nId = m_doc.NewElementName("KARIOKI_", strName);
            auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, strName, nId, &m_doc);
            m_doc.AddElement(pStation, true);
            pStation->SetRearrange(0);
            CGLBox* pFirst = Box("A");
            ASSERT_EQ(pStation->AddBox(pFirst), 1);
            ASSERT_EQ(pStation->AddBox(Box("B")), 1);
            if (bWrite)
            {
                CMessageParam now;
                ASSERT_TRUE(GetClassPropertyValue(pStation, pszSize, now));
                CBatchDeviceExprTerm term;
                term.m_bValid = 1;
                term.m_pElement = pStation;
                term.m_strValueName = pszSize;
                term.m_strType = "FLOAT";
                term.m_strOperator = "=";
                term.m_bLiteral = 1;
                term.m_strLiteral = now.GetString();
                ASSERT_EQ(CBatchDeviceExprTerm::Execute(&term), 1);
            }
            CGLBox* pNext = Box("C");
            ASSERT_EQ(pStation->AddBox(pNext), 1);
            afNext[bWrite][0] = pNext->GetLocalX();
            afNext[bWrite][1] = pNext->GetLocalY();
            afNext[bWrite][2] = pNext->m_fPositionZ;
            EXPECT_FALSE(pNext->GetLocalX() == pFirst->GetLocalX() &&
                         pNext->GetLocalY() == pFirst->GetLocalY() &&
                         pNext->m_fPositionZ == pFirst->m_fPositionZ)
                << "the next load stands on the first";
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(afNext[1][k], afNext[0][k]) << "coordinate " << k;
    }
}

TEST_F(KariokiTest, RecordReadsBackWritesTheSameBytesAndNewerIsRefused)
{
    m_pStation->SetRearrange(0);
    m_pStation->m_bJobRequestKind[2] = 1;
    m_pStation->m_listJobRequestTargets[2] = {"0", "2"};
    m_pStation->m_listBatchIDs = {"B1"};
    m_pStation->m_mapDestinations["A01"] = "SHOP3";
    m_pStation->m_tableJobRequests.AddJobRequestType("X", 8);
    m_pStation->SetJobRequestGrp("G");
    ASSERT_EQ(m_pStation->AddBox(Box("A")), 1);
    ASSERT_EQ(m_pStation->AddBox(Box("B")), 1);
    ASSERT_EQ(m_pStation->ReserveSpot(nullptr, 0, 0, 0, 0, 0), 1);

    const auto first = WriteRecordBytes(m_pStation);
    {
        CArchive in(first);
        std::unique_ptr<CGLKarioki> pRead = ReadStation(in);
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->GetWorkCount(), 2);
        EXPECT_EQ(pRead->CountMarkedDummyBoxes(), 1);
        EXPECT_EQ(pRead->m_listJobRequestTargets[2], (std::vector<std::string>{"0", "2"}));
        EXPECT_EQ(pRead->m_mapDestinations["A01"], "SHOP3");
        EXPECT_EQ(pRead->GetJobRequestGrp(), "G");
        EXPECT_EQ(WriteRecordBytes(pRead.get()), first);
        for (CObject* p : in.GetLoadedObjects())
            if (p != pRead.get() && dynamic_cast<CGLElement*>(p) != nullptr &&
                !static_cast<CGLElement*>(p)->IsDummy())
                static_cast<CGLElement*>(p)->SetParentLink(nullptr);
        pRead->GetWorkList().clear();
        for (CObject* p : in.GetLoadedObjects())
            if (p != pRead.get() && dynamic_cast<CGLElement*>(p) != nullptr)
                delete p;
    }
}

// A station read back from its record answers its shelf points where it stood when saved, moved
// and turned, without being drawn first.
TEST_F(KariokiTest, AStationReadBackAnswersItsShelfPointsWhereItStood)
{
    m_pStation->SetPosition(5.0f, 1.5f, -3.0f);
    m_pStation->SetRotationZ(30.0f);
    const double aPoints[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.5, 0.2, -0.75}};
    std::vector<double> saved;
    for (const auto& pt : aPoints)
    {
        double x = 0, h = 0, y = 0;
        m_pStation->GetShelfPoint(pt[0], pt[1], pt[2], &x, &h, &y);
        saved.insert(saved.end(), {x, h, y});
    }
    // Turned, the station's x axis no longer runs along the world's.
    ASSERT_GT(std::abs(saved[5] - saved[2]), 0.4);
    const auto bytes = WriteRecordBytes(m_pStation);
    CArchive in(bytes);
    std::unique_ptr<CGLKarioki> pRead = ReadStation(in);
    ASSERT_NE(pRead, nullptr);
    std::size_t i = 0;
    for (const auto& pt : aPoints)
    {
        double x = 0, h = 0, y = 0;
        pRead->GetShelfPoint(pt[0], pt[1], pt[2], &x, &h, &y);
        SCOPED_TRACE(i / 3);
        EXPECT_NEAR(x, saved[i], 1e-5);
        EXPECT_NEAR(h, saved[i + 1], 1e-5);
        EXPECT_NEAR(y, saved[i + 2], 1e-5);
        i += 3;
    }
}

// Models saved before kept the station's captured origin in its world-position offsets, which
// are added to its position: read back, it stands where it was placed and writes what a station
// placed there writes.
TEST_F(KariokiTest, AnEarlierRecordWithTheOriginInTheOffsetsReadsBackWhereItStood)
{
    m_pStation->SetPosition(4.0f, 0.5f, 2.0f);
    const auto placed = WriteRecordBytes(m_pStation);
    m_pStation->m_fOriginX = 4.0f;
    m_pStation->m_fOriginZ = 0.5f;
    m_pStation->m_fOriginY = 2.0f;
    const auto earlier = WriteRecordBytes(m_pStation);
    ASSERT_NE(earlier, placed);
    CArchive in(earlier);
    std::unique_ptr<CGLKarioki> pRead = ReadStation(in);
    ASSERT_NE(pRead, nullptr);
    EXPECT_FLOAT_EQ(pRead->GetWorldPositionX(), 4.0f);
    EXPECT_FLOAT_EQ(pRead->GetWorldPositionZ(), 0.5f);
    EXPECT_FLOAT_EQ(pRead->GetWorldPositionY(), 2.0f);
    double x = 0, h = 0, y = 0;
    pRead->GetShelfPoint(0, 0, 0, &x, &h, &y);
    EXPECT_NEAR(x, 4.0, 1e-5);
    EXPECT_NEAR(h, 0.5, 1e-5);
    EXPECT_NEAR(y, 2.0, 1e-5);
    EXPECT_EQ(WriteRecordBytes(pRead.get()), placed);
}

// A station that does not rearrange goes on placing where it stood when it was saved: the next
// load after a read lands beside the one it holds, not on top of it.
TEST_F(KariokiTest, ARecordReadBackPlacesTheNextLoadBesideTheHeldOnes)
{
    m_pStation->SetRearrange(0);
    ASSERT_EQ(m_pStation->AddBox(Box("A")), 1);
    const auto bytes = WriteRecordBytes(m_pStation);
    CArchive in(bytes);
    std::unique_ptr<CGLKarioki> pRead = ReadStation(in);
    ASSERT_NE(pRead, nullptr);
    pRead->SetDocument(&m_doc);
    ASSERT_EQ(pRead->GetWorkList().size(), 1u);
    const CGLElement* pHeld = pRead->GetWorkList().front();
    CGLBox* pNext = Box("B");
    ASSERT_EQ(pRead->AddBox(pNext), 1);
    EXPECT_GT(PlanDistance(pNext, pHeld), 0.3f);
    pNext->SetParentLink(nullptr);
    DeleteReadLoads(in, pRead.get());
}

// A record older than the grid's own record keeps the grid's cursor in the station's area
// fields: read back, a station that does not rearrange places its next load beside the one it
// holds, not on top of it.
TEST_F(KariokiTest, AVersionTwentyRecordReadBackPlacesTheNextLoadBesideTheHeldOnes)
{
    m_pStation->SetRearrange(0);
    CGLBox* pHeld = Box("A");
    ASSERT_EQ(m_pStation->AddBox(pHeld), 1);
    class CWriter : public CGLElement
    {
    public:
        const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CGLKarioki); }
        void Serialize(CArchive& ar) override
        {
            CGLElement::Serialize(ar);
            const std::int32_t nVer = 20, nZero = 0, nOne = 1;
            ar << nVer << nZero;
            // Near corner (the cursor), far corner (what is left), two values.
            ar << m_state.m_fCursorX << m_state.m_fCursorZ << m_state.m_fCursorY
               << m_state.m_fRestLength << m_state.m_fRestHeight << m_state.m_fRestWidth
               << m_state.m_fLineWidth << m_state.m_fLayerHeight;
            for (int k = 0; k < 7; ++k)
            {
                ar << nZero;
                ar.WriteStringList({});
                ar << nZero << nZero << nOne << nOne;
            }
            for (int i = 0; i < 6; ++i)
                ar << nZero; // not rearranging
            for (int i = 0; i < 9; ++i)
                ar << 0.0f;
            ar << nZero << nZero;                          // max count, reserved count
            ar << 0.4f << 0.4f << 0.2f << m_state.m_bFull; // child size, the grid's full flag
            ar << std::string() << nZero;
            for (int i = 0; i < 7; ++i)
                ar << nZero;
            ar.WriteStringList({});
            ar << std::string() << std::string() << nZero;
            for (int i = 0; i < 7; ++i)
                ar << nZero;
            ar.WriteStringList({});
            ar << std::string() << std::string() << 0.0f << 0.0f << nZero;
            ar.WriteStringList({});
            ar << 0.02f << 0.0f << 0.02f << nOne;
            SerializeElementMap(ar, NeighbourMap(), this);
            std::map<std::string, std::string> destinations;
            ar << std::string(".\\shiwake_karioki1.csv");
            SerializeTextMap(ar, destinations);
        }
        CKariokiArrange::CState m_state;
    } writer;
    writer.m_fLength = m_pStation->m_fLength;
    writer.m_fWidth = m_pStation->m_fWidth;
    writer.m_fHeight = m_pStation->m_fHeight;
    writer.m_state = m_pStation->m_arrange.GetState();
    pHeld->SetParentLink(&writer);
    writer.GetWorkList().push_back(pHeld);
    const auto bytes = WriteRecordBytes(&writer);
    writer.GetWorkList().clear();
    pHeld->SetParentLink(m_pStation);
    CArchive in(bytes);
    std::unique_ptr<CGLKarioki> pRead = ReadStation(in);
    ASSERT_NE(pRead, nullptr);
    pRead->SetDocument(&m_doc);
    ASSERT_EQ(pRead->GetWorkList().size(), 1u);
    const CGLElement* pReadHeld = pRead->GetWorkList().front();
    CGLBox* pNext = Box("B");
    ASSERT_EQ(pRead->AddBox(pNext), 1);
    EXPECT_GT(PlanDistance(pNext, pReadHeld), 0.3f);
    // The row goes on over the whole area, and the next row starts at the station's own edge,
    // where the first load stands.
    CElementList added{pNext};
    const CGLElement* pNextRow = nullptr;
    while (pNextRow == nullptr && added.size() < 20)
    {
        added.push_back(Box("C"));
        ASSERT_EQ(pRead->AddBox(added.back()), 1);
        if (std::abs(added.back()->m_fPositionY - pReadHeld->m_fPositionY) > 0.1f)
            pNextRow = added.back();
    }
    ASSERT_NE(pNextRow, nullptr);
    EXPECT_EQ(added.size(), 6u); // six loads of 0.4 m a row on 3 m, the held one first
    EXPECT_NEAR(pNextRow->GetLocalX(), pReadHeld->GetLocalX(), 1e-5);
    for (CGLElement* p : added)
        p->SetParentLink(nullptr);
    DeleteReadLoads(in, pRead.get());
}

// A record of version 8 knows six kinds with one target number each; kind 6 keeps its defaults.
TEST_F(KariokiTest, VersionEightRecordGivesSixKindsWithOneTargetEach)
{
    class CWriter : public CGLElement
    {
    public:
        const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CGLKarioki); }
        void Serialize(CArchive& ar) override
        {
            CGLElement::Serialize(ar);
            const std::int32_t nVer = 8, nZero = 0;
            ar << nVer << nZero;
            for (int i = 0; i < 8; ++i)
                ar << 0.5f;
            for (std::int32_t k = 0; k < 6; ++k)
                ar << std::int32_t(1) << std::int32_t(k + 3) << nZero << nZero << std::int32_t(1)
                   << std::int32_t(0);
            for (int i = 0; i < 6; ++i)
                ar << nZero;
            for (int i = 0; i < 9; ++i)
                ar << 0.0f;
            ar << std::int32_t(4) << nZero;            // max count, reserved count
            ar << 0.3f << 0.3f << 0.1f << m_nGridWord; // child size, arrange kind
            ar << std::string("GRP");
            ar << nZero;
            for (int i = 0; i < 6; ++i)
                ar << std::int32_t(1);
            ar.WriteStringList({"B"});
            ar << std::string("WA") << std::string("WT");
            ar << std::int32_t(7);
        }
        std::int32_t m_nGridWord = 0;
    } writer;
    const auto bytes = WriteRecordBytes(&writer);
    CArchive in(bytes);
    std::unique_ptr<CGLKarioki> pRead = ReadStation(in);
    ASSERT_NE(pRead, nullptr);
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(pRead->m_bJobRequestKind[k], 1);
        EXPECT_EQ(pRead->m_listJobRequestTargets[k],
                  (std::vector<std::string>{std::to_string(k + 3)}));
        EXPECT_EQ(pRead->m_bReserveContents[k], 1);
    }
    EXPECT_EQ(pRead->m_bJobRequestKind[6], 0);
    EXPECT_TRUE(pRead->m_listJobRequestTargets[6].empty());
    EXPECT_EQ(pRead->m_nReserveUseLoadSize[6], 1);
    EXPECT_EQ(pRead->m_bReserveContents[6], 0);
    EXPECT_EQ(pRead->GetMaxCountValue(), 4);
    EXPECT_EQ(pRead->GetReserveLimit(), 7);
    EXPECT_EQ(pRead->GetWorkType(), "WT");

    // A run reset sets the old record's grid words to 0: saved again, the station writes what a
    // station read from the same record without them writes.
    auto savedAfterReset = [&writer](std::int32_t nGridWord)
    {
        writer.m_nGridWord = nGridWord;
        const auto old = WriteRecordBytes(&writer);
        CArchive inOld(old);
        std::unique_ptr<CGLKarioki> p = ReadStation(inOld);
        p->ResetForRun();
        return WriteRecordBytes(p.get());
    };
    EXPECT_EQ(savedAfterReset(1), savedAfterReset(0));
}

// The run reset empties the station and forgets what the last run asked for: saved, it writes
// the record it wrote before the run, and the next run asks for its loads and workers again.
TEST_F(KariokiTest, ARunResetGivesBackTheStationOfBeforeTheRun)
{
    auto* pJobs = new CGLJobManager;
    pJobs->m_strName = "JM_JOBS";
    m_doc.AddElement(pJobs, true);
    auto* pWorkers = new CGLJobManager;
    pWorkers->m_strName = "JM_WORKERS";
    m_doc.AddElement(pWorkers, true);
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJobs);
    AddNamedConnectionPair("JobRequestConnect3", m_pStation, pWorkers);
    m_pStation->m_bJobRequestKind[2] = 1;
    m_pStation->m_listJobRequestTargets[2] = {"0"};
    m_pStation->SetRearrange(0);
    m_pStation->SetMaxCountValue(4);
    const auto before = WriteRecordBytes(m_pStation);

    // The run: two loads asked for, one taken (its placeholder stays), one spot reserved, two
    // orders accepted, a destination and an indicator text set.
    ASSERT_EQ(m_pStation->AddBox(Box("A")), 1);
    ASSERT_EQ(m_pStation->AddBox(Box("B")), 1);
    Step();
    ASSERT_EQ(m_pStation->ReserveSpot(Box("C"), 0, 1, 0, 0, 0), 1);
    CGLElement* pTaken = nullptr;
    ASSERT_EQ(m_pStation->TakeNextLoad(&pTaken), 1);
    ASSERT_EQ(m_pStation->AcceptOrder("BATCH", "E9A1B2C3"), 1);
    ASSERT_EQ(m_pStation->AcceptOrder("BATCH", "E9A1B2C4"), 0);
    m_pStation->SetDestination("SHOP3");
    m_pStation->SetIndicatorText("7");
    Step();
    ASSERT_EQ(pJobs->GetJobCount(), 2);
    ASSERT_EQ(pWorkers->GetJobCount(), 5); // four, and one more for the load taken
    ASSERT_EQ(m_pStation->m_nReservedCount, 1);
    ASSERT_EQ(m_pStation->CountMarkedDummyBoxes(), 1);
    ASSERT_NE(WriteRecordBytes(m_pStation), before);

    m_doc.OnSimulationReset();
    EXPECT_TRUE(m_pStation->GetWorkList().empty());
    EXPECT_EQ(WriteRecordBytes(m_pStation), before);

    // The next run: a load of a bar code asked for in the last run is asked for again, and the
    // station asks for its four workers again.
    ASSERT_EQ(pJobs->GetJobCount(), 0);
    ASSERT_EQ(pWorkers->GetJobCount(), 0);
    ASSERT_EQ(m_pStation->AddBox(Box("A")), 1);
    Step();
    EXPECT_EQ(pJobs->GetJobCount(), 1);
    EXPECT_EQ(pWorkers->GetJobCount(), 4);
}

// A record of version 1 has no stored reservation count: the reserving dummy boxes it holds give
// it.
TEST_F(KariokiTest, VersionOneRecordCountsItsReservingDummyBoxes)
{
    class CWriter : public CGLElement
    {
    public:
        const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CGLKarioki); }
        void Serialize(CArchive& ar) override
        {
            CGLElement::Serialize(ar);
            const std::int32_t nVer = 1, nZero = 0;
            ar << nVer << nZero;
            for (int i = 0; i < 8; ++i)
                ar << 0.5f;
            for (int k = 0; k < 6; ++k)
                for (int i = 0; i < 6; ++i)
                    ar << nZero;
            for (int i = 0; i < 6; ++i)
                ar << nZero;
            for (int i = 0; i < 9; ++i)
                ar << 0.0f;
        }
    } writer;
    // Two boxes keeping space for expected loads and one standing for an announced load.
    std::vector<std::unique_ptr<CDummyBox>> boxes;
    for (int nKind : {1, 0, 1})
    {
        boxes.push_back(std::make_unique<CDummyBox>());
        boxes.back()->SetKind(nKind);
        boxes.back()->SetCount(1 - nKind);
        boxes.back()->SetParentLink(&writer);
        writer.GetWorkList().push_back(boxes.back().get());
    }
    const auto bytes = WriteRecordBytes(&writer);
    writer.GetWorkList().clear();
    CArchive in(bytes);
    std::unique_ptr<CGLKarioki> pRead = ReadStation(in);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_nReservedCount, 2);
    EXPECT_EQ(pRead->GetWorkCount(), 0);
    EXPECT_EQ(pRead->CountMarkedDummyBoxes(), 1);
}

// ---- Loads and the step ----

TEST_F(KariokiTest, EmptyStationFullStationAndTheRoomAnswer)
{
    CGLElement* pOut = nullptr;
    EXPECT_EQ(m_pStation->TakeNextLoad(&pOut), 0);
    EXPECT_EQ(Loads(), 0);
    EXPECT_EQ(m_pStation->HasLoads(), 0);
    EXPECT_FLOAT_EQ(m_pStation->GetFillRatio(), 0.0f);
    // Limit on and a child size the area cannot hold.
    m_pStation->SetLimit(1);
    m_pStation->SetChildHeight(5.0f);
    EXPECT_FLOAT_EQ(m_pStation->GetFreeRoom(nullptr, nullptr), 0.0f);
    m_pStation->SetChildHeight(0.2f);
    EXPECT_FLOAT_EQ(m_pStation->GetFreeRoom(nullptr, nullptr), 10.0f);
    EXPECT_EQ(Loads(), 0); // the trial placed nothing
    // A load asked about is tried at its own size, not the child size; without Limit the
    // station does not try at all.
    for (const int bLimit : {1, 0})
    {
        SCOPED_TRACE(bLimit);
        m_pStation->SetLimit(bLimit);
        EXPECT_FLOAT_EQ(m_pStation->GetFreeRoom(nullptr, Box("HIGH", 0.4f, 0.4f, 5.0f)),
                        bLimit != 0 ? 0.0f : 10.0f);
        EXPECT_FLOAT_EQ(m_pStation->GetFreeRoom(nullptr, Box("LOW", 0.4f, 0.4f, 0.2f)), 10.0f);
    }
    EXPECT_EQ(Loads(), 0);
    m_pStation->SetMaxCountValue(2);
    m_pStation->AddBox(Box("A"));
    m_pStation->AddBox(Box("B"));
    EXPECT_FLOAT_EQ(m_pStation->GetFreeRoom(nullptr, nullptr), 0.0f);
    EXPECT_EQ(m_pStation->AddBox(Box("C")), 0);
    EXPECT_EQ(Loads(), 2);
}

// The fill ratio the reservation agent reads counts every entry, a marked dummy box as much as a
// load; the load volume counts the loads only.
TEST_F(KariokiTest, TheFillRatioCountsDummyBoxesAndTheLoadVolumeOnlyLoads)
{
    CGLBox* pA = Box("A");
    ASSERT_EQ(m_pStation->AddBox(pA), 1);
    ASSERT_EQ(m_pStation->ReserveSpot(Box("B"), 0, 1, 0, 0, 0), 1);
    ASSERT_EQ(m_pStation->GetWorkList().size(), 2u);
    float fEntries = 0.0f;
    for (CGLElement* p : m_pStation->GetWorkList())
        fEntries += p->GetLength() * p->GetWidth() * p->GetHeight();
    EXPECT_NEAR(fEntries, 2 * 0.4f * 0.4f * 0.2f, 1e-6);
    const float fStation =
        m_pStation->GetLength() * m_pStation->GetWidth() * m_pStation->GetHeight();
    ASSERT_GT(fStation, 0.0f);
    EXPECT_NEAR(m_pStation->GetFillRatio(), fEntries / fStation, 1e-6);
    EXPECT_NEAR(m_pStation->m_fLoadVolume, 0.4f * 0.4f * 0.2f, 1e-6);
    m_pStation->RecomputeLoadVolume();
    EXPECT_NEAR(m_pStation->m_fLoadVolume, 0.4f * 0.4f * 0.2f, 1e-6);
}

TEST_F(KariokiTest, AMarkedDummyKeepsAPlaceForItsOwnLoadOnly)
{
    m_pStation->SetMaxCountValue(2);
    m_pStation->AddBox(Box("X"));
    CGLBox* pA = Box("A");
    ASSERT_EQ(m_pStation->ReserveSpot(pA, 0, 1, 0, 0, 0), 1);
    struct
    {
        const char* pszCode;
        int nFull;
    } const aCases[] = {{"A", 0}, {"B", 1}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCode);
        CGLBox* p = Box(c.pszCode);
        EXPECT_EQ(m_pStation->IsFull(p), c.nFull);
    }
    // An unlabelled marked box takes no place.
    CGLKarioki* pOther = m_pStation;
    pOther->RemoveAllLoads();
    pOther->AddBox(Box("X"));
    ASSERT_EQ(pOther->ReserveSpot(pA, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(pOther->IsFull(Box("B")), 0);
}

TEST_F(KariokiTest, TakingFromHeadOrTailAndThePlaceholderWithRearrangeOff)
{
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    m_pStation->AddBox(pA);
    m_pStation->AddBox(pB);
    CGLElement* pOut = nullptr;
    m_pStation->m_bTakeFromHead = 0;
    ASSERT_EQ(m_pStation->TakeNextLoad(&pOut), 1);
    EXPECT_EQ(pOut, pB);
    m_pStation->AddBox(pB);
    m_pStation->m_bTakeFromHead = 1;
    ASSERT_EQ(m_pStation->TakeNextLoad(&pOut), 1);
    EXPECT_EQ(pOut, pA);
    // Rearrange off: a load taken while another stays leaves a placeholder of its size where
    // it stood.
    m_pStation->SetRearrange(0);
    m_pStation->AddBox(pA);
    const float fX = pB->GetPositionX();
    ASSERT_EQ(m_pStation->TakeLoad(pB), 1);
    ASSERT_EQ(m_pStation->GetWorkList().size(), 2u);
    CGLElement* pHolder = m_pStation->GetWorkList().front();
    EXPECT_TRUE(pHolder->IsDummy());
    EXPECT_FLOAT_EQ(pHolder->GetPositionX(), fX);
    EXPECT_EQ(m_pStation->m_nReservedCount, 1);
    // The next load of its size takes the placeholder's place.
    m_pStation->AddBox(pB);
    EXPECT_EQ(m_pStation->m_nReservedCount, 0);
    EXPECT_FLOAT_EQ(pB->GetPositionX(), fX);
    // When only placeholders are left the station starts afresh: none of them stays.
    ASSERT_EQ(m_pStation->TakeLoad(pB), 1);
    ASSERT_EQ(m_pStation->TakeNextLoad(&pOut), 1);
    EXPECT_EQ(pOut, pA);
    EXPECT_TRUE(m_pStation->GetWorkList().empty());
    EXPECT_EQ(m_pStation->m_nReservedCount, 0);
}

// The placeholder a load leaves with Rearrange off has the load's size, stands where it stood,
// in its place in the list, and is the blue reserving kind the station counts.
TEST_F(KariokiTest, APlaceholderHasTheLoadsSizeAndPlaceAndIsBlue)
{
    m_pStation->SetRearrange(0);
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B", 0.6f, 0.5f, 0.3f);
    CGLBox* pC = Box("C");
    for (CGLBox* p : {pA, pB, pC})
        ASSERT_EQ(m_pStation->AddBox(p), 1);
    const float fX = pB->GetPositionX(), fH = pB->GetPositionZ(), fY = pB->GetPositionY();
    ASSERT_EQ(m_pStation->TakeLoad(pB), 1);
    const CElementList& list = m_pStation->GetWorkList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], pA);
    EXPECT_EQ(list[2], pC);
    auto* pHolder = dynamic_cast<CDummyBox*>(list[1]);
    ASSERT_NE(pHolder, nullptr);
    EXPECT_FLOAT_EQ(pHolder->GetLength(), 0.6f);
    EXPECT_FLOAT_EQ(pHolder->GetWidth(), 0.5f);
    EXPECT_FLOAT_EQ(pHolder->GetHeight(), 0.3f);
    EXPECT_FLOAT_EQ(pHolder->GetPositionX(), fX);
    EXPECT_FLOAT_EQ(pHolder->GetPositionZ(), fH);
    EXPECT_FLOAT_EQ(pHolder->GetPositionY(), fY);
    EXPECT_FLOAT_EQ(pHolder->GetColor1R(), 0.0f);
    EXPECT_FLOAT_EQ(pHolder->GetColor1G(), 0.0f);
    EXPECT_FLOAT_EQ(pHolder->GetColor1B(), 0.8f);
    EXPECT_EQ(pHolder->GetKind(), 1);
    EXPECT_EQ(pHolder->GetCount(), 0); // it stands for no announced load
    EXPECT_EQ(m_pStation->m_nReservedCount, 1);
    EXPECT_EQ(m_pStation->FindLoadByName(pHolder->m_strName), nullptr);
}

// Under Limit the room answer tries a box at the asked size, and the trial keeps nothing: loads
// set down after any number of questions (a box that fits the row, one that needs a new row or
// layer, one too high) stand exactly where they stand on a station never asked.
TEST_F(KariokiTest, RoomQuestionsUnderLimitLeaveThePlacesOfTheLoadsToCome)
{
    std::string strName;
    const int nId = m_doc.NewElementName("KARIOKI_", strName);
    auto* pQuiet = new CGLKarioki(0.0f, 0.0f, 6.0f, strName, nId, &m_doc);
    m_doc.AddElement(pQuiet, true);
    for (CGLKarioki* p : {m_pStation, pQuiet})
    {
        p->SetRearrange(0); // each load goes where the grid has come to
        p->SetLimit(1);
    }
    const float aAsked[][3] = {{1.0f, 1.0f, 0.3f}, {2.5f, 5.0f, 0.6f}, {0.5f, 0.5f, 0.9f}};
    for (int i = 0; i < 14; ++i)
    {
        SCOPED_TRACE(i);
        for (const auto& s : aAsked)
            m_pStation->GetFreeRoom(nullptr, Box("ASKED", s[0], s[1], s[2]));
        CGLBox* pAsked = Box("A" + std::to_string(i), 1.0f, 1.0f, 0.3f);
        CGLBox* pQuietLoad = Box("Q" + std::to_string(i), 1.0f, 1.0f, 0.3f);
        const int nTaken = m_pStation->AddBox(pAsked);
        ASSERT_EQ(nTaken, pQuiet->AddBox(pQuietLoad));
        if (nTaken == 0)
            break;
        EXPECT_FLOAT_EQ(pAsked->GetPositionX(), pQuietLoad->GetPositionX());
        EXPECT_FLOAT_EQ(pAsked->GetPositionZ(), pQuietLoad->GetPositionZ());
        EXPECT_FLOAT_EQ(pAsked->GetPositionY(), pQuietLoad->GetPositionY());
    }
    EXPECT_GT(Loads(), 10); // rows and layers were filled
}

// A station with no MaxCount takes any number of loads; an empty one without Limit has room.
TEST_F(KariokiTest, NoMaxCountNeverFillsTheStation)
{
    CGLElement* pStation = m_pStation;
    EXPECT_FLOAT_EQ(pStation->GetFreeRoom(nullptr, nullptr), 10.0f);
    m_pStation->SetMaxCountValue(0);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(pStation->AddBox(Box("L" + std::to_string(i))), 1) << i;
    EXPECT_EQ(m_pStation->IsFull(Box("M")), 0);
    EXPECT_FLOAT_EQ(pStation->GetFreeRoom(nullptr, Box("N")), 10.0f);
    EXPECT_EQ(Loads(), 5);
}

// A load set down on a station of the second floor is on the second floor; one the full
// station refuses stays where its sender has it, on its own floor.
TEST_F(KariokiTest, ALoadSetDownTakesTheStationsFloorARefusedOneKeepsItsOwn)
{
    m_doc.SetFloorCount(2);
    m_pStation->SetFloor(2);
    m_pStation->SetMaxCountValue(1);
    CGLElement* pStation = m_pStation;
    CGLBox* pTaken = Box("A");
    CGLBox* pRefused = Box("B");
    ASSERT_EQ(pTaken->GetFloor(), 1);
    ASSERT_EQ(pRefused->GetFloor(), 1);
    ASSERT_EQ(pStation->AddBox(pTaken), 1);
    EXPECT_EQ(pTaken->GetFloor(), 2);
    EXPECT_EQ(pStation->AddBox(pRefused), 0);
    EXPECT_EQ(pRefused->GetFloor(), 1);
    EXPECT_EQ(pRefused->GetParentDevice(), nullptr);
}

// Whichever end the station takes from, the dummy boxes standing there are passed over.
TEST_F(KariokiTest, TakingPassesOverDummyBoxesAtEitherEnd)
{
    // Rearrange off: the load taken from the head leaves its placeholder at the head.
    m_pStation->SetRearrange(0);
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    CGLBox* pC = Box("C");
    m_pStation->AddBox(pA);
    m_pStation->AddBox(pB);
    m_pStation->AddBox(pC);
    ASSERT_EQ(m_pStation->TakeLoad(pA), 1);
    ASSERT_TRUE(m_pStation->GetWorkList().front()->IsDummy());
    m_pStation->m_bTakeFromHead = 1;
    CGLElement* pOut = nullptr;
    ASSERT_EQ(m_pStation->TakeNextLoad(&pOut), 1);
    EXPECT_EQ(pOut, pB);
    // A marked box reserved last stands at the tail.
    m_pStation->RemoveAllLoads();
    m_pStation->AddBox(pA);
    m_pStation->AddBox(pB);
    ASSERT_EQ(m_pStation->ReserveSpot(Box("D"), 0, 1, 0, 0, 0), 1);
    ASSERT_TRUE(m_pStation->GetWorkList().back()->IsDummy());
    m_pStation->m_bTakeFromHead = 0;
    ASSERT_EQ(m_pStation->TakeNextLoad(&pOut), 1);
    EXPECT_EQ(pOut, pB);
    ASSERT_EQ(m_pStation->TakeNextLoad(&pOut), 1);
    EXPECT_EQ(pOut, pA);
    EXPECT_EQ(m_pStation->TakeNextLoad(&pOut), 0);
    EXPECT_EQ(m_pStation->CountMarkedDummyBoxes(), 1);
}

// With Rearrange on no placeholder is left: the loads that stay move up into the places at the
// start of the grid.
TEST_F(KariokiTest, WithRearrangeOnTheLoadsLeftMoveUp)
{
    ASSERT_NE(m_pStation->GetRearrange(), 0);
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    CGLBox* pC = Box("C");
    for (CGLBox* p : {pA, pB, pC})
        ASSERT_EQ(m_pStation->AddBox(p), 1);
    const float aX[2] = {pA->GetPositionX(), pB->GetPositionX()};
    const float aY[2] = {pA->GetPositionY(), pB->GetPositionY()};
    m_pStation->m_bTakeFromHead = 1;
    CGLElement* pOut = nullptr;
    ASSERT_EQ(m_pStation->TakeNextLoad(&pOut), 1);
    ASSERT_EQ(pOut, pA);
    ASSERT_EQ(m_pStation->GetWorkList(), (CElementList{pB, pC}));
    EXPECT_FLOAT_EQ(pB->GetPositionX(), aX[0]);
    EXPECT_FLOAT_EQ(pB->GetPositionY(), aY[0]);
    EXPECT_FLOAT_EQ(pC->GetPositionX(), aX[1]);
    EXPECT_FLOAT_EQ(pC->GetPositionY(), aY[1]);
    EXPECT_EQ(m_pStation->m_nReservedCount, 0);
}

// A station saved while a placeholder keeps a taken load's place goes on as the unsaved one:
// the next load of that size takes the kept place and the placeholder is counted off.
TEST_F(KariokiTest, APlaceholderSavedMidRunStillKeepsItsPlace)
{
    m_pStation->SetRearrange(0);
    CGLBox* pA = Box("A");
    m_pStation->AddBox(pA);
    m_pStation->AddBox(Box("B"));
    const float x = pA->GetPositionX(), y = pA->GetPositionY();
    ASSERT_EQ(m_pStation->TakeLoad(pA), 1);
    const auto bytes = WriteRecordBytes(m_pStation);
    CArchive in(bytes);
    std::unique_ptr<CGLKarioki> pRead = ReadStation(in);
    ASSERT_NE(pRead, nullptr);
    pRead->SetDocument(&m_doc);
    // A load taken into the placeholder's place deletes the placeholder: the loads the archive
    // made are listed now, and the placeholders are the station's own.
    std::vector<CGLElement*> aReadLoads;
    for (CObject* p : in.GetLoadedObjects())
        if (auto* pLoad = dynamic_cast<CGLElement*>(p); pLoad != nullptr && pLoad != pRead.get())
            if (!pLoad->IsDummy())
                aReadLoads.push_back(pLoad);
    for (CGLKarioki* pStation : {m_pStation, pRead.get()})
    {
        SCOPED_TRACE(pStation == m_pStation ? "unsaved" : "read back");
        ASSERT_EQ(pStation->m_nReservedCount, 1);
        CGLBox* pD = Box("D");
        ASSERT_EQ(pStation->AddBox(pD), 1);
        EXPECT_FLOAT_EQ(pD->GetPositionX(), x);
        EXPECT_FLOAT_EQ(pD->GetPositionY(), y);
        EXPECT_EQ(pStation->m_nReservedCount, 0);
        EXPECT_EQ(pStation->GetWorkList().size(), 2u);
        pStation->TakeLoad(pD);
    }
    for (CGLElement* p : aReadLoads)
        p->SetParentLink(nullptr);
    std::vector<CGLElement*> aOwn;
    for (CGLElement* p : pRead->GetWorkList())
        if (p != nullptr && p->IsDummy())
            aOwn.push_back(p);
    pRead->GetWorkList().clear();
    for (CGLElement* p : aReadLoads)
        delete p;
    for (CGLElement* p : aOwn)
        delete p;
}

TEST_F(KariokiTest, TheHeadLoadGoesOnOnlyWhenTheNextDeviceTakesIt)
{
    CNextDevice next;
    m_pStation->SetNextDevice(&next);
    CGLBox* pA = Box("A", 0.4f);
    next.m_fRoom = 0.2f; // exactly half the length: nothing
    m_pStation->AddBox(pA);
    EXPECT_EQ(Loads(), 1);
    // Refused by AddBox: the load stays on the station.
    next.m_fRoom = 0.21f;
    next.m_bAccept = false;
    Step();
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(pA->GetParentDevice(), m_pStation);
    next.m_bAccept = true;
    Step();
    EXPECT_EQ(Loads(), 0);
    ASSERT_EQ(next.m_Taken.size(), 1u);
    EXPECT_EQ(next.m_Taken[0], pA);
    m_pStation->SetNextDevice(nullptr);
}

// Finding a load by bar code takes it off the station (an empty code: the first from the head,
// whichever end the station takes from) and runs a transfer step that hands the next one on.
TEST_F(KariokiTest, FindingByAnEmptyBarCodeTakesTheHeadLoadAndStepsOn)
{
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    m_pStation->AddBox(pA);
    m_pStation->AddBox(pB);
    m_pStation->m_bTakeFromHead = 0;
    CNextDevice next;
    m_pStation->SetNextDevice(&next);
    CGLElement* pFound = nullptr;
    CGLElement* pStation = m_pStation;
    ASSERT_EQ(pStation->FindWorkByBarCode(&pFound, ""), 1);
    EXPECT_EQ(pFound, pA);
    EXPECT_EQ(next.m_Taken, CElementList{pB});
    EXPECT_EQ(Loads(), 0);
    EXPECT_EQ(pStation->FindWorkByBarCode(&pFound, ""), 0);
    m_pStation->SetNextDevice(nullptr);
}

TEST_F(KariokiTest, AHandedOnLoadLeavesItsPlaceholderWhereItStoodOnTheStation)
{
    m_pStation->SetRearrange(0);
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    m_pStation->AddBox(pA);
    m_pStation->AddBox(pB);
    const float x = pA->GetPositionX(), h = pA->GetPositionZ(), y = pA->GetPositionY();
    // The next station already holds a load: the one handed on takes its second place there.
    std::string strName;
    const int nId = m_doc.NewElementName("KARIOKI_", strName);
    auto* pNext = new CGLKarioki(5.0f, 0.0f, 0.0f, strName, nId, &m_doc);
    m_doc.AddElement(pNext, true);
    pNext->AddBox(Box("C"));
    m_pStation->SetNextDevice(pNext);
    Step();
    m_pStation->SetNextDevice(nullptr);
    ASSERT_EQ(pA->GetParentDevice(), pNext);
    ASSERT_FALSE(pA->GetPositionX() == x && pA->GetPositionY() == y);
    ASSERT_EQ(m_pStation->GetWorkList().size(), 2u);
    CGLElement* pHolder = m_pStation->GetWorkList().front();
    ASSERT_TRUE(pHolder->IsDummy());
    EXPECT_FLOAT_EQ(pHolder->GetPositionX(), x);
    EXPECT_FLOAT_EQ(pHolder->GetPositionZ(), h);
    EXPECT_FLOAT_EQ(pHolder->GetPositionY(), y);
    // The next load of its size stands where the handed-on one stood.
    CGLBox* pD = Box("D");
    ASSERT_EQ(m_pStation->AddBox(pD), 1);
    EXPECT_FLOAT_EQ(pD->GetPositionX(), x);
    EXPECT_FLOAT_EQ(pD->GetPositionY(), y);
    EXPECT_EQ(m_pStation->m_nReservedCount, 0);
}

// ---- Spots ----

TEST_F(KariokiTest, ReservationsBySizeByLimitAndAllOrNone)
{
    CGLBox* pBig = Box("BIG", 1.0f, 1.0f, 0.5f);
    ASSERT_EQ(m_pStation->ReserveSpot(pBig, 0, 1, 1.0f, 1.0f, 0.5f), 1);
    CGLElement* pBox = m_pStation->GetWorkList().back();
    EXPECT_FLOAT_EQ(pBox->GetLength(), 0.4f);
    EXPECT_FLOAT_EQ(pBox->GetWidth(), 0.4f);
    EXPECT_FLOAT_EQ(pBox->GetHeight(), 0.2f);
    EXPECT_EQ(pBox->GetBarCode(), "BIG");

    // ReserveLimit 3 with two loads and one marked box: every reservation is refused.
    m_pStation->SetReserveLimit(3);
    m_pStation->AddBox(Box("A"));
    m_pStation->AddBox(Box("B"));
    const auto before = m_pStation->GetWorkList();
    EXPECT_EQ(m_pStation->ReserveSpot(nullptr, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(m_pStation->CanReserveSpots(nullptr, 0, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(m_pStation->ReserveSpotsForContents(Carton("C", 1), 1, 0), 0);
    EXPECT_EQ(m_pStation->GetWorkList(), before);

    // Five pieces over four free spots: nothing is reserved and the grid is as before.
    m_pStation->SetReserveLimit(0);
    m_pStation->RemoveAllLoads();
    m_pStation->SetLimit(1);
    m_pStation->SetStationLength(1.0f);
    m_pStation->SetStationWidth(1.0f);
    m_pStation->SetStationHeight(0.25f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_pStation->CanReserveSpots(nullptr, 0, 0, 0, 0, 0, 1), 1);
    const CKariokiArrange::CState state = m_pStation->m_arrange.GetState();
    EXPECT_EQ(m_pStation->ReserveSpotsForContents(Carton("C5", 5), 0, 0), 0);
    EXPECT_TRUE(m_pStation->GetWorkList().empty());
    EXPECT_FLOAT_EQ(m_pStation->m_arrange.GetState().m_fCursorX, state.m_fCursorX);
    EXPECT_EQ(m_pStation->ReserveSpotsForContents(Carton("C4", 4), 0, 0), 1);
    EXPECT_EQ(m_pStation->CountMarkedDummyBoxes(), 4);
}

// Spots for a product's pieces: the product's first carton on a pallet of loose goods gets n
// spots, a carton one per piece, each of the carton's own size with the load's size on, and any
// other load none at all.
TEST_F(KariokiTest, SpotsForAProductsPiecesTakeTheCartonsOwnSize)
{
    const auto Sized = [&](const char* pszCode, int nPieces, const char* pszProduct)
    {
        CGLBoxOfCarton* p = Carton(pszCode, nPieces);
        p->SetProductCode(pszProduct);
        p->SetSize(0.5f, 0.3f, 0.25f);
        return p;
    };
    auto* pLoose = new CGLPalletOfBara(0, 0, 0, "PB_L", 0, &m_doc, nullptr);
    m_doc.AddElement(pLoose, true);
    ASSERT_NE(pLoose->AddBox(Sized("OTHER", 4, "P2")), 0);
    ASSERT_NE(pLoose->AddBox(Sized("MINE", 4, "P1")), 0);
    struct
    {
        CGLElement* pLoad;
        int n;
        int bUseSize;
        int nSpots;
        float fLength; // of every spot
    } const aCases[] = {
        {pLoose, 2, 1, 2, 0.5f},               // the P1 carton's size, n spots
        {pLoose, 0, 1, 0, 0.0f},               // none asked: nothing reserved, and that is done
        {Sized("C3", 3, "P1"), 0, 1, 3, 0.5f}, // one per piece, the carton's size
        {Sized("C2", 2, "P1"), 0, 0, 2, 0.4f}, // the station's child size
        {Box("B"), 5, 1, 0, 0.0f},             // any other load: nothing
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nSpots);
        m_pStation->RemoveAllLoads();
        EXPECT_EQ(m_pStation->ReserveSpotsForProduct(c.pLoad, c.bUseSize, 0, "P1", c.n), 1);
        EXPECT_EQ(m_pStation->CountMarkedDummyBoxes(), c.nSpots);
        for (CGLElement* p : m_pStation->GetWorkList())
            EXPECT_FLOAT_EQ(p->GetLength(), c.fLength);
    }
}

// A station that reserves at its target for what a load carries asks for one spot per piece of
// a carton, per piece of each carton of a pallet of loose goods and, on a pallet, per carton piece
// and per other load; a load of any other kind carries nothing to reserve for, and its request
// goes out with nothing reserved.
TEST_F(KariokiTest, SpotsForWhatALoadCarriesAreReservedForPalletsAndCartonsOnly)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    std::string strName;
    const int nId = m_doc.NewElementName("KARIOKI_", strName);
    auto* pTarget = new CGLKarioki(5.0f, 0.0f, 0.0f, "T", nId, &m_doc);
    m_doc.AddElement(pTarget, true);
    AddNamedConnectionPair("ReserveTargetConnect1", m_pStation, pTarget);
    m_pStation->m_bJobRequestKind[0] = 1;
    m_pStation->m_listJobRequestTargets[0] = {"0"};
    m_pStation->m_bReserveAtTarget[0] = 1;
    m_pStation->m_bReserveContents[0] = 1;

    auto* pPallet = dynamic_cast<CGLPallet*>(m_doc.CreatePallet());
    ASSERT_EQ(pPallet->AddBox(Box("P-BOX")), 1);
    ASSERT_EQ(pPallet->AddBox(Carton("P-CARTON", 2)), 1);
    auto* pLoose = new CGLPalletOfBara(0, 0, 0, "PB_C", 0, &m_doc, nullptr);
    m_doc.AddElement(pLoose, true);
    ASSERT_NE(pLoose->AddBox(Carton("L-CARTON", 2)), 0);
    // A box that carries a box is no container the station reserves for.
    CGLBox* pBox = Box("BOX");
    CGLBox* pInner = Box("INNER");
    pBox->GetWorkList() = {pInner};
    struct
    {
        CGLElement* pLoad;
        int nSpots;
    } const aCases[] = {{pPallet, 3}, {pLoose, 2}, {Carton("CARTON", 3), 3}, {pBox, 0}};
    std::size_t nRequests = 0;
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pLoad->GetName());
        ASSERT_EQ(m_pStation->AddBox(c.pLoad), 1);
        Step();
        EXPECT_EQ(pJ->m_Loads.size(), ++nRequests) << "the request goes out once reserved";
        EXPECT_EQ(pTarget->CountMarkedDummyBoxes(), c.nSpots);
        pTarget->RemoveAllLoads();
        ASSERT_EQ(m_pStation->TakeLoad(c.pLoad), 1);
    }
    pBox->GetWorkList().clear();
    RemoveNamedConnectionPair("ReserveTargetConnect1", m_pStation, pTarget);
    RemoveNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
}

// A spare box released by a trial keeps no trial mark: the next reservation really reserves.
TEST_F(KariokiTest, AReusedSpareDummyReservesForReal)
{
    EXPECT_EQ(m_pStation->CanReserveSpots(nullptr, 0, 0, 0, 0, 0, 1), 1);
    ASSERT_NE(m_pStation->m_pSpareDummy, nullptr);
    EXPECT_EQ(m_pStation->ReserveSpot(nullptr, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(m_pStation->CountMarkedDummyBoxes(), 1);
}

// A reservation that takes the place a taken load's placeholder kept releases that placeholder:
// no placeholder is left and none is counted. A multiple reservation that fails puts the
// placeholder back and counts it again.
TEST_F(KariokiTest, AReservationInAPlaceholdersPlaceReleasesItOnce)
{
    m_pStation->SetRearrange(0);
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    ASSERT_EQ(m_pStation->AddBox(pA), 1);
    ASSERT_EQ(m_pStation->AddBox(pB), 1);
    const float fX = pB->GetPositionX();
    ASSERT_EQ(m_pStation->TakeLoad(pB), 1);
    ASSERT_EQ(m_pStation->m_nReservedCount, 1);

    ASSERT_EQ(m_pStation->ReserveSpot(nullptr, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(m_pStation->GetWorkList().size(), 2u);
    EXPECT_EQ(m_pStation->CountReservingDummies(), 0);
    EXPECT_EQ(m_pStation->m_nReservedCount, 0);
    EXPECT_EQ(m_pStation->CountMarkedDummyBoxes(), 1);
    const auto& list = m_pStation->GetWorkList();
    const auto itMarked = std::find_if(list.begin(), list.end(),
                                       [](CGLElement* p) { return p != nullptr && p->IsDummy(); });
    ASSERT_NE(itMarked, list.end());
    EXPECT_FLOAT_EQ((*itMarked)->GetPositionX(), fX);

    // The same through a reservation for a carton's pieces.
    ASSERT_EQ(m_pStation->TakeLoad(pA), 1);
    ASSERT_EQ(m_pStation->AddBox(pA), 1);
    CGLBox* pC = Box("C");
    ASSERT_EQ(m_pStation->AddBox(pC), 1);
    ASSERT_EQ(m_pStation->TakeLoad(pC), 1);
    ASSERT_EQ(m_pStation->m_nReservedCount, 1);
    ASSERT_EQ(m_pStation->ReserveSpotsForContents(Carton("C1", 1), 0, 0), 1);
    EXPECT_EQ(m_pStation->CountReservingDummies(), 0);
    EXPECT_EQ(m_pStation->m_nReservedCount, 0);

    // Room for two loads, one of them taken: two pieces find the placeholder's place only, and
    // nothing is reserved.
    m_pStation->RemoveAllLoads();
    m_pStation->SetLimit(1);
    m_pStation->SetStationLength(1.0f);
    m_pStation->SetStationWidth(0.5f);
    m_pStation->SetStationHeight(0.25f);
    ASSERT_EQ(m_pStation->AddBox(pA), 1);
    ASSERT_EQ(m_pStation->AddBox(pC), 1);
    ASSERT_EQ(m_pStation->CanReserveSpots(nullptr, 0, 0, 0, 0, 0, 1), 0);
    ASSERT_EQ(m_pStation->TakeLoad(pC), 1);
    ASSERT_EQ(m_pStation->m_nReservedCount, 1);
    const auto before = m_pStation->GetWorkList();
    EXPECT_EQ(m_pStation->ReserveSpotsForContents(Carton("C2", 2), 0, 0), 0);
    EXPECT_EQ(m_pStation->GetWorkList(), before);
    EXPECT_EQ(m_pStation->CountReservingDummies(), 1);
    EXPECT_EQ(m_pStation->m_nReservedCount, 1);
}

// A carton's pieces reserved over a taken load's placeholder and the open places beside it: the
// placeholder is counted once, whether the pieces all find a place (it is released) or the last
// finds none (it is put back). So once the last load is taken only placeholders are left and the
// station starts its grid afresh, with none left over.
TEST_F(KariokiTest, PiecesReservedOverAPlaceholderAndOpenPlacesCountItOnce)
{
    struct
    {
        int nPieces;
        int nAnswer;
        std::size_t nLeft; // entries once A is taken: its placeholder and the pieces' spots
        int nReserving;
    } const aCases[] = {{3, 1, 4u, 1}, {4, 0, 0u, 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nPieces);
        m_pStation->RemoveAllLoads();
        m_pStation->SetRearrange(0);
        m_pStation->SetLimit(1);
        m_pStation->SetStationLength(1.0f); // four places of the child size
        m_pStation->SetStationWidth(1.0f);
        m_pStation->SetStationHeight(0.25f);
        CGLBox* pA = Box("A");
        CGLBox* pB = Box("B");
        ASSERT_EQ(m_pStation->AddBox(pA), 1);
        ASSERT_EQ(m_pStation->AddBox(pB), 1);
        ASSERT_EQ(m_pStation->TakeLoad(pB), 1);
        ASSERT_EQ(m_pStation->m_nReservedCount, 1);

        EXPECT_EQ(m_pStation->ReserveSpotsForContents(Carton("C", c.nPieces), 0, 0), c.nAnswer);
        EXPECT_EQ(m_pStation->m_nReservedCount, m_pStation->CountReservingDummies());
        ASSERT_EQ(m_pStation->TakeLoad(pA), 1);
        EXPECT_EQ(m_pStation->GetWorkList().size(), c.nLeft);
        EXPECT_EQ(m_pStation->CountReservingDummies(), c.nReserving);
        EXPECT_EQ(m_pStation->m_nReservedCount, c.nReserving);
    }
}

// Placeholders left while Rearrange was off, then Rearrange switched on: a reservation that
// takes a placeholder's place re-places the station and releases the placeholder, and the count
// of reserving boxes still matches the list, so that with Rearrange off again the station drops
// its placeholders once only they are left.
TEST_F(KariokiTest, AReservationWithRearrangeSwitchedOnCountsThePlaceholderOffOnce)
{
    m_pStation->SetRearrange(0);
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    ASSERT_EQ(m_pStation->AddBox(pA), 1);
    ASSERT_EQ(m_pStation->AddBox(pB), 1);
    ASSERT_EQ(m_pStation->TakeLoad(pB), 1);
    ASSERT_EQ(m_pStation->m_nReservedCount, 1);

    m_pStation->SetRearrange(1);
    ASSERT_EQ(m_pStation->ReserveSpot(nullptr, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(m_pStation->CountMarkedDummyBoxes(), 1);
    EXPECT_EQ(m_pStation->CountReservingDummies(), 0);
    EXPECT_EQ(m_pStation->m_nReservedCount, 0);

    // Rearrange off again: taking A leaves its placeholder beside the marked box and counts it.
    m_pStation->SetRearrange(0);
    ASSERT_EQ(m_pStation->TakeLoad(pA), 1);
    EXPECT_EQ(m_pStation->CountReservingDummies(), 1);
    EXPECT_EQ(m_pStation->m_nReservedCount, 1);
}

TEST_F(KariokiTest, StandPointsLieBeyondTheEndByDirectionAndGap)
{
    m_pStation->m_fInputGap = 0.5f;
    struct
    {
        int nDirection;
        float fU;
    } const aCases[] = {{1, -2.0f}, {0, 2.0f}};
    for (const auto& c : aCases)
    {
        m_pStation->SetInputDirection(c.nDirection);
        float x = 0, h = 0, y = 0;
        m_pStation->GetInputStandPoint(&x, &h, &y);
        EXPECT_NEAR(x, c.fU, 1e-5) << c.nDirection;
    }
    EXPECT_FLOAT_EQ(m_pStation->EndCoordinate(1, 0.0f), -1.5f);
    EXPECT_FLOAT_EQ(m_pStation->EndCoordinate(0, 0.0f), 1.5f);
    // Eight turns of the arrangement return to the first mode.
    const int nFirst = m_pStation->m_nArrangeMode;
    for (int i = 0; i < 8; ++i)
        m_pStation->RotateArrangement();
    EXPECT_EQ(m_pStation->m_nArrangeMode, nFirst);
}

// The output points lie in line with the next load to take: the last load placed, or the first
// with TakeFromHead, passing over a reserved spot at either end; the stand point at the output
// end (direction 1, Length 3, gap 0.5: u = -2.0), the reach point over the middle (u = 0). With no
// load they lie in line with the first place, where a load of the child size would go.
TEST_F(KariokiTest, OutputPointsFollowTheNextLoadToTake)
{
    m_pStation->SetPosition(10.0f, 0.0f, 5.0f);
    m_pStation->m_fOutputGap = 0.5f;
    m_pStation->SetOutputDirection(1);
    m_pStation->SetRearrange(0);
    const auto outputPoints = [this]
    {
        std::vector<float> v(6);
        m_pStation->GetOutputStandPoint(&v[0], &v[1], &v[2]);
        m_pStation->GetOutputReachPoint(&v[3], &v[4], &v[5]);
        return v;
    };
    const auto expectPoints = [](const std::vector<float>& got, float h, float w)
    {
        const float aWant[] = {10.0f - 2.0f, h, 5.0f + w, 10.0f, h, 5.0f + w};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[static_cast<std::size_t>(i)], aWant[i], 1e-5) << i;
    };
    // Nothing held: a load of the child size would go to the first place, a thirtieth of the
    // width in from the edge.
    for (int bFromHead : {0, 1})
    {
        m_pStation->m_bTakeFromHead = bFromHead;
        expectPoints(outputPoints(), 0.0f, -3.0f + 6.0f / 30.0f + 0.2f);
    }

    // A reserved spot where the first load stood, two loads (the last a wide one, its middle
    // further across) and a reserved spot after them.
    CGLBox* pFirst = Box("F");
    CGLBox* pNarrow = Box("N");
    CGLBox* pWide = Box("W", 0.4f, 1.0f, 0.2f);
    for (CGLBox* p : {pFirst, pNarrow, pWide})
        ASSERT_EQ(m_pStation->AddBox(p), 1);
    ASSERT_EQ(m_pStation->TakeLoad(pFirst), 1);
    ASSERT_EQ(m_pStation->ReserveSpot(nullptr, 0, 0, 0, 0, 0), 1);
    ASSERT_EQ(m_pStation->ReserveSpot(nullptr, 0, 0, 0, 0, 0), 1);
    const CElementList& list = m_pStation->GetWorkList();
    ASSERT_EQ(list.size(), 4u);
    ASSERT_TRUE(list.front()->IsDummy() && list.back()->IsDummy());
    ASSERT_GT(pWide->GetPositionY(), pNarrow->GetPositionY());
    for (auto [bFromHead, pNext] : {std::pair{0, pWide}, std::pair{1, pNarrow}})
    {
        SCOPED_TRACE(bFromHead ? "from the head" : "from the tail");
        m_pStation->m_bTakeFromHead = bFromHead;
        expectPoints(outputPoints(), pNext->GetPositionZ(), pNext->GetPositionY());
    }
}

// A worker bringing a load whose spot is reserved stands at the input end in front of the spot:
// with input direction 1, Length 3 and an input gap of 0.5 at u = -2.0, at the height and across
// place of the marked box that names the load. A code no marked box names gives the point of a
// load of that size. A model saved with the reservation gives the same point once reopened.
TEST_F(KariokiTest, AReservedSpotGivesTheInputPointAlsoOnceReopened)
{
    m_pStation->m_fInputGap = 0.5f;
    m_pStation->SetInputDirection(1);
    m_pStation->AddBox(Box("X"));
    CGLBox* pA = Box("A");
    ASSERT_EQ(m_pStation->ReserveSpot(pA, 0, 1, 0, 0, 0), 1);
    ASSERT_EQ(m_pStation->ReserveSpot(nullptr, 0, 0, 0, 0, 0), 1);
    CGLElement* pSpot = m_pStation->GetWorkList()[1];
    ASSERT_TRUE(pSpot->IsDummy());
    ASSERT_EQ(pSpot->GetBarCode(), "A");
    EXPECT_EQ(m_pStation->GetWorkList()[2]->GetBarCode(), "UNKNOWN");
    const std::vector<float> atSpot = {-2.0f, pSpot->GetPositionZ(), pSpot->GetPositionY()};
    auto byDummy = [](CGLKarioki& station, const char* pszCode, CGLElement* pLoad)
    {
        float x = 0, h = 0, y = 0;
        station.GetInputPointByDummy(pszCode, &x, &h, &y, pLoad);
        return std::vector<float>{x, h, y};
    };
    auto near = [](const std::vector<float>& a, const std::vector<float>& b)
    {
        for (std::size_t i = 0; i < 3; ++i)
            if (std::fabs(a[i] - b[i]) > 1e-5f)
                return false;
        return true;
    };
    EXPECT_TRUE(near(byDummy(*m_pStation, "A", nullptr), atSpot));
    CGLBox* pOther = Box("O", 0.4f, 0.4f, 0.2f);
    float x = 0, h = 0, y = 0;
    m_pStation->GetInputPointForLoad(&x, &h, &y, pOther);
    EXPECT_NEAR(x, -2.0f, 1e-5);
    EXPECT_TRUE(near(byDummy(*m_pStation, "NONE", pOther), std::vector<float>{x, h, y}));

    CQoremuDoc again;
    std::string strError;
    CScopedMessageRecorder messages;
    ASSERT_TRUE(ReadBackModel(m_doc, again, strError)) << strError;
    EXPECT_EQ(messages.GetCount(), 0u) << "the model opens whole";
    auto* pReopened = dynamic_cast<CGLKarioki*>(again.FindElementByName(m_pStation->GetName()));
    ASSERT_NE(pReopened, nullptr);
    EXPECT_TRUE(near(byDummy(*pReopened, "A", nullptr), atSpot));
    EXPECT_EQ(pReopened->CountMarkedDummyBoxes(), 2);
}

// ---- Job requests ----

TEST_F(KariokiTest, TargetsAreNumberedAmongManagersAndRoutersAndGroupsArePatterns)
{
    CRequestSink* pJ0 = Sink(&kManagerClass, "J0");
    CRequestSink* pS = Sink(RUNTIME_CLASS(CGLElement), "S");
    CRequestSink* pR1 = Sink(&kRouterClass, "R1");
    CRequestSink* pJ2 = Sink(&kManagerClass, "J2");
    for (CGLElement* p : {static_cast<CGLElement*>(pJ0), static_cast<CGLElement*>(pS),
                          static_cast<CGLElement*>(pR1), static_cast<CGLElement*>(pJ2)})
        AddNamedConnectionPair("JobRequestConnect1", m_pStation, p);
    m_pStation->m_listJobRequestTargets[0] = {"1"};
    CElementList targets;
    m_pStation->CollectJobRequestTargets(0, targets);
    EXPECT_EQ(targets, (CElementList{pR1}));
    EXPECT_EQ(m_pStation->FindKindJobManager(0), pJ2);

    m_pStation->m_listJobRequestTargets[0] = {"0", "2"};
    struct
    {
        const char* pszStation;
        const char* pszManager;
        bool bReached;
    } const aCases[] = {
        {"", "X", true},     {"G1", "", true},      {"G1", "G1", true},
        {"G1", "G2", false}, {"G12", "G1.*", true}, {"G1", "[", false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszStation) + " / " + c.pszManager);
        m_pStation->SetJobRequestGrp(c.pszStation);
        pJ0->m_strGroup = c.pszManager;
        m_pStation->CollectJobRequestTargets(0, targets);
        EXPECT_EQ(std::find(targets.begin(), targets.end(), pJ0) != targets.end(), c.bReached);
    }
}

// A kind that reserves first asks the station numbered by its index among the placement
// stations connected as ReserveTargetConnect1 (other elements get no number), with the asking
// station's settings. A refused reservation sends nothing and records nothing, and the next step
// asks again; once reserved, the request names the station and carries the load's batch.
TEST_F(KariokiTest, AReservationAtTheIndexedStationComesBeforeTheRequest)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    CRequestSink* pOther = Sink(RUNTIME_CLASS(CGLElement), "X");
    std::vector<CGLKarioki*> stations;
    for (const char* psz : {"T0", "T1"})
    {
        std::string strName;
        const int nId = m_doc.NewElementName("KARIOKI_", strName);
        stations.push_back(new CGLKarioki(5.0f, 0.0f, 0.0f, psz, nId, &m_doc));
        m_doc.AddElement(stations.back(), true);
    }
    AddNamedConnectionPair("ReserveTargetConnect1", m_pStation, pOther);
    for (CGLKarioki* p : stations)
        AddNamedConnectionPair("ReserveTargetConnect1", m_pStation, p);
    CGLKarioki* pT1 = stations[1];
    m_pStation->m_bJobRequestKind[0] = 1;
    m_pStation->m_listJobRequestTargets[0] = {"0"};
    m_pStation->m_bReserveAtTarget[0] = 1;
    m_pStation->m_nReserveTargetIndex[0] = 1;
    m_pStation->m_nReserveNameByLoad[0] = 1;
    m_pStation->m_nReserveUseLoadSize[0] = 1;
    // T1 is full: one load against a limit of one.
    pT1->SetReserveLimit(1);
    ASSERT_EQ(pT1->AddBox(Box("FULL")), 1);
    CGLBox* pLoad = Box("L", 0.3f, 0.25f, 0.15f);
    pLoad->SetBatchID("B7");
    ASSERT_EQ(m_pStation->AddBox(pLoad), 1);
    Step(2);
    EXPECT_TRUE(pJ->m_Loads.empty()) << "no request without a reservation";
    EXPECT_TRUE(stations[0]->GetWorkList().empty()) << "the station of index 0 is not asked";
    EXPECT_EQ(pT1->GetWorkCount(), 1);

    pT1->SetReserveLimit(0);
    Step(3);
    ASSERT_EQ(pJ->m_Loads, std::vector<std::string>{pLoad->GetName()});
    EXPECT_EQ(pJ->m_Reserved, std::vector<std::string>{"T1"});
    EXPECT_EQ(pJ->m_Batches, std::vector<std::string>{"B7"});
    EXPECT_TRUE(stations[0]->GetWorkList().empty());
    // The placeholder is named by the load and has its size, as the asking station says.
    const CGLElement* pSpot = nullptr;
    for (CGLElement* p : pT1->GetWorkList())
        if (p != nullptr && p->IsDummy())
            pSpot = p;
    ASSERT_NE(pSpot, nullptr);
    EXPECT_EQ(pSpot->m_strBarCode, "L");
    EXPECT_FLOAT_EQ(pSpot->m_fLength, 0.3f);
    EXPECT_FLOAT_EQ(pSpot->m_fWidth, 0.25f);
}

TEST_F(KariokiTest, KindsRaiseOncePerLoadAndWorkersFollowTheMaxCount)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    CRequestSink* pW = Sink(&kManagerClass, "W");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    AddNamedConnectionPair("JobRequestConnect3", m_pStation, pW);
    for (int k : {1, 2, 3})
    {
        m_pStation->m_bJobRequestKind[k] = 1;
        m_pStation->m_listJobRequestTargets[k] = {"0"};
    }
    CGLBox* pEmpty = Box("E");
    CGLBoxOfCarton* pFull = Carton("F", 2);
    for (int i = 0; i < 3; ++i)
        pFull->GetWorkList().push_back(Box("I" + std::to_string(i)));
    m_pStation->AddBox(pEmpty);
    m_pStation->AddBox(pFull);
    Step(3);
    // Kind 2 for the empty load, kind 3 for the one with contents, kind 1 once per item.
    std::vector<std::string> expected = {pEmpty->GetName()};
    for (CGLElement* p : pFull->GetWorkList())
        expected.push_back(p->GetName());
    expected.push_back(pFull->GetName());
    auto sorted = [](std::vector<std::string> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(pJ->m_Loads), sorted(expected));

    // MaxCount 3: three worker requests, then one per load taken.
    m_pStation->SetMaxCountValue(3);
    Step();
    EXPECT_EQ(pW->m_Loads.size(), 3u);
    CGLElement* pOut = nullptr;
    ASSERT_EQ(m_pStation->TakeNextLoad(&pOut), 1);
    Step(2);
    EXPECT_EQ(pW->m_Loads.size(), 4u);

    // The worker manager replaced between two steps (as many links as before): the next request
    // goes to the new one.
    CRequestSink* pW2 = Sink(&kManagerClass, "W2");
    RemoveNamedConnectionPair("JobRequestConnect3", m_pStation, pW);
    AddNamedConnectionPair("JobRequestConnect3", m_pStation, pW2);
    ASSERT_EQ(m_pStation->TakeNextLoad(&pOut), 1);
    Step(2);
    EXPECT_EQ(pW->m_Loads.size(), 4u);
    EXPECT_EQ(pW2->m_Loads.size(), 1u);
    pFull->GetWorkList().clear();
}

// The raised bits belong to the bar code: a second load of the same code raises nothing while
// the first is held, and its own request once the first has left and taken its bits along.
TEST_F(KariokiTest, ALoadSharingABarCodeRaisesItsRequestOnceTheFirstHasLeft)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    m_pStation->m_bJobRequestKind[0] = 1;
    m_pStation->m_listJobRequestTargets[0] = {"0"};
    CGLBox* pA = Box("SAME");
    CGLBox* pB = Box("SAME");
    m_pStation->AddBox(pA);
    m_pStation->AddBox(pB);
    Step();
    EXPECT_EQ(pJ->m_Loads, std::vector<std::string>{pA->GetName()});

    CNextDevice next;
    next.m_bAccept = false;
    m_pStation->SetNextDevice(&next);
    Step();
    EXPECT_EQ(pJ->m_Loads.size(), 1u); // the hold of the code is the first load's
    next.m_bAccept = true;
    Step(); // the head load (A) goes on
    ASSERT_EQ(next.m_Taken, CElementList{pA});
    next.m_bAccept = false;
    Step();
    EXPECT_EQ(pJ->m_Loads, (std::vector<std::string>{pA->GetName(), pB->GetName()}));
    Step();
    EXPECT_EQ(pJ->m_Loads.size(), 2u);
    m_pStation->SetNextDevice(nullptr);
}

// A load handed on to a station that names its loads itself takes its requests here along under
// the code it had here: the next load of that code asks again.
TEST_F(KariokiTest, ALoadRenamedByTheNextStationTakesItsRequestsAlong)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    m_pStation->m_bJobRequestKind[0] = 1;
    m_pStation->m_listJobRequestTargets[0] = {"0"};
    std::string strName;
    const int nId = m_doc.NewElementName("KARIOKI_", strName);
    auto* pNext = new CGLKarioki(5.0f, 0.0f, 0.0f, strName, nId, &m_doc);
    m_doc.AddElement(pNext, true);
    pNext->SetAutoIDSet(1);
    m_pStation->SetNextDevice(pNext);
    CGLBox* pA = Box("SAME");
    ASSERT_EQ(m_pStation->AddBox(pA), 1);
    ASSERT_EQ(pA->GetParentDevice(), pNext);
    EXPECT_EQ(pA->m_strBarCode, pA->GetName());
    EXPECT_EQ(pJ->m_Loads, std::vector<std::string>{pA->GetName()});
    m_pStation->SetNextDevice(nullptr);
    CGLBox* pB = Box("SAME");
    ASSERT_EQ(m_pStation->AddBox(pB), 1);
    EXPECT_EQ(pJ->m_Loads, (std::vector<std::string>{pA->GetName(), pB->GetName()}));
    RemoveNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
}

// A station that names its loads itself gives every load it takes, and every load that load
// carries, its own name as its barcode; a spot reserved for a load keeps the label that names
// that load, and a load the station refuses keeps its code.
TEST_F(KariokiTest, AStationNamingItsLoadsStampsTheirNamesAsBarcodes)
{
    m_pStation->SetAutoIDSet(1);
    CGLBox* pCarrier = Box("CARRIER");
    CGLBox* pItem1 = Box("ITEM1");
    CGLBox* pItem2 = Box("ITEM2");
    for (CGLBox* p : {pItem1, pItem2})
    {
        pCarrier->GetWorkList().push_back(p);
        p->SetParentDevice(pCarrier);
    }
    ASSERT_EQ(m_pStation->AddBox(pCarrier), 1);
    for (CGLBox* p : {pCarrier, pItem1, pItem2})
        EXPECT_EQ(p->m_strBarCode, p->GetName());
    CGLBox* pComing = Box("COMING");
    ASSERT_EQ(m_pStation->ReserveSpot(pComing, 0, 1, 0, 0, 0), 1);
    float x = 0, h = 0, y = 0;
    EXPECT_EQ(m_pStation->FindMarkedDummyPosition("COMING", &x, &h, &y), 1);
    m_pStation->SetMaxCountValue(2);
    CGLBox* pRefused = Box("REFUSED");
    ASSERT_EQ(m_pStation->AddBox(pRefused), 0);
    EXPECT_EQ(pRefused->m_strBarCode, "REFUSED");
    for (CGLBox* p : {pItem1, pItem2})
        p->SetParentDevice(nullptr);
    pCarrier->GetWorkList().clear();
}

// The raised bits are looked up by the bar code the load carries now: a load given a new code
// while it stands on the station (as a worker's SET_DEVICE_INFO does) asks again under that
// code, and so does an item of a container (kind 1); an unchanged code asks nothing more.
TEST_F(KariokiTest, ALoadGivenANewBarCodeOnTheStationAsksAgainUnderIt)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    for (int k : {0, 1})
    {
        m_pStation->m_bJobRequestKind[k] = 1;
        m_pStation->m_listJobRequestTargets[k] = {"0"};
    }
    CGLBox* pLoad = Box("OLD");
    CGLBox* pItem = Box("ITEM");
    pLoad->GetWorkList().push_back(pItem);
    ASSERT_EQ(m_pStation->AddBox(pLoad), 1);
    Step(2);
    ASSERT_EQ(pJ->m_Loads.size(), 2u); // the load (kind 0) and its item (kind 1)

    pLoad->SetBarCode("NEW");
    Step(2);
    ASSERT_EQ(pJ->m_Loads.size(), 4u); // both ask again: the pair is the item and its container
    EXPECT_EQ(std::count(pJ->m_Loads.begin(), pJ->m_Loads.end(), pLoad->GetName()), 2);
    EXPECT_EQ(std::count(pJ->m_Loads.begin(), pJ->m_Loads.end(), pItem->GetName()), 2);

    pItem->SetBarCode("ITEM2");
    Step(2);
    ASSERT_EQ(pJ->m_Loads.size(), 5u);
    EXPECT_EQ(pJ->m_Loads.back(), pItem->GetName());
    Step(2);
    EXPECT_EQ(pJ->m_Loads.size(), 5u);
    pLoad->GetWorkList().clear();
    RemoveNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
}

// Kinds 2 and 3 ask the load itself whether it holds anything: a pallet holding only a
// reservation for a load to come is empty (kind 2, bit 8); one with a load raises kind 3 (bit
// 16) and, once emptied, kind 2 as well.
TEST_F(KariokiTest, EmptyAndNotEmptyAskTheLoadWhetherItHoldsAnything)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    for (int k : {2, 3})
    {
        m_pStation->m_bJobRequestKind[k] = 1;
        m_pStation->m_listJobRequestTargets[k] = {"0"};
    }
    const auto Pallet = [&](const std::string& strCode)
    {
        std::string strName;
        const int nId = m_doc.NewElementName("PALLET_", strName);
        auto* p = new CGLPallet(0, 0, 0, strName, nId, &m_doc, nullptr);
        m_doc.AddElement(p, true);
        p->SetBarCode(strCode);
        return p;
    };
    const auto Bits = [&](const std::string& strCode)
    {
        const CKariokiJobRequestTable& t = m_pStation->m_tableJobRequests;
        return (t.HasJobRequestType(strCode, 8) ? 8 : 0) |
               (t.HasJobRequestType(strCode, 16) ? 16 : 0);
    };
    CGLPallet* pReserved = Pallet("R");
    ASSERT_EQ(pReserved->AddReservation(true, false, "COMING", 0.0f, 0.0f, 0.0f), 1);
    ASSERT_FALSE(pReserved->GetWorkList().empty());
    CGLPallet* pLoaded = Pallet("L");
    ASSERT_EQ(pLoaded->AddBox(Box("X")), 1);
    ASSERT_EQ(m_pStation->AddBox(pReserved), 1);
    ASSERT_EQ(m_pStation->AddBox(pLoaded), 1);
    Step(2);
    EXPECT_EQ(pJ->m_Loads, (std::vector<std::string>{pReserved->GetName(), pLoaded->GetName()}));
    EXPECT_EQ(Bits("R"), 8) << "a reservation is not a load";
    EXPECT_EQ(Bits("L"), 16);

    CGLElement* pTaken = pLoaded->TakeChildAt(0);
    ASSERT_NE(pTaken, nullptr);
    pTaken->SetParentLink(nullptr);
    Step(2);
    EXPECT_EQ(pJ->m_Loads.size(), 3u);
    EXPECT_EQ(pJ->m_Loads.back(), pLoaded->GetName());
    EXPECT_EQ(Bits("L"), 24) << "emptied, it asks as an empty load too, once";
}

// Kind 4 asks for the loads that are full: a pallet closed by its area as well as one at its
// count limit, once each; an open pallet asks nothing.
TEST_F(KariokiTest, KindFourAsksForFullPalletsByEitherTest)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    m_pStation->m_bJobRequestKind[4] = 1;
    m_pStation->m_listJobRequestTargets[4] = {"0"};
    const auto Pallet = [&](int nMax, bool bLimit)
    {
        std::string strName;
        const int nId = m_doc.NewElementName("PALLET_", strName);
        auto* p = new CGLPallet(0, 0, 0, strName, nId, &m_doc, nullptr);
        m_doc.AddElement(p, true);
        p->SetMaxCount(nMax);
        p->SetSize(bLimit ? 0.45f : 1.0f, bLimit ? 0.45f : 1.0f, bLimit ? 0.25f : 1.0f);
        p->SetLimit(bLimit ? 1 : 0);
        p->SetBarCode(strName); // the requests are kept by barcode
        EXPECT_EQ(p->AddBox(Box("X")), 1);
        EXPECT_EQ(m_pStation->AddBox(p), 1);
        return p;
    };
    CGLPallet* pCounted = Pallet(1, false);
    CGLPallet* pClosed = Pallet(0, true);
    Pallet(0, false);
    Step(3);
    EXPECT_EQ(pJ->m_Loads, (std::vector<std::string>{pCounted->GetName(), pClosed->GetName()}));
}

TEST_F(KariokiTest, BatchFilterKindSixAfterReturnsAndCheckOutPerStep)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    CRequestSink* pOut = Sink(&kManagerClass, "OUT");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    AddNamedConnectionPair("JobRequestConnect2", m_pStation, pOut);
    for (int k : {0, 6})
    {
        m_pStation->m_bJobRequestKind[k] = 1;
        m_pStation->m_listJobRequestTargets[k] = {"0"};
    }
    m_pStation->m_bReturnRequest[0] = 1;
    CGLBox* pA = Box("A");
    // EnableBatchID with no batch listed: nothing is raised.
    m_pStation->SetEnableBatchID(1);
    m_pStation->AddBox(pA);
    Step();
    EXPECT_TRUE(pJ->m_Loads.empty());
    m_pStation->SetEnableBatchID(0);
    Step(2);
    ASSERT_EQ(pJ->m_Loads.size(), 1u); // kind 0 only: the return is not in yet
    // A sender that is no registered target counts nothing; the target's return does.
    m_pStation->RegisterReturn("A", "SOMEONE");
    Step();
    EXPECT_EQ(pJ->m_Loads.size(), 1u);
    m_pStation->RegisterReturn("A", "J");
    Step(2);
    EXPECT_EQ(pJ->m_Loads.size(), 2u); // kind 6 after bits 2 and 128
    Step(2);
    EXPECT_EQ(pJ->m_Loads.size(), 2u);

    // Two check-out instructions for loads held: one per step.
    m_pStation->AddBox(Box("B"));
    for (const char* psz : {"A", "B"})
    {
        auto* pMessage = new CMessage;
        pMessage->SetCommand("CHECKOUT_PALLET");
        pMessage->SetStringParam("Barcode", psz);
        m_pStation->ReceiveTransportInstruction(pMessage);
    }
    Step();
    EXPECT_EQ(pOut->m_Loads.size(), 1u);
    Step();
    EXPECT_EQ(pOut->m_Loads.size(), 2u);
    EXPECT_TRUE(m_pStation->m_listTransportInstructions.empty());
}

// Each transfer step serves one check-out at most: two for loads on the station go out in two
// steps, in the order they came.
TEST_F(KariokiTest, TwoCheckOutsAreServedInTwoSteps)
{
    CRequestSink* pOut = Sink(&kManagerClass, "OUT");
    AddNamedConnectionPair("JobRequestConnect2", m_pStation, pOut);
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    for (CGLBox* p : {pA, pB})
        ASSERT_EQ(m_pStation->AddBox(p), 1);
    for (const char* pszCode : {"B", "A"})
    {
        auto* pCheckout = new CMessage;
        pCheckout->SetCommand("CHECKOUT_PALLET");
        pCheckout->SetStringParam("Barcode", pszCode);
        m_pStation->ReceiveTransportInstruction(pCheckout);
    }
    Step();
    EXPECT_EQ(pOut->m_Loads, std::vector<std::string>{pB->GetName()});
    EXPECT_EQ(m_pStation->m_listTransportInstructions.size(), 1u);
    Step();
    EXPECT_EQ(pOut->m_Loads, (std::vector<std::string>{pB->GetName(), pA->GetName()}));
    EXPECT_TRUE(m_pStation->m_listTransportInstructions.empty());
    Step();
    EXPECT_EQ(pOut->m_Loads.size(), 2u);
    RemoveNamedConnectionPair("JobRequestConnect2", m_pStation, pOut);
}

// A check-out waits, step after step, until a load of its bar code is on the station; another
// instruction is passed over and kept.
TEST_F(KariokiTest, ACheckOutWaitsForItsLoadAndOtherInstructionsStay)
{
    CRequestSink* pOut = Sink(&kManagerClass, "OUT");
    AddNamedConnectionPair("JobRequestConnect2", m_pStation, pOut);
    auto* pOther = new CMessage;
    pOther->SetCommand("SOMETHING_ELSE");
    pOther->SetStringParam("Barcode", "A");
    m_pStation->ReceiveTransportInstruction(pOther);
    auto* pCheckout = new CMessage;
    pCheckout->SetCommand("CHECKOUT_PALLET");
    pCheckout->SetStringParam("Barcode", "A");
    m_pStation->ReceiveTransportInstruction(pCheckout);
    ASSERT_EQ(m_pStation->AddBox(Box("B")), 1);
    Step(3);
    EXPECT_TRUE(pOut->m_Loads.empty());
    EXPECT_EQ(m_pStation->m_listTransportInstructions.size(), 2u);

    CGLBox* pA = Box("A");
    ASSERT_EQ(m_pStation->AddBox(pA), 1);
    Step();
    ASSERT_EQ(pOut->m_Loads.size(), 1u);
    EXPECT_EQ(pOut->m_Loads[0], pA->GetName());
    ASSERT_EQ(m_pStation->m_listTransportInstructions.size(), 1u);
    EXPECT_EQ(m_pStation->m_listTransportInstructions[0], pOther);
    Step(2);
    EXPECT_EQ(pOut->m_Loads.size(), 1u);
    RemoveNamedConnectionPair("JobRequestConnect2", m_pStation, pOut);
}

// A container's return request (kind 5) goes out in the first step after its last item came
// back, however many steps it waited, and only once.
TEST_F(KariokiTest, AReturnContainerAsksOnceItsLastItemIsBack)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    m_pStation->m_bJobRequestKind[5] = 1;
    m_pStation->m_listJobRequestTargets[5] = {"0"};
    auto* pContainer = dynamic_cast<CGLPallet*>(m_doc.CreatePallet());
    pContainer->SetBarCode("C");
    for (const char* psz : {"I1", "I2"})
        ASSERT_EQ(pContainer->AddBox(Box(psz)), 1);
    ASSERT_EQ(m_pStation->AddBox(pContainer), 1);
    Step(3);
    EXPECT_TRUE(pJ->m_Loads.empty()); // both items are still to come back

    ASSERT_EQ(m_pStation->AddBoxAt(Box("I1"), ""), 1);
    Step(3);
    EXPECT_TRUE(pJ->m_Loads.empty());
    ASSERT_EQ(m_pStation->AddBoxAt(Box("I2"), ""), 1);
    Step();
    ASSERT_EQ(pJ->m_Loads.size(), 1u);
    EXPECT_EQ(pJ->m_Loads[0], pContainer->GetName());
    Step(3);
    EXPECT_EQ(pJ->m_Loads.size(), 1u);
    RemoveNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
}

// A check-out with ship level 1 asks for every item of the load, otherwise for the load
// itself; one instruction is handled per step. Every request
// names the station as requester, carries no location, kind 1 and priority 0; the kinds' requests
// carry the station's group, the check-out's none.
TEST_F(KariokiTest, CheckOutAsksForTheLoadOrItsItemsAndRequestsCarryNoLocation)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    CRequestSink* pOut = Sink(&kManagerClass, "OUT");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    AddNamedConnectionPair("JobRequestConnect2", m_pStation, pOut);
    m_pStation->SetJobRequestGrp("G1");
    m_pStation->m_bJobRequestKind[0] = 1;
    m_pStation->m_listJobRequestTargets[0] = {"0"};
    CGLBoxOfCarton* pHolder = Carton("H", 2);
    CGLBox* pItem1 = Box("I1");
    CGLBox* pItem2 = Box("I2");
    pHolder->GetWorkList() = {pItem1, pItem2};
    ASSERT_EQ(m_pStation->AddBox(pHolder), 1);
    Step();
    const std::string strStation = m_pStation->GetName();
    ASSERT_EQ(pJ->m_Records, std::vector<std::string>{strStation + "||1|0|G1"});

    for (const int nShipLevel : {1, 0})
    {
        auto* pMessage = new CMessage;
        pMessage->SetCommand("CHECKOUT_PALLET");
        pMessage->SetStringParam("Barcode", "H");
        pMessage->SetIntParam("m_nShipLevel", nShipLevel);
        m_pStation->ReceiveTransportInstruction(pMessage);
    }
    Step();
    EXPECT_EQ(pOut->m_Loads, (std::vector<std::string>{pItem1->GetName(), pItem2->GetName()}));
    Step();
    EXPECT_EQ(pOut->m_Loads,
              (std::vector<std::string>{pItem1->GetName(), pItem2->GetName(), pHolder->GetName()}));
    EXPECT_EQ(pOut->m_Records, std::vector<std::string>(3, strStation + "||1|0|"));
    EXPECT_TRUE(m_pStation->m_listTransportInstructions.empty());
    pHolder->GetWorkList().clear();
}

// The return summary walks the loads from the head and stops at the first that cannot ask: a
// head load whose return request already went out ends it with nothing counted or sent, though
// the load behind it would ask.
TEST_F(KariokiTest, TheReturnSummaryEndsAtTheFirstLoadThatCannotAsk)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    m_pStation->m_bJobRequestKind[5] = 1;
    m_pStation->m_listJobRequestTargets[5] = {"0"};
    m_pStation->SetRearrange(0);
    m_pStation->m_tableJobRequests.AddJobRequestType("A", 64);
    ASSERT_EQ(m_pStation->AddBox(Box("A")), 1);
    ASSERT_EQ(m_pStation->AddBox(Carton("B", 3)), 1);
    std::string strText;
    EXPECT_EQ(m_pStation->CheckoutReturnContainers(strText, "", "", "", ""), "0,0,0,,");
    EXPECT_EQ(strText, "0,0,0,,");
    EXPECT_TRUE(pJ->m_Loads.empty());
    RemoveNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
}

// A check-out still waiting for its load is saved with the model: the station read back asks for
// the load's items once the load is there.
TEST_F(KariokiTest, AWaitingCheckOutIsSavedAndServedAfterReading)
{
    auto* pMessage = new CMessage;
    pMessage->SetCommand("CHECKOUT_PALLET");
    pMessage->SetStringParam("Barcode", "H");
    pMessage->SetIntParam("m_nShipLevel", 1);
    m_pStation->ReceiveTransportInstruction(pMessage);
    const auto bytes = WriteRecordBytes(m_pStation);
    CArchive in(bytes);
    std::unique_ptr<CGLKarioki> pRead = ReadStation(in);
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->m_listTransportInstructions.size(), 1u);

    CRequestSink* pOut = Sink(&kManagerClass, "OUT");
    AddNamedConnectionPair("JobRequestConnect2", pRead.get(), pOut);
    CGLBoxOfCarton* pHolder = Carton("H", 2);
    CGLBox* pItem = Box("I1");
    pHolder->GetWorkList() = {pItem};
    ASSERT_EQ(pRead->AddBox(pHolder), 1);
    pRead->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(pOut->m_Loads, std::vector<std::string>{pItem->GetName()});
    EXPECT_TRUE(pRead->m_listTransportInstructions.empty());
    pHolder->GetWorkList().clear();
    RemoveNamedConnectionPair("JobRequestConnect2", pRead.get(), pOut);
    pRead->TakeLoad(pHolder);
}

TEST_F(KariokiTest, OrdersAreAcceptedByTheirLocationCode)
{
    m_pStation->SetWorkArea("A1");
    m_pStation->SetWorkType("B2");
    m_pStation->m_strOrderKey = "C3";
    struct
    {
        const char* pszPath;
        int nAccepted;
    } const aCases[] = {
        {"C:\\orders\\E9A1B2C3", 1},
        {"E9nnB2C3", 1},
        {"E9A1B2C4", 0},
        {"E9A1B2C", 0},
        {"E999A1B2C3X", 0},
        {"X9A1B2C3", 0},
        // A path made native ends its folder with "/".
        {"/orders/E9A1B2C3", 1},
        {"/orders/E9A1B2C4", 0},
        {"E999A1B2C3", 1},
        // The code is the file's title: an extension is no part of it, a dot in the folder
        // none of the name.
        {"C:\\orders\\E9A1B2C3.csv", 1},
        {"C:\\orders\\E9A1B2C4.csv", 0},
        {"C:\\orders\\E9A1B2C.csv", 0},
        {".\\orders.2027\\E9A1B2C3", 1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszPath);
        m_pStation->m_strCurrentOrder.clear();
        EXPECT_EQ(m_pStation->AcceptOrder("BATCH", c.pszPath), c.nAccepted);
    }
    // A station whose texts are empty takes any area, work type and order key.
    {
        CGLKarioki open(0.0f, 0.0f, 0.0f, "OPEN", 9999, &m_doc);
        EXPECT_EQ(open.AcceptOrder("ANY", "E9ZZYYXX"), 1);
    }
    m_pStation->m_strCurrentOrder = "E9A1B2C3";
    EXPECT_EQ(m_pStation->AcceptOrder("BATCH2", "E9A1B2C3"), 0);
    EXPECT_EQ(m_pStation->m_listPendingOrders.size(), 1u);
    EXPECT_EQ(m_pStation->m_listBatchIDs, (std::vector<std::string>{"BATCH"}));
    std::string strText;
    EXPECT_EQ(m_pStation->CheckoutReturnContainers(strText, "", "", "", ""), "0,0,0,,");

    // Finishing the current order takes the next one, and the batch operator named as
    // ControlConnect1 hears that its file started.
    auto* pOperator = new CGLBatchOperator;
    pOperator->m_strName = "BATCH_OP";
    m_doc.AddElement(pOperator, true);
    AddNamedConnectionPair("ControlConnect1", m_pStation, pOperator);
    pOperator->AddBatchRecord("C:\\orders\\E7A1B2C3", "");
    m_pStation->m_listPendingOrders = {"C:\\orders\\E7A1B2C3"};
    ASSERT_EQ(pOperator->GetStatus(0), 1);
    m_pStation->FinishOrder("OTHER");
    EXPECT_EQ(pOperator->GetStatus(0), 1);
    m_pStation->FinishOrder("E9A1B2C3");
    EXPECT_EQ(m_pStation->m_strCurrentOrder, "C:\\orders\\E7A1B2C3");
    EXPECT_TRUE(m_pStation->HasBatchID("7"));
    EXPECT_EQ(pOperator->GetStatus(0), 2);
}

// The order handed on takes its batch from its own file name, wherever its folder stands: a
// relative folder (".\orders") or one with a dot in its name reads as any other.
TEST_F(KariokiTest, AnOrderHandedOnKeepsTheBatchOfItsFileNameInAnyFolder)
{
    for (const char* pszFolder : {".\\orders\\", "C:\\data.2027\\", "./orders/", ""})
    {
        SCOPED_TRACE(pszFolder);
        m_pStation->m_strCurrentOrder.clear();
        m_pStation->m_listBatchIDs.clear();
        const std::string strFirst = std::string(pszFolder) + "E1A1B2C3";
        const std::string strNext = std::string(pszFolder) + "E42A1B2C3";
        ASSERT_EQ(m_pStation->AcceptOrder("1", strFirst), 1);
        ASSERT_EQ(m_pStation->AcceptOrder("42", strNext), 0); // waits behind the first
        m_pStation->FinishOrder(strFirst);
        EXPECT_EQ(m_pStation->m_strCurrentOrder, strNext);
        EXPECT_EQ(m_pStation->m_listBatchIDs, (std::vector<std::string>{"1", "42"}));
    }
}

// ---- Sorting table and type defaults ----

TEST_F(KariokiTest, SortingTableFromItsFileAndTheMessageForAMissingOne)
{
    CTempFolder folder;
    struct
    {
        const char* pszText;
        std::map<std::string, std::string> expected;
    } const aCases[] = {
        {"A01,SHOP1\r\nA02,SHOP2,x\r\nA01,SHOP3\r\n", {{"A01", "SHOP3"}, {"A02", "SHOP2"}}},
        {"A01,SHOP1\n\nA02,SHOP2\n", {{"A01", "SHOP1"}}},
        {" A01 , SHOP 1 ,x\n,SHOP2\n", {{" A01 ", " SHOP 1 "}, {"", "SHOP2"}}}, // blanks kept
        {"\x83\x41,\x93\x8c\n", {{"\xe3\x82\xa2", "\xe6\x9d\xb1"}}},            // CP932 decoded
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszText);
        m_pStation->LoadRunData();
        EXPECT_TRUE(m_pStation->m_mapDestinations.empty());
        m_pStation->GetDataFileName("", folder.Write("table.csv", c.pszText));
        EXPECT_EQ(m_pStation->m_mapDestinations, c.expected);
    }
    std::string strDestination;
    EXPECT_EQ(m_pStation->LookupDestination("\xe3\x82\xa2", strDestination), 1);
    EXPECT_EQ(strDestination, "\xe6\x9d\xb1");
    int bFound = 1;
    std::string strCode;
    EXPECT_EQ(m_pStation->FindContainerForSortingCode("\xe3\x82\xa2", strCode, &bFound), 1);
    EXPECT_EQ(bFound, 0);

    // A missing file: message 440 with the name as its argument (a "%s" in it stays text).
    CScopedMessageRecorder messages;
    const std::string strMissing = folder.Write("x", "") + "_missing_%s.csv";
    m_pStation->GetDataFileName("", strMissing);
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_TRUE(messages.Contains("不能打开" + strMissing + " 文件"));
    EXPECT_EQ(m_pStation->m_mapDestinations.size(), 1u);

    // Finishing another order than the current one changes nothing.
    m_pStation->m_strCurrentOrder = "E9A1B2C3";
    m_pStation->m_listPendingOrders = {"E9A1B2C4"};
    m_pStation->FinishOrder("E9OTHER1");
    EXPECT_EQ(m_pStation->m_strCurrentOrder, "E9A1B2C3");
    EXPECT_EQ(m_pStation->m_listPendingOrders.size(), 1u);
    m_pStation->FinishOrder("E9A1B2C3");
    EXPECT_EQ(m_pStation->m_strCurrentOrder, "E9A1B2C4");
    EXPECT_TRUE(m_pStation->m_listPendingOrders.empty());
}

// A second table file read into the station adds its codes and replaces the destinations of the
// codes it names again; the codes it does not name keep theirs.
TEST_F(KariokiTest, ASecondSortingTableAddsToTheFirst)
{
    CTempFolder folder;
    m_pStation->GetDataFileName("", folder.Write("first.csv", "A01,SHOP1\nA02,SHOP2\n"));
    m_pStation->GetDataFileName("", folder.Write("second.csv", "A02,SHOP5\nB01,SHOP6\n"));
    EXPECT_EQ(
        m_pStation->m_mapDestinations,
        (std::map<std::string, std::string>{{"A01", "SHOP1"}, {"A02", "SHOP5"}, {"B01", "SHOP6"}}));
}

// The indicator shows its text on the 3-D text boards named as ControlConnect1 and makes the
// elements named as ControlConnect2 visible; clearing it (also by the run reset) shows eight
// blanks and hides them. Other connected elements are left alone.
TEST_F(KariokiTest, TheIndicatorShowsOnItsBoardsAndLampsAndTheRunResetClearsIt)
{
    auto* pBoard = new CGL3DText;
    pBoard->m_strName = "BOARD";
    pBoard->SetDocument(&m_doc);
    m_doc.AddElement(pBoard, true);
    pBoard->SetText("OLD");
    CGLBox* pLamp = Box("LAMP");
    CGLBox* pNotABoard = Box("PLAIN");
    AddNamedConnectionPair("ControlConnect1", m_pStation, pBoard);
    AddNamedConnectionPair("ControlConnect1", m_pStation, pNotABoard);
    AddNamedConnectionPair("ControlConnect2", m_pStation, pLamp);
    pLamp->SetVisible(0);
    pNotABoard->SetVisible(1);

    EXPECT_FALSE(m_pStation->HasIndicatorText());
    m_pStation->SetIndicatorText("R1");
    EXPECT_TRUE(m_pStation->HasIndicatorText());
    EXPECT_EQ(pBoard->GetText(), "R1");
    EXPECT_NE(pLamp->IsVisible(), 0);
    m_pStation->ClearIndicator();
    EXPECT_FALSE(m_pStation->HasIndicatorText());
    EXPECT_EQ(pBoard->GetText(), "        ");
    EXPECT_EQ(pLamp->IsVisible(), 0);

    m_pStation->SetIndicatorText("R2");
    ASSERT_EQ(m_pStation->ResetForRun(), 1);
    EXPECT_FALSE(m_pStation->HasIndicatorText());
    EXPECT_EQ(pBoard->GetText(), "        ");
    EXPECT_EQ(pLamp->IsVisible(), 0);
    EXPECT_NE(pNotABoard->IsVisible(), 0);

    // A station without connections only forgets its text.
    CGLKarioki alone(0.0f, 0.0f, 0.0f, "ALONE", 9998, &m_doc);
    alone.SetIndicatorText("R3");
    alone.ClearIndicator();
    EXPECT_FALSE(alone.HasIndicatorText());
}

// The sorting table outlives a run reset; the reset-file command on the selected station empties
// it and names the default file again, reading nothing.
TEST_F(KariokiTest, TheResetFileCommandEmptiesTheSortingTableARunResetKeepsIt)
{
    CTempFolder folder;
    const std::string strTable = folder.Write("table.csv", "A01,SHOP1\n");
    m_pStation->GetDataFileName("", strTable);
    m_pStation->ResetForRun();
    EXPECT_EQ(m_pStation->m_mapDestinations,
              (std::map<std::string, std::string>{{"A01", "SHOP1"}}));
    EXPECT_EQ(m_pStation->GetDataFile(), strTable);
    m_doc.SelectElement(m_pStation);
    m_doc.SetModifiedFlag(false);
    ASSERT_TRUE(m_doc.OnCreationCommand(33685));
    EXPECT_TRUE(m_pStation->m_mapDestinations.empty());
    EXPECT_EQ(m_pStation->GetDataFile(), ".\\shiwake_karioki1.csv");
    EXPECT_TRUE(m_doc.IsModified()) << "the saved table is gone: the model is to be saved";
    m_doc.SetModifiedFlag(false);
    ASSERT_TRUE(m_doc.OnCreationCommand(33685));
    EXPECT_FALSE(m_doc.IsModified()) << "a station already reset is not changed again";
}

TEST_F(KariokiTest, ASortingTableThatCannotBeOpenedIsToldAndKeepsTheTable)
{
    // Root reads every file whatever its permissions: there is no file it cannot open.
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as root, a file without read permission still opens";
    CTempFolder folder;
    m_pStation->GetDataFileName("", folder.Write("table.csv", "A01,SHOP1\n"));
    const std::string strLocked = folder.Write("locked.csv", "A02,SHOP2\n");
    std::filesystem::permissions(strLocked, std::filesystem::perms::none);
    CScopedMessageRecorder messages;
    m_pStation->GetDataFileName("", strLocked);
    std::filesystem::permissions(strLocked, std::filesystem::perms::owner_all);
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_TRUE(messages.Contains("不能打开" + strLocked + " 文件"));
    EXPECT_EQ(m_pStation->m_mapDestinations,
              (std::map<std::string, std::string>{{"A01", "SHOP1"}}));
}

// A line without a comma ends the reading with a trace of its number and the file; a file that
// cannot be read whole is traced as a read error. Either way the table keeps what it held.
TEST(CGLKariokiTable, AnIllegalLineOrAReadErrorIsTracedAndTheTableKeepsItsEntries)
{
    CTempFolder folder;
    CTestDocServices doc;
    CGLKarioki station;
    station.SetDocument(&doc);
    const std::string strTable =
        folder.Write("table.csv", "A01,SHOP1\r\nNO COMMA\r\nA02,SHOP2\r\n");
    station.GetDataFileName("", strTable);
    EXPECT_EQ(station.m_mapDestinations, (std::map<std::string, std::string>{{"A01", "SHOP1"}}));
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, " Illegal format at line 2 in " + strTable);
    EXPECT_EQ(doc.m_Trace[0].m_nSeverity * 10 + doc.m_Trace[0].m_nKind, 22);
    EXPECT_EQ(doc.m_Trace[0].m_pElement, &station);

    doc.m_Trace.clear();
    const std::string strLarge = folder.Write("large.csv", "");
    std::filesystem::resize_file(strLarge, (std::uintmax_t{64} << 20) + 1); // sparse
    CScopedMessageRecorder messages;
    station.GetDataFileName("", strLarge);
    EXPECT_EQ(messages.GetCount(), 0u);
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, strLarge + " file read error occurred.");
    EXPECT_EQ(doc.m_Trace[0].m_nSeverity * 10 + doc.m_Trace[0].m_nKind, 17);
    EXPECT_EQ(station.m_mapDestinations, (std::map<std::string, std::string>{{"A01", "SHOP1"}}));
}

TEST(CGLKariokiDefaults, MissingProfileGetsEveryKeyOfItsSection)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    std::filesystem::remove(strProfile);
    SetProfileFileName(strProfile);
    {
        CGLKarioki station;
        station.SetColor1(0.5f, 1.0f, 0.0f);
        station.ExchangeProfileDefaults(1);
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    for (const char* psz :
         {"[Karioki]", "Limit=FALSE", "EnableBatchID=FALSE", "AutoIDSet=FALSE", "Length=3.000000",
          "Height=1.000000", "Width=6.000000", "ChildLength=0.400000", "ChildHeight=0.200000",
          "ChildWidth=0.400000", "XGap=0.020000", "ZGap=0.020000", "YGap=0.000000",
          "Color_1_Red=127", "Color_1_Green=255", "Color_1_Blue=0", "Color_2_Red=255",
          "HoseiOfDestination=TRUE"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;
    // The keys follow one another in the section's own order.
    std::size_t nAt = 0;
    for (const char* psz :
         {"Limit=", "EnableBatchID=", "AutoIDSet=", "Length=", "Height=", "Width=", "ChildLength=",
          "ChildHeight=", "ChildWidth=", "XGap=", "ZGap=", "YGap=", "Color_1_Red=",
          "Color_1_Green=", "Color_1_Blue=", "Color_2_Red=", "Color_2_Green=", "Color_2_Blue=",
          "HoseiOfDestination="})
    {
        const std::size_t nKey = strText.find(std::string("\n") + psz, nAt);
        ASSERT_NE(nKey, std::string::npos) << psz << " after the key before it";
        nAt = nKey + 1;
    }
    file.close();
    folder.Write("qoremu.ini", "[Karioki]\nLength=5.0\nLimit=TRUE\n");
    {
        CGLKarioki station;
        EXPECT_FLOAT_EQ(station.GetLength(), 5.0f);
        EXPECT_EQ(station.GetLimit(), 1);
        EXPECT_FLOAT_EQ(station.m_fAreaMaxX, 5.0f - 5.0f / 30.0f);
    }
    SetProfileFileName("");
}

// A section that lacks keys fills them in: a new station keeps its own values for them and the
// file holds them afterwards, while the keys that are there set the station.
TEST(CGLKariokiDefaults, KeysMissingFromTheSectionAreWrittenAndKeepTheStationsValues)
{
    CTempFolder folder;
    const std::string strProfile =
        folder.Write("qoremu.ini", "[Karioki]\nWidth=4.5\nColor_2_Red=51\nXGap=0.1\n");
    SetProfileFileName(strProfile);
    {
        CGLKarioki station;
        EXPECT_EQ(station.GetLimit(), 0);
        EXPECT_FLOAT_EQ(station.GetLength(), 3.0f);
        EXPECT_FLOAT_EQ(station.GetWidth(), 4.5f);
        EXPECT_FLOAT_EQ(station.GetXGap(), 0.1f);
        EXPECT_NEAR(station.GetColor2R(), 0.2f, 1e-6);
        EXPECT_FLOAT_EQ(station.GetColor2G(), 1.0f);
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    for (const char* psz :
         {"Limit=FALSE", "Length=3.000000", "Width=4.5", "Color_2_Red=51", "Color_2_Green=255",
          "XGap=0.1", "YGap=0.000000", "HoseiOfDestination=TRUE"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;
    SetProfileFileName("");
}

// The creation command places a station at the clicked point with the section's type defaults,
// or with Ctrl held with its own; the area and the grid cover the plate it gets either way, and
// its shelf points stand where it was placed before any view has drawn it.
TEST(CGLKariokiDefaults, TheCreationCommandPlacesAStationWithItsTypeDefaultsUnlessCtrlIsHeld)
{
    CTempFolder folder;
    SetProfileFileName(
        folder.Write("qoremu.ini", "[Karioki]\nLength=4.5\nWidth=3.0\nXGap=0.1\nLimit=TRUE\n"));
    struct
    {
        bool bCtrl;
        float fLength, fWidth, fXGap;
        int nLimit;
    } const aCases[] = {{false, 4.5f, 3.0f, 0.1f, 1}, {true, 3.0f, 6.0f, 0.02f, 0}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.bCtrl ? "Ctrl held" : "Ctrl not held");
        const bool bCtrl = c.bCtrl;
        SetCtrlKeyStateProvider([bCtrl] { return bCtrl; });
        CQoremuDoc doc;
        doc.SetFixedPlacePoint(true, 4.0, 0.0, -2.0);
        ASSERT_TRUE(doc.OnCreationCommand(33262));
        doc.ExecutePlacement();
        SetCtrlKeyStateProvider({});
        ASSERT_EQ(doc.GetElementCount(), 1u);
        auto* p = dynamic_cast<CGLKarioki*>(doc.GetElements().front());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetName().rfind("KARIOKI_", 0), 0u);
        EXPECT_TRUE(doc.IsInPostStepList(p));

        EXPECT_FLOAT_EQ(p->GetLength(), c.fLength);
        EXPECT_FLOAT_EQ(p->GetWidth(), c.fWidth);
        EXPECT_FLOAT_EQ(p->GetHeight(), 1.0f);
        EXPECT_FLOAT_EQ(p->GetXGap(), c.fXGap);
        EXPECT_FLOAT_EQ(p->GetYGap(), 0.0f);
        EXPECT_FLOAT_EQ(p->GetZGap(), 0.02f);
        EXPECT_EQ(p->GetLimit(), c.nLimit);
        EXPECT_EQ(p->m_arrange.m_bHeightLimit, c.nLimit);
        const float aColours[] = {p->GetColor1R(), p->GetColor1G(), p->GetColor1B(),
                                  p->GetColor2R(), p->GetColor2G(), p->GetColor2B()};
        const float aExpected[] = {0.1f, 0.6f, 0.5f, 1.0f, 1.0f, 1.0f};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(aColours[i], aExpected[i], 1e-6) << "colour value " << i;
        EXPECT_FLOAT_EQ(p->GetChildLength(), 0.4f);
        EXPECT_FLOAT_EQ(p->GetChildWidth(), 0.4f);
        EXPECT_FLOAT_EQ(p->GetChildHeight(), 0.2f);
        EXPECT_EQ(p->GetHoseiOfDestination(), 1);
        EXPECT_EQ(p->GetRearrange(), 1);
        EXPECT_EQ(p->GetDataFile(), ".\\shiwake_karioki1.csv");
        EXPECT_EQ(p->GetAreaMode(), 0);
        // The placing area lies a thirtieth of the plate in from its edges.
        const float aArea[] = {p->m_fAreaMinX, p->m_fAreaMinY, p->m_fAreaMinZ,
                               p->m_fAreaMaxX, p->m_fAreaMaxY, p->m_fAreaMaxZ};
        const float aAreaExpected[] = {
            c.fLength / 30.0f,          0.0f, c.fWidth / 30.0f, c.fLength - c.fLength / 30.0f, 1.0f,
            c.fWidth - c.fWidth / 30.0f};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(aArea[i], aAreaExpected[i], 1e-6) << "area value " << i;

        double x = 0, h = 0, y = 0;
        p->GetShelfPoint(0, 0, 0, &x, &h, &y);
        EXPECT_NEAR(x, 4.0, 1e-5);
        EXPECT_NEAR(h, 0.0, 1e-5);
        EXPECT_NEAR(y, -2.0, 1e-5);
        p->GetShelfPoint(0.5, 2, 1, &x, &h, &y);
        EXPECT_NEAR(x, 4.5, 1e-5);
        EXPECT_NEAR(h, 2.0, 1e-5);
        EXPECT_NEAR(y, -1.0, 1e-5);

        // The first load goes to the grid's start corner on the plate it got, the second beside
        // it with the gap it got.
        CGLBox* aBoxes[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            aBoxes[i] = new CGLBox(0, 0, 0, "BOX_" + std::to_string(i), "A", 900 + i, 0.4f, 0.2f,
                                   0.4f, 1, 0, 0, nullptr);
            aBoxes[i]->SetDocument(&doc);
            doc.AddElement(aBoxes[i], true);
            ASSERT_EQ(p->AddBox(aBoxes[i]), 1);
        }
        EXPECT_NEAR(aBoxes[0]->GetLocalX(), -c.fLength / 2 + c.fLength / 30 + 0.2f, 1e-4);
        EXPECT_NEAR(aBoxes[0]->m_fPositionY, -c.fWidth / 2 + c.fWidth / 30 + 0.2f, 1e-4);
        EXPECT_NEAR(aBoxes[1]->GetLocalX() - aBoxes[0]->GetLocalX(), 0.4f + c.fXGap, 1e-4);
        EXPECT_NEAR(aBoxes[1]->m_fPositionY, aBoxes[0]->m_fPositionY, 1e-4);
        doc.CloseDocument();
    }
    SetProfileFileName("");
}

// ---- Taking off by product and by location ----

TEST_F(KariokiTest, CartonPiecesAreTakenWholeOrNotAtAll)
{
    struct
    {
        int nWanted;
        int bSingle;
        int nTaken;
        std::vector<int> left; // pieces of the cartons left on the station, head first
        bool bFirstIsAnswer;   // the first carton itself is handed out
    } const aCases[] = {
        {5, 0, 5, {2}, true},     // 3 + 2 of the 4: a carton of 2 stays
        {7, 0, 7, {}, true},      // both whole
        {8, 0, 0, {3, 4}, false}, // short: nothing is touched
        {2, 0, 2, {1, 4}, false}, // a new carton of 2 split off the first
        {5, 1, 3, {4}, true},     // single: the first carton alone, whole
        {2, 1, 2, {1, 4}, false}, // single: split off the first
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.nWanted) + (c.bSingle != 0 ? " single" : ""));
        m_pStation->RemoveAllLoads();
        CGLBoxOfCarton* p3 = Carton("C3", 3);
        CGLBoxOfCarton* p4 = Carton("C4", 4);
        for (CGLBoxOfCarton* p : {p3, p4})
            p->SetProductCode("P1 ");
        m_pStation->AddBox(p3);
        m_pStation->AddBox(p4);
        int nTaken = -1;
        CGLElement* pResult =
            m_pStation->TakeCartonPieces("P1  ", "", c.nWanted, c.bSingle, &nTaken);
        EXPECT_EQ(nTaken, c.nTaken);
        EXPECT_EQ(pResult != nullptr, c.nTaken > 0);
        if (pResult != nullptr)
        {
            auto* pCarton = static_cast<CGLBoxOfCarton*>(pResult);
            EXPECT_EQ(pCarton->GetQuantity(), c.nTaken);
            EXPECT_EQ(pCarton == p3, c.bFirstIsAnswer);
            EXPECT_EQ(pCarton->GetProductCode(), "P1 ");
            EXPECT_EQ(std::count(m_pStation->GetWorkList().begin(), m_pStation->GetWorkList().end(),
                                 pResult),
                      0);
        }
        std::vector<int> left;
        for (CGLElement* p : m_pStation->GetWorkList())
            left.push_back(static_cast<CGLBoxOfCarton*>(p)->GetQuantity());
        EXPECT_EQ(left, c.left);
    }
}

// A pick of pieces from the station (the element operation a worker's pick-up asks a device):
// a carton the need takes whole leaves the station as it is, a larger one gives up a new carton
// of the pieces, and the first carton taken carries them all while the others leave the model.
TEST_F(KariokiTest, PiecesTakenFromTheStationTakeWholeCartonsAsTheyAre)
{
    struct
    {
        int nWanted;
        bool bFirstIsAnswer;   // the first carton itself is handed out
        std::vector<int> left; // pieces of the cartons left on the station, head first
        bool bSecondKept;      // the second carton is still in the model
    } const aCases[] = {
        {3, true, {4}, true},     // the first whole
        {5, true, {2}, true},     // the first whole and 2 split off the second
        {7, true, {}, false},     // both whole: the second's pieces go with the first
        {2, false, {1, 4}, true}, // split off the first
        {9, true, {}, false},     // short: all there is
    };
    // The product master makes the carton of the pieces split off.
    auto* pMaster = dynamic_cast<CProductMasterDB*>(m_doc.GetRecord().m_pProductMasterDB.get());
    ASSERT_NE(pMaster, nullptr);
    auto* pProduct = new CProductMaster;
    for (CProductMaster::CLevel& level : pProduct->m_Levels)
    {
        level.m_nPieces = 1;
        level.m_fLength = level.m_fWidth = level.m_fHeight = 0.2f;
    }
    pMaster->m_Products.SetAt("P1", pProduct);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nWanted);
        m_pStation->RemoveAllLoads();
        CGLBoxOfCarton* pOther = Carton("OTHER", 6);
        pOther->SetProductCode("P2");
        CGLBoxOfCarton* p3 = Carton("C3", 3);
        CGLBoxOfCarton* p4 = Carton("C4", 4);
        for (CGLBoxOfCarton* p : {p3, p4})
            p->SetProductCode("P1");
        for (CGLBoxOfCarton* p : {pOther, p3, p4})
            m_pStation->AddBox(p);
        const std::string strSecond = p4->GetName();
        CGLElement* pAsStation = m_pStation;
        int nTaken = -1;
        auto* pResult = dynamic_cast<CGLBoxOfCarton*>(
            pAsStation->SplitOffCarton("P1", "", 0, c.nWanted, nTaken));
        ASSERT_NE(pResult, nullptr);
        EXPECT_EQ(nTaken, std::min(c.nWanted, 7));
        EXPECT_EQ(pResult->GetQuantity(), nTaken);
        EXPECT_EQ(pResult == p3, c.bFirstIsAnswer);
        EXPECT_EQ(pResult->GetParentDevice(), nullptr);
        std::vector<int> left;
        for (CGLElement* p : m_pStation->GetWorkList())
            if (p != pOther)
                left.push_back(static_cast<CGLBoxOfCarton*>(p)->GetQuantity());
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(pOther->GetQuantity(), 6);
        EXPECT_EQ(m_doc.FindElement(strSecond) != nullptr, c.bSecondKept);
    }
    m_pStation->RemoveAllLoads();
    int nTaken = -1;
    EXPECT_EQ(static_cast<CGLElement*>(m_pStation)->SplitOffCarton("P1", "", 0, 3, nTaken),
              nullptr);
    EXPECT_EQ(nTaken, 0);
}

// Whole cartons of a product are merged into the first; the merged carton stays on the
// station for the caller to take, and is not handed out when the pieces fall short. The product
// code is compared as given: "P1 " is not "P1".
TEST_F(KariokiTest, CartonsOfAProductAreMergedIntoTheFirst)
{
    struct
    {
        int nWanted;
        int nTaken;            // also the pieces of the carton handed out
        std::vector<int> left; // pieces of the cartons on the station, head first
    } const aCases[] = {
        {3, 3, {3, 4}}, // the first carton alone is enough
        {5, 7, {7}},    // both merged
        {10, 0, {7}},   // short: none handed out, one carton holds all their pieces
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nWanted);
        m_pStation->RemoveAllLoads();
        CGLBoxOfCarton* p3 = Carton("C3", 3);
        CGLBoxOfCarton* p4 = Carton("C4", 4);
        for (CGLBoxOfCarton* p : {p3, p4})
            p->SetProductCode("P1");
        m_pStation->AddBox(p3);
        m_pStation->AddBox(p4);
        m_pStation->AddBox(Box("OTHER"));
        int nTaken = -1;
        CGLElement* pResult = m_pStation->TakeCartonsOfProduct("P1 ", "", c.nWanted, &nTaken);
        EXPECT_EQ(nTaken, 0);
        EXPECT_EQ(pResult, nullptr);
        pResult = m_pStation->TakeCartonsOfProduct("P1", "", c.nWanted, &nTaken);
        EXPECT_EQ(nTaken, c.nTaken);
        EXPECT_EQ(pResult, c.nTaken > 0 ? p3 : nullptr);
        std::vector<int> left;
        for (CGLElement* p : m_pStation->GetWorkList())
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
                left.push_back(pCarton->GetQuantity());
        EXPECT_EQ(left, c.left);
    }
}

TEST_F(KariokiTest, ALoadByLocationTextIsHandedOutOnceWithAMask)
{
    m_pStation->AddBox(Box("A"));
    const std::string strText = m_pStation->GetName() + ",A";
    // Asked as any element is asked for the load at a location: the bank, bay and level given
    // with the text play no part.
    CGLElement& station = *m_pStation;
    EXPECT_EQ(station.FindCellObject("OTHER,A", 0, 0, 0, 0), nullptr);
    CGLElement* pFirst = station.FindCellObject(strText, 1, 2, 3, 1);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(station.FindCellObject(strText, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(station.FindCellObject(strText, 0, 0, 0, 0), pFirst);
    // The claim is the mark word's bit 1, the one a worker's lock or a crane's reservation sets
    // and the other look-ups pass over; the load is claimed, not held in place.
    EXPECT_EQ(pFirst->GetFlagWord(0) & 1u, 1u);
    EXPECT_EQ(pFirst->GetLinkWord(), 0);
    CGLBox* pLocked = Box("L");
    pLocked->SetFlagWord(0, pLocked->GetFlagWord(0) | 1u);
    ASSERT_EQ(m_pStation->AddBox(pLocked), 1);
    EXPECT_EQ(station.FindCellObject(m_pStation->GetName() + ",L", 0, 0, 0, 1), nullptr);
    ASSERT_EQ(m_pStation->TakeLoad(pLocked), 1);
    CElementList taken;
    EXPECT_EQ(m_pStation->TakeLoadsByDestination("", "", taken), 1);
    EXPECT_EQ(taken, (CElementList{pFirst}));
    EXPECT_EQ(Loads(), 0);
    // With Rearrange off the loads taken by destination leave placeholders only while another
    // load stays; once none stays, none of them is kept.
    m_pStation->SetRearrange(0);
    for (const char* pszCode : {"S1", "S2", "K"})
    {
        CGLBox* p = Box(pszCode);
        p->m_strDestination = pszCode[0] == 'S' ? "SHOP" : "KEEP";
        ASSERT_EQ(m_pStation->AddBox(p), 1);
    }
    taken.clear();
    EXPECT_EQ(m_pStation->TakeLoadsByDestination("SHOP", "", taken), 2);
    EXPECT_EQ(m_pStation->GetWorkList().size(), 3u);
    EXPECT_EQ(m_pStation->m_nReservedCount, 2);
    EXPECT_EQ(m_pStation->TakeLoadsByDestination("KEEP", "", taken), 1);
    EXPECT_TRUE(m_pStation->GetWorkList().empty());
    EXPECT_EQ(m_pStation->m_nReservedCount, 0);
}

// A take by destination matches the destination and the destination barcode the pick commands
// set, each only when it is given; the loads go out in the station's order.
TEST_F(KariokiTest, ATakeByDestinationMatchesTheDestinationBarcodeToo)
{
    struct SCase
    {
        const char* pszDestination;
        const char* pszDestBarCode;
        std::vector<std::string> taken; // barcodes of the loads handed out
    };
    const SCase aCases[] = {
        {"SHOP", "X", {"A"}}, {"", "X", {"A", "C"}},     {"SHOP", "", {"A", "B"}},
        {"SHOP", "Z", {}},    {"", "", {"A", "B", "C"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszDestination) + "/" + c.pszDestBarCode);
        m_pStation->RemoveAllLoads();
        for (const char* psz : {"A:SHOP:X", "B:SHOP:Y", "C:KEEP:X"})
        {
            const std::string str = psz;
            CGLBox* p = Box(str.substr(0, 1));
            p->m_strDestination = str.substr(2, 4);
            p->SetDestBarCode(str.substr(7));
            ASSERT_EQ(m_pStation->AddBox(p), 1);
        }
        CElementList out;
        EXPECT_EQ(m_pStation->TakeLoadsByDestination(c.pszDestination, c.pszDestBarCode, out),
                  static_cast<int>(c.taken.size()));
        std::vector<std::string> codes;
        for (CGLElement* p : out)
            codes.push_back(p->m_strBarCode);
        EXPECT_EQ(codes, c.taken);
        EXPECT_EQ(Loads(), 3 - static_cast<int>(c.taken.size()));
    }
}

// Containers on the station by name: pallets answer 0 (full) or 6, pallets of loose goods 4
// (full) or 3, anything else 7; the offer for a delivery prefers a started container that is not
// full and falls back to the first empty one.
TEST_F(KariokiTest, ContainerStatesAndTheContainerOfferedForADelivery)
{
    const auto Put = [](CGLElement* pOn, CGLElement* pLoad)
    {
        pOn->GetWorkList().push_back(pLoad);
        pLoad->SetParentDevice(pOn);
    };
    // A pallet loaded through its own AddBox, which closes it by its count or its area.
    const auto Pallet = [&](const char* pszName, int nMax, int nLoads, bool bLimit = false)
    {
        auto* p = new CGLPallet(0, 0, 0, pszName, 0, &m_doc, nullptr);
        m_doc.AddElement(p, true);
        p->SetMaxCount(nMax);
        if (bLimit)
        {
            p->SetSize(0.45f, 0.45f, 0.25f);
            p->SetLimit(1);
        }
        for (int i = 0; i < nLoads; ++i)
            EXPECT_EQ(p->AddBox(Box("X")), 1) << pszName;
        return p;
    };
    const auto Loose = [&](const char* pszName, bool bClosed, int nLoads)
    {
        auto* p = new CGLPalletOfBara(0, 0, 0, pszName, 0, &m_doc, nullptr);
        m_doc.AddElement(p, true);
        p->SetClosed(bClosed);
        for (int i = 0; i < nLoads; ++i)
            Put(p, Box("X"));
        return p;
    };
    CGLBox* pPlain = Box("PLAIN");
    pPlain->m_strName = "BOXED";
    // Held in this order; a dummy box named like a full pallet stands first.
    CDummyBox* pDummy = m_pStation->NewDummy(0.4f, 0.4f, 0.2f, 0, 0, 0);
    pDummy->m_strName = "PF";
    const std::vector<CGLElement*> loads = {pDummy,
                                            Pallet("PF", 1, 1),
                                            Pallet("PL", 0, 1, true),
                                            Pallet("PO", 2, 1),
                                            Loose("LF", true, 1),
                                            Loose("LE", false, 0),
                                            Loose("LO", false, 1),
                                            pPlain};
    for (CGLElement* p : loads)
        Put(m_pStation, p);
    const struct
    {
        const char* pszName;
        int nState;
    } states[] = {{"PF", 0}, {"PL", 0}, {"PO", 6}, {"LF", 4}, {"LE", 3}, {"BOXED", 7}, {"NONE", 7}};
    for (const auto& c : states)
        EXPECT_EQ(m_pStation->GetContainerStateByName(c.pszName), c.nState) << c.pszName;

    const auto Offered = [&](int nMode, const char* pszName) -> std::string
    {
        CGLElement* p = m_pStation->FindContainerForDelivery(nMode, pszName);
        return p != nullptr ? p->m_strName : "-";
    };
    const struct
    {
        int nMode;
        const char* pszName;
        const char* pszOffered;
    } offers[] = {
        {0, "", "LE"}, // the first load holding nothing (dummies are passed over)
        {1, "LO", "LO"}, {1, "NONE", "-"}, {2, "", "PO"}, {3, "", "-"},
    };
    for (const auto& c : offers)
        EXPECT_EQ(Offered(c.nMode, c.pszName), c.pszOffered) << c.nMode << c.pszName;
    // No started container with room left: the first empty one.
    for (const char* psz : {"PO", "LO"})
        m_pStation->GetWorkList().erase(
            std::find_if(m_pStation->GetWorkList().begin(), m_pStation->GetWorkList().end(),
                         [psz](CGLElement* p) { return p->m_strName == psz; }));
    EXPECT_EQ(Offered(2, ""), "LE");
}

// A load put into a held container goes into the container of the barcode given, or the first
// that takes it when none is given; a full container passes it on to the next one, and with no
// container to take it the load stays off the station.
TEST_F(KariokiTest, ALoadPutIntoAHeldContainerGoesToTheOneThatTakesIt)
{
    const auto Pallet = [&](const char* pszCode, int nMax)
    {
        auto* p = new CGLPallet(0, 0, 0, std::string("PALLET_") + pszCode, 0, &m_doc, nullptr);
        m_doc.AddElement(p, true);
        p->SetBarCode(pszCode);
        p->SetSize(0.4f, 0.4f, 0.1f);
        p->SetMaxCount(nMax);
        EXPECT_EQ(m_pStation->AddBox(p), 1) << pszCode;
        return p;
    };
    CGLPallet* pFirst = Pallet("C1", 1);
    CGLPallet* pSecond = Pallet("C2", 0);
    const auto Held = [](CGLElement* p) { return p->GetWorkList().size(); };

    CGLBox* pA = Box("A");
    ASSERT_EQ(m_pStation->AddBoxAt(pA, ""), 1);
    EXPECT_EQ(pA->GetParentDevice(), pFirst);
    // The first container is full now: an unnamed container is the next one that takes it.
    CGLBox* pB = Box("B");
    ASSERT_EQ(m_pStation->AddBoxAt(pB, ""), 1);
    EXPECT_EQ(pB->GetParentDevice(), pSecond);
    CGLBox* pC = Box("C");
    ASSERT_EQ(m_pStation->AddBoxAt(pC, "C2"), 1);
    EXPECT_EQ(pC->GetParentDevice(), pSecond);
    // A full container named, or a barcode no container has.
    for (const char* pszContainer : {"C1", "NONE"})
    {
        CGLBox* pD = Box("D");
        EXPECT_EQ(m_pStation->AddBoxAt(pD, pszContainer), 0) << pszContainer;
        EXPECT_EQ(pD->GetParentDevice(), nullptr) << pszContainer;
    }
    EXPECT_EQ(Held(pFirst), 1u);
    EXPECT_EQ(Held(pSecond), 2u);
    EXPECT_EQ(Loads(), 2); // the containers only
}

// Re-placing stops at the first dummy box that no longer fits: it and the ones after it are
// released rather than left in no list.
TEST_F(KariokiTest, RearrangingReleasesTheDummiesThatNoLongerFit)
{
    m_pStation->SetLimit(1);
    m_pStation->SetStationLength(1.0f);
    m_pStation->SetStationWidth(1.0f);
    m_pStation->SetStationHeight(0.25f);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(m_pStation->ReserveSpot(nullptr, 0, 0, 0, 0, 0), 1) << i;
    ASSERT_EQ(m_pStation->CountMarkedDummyBoxes(), 4);
    m_pStation->SetStationLength(0.5f); // room for two now
    EXPECT_EQ(m_pStation->RearrangeLoads(1), 0);
    EXPECT_EQ(m_pStation->GetWorkList().size(), 2u);
    EXPECT_EQ(m_pStation->CountMarkedDummyBoxes(), 2);
    EXPECT_EQ(m_pStation->m_nReservedCount, 0);
    EXPECT_NE(m_pStation->m_pSpareDummy, nullptr); // one released box is kept for reuse
}

// A served request counts as a return only for a target registered for that load; an unknown
// sender creates no entry.
TEST_F(KariokiTest, ReturnsCountOnlyForRegisteredTargets)
{
    CRequestSink* pJ = Sink(&kManagerClass, "J");
    CRequestSink* pOther = Sink(&kManagerClass, "OTHER");
    AddNamedConnectionPair("JobRequestConnect1", m_pStation, pJ);
    m_pStation->m_bJobRequestKind[0] = 1;
    m_pStation->m_listJobRequestTargets[0] = {"0"};
    m_pStation->m_bReturnRequest[0] = 1;
    CGLBox* pA = Box("A");
    m_pStation->AddBox(pA);
    Step();
    ASSERT_EQ(pJ->m_Loads.size(), 1u);
    EXPECT_EQ(m_pStation->m_tableOriconReturn2.IsAllReturned("A"), 0);
    CMessage message;
    message.SetSenderName(pA->GetName());
    m_pStation->RegisterReturnBySender(pOther, &message);
    EXPECT_EQ(m_pStation->m_tableOriconReturn2.IsAllReturned("A"), 0);
    CMessage stranger;
    stranger.SetSenderName("NOBODY");
    m_pStation->RegisterReturnBySender(pJ, &stranger);
    EXPECT_EQ(m_pStation->m_tableOriconReturn2.IsAllReturned("A"), 0);
    m_pStation->RegisterReturnBySender(pJ, &message);
    EXPECT_EQ(m_pStation->m_tableOriconReturn2.IsAllReturned("A"), 1);
    EXPECT_TRUE(m_pStation->m_tableOriconReturn2.FindOwnerKey("OTHER").empty());
    // The load's job manager counted it down through the job's load name as well.
    CJobInfo job;
    job.m_strLoadName = pA->GetName();
    m_pStation->CountDownJobLoad(pJ, &job);
    EXPECT_EQ(m_pStation->m_tableOriconReturn2.IsAllReturned("A"), 1);
}

// ---- Pick points, counts by route and pieces out of folding containers ----

TEST_F(KariokiTest, PickPointsByKeyReturnAndHolderAndTheStationsOwnWithoutLoads)
{
    m_pStation->SetStationLength(2.0f);
    m_pStation->m_fInputGap = m_pStation->m_fOutputGap = 0.5f;
    CGLKarioki::SPickPoints own, empty;
    m_pStation->GetPickPointsByKey("", empty);
    m_pStation->GetInputPointByDummy("", &own.afInput[0], &own.afInput[1], &own.afInput[2],
                                     nullptr);
    EXPECT_FLOAT_EQ(empty.afInput[0], own.afInput[0]) << "no load: the station's own points";
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    CGLBox* pC = Box("C");
    for (CGLBox* p : {pA, pB, pC})
        ASSERT_EQ(m_pStation->AddBox(p), 1);
    CGLBox* pItem = Box("I");
    pItem->SetParentDevice(pB);
    struct SCase
    {
        int nInput;      // input direction
        float fInputU;   // u of the input stand point
        CGLBox* pExpect; // the load whose points answer
        int nQuery;      // 0 by empty key, 1 by key "B", 2 for return, 3 by holder
    };
    for (const SCase& c : {SCase{0, 1.5f, pA, 0}, SCase{1, -1.5f, pB, 1}, SCase{0, 1.5f, pC, 2},
                           SCase{0, 1.5f, pB, 3}})
    {
        m_pStation->SetInputDirection(c.nInput);
        CGLKarioki::SPickPoints points;
        if (c.nQuery == 0 || c.nQuery == 1)
            m_pStation->GetPickPointsByKey(c.nQuery == 0 ? "" : "B", points);
        else if (c.nQuery == 2)
        {
            std::string strKey;
            m_pStation->GetPickPointsForReturn(pItem, strKey, points);
            EXPECT_EQ(strKey, ""); // kind 5 off: the key stays empty
        }
        else
            m_pStation->GetPickPointsOfHolder(pItem, points);
        EXPECT_NEAR(points.afInput[0], c.fInputU, 1e-5) << c.nQuery;
        EXPECT_NEAR(points.afOutput[0], 1.5f, 1e-5) << c.nQuery;
        // The reach point is over the middle of the station, whatever the load's x.
        EXPECT_NEAR(points.afReach[0], 0.0f, 1e-5) << c.nQuery;
        EXPECT_NEAR(points.afReach[2], c.pExpect->GetPositionY(), 1e-5) << c.nQuery;
        EXPECT_NEAR(points.afReach[1], c.pExpect->GetPositionZ(), 1e-5) << c.nQuery;
    }
    // A spot reserved for load M but too short for it keeps M's label after M has come and got
    // a place of its own: a query by M's key answers where M lies, not the spot before it.
    m_pStation->SetRearrange(0); // the spot stays before M in the list
    CGLBox* pM = Box("M");
    ASSERT_EQ(m_pStation->ReserveSpot(pM, 1, 1, 0.2f, 1.0f, 0.2f), 1); // a row of its own
    ASSERT_EQ(m_pStation->AddBox(pM), 1);
    float mx = 0, mh = 0, my = 0;
    ASSERT_EQ(m_pStation->FindMarkedDummyPosition("M", &mx, &mh, &my), 1);
    ASSERT_GT(std::fabs(my - pM->GetPositionY()), 0.1f);
    CGLKarioki::SPickPoints reserved;
    m_pStation->GetPickPointsByKey("M", reserved);
    EXPECT_NEAR(reserved.afReach[2], pM->GetPositionY(), 1e-5);
    EXPECT_NEAR(reserved.afOutput[2], pM->GetPositionY(), 1e-5);
    EXPECT_NEAR(reserved.afReach[1], pM->GetPositionZ(), 1e-5);
    // A held load's own reach point and the points beside it.
    m_pStation->SetOutputDirection(1);
    float x = 0, h = 0, y = 0;
    ASSERT_TRUE(m_pStation->GetLoadReachPoint(pB, &x, &h, &y));
    EXPECT_NEAR(x, pB->GetPositionX(), 1e-5);
    EXPECT_NEAR(h, pB->GetPositionZ() + m_pStation->GetHeight() / 30.0f, 1e-5);
    ASSERT_TRUE(m_pStation->GetLoadOutputStandPoint(pB, &x, &h, &y));
    EXPECT_NEAR(x, pB->GetPositionX() - (pB->GetLength() + 0.5f), 1e-5);
    m_pStation->SetInputDirection(0);
    ASSERT_TRUE(m_pStation->GetLoadInputStandPoint(pB, &x, &h, &y));
    EXPECT_NEAR(x, pB->GetPositionX() + (pB->GetLength() + 0.5f), 1e-5);
    EXPECT_EQ(m_pStation->GetDimensionOffset(1, 0), 1.0f);
    EXPECT_EQ(m_pStation->GetDimensionOffset(2, 1), 100.0f);
    EXPECT_EQ(m_pStation->GetDimensionOffset(3, 1), -1.0f);
    EXPECT_EQ(m_pStation->GetDimensionOffset(2, 2), -1.0f) << "other flags: the element's";
    pItem->SetParentDevice(nullptr);
}

// A worker asking for the first load (an empty key) is sent to a load, not to a spot reserved
// for one still to come that stands before it in the list.
TEST_F(KariokiTest, PickPointsByAnEmptyKeyPassOverAReservedSpotToTheFirstLoad)
{
    m_pStation->SetRearrange(0);
    ASSERT_EQ(m_pStation->ReserveSpot(Box("M"), 1, 1, 0.4f, 1.0f, 0.2f), 1); // a row of its own
    CGLBox* pA = Box("A");
    ASSERT_EQ(m_pStation->AddBox(pA), 1);
    ASSERT_EQ(m_pStation->GetWorkList().size(), 2u);
    CGLElement* pSpot = m_pStation->GetWorkList().front();
    ASSERT_TRUE(pSpot->IsDummy());
    ASSERT_GT(std::fabs(pSpot->GetPositionY() - pA->GetPositionY()), 0.1f); // rows apart
    CGLKarioki::SPickPoints points;
    m_pStation->GetPickPointsByKey("", points);
    EXPECT_NEAR(points.afReach[2], pA->GetPositionY(), 1e-5);
    EXPECT_NEAR(points.afReach[1], pA->GetPositionZ(), 1e-5);
    EXPECT_NEAR(points.afInput[2], pA->GetPositionY(), 1e-5);
}

// A station without loads answers every three-point query with its own points: the ends of the
// station and its middle, all at the place a load of the child size would get.
TEST_F(KariokiTest, AStationWithoutLoadsAnswersItsOwnPointsToEveryThreePointQuery)
{
    m_pStation->SetStationLength(2.0f);
    m_pStation->m_fInputGap = m_pStation->m_fOutputGap = 0.5f;
    m_pStation->SetInputDirection(0);
    m_pStation->SetOutputDirection(1);
    m_pStation->m_bJobRequestKind[5] = 1;
    CGLBox* pElsewhere = Box("X");
    std::vector<CGLKarioki::SPickPoints> answers(5);
    m_pStation->GetPickPointsByKey("", answers[0]);
    std::string strKey;
    m_pStation->GetPickPointsForReturn(pElsewhere, strKey, answers[1]);
    m_pStation->GetPickPointsOfHolder(pElsewhere, answers[2]);
    m_pStation->GetProductPickPoints("HASUU_CASE", 0, "P1", answers[3]);
    m_pStation->GetProductPickPoints("FULL_CASE_ONLY", 1, "P1", answers[4]);
    float fx = 0, fh = 0, fy = 0;
    m_pStation->GetPlacePointForLoad(&fx, &fh, &fy, nullptr);
    for (std::size_t i = 0; i < answers.size(); ++i)
    {
        const CGLKarioki::SPickPoints& a = answers[i];
        EXPECT_NEAR(a.afInput[0], 1.5f, 1e-5) << i;
        EXPECT_NEAR(a.afOutput[0], -1.5f, 1e-5) << i;
        EXPECT_NEAR(a.afReach[0], 0.0f, 1e-5) << i;
        for (const float* pf : {a.afInput, a.afOutput, a.afReach})
        {
            EXPECT_NEAR(pf[1], fh, 1e-5) << i;
            EXPECT_NEAR(pf[2], fy, 1e-5) << i;
        }
    }
    EXPECT_GT(std::fabs(fy), 0.1f) << "the child-size spot lies off the station's middle line";
    EXPECT_EQ(Loads(), 0) << "asking places nothing";
}

// The queries by container take the second directions; an empty barcode names the return
// container holding the load when kind 5 is on; what matches nothing falls back.
TEST_F(KariokiTest, QueriesByContainerUseTheSecondDirectionsAndTheReturnTable)
{
    m_pStation->SetStationLength(2.0f);
    m_pStation->m_fInputGap = m_pStation->m_fOutputGap = 0.5f;
    m_pStation->SetInputDirection(0);
    m_pStation->SetOutputDirection(0);
    m_pStation->m_nInputDirection2 = m_pStation->m_nOutputDirection2 = 1;
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    for (CGLBox* p : {pA, pB})
        ASSERT_EQ(m_pStation->AddBox(p), 1);
    CGLBox* pItem = Box("I");
    m_pStation->m_tableOriconReturn.AddReturn("B", "I", 1);
    float ox = 0, oh = 0, oy = 0;
    m_pStation->GetShelfPoint(0.0, 0.0, 0.0, &ox, &oh, &oy);
    auto point = [](float x, float h, float y) { return std::vector<float>{x, h, y}; };
    const std::vector<float> atB = point(0.0f, pB->GetPositionZ(), pB->GetPositionY());
    float x = 0, h = 0, y = 0;
    struct SCase
    {
        int nQuery; // 0 input, 1 place, 2 output, 3 reach
        std::string strCode;
        int nKind5;
        std::vector<float> expect; // x is the station's u; h and y as given
    };
    float fx = 0, fh = 0, fy = 0;
    m_pStation->GetInputPointForLoad(&fx, &fh, &fy, pItem);
    const std::vector<float> inputFallback = point(fx, fh, fy);
    m_pStation->GetOutputStandPoint(&fx, &fh, &fy);
    const std::vector<float> outputFallback = point(fx, fh, fy);
    m_pStation->GetOutputReachPoint(&fx, &fh, &fy);
    const std::vector<float> reachFallback = point(fx, fh, fy);
    for (const SCase& c : {
             SCase{0, "B", 0, point(-1.5f, atB[1], atB[2])},
             SCase{0, "", 1, point(-1.5f, atB[1], atB[2])},
             SCase{0, "NONE", 1, inputFallback},
             SCase{1, "B", 0, atB},
             SCase{1, "", 1, atB},
             SCase{1, "NONE", 0, point(ox, oh, oy)},
             SCase{2, "B", 0, point(-1.5f, atB[1], atB[2])},
             SCase{2, "NONE", 0, outputFallback},
             SCase{3, "B", 0, atB},
             SCase{3, "NONE", 0, reachFallback},
         })
    {
        m_pStation->m_bJobRequestKind[5] = c.nKind5;
        if (c.nQuery == 0)
            m_pStation->GetInputPointByContainer("X", c.strCode, &x, &h, &y, pItem);
        else if (c.nQuery == 1)
            m_pStation->GetPlacePointByContainer("X", c.strCode, &x, &h, &y, pItem);
        else if (c.nQuery == 2)
            m_pStation->GetOutputPointByLoad2("X", c.strCode, &x, &h, &y);
        else
            m_pStation->GetReachPointByLoad2("X", c.strCode, &x, &h, &y);
        const std::vector<float> got = point(x, h, y);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.expect[i], 1e-5) << c.nQuery << " " << c.strCode << " " << i;
    }
}

TEST_F(KariokiTest, ProductOnLoadsOfARouteIsListedOnceAndLoadsAreReplacedInPlace)
{
    const auto Loose = [&](const char* pszCode, const char* pszRoute, int nPieces)
    {
        auto* p = new CGLPalletOfBara(0, 0, 0, std::string("PB_") + pszCode, 0, &m_doc, nullptr);
        m_doc.AddElement(p, true);
        p->SetBarCode(pszCode);
        p->SetRoute(pszRoute);
        CGLBoxOfCarton* pCarton = Carton("c", nPieces);
        pCarton->SetProductCode("P");
        EXPECT_NE(p->AddBox(pCarton), 0);
        EXPECT_EQ(m_pStation->AddBox(p), 1);
        return p;
    };
    Loose("L1", "R1", 4);
    CGLPalletOfBara* pClaimed = Loose("L2", "R1", 5);
    Loose("L3", "R2", 6);
    pClaimed->SetFlagWord(0, pClaimed->GetFlagWord(0) | 1u); // claimed, as a worker's lock does
    std::vector<std::string> list;
    EXPECT_EQ(m_pStation->CountProductAtDestination("P", "", "R1", list), 4);
    EXPECT_EQ(m_pStation->CountProductAtDestination("P", "", "R1", list), 4);
    EXPECT_EQ(list, std::vector<std::string>{m_pStation->m_strName + ",L1-00-00-00"});
    EXPECT_EQ(m_pStation->CountProductAtDestination("P", "ELSEWHERE", "R2", list), 0);

    // The new load takes the old one's place in the list and on the station.
    CGLElement* pOld = m_pStation->GetWorkList()[1];
    const float fX = pOld->GetPositionX(), fY = pOld->GetPositionY();
    CGLBox* pNew = Box("NEW");
    EXPECT_EQ(m_pStation->ReplaceLoad("NOBODY", pNew), 0);
    ASSERT_EQ(m_pStation->ReplaceLoad(pOld->m_strName, pNew), 1);
    EXPECT_EQ(m_pStation->GetWorkList()[1], pNew);
    EXPECT_EQ(pNew->m_pParentDevice, m_pStation);
    EXPECT_FLOAT_EQ(pNew->GetPositionX(), fX);
    EXPECT_FLOAT_EQ(pNew->GetPositionY(), fY);
}

TEST_F(KariokiTest, PiecesComeOutOfTheIncompleteContainerWithFewestFirst)
{
    std::vector<CGLOricon*> containers;
    for (int nPieces : {5, 3, 4})
    {
        auto* p = new CGLOricon(0, 0, 0, "ORICON_" + std::to_string(nPieces), 0, &m_doc, nullptr);
        m_doc.AddElement(p, true);
        CGLBoxOfCarton* pCarton = Carton("c", nPieces);
        pCarton->SetProductCode("P");
        ASSERT_NE(p->AddBox(pCarton), 0);
        ASSERT_EQ(m_pStation->AddBox(p), 1);
        containers.push_back(p);
    }
    int nCount = -1, nGot = -1;
    auto* pResult = dynamic_cast<CGLBoxOfCarton*>(
        m_pStation->TakePiecesFromContainers(0, "", "P", 6, &nCount, &nGot));
    ASSERT_NE(pResult, nullptr);
    EXPECT_EQ(nGot, 6);
    EXPECT_EQ(nCount, 0);
    EXPECT_EQ(pResult->GetQuantity(), 6);
    // 3 from the container of 3, then 3 of the 4.
    std::vector<int> left;
    for (CGLOricon* p : containers)
        left.push_back(p->CountProduct("P", ""));
    EXPECT_EQ(left, (std::vector<int>{5, 0, 1}));
    EXPECT_EQ(m_pStation->TakePiecesFromContainers(-1, "", "P", 6, &nCount, &nGot), nullptr);
    EXPECT_EQ(nGot, 0);
}

// A pickup of a product from the station's own folding containers (no source level, a kind
// other than full cases) is sent to the container holding the fewest pieces of it; a product
// no container holds gets the station's own points.
TEST_F(KariokiTest, ProductPickPointsAnswerTheContainerWithFewestPiecesOfTheProduct)
{
    m_pStation->SetStationLength(2.0f);
    m_pStation->m_fInputGap = m_pStation->m_fOutputGap = 0.5f;
    m_pStation->SetOutputDirection(1);
    std::vector<CGLOricon*> containers;
    float fAcross = -1.0f;
    for (int nPieces : {5, 3, 4})
    {
        auto* p = new CGLOricon(0, 0, 0, "ORICON_" + std::to_string(nPieces), 0, &m_doc, nullptr);
        m_doc.AddElement(p, true);
        CGLBoxOfCarton* pCarton = Carton("c", nPieces);
        pCarton->SetProductCode("P");
        ASSERT_NE(p->AddBox(pCarton), 0);
        ASSERT_EQ(m_pStation->AddBox(p), 1);
        p->SetPositionY(fAcross); // each at its own place across the station
        fAcross += 0.8f;
        containers.push_back(p);
    }
    CGLKarioki::SPickPoints points;
    m_pStation->GetProductPickPoints("HASUU_CASE", 0, "P", points);
    EXPECT_NEAR(points.afInput[0], 1.5f, 1e-5);
    EXPECT_NEAR(points.afOutput[0], -1.5f, 1e-5);
    for (const float* pf : {points.afInput, points.afOutput, points.afReach})
        EXPECT_NEAR(pf[2], containers[1]->GetPositionY(), 1e-5);

    float afOwn[3] = {};
    m_pStation->GetInputPointForLoad(&afOwn[0], &afOwn[1], &afOwn[2], nullptr);
    m_pStation->GetProductPickPoints("HASUU_CASE", 0, "Q", points);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(points.afInput[i], afOwn[i], 1e-5) << i;
}

TEST_F(KariokiTest, AShippingManagerOnControlConnect2AddsTheRouteAndTruckItems)
{
    const std::unique_ptr<CMemoryMenu> pMenu = LoadElementMenu(436);
    ASSERT_NE(pMenu, nullptr);
    ASSERT_NE(pMenu->GetSubMenu(2), nullptr);
    const int nBase = pMenu->GetSubMenu(2)->GetItemCount();
    CScopedMenuRecorder menus;
    m_pStation->ShowContextMenu();
    auto* pShipping = new CGLShippingMgr;
    m_doc.AddElement(pShipping, true);
    AddNamedConnectionPair("ControlConnect2", m_pStation, pShipping);
    m_pStation->ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 2u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetItemCount(), nBase);
    const CMemoryMenu& shown = *menus.GetTracked()[1].m_pMenu;
    ASSERT_EQ(shown.GetItemCount(), nBase + 2);
    EXPECT_EQ(shown.GetItemId(nBase), 33136u);
    EXPECT_EQ(shown.GetItemText(nBase), "为了表示路径信息的连接");
    EXPECT_EQ(shown.GetItemId(nBase + 1), 33137u);
    EXPECT_EQ(shown.GetItemText(nBase + 1), "为了显示卡车的连接");
}

// An in-track that schedules work for the station hears that the station has worked off its
// loads once nothing but placeholders is left, whether the station re-places its loads or keeps
// their places; a spot reserved for a load to come is still work.
TEST_F(KariokiTest, InTracksHearWhenOnlyPlaceholdersAreLeft)
{
    for (const int bRearrange : {0, 1})
    {
        SCOPED_TRACE(bRearrange);
        m_pStation->ResetForRun();
        m_pStation->SetRearrange(bRearrange);
        auto* pInTrack = new CGLInTrack;
        pInTrack->m_strName = "IN_TRACK_" + std::to_string(bRearrange);
        pInTrack->SetDocument(&m_doc);
        m_doc.AddElement(pInTrack, true);
        AddNamedConnectionPair("ControlConnect1", pInTrack, m_pStation);
        for (const char* psz : {"a.dat", "b.dat"})
            pInTrack->AddScheduleEntry(CDateTime(2026, 1, 5, 9, 0, 0), psz, m_pStation->GetName());
        auto states = [&]()
        {
            std::vector<int> out;
            if (const auto* p = pInTrack->GetEntries(m_pStation->GetName()))
                for (const auto& e : *p)
                    out.push_back(e->m_nNumber);
            return out;
        };
        ASSERT_EQ(states(), (std::vector<int>{0, 0}));
        ASSERT_EQ(m_pStation->AddBox(Box("A")), 1);
        ASSERT_EQ(m_pStation->AddBox(Box("B")), 1);
        ASSERT_EQ(m_pStation->ReserveSpot(nullptr, 0, 0, 0.0f, 0.0f, 0.0f), 1);
        CGLElement* pTaken = nullptr;
        ASSERT_EQ(m_pStation->TakeNextLoad(&pTaken), 1);
        EXPECT_EQ(states(), (std::vector<int>{0, 0})) << "one load is still held";
        ASSERT_EQ(m_pStation->TakeNextLoad(&pTaken), 1);
        EXPECT_EQ(states(), (std::vector<int>{2, 0})) << "a reserved spot holds no load";
        // A load reserved for by its barcode comes and goes: its marked box stays on the
        // station, and the station has still worked off its loads.
        CGLBox* pC = Box("C");
        ASSERT_EQ(m_pStation->ReserveSpot(pC, 0, 1, 0.0f, 0.0f, 0.0f), 1);
        ASSERT_EQ(m_pStation->AddBox(pC), 1);
        ASSERT_EQ(m_pStation->TakeNextLoad(&pTaken), 1);
        ASSERT_EQ(pTaken, pC);
        ASSERT_FALSE(m_pStation->GetWorkList().empty()) << "the marked boxes stay";
        EXPECT_EQ(states(), (std::vector<int>{2, 2}));
    }
}

// A load deleted from the model leaves the station as any taken load: with Rearrange off a
// placeholder of its size keeps its place (the only load too) and the in-tracks hear that the
// work is off; with Rearrange on the others close up. Either way one more worker is asked for.
TEST_F(KariokiTest, ADeletedLoadLeavesItsPlaceholderOrClosesTheRow)
{
    struct SCase
    {
        int bRearrange;
        int nLoads;        // loads placed; the first is deleted
        std::size_t nLeft; // entries left in the list
        int nReserved;     // m_nReservedCount afterwards
        bool bHeard;       // the in-track moved on
    };
    for (const SCase& c : {SCase{0, 1, 1, 1, true}, SCase{0, 2, 2, 1, false},
                           SCase{1, 2, 1, 0, false}, SCase{1, 1, 0, 0, true}})
    {
        SCOPED_TRACE(c.bRearrange * 10 + c.nLoads);
        m_pStation->ResetForRun();
        m_pStation->SetRearrange(c.bRearrange);
        m_pStation->SetMaxCountValue(2);
        auto* pInTrack = new CGLInTrack;
        pInTrack->m_strName = "IN_TRACK_" + std::to_string(c.bRearrange * 10 + c.nLoads);
        pInTrack->SetDocument(&m_doc);
        m_doc.AddElement(pInTrack, true);
        AddNamedConnectionPair("ControlConnect1", pInTrack, m_pStation);
        pInTrack->AddScheduleEntry(CDateTime(2026, 1, 5, 9, 0, 0), "a.dat", m_pStation->GetName());
        auto heard = [&]()
        {
            const auto* p = pInTrack->GetEntries(m_pStation->GetName());
            return p != nullptr && !p->empty() && p->front()->m_nNumber != 0;
        };
        // With Rearrange on both are of one size, so that the one left takes the other's place.
        CGLBox* pGone = c.bRearrange != 0 ? Box("G") : Box("G", 0.5f, 0.3f, 0.25f);
        ASSERT_EQ(m_pStation->AddBox(pGone), 1);
        CGLBox* pStays = nullptr;
        if (c.nLoads == 2)
        {
            pStays = Box("S");
            ASSERT_EQ(m_pStation->AddBox(pStays), 1);
        }
        const float afPlace[3] = {pGone->GetPositionX(), pGone->GetPositionZ(),
                                  pGone->GetPositionY()};
        m_pStation->m_nRequestedWorkers = 2;
        m_doc.RemoveElement(pGone, 1);
        const CElementList& list = m_pStation->GetWorkList();
        ASSERT_EQ(list.size(), c.nLeft);
        EXPECT_EQ(m_pStation->m_nReservedCount, c.nReserved);
        EXPECT_EQ(m_pStation->m_nRequestedWorkers, 1);
        EXPECT_EQ(heard(), c.bHeard);
        if (c.bRearrange == 0)
        {
            CGLElement* pHolder = list.front();
            ASSERT_TRUE(pHolder->IsDummy());
            EXPECT_FLOAT_EQ(pHolder->GetLength(), 0.5f);
            EXPECT_FLOAT_EQ(pHolder->GetWidth(), 0.3f);
            EXPECT_FLOAT_EQ(pHolder->GetHeight(), 0.25f);
            EXPECT_FLOAT_EQ(pHolder->GetPositionX(), afPlace[0]);
            EXPECT_FLOAT_EQ(pHolder->GetPositionZ(), afPlace[1]);
            EXPECT_FLOAT_EQ(pHolder->GetPositionY(), afPlace[2]);
            // Drawn in the placeholders' own blue.
            EXPECT_FLOAT_EQ(pHolder->GetColor1R(), 0.0f);
            EXPECT_FLOAT_EQ(pHolder->GetColor1G(), 0.0f);
            EXPECT_FLOAT_EQ(pHolder->GetColor1B(), 0.8f);
        }
        else if (pStays != nullptr)
        {
            // The load left behind moves up into the first place.
            EXPECT_EQ(list.front(), pStays);
            EXPECT_FLOAT_EQ(pStays->GetPositionX(), afPlace[0]);
            EXPECT_FLOAT_EQ(pStays->GetPositionY(), afPlace[2]);
        }
    }
}

// With return containers on, an empty key of the return query becomes the container the load
// belongs in, and the caller is handed that key with the container's points.
TEST_F(KariokiTest, TheReturnQueryHandsBackTheContainerItChose)
{
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    CGLBox* pC = Box("C");
    for (CGLBox* p : {pA, pB, pC})
        ASSERT_EQ(m_pStation->AddBox(p), 1);
    CGLBox* pItem = Box("I");
    m_pStation->m_tableOriconReturn.AddReturn("B", "I", 1);
    m_pStation->m_bJobRequestKind[5] = 1;
    std::string strKey;
    CGLKarioki::SPickPoints points;
    m_pStation->GetPickPointsForReturn(pItem, strKey, points);
    EXPECT_EQ(strKey, "B");
    EXPECT_NEAR(points.afReach[2], pB->GetPositionY(), 1e-5);
    EXPECT_NEAR(points.afReach[1], pB->GetPositionZ(), 1e-5);
    // A key given stays as given.
    strKey = "A";
    m_pStation->GetPickPointsForReturn(pItem, strKey, points);
    EXPECT_EQ(strKey, "A");
    EXPECT_NEAR(points.afReach[2], pA->GetPositionY(), 1e-5);
}

// With rearranging off, a load deleted from the station leaves a placeholder of its size; undoing
// the delete puts the load back where it stood, the placeholder no longer reserves a place and
// the station counts the load's volume again.
TEST_F(KariokiTest, UndoingADeletedLoadTakesBackThePlaceItsPlaceholderKept)
{
    m_pStation->SetRearrange(0);
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    m_pStation->AddBox(pA);
    m_pStation->AddBox(pB);
    const float fX = pA->GetPositionX();
    const float fVolume = m_pStation->m_fLoadVolume;
    m_doc.SelectElement(pA);
    m_doc.OnDelete();
    ASSERT_FALSE(m_doc.IsInElementList(pA));
    ASSERT_EQ(m_pStation->GetWorkList().size(), 2u);
    ASSERT_TRUE(m_pStation->GetWorkList().front()->IsDummy());
    ASSERT_EQ(m_pStation->m_nReservedCount, 1);
    ASSERT_TRUE(m_doc.Undo());
    ASSERT_EQ(m_pStation->GetWorkList().size(), 2u);
    EXPECT_EQ(m_pStation->GetWorkList().front(), pA);
    EXPECT_FLOAT_EQ(pA->GetPositionX(), fX);
    EXPECT_EQ(m_pStation->m_nReservedCount, 0);
    EXPECT_FLOAT_EQ(m_pStation->m_fLoadVolume, fVolume);
}

// Rearrange switched on while the station still holds what was placed with it off: a reservation
// re-places the station, and answers 1 only when its box is then held, 0 with the box not held
// and the boxes reserved before it kept. Each case ends with a reservation on a small station
// with Limit; 'a' adds a load, 'r' reserves a spot of the size given, 't' takes the next load,
// 'R' switches Rearrange on.
TEST_F(KariokiTest, AReservationReplacingTheStationAnswersByWhetherItsBoxIsHeld)
{
    struct Op
    {
        char c;
        float l, w;
    };
    struct Case
    {
        std::vector<Op> ops;
        int nAnswer; // of the last reservation
    };
    const std::vector<Case> cases = {
        // The new box no longer fits once the loads are placed again.
        {{{'a', 0.6f, 0.2f},
          {'a', 0.4f, 0.4f},
          {'r', 0.4f, 0.2f},
          {'t', 0, 0},
          {'R', 0, 0},
          {'r', 0.4f, 0.6f}},
         0},
        // The new box takes a taken load's place, ahead of the boxes reserved before it; once
        // they are placed again no room is left for it.
        {{{'a', 0.6f, 0.4f},
          {'r', 0.2f, 0.4f},
          {'r', 0.4f, 0.2f},
          {'r', 0.4f, 0.6f},
          {'t', 0, 0},
          {'R', 0, 0},
          {'r', 0.4f, 0.4f}},
         0},
        // A box that still fits is held.
        {{{'a', 0.6f, 0.2f},
          {'a', 0.4f, 0.4f},
          {'r', 0.4f, 0.2f},
          {'t', 0, 0},
          {'R', 0, 0},
          {'r', 0.2f, 0.2f}},
         1},
    };
    const auto Marked = [](const CElementList& list)
    {
        CElementList marked;
        for (CGLElement* p : list)
            if (p->IsDummy() && static_cast<CDummyBox*>(p)->GetCount() != 0)
                marked.push_back(p);
        std::sort(marked.begin(), marked.end());
        return marked;
    };
    for (std::size_t nCase = 0; nCase < cases.size(); ++nCase)
    {
        m_pStation->ResetForRun();
        m_pStation->SetRearrange(0);
        m_pStation->SetLimit(1);
        m_pStation->SetStationLength(1.2f);
        m_pStation->SetStationWidth(0.8f);
        m_pStation->SetStationHeight(0.25f);
        int nAnswer = -1;
        CElementList markedBefore; // the marked boxes held before the last operation
        for (const Op& op : cases[nCase].ops)
        {
            markedBefore = Marked(m_pStation->GetWorkList());
            if (op.c == 'a')
            {
                ASSERT_EQ(m_pStation->AddBox(Box("L", op.l, op.w, 0.2f)), 1) << nCase;
            }
            else if (op.c == 'r')
                nAnswer = m_pStation->ReserveSpot(nullptr, 1, 0, op.l, op.w, 0.2f);
            else if (op.c == 't')
            {
                ASSERT_EQ(m_pStation->TakeNextLoad(nullptr), 1) << nCase;
            }
            else
                m_pStation->SetRearrange(1);
        }
        const CElementList markedAfter = Marked(m_pStation->GetWorkList());
        EXPECT_EQ(nAnswer, cases[nCase].nAnswer) << nCase;
        // Every box reserved before is still held, and one more when the answer is 1.
        EXPECT_EQ(markedAfter.size(), markedBefore.size() + static_cast<std::size_t>(nAnswer))
            << nCase;
        EXPECT_TRUE(std::includes(markedAfter.begin(), markedAfter.end(), markedBefore.begin(),
                                  markedBefore.end()))
            << nCase;
        for (CGLElement* p : m_pStation->GetWorkList())
        {
            EXPECT_EQ(p->GetParentDevice(), m_pStation) << nCase;
            EXPECT_NE(p, m_pStation->m_pSpareDummy) << nCase;
        }
        EXPECT_EQ(m_pStation->m_nReservedCount, m_pStation->CountReservingDummies()) << nCase;
    }
}

namespace
{
// A station "KARIOKI_1" in the document and the job manager "JM_JOBS" it asks (its
// JobRequestConnect1), each of the request kinds given on, to target "0".
struct SStationAndJobs
{
    CGLKarioki* pStation;
    CGLJobManager* pJobs;
};
SStationAndJobs AddStationAskingJobs(CQoremuDoc& doc, std::initializer_list<int> kinds)
{
    auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, "KARIOKI_1", 1, &doc);
    doc.AddElement(pStation, true);
    auto* pJobs = new CGLJobManager;
    pJobs->m_strName = "JM_JOBS";
    pJobs->m_nId = 2;
    doc.AddElement(pJobs, true);
    AddNamedConnectionPair("JobRequestConnect1", pStation, pJobs);
    for (int k : kinds)
    {
        pStation->m_bJobRequestKind[k] = 1;
        pStation->m_listJobRequestTargets[k] = {"0"};
    }
    return {pStation, pJobs};
}
} // namespace

// A station saved after its first step goes on as the unsaved one: the loads it has asked for
// are not asked for again, and the workers it has asked for are not asked for again either; a
// load taken asks for one more worker in the next step.
TEST(KariokiSavedMidRun, ReopenedItAsksForNothingTwiceAndOneWorkerPerLoadTaken)
{
    for (bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "reopened" : "as it was");
        CQoremuDoc doc;
        auto [pStation, pJobs] = AddStationAskingJobs(doc, {0});
        auto* pWorkers = new CGLJobManager;
        pWorkers->m_strName = "JM_WORKERS";
        pWorkers->m_nId = 3;
        doc.AddElement(pWorkers, true);
        AddNamedConnectionPair("JobRequestConnect3", pStation, pWorkers);
        pStation->SetMaxCountValue(2);
        int nId = 10;
        for (const char* psz : {"A", "B"})
        {
            auto* p = new CGLBox(0, 0, 0, std::string("BOX_") + psz, psz, nId, 0.4f, 0.2f, 0.4f, 1,
                                 0, 0, nullptr);
            p->m_nId = nId++;
            p->SetDocument(&doc);
            p->SetBarCode(psz);
            doc.AddElement(p, true);
            ASSERT_EQ(pStation->AddBox(p), 1);
        }
        pStation->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pJobs->GetJobCount(), 2);
        ASSERT_EQ(pWorkers->GetJobCount(), 2);

        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pDoc = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pDoc, nullptr) << strError;
        auto* pOn = dynamic_cast<CGLKarioki*>(pDoc->FindElementByName("KARIOKI_1"));
        auto* pJobsOn = dynamic_cast<CGLJobManager*>(pDoc->FindElementByName("JM_JOBS"));
        auto* pWorkersOn = dynamic_cast<CGLJobManager*>(pDoc->FindElementByName("JM_WORKERS"));
        ASSERT_NE(pOn, nullptr);
        ASSERT_NE(pJobsOn, nullptr);
        ASSERT_NE(pWorkersOn, nullptr);
        ASSERT_EQ(pOn->GetWorkCount(), 2);
        pOn->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pJobsOn->GetJobCount(), 2);
        EXPECT_EQ(pWorkersOn->GetJobCount(), 2);
        CGLElement* pOut = nullptr;
        ASSERT_EQ(pOn->TakeNextLoad(&pOut), 1);
        pOn->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pJobsOn->GetJobCount(), 2);
        EXPECT_EQ(pWorkersOn->GetJobCount(), 3);
    }
}

// A load that holds something asks for kind 3 only; emptied, it asks for kind 2 once, unless
// that request is already recorded. A station saved between the two goes on as the unsaved one.
TEST(KariokiSavedMidRun, AnEmptiedLoadAsksForTheEmptyKindOnceAlsoWhenReopened)
{
    for (bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "reopened" : "as it was");
        CQoremuDoc doc;
        auto [pStation, pJobs] = AddStationAskingJobs(doc, {2, 3});
        // Pallet P holds a box; pallet Q too, and its empty-kind request is already recorded.
        std::vector<std::string> pallets;
        for (const char* psz : {"P", "Q"})
        {
            auto* pPallet = dynamic_cast<CGLPallet*>(doc.CreatePallet());
            ASSERT_NE(pPallet, nullptr);
            pPallet->SetBarCode(psz);
            auto* pBox = dynamic_cast<CGLBox*>(doc.CreateBox());
            ASSERT_NE(pBox, nullptr);
            ASSERT_EQ(pPallet->AddBox(pBox), 1);
            ASSERT_EQ(pStation->AddBox(pPallet), 1);
            pallets.push_back(pPallet->GetName());
        }
        pStation->m_tableJobRequests.AddJobRequestType("Q", 8);
        pStation->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pJobs->GetJobCount(), 2) << "kind 3 for each";

        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pDoc = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pDoc, nullptr) << strError;
        auto* pOn = dynamic_cast<CGLKarioki*>(pDoc->FindElementByName("KARIOKI_1"));
        auto* pJobsOn = dynamic_cast<CGLJobManager*>(pDoc->FindElementByName("JM_JOBS"));
        ASSERT_NE(pOn, nullptr);
        ASSERT_NE(pJobsOn, nullptr);
        pOn->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pJobsOn->GetJobCount(), 2);
        for (const std::string& strName : pallets)
        {
            auto* pPallet = dynamic_cast<CGLPallet*>(pDoc->FindElementByName(strName));
            ASSERT_NE(pPallet, nullptr) << strName;
            ASSERT_EQ(pPallet->GetParentDevice(), pOn) << strName;
            CGLElement* pBox = pPallet->TakeChildAt(0);
            ASSERT_NE(pBox, nullptr) << strName;
            pBox->SetParentLink(nullptr);
            pDoc->RemoveElementLater(pBox);
        }
        pOn->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pJobsOn->GetJobCount(), 3) << "kind 2 for P only";
        pOn->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pJobsOn->GetJobCount(), 3);
    }
}

// The follow-up request (kind 6) waits for every target of the first one (kind 0) to report
// back; a station saved while it waits goes on waiting, and asks once the report comes.
TEST(KariokiSavedMidRun, AFollowUpRequestWaitsForTheReportAlsoWhenReopened)
{
    for (bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "reopened" : "as it was");
        CQoremuDoc doc;
        auto [pStation, pJobs] = AddStationAskingJobs(doc, {0, 6});
        pStation->m_bReturnRequest[0] = 1;
        auto* pBox = dynamic_cast<CGLBox*>(doc.CreateBox());
        ASSERT_NE(pBox, nullptr);
        pBox->SetBarCode("A");
        ASSERT_EQ(pStation->AddBox(pBox), 1);
        pStation->TransferStep(0.1f, 0, nullptr);
        pStation->TransferStep(0.1f, 0, nullptr);
        ASSERT_EQ(pJobs->GetJobCount(), 1) << "kind 0 only";

        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pDoc = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pDoc, nullptr) << strError;
        auto* pOn = dynamic_cast<CGLKarioki*>(pDoc->FindElementByName("KARIOKI_1"));
        auto* pJobsOn = dynamic_cast<CGLJobManager*>(pDoc->FindElementByName("JM_JOBS"));
        ASSERT_NE(pOn, nullptr);
        ASSERT_NE(pJobsOn, nullptr);
        pOn->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pJobsOn->GetJobCount(), 1) << "the report is not in yet";
        pOn->RegisterReturn("A", "JM_JOBS");
        pOn->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pJobsOn->GetJobCount(), 2);
        pOn->TransferStep(0.1f, 0, nullptr);
        EXPECT_EQ(pJobsOn->GetJobCount(), 2);
    }
}

// An order waiting behind the one being served is saved with the station: finishing the current
// order on the reopened station hands the waiting one over, with its batch, and the batch
// operator hears that its file started.
TEST(KariokiSavedMidRun, AWaitingOrderIsHandedOverAlsoWhenReopened)
{
    for (bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "reopened" : "as it was");
        CQoremuDoc doc;
        auto* pStation = new CGLKarioki(0.0f, 0.0f, 0.0f, "KARIOKI_1", 1, &doc);
        doc.AddElement(pStation, true);
        auto* pOperator = new CGLBatchOperator;
        pOperator->m_strName = "BATCH_OP";
        pOperator->m_nId = 2;
        doc.AddElement(pOperator, true);
        AddNamedConnectionPair("ControlConnect1", pStation, pOperator);
        const std::string strFirst = "C:\\orders\\E1A1B2C3", strNext = "C:\\orders\\E42A1B2C3";
        pOperator->AddBatchRecord(strNext, "");
        ASSERT_EQ(pStation->AcceptOrder("1", strFirst), 1);
        ASSERT_EQ(pStation->AcceptOrder("42", strNext), 0);

        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pDoc = RunOnAsSavedOrNot(doc, opened, bReopen, strError);
        ASSERT_NE(pDoc, nullptr) << strError;
        auto* pOn = dynamic_cast<CGLKarioki*>(pDoc->FindElementByName("KARIOKI_1"));
        auto* pOperatorOn = dynamic_cast<CGLBatchOperator*>(pDoc->FindElementByName("BATCH_OP"));
        ASSERT_NE(pOn, nullptr);
        ASSERT_NE(pOperatorOn, nullptr);
        ASSERT_EQ(pOperatorOn->GetStatus(0), 1);
        pOn->FinishOrder("C:\\orders\\E9OTHER1");
        EXPECT_EQ(pOn->m_strCurrentOrder, strFirst);
        pOn->FinishOrder(strFirst);
        EXPECT_EQ(pOn->m_strCurrentOrder, strNext);
        EXPECT_TRUE(pOn->m_listPendingOrders.empty());
        EXPECT_TRUE(pOn->HasBatchID("42"));
        EXPECT_EQ(pOperatorOn->GetStatus(0), 2);
    }
}

// A station taken out of the model takes its loads with it: they leave it at once, no longer
// held, and leave the model once the document has finished its removals; the box keeping a spot
// goes with the station.
TEST_F(KariokiTest, AStationTakenOutOfTheModelTakesItsLoadsAlong)
{
    CGLBox* pA = Box("A");
    CGLBox* pB = Box("B");
    ASSERT_EQ(m_pStation->AddBox(pA), 1);
    ASSERT_EQ(m_pStation->AddBox(pB), 1);
    ASSERT_EQ(m_pStation->ReserveSpot(nullptr, 0, 0, 0, 0, 0), 1);
    const std::string strA = pA->GetName(), strB = pB->GetName();
    m_doc.RemoveElement(m_pStation, 1);
    m_pStation = nullptr;
    for (const std::string& strName : {strA, strB})
    {
        CGLElement* p = m_doc.FindElementByName(strName);
        ASSERT_NE(p, nullptr) << strName << ": still listed until the removals are done";
        EXPECT_EQ(p->GetParentDevice(), nullptr) << strName;
        EXPECT_TRUE(p->m_bQueuedForRemoval) << strName;
    }
    m_doc.DrainRemovalQueue();
    EXPECT_EQ(m_doc.FindElementByName(strA), nullptr);
    EXPECT_EQ(m_doc.FindElementByName(strB), nullptr);
}
