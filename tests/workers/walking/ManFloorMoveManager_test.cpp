#include "document/QoremuDoc.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "workers/GLInstructionListMan.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GLStraightStairway.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
std::unique_ptr<CMessage> Line(const char* pszWord)
{
    auto p = std::make_unique<CMessage>();
    p->SetCommand(pszWord);
    return p;
}

// Floors 0, 3 and 6 m; a worker on floor 0 at the origin, a device on floor 1.
struct SModel
{
    CQoremuDoc doc;
    CGLInstructionListMan* pWorker = nullptr;
    CGLElement* pDevice = nullptr;
    SModel()
    {
        doc.SetFloorElevations({0.0, 3.0, 6.0});
        pWorker = new CGLInstructionListMan;
        pWorker->m_strName = "MAN";
        pWorker->SetSpeed(1.0f);
        doc.AddElement(pWorker, true);
        pDevice = new CGLElement;
        pDevice->m_strName = "DEV";
        doc.AddElement(pDevice, true);
        pDevice->SetFloorField(1);
        pWorker->SetFloorField(0);
    }
    CGLStraightStairway* Stairway(const char* pszName, float x, float y)
    {
        auto* p = new CGLStraightStairway;
        p->m_strName = pszName;
        p->SetPosition(x, 0.0f, y);
        doc.AddElement(p, true);
        p->ValidateParameters();
        return p;
    }
    int Declare(const char* pszName, int nFrom, int nTo)
    {
        auto line = Line("SET_OTHER_FLOOR_WAY");
        line->SetStringParam("Device", pszName);
        line->SetIntParam("FromFloor", nFrom);
        line->SetIntParam("ToFloor", nTo);
        return pWorker->GetFloorMoveManager().ExecuteCommand(*pWorker, line->GetCommand(), *line);
    }
    // The stairway named in the line a walk to the device gets in front of it, or "" when none.
    std::string Insert()
    {
        CGLInstructionListMan::CLineList lines;
        auto walk = Line("GOTO");
        const int n =
            pWorker->GetFloorMoveManager().InsertFloorMove(*pWorker, pDevice, walk, lines);
        if (n == 0)
        {
            EXPECT_TRUE(walk);
            EXPECT_TRUE(lines.empty());
            return "";
        }
        return lines.front()->GetStringParam("Device");
    }
};
} // namespace

TEST(ManFloorMoveManager, WaysServeBothDirectionsAndTheNearestStairwayIsUsed)
{
    SModel m;
    m.Stairway("FAR", 10.0f, 0.0f);
    m.Stairway("NEAR", 0.0f, 4.0f);
    m.Stairway("TIE", 4.0f, 0.0f);
    // No way yet: the worker walks on its own floor.
    EXPECT_EQ(m.Insert(), "");
    // Declared from floor 2 to 1: serves a move from floor 1 to 2.
    EXPECT_EQ(m.Declare("FAR", 2, 1), 1);
    EXPECT_EQ(m.Insert(), "FAR");
    EXPECT_EQ(m.Declare("NEAR", 1, 2), 1);
    EXPECT_EQ(m.Declare("TIE", 1, 2), 1);
    EXPECT_EQ(m.Insert(), "NEAR"); // at 4 m as TIE, declared first
    {
        // Riding a carrier at (10, 0), the worker at its carrier's origin is nearest to FAR.
        CGLElement carrier;
        carrier.SetPosition(10.0f, 0.0f, 0.0f);
        m.pWorker->SetAttachedTo(&carrier);
        m.pWorker->SetAttached(1);
        EXPECT_EQ(m.Insert(), "FAR");
        m.pWorker->SetAttached(0);
        m.pWorker->SetAttachedTo(nullptr);
    }
    // A name the document does not hold records nothing, and still counts as handled.
    EXPECT_EQ(m.Declare("NOWHERE", 1, 2), 1);
    EXPECT_EQ(m.pWorker->GetFloorMoveManager().GetWays().size(), 3u);
    // A device on the worker's floor needs no move, nor does a worker standing fixed.
    m.pDevice->SetFloorField(0);
    EXPECT_EQ(m.Insert(), "");
    m.pDevice->SetFloorField(1);
    m.pWorker->SetFixedPosition(true);
    EXPECT_EQ(m.Insert(), "");
    m.pWorker->SetFixedPosition(false);
    // Other words are not the manager's; the reset forgets every way.
    auto other = Line("GOTO");
    EXPECT_EQ(m.pWorker->GetFloorMoveManager().ExecuteCommand(*m.pWorker, "GOTO", *other), 0);
    auto reset = Line("RESET_OTHER_FLOOR_WAY");
    EXPECT_EQ(
        m.pWorker->GetFloorMoveManager().ExecuteCommand(*m.pWorker, reset->GetCommand(), *reset),
        1);
    EXPECT_EQ(m.Insert(), "");
}

