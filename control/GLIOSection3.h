#pragma once

#include "control/GLIOSection2.h"

// The IO section of the tiered storage system's cranes: an IO section whose length is a number
// of rack cells. Its cells, layouts and step belong to the section class; this declaration keeps
// the cell count the crane gives it and answers the queries the crane asks neutrally.
class CGLIOSection3 : public CGLIOSection2
{
    DECLARE_DYNAMIC(CGLIOSection3)
public:
    virtual int GetCellCount() const { return m_nCellCount; }
    virtual void SetCellCount(int n) { m_nCellCount = n; }
    // The section's height plus its lift height while the lift is up; the lift comes with the
    // section class.
    virtual float GetTopHeight() { return m_fHeight; }
    // Lays the section out by its Form; the layouts come with the section class.
    virtual void ApplyForm() {}

protected:
    int m_nCellCount = 1;
};
