#pragma once

#include "document/ViewStateRecord.h"
#include "platform/DateTime.h"

#include <array>
#include <deque>
#include <string>

class CQoremuView;

// The working copy of a view's viewpoint schedule that the viewpoint time editor shows six
// rows at a time: in time mode as start and end times, in difference mode as transition and
// keep seconds. Rows count from the earliest viewpoint; the list keeps the newest at the head,
// as the view does. The dialog shows the rows' texts and hands typed texts back before every
// action; an action that cannot take the page back answers false with the message to show.
class CViewPointTimeEditor
{
public:
    static constexpr int kRows = 6;
    enum EMode
    {
        MODE_TIME = 0,
        MODE_DIFFERENCE = 1,
    };
    struct SRow
    {
        bool m_bUsed = false; // a viewpoint stands on the row
        int m_nNumber = 0;    // 1-based, from the earliest
        int m_nCamera = 0;    // the camera's number, 0 without
        std::string m_strFirst, m_strSecond;
    };

    // Copies the view's list; the base time is the document's start time.
    void Fill(CQoremuView* pView, const CDateTime& base);

    int GetPage() const { return m_nPage; }
    int GetPageCount() const;
    int GetMode() const { return m_nMode; }
    bool GetRepeat() const { return m_bRepeat; }
    void SetRepeat(bool b) { m_bRepeat = b; }
    const SRow& GetRow(int i) const { return m_aRows[static_cast<std::size_t>(i)]; }
    // The texts as typed into row i (0-based on the page).
    void SetRowTexts(int i, const std::string& strFirst, const std::string& strSecond);
    std::size_t GetCount() const { return m_List.size(); }
    const std::deque<CViewPoint>& GetList() const { return m_List; }

    bool PreviousPage(std::string& strError);
    bool NextPage(std::string& strError);
    bool ToggleMode(std::string& strError);
    bool Add(std::string& strError);
    bool Insert(int nRow, std::string& strError);
    void Delete(int nRow);
    void GoTo(int nRow);
    // A camera left the model while the editor is open: its rows keep the pose, without it.
    void ForgetCamera(const CGLElement* pCamera);
    // Takes the page back, checks the order and hands the list to the view.
    bool Ok(std::string& strError);
    // Closing: true when the list differs from the view's (the dialog asks whether to keep
    // it); false when it may close. A page that cannot be taken back answers true with the
    // message set.
    bool HasChanges(std::string& strError);

    // A typed date-time as the program reads them everywhere; a time of day alone (no "/")
    // takes its date from the base time.
    static bool ParseDateTime(const std::string& strText, const CDateTime& base, CDateTime& dt);
    // Whole seconds of a span (a hair over, so that 10 s read as days stay 10).
    static int Seconds(const CDateTimeSpan& span);
    static bool SameViewPoint(const CViewPoint& a, const CViewPoint& b);

private:
    // Index in the list of the viewpoint with 0-based number n from the earliest.
    CViewPoint& ByNumber(int n) { return m_List[m_List.size() - 1 - static_cast<std::size_t>(n)]; }
    int FirstNumberOnPage() const { return kRows * (m_nPage - 1); }
    CDateTime EndBefore(int nNumber) const; // the previous viewpoint's end, or the base time
    void ShowPage();
    bool TakePageBack(std::string& strError);
    bool CheckOrder(std::string& strError) const;

    CQoremuView* m_pView = nullptr;
    std::deque<CViewPoint> m_List;
    CDateTime m_Base;
    int m_nPage = 1;
    int m_nMode = MODE_TIME;
    bool m_bRepeat = false;
    std::array<SRow, kRows> m_aRows;
};
