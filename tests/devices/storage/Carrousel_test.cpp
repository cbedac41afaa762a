#include "data/ParameterFile.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "devices/storage/StratumStatus.h"
#include "document/UndoCommands.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/AccelMotion.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/RecordBytes.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
constexpr float kPi = 3.14159265358979f;

// Writes the document's model to the file, as the save command does.
bool WriteCarrouselModel(CQoremuDoc& doc, const std::string& strPath)
{
    CArchive out;
    out.SetFilePath(strPath);
    doc.WriteModel(out);
    const std::vector<std::uint8_t>& bytes = out.GetBuffer();
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return file.good();
}

// A document with one default carrousel (20 bins of one cell, one stratum of four levels).
class CarrouselTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int nId = 0;
        const std::string strName = m_doc.NewElementName("ROTATE_RACK_", &nId);
        m_pCar = new CGLCarrousel(0.0f, 0.0f, 0.0f, strName, nId, &m_doc, nullptr);
        m_doc.AddElement(m_pCar, true);
        m_pSource = Box();
    }
    CGLBox* Box()
    {
        std::string strName;
        const int nId = m_doc.NewElementName("BOX_", strName);
        auto* p = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        return p;
    }
    // A box that arrives from somewhere, as a conveyor hands it over.
    CGLBox* Arriving()
    {
        CGLBox* p = Box();
        p->SetParentLink(m_pSource);
        return p;
    }
    // Puts a stratum's arrow where its track coordinate is u.
    void PointAt(CGLEditLocationArrow* pArrow, float u)
    {
        float x = 0, z = 0;
        m_pCar->GetTrackPoint(u, &x, &z, nullptr, nullptr);
        pArrow->SetLocalX(x);
        pArrow->SetLocalY(z);
        m_pCar->ArrangeLoads();
    }
    // Turns the stratum so that its first bin stands at u.
    void FirstBinAt(float u, int t = 1)
    {
        m_pCar->RotateStratum(u - m_pCar->GetBinPosition(1, t), t);
    }
    CQoremuDoc m_doc;
    CGLCarrousel* m_pCar = nullptr;
    CGLElement* m_pSource = nullptr;
};

// Writes a carrousel record with the rack's part of a real carrousel and the carrousel part the
// test gives.
class CCarrouselRecordWriter : public CGLCarrousel
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CGLCarrousel); }
    void Serialize(CArchive& ar) override
    {
        CGLRack::Serialize(ar);
        m_fields(ar);
    }
    std::function<void(CArchive&)> m_fields;
};

void WriteTrackHead(CArchive& ar, int nVersion, int nStrata, float fLoop)
{
    ar << static_cast<std::int32_t>(nVersion) << 0.05f << static_cast<std::int32_t>(nStrata)
       << static_cast<std::int32_t>(4) << 0.05f << 0.1f << static_cast<std::int32_t>(0)
       << static_cast<std::int32_t>(1) << static_cast<std::int32_t>(1);
    const float C = kPi * 1.8f;
    ar << (fLoop - C) / 2.0f << fLoop / 2.0f << fLoop - C / 2.0f << fLoop;
}
} // namespace

// ---- Structure and track ----

TEST_F(CarrouselTest, DefaultsGiveThePitchLoopAndRadius)
{
    EXPECT_FLOAT_EQ(m_pCar->GetBinPitch(), 1.25f);
    EXPECT_FLOAT_EQ(m_pCar->GetLoopLength(), 25.0f);
    EXPECT_NEAR(m_pCar->GetTrackRadius(), 0.9f, 1e-6);
    EXPECT_EQ(m_pCar->GetBayCount(), 20);
    EXPECT_EQ(m_pCar->GetLevelCount(), 4);
    EXPECT_EQ(m_pCar->GetCellCount(), 80);
    EXPECT_EQ(m_pCar->GetCsvCode(), 1);
    // The other settings a new carrousel starts with.
    EXPECT_FLOAT_EQ(m_pCar->GetStratumPartition(), 0.1f);
    EXPECT_FLOAT_EQ(m_pCar->GetSpeed(), 0.5f);
    EXPECT_EQ(m_pCar->GetRotationMode(), 0);
    EXPECT_EQ(m_pCar->GetArrow(), 0);
    EXPECT_EQ(m_pCar->GetAutoArrow(), 1);
    EXPECT_EQ(m_pCar->GetAccelMotion(), 1);
    EXPECT_FLOAT_EQ(m_pCar->GetHAcceleration(), 0.4f);
    EXPECT_EQ(m_pCar->GetReverseCellOrder(), 0);
    EXPECT_FLOAT_EQ(m_pCar->GetColor1R(), 0.2f);
    EXPECT_FLOAT_EQ(m_pCar->GetColor1G(), 0.4f);
    EXPECT_FLOAT_EQ(m_pCar->GetColor1B(), 0.8f);
    EXPECT_FLOAT_EQ(m_pCar->GetColor2R(), 0.5f);
    EXPECT_FLOAT_EQ(m_pCar->GetColor3B(), 0.6f);
    const float S = (25.0f - kPi * 1.8f) / 2.0f;
    EXPECT_NEAR(m_pCar->GetFirstStraightEnd(), S, 1e-5);
    EXPECT_NEAR(m_pCar->GetSecondStraightEnd(), 25.0f - kPi * 0.9f, 1e-5);
    EXPECT_NEAR(m_pCar->GetLength(), S + 4.0f, 1e-5);
    for (int s = 1; s <= 20; ++s)
        EXPECT_NEAR(m_pCar->GetBinPosition(s, 1), (s - 1) * 1.25f, 1e-5);
    // One state record, one motion and two arrows per stratum, the arrows listed.
    ASSERT_EQ(m_pCar->GetServedStratumCount(), 1);
    ASSERT_NE(m_pCar->GetInArrow(1), nullptr);
    ASSERT_NE(m_pCar->GetOutArrow(1), nullptr);
    EXPECT_TRUE(m_doc.IsInElementList(m_pCar->GetInArrow(1)));
    EXPECT_EQ(m_pCar->GetInArrow(1)->GetName().rfind("EDIT_IN_ARROW_", 0), 0u);
    EXPECT_EQ(m_pCar->GetOutArrow(1)->GetName().rfind("EDIT_OUT_ARROW_", 0), 0u);
    // A new arrow stands in the middle of the near curve, turned to 270 degrees.
    EXPECT_NEAR(m_pCar->GetInPoint(1), 25.0f - kPi * 0.9f / 2.0f, 1e-4);
    EXPECT_NEAR(m_pCar->GetInArrow(1)->GetLocalRotationZ(), 270.0f, 1e-3);
    EXPECT_NEAR(m_pCar->GetOutArrow(1)->GetPositionZ() - m_pCar->GetInArrow(1)->GetPositionZ(),
                m_pCar->GetOutArrow(1)->GetHeight(), 1e-6);
}

TEST_F(CarrouselTest, TrackPointsAndProjectionAgreeAroundTheLoop)
{
    for (bool bReverse : {false, true})
    {
        m_pCar->SetReverseCellOrder(bReverse ? 1 : 0);
        for (float u : {0.5f, 5.0f, 9.8f, 11.0f, 12.6f, 20.0f, 22.5f, 24.0f})
        {
            SCOPED_TRACE(testing::Message() << bReverse << " " << u);
            float x = 0, z = 0, nx = 0, nz = 0;
            m_pCar->GetTrackPoint(u, &x, &z, &nx, &nz);
            float fBack = 0, e = 0;
            m_pCar->ProjectOntoTrack(x, z, &fBack, &e);
            EXPECT_NEAR(fBack, u, 1e-3);
            EXPECT_NEAR(std::hypot(nx, nz), 1.0f, 1e-5);
        }
        // The first straight runs along x = cell depth, mirrored with the reversed order.
        float x = 0, z = 0;
        m_pCar->GetTrackPoint(1.0f, &x, &z, nullptr, nullptr);
        EXPECT_NEAR(x, bReverse ? 4.0f - 1.1f : 1.1f, 1e-5);
        EXPECT_NEAR(z, 3.0f, 1e-5);
    }
    // Bin coordinates keep their values when the order is reversed.
    EXPECT_NEAR(m_pCar->GetBinPosition(3, 1), 2.5f, 1e-6);
}

// The reversed order mirrors the whole track: each cell of a bin of two stands at the mirror
// image of its own place on the plain track (the bin's first cell stays its first).
TEST_F(CarrouselTest, AReversedTrackMirrorsEveryCellOfABin)
{
    m_pCar->SetSpanCellCount(2);
    m_pCar->Revalidate();
    ASSERT_EQ(m_pCar->GetBayCount(), 40);
    for (int nBay : {1, 2, 11, 12, 21, 22, 31, 32})
    {
        SCOPED_TRACE(nBay);
        float x = 0, h = 0, z = 0, xr = 0, hr = 0, zr = 0;
        m_pCar->SetReverseCellOrder(0);
        m_pCar->Revalidate();
        ASSERT_TRUE(m_pCar->GetCellPosition(1, nBay, 1, &x, &h, &z));
        m_pCar->SetReverseCellOrder(1);
        m_pCar->Revalidate();
        ASSERT_TRUE(m_pCar->GetCellPosition(1, nBay, 1, &xr, &hr, &zr));
        EXPECT_NEAR(xr, 4.0f - x, 1e-4);
        EXPECT_NEAR(zr, z, 1e-4);
        EXPECT_NEAR(hr, h, 1e-6);
    }
}

TEST_F(CarrouselTest, MovingAnArrowSnapsItsPointOntoTheTrack)
{
    CGLEditLocationArrow* pIn = m_pCar->GetInArrow(1);
    PointAt(pIn, 3.0f);
    pIn->MoveBy(-0.4f, 0.0f, 1.5f); // off the track and along the first straight
    EXPECT_NEAR(m_pCar->GetInPoint(1), 4.5f, 1e-3);
    EXPECT_NEAR(pIn->GetLocalRotationZ(), 0.0f, 1e-3);
    pIn->SetLocalX(3.5f); // beside the second straight
    m_pCar->ArrangeLoads();
    EXPECT_NEAR(m_pCar->GetInPoint(1), m_pCar->GetSecondStraightEnd() - 4.5f, 1e-3);
    EXPECT_NEAR(pIn->GetLocalRotationZ(), 180.0f, 1e-3);
    m_pCar->SetAutoArrow(0);
    pIn->SetLocalRotationZ(45.0f);
    m_pCar->ArrangeLoads();
    EXPECT_NEAR(pIn->GetLocalRotationZ(), 45.0f, 1e-6);
}

