#pragma once
// The serving element of a section in a benchmark: ready for it at all times, it takes every load
// the section hands it and counts them.
#include "elements/GLElement.h"

#include <string>

class CReadyParent : public CGLElement
{
public:
    int IsReadyForLoad() const override { return 1; }
    const std::string& GetDestination() override { return m_strFor; }
    int AddBoxFrom(CGLElement* pLoad, CGLElement*) override
    {
        pLoad->SetParentLink(nullptr);
        ++m_nTaken;
        return 1;
    }
    std::string m_strFor;
    long long m_nTaken = 0;
};
