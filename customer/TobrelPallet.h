#pragma once

#include "elements/GLElement.h"

class CRuntimeRegistry;

// A cage (roll box) that loads are stacked into and taken out of, last in first out. Its
// stacked loads are its work list, in stacking order.
class CTobrelPallet : public CGLElement
{
    DECLARE_SERIAL(CTobrelPallet)
public:
    CTobrelPallet() = default;
    CTobrelPallet(float x, float z, float y, const std::string& strName, int nNumber,
                  CElementDocServices* pDocument);

    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) override;

    // Removes and answers the last load stacked; null when the cage is empty.
    CGLElement* TakeLastLoad();
    int GetLoadCount() const { return static_cast<int>(m_WorkList.size()); }
};

void RegisterCustomerClasses(CRuntimeRegistry& reg);
