/*
 * Tests an element that swaps the length and width of a load as it hands it on to the next device.
 * The tests build small lines from the test kit, link the devices, push loads in with AddBox and
 * then look at the load, the sink and the trace lines. Others cover the turner as an element: its
 * settings, stored record, creation, removal and placement. AddBox is expected to give 1 for a
 * load taken and 0 for one refused.
 */
#include "ConveyerTestKit.h"
#include "CurveTestKit.h"
#include "devices/conveyors/GLPartTurn.h"
#include "elements/ElementProperty.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
struct CTurnLine
{
    // The room given here belongs to the sink, so a test controls what the turner can offer
    // upstream through what lies behind it.
    CTurnLine(float fRoom)
    {
        pTurn = model.Add(new CGLPartTurn(0.0f, 0.0f, 0.0f, "PART_TURN_00001", 0, &model.m_doc));
        pSink = model.Add(new CTestSink("SINK", fRoom));
        CConveyerModel::Link(pTurn, pSink);
    }
    CTestLoad* Load(float fLength, float fWidth)
    {
        CTestLoad* p = model.AddLoad("L", fLength);
        p->SetWidth(fWidth);
        return p;
    }
    CConveyerModelOf<CTraceKeepingDoc> model;
    CGLPartTurn* pTurn = nullptr;
    CTestSink* pSink = nullptr;
};
} // namespace

TEST(CGLPartTurn, TurnsAPassingLoadAndAnswersRoomForTheTurnedLoad)
{
    // The flag is static and so shared by all documents; its former value is kept to be put back
    // after the trace checks.
    const bool bWas = CQoremuDoc::s_bTraceTexts;
    CQoremuDoc::s_bTraceTexts = true;
    CTurnLine line(1.0f);
    CTestLoad* pLoad = line.Load(0.6f, 0.4f);
    // The expected answer is the sink's own 1.0, not reduced by the load's length.
    EXPECT_FLOAT_EQ(line.pTurn->GetFreeRoom(nullptr, pLoad), 1.0f);
    EXPECT_FLOAT_EQ(pLoad->GetLength(), 0.6f); // asking leaves the load as it was
    // No Start or Step is needed: the load has reached the sink by the time AddBox returns.
    ASSERT_EQ(line.pTurn->AddBox(pLoad), 1);
    EXPECT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_FLOAT_EQ(pLoad->GetLength(), 0.4f);
    EXPECT_FLOAT_EQ(pLoad->GetWidth(), 0.6f);
    // The arrival is traced as information (severity 0) of kind 1.
    const auto& lines = line.model.m_doc.m_Lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].strText, "L arrived at here.");
    EXPECT_EQ(lines[0].nSeverity, 0);
    EXPECT_EQ(lines[0].nKind, 1);
    CQoremuDoc::s_bTraceTexts = bWas;

    // Swapping equal sides changes nothing, and a second load is taken after the first.
    CTestLoad* pSquare = line.Load(0.5f, 0.5f);
    ASSERT_EQ(line.pTurn->AddBox(pSquare), 1);
    EXPECT_FLOAT_EQ(pSquare->GetLength(), 0.5f);
    EXPECT_FLOAT_EQ(pSquare->GetWidth(), 0.5f);
}

TEST(CGLPartTurn, RefusedLoadsKeepTheirSize)
{
    struct Case
    {
        const char* pszWhy;
        float fRoom;
        bool bPowerOff;
        bool bNextRefuses;
    };
    // Room 0.2 is below both sides of the 0.6 by 0.4 load, so it fits neither way round. The other
    // two cases have room 1.0, so only the power or the sink's answer can cause the refusal.
    for (const Case& c :
         {Case{"room 0.2", 0.2f, false, false}, Case{"power off", 1.0f, true, false},
          Case{"next refuses", 1.0f, false, true}})
    {
        CTurnLine line(c.fRoom);
        line.pTurn->SetPower(c.bPowerOff ? 0 : 1);
        line.pSink->m_bAccept = !c.bNextRefuses;
        CTestLoad* pLoad = line.Load(0.6f, 0.4f);
        EXPECT_EQ(line.pTurn->AddBox(pLoad), 0) << c.pszWhy;
        EXPECT_FLOAT_EQ(pLoad->GetLength(), 0.6f) << c.pszWhy;
        EXPECT_FLOAT_EQ(pLoad->GetWidth(), 0.4f) << c.pszWhy;
        // Without power the turner must answer 0 although the sink still has 1.0.
        if (c.bPowerOff)
        {
            EXPECT_FLOAT_EQ(line.pTurn->GetFreeRoom(nullptr, pLoad), 0.0f);
        }
    }
}

