#include "data/JobRecords.h"
#include "devices/RegisterAllClasses.h"
#include "devices/cranes/GLHoistCrane.h"
#include "devices/cranes/GLTurnTable.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "kernel/MessageParam.h"
#include "kernel/PathFinder.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/devices/conveyors/CurveTestKit.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestDocServices.h"
#include "tests/support/TestElements.h"
#include "tests/support/TestEnvironment.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A turntable in a document with a sink after it; the test steps the table itself.
struct CTableLine
{
    explicit CTableLine(float fRoom = 100.0f)
    {
        pTable = model.Add(new CGLTurnTable(0.0f, 0.0f, 0.0f, "TURNTABLE_00001", 0, &model.m_doc));
        pSink = model.Add(new CTestSink("SINK", fRoom));
        CConveyerModel::Link(pTable, pSink);
    }
    // Steps the table until its phase changes; answers the time that took.
    double RunPhase(double dt = 0.005)
    {
        const int nPhase = pTable->GetTurnState();
        double t = 0.0;
        for (int i = 0; i < 100000 && pTable->GetTurnState() == nPhase; ++i)
        {
            pTable->TransferStep(static_cast<float>(dt), 0, nullptr);
            t += dt;
        }
        return t;
    }
    CConveyerModel model;
    CGLTurnTable* pTable = nullptr;
    CTestSink* pSink = nullptr;
};
} // namespace

TEST(CGLTurnTable, DefaultsAndThePhasesOfOneLoad)
{
    CTableLine line;
    CGLTurnTable& t = *line.pTable;
    EXPECT_FLOAT_EQ(t.GetTurnAngle(), 90.0f);
    EXPECT_FLOAT_EQ(t.GetTurnTime(), 4.0f);
    EXPECT_FLOAT_EQ(t.GetWaitTime(), 1.0f);
    EXPECT_FLOAT_EQ(t.GetSpeed(), 0.8f);
    EXPECT_FLOAT_EQ(t.GetLoadPos(), 0.7f);
    EXPECT_FLOAT_EQ(t.GetUnloadPos(), 0.7f);
    EXPECT_FLOAT_EQ(t.GetFreeRoom(nullptr, nullptr), 1.4f);
    // The two class words of the element record.
    EXPECT_EQ(t.GetExtra1(), 250);
    EXPECT_EQ(t.GetExtra2(), 1);

    CTestLoad* pLoad = line.model.AddLoad("L1", 0.4f);
    ASSERT_EQ(t.AddBox(pLoad), 1);
    EXPECT_EQ(t.GetTurnState(), CGLTurnTable::PHASE_LOAD_IN);
    EXPECT_FLOAT_EQ(pLoad->GetLocalX(), -0.7f);
    EXPECT_EQ(pLoad->m_pParentDevice, &t);
    CMessageParam count;
    ASSERT_EQ(t.GetValue("ChildCount", count), 1);
    EXPECT_EQ(count.GetInt(), 1);
    // Busy: no second load, no room.
    EXPECT_EQ(t.AddBox(line.model.AddLoad("L2")), 0);
    EXPECT_FLOAT_EQ(t.GetFreeRoom(nullptr, nullptr), 0.0f);

    // 0.875 s in, 4 s turning, 1 s waiting, 0.875 s out (hand-over at its end), 4 s back.
    const double expected[] = {0.875, 4.0, 1.0, 0.875, 4.0};
    for (const double d : expected)
        EXPECT_NEAR(line.RunPhase(), d, 0.011) << "phase ending at " << t.GetTurnState();
    EXPECT_EQ(t.GetTurnState(), CGLTurnTable::PHASE_IDLE);
    ASSERT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_FLOAT_EQ(t.GetTableAngle(), 0.0f);
    ASSERT_EQ(t.GetValue("ChildCount", count), 1);
    EXPECT_EQ(count.GetInt(), 0);
    EXPECT_EQ(t.AddBox(line.model.AddLoad("L3")), 1);
}

