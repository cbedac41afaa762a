/*
 * Edits a copy of a view's timed viewpoints as pages of text rows, shown either as start and end
 * times or as seconds of transition and stay. The list runs newest first while rows are numbered
 * from the oldest, so number 0 is the last list entry. Fill loads the copy and has to come first.
 * ShowPage writes list values into the row texts and TakePageBack reads them back, so paging,
 * switching mode, adding and inserting take the page back before they show it again. The view's
 * own list is replaced only by Ok, after the time order has been checked.
 */
#include "views/ViewPointTimeEditor.h"

#include "devices/cameras/GLCamera.h"
#include "document/QoremuDoc.h"
#include "platform/DateTimeText.h"
#include "platform/Messages.h"
#include "views/QoremuView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Safeguards.h"

namespace
{
// Contains slashes, so ParseDateTime keeps the date of a text written with it. Difference mode
// depends on this when its computed times run past midnight.
constexpr const char* kTimeFormat = "%m/%d/%Y %H:%M:%S";

// The resource text serves as the printf format, so it may hold at most two conversions, both for
// int. A result longer than 255 characters is cut.
std::string Message(unsigned nId, int a, int b = 0)
{
    const std::string strFormat = LoadResourceString(nId);
    char sz[256];
    std::snprintf(sz, sizeof sz, strFormat.c_str(), a, b);
    return sz;
}

CDateTimeSpan SpanOfSeconds(int nSeconds)
{
    // Spans count in days: 43200 seconds give 0.5. The floating divisor keeps the fraction that an
    // integer division would drop.
    return CDateTimeSpan(nSeconds / 86400.0);
}
} // namespace

bool CViewPointTimeEditor::ParseDateTime(const std::string& strText, const CDateTime& base,
                                         CDateTime& dt)
{
    // The program's one reader of typed date-times: a time without seconds or a date written
    // year first is read as everywhere else, not refused as a format error.
    CDateTime parsed;
    if (!ReadFixedDateTime(strText, parsed))
        return false;
    // A text without a slash is a time of day on the base date: "08:30:00" with a base in
    // 05/01/2020 gives 05/01/2020 08:30:00.
    if (strText.find('/') == std::string::npos)
        parsed = CDateTime(base.GetYear(), base.GetMonth(), base.GetDay(), parsed.GetHour(),
                           parsed.GetMinute(), parsed.GetSecond());
    if (parsed.GetStatus() != CDateTime::valid)
        return false;
    // Written only on success, so the caller's value survives a refused text.
    dt = parsed;
    return true;
}

// Cuts to whole seconds. The tiny addition, about 0.000006 s, makes up for rounding in the day
// fraction: 59.999999 gives 60, while 59.9 still gives 59.
int CViewPointTimeEditor::Seconds(const CDateTimeSpan& span)
{
    return static_cast<int>(span.GetTotalDays() * 86400.0 + 1.0 / 172800.0);
}

bool CViewPointTimeEditor::SameViewPoint(const CViewPoint& a, const CViewPoint& b)
{
    // Times come back from texts of whole seconds: equal within half a second. The end time
    // counts only with an end: without one it shows nowhere, and the take-back may set it to the
    // start, which would ask about a change the user never made.
    const auto SameTime = [](const CDateTime& x, const CDateTime& y)
    { return x.GetStatus() == y.GetStatus() && std::fabs(x.m_dt - y.m_dt) < 0.5 / 86400.0; };
    // The view values are compared exactly, as the editor copies them without change; only the
    // times pass through text and need a tolerance.
    return a.m_fDistance == b.m_fDistance && a.m_fTargetX == b.m_fTargetX &&
           a.m_fTargetY == b.m_fTargetY && a.m_fTargetZ == b.m_fTargetZ &&
           a.m_fElevation == b.m_fElevation && a.m_fAzimuth == b.m_fAzimuth &&
           a.m_fReserved1 == b.m_fReserved1 && a.m_fReserved2 == b.m_fReserved2 &&
           a.m_nReserved3 == b.m_nReserved3 && a.m_nSpanStatus == b.m_nSpanStatus &&
           a.m_Span.m_dSpan == b.m_Span.m_dSpan && SameTime(a.m_StartTime, b.m_StartTime) &&
           a.m_bHasEnd == b.m_bHasEnd && (a.m_bHasEnd == 0 || SameTime(a.m_EndTime, b.m_EndTime)) &&
           a.m_nLayers == b.m_nLayers && a.m_nRepeat == b.m_nRepeat &&
           a.m_nDifferenceMode == b.m_nDifferenceMode && a.m_pCamera == b.m_pCamera;
}