TEST(ManFloorMoveManager, TheClimbLineAndTheStatusLineGoInFrontOfThePostponedLine)
{
    SModel m;
    m.Stairway("S1", 0.0f, 3.0f);
    m.Declare("S1", 1, 2);
    m.pWorker->SetNoErrorStatus(true);
    CGLInstructionListMan::CLineList lines;
    lines.push_back(Line("LATER"));
    auto walk = Line("GOTO");
    const CMessage* pWalk = walk.get();
    ASSERT_EQ(m.pWorker->GetFloorMoveManager().InsertFloorMove(*m.pWorker, m.pDevice, walk, lines),
              1);
    ASSERT_EQ(lines.size(), 4u);
    auto it = lines.begin();
    EXPECT_EQ((*it)->GetCommand(), "GOTO_FLOOR_THROUGH_STAIRWAY");
    EXPECT_EQ((*it)->GetSenderName(), "MAN");
    EXPECT_EQ((*it)->GetStringParam("Device"), "S1");
    EXPECT_EQ((*it)->GetIntParam("Floor"), 2);
    ++it;
    EXPECT_EQ((*it)->GetCommand(), "SET_SPECIAL_STATUS");
    EXPECT_EQ((*it)->GetStringParam("Status"), "no_error");
    ++it;
    EXPECT_EQ(it->get(), pWalk);
    EXPECT_EQ(m.pWorker->GetPostponedLine(), pWalk);
    ++it;
    EXPECT_EQ((*it)->GetCommand(), "LATER");
}

TEST(ManFloorMoveManager, TheClimbLineResolvesIntoAFootPointAndClimbingPoints)
{
    SModel m;
    CGLStraightStairway* s = m.Stairway("S1", 0.0f, 0.0f);
    struct SCase
    {
        const char* pszDevice;
        int nFloor;
        int nResult;
    };
    const SCase aCases[] = {
        {"S1", 2, 1},   {"S1", 0, -1},   {"S1", 4, -1},
        {"DEV", 2, -1}, {"NONE", 2, -1}, {"S1", 1, -1}, // the worker's own floor: no climb
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszDevice) + " " + std::to_string(c.nFloor));
        auto line = Line("GOTO_FLOOR_THROUGH_STAIRWAY");
        line->SetStringParam("Device", c.pszDevice);
        line->SetIntParam("Floor", c.nFloor);
        CPointListClimbAction climb;
        std::string strName;
        int nFloor = -9;
        float x = 0, h = 0, y = 0;
        EXPECT_EQ(ResolveFloorMoveTarget(*m.pWorker, *line, strName, nFloor, x, h, y, climb),
                  c.nResult);
        EXPECT_EQ(strName, c.pszDevice);
        if (c.nResult == 1)
        {
            EXPECT_EQ(nFloor, 1);
            EXPECT_GT(climb.GetPointCount(), 2u);
            EXPECT_EQ(climb.GetStairway(), s);
            EXPECT_EQ(climb.IsStarted(), 0);
            EXPECT_NEAR(h, 0.0f, 1e-5);
            EXPECT_NEAR(x, -2.6f - 0.0f, 1e-4); // mode 2: beside the lower landing's middle
            EXPECT_NEAR(y, -1.2f, 1e-4);
        }
        else
            EXPECT_EQ(climb.GetPointCount(), 0u);
    }
}