// The carrousel's arrows take no loads: one handed to an arrow is refused and stays with its
// sender, and the arrow answers its own length as its room.
TEST_F(CarrouselTest, ItsArrowsRefuseLoadsAndAnswerTheirOwnLengthAsRoom)
{
    for (CGLEditLocationArrow* pArrow : {m_pCar->GetInArrow(1), m_pCar->GetOutArrow(1)})
    {
        ASSERT_NE(pArrow, nullptr);
        CGLBox* pBox = Arriving();
        EXPECT_EQ(pArrow->AddBox(pBox), 0);
        EXPECT_EQ(pBox->GetParentDevice(), m_pSource);
        EXPECT_TRUE(m_pCar->GetWorkList().empty());
        EXPECT_FLOAT_EQ(pArrow->GetFreeRoom(m_pSource, pBox), pArrow->GetLength());
        EXPECT_FLOAT_EQ(pArrow->GetLength(), 0.8f);
    }
}

TEST_F(CarrouselTest, EditingSpanCountKeepsTheFirstBinAndRespacesTheOthers)
{
    FirstBinAt(2.0f);
    m_pCar->SetSpanCount(10);
    m_pCar->Revalidate();
    EXPECT_EQ(m_pCar->GetBayCount(), 10);
    EXPECT_FLOAT_EQ(m_pCar->GetLoopLength(), 12.5f);
    EXPECT_NEAR(m_pCar->GetBinPosition(1, 1), 2.0f, 1e-5);
    EXPECT_NEAR(m_pCar->GetBinPosition(2, 1), 3.25f, 1e-5);
    EXPECT_NEAR(m_pCar->GetBinPosition(10, 1), 2.0f + 9 * 1.25f - 12.5f, 1e-5);
    // Counts below one are raised to one.
    m_pCar->SetSpanCount(0);
    m_pCar->SetStratumLevelCount(-3);
    m_pCar->Revalidate();
    EXPECT_EQ(m_pCar->GetBayCount(), 1);
    EXPECT_EQ(m_pCar->GetLevelCount(), 1);
}

// An edit that makes the loop shorter than the first bin's place sends that bin round to where
// its place falls on the new loop; every bin keeps a coordinate on the loop, spaced by the pitch,
// through the edit and the next reset.
TEST_F(CarrouselTest, AnEditThatShortensTheLoopBehindTheFirstBinKeepsEveryBinOnTheLoop)
{
    struct SCase
    {
        const char* pszEdit;
        std::function<void(CGLCarrousel*)> edit;
        float fLoop, fFirst;
    };
    const std::vector<SCase> cases{
        {"SpanCount 10", [](CGLCarrousel* p) { p->SetSpanCount(10); }, 12.5f, 20.0f - 12.5f},
        {"SpanCount 4", [](CGLCarrousel* p) { p->SetSpanCount(4); }, 5.0f, 0.0f},
        {"cell Length 0.35", [](CGLCarrousel* p) { p->SetCellLength(0.35f); }, 10.0f, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszEdit);
        m_pCar->SetSpanCount(20);
        m_pCar->SetCellLength(1.1f);
        m_doc.RefreshAllElements();
        FirstBinAt(20.0f);
        c.edit(m_pCar);
        m_doc.RefreshAllElements();
        const float L = m_pCar->GetLoopLength();
        ASSERT_NEAR(L, c.fLoop, 1e-4);
        const float P = m_pCar->GetBinPitch();
        auto check = [&]()
        {
            const int n = m_pCar->GetSpanCount();
            EXPECT_NEAR(m_pCar->GetBinPosition(1, 1), c.fFirst, 1e-4);
            for (int s = 1; s <= n; ++s)
            {
                const float u = m_pCar->GetBinPosition(s, 1);
                EXPECT_GE(u, 0.0f) << "bin " << s;
                EXPECT_LT(u, L) << "bin " << s;
                const float fGap = std::fmod(u - m_pCar->GetBinPosition(1, 1) + 2.0f * L, L);
                const float fWant = std::fmod(static_cast<float>(s - 1) * P, L);
                EXPECT_NEAR(std::min(std::fabs(fGap - fWant), L - std::fabs(fGap - fWant)), 0.0f,
                            1e-3)
                    << "bin " << s;
            }
        };
        check();
        m_doc.OnSimulationReset();
        check();
    }
}

// The property of the element's list in the group the dialog shows it in.
CGLElementParamProperty* FindListedProperty(const CPropertyList& list, const std::string& strGroup,
                                            const std::string& strName)
{
    for (CGLElementParamProperty* p : list)
        if (p->IsPropertyGroup())
        {
            const CPropertyList& children =
                static_cast<CGLElementParamPropertyGroup*>(p)->GetChildren();
            if (p->GetName() == strGroup)
            {
                const int i = children.Find(strName);
                if (i >= 0)
                    return children.GetAt(i);
            }
            if (CGLElementParamProperty* q = FindListedProperty(children, strGroup, strName))
                return q;
        }
    return nullptr;
}

// A gap or a cell length typed so low that the bins would leave the track no length keeps the
// loop a length: the model saved after the edit opens again with the carrousel in it.
TEST_F(CarrouselTest, AnEditThatWouldLeaveNoLoopKeepsTheCarrouselInTheSavedModel)
{
    struct SCase
    {
        const char *pszGroup, *pszName, *pszText;
    };
    const std::string strPath = qpath::CreateTempFolder("carrousel") + "/NoLoop.emu";
    for (const SCase& c : std::vector<SCase>{{"Dimention", "SpanPartition", "-1.25"},
                                             {"Dimention", "SpanPartition", "-3"},
                                             {"Dimention-RackCell", "Length", "-1.1"}})
    {
        SCOPED_TRACE(std::string(c.pszName) + " " + c.pszText);
        m_pCar->SetSpanPartition(0.05f);
        m_pCar->SetCellLength(1.1f);
        m_doc.RefreshAllElements();
        CPropertyList list;
        m_pCar->GetStandardProperties(list);
        CGLElementParamProperty* pEdit = FindListedProperty(list, c.pszGroup, c.pszName);
        ASSERT_NE(pEdit, nullptr);
        pEdit->FromString(m_pCar, c.pszText, "");
        m_doc.RefreshAllElements();
        EXPECT_GT(m_pCar->GetBinPitch(), 0.0f);
        EXPECT_GT(m_pCar->GetLoopLength(), 0.0f);
        ASSERT_TRUE(WriteCarrouselModel(m_doc, strPath));
        CQoremuDoc again;
        ASSERT_TRUE(again.OnOpenDocument(strPath));
        EXPECT_FALSE(again.IsPartlyRead());
        auto* pCar = dynamic_cast<CGLCarrousel*>(again.FindElement(m_pCar->GetName()));
        ASSERT_NE(pCar, nullptr);
        EXPECT_FLOAT_EQ(pCar->GetLoopLength(), m_pCar->GetLoopLength());
        EXPECT_FLOAT_EQ(pCar->GetSpanPartition(), m_pCar->GetSpanPartition());
        for (int s = 1; s <= pCar->GetSpanCount(); ++s)
        {
            EXPECT_GE(pCar->GetBinPosition(s, 1), 0.0f) << "bin " << s;
            EXPECT_LT(pCar->GetBinPosition(s, 1), pCar->GetLoopLength()) << "bin " << s;
        }
    }
}

// Counts edited through the device-parameter file take effect when the file is loaded: the
// document's refresh lays the carrousel out anew from its first bin.
TEST_F(CarrouselTest, AParameterFileEditTakesEffectWhenTheFileIsLoaded)
{
    FirstBinAt(2.0f);
    m_pCar->SetSpanCount(10); // stored only
    EXPECT_EQ(m_pCar->GetBayCount(), 20);
    const std::string strPath = qpath::CreateTempFolder("carrousel") + "/DeviceParameter.xml";
    ASSERT_TRUE(SaveModelDeviceParameters(m_doc, strPath));
    ASSERT_TRUE(LoadModelDeviceParameters(m_doc, strPath));
    EXPECT_EQ(m_pCar->GetBayCount(), 10);
    EXPECT_FLOAT_EQ(m_pCar->GetLoopLength(), 12.5f);
    EXPECT_NEAR(m_pCar->GetBinPosition(1, 1), 2.0f, 1e-5);
    EXPECT_NEAR(m_pCar->GetBinPosition(2, 1), 3.25f, 1e-5);
}

TEST_F(CarrouselTest, UpperLevelsBelongToTheNextStratumDrawnAboveThePartition)
{
    m_pCar->SetStratumCount(2);
    m_pCar->Revalidate();
    ASSERT_EQ(m_pCar->ResetForRun(), 1);
    ASSERT_EQ(m_pCar->GetServedStratumCount(), 2);
    EXPECT_EQ(m_pCar->GetStratumOfLevel(4), 1);
    EXPECT_EQ(m_pCar->GetStratumOfLevel(5), 2);
    float x1 = 0, h4 = 0, z1 = 0, x5 = 0, h5 = 0, z5 = 0;
    ASSERT_TRUE(m_pCar->GetCellPosition(1, 1, 4, &x1, &h4, &z1));
    ASSERT_TRUE(m_pCar->GetCellPosition(1, 1, 5, &x5, &h5, &z5));
    const float fTop1 = 0.05f + 5 * 0.05f + 4 * 1.1f; // plinth and stratum 1's bin
    EXPECT_NEAR(h5, fTop1 + 0.1f + 0.05f, 1e-5);      // partition, then the bin's floor
    EXPECT_NEAR(h4, 0.05f + 0.05f + 3 * 1.15f, 1e-5);
    EXPECT_NEAR(x1, x5, 1e-6);
    // Stratum 2's arrows stand one stratum pitch higher.
    EXPECT_NEAR(m_pCar->GetInArrow(2)->GetPositionZ() - m_pCar->GetInArrow(1)->GetPositionZ(),
                m_pCar->GetStratumPitch(), 1e-5);
}

