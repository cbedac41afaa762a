#pragma once

#include "devices/loads/PalletOfBara.h"

#include <functional>
#include <string>

// The 1-based position of the first '1' of strFlags after the 0-based current one, wrapping to
// the first before it; -1 when there is none, when the current position is outside the text or
// when the text has a single character.
int NextFlaggedBranch(const std::string& strFlags, int nCurrent);

// The folding container of picking: it carries cartons and loads as the carrier of loose goods
// does, knows whether it holds full units of every product it carries, walks its branch flags
// ('1' at position i: branch i + 1 is still to visit) and is tinted while work is pending.
class CGLOricon : public CGLPalletOfBara
{
    DECLARE_SERIAL(CGLOricon)
public:
    CGLOricon();
    CGLOricon(float x, float fHeight, float y, const std::string& strName, int nId,
              CElementDocServices* pDocument, CGLElement* pParent);

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void Draw(CQoremuView* pView) const override;
    int InitializeDeviceLink() override { return 1; } // no colour refresh, no moved mark
    // A new container with this one's settings, named by the document ("ORICON_").
    CGLOricon* Create() override;

    bool HasOriconChild();
    // Holds at least one product, and of each the pieces of its full unit.
    int IsComplete() override;
    float GetCycleTime() override { return m_fCycleTime; }
    void SetCycleTime(float f) override { m_fCycleTime = f; }
    int GetDivision() { return m_nDivision; }
    int SetDivision(int n); // kept within 3..24
    int SetShowPendingItems(int n);
    int SetShowPendingState(int n);
    int GetInUseMark() const { return m_nInUseMark; }
    void SetInUseMark(int n) { m_nInUseMark = n; }

    // ---- Branch flags ----
    void SetSecondBranchCode(const std::string& str) { m_strSecondBranchCode = str; }
    std::string GetSecondBranchCode() { return m_strSecondBranchCode; }
    // The second branch code is the container's mark text: a picking router stamps a unit's
    // area flags into it, and a picking cart's text has one character per slot.
    void SetMarkText(const std::string& str) override { m_strSecondBranchCode = str; }
    std::string GetMarkText() override { return m_strSecondBranchCode; }
    int ClearSecondBranchFlag(int nPosition);
    // True when BranchCode holds no '1' in start..end (1-based; the whole text for a start or
    // end below 1 or an end before the start), or when the second code is set and holds no '1'.
    bool IsBranchRangeClear(int nStart, int nEnd);
    // Its marks are complete by the same test, for IS_BUNKI_END and the branch rules alike.
    bool AreMarksComplete(int nFrom, int nTo) override { return IsBranchRangeClear(nFrom, nTo); }
    // The 1-based branch after the 0-based current one among the '1' flags, wrapping; -1 when
    // nothing is left or no other branch is flagged.
    int GetNextBranch(int nCurrent);

    float GetWidth() const override;
    int CountInnerPacks() override;
    float GetStackHeight() override { return m_fHeight; }
    int GetPackUnitKind() override { return 1; }
    int IsNotCaseForm() override { return 0; }

private:
    void DrawBoards(float fLift) const;
    void DrawByForm(CQoremuView* pView, int bVisible) const;
    void DrawTurnedToLength(const std::function<void()>& fnDraw) const;

    int m_nInUseMark = 0;
    std::string m_strSecondBranchCode;
    int m_nDivision = 6;
    int m_bShowPendingState = 0;
    int m_bShowPendingItems = 0;
};
