#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "devices/conveyors/GLCompactSorter.h"
#include "devices/loads/GLTray.h"
#include "platform/Archive.h"
#include "tests/support/NameLists.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(CGLTray, AnEmptyTrayTakesOneLoadAndCopiesItsDestination)
{
    CConveyerModel model;
    auto* pTray = model.Add(new CGLTray(0.0f, 0.0f, 0.0f, "Tray_1", 0, &model.m_doc, nullptr));
    CTestLoad* pLoad = model.AddLoad("B1", 0.5f);
    pLoad->SetDestination("CMPTCT_OUTPUT_00001");
    pLoad->SetLocalPosition(3.0f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(pTray->GetFreeRoom(nullptr, pLoad), 1.5f);
    EXPECT_EQ(static_cast<CGLElement*>(pTray)->InitializeDeviceLink(), 1) << "settings applied";
    ASSERT_EQ(pTray->AddBox(pLoad), 1);
    EXPECT_EQ(pTray->GetHeldObject1(), pLoad);
    EXPECT_EQ(pLoad->GetParentDevice(), pTray);
    EXPECT_FLOAT_EQ(pLoad->GetLocalX(), 0.0f);
    EXPECT_FLOAT_EQ(pLoad->m_fPositionY, 0.0f);
    EXPECT_FLOAT_EQ(pLoad->m_fPositionZ, 0.0f);
    EXPECT_EQ(pTray->GetDestination(), "CMPTCT_OUTPUT_00001");
    CTestLoad* pSecond = model.AddLoad("B2");
    EXPECT_FLOAT_EQ(pTray->GetFreeRoom(nullptr, pSecond), 0.0f);
    EXPECT_FLOAT_EQ(pTray->GetAux1(), 1000.0f) << "the hold position";
    EXPECT_EQ(pTray->AddBox(pSecond), 0);
    EXPECT_EQ(pSecond->GetParentDevice(), nullptr);

    // A deleted load leaves the tray empty; the run reset takes a held load out of the model.
    model.m_doc.RemoveElement(pLoad, 1);
    EXPECT_EQ(pTray->GetHeldObject1(), nullptr);
    ASSERT_EQ(pTray->AddBox(pSecond), 1);
    pTray->SetStopped();
    EXPECT_EQ(pTray->ResetForRun(), 1);
    EXPECT_EQ(pTray->GetHeldObject1(), nullptr);
    EXPECT_EQ(pTray->IsStopped(), 1) << "the run reset keeps the stop flag";
    EXPECT_EQ(model.m_doc.FindElementByName("B2"), nullptr);
}

// A tray the add-tray command puts on the selected sorter section, and one made by class as a
// model file makes it, start alike: 0.192 long, 0.332 wide, 0.04 high, red with a grey mat,
// putting its load off at 0.58 m/s, not stopped and level; its sheet shows its speed and its
// barcode only.
TEST(CGLTray, ANewTrayStartsAtItsDefaultsAndShowsOnlyItsSpeedAndBarcode)
{
    CConveyerModel model;
    auto* pSection = model.Add(new CGLCompactSorter);
    pSection->m_pDocument = &model.m_doc;
    pSection->SetLength(2.0f);
    model.m_doc.SelectElement(pSection);
    ASSERT_TRUE(model.m_doc.OnCreationCommand(33218));
    ASSERT_EQ(pSection->m_WorkList.size(), 1u);
    auto* pMade = dynamic_cast<CGLTray*>(pSection->m_WorkList[0]);
    ASSERT_NE(pMade, nullptr);
    CGLTray byClass;
    for (CGLTray* t : {pMade, &byClass})
    {
        SCOPED_TRACE(t == pMade ? "by the command" : "by class");
        EXPECT_FLOAT_EQ(t->m_fScale, 1.0f);
        EXPECT_FLOAT_EQ(t->m_fLength, 0.192f);
        EXPECT_FLOAT_EQ(t->m_fWidth, 0.332f);
        EXPECT_FLOAT_EQ(t->m_fHeight, 0.04f);
        EXPECT_EQ((std::vector<float>{t->GetColor1R(), t->GetColor1G(), t->GetColor1B()}),
                  (std::vector<float>{1.0f, 0.0f, 0.0f}));
        EXPECT_EQ((std::vector<float>{t->GetColor2R(), t->GetColor2G(), t->GetColor2B()}),
                  (std::vector<float>{0.5f, 0.5f, 0.5f}));
        EXPECT_FLOAT_EQ(t->GetPuttingSpeed(), 0.58f);
        EXPECT_EQ(t->IsStopped(), 0);
        EXPECT_FLOAT_EQ(t->GetCarrierRotationX(), 0.0f);
        EXPECT_FLOAT_EQ(t->GetCarrierRotationZ(), 0.0f);
        EXPECT_FLOAT_EQ(t->GetCarrierRotationY(), 0.0f);
        EXPECT_EQ(PropertyNames(*t), (std::vector<std::string>{"Speed", "BarCode"}));
    }
}

TEST(CGLTray, TheStopFlagSwallowsExactlyOneMove)
{
    CGLTray tray;
    tray.SetStopped();
    tray.MoveBy(0.1f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(tray.GetLocalX(), 0.0f);
    EXPECT_EQ(tray.IsStopped(), 0);
    tray.MoveBy(0.1f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(tray.GetLocalX(), 0.1f);
    EXPECT_EQ(tray.TestAndSetStopped(), 0);
    EXPECT_EQ(tray.TestAndSetStopped(), 1);
    tray.SetPositionXY(5.0f, 1.0f);
    EXPECT_FLOAT_EQ(tray.GetLocalX(), 0.1f);
    tray.SetPositionXY(5.0f, 1.0f);
    EXPECT_FLOAT_EQ(tray.GetLocalX(), 5.0f);
    // A tray held in a group does not move either, and the move lock does not keep the flag.
    tray.SetStopped();
    tray.SetAttached(1); // as a group holds its members
    tray.MoveBy(1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(tray.GetLocalX(), 5.0f);
    EXPECT_EQ(tray.IsStopped(), 0);
    tray.SetAttached(0);
    // The Lock property guards removal only: a locked tray still moves.
    tray.SetLock(1);
    tray.MoveBy(1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(tray.GetLocalX(), 6.0f);
    EXPECT_FLOAT_EQ(tray.SetCarrierRotationY(12.0f), 0.0f);
    EXPECT_FLOAT_EQ(tray.SetCarrierRotationY(3.0f), 12.0f);
}

TEST(CGLTray, RecordsKeepTheStopFlagAndAVersionOneRecordKeepsThePuttingSpeed)
{
    CGLTray tray;
    tray.SetStopped();
    tray.SetPuttingSpeed(0.9f);
    tray.SetCarrierRotationX(7.0f);
    const std::vector<std::uint8_t> aBytes = StoreRecord(tray);
    CGLTray copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.IsStopped(), 1);
    EXPECT_FLOAT_EQ(copy.GetPuttingSpeed(), 0.9f);
    EXPECT_FLOAT_EQ(copy.GetCarrierRotationX(), 7.0f);
    EXPECT_EQ(StoreRecord(copy), aBytes);

    CArchive v1;
    CGLElement plain;
    plain.Serialize(v1);
    v1 << std::int32_t{1} << 1.0f << 2.0f << 3.0f << std::int32_t{0};
    CGLTray old;
    EXPECT_EQ(LoadRecord(old, v1.GetBuffer()), 0u);
    EXPECT_FLOAT_EQ(old.GetPuttingSpeed(), 0.58f);
    EXPECT_FLOAT_EQ(old.GetCarrierRotationY(), 3.0f);

    CArchive v3;
    CGLElement plain3;
    plain3.Serialize(v3);
    v3 << std::int32_t{3};
    CGLTray newer;
    EXPECT_THROW(LoadRecord(newer, v3.GetBuffer()), CArchiveException);
}

// A held tray stands: its speed is 0 while its hold value is set; taking a load clears the hold
// value, and so does the loss of its load.
TEST(CGLTray, AHeldTrayStandsAndALoadOrItsLossReleasesIt)
{
    CConveyerModel model;
    auto* pTray = model.Add(new CGLTray(0.0f, 0.0f, 0.0f, "Tray_1", 0, &model.m_doc, nullptr));
    pTray->SetSpeed(0.8f);
    EXPECT_FLOAT_EQ(pTray->GetSpeed(), 0.8f);
    pTray->SetLinkWord(1);
    EXPECT_FLOAT_EQ(pTray->GetSpeed(), 0.0f);
    CTestLoad* pLoad = model.AddLoad("B1", 0.5f);
    ASSERT_EQ(pTray->AddBox(pLoad), 1);
    EXPECT_FLOAT_EQ(pTray->GetSpeed(), 0.8f);
    pTray->SetLinkWord(1);
    model.m_doc.RemoveElement(pLoad, 1);
    EXPECT_FLOAT_EQ(pTray->GetSpeed(), 0.8f);
    pTray->SetPower(0);
    EXPECT_FLOAT_EQ(pTray->GetSpeed(), 0.0f);
}

namespace
{
// A document whose trace is read: it keeps every line it is given.
class CReadTraceDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Lines.push_back({strText, nSeverity, nKind, pElement});
    }
    struct SLine
    {
        std::string strText;
        int nSeverity, nKind;
        const CGLElement* pElement;
    };
    std::vector<SLine> m_Lines;
};
} // namespace

// A load taken by a tray is traced there as arrived, once: a refused second load leaves no line.
TEST(CGLTray, ALoadTakenIsTracedAsArrived)
{
    CConveyerModelOf<CReadTraceDoc> model;
    auto* pTray = model.Add(new CGLTray(0.0f, 0.0f, 0.0f, "Tray_1", 0, &model.m_doc, nullptr));
    ASSERT_EQ(pTray->AddBox(model.AddLoad("B1", 0.5f)), 1);
    EXPECT_EQ(pTray->AddBox(model.AddLoad("B2", 0.5f)), 0);
    ASSERT_EQ(model.m_doc.m_Lines.size(), 1u);
    const auto& line = model.m_doc.m_Lines[0];
    EXPECT_EQ(line.strText, "B1 arrived at here.");
    EXPECT_EQ(line.nSeverity, 0);
    EXPECT_EQ(line.nKind, 1);
    EXPECT_EQ(line.pElement, pTray);
}