// ---- Rotation ----

TEST_F(CarrouselTest, RotationTakesTheWayOfItsMode)
{
    struct SCase
    {
        int nMode;
        float fBin, fPoint;
        int nState;
        double dDistance;
    };
    for (const SCase& c : std::vector<SCase>{{0, 2.0f, 20.0f, 2, 7.0},
                                             {0, 17.5f, 5.0f, 1, 12.5},
                                             {0, 7.5f, 20.0f, 1, 12.5},
                                             {0, 20.0f, 2.0f, 1, 7.0},
                                             {0, 20.0f, 14.0f, 2, 6.0},
                                             {0, 5.0f, 5.0005f, 3, 0.0005},
                                             {2, 5.0f, 5.0f, 1, 25.0},
                                             {2, 20.0f, 2.0f, 1, 7.0},
                                             {3, 2.0f, 20.0f, 2, 7.0},
                                             {3, 20.0f, 2.0f, 2, 18.0}})
    {
        SCOPED_TRACE(testing::Message() << c.nMode << " " << c.fBin << " " << c.fPoint);
        m_pCar->SetRotationMode(c.nMode);
        PointAt(m_pCar->GetInArrow(1), c.fPoint);
        ASSERT_NEAR(m_pCar->GetInPoint(1), c.fPoint, 1e-3);
        FirstBinAt(c.fBin);
        const float fPoint = m_pCar->GetInPoint(1);
        EXPECT_EQ(m_pCar->StartRotationToInPoint(1, 1), c.nState);
        EXPECT_NEAR(m_pCar->GetStratumMotion(1)->m_dTarget, c.dDistance, 2e-3);
        PointAt(m_pCar->GetOutArrow(1), fPoint);
        EXPECT_EQ(m_pCar->StartRotationToOutPoint(1, 1), c.nState + 3);
    }
}

TEST_F(CarrouselTest, RotateStratumWrapsAndPassesPointSeesTheCrossing)
{
    FirstBinAt(24.0f);
    EXPECT_NEAR(m_pCar->GetBinPosition(1, 1), 24.0f, 1e-5);
    EXPECT_NEAR(m_pCar->GetBinPosition(2, 1), 0.25f, 1e-5);
    m_pCar->RotateStratum(-0.5f, 1);
    EXPECT_NEAR(m_pCar->GetBinPosition(2, 1), 24.75f, 1e-5);
    EXPECT_TRUE(m_pCar->PassesPoint(24.8f, 0.1f, 2, 1));
    EXPECT_TRUE(m_pCar->PassesPoint(0.01f, 0.3f, 2, 1)); // across the loop's end
    EXPECT_FALSE(m_pCar->PassesPoint(1.0f, 0.1f, 2, 1));
    EXPECT_TRUE(m_pCar->PassesPoint(24.7f, -0.1f, 2, 1));
    EXPECT_FALSE(m_pCar->PassesPoint(24.7f, 0.1f, 2, 1));
}

TEST_F(CarrouselTest, ConstantSpeedMovesAStepAndStopsPastThePoint)
{
    m_pCar->SetAccelMotion(0);
    PointAt(m_pCar->GetInArrow(1), 1.0f);
    // Bin 1 at 0.78: 0.22 up to the point.
    FirstBinAt(0.78f);
    EXPECT_EQ(m_pCar->IsCellReadyToStore(1, 1), 0);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 1);
    std::vector<float> moved;
    for (int i = 0; i < 5 && m_pCar->GetStratumState(1)->m_nState == 1; ++i)
    {
        const float f = m_pCar->GetBinPosition(1, 1);
        m_pCar->StepRotation(0.1f);
        moved.push_back(m_pCar->GetBinPosition(1, 1) - f);
    }
    ASSERT_EQ(moved.size(), 5u);
    for (float f : moved)
        EXPECT_NEAR(f, 0.05f, 1e-5);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 3);
    EXPECT_GT(m_pCar->GetBinPosition(1, 1), 1.0f);
    EXPECT_LT(m_pCar->GetBinPosition(1, 1), 1.05f);
    // Readiness does not end the hand-shake; the store does.
    EXPECT_EQ(m_pCar->IsCellReadyToStore(1, 1), 1);
    EXPECT_EQ(m_pCar->IsCellReadyToStore(1, 1), 1);
    int bMerged = 0;
    EXPECT_EQ(m_pCar->AddBoxToCell(Arriving(), 1, 1, &bMerged), 1);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 0);
}

// At constant speed a bin reaches a point that lies within one step of the loop's end, in
// either direction: it passes the point and the loop's end in the same step, and stops there
// rather than turning on for ever.
TEST_F(CarrouselTest, AtConstantSpeedABinReachesAPointBesideTheLoopsEnd)
{
    m_pCar->SetAccelMotion(0);
    struct SCase
    {
        int nMode;
        float fBin, fPoint;
        int nMoving;
    };
    // Speed 0.5 and steps of 0.1: 0.05 a step; the loop is 25 long. Up, the bin goes from 24.97
    // to 0.02 in the step that passes 24.99; down, from 0.03 to 24.98.
    for (const SCase& c : {SCase{2, 24.02f, 24.99f, 1}, SCase{3, 1.03f, 24.99f, 2},
                           SCase{0, 24.02f, 0.01f, 1}, SCase{3, 0.98f, 0.01f, 2}})
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.nMode << ", point " << c.fPoint);
        ASSERT_EQ(m_pCar->ResetForRun(), 1);
        m_pCar->SetRotationMode(c.nMode);
        PointAt(m_pCar->GetInArrow(1), c.fPoint);
        const float fPoint = m_pCar->GetInPoint(1);
        ASSERT_NEAR(fPoint, c.fPoint, 1e-3);
        FirstBinAt(c.fBin);
        ASSERT_EQ(m_pCar->IsCellReadyToStore(1, 1), 0);
        ASSERT_EQ(m_pCar->GetStratumState(1)->m_nState, c.nMoving);
        int nSteps = 0;
        for (; nSteps < 100 && m_pCar->GetStratumState(1)->m_nState == c.nMoving; ++nSteps)
            m_pCar->StepRotation(0.1f);
        EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 3) << nSteps << " steps";
        // Stopped less than a step past the point, the way it turned.
        float fPast = (c.nMoving == 1 ? 1.0f : -1.0f) * (m_pCar->GetBinPosition(1, 1) - fPoint);
        fPast -= 25.0f * std::round(fPast / 25.0f);
        EXPECT_GE(fPast, 0.0f);
        EXPECT_LT(fPast, 0.05f + 1e-4f);
    }
}

TEST_F(CarrouselTest, AcceleratedRotationReachesThePointThroughTheTransferStep)
{
    PointAt(m_pCar->GetInArrow(1), 20.0f);
    FirstBinAt(2.0f);
    int bMerged = 0;
    EXPECT_EQ(m_pCar->AddBoxToCell(Arriving(), 1, 1, &bMerged), 0);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 2); // down by 7.0
    int nSteps = 0;
    while (m_pCar->GetStratumState(1)->m_nState == 2 && nSteps < 2000)
    {
        ASSERT_EQ(m_pCar->TransferStep(0.1f, 0, nullptr), 1);
        ++nSteps;
    }
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 3);
    EXPECT_NEAR(m_pCar->GetBinPosition(1, 1), 20.0f, 1e-3);
    CGLBox* pBox = Arriving();
    EXPECT_EQ(m_pCar->AddBoxToCell(pBox, 1, 1, &bMerged), 1);
    EXPECT_EQ(pBox->GetParentDevice(), m_pCar);
}

// A stratum's point follows its arrow whatever moves it: when a dragged in arrow is put back by
// the undo, or a deleted one is given back to its stratum, a store turns the bin to where the
// arrow stands again, not to where it was dragged, and is not refused for want of a point.
TEST_F(CarrouselTest, AnArrowPutBackByTheUndoTakesItsPointBackWithIt)
{
    CGLEditLocationArrow* pIn = m_pCar->GetInArrow(1);
    PointAt(pIn, 3.0f);
    FirstBinAt(0.0f);
    m_doc.BeginUndoGroup();
    m_doc.RecordUndoCommand(pIn, UNDO_MOVE);
    pIn->MoveBy(0.0f, 0.0f, 1.5f); // along the first straight, as the view drags it
    m_doc.CommitUndoGroup();
    EXPECT_NEAR(m_pCar->GetInPoint(1), 4.5f, 1e-3);
    ASSERT_TRUE(m_doc.Undo());
    EXPECT_NEAR(m_pCar->GetInPoint(1), 3.0f, 1e-3);
    int bMerged = 0;
    EXPECT_EQ(m_pCar->AddBoxToCell(Arriving(), 1, 1, &bMerged), 0);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 1); // up by 3.0
    for (int i = 0; i < 2000 && m_pCar->GetStratumState(1)->m_nState == 1; ++i)
        ASSERT_EQ(m_pCar->TransferStep(0.1f, 0, nullptr), 1);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 3);
    EXPECT_NEAR(m_pCar->GetBinPosition(1, 1), 3.0f, 1e-3);
    EXPECT_EQ(m_pCar->AddBoxToCell(Arriving(), 1, 1, &bMerged), 1);

    // The out arrow deleted and the deletion undone: its stratum has its out point again.
    CGLEditLocationArrow* pOut = m_pCar->GetOutArrow(1);
    PointAt(pOut, 5.0f);
    m_doc.BeginUndoGroup();
    m_doc.RecordUndoCommand(pOut, UNDO_DELETE);
    m_doc.RemoveElement(pOut, 1);
    m_doc.CommitUndoGroup();
    EXPECT_LT(m_pCar->GetOutPoint(1), 0.0f);
    ASSERT_TRUE(m_doc.Undo());
    ASSERT_EQ(m_pCar->GetOutArrow(1), pOut);
    EXPECT_NEAR(m_pCar->GetOutPoint(1), 5.0f, 1e-3);
}