TEST(CGLTurnTable, OneLongStepRunsSeveralPhasesAndEndsOnTheTargetAngle)
{
    struct Case
    {
        int bNegative;
        float fStep;
        int nPhase;
        float fAngle;
    };
    for (const Case& c : {Case{0, 3.0f, CGLTurnTable::PHASE_TURN, 47.8125f},
                          Case{0, 5.5f, CGLTurnTable::PHASE_WAIT, 90.0f},
                          Case{1, 5.5f, CGLTurnTable::PHASE_WAIT, -90.0f},
                          Case{0, 10.0f, CGLTurnTable::PHASE_HAND_OVER, 90.0f}})
    {
        CTableLine line;
        line.pSink->m_bAccept = false; // the load stays in phase 5
        line.pTable->SetTurnNegative(c.bNegative);
        ASSERT_EQ(line.pTable->AddBox(line.model.AddLoad("L")), 1);
        line.pTable->TransferStep(c.fStep, 0, nullptr);
        EXPECT_EQ(line.pTable->GetTurnState(), c.nPhase) << c.fStep;
        EXPECT_NEAR(line.pTable->GetTableAngle(), c.fAngle, 1e-4) << c.fStep;
    }
}

// Whichever way the table turns (a negative angle, the negative direction, or both), it takes
// the turn time to reach the target angle and the turn time to come back to 0.
TEST(CGLTurnTable, EveryWayOfTurningTakesTheTurnTimeThereAndBack)
{
    struct Case
    {
        float fAngle;
        int bNegative;
        float fTarget;
    };
    for (const Case& c : {Case{90.0f, 0, 90.0f}, Case{90.0f, 1, -90.0f}, Case{-90.0f, 0, -90.0f},
                          Case{-90.0f, 1, 90.0f}})
    {
        SCOPED_TRACE(std::to_string(c.fAngle) + (c.bNegative ? " negative" : ""));
        CTableLine line;
        line.pTable->SetTurnAngle(c.fAngle);
        line.pTable->SetTurnNegative(c.bNegative);
        ASSERT_EQ(line.pTable->AddBox(line.model.AddLoad("L", 0.4f)), 1);
        line.RunPhase(); // in
        EXPECT_NEAR(line.RunPhase(), 4.0, 0.011) << "the turn";
        EXPECT_FLOAT_EQ(line.pTable->GetTableAngle(), c.fTarget);
        line.RunPhase(); // the wait
        line.RunPhase(); // out, the hand-over at its end
        ASSERT_EQ(line.pSink->m_Arrived.size(), 1u);
        EXPECT_NEAR(line.RunPhase(), 4.0, 0.011) << "the turn back";
        EXPECT_EQ(line.pTable->GetTurnState(), CGLTurnTable::PHASE_IDLE);
        EXPECT_FLOAT_EQ(line.pTable->GetTableAngle(), 0.0f);
    }
}

TEST(CGLTurnTable, AWaitOverSeveralStepsAndABackwardUnloadEachEndTheirStep)
{
    // Quarter-second steps, unloading to 0.65 m. Forward, the wait ends in the step from 5.75 s to
    // 6 s with nothing left over (the step less the whole wait), so the load leaves the centre
    // with the next step and reaches 0.65 m in the fourth (at 7 s), not the third.
    // Backward, reaching -0.65 m ends that step too: the hand-over is the next step's.
    struct Case
    {
        int bBackward;
        int nHandOverStep;
    };
    for (const Case& c : {Case{0, 28}, Case{1, 29}})
    {
        SCOPED_TRACE(c.bBackward);
        CTableLine line;
        line.pTable->SetUnloadPos(0.65f);
        line.pTable->SetUnloadBackward(c.bBackward);
        ASSERT_EQ(line.pTable->AddBox(line.model.AddLoad("L", 0.4f)), 1);
        int nStep = 0;
        while (line.pSink->m_Arrived.empty() && nStep < 100)
        {
            line.pTable->TransferStep(0.25f, 0, nullptr);
            ++nStep;
        }
        EXPECT_EQ(nStep, c.nHandOverStep);
    }
}