void CViewPointTimeEditor::Fill(CQoremuView* pView, const CDateTime& base)
{
    m_pView = pView;
    m_Base = base;
    m_List.assign(pView->GetViewPoints().begin(), pView->GetViewPoints().end());
    m_bRepeat = false;
    m_nMode = MODE_TIME;
    if (!m_List.empty())
    {
        // The newest viewpoint carries the repeat flag and the mode for the whole list; Ok writes
        // them back to the same place.
        m_bRepeat = m_List.front().m_nRepeat != 0;
        m_nMode = m_List.front().m_nDifferenceMode != 0 ? MODE_DIFFERENCE : MODE_TIME;
    }
    m_nPage = 1;
    ShowPage();
}

int CViewPointTimeEditor::GetPageCount() const
{
    // Rounds up, so kRows + 1 viewpoints need two pages. An empty list still has one page.
    return std::max(1, static_cast<int>((m_List.size() + kRows - 1) / kRows));
}

void CViewPointTimeEditor::SetRowTexts(int i, const std::string& strFirst,
                                       const std::string& strSecond)
{
    SRow& row = m_aRows[static_cast<std::size_t>(i)];
    row.m_strFirst = strFirst;
    row.m_strSecond = strSecond;
}

// End of the viewpoint numbered one lower, or the base time before the first. It reads m_EndTime
// without asking m_bHasEnd, so a viewpoint followed by others needs a usable end time.
CDateTime CViewPointTimeEditor::EndBefore(int nNumber) const
{
    if (nNumber <= 0)
        return m_Base;
    const CViewPoint& previous = m_List[m_List.size() - static_cast<std::size_t>(nNumber)];
    return previous.m_EndTime;
}

void CViewPointTimeEditor::ShowPage()
{
    const int nCount = static_cast<int>(m_List.size());
    for (int i = 0; i < kRows; ++i)
    {
        SRow& row = m_aRows[static_cast<std::size_t>(i)];
        const int n = FirstNumberOnPage() + i;
        // Clears the row first, so that rows past the end of the list show nothing from an earlier
        // page.
        row = SRow{};
        if (n >= nCount)
            continue;
        const CViewPoint& point = ByNumber(n);
        row.m_bUsed = true;
        row.m_nNumber = n + 1;
        if (auto* pCamera = dynamic_cast<CGLCamera*>(point.m_pCamera))
            row.m_nCamera = pCamera->GetCameraNo();
        if (m_nMode == MODE_TIME)
        {
            row.m_strFirst = point.m_StartTime.Format(kTimeFormat);
            if (point.m_bHasEnd != 0)
                row.m_strSecond = point.m_EndTime.Format(kTimeFormat);
        }
        else
        {
            const int nTransition = Seconds(point.m_StartTime - EndBefore(n));
            const int nKeep =
                point.m_bHasEnd != 0 ? Seconds(point.m_EndTime - point.m_StartTime) : 0;
            // An overlap shows as 0 seconds. Taking the page back then starts the viewpoint at the
            // previous end: with an end at 10:00:10 and a start at 10:00:05, the start becomes
            // 10:00:10.
            row.m_strFirst = std::to_string(std::max(nTransition, 0));
            row.m_strSecond = std::to_string(std::max(nKeep, 0));
        }
    }
}

