// The viewpoint time editor's working list: pages, both modes, taking a page back, the order
// check and handing the list to the view.
#include "document/QoremuDoc.h"
#include "views/QoremuView.h"
#include "views/ViewPointTimeEditor.h"

#include <gtest/gtest.h>

namespace
{
const CDateTime kBase(2007, 2, 2, 8, 0, 0);

CViewPoint PointAt(int nStartSeconds, int nEndSeconds)
{
    CViewPoint point;
    point.m_StartTime = kBase + CDateTimeSpan(0, 0, 0, nStartSeconds);
    if (nEndSeconds >= 0)
    {
        point.m_EndTime = kBase + CDateTimeSpan(0, 0, 0, nEndSeconds);
        point.m_bHasEnd = 1;
    }
    return point;
}

class ViewPointTimeEditor : public ::testing::Test
{
protected:
    // n viewpoints 100 s apart, each held 50 s, the newest without end.
    void FillWith(int n)
    {
        std::deque<CViewPoint> list;
        for (int i = 0; i < n; ++i)
            list.push_front(PointAt(100 * i, i == n - 1 ? -1 : 100 * i + 50));
        m_View.SetViewPointList(std::move(list));
        m_Editor.Fill(&m_View, kBase);
    }

    CQoremuDoc m_Doc;
    CQoremuView m_View{&m_Doc};
    CViewPointTimeEditor m_Editor;
    std::string m_strError;
};
} // namespace

TEST_F(ViewPointTimeEditor, SevenViewPointsMakeTwoPagesAndTheSecondHoldsOneRow)
{
    FillWith(7);
    EXPECT_EQ(m_Editor.GetPageCount(), 2);
    EXPECT_EQ(m_Editor.GetPage(), 1);
    EXPECT_EQ(m_Editor.GetRow(0).m_strFirst, "02/02/2007 08:00:00");
    EXPECT_EQ(m_Editor.GetRow(0).m_strSecond, "02/02/2007 08:00:50");
    ASSERT_TRUE(m_Editor.NextPage(m_strError)) << m_strError;
    EXPECT_EQ(m_Editor.GetPage(), 2);
    EXPECT_TRUE(m_Editor.GetRow(0).m_bUsed);
    EXPECT_EQ(m_Editor.GetRow(0).m_nNumber, 7);
    EXPECT_EQ(m_Editor.GetRow(0).m_strSecond, "") << "the newest has no end";
    for (int i = 1; i < CViewPointTimeEditor::kRows; ++i)
        EXPECT_FALSE(m_Editor.GetRow(i).m_bUsed);
    EXPECT_TRUE(m_Editor.NextPage(m_strError));
    EXPECT_EQ(m_Editor.GetPage(), 2) << "no page past the last";
}

TEST_F(ViewPointTimeEditor, DifferenceModeTurnsTypedSecondsIntoTimesFromTheBase)
{
    FillWith(1);
    ASSERT_TRUE(m_Editor.ToggleMode(m_strError));
    EXPECT_EQ(m_Editor.GetMode(), CViewPointTimeEditor::MODE_DIFFERENCE);
    m_Editor.SetRowTexts(0, "10", "20");
    ASSERT_TRUE(m_Editor.Ok(m_strError)) << m_strError;
    const CViewPoint& point = m_View.GetViewPoints().front();
    EXPECT_EQ(point.m_StartTime.Format("%H:%M:%S"), "08:00:10");
    EXPECT_EQ(point.m_EndTime.Format("%H:%M:%S"), "08:00:30");
    EXPECT_EQ(point.m_nDifferenceMode, 1);
}

TEST_F(ViewPointTimeEditor, TypedTimesAreCheckedBeforeAnythingChanges)
{
    FillWith(3);
    // A time of day takes its date from the base time.
    m_Editor.SetRowTexts(0, "08:00:05", "08:00:40");
    ASSERT_TRUE(m_Editor.NextPage(m_strError)) << m_strError;
    EXPECT_EQ(m_Editor.GetRow(0).m_strFirst, "02/02/2007 08:00:05");

    // An empty end is accepted on the newest only; a bad start is refused with its number.
    m_Editor.SetRowTexts(1, m_Editor.GetRow(1).m_strFirst, "");
    EXPECT_FALSE(m_Editor.NextPage(m_strError));
    EXPECT_EQ(m_strError, "No 2 的结束时间的格式上有错误。");
    m_Editor.SetRowTexts(1, "08:01:40", "08:02:30");
    m_Editor.SetRowTexts(2, "tomorrow", "");
    EXPECT_FALSE(m_Editor.Ok(m_strError));
    EXPECT_EQ(m_strError, "No 3 的开始时间的格式上有错误。");
    EXPECT_EQ(m_View.GetViewPoints().size(), 3u);

    // The order check: an end before the next start is refused, and the view keeps its list.
    m_Editor.SetRowTexts(2, "08:02:00", "");
    EXPECT_FALSE(m_Editor.Ok(m_strError));
    EXPECT_EQ(m_strError, "No 3 的开始时间不能先于No 2 的结束时间。");
    m_Editor.SetRowTexts(2, "08:03:00", "");
    EXPECT_TRUE(m_Editor.Ok(m_strError)) << m_strError;
    EXPECT_EQ(m_View.GetViewPoints().back().m_StartTime.Format("%H:%M:%S"), "08:00:05");
}