TEST(CGLTurnTable, RefusalsKeepTheLoadAndSwappingTurnsItsSize)
{
    CTableLine line(0.1f); // the next element's room is too small for a 0.4 load
    line.pTable->SetSwapLoadSize(1);
    CTestLoad* pLoad = line.model.AddLoad("L", 1.2f);
    pLoad->SetWidth(0.8f);
    ASSERT_EQ(line.pTable->AddBox(pLoad), 1);
    line.pTable->TransferStep(10.0f, 0, nullptr);
    EXPECT_EQ(line.pTable->GetTurnState(), CGLTurnTable::PHASE_HAND_OVER);
    EXPECT_EQ(line.pTable->GetWorkCount(), 1);
    line.pSink->m_fRoom = 100.0f;
    line.pSink->m_bAccept = false;
    line.pTable->TransferStep(0.01f, 0, nullptr);
    EXPECT_EQ(line.pTable->GetWorkCount(), 1) << "a refusing next element leaves the load";
    line.pSink->m_bAccept = true;
    line.pTable->TransferStep(0.01f, 0, nullptr);
    ASSERT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_FLOAT_EQ(pLoad->GetLength(), 0.8f);
    EXPECT_FLOAT_EQ(pLoad->GetWidth(), 1.2f);

    // Power off: refused, no room.
    CTableLine off;
    CMessageParam param;
    param.SetBool(0);
    ASSERT_EQ(off.pTable->SetValue("Power", param), 1);
    EXPECT_EQ(off.pTable->AddBox(off.model.AddLoad("L")), 0);
    EXPECT_FLOAT_EQ(off.pTable->GetFreeRoom(nullptr, nullptr), 0.0f);
    EXPECT_EQ(off.pTable->SetValue("Speed", param), 0);
    std::vector<std::string> list;
    off.pTable->GetValueList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"Power,BOOL", "ChildCount,INTEGER"}));
    off.pTable->GetSetValueList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"Power,BOOL"}));
}

// The hand-over waits while half the load's Length is not less than the room the next element
// offers; UnloadPos beyond the table's radius counts as room too. Unloading backward, the load
// reaches the next element turned by 180 degrees, once, however often it was refused.
TEST(CGLTurnTable, TheHandOverWaitsForRoomAndABackwardLoadArrivesTurnedOnce)
{
    struct Case
    {
        float fUnloadPos, fRoom;
        bool bHanded;
    };
    for (const Case& c : {Case{0.7f, 0.35f, false}, Case{0.7f, 0.36f, true}, Case{1.0f, 0.1f, true},
                          Case{1.0f, 0.04f, false}})
    {
        SCOPED_TRACE(std::to_string(c.fUnloadPos) + " room " + std::to_string(c.fRoom));
        CTableLine line(c.fRoom);
        line.pTable->SetUnloadPos(c.fUnloadPos);
        ASSERT_EQ(line.pTable->AddBox(line.model.AddLoad("L", 0.7f)), 1);
        line.pTable->TransferStep(10.0f, 0, nullptr);
        line.pTable->TransferStep(0.05f, 0, nullptr);
        EXPECT_EQ(line.pSink->m_Arrived.size(), c.bHanded ? 1u : 0u);
        EXPECT_EQ(line.pTable->GetWorkCount(), c.bHanded ? 0 : 1);
    }

    CTableLine line;
    line.pTable->SetUnloadBackward(1);
    line.pSink->m_bAccept = false;
    CTestLoad* pLoad = line.model.AddLoad("L", 0.4f);
    pLoad->SetLocalRotationZ(10.0f);
    ASSERT_EQ(line.pTable->AddBox(pLoad), 1);
    line.pTable->TransferStep(10.0f, 0, nullptr);
    ASSERT_EQ(line.pTable->GetTurnState(), CGLTurnTable::PHASE_HAND_OVER);
    EXPECT_FLOAT_EQ(pLoad->GetLocalX(), -0.7f);
    for (int i = 0; i < 3; ++i)
        line.pTable->TransferStep(0.05f, 0, nullptr);
    EXPECT_EQ(line.pTable->GetWorkCount(), 1);
    line.pSink->m_bAccept = true;
    line.pTable->TransferStep(0.05f, 0, nullptr);
    ASSERT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_FLOAT_EQ(pLoad->GetLocalRotationZ(), 190.0f);
}