TEST_F(CarrouselTest, AStratumServesOneRequestAtATime)
{
    m_pCar->SetStratumCount(2);
    m_pCar->Revalidate();
    ASSERT_EQ(m_pCar->ResetForRun(), 1);
    PointAt(m_pCar->GetInArrow(1), 10.0f);
    PointAt(m_pCar->GetInArrow(2), 10.0f);
    PointAt(m_pCar->GetOutArrow(1), 12.0f);
    int bMerged = 0;
    EXPECT_EQ(m_pCar->AddBoxToCell(Arriving(), 3, 1, &bMerged), 0);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 1);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nValue1, 3);
    // Another bin, and the other side, of the same stratum wait.
    EXPECT_EQ(m_pCar->AddBoxToCell(Arriving(), 5, 2, &bMerged), 0);
    EXPECT_EQ(m_pCar->TakeLoadFromCell(3, 1), nullptr);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 1);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nValue1, 3);
    // Stratum 2 turns on its own.
    EXPECT_EQ(m_pCar->IsCellReadyToStore(5, 5), 0);
    EXPECT_EQ(m_pCar->GetStratumState(2)->m_nState, 1);
    EXPECT_EQ(m_pCar->GetStratumState(2)->m_nValue1, 5);
    EXPECT_EQ(m_pCar->GetStratumState(2)->m_nValue2, 2);
}

TEST_F(CarrouselTest, ARefusedStoreKeepsTheBinAtThePoint)
{
    PointAt(m_pCar->GetInArrow(1), 0.0f);
    int bMerged = 0;
    ASSERT_EQ(m_pCar->AddBoxToCell(Arriving(), 1, 1, &bMerged), 1); // bin 1 is there at once
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 0);
    EXPECT_EQ(m_pCar->AddBoxToCell(Arriving(), 1, 1, &bMerged), 0); // the cell is full
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 3);
    EXPECT_EQ(m_pCar->AddBoxToCell(Arriving(), 1, 2, &bMerged), 1); // same bin, no turn
    EXPECT_NEAR(m_pCar->GetBinPosition(1, 1), 0.0f, 1e-6);
    // Readiness of cells that cannot be served turns nothing: a full cell for a store, an empty
    // one for a take.
    EXPECT_EQ(m_pCar->IsCellReadyToStore(1, 1), 0);
    EXPECT_EQ(m_pCar->IsCellReadyToRetrieve(7, 1), 0);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 0);
    EXPECT_EQ(m_pCar->IsCellReadyToRetrieve(1, 1), 0); // full: bin 1 turns to the out point
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 4 + (m_pCar->GetOutPoint(1) > 12.5f ? 1 : 0));
    ASSERT_EQ(m_pCar->ResetForRun(), 1);
    // The initial inventory stores without any rotation; a load from nowhere is refused.
    EXPECT_EQ(m_pCar->AddBoxToCell(Box(), 9, 1, &bMerged), 0);
    CGLStockPalletManager manager;
    CGLBox* pInitial = Box();
    pInitial->SetParentLink(&manager);
    EXPECT_EQ(m_pCar->AddBoxToCell(pInitial, 9, 1, &bMerged), 1);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 0);
    EXPECT_NEAR(m_pCar->GetBinPosition(9, 1), 10.0f, 1e-5);
}

TEST_F(CarrouselTest, StrataWithoutRecordsOrArrowsRefuseAndNeverIndexPast)
{
    m_pCar->SetStratumCount(2);
    m_pCar->Revalidate(); // stratum 2 waits for the reset to get its records
    ASSERT_EQ(m_pCar->GetLevelCount(), 8);
    int bMerged = 0;
    EXPECT_EQ(m_pCar->IsCellReadyToStore(1, 5), 0);
    EXPECT_EQ(m_pCar->AddBoxToCell(Arriving(), 1, 5, &bMerged), 0);
    EXPECT_EQ(m_pCar->TakeLoadFromCell(1, 6), nullptr);
    float x = 0, y = 0, z = 0;
    EXPECT_FALSE(m_pCar->GetInPointOfLevel(5, &x, &y, &z));
    EXPECT_TRUE(m_pCar->GetInPointOfLevel(99, &x, &y, &z)); // an invalid level asks stratum 1
    m_pCar->StepRotation(0.1f);
    // Addresses outside the rack change nothing.
    EXPECT_EQ(m_pCar->IsCellReadyToStore(21, 1), 0);
    EXPECT_EQ(m_pCar->IsCellReadyToRetrieve(1, 0), 0);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 0);
    // A deleted arrow: no rotation toward it, no point from it.
    m_doc.DeleteObject(m_pCar->GetOutArrow(1));
    EXPECT_EQ(m_pCar->GetOutArrow(1), nullptr);
    EXPECT_EQ(m_pCar->IsCellReadyToRetrieve(1, 1), 0);
    EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 0);
    EXPECT_FALSE(m_pCar->GetOutPointOfLevel(1, &x, &y, &z));
    // The reset gives stratum 2 its records and the lost arrow stays lost until then.
    ASSERT_EQ(m_pCar->ResetForRun(), 1);
    EXPECT_EQ(m_pCar->GetServedStratumCount(), 2);
    EXPECT_TRUE(m_pCar->GetInPointOfLevel(5, &x, &y, &z));
}

TEST_F(CarrouselTest, TheDocumentsResetMakesAndRemovesStrataArrows)
{
    m_pCar->SetStratumCount(3);
    m_pCar->Revalidate();
    m_doc.OnSimulationReset();
    ASSERT_EQ(m_pCar->GetServedStratumCount(), 3);
    CGLEditLocationArrow* pThird = m_pCar->GetOutArrow(3);
    ASSERT_NE(pThird, nullptr);
    EXPECT_TRUE(m_doc.IsInElementList(pThird));
    m_pCar->SetStratumCount(1);
    m_pCar->Revalidate();
    m_doc.OnSimulationReset();
    EXPECT_EQ(m_pCar->GetServedStratumCount(), 1);
    EXPECT_EQ(m_pCar->GetOutArrow(3), nullptr);
    EXPECT_NE(m_doc.FindElement(m_pCar->GetInArrow(1)->GetName()), nullptr);
    EXPECT_EQ(m_pCar->GetLevelCount(), 4);
}

// A model saved between an edit of StratumCount and the next reset holds the strata records and
// arrows of the old count: it opens again, and its reset makes them match the new count then.
TEST_F(CarrouselTest, AModelSavedBetweenAStrataEditAndTheResetOpensAgain)
{
    const std::string strPath = qpath::CreateTempFolder("carrousel") + "/Strata.emu";
    for (const auto& [nServed, nEdited] : {std::pair{2, 1}, std::pair{1, 2}})
    {
        SCOPED_TRACE(std::to_string(nServed) + " -> " + std::to_string(nEdited));
        m_pCar->SetStratumCount(nServed);
        m_doc.RefreshAllElements();
        m_doc.OnSimulationReset();
        ASSERT_EQ(m_pCar->GetServedStratumCount(), nServed);
        m_pCar->SetStratumCount(nEdited);
        m_doc.RefreshAllElements();
        ASSERT_EQ(m_pCar->GetServedStratumCount(), nServed); // until the reset
        ASSERT_TRUE(WriteCarrouselModel(m_doc, strPath));
        CQoremuDoc again;
        ASSERT_TRUE(again.OnOpenDocument(strPath));
        EXPECT_FALSE(again.IsPartlyRead());
        auto* pCar = dynamic_cast<CGLCarrousel*>(again.FindElement(m_pCar->GetName()));
        ASSERT_NE(pCar, nullptr);
        EXPECT_EQ(pCar->GetLevelCount(), 4 * nEdited);
        ASSERT_EQ(pCar->GetServedStratumCount(), nServed);
        const std::string strSecondIn =
            pCar->GetInArrow(2) != nullptr ? pCar->GetInArrow(2)->GetName() : "";
        again.OnSimulationReset();
        ASSERT_EQ(pCar->GetServedStratumCount(), nEdited);
        for (int t = 1; t <= nEdited; ++t)
        {
            ASSERT_NE(pCar->GetInArrow(t), nullptr);
            EXPECT_NE(again.FindElement(pCar->GetInArrow(t)->GetName()), nullptr);
            EXPECT_NE(pCar->GetOutArrow(t), nullptr);
        }
        if (!strSecondIn.empty() && nEdited < 2)
        {
            EXPECT_EQ(again.FindElement(strSecondIn), nullptr);
        }
    }
}

// Counts edited by name (as an outside link or a page sets them) and saved before the refresh that
// makes the bays, levels and bins follow them are kept as edited: the model opens again with the
// carrousel and the elements beside it, and the refresh then gives the carrousel the bays and
// levels of the edited counts.
TEST_F(CarrouselTest, CountsEditedAndSavedBeforeTheRefreshOpenAgainAsEdited)
{
    const std::string strPath = qpath::CreateTempFolder("carrousel") + "/Edited.emu";
    struct SEdit
    {
        const char* pszName;
        int nValue, nBays, nLevels;
    };
    for (const SEdit& e : {SEdit{"SpanCount", 21, 21, 4}, SEdit{"SpanCellCount", 2, 40, 4},
                           SEdit{"BayCount", 7, 20, 4}, SEdit{"LevelCount", 9, 20, 4},
                           SEdit{"SpanCellCount", 0, 20, 4}})
    {
        SCOPED_TRACE(std::string(e.pszName) + " " + std::to_string(e.nValue));
        CQoremuDoc doc;
        int nId = 0;
        const std::string strName = doc.NewElementName("ROTATE_RACK_", &nId);
        auto* pCar = new CGLCarrousel(0.0f, 0.0f, 0.0f, strName, nId, &doc, nullptr);
        doc.AddElement(pCar, true);
        const std::size_t nElements = doc.GetElementCount();
        CMessageParam value;
        value.SetInt(e.nValue);
        value.SetType(CMessageParam::TYPE_INTEGER);
        ASSERT_TRUE(SetClassPropertyValue(pCar, e.pszName, value));
        ASSERT_TRUE(WriteCarrouselModel(doc, strPath));
        CQoremuDoc again;
        ASSERT_TRUE(again.OnOpenDocument(strPath));
        EXPECT_FALSE(again.IsPartlyRead());
        EXPECT_EQ(again.GetElementCount(), nElements);
        auto* pBack = dynamic_cast<CGLCarrousel*>(again.FindElement(strName));
        ASSERT_NE(pBack, nullptr);
        CMessageParam back;
        ASSERT_TRUE(GetClassPropertyValue(pBack, e.pszName, back));
        if (e.nValue > 0) // a count below one is raised to one
        {
            EXPECT_EQ(back.GetInt(), e.nValue);
        }
        again.RefreshAllElements();
        EXPECT_EQ(pBack->GetBayCount(), e.nBays);
        EXPECT_EQ(pBack->GetLevelCount(), e.nLevels);
        again.OnSimulationReset();
        EXPECT_EQ(pBack->GetBayCount(), e.nBays);
        again.CloseDocument();
        doc.CloseDocument();
    }
}

