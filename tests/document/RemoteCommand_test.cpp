/*
 * Sends comma-separated command lines to a CQoremuDoc and checks both the reply and what each line
 * left in the document. The tests go through Remote, and a successful CREATE or ADD_RACK replies
 * with the new element's name, so later lines and lookups are built from that reply. Within one
 * document the lines build on each other: a MOVE adds to the position left before it, and a rack
 * needs the stock created earlier. The table of single lines instead starts every row from a new
 * document, so its rows can be reordered freely.
 */
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "elements/GLElement.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// The reply starts empty on each call, so a line that writes none gives "" and not the text of an
// earlier line.
std::string Remote(CQoremuDoc& doc, const std::string& strLine)
{
    std::string strReply;
    doc.ExecuteRemoteCommand(strLine, strReply);
    return strReply;
}

// Accepts the prefix followed by exactly five digits. "STOCK_00012" has 6 + 5 = 11 characters and
// passes; "STOCK_12" fails on its length, "STOCK_0001a" on the digit search.
bool IsNamed(const std::string& str, const std::string& strPrefix)
{
    if (str.size() != strPrefix.size() + 5 || str.compare(0, strPrefix.size(), strPrefix) != 0)
        return false;
    return str.find_first_not_of("0123456789", strPrefix.size()) == std::string::npos;
}
} // namespace

TEST(RemoteCommand, CreateConveyerPlacesItAtTheGivenPointUnclampedWithOneUndoStep)
{
    CQoremuDoc doc;
    const std::string strName = Remote(doc, "CREATE,CONVEYER,1.5,2,0");
    EXPECT_TRUE(IsNamed(strName, "STRAIGHT_CONVEYER_")) << strName;
    ASSERT_EQ(doc.GetElementCount(), 1u);
    CGLElement* p = doc.GetElements().front();
    EXPECT_STREQ(p->GetRuntimeClass()->m_lpszClassName, "CGLConveyer");
    EXPECT_EQ(p->GetName(), strName);
    EXPECT_FLOAT_EQ(p->GetPositionX(), 1.5f);
    EXPECT_FLOAT_EQ(p->GetPositionY(), 2.0f);
    EXPECT_FLOAT_EQ(p->GetPositionZ(), 0.0f);
    EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
    EXPECT_FALSE(doc.IsPlacing());

    // The fixed point holds only for the command: a later click uses the mouse again (the
    // floor of a new document is 0 by 0, so the point is clamped to the origin).
    doc.OnCreationCommand(32780);
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 2u);
    EXPECT_FLOAT_EQ(doc.GetLastElement()->GetPositionX(), 0.0f);

    // A stock far from the origin, and its rack added by name.
    const std::string strStock = Remote(doc, "CREATE,STOCK2,30,40,1");
    EXPECT_TRUE(IsNamed(strStock, "STOCK_")) << strStock;
    EXPECT_FLOAT_EQ(doc.FindElement(strStock)->GetPositionX(), 30.0f);
    EXPECT_FLOAT_EQ(doc.FindElement(strStock)->GetPositionZ(), 1.0f);
    // Counted after the stock exists, so that only what ADD_RACK adds is measured.
    const std::size_t nBefore = doc.GetElementCount();
    const std::string strRack = Remote(doc, "ADD_RACK," + strStock);
    EXPECT_GT(doc.GetElementCount(), nBefore);
    EXPECT_EQ(strRack, doc.GetLastElement()->GetName());
    EXPECT_NE(strRack, strStock);
    EXPECT_EQ(doc.GetSelectedElement(), doc.FindElement(strStock));
    EXPECT_EQ(Remote(doc, "ADD_RACK," + strName), "Parse Error"); // a conveyor is no stock

    // What the user has selected besides does not stop the rack: the named stock gets one.
    doc.ClearSelection();
    doc.SelectElement(doc.FindElement(strName));
    const std::size_t nRacks = doc.GetElementCount();
    const std::string strSecond = Remote(doc, "ADD_RACK," + strStock);
    ASSERT_EQ(doc.GetElementCount(), nRacks + 1);
    EXPECT_EQ(strSecond, doc.GetLastElement()->GetName());
    EXPECT_NE(strSecond, strRack);
    // The parent tells whose rack it is: the count alone would also rise if the rack had gone to
    // another stock.
    EXPECT_EQ(doc.FindElement(strSecond)->GetParentDevice(), doc.FindElement(strStock));

    // A stock the user selected after another element becomes the selected one, and it stays
    // in the selection once.
    CGLElement* pStock = doc.FindElement(strStock);
    doc.ClearSelection();
    doc.SelectElement(doc.FindElement(strName));
    doc.SelectElement(pStock);
    const std::string strThird = Remote(doc, "ADD_RACK," + strStock);
    EXPECT_EQ(doc.FindElement(strThird)->GetParentDevice(), pStock);
    EXPECT_EQ(doc.GetSelectedElement(), pStock);
    const CElementList& selection = doc.GetSelectionList();
    // One hit among two entries: the conveyor and the stock are both still selected, and selecting
    // the stock for the rack added no duplicate.
    EXPECT_EQ(std::count(selection.begin(), selection.end(), pStock), 1);
    EXPECT_EQ(selection.size(), 2u);

    // Grouped with the conveyor, and the group picked through the conveyor (its leader): the
    // named stock still gets the rack.
    doc.ClearSelection();
    doc.SelectElement(doc.FindElement(strName));
    doc.SelectElement(pStock);
    doc.OnGroup();
    // Stops here if no group was formed, since the checks below would then pass without testing
    // one.
    ASSERT_TRUE(pStock->IsAttached());
    doc.ClearSelection();
    CGLElement* pConveyer = doc.FindElement(strName);
    pConveyer->SelectWithGroup(1, pConveyer);
    ASSERT_EQ(doc.GetSelectedElement(), pConveyer);
    const std::size_t nGrouped = doc.GetElementCount();
    const std::string strFourth = Remote(doc, "ADD_RACK," + strStock);
    ASSERT_EQ(doc.GetElementCount(), nGrouped + 1);
    EXPECT_EQ(doc.FindElement(strFourth)->GetParentDevice(), pStock);
    // Reaching a stock inside a group must not leave the document in group members mode.
    EXPECT_FALSE(doc.IsGroupMembersMode());
}