TEST(CGLTurnTable, ADeletionElsewhereLeavesTheLoadOnTheTableInItsCycle)
{
    CTableLine line;
    CTestSink* pElsewhere = line.model.Add(new CTestSink("ELSEWHERE"));
    CTestLoad* pLoad = line.model.AddLoad("L1", 0.4f);
    ASSERT_EQ(line.pTable->AddBox(pLoad), 1);
    line.pTable->TransferStep(5.0f, 0, nullptr); // in, a whole turn, part of the wait
    ASSERT_EQ(line.pTable->GetTurnState(), CGLTurnTable::PHASE_WAIT);
    line.model.m_doc.RemoveElement(pElsewhere, 1);
    EXPECT_EQ(line.pTable->GetTurnState(), CGLTurnTable::PHASE_WAIT);
    EXPECT_FLOAT_EQ(line.pTable->GetTableAngle(), 90.0f);
    EXPECT_EQ(line.pTable->AddBox(line.model.AddLoad("L2", 0.4f)), 0) << "still busy";
    line.pTable->TransferStep(10.0f, 0, nullptr);
    ASSERT_EQ(line.pSink->m_Arrived.size(), 1u);
    EXPECT_EQ(line.pSink->m_Arrived[0], pLoad);

    // The load itself deleted: the table starts over, empty, at angle 0.
    CTestLoad* pGone = line.model.AddLoad("L3", 0.4f);
    ASSERT_EQ(line.pTable->AddBox(pGone), 1);
    line.pTable->TransferStep(3.0f, 0, nullptr);
    ASSERT_EQ(line.pTable->GetTurnState(), CGLTurnTable::PHASE_TURN);
    line.model.m_doc.RemoveElement(pGone, 1);
    EXPECT_EQ(line.pTable->GetTurnState(), CGLTurnTable::PHASE_IDLE);
    EXPECT_FLOAT_EQ(line.pTable->GetTableAngle(), 0.0f);
    EXPECT_EQ(line.pTable->GetWorkCount(), 0);
}

TEST(CGLTurnTable, RecordKeepsItsFieldsAndTheRoomFollowsLengthOnlyAfterReading)
{
    CGLTurnTable table(1.0f, 0.0f, 2.0f, "TURNTABLE_00001", 1, nullptr);
    table.SetTurnAngle(45.0f);
    table.SetTurnNegative(1);
    table.SetUnloadBackward(1);
    table.SetSwapLoadSize(1);
    table.SetLegs(0);
    table.SetWaitTime(2.5f);
    table.SetRequestText("JOB_A");
    table.SetLength(1.0f);
    EXPECT_FLOAT_EQ(table.GetFreeRoom(nullptr, nullptr), 1.4f) << "Length alone changes nothing";
    const std::vector<std::uint8_t> bytes = StoreRecord(table);
    CGLTurnTable copy;
    EXPECT_EQ(LoadRecord(copy, bytes), 0u);
    EXPECT_FLOAT_EQ(copy.GetTurnAngle(), 45.0f);
    EXPECT_EQ(copy.GetTurnNegative(), 1);
    EXPECT_EQ(copy.GetUnloadBackward(), 1);
    EXPECT_EQ(copy.GetSwapLoadSize(), 1);
    EXPECT_EQ(copy.GetLegs(), 0);
    EXPECT_FLOAT_EQ(copy.GetWaitTime(), 2.5f);
    EXPECT_EQ(copy.GetRequestText(), "JOB_A");
    EXPECT_FLOAT_EQ(copy.GetFreeRoom(nullptr, nullptr), 2.0f);

    // A newer version and an unknown phase are archive errors.
    std::vector<std::uint8_t> newer = bytes;
    CArchive base;
    table.CGLElement::Serialize(base);
    const std::size_t nAt = base.GetBuffer().size(); // the version word
    newer[nAt] = 5;
    CGLTurnTable bad;
    EXPECT_THROW(LoadRecord(bad, newer), CArchiveException);
    std::vector<std::uint8_t> phase = bytes;
    phase[nAt + 4 + 4 + 4] = 9;
    CGLTurnTable bad2;
    EXPECT_THROW(LoadRecord(bad2, phase), CArchiveException);
}

