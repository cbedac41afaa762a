#pragma once

#include <vector>

// The row layout of a tool bar: which buttons end a row at a given width, and the size of the
// wrapped set. Pure arithmetic over the buttons' sizes and kinds, so that the floating bar and
// the tests compute the same rows.
struct SToolBarItem
{
    enum EKind
    {
        BUTTON,
        DROP_DOWN,
        SEPARATOR,
    };
    EKind m_eKind = BUTTON;
    int m_nWidth = 0; // the item rectangle as the bar reports it, pixels
    int m_nHeight = 0;
    unsigned m_nCommand = 0; // a separator with a command id holds a control
    bool m_bHidden = false;
    bool m_bWrap = false; // the row ends after this item
};

struct SToolBarSize
{
    int m_cx = 0;
    int m_cy = 0;
    bool operator==(const SToolBarSize&) const = default;
};

// The common-controls library's version as major * 100 + minor, 0 when it cannot be read;
// asked once and kept for the program's life.
int GetComCtlVersion();

class CToolBarLayout
{
public:
    // nComCtlVersion: major * 100 + minor of the common-controls library whose separator sizes
    // are followed, 0 when there is none to read.
    explicit CToolBarLayout(std::vector<SToolBarItem> items, int nComCtlVersion = 0,
                            bool bDropDownWidth = true);

    SToolBarSize GetButtonSize(int nIndex) const;
    SToolBarSize CalcButtonsSize() const;
    int WrapButtons(int nWidth); // the number of rows
    void SizeButtons(int nLength, bool bVertical);

    // Each item's place in the wrapped set; a hidden item gets an empty rectangle.
    struct SPlace
    {
        int m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;
    };
    std::vector<SPlace> Places() const;

    const std::vector<SToolBarItem>& GetItems() const { return m_Items; }
    void SetHidden(int nIndex, bool bHidden) { m_Items[nIndex].m_bHidden = bHidden; }

private:
    bool IsControl(int nIndex) const
    {
        return m_Items[nIndex].m_eKind == SToolBarItem::SEPARATOR &&
               m_Items[nIndex].m_nCommand != 0;
    }

    std::vector<SToolBarItem> m_Items;
    int m_nComCtlVersion;
    bool m_bDropDownWidth;
};
