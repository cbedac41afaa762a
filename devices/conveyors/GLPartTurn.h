#pragma once

#include "elements/GLElement.h"

// A load turner between two line elements. It holds nothing: a load offered to it is turned a
// quarter turn in the plane (Length and Width exchanged) and handed straight to the next
// element; it answers room questions for the turned load on the next element's behalf.
class CGLPartTurn : public CGLElement
{
    DECLARE_SERIAL(CGLPartTurn)
public:
    CGLPartTurn();
    CGLPartTurn(float x, float z, float y, const std::string& strName, int nNumber,
                CElementDocServices* pDocument);
    // No destructor of its own: the document tells its parent as it removes it, the element base
    // its group, and a closing document unlinks both before anything goes.

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // turns the load asked
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override; // menu 460, submenu 0
    // A new turner at the origin, named "PART_TURN_" with the document's next number.
    CGLElement* Create() override;

private:
    int m_nClassVersion = 1;
};