// A record of an earlier version ends before the fields that version did not have yet: the table
// read from it keeps a new table's values for them and reads the record to its end; saved again,
// it is written as the current version.
TEST(CGLTurnTable, OlderRecordsLeaveTheFieldsTheyLackAtANewTablesValues)
{
    CGLTurnTable table(1.0f, 0.0f, 2.0f, "TURNTABLE_00001", 1, nullptr);
    table.SetTurnNegative(1);
    table.SetWaitTime(2.5f);
    table.SetSwapLoadSize(1);
    table.SetLegs(0);
    table.SetTurnAngle(45.0f);
    table.SetUnloadBackward(1);
    table.SetRequestText("JOB_A");
    table.SetLength(1.0f);
    const std::vector<std::uint8_t> bytes = StoreRecord(table);
    CArchive base;
    table.CGLElement::Serialize(base);
    const std::size_t nAt = base.GetBuffer().size(); // the version word
    struct Case
    {
        int nVersion;
        std::size_t nOwnBytes; // the turntable's own part of such a record
        int bSwap, bLegs;
    };
    for (const Case& c : {Case{1, 36, 0, 1}, Case{2, 40, 1, 1}, Case{3, 44, 1, 0}})
    {
        SCOPED_TRACE(c.nVersion);
        std::vector<std::uint8_t> old(bytes.begin(),
                                      bytes.begin() + static_cast<long>(nAt + c.nOwnBytes));
        old[nAt] = static_cast<std::uint8_t>(c.nVersion);
        CGLTurnTable copy;
        EXPECT_EQ(LoadRecord(copy, old), 0u);
        EXPECT_EQ(copy.GetTurnNegative(), 1);
        EXPECT_FLOAT_EQ(copy.GetWaitTime(), 2.5f);
        EXPECT_EQ(copy.GetSwapLoadSize(), c.bSwap);
        EXPECT_EQ(copy.GetLegs(), c.bLegs);
        EXPECT_FLOAT_EQ(copy.GetTurnAngle(), 90.0f);
        EXPECT_EQ(copy.GetUnloadBackward(), 0);
        EXPECT_EQ(copy.GetRequestText(), "");
        EXPECT_FLOAT_EQ(copy.GetFreeRoom(nullptr, nullptr), 2.0f);
        const std::vector<std::uint8_t> again = StoreRecord(copy);
        ASSERT_GT(again.size(), nAt);
        EXPECT_EQ(again[nAt], 4);
    }
}

TEST(CGLTurnTable, TypeDefaultsSectionAndProperties)
{
    CTempProfile profile;
    CGLTurnTable table;
    table.ExchangeProfileDefaults(1);
    const std::string text = profile.Read();
    EXPECT_NE(text.find("[TurnTable]"), std::string::npos);
    for (const char* psz : {"Speed=48", "Length=0.700000", "LoadPos=0.700000", "UnloadPos=0.700000",
                            "Color_2_Blue=229", "Legs=TRUE"})
        EXPECT_NE(text.find(psz), std::string::npos) << psz;

    CPropertyList list;
    table.GetStandardProperties(list);
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : list)
        names.push_back(p->GetName());
    for (const char* psz : {"LoadPos", "UnloadPos", "Arrow", "Legs", "Dimention"})
        EXPECT_NE(std::find(names.begin(), names.end(), psz), names.end()) << psz;
    for (const char* psz : {"Color3", "BarCode", "Form"})
        EXPECT_EQ(std::find(names.begin(), names.end(), psz), names.end()) << psz;
    DeletePropertyList(list);

    CScopedMenuRecorder menus;
    table.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nMenuId, 396u);
    EXPECT_EQ(menus.GetTracked()[0].m_pMenu->GetSource().m_nPosition, 5);
}

TEST(CGLTurnTable, WorkPointsFollowTheFrameAndTheTurn)
{
    CGLTurnTable table(2.0f, 0.0f, 3.0f, "TURNTABLE_00001", 1, nullptr);
    float x = 0, z = 0, y = 0;
    table.GetEndPosition(0, &x, &z, &y);
    EXPECT_NEAR(x, 2.0f - 0.7f, 1e-5);
    EXPECT_NEAR(z, 1.0f, 1e-5);
    EXPECT_NEAR(y, 3.0f, 1e-5);
    ASSERT_EQ(table.GetPosition(0, &x, &z, &y), 1);
    EXPECT_NEAR(x, 2.0f, 1e-5);
    EXPECT_NEAR(std::abs(y - 3.0f), 0.7f, 1e-5); // a quarter turn: beside the centre
    EXPECT_EQ(table.GetPosition(1, &x, &z, &y), 0);
    EXPECT_EQ(table.GetEndPosition(1, &x, &z, &y), 0);
}