TEST(ManFloorMoveManager, WaysSurviveTheRecordAndGoWithTheirStairway)
{
    CGLStraightStairway s;
    s.m_strName = "S1";
    CManFloorMoveManager a;
    a.AddWay(&s, 0, 2);
    a.AddWay(nullptr, 0, 1); // nothing
    ASSERT_EQ(a.GetWays().size(), 1u);
    CArchive out;
    a.Serialize(out);
    CManFloorMoveManager b;
    CArchive in(out.GetBuffer());
    b.Serialize(in);
    ASSERT_EQ(b.GetWays().size(), 1u);
    EXPECT_EQ(b.GetWays()[0]->m_nFromFloor, 0);
    EXPECT_EQ(b.GetWays()[0]->m_nToFloor, 2);
    std::unique_ptr<CGLElement> pRead(b.GetWays()[0]->m_pStairway);
    ASSERT_NE(dynamic_cast<CGLStraightStairway*>(pRead.get()), nullptr);
    EXPECT_EQ(pRead->m_strName, "S1");
    b.RemoveWaysThrough(pRead.get());
    EXPECT_TRUE(b.GetWays().empty());

    // The version words of the manager and of its ways are not looked at: any word reads alike.
    for (const std::int32_t nWord : {0, 2, 7})
    {
        SCOPED_TRACE(nWord);
        CArchive any;
        any << nWord;
        any.WriteCount(1);
        CManFloorMoveManagerData way(nullptr, 1, 0);
        way.m_nVersion = nWord;
        any.WriteObject(&way);
        CManFloorMoveManager c;
        CArchive inAny(any.GetBuffer());
        c.Serialize(inAny);
        ASSERT_EQ(c.GetWays().size(), 1u);
        EXPECT_EQ(c.GetWays()[0]->m_nFromFloor, 1);
        EXPECT_EQ(c.GetWays()[0]->m_nToFloor, 0);
        EXPECT_EQ(c.GetWays()[0]->m_pStairway, nullptr);
    }
}

TEST(ManDeviceEntry, IsReadAndWrittenBackInItsStoredOrder)
{
    CManDeviceEntry e;
    for (std::size_t i = 0; i < e.m_aTexts.size(); ++i)
        e.m_aTexts[i] = "T" + std::to_string(i + 1);
    e.m_nValue = 7;
    e.m_aValues = {1, 2, 3, 4};
    CArchive out;
    e.Serialize(out);
    CManDeviceEntry copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(copy.m_aTexts, e.m_aTexts);
    EXPECT_EQ(copy.m_aValues, e.m_aValues);
    EXPECT_EQ(in.GetBytesLeft(), 0u);

    // A word out of range counts as 1 (the first form, which ends after the seven texts); a
    // word from 2 to 10 reads the second form.
    struct SCase
    {
        std::int32_t nVersion;
        bool bFirstForm;
    };
    for (const SCase c : {SCase{1, true}, SCase{0, true}, SCase{99, true}, SCase{3, false}})
    {
        SCOPED_TRACE(c.nVersion);
        CArchive old;
        old << c.nVersion << std::int32_t{5};
        for (const char* psz : {"B", "A", "G", "H", "J", "I", "F"})
            old << std::string(psz);
        if (!c.bFirstForm) // a word from 2 to 10 holds the second form's texts and values as well
        {
            for (const char* psz : {"C", "D", "E"})
                old << std::string(psz);
            for (std::int32_t n : {6, 7, 8, 9})
                old << n;
        }
        CManDeviceEntry r;
        CArchive inOld(old.GetBuffer());
        r.Serialize(inOld);
        if (!c.bFirstForm)
        {
            EXPECT_EQ(r.m_aTexts[2] + r.m_aTexts[4], "CE");
            EXPECT_EQ(r.m_aValues[3], 9);
        }
        EXPECT_EQ(r.m_nValue, 5);
        EXPECT_EQ(r.m_aTexts[0], "A");
        EXPECT_EQ(r.m_aTexts[1], "B");
        EXPECT_EQ(r.m_aTexts[5], "F");
        EXPECT_EQ(r.m_aTexts[9], "J");
        EXPECT_EQ(inOld.GetBytesLeft(), 0u);
    }
}