// Works in three passes: bring both modes to time texts, check them all, then store. Difference
// mode thus passes the same checks, and the newest viewpoint gets an end there even if it had
// none.
bool CViewPointTimeEditor::TakePageBack(std::string& strError)
{
    const int nCount = static_cast<int>(m_List.size());
    const int nFirst = FirstNumberOnPage();
    std::array<std::string, kRows> aStart, aEnd;
    // The chain of seconds continues from the end of the page before, which must already be in the
    // list.
    CDateTime t = EndBefore(nFirst);
    for (int i = 0; i < kRows; ++i)
    {
        const SRow& row = m_aRows[static_cast<std::size_t>(i)];
        if (m_nMode == MODE_DIFFERENCE)
        {
            // Seconds typed become times, each row starting where the one before ended.
            const CDateTime start = t + SpanOfSeconds(std::atoi(row.m_strFirst.c_str()));
            const CDateTime end = start + SpanOfSeconds(std::atoi(row.m_strSecond.c_str()));
            aStart[static_cast<std::size_t>(i)] = start.Format(kTimeFormat);
            aEnd[static_cast<std::size_t>(i)] = end.Format(kTimeFormat);
            t = end;
        }
        else
        {
            aStart[static_cast<std::size_t>(i)] = row.m_strFirst;
            aEnd[static_cast<std::size_t>(i)] = row.m_strSecond;
        }
    }

    // Checked whole before anything changes: a refused page loses nothing.
    std::array<CDateTime, kRows> aStartTime, aEndTime;
    std::array<bool, kRows> abEnd{};
    int nRows = 0;
    for (int i = 0; i < kRows && nFirst + i < nCount; ++i, ++nRows)
    {
        const int n = nFirst + i;
        const auto k = static_cast<std::size_t>(i);
        if (!ParseDateTime(aStart[k], m_Base, aStartTime[k]))
        {
            strError = Message(691, n + 1);
            return false;
        }
        abEnd[k] = ParseDateTime(aEnd[k], m_Base, aEndTime[k]);
        const bool bNewest = n == nCount - 1;
        // Only the newest viewpoint may stay open, and only with an empty end text; an unreadable
        // one is refused there too.
        if (!abEnd[k] && !(bNewest && aEnd[k].empty()))
        {
            strError = Message(692, n + 1);
            return false;
        }
    }

    CDateTimeSpan moved;
    for (int i = 0; i < nRows; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        CViewPoint& point = ByNumber(nFirst + i);
        point.m_nRepeat = m_bRepeat ? 1 : 0;
        point.m_StartTime = aStartTime[k];
        if (abEnd[k])
        {
            // Must be computed before the old end is overwritten. Each row replaces the value, so
            // the last row's shift remains: an end going from 10:00:20 to 10:00:50 leaves 30
            // seconds. A row that had no end gives zero.
            moved = aEndTime[k] - (point.m_bHasEnd != 0 ? point.m_EndTime : aEndTime[k]);
            point.m_EndTime = aEndTime[k];
            point.m_bHasEnd = 1;
        }
        else
            point.m_bHasEnd = 0;
    }
    // A full page in difference mode moves every later viewpoint with its last end.
    if (m_nMode == MODE_DIFFERENCE && nRows == kRows)
    {
        for (int n = nFirst + kRows; n < nCount; ++n)
        {
            CViewPoint& point = ByNumber(n);
            point.m_StartTime += moved;
            // An open viewpoint gets its start as end time, which keeps EndBefore usable.
            point.m_EndTime = point.m_bHasEnd != 0 ? point.m_EndTime + moved : point.m_StartTime;
        }
    }
    return true;
}

// Walks from the oldest to the newest and reports the first conflict with numbers counted from 1.
// An end equal to the next start passes.
bool CViewPointTimeEditor::CheckOrder(std::string& strError) const
{
    const int nCount = static_cast<int>(m_List.size());
    for (int n = 0; n < nCount; ++n)
    {
        const CViewPoint& point = m_List[m_List.size() - 1 - static_cast<std::size_t>(n)];
        // The newest viewpoint is checked even without an end of its own: the schedule stops at
        // an overlap, so an overlapped viewpoint would never be shown.
        if (n > 0)
        {
            const CViewPoint& previous = m_List[m_List.size() - static_cast<std::size_t>(n)];
            if (previous.m_bHasEnd != 0 && previous.m_EndTime > point.m_StartTime)
            {
                strError = Message(690, n + 1, n);
                return false;
            }
        }
        if (point.m_bHasEnd != 0 && point.m_EndTime < point.m_StartTime)
        {
            strError = Message(689, n + 1, n + 1);
            return false;
        }
    }
    return true;
}

bool CViewPointTimeEditor::PreviousPage(std::string& strError)
{
    if (!TakePageBack(strError))
        return false;
    // Stops at the first page, which is then simply shown again.
    m_nPage = std::max(1, m_nPage - 1);
    ShowPage();
    return true;
}

bool CViewPointTimeEditor::NextPage(std::string& strError)
{
    if (!TakePageBack(strError))
        return false;
    m_nPage = std::min(GetPageCount(), m_nPage + 1);
    ShowPage();
    return true;
}

bool CViewPointTimeEditor::ToggleMode(std::string& strError)
{
    // The texts have to be read in the old mode, since the same field means a time in one mode and
    // seconds in the other.
    if (!TakePageBack(strError))
        return false;
    m_nMode = m_nMode == MODE_TIME ? MODE_DIFFERENCE : MODE_TIME;
    ShowPage();
    return true;
}

bool CViewPointTimeEditor::Add(std::string& strError)
{
    if (!TakePageBack(strError))
        return false;
    CViewPoint point;
    m_pView->GetViewPoint(point);
    if (m_pView->GetDocument() != nullptr)
        point.m_StartTime = m_pView->GetDocument()->GetSimulationTime();
    if (m_nMode == MODE_TIME)
    {
        if (!m_List.empty())
        {
            // In time mode the new viewpoint closes the one before it, replacing any end that one
            // already had.
            m_List.front().m_EndTime = point.m_StartTime;
            m_List.front().m_bHasEnd = 1;
        }
        point.m_bHasEnd = 0;
    }
    else
    {
        // In difference mode it starts with a stay of 0 seconds, to be typed in later.
        point.m_EndTime = point.m_StartTime;
        point.m_bHasEnd = 1;
    }
    m_List.push_front(point);
    ShowPage();
    return true;
}