// A new table takes its kind's type defaults from the section: Speed per minute, the sizes,
// LoadPos, both colours and the two switches. UnloadPos is written there but not read back, and
// the room offered to a load stays what initialisation set, whatever Length the section gives.
TEST(CGLTurnTable, ANewTableTakesItsTypeDefaultsButNotItsUnloadPos)
{
    CTempProfile profile;
    const std::pair<const char*, const char*> keys[] = {
        {"Speed", "30.000000"},   {"Length", "1.000000"},    {"Height", "0.800000"},
        {"LoadPos", "0.900000"},  {"UnloadPos", "1.100000"}, {"Color_1_Red", "255"},
        {"Color_1_Green", "0"},   {"Color_1_Blue", "51"},    {"Color_2_Red", "0"},
        {"Color_2_Green", "255"}, {"Color_2_Blue", "0"},     {"Arrow", "TRUE"},
        {"Legs", "FALSE"}};
    for (const auto& [pszKey, pszValue] : keys)
        ASSERT_TRUE(WriteProfileString(profile.m_strPath, "TurnTable", pszKey, pszValue));
    CGLTurnTable table;
    EXPECT_FLOAT_EQ(table.GetSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(table.GetLength(), 1.0f);
    EXPECT_FLOAT_EQ(table.GetHeight(), 0.8f);
    EXPECT_FLOAT_EQ(table.GetLoadPos(), 0.9f);
    EXPECT_FLOAT_EQ(table.GetUnloadPos(), 0.7f);
    EXPECT_FLOAT_EQ(table.GetColor1R(), 1.0f);
    EXPECT_FLOAT_EQ(table.GetColor1B(), 0.2f);
    EXPECT_FLOAT_EQ(table.GetColor2G(), 1.0f);
    EXPECT_FLOAT_EQ(table.GetColor2B(), 0.0f);
    EXPECT_EQ(table.GetArrow(), 1);
    EXPECT_EQ(table.GetLegs(), 0);
    EXPECT_FLOAT_EQ(table.GetFreeRoom(nullptr, nullptr), 1.4f);
}

// The output point lies where a load leaves the table after its turn, at Length from the centre:
// a quarter turn puts it beside the centre toward -y, the negative direction toward +y, and
// unloading backward mirrors it through the centre. It turns with the table's own frame, as the
// input point does, and the link to the next element starts from it.
TEST(CGLTurnTable, TheOutputPointIsWhereTheLoadLeavesAfterTheTurn)
{
    const float L = 0.7f;
    const float c45 = L * static_cast<float>(std::cos(3.14159265358979 / 4.0));
    struct Case
    {
        float fAngle;
        int bNegative, bBackward;
        float fRotation;
        float fOutX, fOutY, fInX, fInY;
    };
    for (const Case& c : {Case{90.0f, 0, 0, 0.0f, 2.0f, 3.0f - L, 2.0f - L, 3.0f},
                          Case{90.0f, 1, 0, 0.0f, 2.0f, 3.0f + L, 2.0f - L, 3.0f},
                          Case{90.0f, 0, 1, 0.0f, 2.0f, 3.0f + L, 2.0f - L, 3.0f},
                          Case{90.0f, 1, 1, 0.0f, 2.0f, 3.0f - L, 2.0f - L, 3.0f},
                          Case{45.0f, 0, 0, 0.0f, 2.0f + c45, 3.0f - c45, 2.0f - L, 3.0f},
                          Case{180.0f, 0, 0, 0.0f, 2.0f - L, 3.0f, 2.0f - L, 3.0f},
                          Case{90.0f, 0, 0, 90.0f, 2.0f - L, 3.0f, 2.0f, 3.0f + L}})
    {
        SCOPED_TRACE(std::to_string(c.fAngle) + (c.bNegative ? " negative" : "") +
                     (c.bBackward ? " backward" : "") + " frame " + std::to_string(c.fRotation));
        CGLTurnTable table(2.0f, 0.0f, 3.0f, "TURNTABLE_00001", 1, nullptr);
        table.SetTurnAngle(c.fAngle);
        table.SetTurnNegative(c.bNegative);
        table.SetUnloadBackward(c.bBackward);
        table.SetRotationZ(c.fRotation);
        CGLElement& element = table;
        float x = 0, z = 0, y = 0;
        ASSERT_EQ(element.GetPosition(0, &x, &z, &y), 1);
        EXPECT_NEAR(x, c.fOutX, 1e-5);
        EXPECT_NEAR(z, 1.0f, 1e-5);
        EXPECT_NEAR(y, c.fOutY, 1e-5);
        EXPECT_NEAR(element.GetPlacedPositionX(), c.fOutX, 1e-5);
        EXPECT_NEAR(element.GetPlacedPositionZ(), 1.0f, 1e-5);
        EXPECT_NEAR(element.GetPlacedPositionY(), c.fOutY, 1e-5);
        ASSERT_EQ(element.GetEndPosition(0, &x, &z, &y), 1);
        EXPECT_NEAR(x, c.fInX, 1e-5);
        EXPECT_NEAR(z, 1.0f, 1e-5);
        EXPECT_NEAR(y, c.fInY, 1e-5);
        element.GetLabelPosition(&x, &z, &y);
        EXPECT_NEAR(x, 2.0f, 1e-5);
        EXPECT_NEAR(z, 0.0f, 1e-5);
        EXPECT_NEAR(y, 3.0f, 1e-5);
    }
    // Loads move on and off at Speed, which route searches read.
    CGLTurnTable table;
    table.SetSpeed(1.25f);
    EXPECT_FLOAT_EQ(static_cast<CGLElement&>(table).GetCurrentSpeed(), 1.25f);
}

TEST(CGLTurnTable, SizeBoundsOfTheTableAndTheHoistCrane)
{
    CGLTurnTable table;
    CGLHoistCrane crane;
    CGLElement plain;
    struct Case
    {
        int nKind, bUpper;
        float fTable, fCrane;
    };
    for (const Case& c : {Case{1, 0, 0.1f, 1.0f}, Case{3, 0, 0.1f, 1.0f}, Case{2, 1, 50.0f, 50.0f},
                          Case{3, 1, 10.0f, 10.0f}})
    {
        EXPECT_FLOAT_EQ(table.GetDimensionOffset(c.nKind, c.bUpper), c.fTable) << c.nKind;
        EXPECT_FLOAT_EQ(crane.GetDimensionOffset(c.nKind, c.bUpper), c.fCrane) << c.nKind;
    }
    EXPECT_FLOAT_EQ(table.GetDimensionOffset(5, 0), plain.GetDimensionOffset(5, 0));
    EXPECT_FLOAT_EQ(crane.GetDimensionOffset(1, 2), plain.GetDimensionOffset(1, 2));
}

TEST(CGLTurnTable, RoutesPassThroughTablesAtHalfTheirLength)
{
    CConveyerModel model;
    auto* pA = model.Add(new CGLTurnTable(0.0f, 0.0f, 0.0f, "TURNTABLE_00001", 0, &model.m_doc));
    auto* pB = model.Add(new CGLTurnTable(2.0f, 0.0f, 0.0f, "TURNTABLE_00002", 0, &model.m_doc));
    pB->SetLength(1.0f);
    CConveyerModel::Link(pA, pB);
    CPathFinder finder;
    double dDistance = -1.0;
    CRouteList route;
    ASSERT_TRUE(finder.FindRoute(pA, pB, false, dDistance, route));
    EXPECT_NEAR(dDistance, 0.35 + 0.5, 1e-6);
    EXPECT_EQ(route, (CRouteList{pA, pB}));
}

namespace
{
// A job manager stand-in that keeps what it is asked for.
class CJobKeeper : public CGLElement, public CJobRequestReceiver
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return &testclasses::kJobManager; }
    using CGLElement::RequestJob;
    void RequestJob(CJobInfo* pJob, bool) override { m_Jobs.emplace_back(pJob); }
    std::vector<std::unique_ptr<CJobInfo>> m_Jobs;
};
} // namespace