// A carrousel's arrows only mark its in and out points: after the model is opened again each
// shows the carrousel's arrow menu (kind 1) whatever kind it was saved with, takes no load, and
// answers a room query with its own length.
TEST_F(CarrouselTest, ItsArrowsReopenWithTheCarrouselKindAndTakeNoLoad)
{
    m_pCar->GetInArrow(1)->SetArrowKind(0);
    m_pCar->GetOutArrow(1)->SetArrowKind(2);
    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, again, strError)) << strError;
    auto* pCar = dynamic_cast<CGLCarrousel*>(again.FindElement(m_pCar->GetName()));
    ASSERT_NE(pCar, nullptr);
    for (CGLEditLocationArrow* pArrow : {pCar->GetInArrow(1), pCar->GetOutArrow(1)})
    {
        ASSERT_NE(pArrow, nullptr);
        SCOPED_TRACE(pArrow->GetName());
        EXPECT_EQ(pArrow->GetArrowKind(), 1);
        std::string strName;
        const int nId = again.NewElementName("BOX_", strName);
        CGLBox box(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        EXPECT_EQ(pArrow->AddBox(&box), 0);
        EXPECT_EQ(box.GetParentDevice(), nullptr);
        EXPECT_FLOAT_EQ(pArrow->GetFreeRoom(nullptr, &box), pArrow->GetLength());
    }
}

TEST_F(CarrouselTest, InPointIsTheArrowTipAtTheLevelsFloor)
{
    m_pCar->SetPosition(10.0f, 0.0f, 5.0f);
    m_pCar->UpdateLocalMatrix();
    CGLEditLocationArrow* pIn = m_pCar->GetInArrow(1);
    PointAt(pIn, 1.0f); // first straight, heading 0
    float x = 0, y = 0, z = 0;
    ASSERT_TRUE(m_pCar->GetInPointOfLevel(2, &x, &y, &z));
    EXPECT_NEAR(x, 10.0f + 1.1f + pIn->GetLength(), 1e-4);
    EXPECT_NEAR(y, pIn->GetPositionZ() + 0.05f + 1.15f, 1e-4);
    EXPECT_NEAR(z, 5.0f + 3.0f, 1e-4);
    float X = 0, Z = 0;
    m_pCar->GetCellEntryPoint(1, 1, &X, &Z);
    EXPECT_NEAR(X, 11.1f, 1e-4);
    EXPECT_NEAR(Z, 8.0f, 1e-4);
    float wx = 0, wy = 0, wz = 0;
    m_pCar->GetCellWorldPosition2(1, 1, 2, &wx, &wy, &wz, 0);
    EXPECT_NEAR(wx, x, 1e-6);
    // Loads are taken out where stratum 1's out arrow stands, whatever the cell.
    CGLEditLocationArrow* pOut = m_pCar->GetOutArrow(1);
    PointAt(pOut, 12.0f);
    float ax = 0, ay = 0, az = 0;
    ASSERT_TRUE(m_pCar->GetOutArrowPoint(1, &ax, &ay, &az));
    for (int nBay : {1, 7, 20})
    {
        float IX = 0, IZ = 0;
        m_pCar->GetCellInputPoint(1, nBay, &IX, &IZ);
        EXPECT_NEAR(IX, ax, 1e-5) << nBay;
        EXPECT_NEAR(IZ, az, 1e-5) << nBay;
    }
    EXPECT_GT(std::hypot(ax - X, az - Z), 1.0f);
}

TEST_F(CarrouselTest, APickByPackUnitTakesTheProductOnceTheBinIsOut)
{
    PointAt(m_pCar->GetInArrow(1), 0.0f);
    PointAt(m_pCar->GetOutArrow(1), 0.0f);
    CGLStockPalletManager manager;
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
    ASSERT_NE(pCarton, nullptr);
    pCarton->SetProductCode("P1");
    pCarton->SetQuantity(8);
    pCarton->SetParentLink(&manager);
    int bMerged = 0;
    ASSERT_EQ(m_pCar->AddBoxToCell(pCarton, 1, 1, &bMerged), 1);
    for (const char* pszPack : {"Outer", "bara", "inner"})
    {
        int nTaken = 0;
        CGLElement* pOut = m_pCar->PickProductFromCell(1, 1, "P1", pszPack, 2, &nTaken);
        ASSERT_NE(pOut, nullptr) << pszPack;
        EXPECT_EQ(nTaken, 2) << pszPack;
        EXPECT_EQ(m_pCar->GetStratumState(1)->m_nState, 0) << pszPack;
        if (pOut != pCarton)
            m_doc.RemoveElement(pOut, 1);
    }
    EXPECT_EQ(pCarton->GetQuantity(), 2);
}

// A pick that names no product takes the first product of the cell's carrier only; an endless
// carrousel makes a carton of the pack unit the pick names.
TEST_F(CarrouselTest, APickForNoProductKeepsTheCarriersOtherProductAndAnEndlessOneTakesThePackUnit)
{
    PointAt(m_pCar->GetInArrow(1), 0.0f);
    PointAt(m_pCar->GetOutArrow(1), 0.0f);
    CGLStockPalletManager manager;
    auto carton = [this](const char* pszCode, int n)
    {
        auto* p = dynamic_cast<CGLBoxOfCarton*>(m_doc.CreateBoxOfCarton());
        p->SetProductCode(pszCode);
        p->SetQuantity(n);
        return p;
    };
    auto* pCarrier = AddTo<CGLPalletOfBara>(m_doc, "PALLET_OF_BARA_");
    pCarrier->AddBox(carton("B", 5));
    pCarrier->AddBox(carton("A", 3)); // kept in product order: A first
    pCarrier->SetParentLink(&manager);
    int bMerged = 0;
    ASSERT_EQ(m_pCar->AddBoxToCell(pCarrier, 1, 1, &bMerged), 1);
    int nTaken = 0;
    auto* pOut =
        dynamic_cast<CGLBoxOfCarton*>(m_pCar->PickProductFromCell(1, 1, "", "", 6, &nTaken));
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(std::make_tuple(pOut->GetProductCode(), pOut->GetQuantity(), nTaken),
              std::make_tuple(std::string("A"), 3, 3));
    EXPECT_EQ(pCarrier->GetProductQuantity("B"), 5);

    m_pCar->SetInfiniteSupply(1);
    AddMasterProduct(m_doc, "P1");
    for (const auto& [pszPack, nKind] :
         {std::pair{"bara", 0}, std::pair{"inner", 1}, std::pair{"Outer", 2}})
    {
        auto* pMade = dynamic_cast<CGLBoxOfCarton*>(
            m_pCar->PickProductFromCell(1, 1, "P1", pszPack, 2, &nTaken));
        ASSERT_NE(pMade, nullptr) << pszPack;
        EXPECT_EQ(std::make_pair(pMade->GetPackUnitKind(), nTaken), std::make_pair(nKind, 2))
            << pszPack;
    }
}

// A store into an empty cell array builds the cells with the empty-cell colour.
TEST_F(CarrouselTest, AStoreIntoAnEmptyCellArrayGivesTheNewCellsTheirColour)
{
    CGLStockPalletManager manager;
    m_pCar->SetColor3(0.1f, 0.6f, 0.3f);
    m_pCar->ClearCells();
    CGLBox* pBox = Box();
    pBox->SetParentLink(&manager);
    int bMerged = 0;
    ASSERT_EQ(m_pCar->AddBoxToCell(pBox, 1, 1, &bMerged), 1);
    ASSERT_GT(m_pCar->GetCellCount(), 0);
    for (int n = 0; n < m_pCar->GetCellCount(); ++n)
    {
        const float* p = m_pCar->GetCellColor(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(std::vector<float>(p, p + 3), (std::vector<float>{0.1f, 0.6f, 0.3f})) << n;
    }
}

// ---- Archive ----

TEST_F(CarrouselTest, RecordRoundTripKeepsRotationStatesAndArrows)
{
    m_pCar->SetAccelMotion(0);
    m_pCar->SetHAcceleration(0.7f);
    PointAt(m_pCar->GetInArrow(1), 20.0f);
    FirstBinAt(3.0f);
    EXPECT_EQ(m_pCar->IsCellReadyToStore(4, 1), 0);
    const auto bytes = WriteRecordBytes(m_pCar, &m_doc);
    std::unique_ptr<CGLCarrousel> p(ReadRecordBytes<CGLCarrousel>(bytes, &m_doc));
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->GetBinPosition(1, 1), 3.0f, 1e-6);
    ASSERT_EQ(p->GetServedStratumCount(), 1);
    EXPECT_EQ(p->GetStratumState(1)->m_nState, m_pCar->GetStratumState(1)->m_nState);
    EXPECT_EQ(p->GetStratumState(1)->m_nValue1, 4);
    EXPECT_EQ(p->GetAccelMotion(), 0);
    EXPECT_FLOAT_EQ(p->GetHAcceleration(), 0.7f);
    ASSERT_NE(p->GetInArrow(1), nullptr);
    EXPECT_NEAR(p->GetInPoint(1), 20.0f, 1e-3);
    EXPECT_EQ(WriteRecordBytes(p.get(), &m_doc).size(), bytes.size());
}