TEST(RemoteCommand, EachLineGetsItsReplyAndARefusedLineChangesNothing)
{
    // The numbers are the state expected after the line, not the amounts sent; m_fHeight is
    // compared with the Z position.
    struct SCase
    {
        const char* m_pszLine;
        const char* m_pszReply; // "=" stands for the conveyor's name
        float m_fX, m_fY, m_fHeight, m_fTurn;
        std::size_t m_nElements;
    };
    // Every row starts at 1, 1, 2, so moving by 1, 2, 3 ends at 2, 3, 5. ROTATE takes off a single
    // turn: 370 becomes 10, but -725 becomes -365. The text abc counts as 0, while nan, inf and
    // 1e39 (beyond a float's range) are refused. BOX gets an empty reply even with nan among its
    // numbers.
    const SCase cases[] = {
        {" MOVE , = , 1 , 2 , 3 ", "MOVE", 2.0f, 3.0f, 5.0f, 0.0f, 1},
        {"move,=,1,2,3", "", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"MOVE,=,1,2", "Parse Error", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"MOVE,NOBODY,1,2,3", "Parse Error", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"MOVE,=,abc,0,0", "MOVE", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"ROTATE,=,0,0,370", "ROTATE", 1.0f, 1.0f, 2.0f, 10.0f, 1},
        {"ROTATE,=,0,0,-725", "ROTATE", 1.0f, 1.0f, 2.0f, -365.0f, 1},
        {"CREATE,CONVEYER,1,2", "Parse Error", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"CREATE,BOX,1,2,3", "", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"CREATE,CONVEYER,nan,2,3", "Parse Error", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"CREATE,BOX,nan,2,3", "", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"MOVE,=,1e39,0,0", "Parse Error", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"ROTATE,=,0,inf,0", "Parse Error", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"DELETE,NOBODY", "Parse Error", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"DELETE", "Parse Error", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"ADD_RACK", "Parse Error", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"HELLO,=", "", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"", "", 1.0f, 1.0f, 2.0f, 0.0f, 1},
        {"DELETE, = ", "=", 0.0f, 0.0f, 0.0f, 0.0f, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszLine);
        CQoremuDoc doc;
        const std::string strName = Remote(doc, "CREATE,CONVEYER,1,1,2");
        // An empty name would turn the "=" of the row into nothing and test a different line.
        ASSERT_FALSE(strName.empty());
        std::string strLine = c.m_pszLine;
        // Replaces the first "=" only, so a row may name the conveyor once.
        if (std::size_t at = strLine.find('='); at != std::string::npos)
            strLine.replace(at, 1, strName);
        const std::string strWanted = std::string(c.m_pszReply) == "=" ? strName : c.m_pszReply;
        EXPECT_EQ(Remote(doc, strLine), strWanted);
        ASSERT_EQ(doc.GetElementCount(), c.m_nElements);
        // After the DELETE row the list is empty, and front() on an empty list is undefined.
        if (c.m_nElements == 0)
            continue;
        CGLElement* p = doc.GetElements().front();
        EXPECT_FLOAT_EQ(p->GetPositionX(), c.m_fX);
        EXPECT_FLOAT_EQ(p->GetPositionY(), c.m_fY);
        EXPECT_FLOAT_EQ(p->GetPositionZ(), c.m_fHeight);
        EXPECT_FLOAT_EQ(p->GetRotationZ(), c.m_fTurn);
        EXPECT_FLOAT_EQ(p->GetRotationX(), 0.0f);
        EXPECT_FLOAT_EQ(p->GetRotationY(), 0.0f);
    }
}