// The wait after the turn ends with one request to every job manager on the first job-request
// connection, naming the table and its load, at priority 0 with the table's request text; an
// arriving load is traced as having arrived.
TEST(CGLTurnTable, TheWaitEndsWithAJobRequestToEveryManagerOfTheFirstConnection)
{
    CTableLine line;
    std::vector<CJobKeeper*> managers;
    for (const char* psz : {"JM1", "JM2"})
    {
        auto* p = line.model.Add(new CJobKeeper);
        p->m_strName = psz;
        AddNamedConnectionPair("JobRequestConnect1", line.pTable, p);
        managers.push_back(p);
    }
    auto* pOther = line.model.Add(new CJobKeeper);
    pOther->m_strName = "JM3";
    AddNamedConnectionPair("JobRequestConnect2", line.pTable, pOther);
    line.pTable->SetRequestText("TT-GROUP");
    CTestLoad* pLoad = line.model.AddLoad("L1", 0.4f);
    ASSERT_EQ(line.pTable->AddBox(pLoad), 1);
    // In (0.875 s), the turn (4 s), all but the end of the wait.
    line.pTable->TransferStep(5.8f, 0, nullptr);
    ASSERT_EQ(line.pTable->GetTurnState(), CGLTurnTable::PHASE_WAIT);
    EXPECT_TRUE(managers[0]->m_Jobs.empty());
    line.pTable->TransferStep(0.1f, 0, nullptr);
    EXPECT_EQ(line.pTable->GetTurnState(), CGLTurnTable::PHASE_LOAD_OUT);
    for (CJobKeeper* p : managers)
    {
        ASSERT_EQ(p->m_Jobs.size(), 1u) << p->m_strName;
        const CJobInfo& job = *p->m_Jobs[0];
        EXPECT_EQ(job.m_strRequesterName, line.pTable->GetName());
        EXPECT_EQ(job.m_strLoadName, "L1");
        EXPECT_EQ(job.m_nPriority, 0);
        EXPECT_EQ(job.m_strJobRequestGroup, "TT-GROUP");
    }
    EXPECT_TRUE(pOther->m_Jobs.empty());
    line.pTable->TransferStep(10.0f, 0, nullptr);
    EXPECT_EQ(line.pTable->GetTurnState(), CGLTurnTable::PHASE_IDLE);
    EXPECT_EQ(managers[0]->m_Jobs.size(), 1u) << "one request per load";

    CTestDocServices services;
    CGLTurnTable traced(0.0f, 0.0f, 0.0f, "TURNTABLE_00002", 2, &services);
    CTestLoad box("L2");
    ASSERT_EQ(traced.AddBox(&box), 1);
    ASSERT_EQ(services.m_Trace.size(), 1u);
    EXPECT_EQ(services.m_Trace[0].m_strText, "L2 arrived at here.");
    EXPECT_EQ(services.m_Trace[0].m_nKind, 1);
    EXPECT_EQ(services.m_Trace[0].m_pElement, &traced);
    traced.m_pHeldObject1 = nullptr; // the box is the test's own
}

