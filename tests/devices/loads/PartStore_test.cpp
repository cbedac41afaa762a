#include "../../support/LoadedObjects.h"
#include "control/GLFlowController.h"
#include "devices/loads/PartStore.h"
#include "platform/Archive.h"
#include "tests/devices/loads/StationTestKit.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

TEST(CGLPartStore, PilesBoxesThreeToARowNineToALayerAndRefusesAboveTheLimit)
{
    for (int bLimit : {1, 0})
    {
        SCOPED_TRACE(bLimit);
        CStationModel model;
        auto* pStore = AddTo<CGLPartStore>(model.m_doc, "PART_STORE_");
        pStore->SetLimit(bLimit);
        std::vector<CGLBox*> boxes;
        for (int i = 0; i < 72; ++i)
        {
            boxes.push_back(model.Box(0.3f, 0.3f, 0.2f));
            ASSERT_EQ(pStore->AddBox(boxes.back()), 1) << i;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(boxes[i]->GetLocalX(), 0.1833333f + 0.32f * static_cast<float>(i), 1e-5);
        EXPECT_NEAR(boxes[3]->GetLocalY(), boxes[0]->GetLocalY() + 0.32f, 1e-5); // second row
        EXPECT_FLOAT_EQ(boxes[9]->GetPositionZ(), 0.2f);                         // second layer
        EXPECT_NEAR(boxes[71]->GetPositionZ(), 1.4f, 1e-5);
        EXPECT_FLOAT_EQ(pStore->GetFreeRoom(nullptr, nullptr), 10.0f);
        CGLBox* p73 = model.Box(0.3f, 0.3f, 0.2f);
        if (bLimit)
        {
            EXPECT_EQ(pStore->AddBox(p73), 0);
            EXPECT_FLOAT_EQ(pStore->GetFreeRoom(nullptr, nullptr), -1.0f);
        }
        else
        {
            EXPECT_EQ(pStore->AddBox(p73), 1);
            EXPECT_NEAR(p73->GetPositionZ(), 1.6f, 1e-5);
        }
        EXPECT_EQ(boxes[5]->GetParentDevice(), pStore);
    }
}

TEST(CGLPartStore, PalletCountsATenthOfItsHeightAndTheStopCountStopsEveryLaterLoad)
{
    CStationModel model;
    auto* pStore = AddTo<CGLPartStore>(model.m_doc, "PART_STORE_");
    CGLPallet* pPallet = model.Pallet();
    pPallet->SetHeight(1.2f);
    pPallet->SetSize(0.9f, 0.9f, 1.2f);
    ASSERT_EQ(pStore->AddBox(pPallet), 1);
    ASSERT_EQ(pStore->AddBox(model.Box(0.9f, 0.9f, 0.2f)), 1); // the next layer
    EXPECT_NEAR(pStore->GetLayerZ(), 0.12f, 1e-6);

    pStore->SetStopCount(3);
    model.m_doc.StartSimulation();
    pStore->AddBox(model.Box());
    EXPECT_TRUE(pStore->IsSelected());
    EXPECT_FALSE(model.m_doc.IsRunning());
    model.m_doc.StartSimulation();
    pStore->AddBox(model.Box());
    EXPECT_FALSE(model.m_doc.IsRunning()); // stops again at every further load
}

TEST(CGLPartStore, DeletingTheStoreDeletesWhatItHolds)
{
    CStationModel model;
    auto* pStore = AddTo<CGLPartStore>(model.m_doc, "PART_STORE_");
    CGLBox* pBox = model.Box();
    const std::string strBox = pBox->GetName();
    pStore->AddBox(pBox);
    model.m_doc.RemoveElement(pStore, 0);
    EXPECT_EQ(model.m_doc.FindElement(strBox), nullptr);
}

TEST(CGLPartStore, RecordRoundTripsAndRefusesNewerOrDamaged)
{
    CStationModel model;
    auto* pStore = AddTo<CGLPartStore>(model.m_doc, "PART_STORE_");
    pStore->SetLimit(1);
    pStore->SetStopCount(12);
    pStore->SetJobRequestGroup("G1");
    CArchive whole;
    whole.WriteObject(pStore);
    CArchive in(whole.GetBuffer());
    std::unique_ptr<CGLPartStore> pBack(
        static_cast<CGLPartStore*>(in.ReadObject(RUNTIME_CLASS(CGLPartStore))));
    LeaveLoadedToTest(in, {pBack.get()});
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetLimit(), 1);
    EXPECT_EQ(pBack->GetStopCount(), 12);
    EXPECT_EQ(pBack->GetJobRequestGroup(), "G1");
    std::vector<std::uint8_t> cut = whole.GetBuffer();
    cut.resize(cut.size() - 10);
    CArchive damaged(cut);
    EXPECT_ANY_THROW(delete damaged.ReadObject(RUNTIME_CLASS(CGLPartStore)));
    LeaveLoadedToTest(damaged);
}