// A carrousel saved while a stratum is part way through an accelerated turn goes on as the
// unsaved one: the read-back copy turns on from where it was, at the speed it had, and reaches
// the point in the same step.
TEST_F(CarrouselTest, ATurnSavedMidwayGoesOnAsTheUnsavedOne)
{
    PointAt(m_pCar->GetInArrow(1), 20.0f);
    FirstBinAt(2.0f);
    int bMerged = 0;
    ASSERT_EQ(m_pCar->AddBoxToCell(Arriving(), 1, 1, &bMerged), 0);
    ASSERT_EQ(m_pCar->GetStratumState(1)->m_nState, 2); // down by 7.0
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(m_pCar->TransferStep(0.1f, 0, nullptr), 1);
    ASSERT_EQ(m_pCar->GetStratumState(1)->m_nState, 2);
    const auto bytes = WriteRecordBytes(m_pCar, &m_doc);
    std::unique_ptr<CGLCarrousel> p(ReadRecordBytes<CGLCarrousel>(bytes, &m_doc));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetStratumState(1)->m_nState, 2);
    int nSteps = 0;
    for (; nSteps < 2000 && m_pCar->GetStratumState(1)->m_nState == 2; ++nSteps)
    {
        m_pCar->TransferStep(0.1f, 0, nullptr);
        p->TransferStep(0.1f, 0, nullptr);
        ASSERT_NEAR(p->GetBinPosition(1, 1), m_pCar->GetBinPosition(1, 1), 1e-4) << nSteps;
        ASSERT_EQ(p->GetStratumState(1)->m_nState, m_pCar->GetStratumState(1)->m_nState) << nSteps;
    }
    EXPECT_EQ(p->GetStratumState(1)->m_nState, 3);
    EXPECT_NEAR(p->GetBinPosition(1, 1), 20.0f, 1e-3);
}

TEST_F(CarrouselTest, VersionOneKeepsMotionValuesAndGetsFreshStates)
{
    CCarrouselRecordWriter w;
    w.m_fields = [](CArchive& ar)
    {
        WriteTrackHead(ar, 1, 1, 25.0f);
        ar << static_cast<std::int32_t>(1);          // stratum count instead of the records
        ar.WriteObjectList(std::vector<CObject*>{}); // no in arrows
        ar.WriteObjectList(std::vector<CObject*>{});
    };
    // The rack part of the writer is a default carrousel's: 20 bins, 4 levels.
    const auto bytes = WriteRecordBytes(&w, &m_doc);
    // Arrow lists shorter than the strata are damaged; give them one null each.
    w.m_fields = [](CArchive& ar)
    {
        WriteTrackHead(ar, 1, 1, 25.0f);
        ar << static_cast<std::int32_t>(1);
        ar.WriteObjectList(std::vector<CObject*>{nullptr});
        ar.WriteObjectList(std::vector<CObject*>{nullptr});
    };
    const auto oldRecord = WriteRecordBytes(&w, &m_doc);
    // The carrousel made for reading takes its acceleration from the type defaults.
    CTempFolder folder;
    SetProfileFileName(folder.Write("qoremu.ini", "[Carrousel]\nHAcceleration=0.9\n"));
    FlushProfileCache();
    std::unique_ptr<CGLCarrousel> p(ReadRecordBytes<CGLCarrousel>(oldRecord, &m_doc, true));
    SetProfileFileName("");
    FlushProfileCache();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->GetServedStratumCount(), 1);
    EXPECT_EQ(p->GetStratumState(1)->m_nState, 0);
    EXPECT_EQ(p->GetAccelMotion(), 1);
    EXPECT_FLOAT_EQ(p->GetHAcceleration(), 0.9f);
    EXPECT_FLOAT_EQ(p->GetCreepDistance(), 0.05f);
    EXPECT_FLOAT_EQ(p->GetCreepTime(), 1.0f);
    EXPECT_EQ(p->GetInArrow(1), nullptr);
    EXPECT_EQ(p->IsCellReadyToStore(1, 1), 0); // no in point: no rotation
    EXPECT_THROW(ReadRecordBytes<CGLCarrousel>(bytes, &m_doc, true), CArchiveException);
}

TEST_F(CarrouselTest, ANewerVersionIsReadAsTheCurrentRecord)
{
    m_pCar->SetHAcceleration(0.7f);
    FirstBinAt(3.0f);
    auto bytes = WriteRecordBytes(m_pCar, &m_doc);
    // The carrousel's version word follows the rack's record, before the plinth height, the
    // stratum counts and the two partitions: stamp it 4.
    CArchive head;
    head << static_cast<std::int32_t>(3) << 0.05f << static_cast<std::int32_t>(1)
         << static_cast<std::int32_t>(4) << 0.05f << 0.1f;
    const std::vector<std::uint8_t> aHead = head.GetBuffer();
    const auto it = std::search(bytes.begin(), bytes.end(), aHead.begin(), aHead.end());
    ASSERT_NE(it, bytes.end());
    *it = 4;
    std::unique_ptr<CGLCarrousel> p;
    ASSERT_NO_THROW(p.reset(ReadRecordBytes<CGLCarrousel>(bytes, &m_doc)));
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->GetBinPosition(1, 1), 3.0f, 1e-6);
    EXPECT_FLOAT_EQ(p->GetHAcceleration(), 0.7f);
    ASSERT_EQ(p->GetServedStratumCount(), 1);
    ASSERT_NE(p->GetInArrow(1), nullptr);
}

TEST_F(CarrouselTest, DamagedRecordsAreArchiveErrors)
{
    struct SCase
    {
        const char* pszWhat;
        int nVersion, nStrata, nOldCount;
        float fLoop;
    };
    for (const SCase& c :
         std::vector<SCase>{{"no loop", 1, 1, 1, 0.0f},
                            {"stratum records beyond the bound", 1, 1, 1001, 25.0f},
                            {"negative count", 1, 1, -1, 25.0f}})
    {
        SCOPED_TRACE(c.pszWhat);
        CCarrouselRecordWriter w;
        w.m_fields = [&c](CArchive& ar)
        {
            WriteTrackHead(ar, c.nVersion, c.nStrata, c.fLoop);
            ar << static_cast<std::int32_t>(c.nOldCount);
            const std::vector<CObject*> arrows(c.nOldCount > 0 ? c.nOldCount : 0, nullptr);
            ar.WriteObjectList(arrows);
            ar.WriteObjectList(arrows);
        };
        EXPECT_THROW(ReadRecordBytes<CGLCarrousel>(WriteRecordBytes(&w, &m_doc), &m_doc, true),
                     CArchiveException);
    }
}

TEST(clsStatus, RecordWritesVersionFirstAndReadingSkipsIt)
{
    clsStatus s;
    s.m_nState = 4;
    s.m_nValue1 = 7;
    s.m_nValue2 = 2;
    CArchive out;
    s.Serialize(out);
    auto bytes = out.GetBuffer();
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(bytes[0], 1);
    bytes[0] = 9; // any stored version reads the same
    CArchive in(bytes);
    clsStatus r;
    r.Serialize(in);
    EXPECT_EQ(r.m_nState, 4);
    EXPECT_EQ(r.m_nValue1, 7);
    EXPECT_EQ(r.m_nValue2, 2);
    EXPECT_EQ(r.m_nVersion, 1);
}

// The add-carrousel command makes a carrousel as the selected stock's next bank, on the lowest
// layer shown; a stacking stock and no selection get none.
TEST(CarrouselCommands, AddRotatingRackGoesToTheSelectedStockOnly)
{
    CQoremuDoc doc;
    auto* pStock = AddTo<CGLStock>(doc, "STOCK_");
    auto* pStacking = AddTo<CGLDandumiStock>(doc, "DANDUMI_STOCK_", 20.0f);
    const std::size_t nStart = doc.GetElementCount();
    doc.ClearSelection();
    ASSERT_TRUE(doc.OnCreationCommand(33649));
    doc.SelectElement(pStacking);
    ASSERT_TRUE(doc.OnCreationCommand(33649));
    EXPECT_EQ(doc.GetElementCount(), nStart);
    doc.ClearSelection();
    doc.SelectElement(pStock);
    doc.SetActiveLayers(0x30u); // layers 5 and 6 shown: a new element goes to layer 5
    ASSERT_TRUE(doc.OnCreationCommand(33649));
    ASSERT_EQ(pStock->GetWorkList().size(), 1u);
    auto* pCar = dynamic_cast<CGLCarrousel*>(pStock->GetWorkList().front());
    ASSERT_NE(pCar, nullptr);
    EXPECT_EQ(pCar->GetName().rfind("ROTATE_RACK_", 0), 0u);
    EXPECT_TRUE(doc.IsInElementList(pCar));
    EXPECT_EQ(pCar->GetBank(), 1);
    EXPECT_EQ(pCar->IsPlacedDevice(), 0);
    EXPECT_EQ(pCar->GetLayer(), 0x10u);
    // Selected before its stock, the carrousel is passed over: the stock gets the next bank.
    doc.ClearSelection();
    doc.SelectElement(pCar);
    doc.SelectElement(pStock);
    ASSERT_TRUE(doc.OnCreationCommand(33649));
    ASSERT_EQ(pStock->GetWorkList().size(), 2u);
    EXPECT_EQ(pStock->GetWorkList().back()->GetBank(), 2);
    EXPECT_NE(pStock->GetWorkList().back(), pCar);
}

// A rotating rack added after the user deleted one of the stock's racks takes the bank number
// that rack left free, and stands in the stock's rack list in bank order; an undo takes it away.
TEST(CarrouselCommands, ARotatingRackTakesTheBankADeletedRackLeftFree)
{
    CQoremuDoc doc;
    auto* pStock = AddTo<CGLStock>(doc, "STOCK_");
    const auto AddOnStock = [&doc, pStock](unsigned nCommand)
    {
        doc.ClearSelection();
        doc.SelectElement(pStock);
        ASSERT_TRUE(doc.OnCreationCommand(nCommand));
    };
    for (int i = 0; i < 3; ++i)
        AddOnStock(33171); // plain racks at banks 1, 2 and 3
    ASSERT_EQ(pStock->GetWorkList().size(), 3u);
    CGLElement* pSecond = pStock->GetWorkList()[1];
    ASSERT_EQ(pSecond->GetBank(), 2);
    doc.ClearSelection();
    doc.SelectElement(pSecond);
    doc.OnDelete();
    ASSERT_EQ(pStock->GetWorkList().size(), 2u);

    AddOnStock(33649);
    ASSERT_EQ(pStock->GetWorkList().size(), 3u);
    std::vector<int> banks;
    for (CGLElement* p : pStock->GetWorkList())
        banks.push_back(p->GetBank());
    EXPECT_EQ(banks, (std::vector<int>{1, 2, 3}));
    auto* pCar = dynamic_cast<CGLCarrousel*>(pStock->GetWorkList()[1]);
    ASSERT_NE(pCar, nullptr);
    EXPECT_EQ(pCar->GetName().rfind("ROTATE_RACK_", 0), 0u);
    EXPECT_TRUE(doc.IsInElementList(pCar));

    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(doc.IsInElementList(pCar));
    EXPECT_EQ(pStock->GetWorkList().size(), 2u);
}

