#pragma once

#include "devices/loads/Box.h"

// The customer's box load: a box that takes the place of another load, with its sizes,
// position, colour, bar code and destination.
class CTobrelBox : public CGLBox
{
    DECLARE_SERIAL(CTobrelBox)
public:
    CTobrelBox() = default;
    CTobrelBox(CGLElement& load, const std::string& strName, int nId);
};