// Workers walk to the middle of the open side, 0.3 m out; the store point lies off the end; both
// and the reference point in the frame the store stands in.
TEST(CGLPartStore, PointsLieInTheStoresFrame)
{
    struct
    {
        float fTurnX, fTurnZ;
        float ax, ah, ay, sx, sh, sy;
    } const aCases[] = {
        {0, 0, 1.5f, 0, 3.3f, 1, 0, 2.9f},
        {0, 90, 2.3f, 0, 1.5f, 1.9f, 0, 2},
        {90, 0, 1.5f, -1.3f, 2, 1, -0.9f, 2},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fTurnX << " " << c.fTurnZ);
        CGLPartStore store; // 1 x 1 at X 1, Y 2
        store.SetLocalX(1.0f);
        store.SetPositionY(2.0f);
        store.SetRotationX(c.fTurnX);
        store.SetRotationZ(c.fTurnZ);
        float x = 0, h = 0, y = 0;
        store.GetStorePoint(&x, &h, &y); // asked first: it follows the move by itself
        EXPECT_NEAR(x, c.sx, 1e-4);
        EXPECT_NEAR(h, c.sh, 1e-4);
        EXPECT_NEAR(y, c.sy, 1e-4);
        store.GetBoxMin(&x, &h, &y);
        EXPECT_NEAR(x, c.ax, 1e-4);
        EXPECT_NEAR(h, c.ah, 1e-4);
        EXPECT_NEAR(y, c.ay, 1e-4);
    }
}

namespace
{
class PartStoreDefaults : public CTypeDefaultsFileTest
{
};
} // namespace

// A fresh file gets every key of the section in its order; an absent key is written back from
// the store's current value.
TEST_F(PartStoreDefaults, AFreshFileGetsEveryKeyAndAnAbsentOneTheCurrentValue)
{
    CGLPartStore store;
    const char* const aLines[] = {
        "[PartStore]",    "Limit=FALSE",       "Length=1.000000",   "Height=1.700000",
        "Width=1.000000", "Color_1_Red=127",   "Color_1_Green=178", "Color_1_Blue=127",
        "Color_2_Red=76", "Color_2_Green=102", "Color_2_Blue=127",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aLines));
    WriteFile("[PartStore]\r\nLength=2.000000\r\n");
    store.SetLimit(1);
    store.ExchangeProfileDefaults(0);
    EXPECT_FLOAT_EQ(store.m_fLength, 2.0f);
    EXPECT_EQ(store.GetLimit(), 1);
    const std::vector<std::string> lines = FileLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Limit=TRUE"), lines.end());
}

// Emptied by others, the store gets a full row of room at its next load but places it where the
// pile had got to: behind the row it had filled, not at the start.
TEST(CGLPartStore, AStoreEmptiedByOthersGoesOnFromWhereThePileStood)
{
    CStationModel model;
    auto* pStore = AddTo<CGLPartStore>(model.m_doc, "PART_STORE_");
    std::vector<CGLBox*> boxes;
    for (int i = 0; i < 3; ++i)
    {
        boxes.push_back(model.Box(0.3f, 0.3f, 0.2f));
        ASSERT_EQ(pStore->AddBox(boxes.back()), 1);
    }
    for (CGLBox* pBox : boxes)
        model.m_doc.RemoveElement(pBox, 0);
    ASSERT_TRUE(pStore->m_WorkList.empty());
    CGLBox* pNext = model.Box(0.3f, 0.3f, 0.2f);
    ASSERT_EQ(pStore->AddBox(pNext), 1);
    EXPECT_NEAR(pNext->GetLocalX(), 1.1433333f, 1e-5); // the same row, past the plate's end
    EXPECT_NEAR(pNext->GetLocalY(), 0.1833333f, 1e-5);
    EXPECT_FLOAT_EQ(pNext->GetPositionZ(), 0.0f);
}

