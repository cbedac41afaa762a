#pragma once

#include "elements/EditLocation.h"

// The box that stands for one rack cell of the double-carriage crane while its cells are being
// edited. It shows the cell's mark by its colour and writes the mark into the crane; in a crane
// with two double-deep racks the cell two banks away follows the escape mark and its clearing.
class CGLZephEditLocationBox : public CGLEditLocationBox
{
    DECLARE_SERIAL(CGLZephEditLocationBox)
public:
    enum : int
    {
        STATE_BLOCKED = 1, // nothing is stored into the cell
        STATE_ESCAPE = 8,  // the cell takes a pallet moved out of the way
    };

    CGLZephEditLocationBox() { CGLZephEditLocationBox::InitializeElement(); }
    CGLZephEditLocationBox(float x, float fHeight, float y, const std::string& strName,
                           const std::string& strBarCode, int nId, float fLength, float fBoxHeight,
                           float fWidth, float r, float g, float b, CGLElement* pParent,
                           CElementDocServices* pDocument);

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // 1 clears both marks, 8 makes the cell an escape cell, anything else blocks it. A crane
    // parent is told the new state; with two double-deep racks the mirrored cell takes an escape
    // mark and loses it again only while it holds that mark alone.
    void ApplyLocationState(int nMark);
    // The same state word from the mark, for a box that only shows its cell: the crane keeps its
    // marks as they are (a cell marked both blocked and escape keeps both).
    void ShowLocationState(int nMark);
    int GetLocationState() const { return m_nState; }
    int GetRecordVersion() const { return m_nVersion; }

private:
    int m_nVersion = 1;
    int m_nState = 0;
};