TEST_F(ViewPointTimeEditor, AddInsertAndDeleteWorkOnTheWorkingListOnly)
{
    FillWith(2);
    std::string strError;
    EXPECT_FALSE(m_Editor.HasChanges(strError)) << "closing unchanged asks nothing";

    ASSERT_TRUE(m_Editor.Add(m_strError));
    ASSERT_EQ(m_Editor.GetCount(), 3u);
    EXPECT_EQ(m_Editor.GetList()[1].m_bHasEnd, 1) << "time mode ends the newest so far";
    EXPECT_EQ(m_Editor.GetList()[0].m_bHasEnd, 0);

    // Inserting before row 2 starts at row 1's end and ends at row 2's start.
    ASSERT_TRUE(m_Editor.Insert(1, m_strError));
    ASSERT_EQ(m_Editor.GetCount(), 4u);
    EXPECT_EQ(m_Editor.GetRow(1).m_strFirst, "02/02/2007 08:00:50");
    EXPECT_EQ(m_Editor.GetRow(1).m_strSecond, "02/02/2007 08:01:40");

    m_Editor.Delete(1);
    EXPECT_EQ(m_Editor.GetCount(), 3u);
    EXPECT_EQ(m_View.GetViewPoints().size(), 2u);
    EXPECT_TRUE(m_Editor.HasChanges(strError));
}

// In difference mode a full page moves every later viewpoint with its last end, and a deleted
// row's transition and keep move the later ones earlier.
TEST_F(ViewPointTimeEditor, DifferenceModeShiftsTheViewPointsAfterAPageOrADeletedRow)
{
    FillWith(7);
    ASSERT_TRUE(m_Editor.ToggleMode(m_strError));
    EXPECT_EQ(m_Editor.GetRow(1).m_strFirst, "50") << "from the end before it";
    EXPECT_EQ(m_Editor.GetRow(1).m_strSecond, "50");
    for (int i = 0; i < CViewPointTimeEditor::kRows; ++i)
        m_Editor.SetRowTexts(i, m_Editor.GetRow(i).m_strFirst, m_Editor.GetRow(i).m_strSecond);
    m_Editor.SetRowTexts(5, "50", "60"); // the page's last end 10 s later
    ASSERT_TRUE(m_Editor.NextPage(m_strError)) << m_strError;
    EXPECT_EQ(m_Editor.GetRow(0).m_strFirst, "50") << "moved with the page's last end";
    EXPECT_EQ(m_Editor.GetRow(0).m_strSecond, "0") << "the newest has no end";
    ASSERT_TRUE(m_Editor.ToggleMode(m_strError));
    EXPECT_EQ(m_Editor.GetRow(0).m_strFirst, "02/02/2007 08:10:10");
    EXPECT_EQ(m_Editor.GetRow(0).m_strSecond, "02/02/2007 08:10:10")
        << "taken back in difference mode, a keep of 0 is an end at the start";

    ASSERT_TRUE(m_Editor.PreviousPage(m_strError)) << m_strError;
    ASSERT_TRUE(m_Editor.ToggleMode(m_strError));
    m_Editor.SetRowTexts(1, "50", "50");
    m_Editor.Delete(1); // 100 s out of the schedule
    ASSERT_EQ(m_Editor.GetCount(), 6u);
    ASSERT_TRUE(m_Editor.ToggleMode(m_strError));
    EXPECT_EQ(m_Editor.GetRow(1).m_strFirst, "02/02/2007 08:01:40");
    EXPECT_EQ(m_Editor.GetRow(5).m_strFirst, "02/02/2007 08:08:30");
}

