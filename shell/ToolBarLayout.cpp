#include "shell/ToolBarLayout.h"

#include "kernel/Constants.h"

#include <algorithm>
#include <utility>

int GetComCtlVersion()
{
    static const int s_nVersion = []
    {
        DllVersionInfo info = {};
        info.cbSize = sizeof(info); // the library checks the record's size before it answers
        if (!GetDllVersion("comctl32.dll", &info))
            return 0;
        return static_cast<int>(info.dwMajorVersion * 100 + info.dwMinorVersion);
    }();
    return s_nVersion;
}

CToolBarLayout::CToolBarLayout(std::vector<SToolBarItem> items, int nComCtlVersion,
                               bool bDropDownWidth)
    : m_Items(std::move(items)), m_nComCtlVersion(nComCtlVersion), m_bDropDownWidth(bDropDownWidth)
{
}

SToolBarSize CToolBarLayout::GetButtonSize(int nIndex) const
{
    const SToolBarItem& item = m_Items[nIndex];
    const int cx = item.m_nWidth, cy = item.m_nHeight;
    if (!item.m_bWrap)
        return {cx, cy};
    switch (item.m_eKind)
    {
    case SToolBarItem::SEPARATOR:
        // A separator that ends a row lies across the bar; its height follows the library.
        if (m_nComCtlVersion <= 470)
            return {0, cy - 3};
        if (m_nComCtlVersion == 471)
            return {0, cy};
        return {0, cx};
    case SToolBarItem::DROP_DOWN:
        return m_bDropDownWidth ? SToolBarSize{cx, cy} : SToolBarSize{0, cy};
    default:
        return {cx, cy};
    }
}

SToolBarSize CToolBarLayout::CalcButtonsSize() const
{
    SToolBarSize result;
    int nRowWidth = 0, nRowTop = 0, nTallest = 0;
    for (int i = 0; i < static_cast<int>(m_Items.size()); ++i)
    {
        if (m_Items[i].m_bHidden)
            continue;
        const SToolBarSize size = GetButtonSize(i);
        nRowWidth += size.m_cx;
        result.m_cx = std::max(result.m_cx, nRowWidth);
        result.m_cy = std::max(result.m_cy, nRowTop + size.m_cy);
        nTallest = std::max(nTallest, size.m_cy);
        if (m_Items[i].m_bWrap)
        {
            nRowWidth = 0;
            nRowTop += nTallest;
            if (m_Items[i].m_eKind == SToolBarItem::SEPARATOR)
                nRowTop += size.m_cy;
            nTallest = 0;
        }
    }
    return result;
}

std::vector<CToolBarLayout::SPlace> CToolBarLayout::Places() const
{
    std::vector<SPlace> places(m_Items.size());
    int x = 0, nRowTop = 0, nTallest = 0;
    for (int i = 0; i < static_cast<int>(m_Items.size()); ++i)
    {
        if (m_Items[i].m_bHidden)
            continue;
        const SToolBarSize size = GetButtonSize(i);
        const bool bCrossing = m_Items[i].m_bWrap && m_Items[i].m_eKind == SToolBarItem::SEPARATOR;
        if (bCrossing)
            places[i] = {0, nRowTop + nTallest, 0, size.m_cy}; // the line under the row
        else
            places[i] = {x, nRowTop, size.m_cx, size.m_cy};
        nTallest = std::max(nTallest, size.m_cy);
        x += size.m_cx;
        if (m_Items[i].m_bWrap)
        {
            x = 0;
            nRowTop += nTallest + (bCrossing ? size.m_cy : 0);
            nTallest = 0;
        }
    }
    return places;
}

int CToolBarLayout::WrapButtons(int nWidth)
{
    const int nCount = static_cast<int>(m_Items.size());
    int nRows = 1;
    int x = 0;
    for (SToolBarItem& item : m_Items)
        item.m_bWrap = false;
    for (int i = 0; i < nCount; ++i)
    {
        if (m_Items[i].m_bHidden)
            continue;
        const int dx = GetButtonSize(i).m_cx;
        if (x + dx <= nWidth)
        {
            x += dx;
            continue;
        }
        // The row ends at its last free separator, from the overflowing item back; a separator
        // with a command id holds a control and stays in its row.
        int nMark = -1;
        for (int j = i; j >= 0 && !m_Items[j].m_bWrap; --j)
        {
            if (m_Items[j].m_eKind == SToolBarItem::SEPARATOR && m_Items[j].m_nCommand == 0 &&
                !m_Items[j].m_bHidden)
            {
                nMark = j;
                break;
            }
        }
        if (nMark < 0)
        {
            for (int j = i - 1; j >= 0 && !m_Items[j].m_bWrap; --j)
            {
                if (!m_Items[j].m_bHidden && !IsControl(j))
                {
                    nMark = j;
                    break;
                }
            }
        }
        if (nMark < 0)
        {
            x += dx; // nothing to end the row at: it continues
            continue;
        }
        m_Items[nMark].m_bWrap = true;
        ++nRows;
        i = nMark; // the next row starts behind the mark
        x = 0;
    }
    return nRows;
}

void CToolBarLayout::SizeButtons(int nLength, bool bVertical)
{
    if (!bVertical)
    {
        int nMax = nLength;
        const int nTarget = WrapButtons(nMax);
        int nMin = 0;
        if (WrapButtons(nMin) != nTarget)
        {
            while (nMin < nMax)
            {
                const int nMid = (nMin + nMax) / 2;
                if (WrapButtons(nMid) == nTarget)
                    nMax = nMid;
                else if (nMin == nMid)
                {
                    WrapButtons(nMax);
                    break;
                }
                else
                    nMin = nMid;
            }
        }
        WrapButtons(CalcButtonsSize().m_cx);
        return;
    }
    WrapButtons(0);
    SToolBarSize sizeMin = CalcButtonsSize();
    WrapButtons(32767);
    SToolBarSize sizeMax = CalcButtonsSize();
    while (sizeMin.m_cx < sizeMax.m_cx)
    {
        WrapButtons((sizeMin.m_cx + sizeMax.m_cx) / 2);
        const SToolBarSize sizeMid = CalcButtonsSize();
        if (nLength < sizeMid.m_cy)
        {
            if (sizeMin == sizeMid)
            {
                WrapButtons(sizeMax.m_cx);
                return;
            }
            sizeMin = sizeMid;
        }
        else if (nLength > sizeMid.m_cy)
        {
            if (sizeMax == sizeMid) // a width that no longer narrows: stop rather than spin
                return;
            sizeMax = sizeMid;
        }
        else
            return;
    }
}