// A carrousel the command adds to a stock takes the stock's cell sizes, separation and bar, and
// its track is laid out from them: bins of 2 x 0.04 + 0.8 + 0.05 = 0.93, a loop of 20 bins and
// curves of radius 4.0 / 2 - 0.9.
TEST(CarrouselCommands, ARotatingRackTakesTheStocksCellSizesAndLaysItsTrackFromThem)
{
    CQoremuDoc doc;
    auto* pStock = AddTo<CGLStock>(doc, "STOCK_");
    pStock->SetRackLength(0.8f);
    pStock->SetRackHeight(0.6f);
    pStock->SetRackWidth(0.9f);
    pStock->SetRackSeparation(1.5f);
    pStock->SetRackBarDiameter(0.04f);
    doc.ClearSelection();
    doc.SelectElement(pStock);
    ASSERT_TRUE(doc.OnCreationCommand(33649));
    ASSERT_EQ(pStock->GetWorkList().size(), 1u);
    auto* pCar = dynamic_cast<CGLCarrousel*>(pStock->GetWorkList().front());
    ASSERT_NE(pCar, nullptr);
    EXPECT_FLOAT_EQ(pCar->GetCellLength(), 0.8f);
    EXPECT_FLOAT_EQ(pCar->GetCellHeight(), 0.6f);
    EXPECT_FLOAT_EQ(pCar->GetCellWidth(), 0.9f);
    EXPECT_FLOAT_EQ(pCar->GetRackSeparation(), 1.5f);
    EXPECT_FLOAT_EQ(pCar->GetRackBarDiameter(), 0.04f);
    EXPECT_NEAR(pCar->GetBinPitch(), 0.93f, 1e-6);
    EXPECT_NEAR(pCar->GetLoopLength(), 18.6f, 1e-5);
    EXPECT_NEAR(pCar->GetTrackRadius(), 1.1f, 1e-6);
    EXPECT_NEAR(pCar->GetFirstStraightEnd(), (18.6f - kPi * 2.2f) / 2.0f, 1e-5);
    EXPECT_NEAR(pCar->GetBinPosition(20, 1), 19 * 0.93f, 1e-4);
    // Its stratum's arrows stand on the track laid out from those sizes: the middle of the near
    // curve.
    EXPECT_NEAR(pCar->GetInPoint(1), 18.6f - kPi * 1.1f / 2.0f, 1e-4);

    // The arrows are made in the carrousel's frame, half the track width across and on the
    // plinth, the out arrow raised by its own height; unlocked, shown, with the carrousel's arrow
    // menu, the in arrow flagged 0 and the out arrow 1. A stratum added later stands one stratum
    // of the stock's sizes higher: 5 x 0.04 + 4 x 0.6 + 0.1 = 2.7.
    pCar->SetStratumCount(2);
    doc.RefreshAllElements();
    doc.OnSimulationReset();
    ASSERT_EQ(pCar->GetServedStratumCount(), 2);
    for (int t = 1; t <= 2; ++t)
        for (const bool bOut : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "stratum " << t << (bOut ? " out" : " in"));
            CGLEditLocationArrow* p = bOut ? pCar->GetOutArrow(t) : pCar->GetInArrow(t);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->GetParentDevice(), pCar);
            EXPECT_EQ(p->IsPlacedDevice(), 0);
            EXPECT_FLOAT_EQ(p->GetLocalX(), 2.0f);
            EXPECT_FLOAT_EQ(p->GetLocalY(), 0.0f);
            EXPECT_NEAR(p->GetPositionZ(), 0.05f + (t - 1) * 2.7f + (bOut ? 0.06f : 0.0f), 1e-5);
            EXPECT_EQ(p->GetLock(), 0);
            EXPECT_EQ(p->GetVisible(), 1);
            EXPECT_EQ(p->GetArrowKind(), 1);
            EXPECT_EQ(p->GetEditFlags(), bOut ? 1 : 0);
        }
}

// A bank freed in the middle of the stock is the one the next carrousel takes, and the stock's
// racks stay in bank order.
TEST(CarrouselCommands, AddRotatingRackTakesTheLowestFreeBank)
{
    CQoremuDoc doc;
    auto* pStock = AddTo<CGLStock>(doc, "STOCK_");
    doc.SelectElement(pStock);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc.OnCreationCommand(33649));
    ASSERT_EQ(pStock->GetWorkList().size(), 3u);
    CGLElement* pMiddle = pStock->GetWorkList()[1];
    ASSERT_EQ(pMiddle->GetBank(), 2);
    doc.RemoveElement(pMiddle, 1);
    ASSERT_EQ(pStock->GetWorkList().size(), 2u);
    doc.ClearSelection();
    doc.SelectElement(pStock);
    ASSERT_TRUE(doc.OnCreationCommand(33649));
    std::vector<int> banks;
    for (CGLElement* p : pStock->GetWorkList())
        banks.push_back(p->GetBank());
    EXPECT_EQ(banks, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(dynamic_cast<CGLCarrousel*>(pStock->GetWorkList()[1]), nullptr);
}

// A carrousel the command adds to a moved and turned stock stands where the same carrousel of a
// stock at the origin stands, taken once through the stock's frame.
TEST(CarrouselCommands, ARotatingRackStandsInItsStocksFrameOnce)
{
    const auto addByCommand = [](CQoremuDoc& doc, CGLStock* pStock) -> CGLCarrousel*
    {
        doc.ClearSelection();
        doc.SelectElement(pStock);
        if (!doc.OnCreationCommand(33649) || pStock->GetWorkList().size() != 1)
            return nullptr;
        return dynamic_cast<CGLCarrousel*>(pStock->GetWorkList().front());
    };
    CQoremuDoc plainDoc;
    CGLCarrousel* pPlain = addByCommand(plainDoc, AddTo<CGLStock>(plainDoc, "STOCK_"));
    ASSERT_NE(pPlain, nullptr);
    double x0 = 0, h0 = 0, y0 = 0;
    pPlain->RackToWorld(1.0, 0.5, 0.25, &x0, &h0, &y0);

    CQoremuDoc doc;
    auto* pStock = AddTo<CGLStock>(doc, "STOCK_");
    pStock->SetPosition(10.0f, 0.0f, 5.0f);
    pStock->SetRotation(0.0f, 90.0f, 0.0f);
    CGLCarrousel* pCar = addByCommand(doc, pStock);
    ASSERT_NE(pCar, nullptr);
    EXPECT_EQ(pCar->IsPlacedDevice(), 0);
    // Turned by 90 degrees about the height axis and moved to (10, 5): (x, y) goes to
    // (10 + y, 5 - x).
    double X = 0, H = 0, Y = 0;
    pCar->RackToWorld(1.0, 0.5, 0.25, &X, &H, &Y);
    EXPECT_NEAR(X, 10.0 + y0, 1e-3);
    EXPECT_NEAR(H, h0, 1e-4);
    EXPECT_NEAR(Y, 5.0 - x0, 1e-3);
}

// A walker heading for any cell of a carrousel (a route list, a worker's aisle question to the
// stock) goes to where stratum 1's in arrow stands, wherever the walker comes from.
TEST(CarrouselCommands, TheStocksAislePointIsWhereTheInArrowStands)
{
    CQoremuDoc doc;
    auto* pStock = AddTo<CGLStock>(doc, "STOCK_", 7.0f);
    doc.ClearSelection();
    doc.SelectElement(pStock);
    ASSERT_TRUE(doc.OnCreationCommand(33649));
    ASSERT_EQ(pStock->GetWorkList().size(), 1u);
    auto* pCar = dynamic_cast<CGLCarrousel*>(pStock->GetWorkList().front());
    ASSERT_NE(pCar, nullptr);
    CGLEditLocationArrow* pIn = pCar->GetInArrow(1);
    ASSERT_NE(pIn, nullptr);
    float ux = 0, uz = 0;
    pCar->GetTrackPoint(3.0f, &ux, &uz, nullptr, nullptr);
    pIn->SetLocalX(ux);
    pIn->SetLocalY(uz);
    pCar->ArrangeLoads();
    float ax = 0, ay = 0, az = 0;
    ASSERT_TRUE(pCar->GetInArrowPoint(1, &ax, &ay, &az));
    for (const auto& [fWalkerX, fWalkerZ] : {std::pair{-30.0f, 0.0f}, std::pair{40.0f, 25.0f}})
        for (int nBay : {1, 11, 20})
        {
            float X = -1.0f, Z = -1.0f;
            pStock->GetAislePoint(fWalkerX, fWalkerZ, pCar->GetBank(), nBay, &X, &Z);
            EXPECT_NEAR(X, ax, 1e-4) << nBay;
            EXPECT_NEAR(Z, az, 1e-4) << nBay;
        }
}