// The pile goes on where it stood in a model saved midway, as in the unsaved one; the run reset
// takes the stored loads out of the model at the end of the step and starts the pile again at
// the plate's corner with the room given back. A flow controller linked to the store counts
// each load it takes out of its stretch.
TEST(CGLPartStore, ASavedPileGoesOnAndTheRunResetStartsItAgain)
{
    for (const bool bReopen : {false, true})
    {
        SCOPED_TRACE(bReopen ? "saved and opened again" : "unsaved");
        CStationModel model;
        auto* pStore = AddTo<CGLPartStore>(model.m_doc, "PART_STORE_");
        pStore->SetLimit(1);
        auto* pCounter = AddTo<CGLFlowController>(model.m_doc, "FLOW_CONTROLLER_");
        AddNamedConnectionPair("ControlConnect1", pCounter, pStore);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(pStore->AddBox(model.Box(0.3f, 0.3f, 0.2f)), 1);
        EXPECT_EQ(pCounter->GetFlowOutTotal(), 4);
        const std::string strNext = model.Box(0.3f, 0.3f, 0.2f)->GetName();
        CQoremuDoc opened;
        std::string strError;
        CQoremuDoc* pRun = RunOnAsSavedOrNot(model.m_doc, opened, bReopen, strError);
        ASSERT_NE(pRun, nullptr) << strError;
        if (bReopen)
            opened.StartSimulation();
        auto* pOn = dynamic_cast<CGLPartStore*>(pRun->FindElement(pStore->GetName()));
        auto* pCounterOn = dynamic_cast<CGLFlowController*>(pRun->FindElement(pCounter->GetName()));
        CGLElement* pFifth = pRun->FindElement(strNext);
        ASSERT_NE(pOn, nullptr);
        ASSERT_NE(pCounterOn, nullptr);
        ASSERT_NE(pFifth, nullptr);
        ASSERT_EQ(pOn->m_WorkList.size(), 4u);
        ASSERT_EQ(pOn->AddBox(pFifth), 1);
        EXPECT_NEAR(pFifth->GetLocalX(), 0.5033333f, 1e-5); // second in the second row
        EXPECT_NEAR(pFifth->GetLocalY(), 0.5033333f, 1e-5);
        EXPECT_FLOAT_EQ(pFifth->GetPositionZ(), 0.0f);
        EXPECT_EQ(pCounterOn->GetFlowOutTotal(), 5);

        std::vector<std::string> stored;
        for (CGLElement* p : pOn->m_WorkList)
            stored.push_back(p->GetName());
        ASSERT_EQ(pOn->ResetForRun(), 1);
        EXPECT_TRUE(pOn->m_WorkList.empty());
        EXPECT_FLOAT_EQ(pOn->GetFreeRoom(nullptr, nullptr), 10.0f);
        pRun->SimulationStep();
        for (const std::string& strName : stored)
            EXPECT_EQ(pRun->FindElement(strName), nullptr) << strName;
        std::string strName;
        const int nId = pRun->NewElementName("BOX_", strName);
        auto* pBox = new CGLBox(0, 0, 0, strName, "b", nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr);
        pBox->SetDocument(pRun);
        pRun->AddElement(pBox, true);
        ASSERT_EQ(pOn->AddBox(pBox), 1);
        EXPECT_NEAR(pBox->GetLocalX(), 0.1833333f, 1e-5);
        EXPECT_NEAR(pBox->GetLocalY(), 0.1833333f, 1e-5);
        EXPECT_FLOAT_EQ(pBox->GetPositionZ(), 0.0f);
        if (bReopen)
            opened.CloseDocument();
    }
}

// The user deletes the store: the loads it holds go with it, and an undo brings them back on it.
TEST(CGLPartStore, TheUsersDeleteTakesTheStoredLoadsAlong)
{
    CQoremuDoc doc; // not running: the delete removes at once
    auto* pStore = AddTo<CGLPartStore>(doc, "PART_STORE_");
    auto* pBox = AddTo<CGLBox>(doc, "BOX_");
    pBox->SetSize(0.3f, 0.3f, 0.2f);
    ASSERT_EQ(pStore->AddBox(pBox), 1);
    doc.ClearSelection();
    doc.SelectElement(pStore);
    doc.OnDelete();
    EXPECT_EQ(doc.FindElement(pStore->GetName()), nullptr);
    EXPECT_EQ(doc.FindElement(pBox->GetName()), nullptr);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.FindElement(pBox->GetName()), pBox);
    EXPECT_EQ(pBox->GetParentDevice(), pStore);
    EXPECT_EQ(pStore->m_WorkList, CElementList{pBox});
}