// By name the turner offers the standard element settings without the second and third colours
// and without Form: it has one colour and one shape.
TEST(CGLPartTurn, NamedSettingsHaveOneColourAndNoForm)
{
    CGLPartTurn turn;
    CPropertyList list;
    turn.AddClassProperties(list);
    for (const char* psz : {"Length", "Width", "Height", "Color1R", "Color1G", "Color1B"})
        EXPECT_GE(list.Find(psz), 0) << psz;
    for (const char* psz :
         {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B", "Form"})
        EXPECT_EQ(list.Find(psz), -1) << psz;
}

TEST(CGLPartTurn, RecordHoldsTheVersionWord)
{
    CGLPartTurn turn(1.0f, 0.0f, 2.0f, "PART_TURN_00001", 1, nullptr);
    const std::vector<std::uint8_t> aBytes = StoreRecord(turn);
    CGLPartTurn copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_FLOAT_EQ(copy.GetLength(), 0.4f);
    // Storing the copy again compares every byte, so a position lost in loading would show: the
    // copy starts from a default turner, not from 1, 0, 2.
    EXPECT_EQ(StoreRecord(copy), aBytes);
    // The version is the last four bytes, low byte first, so its 1 stands at size - 4.
    EXPECT_EQ(aBytes[aBytes.size() - 4], 1);
}

TEST(CGLPartTurn, CreateMakesANewNumberedTurnerAtTheOrigin)
{
    CConveyerModel model;
    // Position and name differ from what is expected below, so a plain copy of this turner would
    // fail.
    auto* pTurn = model.Add(new CGLPartTurn(3.0f, 0.0f, 2.0f, "T", 0, &model.m_doc));
    CGLElement* pNew = pTurn->Create();
    ASSERT_NE(pNew, nullptr);
    EXPECT_TRUE(pNew->IsKindOf(RUNTIME_CLASS(CGLPartTurn)));
    // Adding 100000 and dropping the first digit pads the number to five digits: 7 gives 100007,
    // then "00007". This holds up to 99999.
    EXPECT_EQ(pNew->GetName(), "PART_TURN_" + std::to_string(100000 + pNew->m_nId).substr(1));
    EXPECT_GT(pNew->m_nId, 0);
    EXPECT_EQ(std::vector<float>({pNew->GetLocalX(), pNew->m_fPositionY}),
              std::vector<float>({0.0f, 0.0f}));
    // The new turner was never added to the model, so the test deletes it itself.
    delete pNew;
}

TEST(CGLPartTurn, ARemovedTurnerLeavesTheDeviceThatCarriesIt)
{
    CConveyerModel model;
    auto* pCarrier = model.Add(new CTestSink("CARRIER"));
    auto* pTurn = model.Add(new CGLPartTurn(0.0f, 0.0f, 0.0f, "PART_TURN_00001", 1, &model.m_doc));
    // The turner is itself the load here, which puts it in the carrier's work list.
    ASSERT_EQ(pCarrier->AddBox(pTurn), 1);
    model.m_doc.RemoveElement(pTurn, 1);
    EXPECT_TRUE(pCarrier->GetWorkList().empty());
}

// On a line the conveyor before the turner hands each load over through it: the load rides on
// turned.
TEST(CGLPartTurn, ALoadOnALineRidesOnTurnedThroughTheTurner)
{
    CConveyerModel model;
    CGLConveyer* pIn = model.AddConveyer("IN", 1.0f);
    auto* pTurn = model.Add(new CGLPartTurn(0.0f, 0.0f, 0.0f, "PART_TURN_00001", 0, &model.m_doc));
    CGLConveyer* pOut = model.AddConveyer("OUT", 1.0f);
    auto* pSink = model.Add(new CTestSink("SINK"));
    CConveyerModel::Link(pIn, pTurn);
    CConveyerModel::Link(pTurn, pOut);
    CConveyerModel::Link(pOut, pSink);
    CTestLoad* pLoad = model.AddLoad("L", 0.6f);
    pLoad->SetWidth(0.4f);
    model.Start();
    ASSERT_EQ(pIn->AddBox(pLoad), 1);
    // The count matters: the load must have left IN but still be on OUT for the next check.
    model.Step(25); // 1.0 m at 0.8 m/s: over the end of IN
    ASSERT_EQ(pOut->GetWorkList(), CElementList{pLoad});
    EXPECT_FLOAT_EQ(pLoad->GetLength(), 0.4f);
    EXPECT_FLOAT_EQ(pLoad->GetWidth(), 0.6f);
    // OUT is as long as IN, so 60 steps leave ample margin over the 25 used there.
    model.Step(60);
    EXPECT_EQ(pSink->m_Arrived, CElementList{pLoad});
    EXPECT_FLOAT_EQ(pLoad->GetLength(), 0.4f); // no turn back on the way on
}

// The placement command puts a small green turner where the view was clicked, named from the
// document's next number.
TEST(CGLPartTurn, ThePlacementCommandPlacesASmallGreenNumberedTurner)
{
    CQoremuDoc doc;
    doc.SetFixedPlacePoint(true, 4.0, 0.5, -2.0);
    ASSERT_TRUE(doc.OnCreationCommand(32979));
    doc.ExecutePlacement();
    // Stops the test before front() is called on an empty list.
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* p = dynamic_cast<CGLPartTurn*>(doc.GetElements().front());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetName(), "PART_TURN_" + std::to_string(100000 + p->m_nId).substr(1));
    // The second value of the place point comes back as Z and the third as Y.
    EXPECT_EQ(std::vector<float>({p->GetPositionX(), p->GetPositionZ(), p->GetPositionY()}),
              std::vector<float>({4.0f, 0.5f, -2.0f}));
    EXPECT_EQ(std::vector<float>({p->GetLength(), p->GetWidth(), p->GetHeight()}),
              std::vector<float>({0.4f, 0.4f, 0.3f}));
    EXPECT_EQ(std::vector<float>({p->GetColor1R(), p->GetColor1G(), p->GetColor1B()}),
              std::vector<float>({0.4f, 0.6f, 0.2f}));
    const std::vector<std::uint8_t> aBytes = StoreRecord(*p);
    ASSERT_GE(aBytes.size(), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(aBytes.end() - 4, aBytes.end()),
              std::vector<std::uint8_t>({1, 0, 0, 0})); // the class version word
    doc.CloseDocument();
}