// The "Carrousel" section gives a new carrousel its speed (m/min in the file) and counts, and a
// missing key is written from the built-in default.
TEST(CarrouselDefaults, SectionGivesSpeedAndCountsAndFillsMissingKeys)
{
    CTempFolder folder;
    const std::string strProfile =
        folder.Write("qoremu.ini", "[Carrousel]\nSpeed=30\nSpanCount=9\nStratumCount=3\n");
    SetProfileFileName(strProfile);
    {
        CGLCarrousel car;
        EXPECT_FLOAT_EQ(car.GetSpeed(), 0.5f);
        EXPECT_EQ(car.GetSpanCount(), 9);
        EXPECT_EQ(car.GetStratumCount(), 3);
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    for (const char* psz : {"HAcceleration=", "StratumLevelCount=", "AutoArrow="})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;
    SetProfileFileName("");
}

// A section without the switches gets them written as a new carrousel has them (loads draw
// themselves, no arrows, the track not mirrored, arrows turning with it), so the next new
// carrousel starts with the same switches as the first.
TEST(CarrouselDefaults, MissingSwitchesAreWrittenAsANewCarrouselHasThem)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "[Carrousel]\nSpanCount=9\n");
    SetProfileFileName(strProfile);
    FlushProfileCache();
    for (int nCarrousel = 1; nCarrousel <= 2; ++nCarrousel)
    {
        SCOPED_TRACE(nCarrousel);
        CGLCarrousel car;
        EXPECT_EQ(car.GetShowMark1(), 1);
        EXPECT_EQ(car.GetArrow(), 0);
        EXPECT_EQ(car.GetReverseCellOrder(), 0);
        EXPECT_EQ(car.GetAutoArrow(), 1);
    }
    FlushProfileCache();
    std::ifstream file(strProfile);
    std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    strText.erase(std::remove(strText.begin(), strText.end(), '\r'), strText.end());
    for (const char* psz :
         {"PalletVisible=TRUE\n", "Arrow=FALSE\n", "ReverseCellOrder=FALSE\n", "AutoArrow=TRUE\n"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;
    SetProfileFileName("");
    FlushProfileCache();
}

// A type-default gap that would leave the bins no track gets the bound an edit gets: the new
// carrousel has a loop and its record reads back.
TEST(CarrouselDefaults, AGapThatWouldLeaveNoLoopIsRaisedForANewCarrousel)
{
    CTempFolder folder;
    SetProfileFileName(folder.Write("qoremu.ini", "[Carrousel]\nSpanPartition=-2\n"));
    {
        CQoremuDoc doc;
        CGLCarrousel car(0.0f, 0.0f, 0.0f, "ROTATE_RACK_1", 1, &doc, nullptr);
        EXPECT_GT(car.GetBinPitch(), 0.0f);
        EXPECT_GT(car.GetLoopLength(), 0.0f);
        std::unique_ptr<CGLCarrousel> p;
        ASSERT_NO_THROW(p.reset(ReadRecordBytes<CGLCarrousel>(WriteRecordBytes(&car, &doc), &doc)));
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->GetLoopLength(), car.GetLoopLength());
    }
    SetProfileFileName("");
}

// A stratum's arrows stand on the track of a carrousel placed anywhere: where the model says an
// arrow is agrees with the carrousel's own arrow point.
TEST_F(CarrouselTest, ArrowsStandOnTheTrackOfAMovedCarrousel)
{
    m_pCar->SetPosition(10.0f, 0.0f, 5.0f);
    m_pCar->UpdateLocalMatrix();
    for (const bool bOut : {false, true})
    {
        CGLEditLocationArrow* pArrow = bOut ? m_pCar->GetOutArrow(1) : m_pCar->GetInArrow(1);
        PointAt(pArrow, 1.0f);
        float x = 0, y = 0, z = 0;
        ASSERT_TRUE(bOut ? m_pCar->GetOutArrowPoint(1, &x, &y, &z)
                         : m_pCar->GetInArrowPoint(1, &x, &y, &z));
        EXPECT_NEAR(x, 11.1f, 1e-4);
        EXPECT_NEAR(z, 8.0f, 1e-4);
        float px = 0, pz = 0, py = 0;
        pArrow->GetPlacedPosition(&px, &pz, &py);
        EXPECT_NEAR(px, x, 1e-4) << bOut;
        EXPECT_NEAR(pz, y, 1e-4) << bOut;
        EXPECT_NEAR(py, z, 1e-4) << bOut;
    }

    // A file whose arrows were saved as placed in the model's frame reads them in the
    // carrousel's.
    m_pCar->GetInArrow(1)->SetPlacedDevice(1);
    const auto bytes = WriteRecordBytes(m_pCar, &m_doc);
    std::unique_ptr<CGLCarrousel> pRead(ReadRecordBytes<CGLCarrousel>(bytes, &m_doc));
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pRead->GetInArrow(1), nullptr);
    EXPECT_EQ(pRead->GetInArrow(1)->IsPlacedDevice(), 0);
}

// The save-defaults command on a selected carrousel writes its "Carrousel" section key by key in
// the file's own units: the speed in m/min, counts as whole numbers, colours 0..255 and the
// switches as TRUE or FALSE.
TEST(CarrouselDefaults, SavingDefaultsWritesTheSectionInTheFilesUnits)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    SetProfileFileName(strProfile);
    FlushProfileCache();
    {
        CQoremuDoc doc;
        auto* pStock = AddTo<CGLStock>(doc, "STOCK_");
        doc.ClearSelection();
        doc.SelectElement(pStock);
        ASSERT_TRUE(doc.OnCreationCommand(33649));
        auto* pCar = dynamic_cast<CGLCarrousel*>(pStock->GetWorkList().front());
        ASSERT_NE(pCar, nullptr);
        pCar->SetSpeed(0.25f);
        pCar->SetTrackWidth(5.0f);
        pCar->SetSpanCount(12);
        pCar->SetStratumCount(2);
        pCar->SetHAcceleration(0.3f);
        pCar->SetArrow(1);
        pCar->SetAutoArrow(0);
        pCar->SetColor1(1.0f, 0.0f, 0.6f);
        doc.ClearSelection();
        doc.SelectElement(pCar);
        ASSERT_TRUE(doc.OnCreationCommand(32769));
        doc.ClearSelection();
        FlushProfileCache();
        doc.CloseDocument();
    }
    std::ifstream file(strProfile);
    std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    strText.erase(std::remove(strText.begin(), strText.end(), '\r'), strText.end()); // CR LF
    const std::size_t nAt = strText.find("[Carrousel]\n");
    ASSERT_NE(nAt, std::string::npos);
    const std::size_t nEnd = strText.find('[', nAt + 1);
    EXPECT_EQ(strText.substr(nAt, nEnd == std::string::npos ? nEnd : nEnd - nAt),
              "[Carrousel]\nSpeed=15.000000\nWidth=5.000000\nRack1stLevelHeight=0.050000\n"
              "SpanPartition=0.050000\nStratumPartition=0.100000\nSpanCount=12\n"
              "SpanCellCount=1\nStratumCount=2\nStratumLevelCount=4\nHAcceleration=0.300000\n"
              "Color_1_Red=255\nColor_1_Green=0\nColor_1_Blue=153\nColor_2_Red=127\n"
              "Color_2_Green=127\nColor_2_Blue=127\nColor_3_Red=204\nColor_3_Green=204\n"
              "Color_3_Blue=153\nPalletVisible=TRUE\nArrow=TRUE\nReverseCellOrder=FALSE\n"
              "AutoArrow=FALSE\n");
    SetProfileFileName("");
    FlushProfileCache();
}

// The carrousel's sheet: the track width and the gaps under the dimensions, the cell sizes in
// their own group, the four counts under the location and the four switches at the end; no
// barcode, visibility, form or layer. Counts typed there take effect at the document's refresh,
// a count below 1 raised to 1.
TEST_F(CarrouselTest, TheSheetShowsTheTrackSettingsAndItsEditsTakeEffectAtTheRefresh)
{
    CPropertyList list;
    m_pCar->GetStandardProperties(list);
    const std::vector<std::string> top = SheetRowNames(list);
    for (const char* psz : {"BarCode", "Visible", "Form", "Layer"})
        EXPECT_EQ(std::count(top.begin(), top.end(), psz), 0) << psz;
    EXPECT_EQ(std::count(top.begin(), top.end(), "Dimention"), 1);
    // The cell sizes stand right under the dimensions.
    const auto itDim = std::find(top.begin(), top.end(), "Dimention");
    ASSERT_NE(itDim, top.end());
    ASSERT_NE(itDim + 1, top.end());
    EXPECT_EQ(*(itDim + 1), "Dimention-RackCell");
    ASSERT_GE(top.size(), 4u);
    EXPECT_EQ(
        std::vector<std::string>(top.end() - 4, top.end()),
        (std::vector<std::string>{"PalletVisible", "Arrow", "ReverseCellOrder", "AutoArrow"}));
    for (const auto& [pszGroup, names] :
         {std::pair{"Dimention",
                    std::vector<std::string>{"Width", "BarDiameter", "Rack1stLevelHeight",
                                             "SpanPartition", "StratumPartition"}},
          std::pair{"Dimention-RackCell", std::vector<std::string>{"Length", "Height", "Width"}},
          std::pair{"Location", std::vector<std::string>{"SpanCount", "SpanCellCount",
                                                         "StratumCount", "StratumLevelCount"}}})
    {
        const CPropertyList* pGroup = FindSheetGroup(list, pszGroup);
        ASSERT_NE(pGroup, nullptr) << pszGroup;
        EXPECT_EQ(SheetRowNames(*pGroup), names) << pszGroup;
    }

    // Width under the dimensions is the track's; the cell's depth is the one of the cell group.
    for (const auto& [pszGroup, pszName, pszText] :
         {std::tuple{"Dimention", "Width", "5"}, std::tuple{"Location", "SpanCount", "10"},
          std::tuple{"Location", "StratumCount", "2"},
          std::tuple{"Location", "StratumLevelCount", "0"}})
    {
        CGLElementParamProperty* pEdit = FindListedProperty(list, pszGroup, pszName);
        ASSERT_NE(pEdit, nullptr) << pszName;
        pEdit->FromString(m_pCar, pszText, "");
    }
    DeletePropertyList(list);
    EXPECT_EQ(m_pCar->GetLevelCount(), 4) << "the setters only store";
    m_doc.RefreshAllElements();
    EXPECT_EQ(m_pCar->GetStratumLevelCount(), 1);
    EXPECT_EQ(m_pCar->GetLevelCount(), 2);
    EXPECT_EQ(m_pCar->GetBayCount(), 10);
    EXPECT_FLOAT_EQ(m_pCar->GetCellWidth(), 1.1f);
    EXPECT_NEAR(m_pCar->GetTrackRadius(), 1.4f, 1e-6);
    EXPECT_FLOAT_EQ(m_pCar->GetLoopLength(), 12.5f);
    const float S = (12.5f - kPi * 2.8f) / 2.0f;
    EXPECT_NEAR(m_pCar->GetFirstStraightEnd(), S, 1e-5);
    EXPECT_NEAR(m_pCar->GetLength(), S + 5.0f, 1e-5);
}