// Both of the store's lists, each name with its kind and the value of its own field.
TEST(CGLPartStore, ThePropertyListsNameTheirFieldsInTheirOrder)
{
    CGLPartStore store;
    store.SetLimit(1);
    // The common set without the third colour, Form and Power, then Limit.
    const char* const aClassList[] = {
        "PositionX length 0", "PositionY length 0", "PositionZ length 0", "RotationX float 0",
        "RotationY float 0",  "RotationZ float 0",  "Length length 1",    "Height length 1.7",
        "Width length 1",     "Lock bool FALSE",    "Visible bool TRUE",  "Color1R float 0.5",
        "Color1G float 0.7",  "Color1B float 0.5",  "Color2R float 0.3",  "Color2G float 0.4",
        "Color2B float 0.5",  "Layer int 00000001", "Limit bool TRUE",
    };
    EXPECT_EQ(ClassPropertyLines(store), JoinLines(aClassList));
    // The standard set without the third colour, Speed, BarCode, Power and Form, then Limit.
    const char* const aShownList[] = {
        "Dimention group 1, 1.7, 1",
        "Position group 0, 0, 0",
        "Rotate group 0, 0, 0",
        "Color1 group 0.5, 0.7, 0.5",
        "Color2 group 0.3, 0.4, 0.5",
        "Lock bool FALSE",
        "Visible bool TRUE",
        "Layer int 00000001",
        "Floor int 1",
        "Translucent group FALSE, 1",
        "Limit bool TRUE",
    };
    EXPECT_EQ(ShownPropertyLines(store), JoinLines(aShownList));
}

// A record of every version reads its pile where the file left it: the next box goes where the
// stored next X, row Y and layer height put it, and the job-request group and stop count come
// from version 3 on.
TEST(CGLPartStore, ARecordOfEveryVersionGoesOnWithItsPile)
{
    for (int v = 1; v <= 4; ++v)
    {
        SCOPED_TRACE(v);
        CNumberedStationRecord<CGLPartStore> record(v);
        CArchive& ar = record.Archive();
        ar << static_cast<std::int32_t>(1); // Limit
        // Next X, layer height, row Y, row room, height room, width room, row width, layer's
        // highest load.
        for (const float f : {0.2f, 0.4f, 0.3f, 0.5f, 1.0f, 0.6f, 0.3f, 0.2f})
            ar << f;
        if (v >= 3)
        {
            ar << std::string("G3");
            ar << static_cast<std::int32_t>(7);
        }
        if (v >= 4)
            for (const float f : {1.0f, 2.0f, 3.0f})
                ar << f;
        std::unique_ptr<CGLPartStore> pStore(
            ReadRecordBytes<CGLPartStore>(record.Bytes(), nullptr, true));
        ASSERT_NE(pStore, nullptr);
        EXPECT_EQ(pStore->GetLimit(), 1);
        EXPECT_EQ(pStore->GetJobRequestGroup(), v >= 3 ? "G3" : "");
        EXPECT_EQ(pStore->GetStopCount(), v >= 3 ? 7 : 0);
        EXPECT_FLOAT_EQ(pStore->GetLayerZ(), 0.4f);
        // The store holds no load, so the row and width room are given back; the places stay.
        CGLBox box(0, 0, 0, "BOX_00001", "b", 1, 0.3f, 0.2f, 0.3f, 1.0f, 0.0f, 0.0f, nullptr);
        ASSERT_EQ(pStore->AddBox(&box), 1);
        EXPECT_NEAR(box.GetLocalX(), 0.35f, 1e-5);
        EXPECT_NEAR(box.GetLocalY(), 0.45f, 1e-5);
        EXPECT_NEAR(box.GetPositionZ(), 0.4f, 1e-5);
        pStore->m_WorkList.clear();
        box.SetParentLink(nullptr);
    }
}

// With a stop count of 5 the run goes on through the first four loads; the fifth stops it and
// selects the store, and once the run goes on again each further load stops it.
TEST(CGLPartStore, TheFifthLoadStopsTheRunAtAStopCountOfFive)
{
    CStationModel model;
    auto* pStore = AddTo<CGLPartStore>(model.m_doc, "PART_STORE_");
    pStore->SetStopCount(5);
    for (int i = 1; i <= 4; ++i)
    {
        ASSERT_EQ(pStore->AddBox(model.Box()), 1);
        EXPECT_TRUE(model.m_doc.IsRunning()) << i;
        EXPECT_FALSE(pStore->IsSelected()) << i;
    }
    ASSERT_EQ(pStore->AddBox(model.Box()), 1);
    EXPECT_FALSE(model.m_doc.IsRunning());
    EXPECT_TRUE(pStore->IsSelected());
    EXPECT_EQ(model.m_doc.GetResultCode(), 0);
    model.m_doc.StartSimulation();
    ASSERT_EQ(pStore->AddBox(model.Box()), 1);
    EXPECT_FALSE(model.m_doc.IsRunning());
}