// The program runs under the user's locale; a peer writes its numbers with a decimal point.
TEST(RemoteCommand, NumbersKeepTheirDecimalPointUnderADecimalCommaLocale)
{
    // Set before any line is read and kept until the test ends. A conversion that followed this
    // locale would stop at the point and read 1.5 as 1.
    CDecimalCommaLocale locale;
    if (!locale.IsActive())
        QOREMU_END_TEST_MISSING(locale.GetReason());
    CQoremuDoc doc;
    const std::string strName = Remote(doc, "CREATE,CONVEYER,1.5,2.25,0.5");
    ASSERT_TRUE(IsNamed(strName, "STRAIGHT_CONVEYER_")) << strName;
    CGLElement* p = doc.FindElement(strName);
    ASSERT_NE(p, nullptr);
    struct SCase
    {
        std::string strLine; // empty: the creation above
        float fX, fY, fHeight, fTurn;
    };
    // The rows run in order on one conveyor and add up: 1.5 + 0.25 = 1.75, 2.25 - 1.5 = 0.75, 0.5
    // + 0.125 = 0.625. The turn then leaves the position alone.
    const SCase cases[] = {
        {"", 1.5f, 2.25f, 0.5f, 0.0f},
        {"MOVE," + strName + ",0.25,-1.5,0.125", 1.75f, 0.75f, 0.625f, 0.0f},
        {"ROTATE," + strName + ",0,0,12.5", 1.75f, 0.75f, 0.625f, 12.5f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.strLine);
        if (!c.strLine.empty())
        {
            // Only a refusal is ruled out here; the values below show whether the numbers were
            // read in full.
            EXPECT_NE(Remote(doc, c.strLine), "Parse Error");
        }
        EXPECT_FLOAT_EQ(p->GetPositionX(), c.fX);
        EXPECT_FLOAT_EQ(p->GetPositionY(), c.fY);
        EXPECT_FLOAT_EQ(p->GetPositionZ(), c.fHeight);
        EXPECT_FLOAT_EQ(p->GetRotationZ(), c.fTurn);
    }
}

TEST(RemoteCommand, StartStampsAndStopEndsTheRunWithoutTheSimulationError)
{
    CQoremuDoc doc;
    EXPECT_EQ(Remote(doc, "START"), "START Simulation");
    EXPECT_TRUE(doc.IsRunning());
    EXPECT_EQ(Remote(doc, "START"), "START Simulation"); // no toggle
    EXPECT_TRUE(doc.IsRunning());
    EXPECT_EQ(Remote(doc, " STOP "), "STOP Simulation");
    EXPECT_FALSE(doc.IsRunning());
    // A STOP with no run going gets the same reply as one that ends a run.
    EXPECT_EQ(Remote(doc, "STOP"), "STOP Simulation");
}

TEST(RemoteCommand, APlacementArmedBeforeIsReplacedByTheRemoteCreation)
{
    CQoremuDoc doc;
    const std::string strName = Remote(doc, "CREATE,CONVEYER,0,0,0");
    ASSERT_FALSE(strName.empty());
    // A placement armed before: the remote line replaces it and creates its own.
    doc.OnCreationCommand(33124);
    EXPECT_TRUE(IsNamed(Remote(doc, "CREATE,CONVEYER,5,5,0"), "STRAIGHT_CONVEYER_"));
    // Two and not three: the armed placement left no element of its own beside the two created
    // remotely.
    EXPECT_EQ(doc.GetElementCount(), 2u);
}