bool CViewPointTimeEditor::Insert(int nRow, std::string& strError)
{
    const int n = FirstNumberOnPage() + nRow;
    // A row without a viewpoint is no error: nothing is inserted and the result is true. False
    // means that the page was refused.
    if (n >= static_cast<int>(m_List.size()) || !TakePageBack(strError))
        return n >= static_cast<int>(m_List.size());
    CViewPoint point;
    m_pView->GetViewPoint(point);
    point.m_StartTime = EndBefore(n);
    point.m_bHasEnd = 1;
    // In time mode the new viewpoint fills the gap before the row; in difference mode it has no
    // length, so later times stay put.
    point.m_EndTime = m_nMode == MODE_TIME ? ByNumber(n).m_StartTime : point.m_StartTime;
    // Before the row's viewpoint in time order: after it in the list, which is newest first.
    m_List.insert(m_List.begin() + static_cast<std::ptrdiff_t>(m_List.size() - n), point);
    ShowPage();
    return true;
}

void CViewPointTimeEditor::Delete(int nRow)
{
    const int n = FirstNumberOnPage() + nRow;
    if (n >= static_cast<int>(m_List.size()))
        return;
    const SRow& row = m_aRows[static_cast<std::size_t>(nRow)];
    // Used only in difference mode, where both texts are seconds. They must be read before
    // ShowPage rewrites the rows.
    const int nShift = std::atoi(row.m_strFirst.c_str()) + std::atoi(row.m_strSecond.c_str());
    m_List.erase(m_List.begin() + static_cast<std::ptrdiff_t>(m_List.size() - 1 - n));
    if (m_nMode == MODE_DIFFERENCE)
    {
        const CDateTimeSpan shift = SpanOfSeconds(nShift);
        // After the erase, number n is the viewpoint that followed the deleted one. Deleting 10 +
        // 20 seconds moves it and all later ones 30 seconds earlier, so its own transition keeps
        // its length.
        for (int k = n; k < static_cast<int>(m_List.size()); ++k)
        {
            ByNumber(k).m_StartTime -= shift;
            ByNumber(k).m_EndTime -= shift;
        }
    }
    // Deleting the only row of the last page leaves one page fewer.
    m_nPage = std::min(m_nPage, GetPageCount());
    ShowPage();
}

void CViewPointTimeEditor::GoTo(int nRow)
{
    const int n = FirstNumberOnPage() + nRow;
    if (n < static_cast<int>(m_List.size()))
        m_pView->GoToViewPoint(ByNumber(n));
}

// Clears the editor's own pointers to this camera, because ShowPage casts them and must not meet a
// destroyed element. Without a camera the row keeps its default number.
void CViewPointTimeEditor::ForgetCamera(const CGLElement* pCamera)
{
    // The rows stay where they are, so that texts typed on the page still meet their viewpoints.
    for (CViewPoint& point : m_List)
        if (point.m_pCamera == pCamera)
            point.m_pCamera = nullptr;
}

bool CViewPointTimeEditor::Ok(std::string& strError)
{
    if (!TakePageBack(strError) || !CheckOrder(strError))
        return false;
    if (!m_List.empty())
    {
        // Repeat is stored only for difference mode. Fill takes any nonzero mode value as
        // difference, so MODE_TIME has to be zero.
        m_List.front().m_nRepeat = m_nMode == MODE_DIFFERENCE && m_bRepeat ? 1 : 0;
        m_List.front().m_nDifferenceMode = m_nMode;
    }
    m_pView->SetViewPointList(std::move(m_List));
    // A moved-from list has no defined content. After Ok the editor is empty until the next Fill.
    m_List.clear();
    return true;
}

// Takes the page back first, so typed texts count and are stored in the editor's list. A page that
// cannot be read counts as changed, with the reason in strError.
bool CViewPointTimeEditor::HasChanges(std::string& strError)
{
    if (!TakePageBack(strError))
        return true;
    const auto& viewList = m_pView->GetViewPoints();
    if (m_List.size() != viewList.size())
        return true;
    if (m_List.empty())
        return false;
    // The repeat flag counts on the newest viewpoint only, where the check box came from: the
    // take-back gives every row of the page the check box, and older viewpoints that kept
    // another flag would ask about a change the user never made.
    CViewPoint newest = m_List.front();
    newest.m_nRepeat = m_bRepeat ? 1 : 0;
    if (!SameViewPoint(newest, viewList.front()))
        return true;
    const auto SameButRepeat = [](CViewPoint a, const CViewPoint& b)
    {
        a.m_nRepeat = b.m_nRepeat;
        return SameViewPoint(a, b);
    };
    // The sizes were found equal and nonzero above, so skipping the newest entry and passing no
    // end for the second list stay within bounds.
    return !std::equal(m_List.begin() + 1, m_List.end(), viewList.begin() + 1, SameButRepeat);
}