// A table deleted by the user while the run stands still, with a load on it, and given back by
// the undo works that load on: it leaves the table, and the line passes every load as the one
// left alone does, where before the load stayed on the table for good.
TEST(CGLTurnTable, ATableWhoseDeleteIsUndoneWorksItsLoadOn)
{
    SEditedAndAlone models;
    ASSERT_TRUE(models.OpenSeed("TurnTableLine.emu"));
    CQoremuDoc* pEdited = models.pEdited.get();
    CQoremuDoc* pAlone = models.pAlone.get();
    CGLTurnTable* pTable = nullptr;
    for (CGLElement* p : pEdited->GetElements())
        if (auto* pFound = dynamic_cast<CGLTurnTable*>(p))
            pTable = pFound;
    ASSERT_NE(pTable, nullptr);
    for (int i = 0; i < 400 && (pTable->GetHeldObject1() == nullptr || pTable->GetTurnState() < 2);
         ++i)
        models.Run(1);
    CGLElement* pLoad = pTable->GetHeldObject1();
    ASSERT_NE(pLoad, nullptr) << "no load came onto the table";
    const std::string strLoad = pLoad->GetName();

    pEdited->ClearSelection();
    pEdited->SelectElement(pTable);
    pEdited->OnDelete();
    ASSERT_EQ(pEdited->FindElement(strLoad), nullptr);
    ASSERT_TRUE(pEdited->Undo());
    ASSERT_EQ(pTable->GetHeldObject1(), pLoad);

    models.Run(400);
    CGLElement* pLeft = pEdited->FindElement(strLoad);
    EXPECT_TRUE(pLeft == nullptr || pLeft->GetParentDevice() != pTable)
        << "the load stays on the table";
    EXPECT_EQ(CountMade(*pEdited), CountMade(*pAlone));
    EXPECT_EQ(pEdited->GetElementCount(), pAlone->GetElementCount());
}