// An end before its own start is refused with both numbers of that viewpoint, the earliest one
// included; the view keeps its list.
TEST_F(ViewPointTimeEditor, AnEndBeforeItsOwnStartIsRefusedWithTheViewPointsNumber)
{
    struct SCase
    {
        int nRow;
        const char *pszStart, *pszEnd;
        const char* pszMessage;
    } const aCases[] = {
        {0, "08:00:30", "08:00:20", "No 1 的结束时间不能先与No 1 的开始时间。"},
        {1, "08:01:40", "08:01:30", "No 2 的结束时间不能先与No 2 的开始时间。"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nRow);
        FillWith(3);
        m_Editor.SetRowTexts(c.nRow, c.pszStart, c.pszEnd);
        EXPECT_FALSE(m_Editor.Ok(m_strError));
        EXPECT_EQ(m_strError, c.pszMessage);
        EXPECT_EQ(m_View.GetViewPoints().back().m_StartTime.Format("%H:%M:%S"), "08:00:00");
    }
}

// OK hands the repeat check to the newest viewpoint in difference mode only; the rows of the
// page taken back take it as it is.
TEST_F(ViewPointTimeEditor, OkGivesTheNewestTheRepeatCheckInDifferenceModeOnly)
{
    for (const bool bDifference : {false, true})
    {
        SCOPED_TRACE(bDifference);
        FillWith(2);
        if (bDifference)
        {
            ASSERT_TRUE(m_Editor.ToggleMode(m_strError));
        }
        m_Editor.SetRepeat(true);
        ASSERT_TRUE(m_Editor.Ok(m_strError)) << m_strError;
        EXPECT_EQ(m_View.GetViewPoints().front().m_nRepeat, bDifference ? 1 : 0);
        EXPECT_EQ(m_View.GetViewPoints().front().m_nDifferenceMode, bDifference ? 1 : 0);
        EXPECT_EQ(m_View.GetViewPoints().back().m_nRepeat, 1) << "a row takes the check as it is";
    }
}

// A repeating schedule read from a record older than the difference mode: the newest viewpoint
// repeats in time mode, and closing the editor unchanged asks nothing.
TEST_F(ViewPointTimeEditor, ARepeatingTimeModeScheduleClosesUnchangedWithoutAQuestion)
{
    std::deque<CViewPoint> list = {PointAt(100, -1), PointAt(0, 50)};
    list.front().m_nRepeat = 1;
    m_View.SetViewPointList(std::move(list));
    m_Editor.Fill(&m_View, kBase);
    ASSERT_EQ(m_Editor.GetMode(), CViewPointTimeEditor::MODE_TIME);
    ASSERT_TRUE(m_Editor.GetRepeat());
    EXPECT_FALSE(m_Editor.HasChanges(m_strError)) << m_strError;
}

// In difference mode a new viewpoint holds nothing: added, it ends where it starts at the
// simulated time now; inserted, it runs from the end before it to its own start, and the row
// after it keeps its transition.
TEST_F(ViewPointTimeEditor, DifferenceModeAddedAndInsertedViewPointsEndAtTheirStart)
{
    FillWith(2);
    ASSERT_TRUE(m_Editor.ToggleMode(m_strError));
    for (int i = 0; i < 2; ++i)
        m_Editor.SetRowTexts(i, m_Editor.GetRow(i).m_strFirst, m_Editor.GetRow(i).m_strSecond);
    ASSERT_TRUE(m_Editor.Add(m_strError)) << m_strError;
    ASSERT_EQ(m_Editor.GetCount(), 3u);
    const CViewPoint& added = m_Editor.GetList().front();
    EXPECT_EQ(added.m_StartTime.m_dt, m_Doc.GetSimulationTime().m_dt);
    EXPECT_EQ(added.m_bHasEnd, 1);
    EXPECT_EQ(added.m_EndTime.m_dt, added.m_StartTime.m_dt);
    EXPECT_EQ(m_Editor.GetRow(2).m_strSecond, "0");

    for (int i = 0; i < 3; ++i)
        m_Editor.SetRowTexts(i, m_Editor.GetRow(i).m_strFirst, m_Editor.GetRow(i).m_strSecond);
    ASSERT_TRUE(m_Editor.Insert(1, m_strError)) << m_strError;
    ASSERT_EQ(m_Editor.GetCount(), 4u);
    EXPECT_EQ(m_Editor.GetRow(1).m_nNumber, 2);
    EXPECT_EQ(m_Editor.GetRow(1).m_strFirst, "0") << "it starts where row 1 ends";
    EXPECT_EQ(m_Editor.GetRow(1).m_strSecond, "0");
    EXPECT_EQ(m_Editor.GetRow(2).m_strFirst, "50") << "the old row 2 keeps its transition";
    ASSERT_TRUE(m_Editor.ToggleMode(m_strError)) << m_strError;
    EXPECT_EQ(m_Editor.GetRow(1).m_strFirst, "02/02/2007 08:00:50");
    EXPECT_EQ(m_Editor.GetRow(1).m_strSecond, "02/02/2007 08:00:50");
}
