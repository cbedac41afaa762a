#pragma once

#include "elements/BASEWork.h"

#include <string>

// The customer's box load. It is a load class of its own so that the devices of the customer's
// line can tell it from any other load; made in place of another load, it takes that load's
// sizes, place, turn, colour, codes and attributes, and remembers the name the load had.
class CTobrelBox : public CBASEWork
{
    DECLARE_SERIAL(CTobrelBox)
public:
    CTobrelBox() = default;
    CTobrelBox(CGLElement& load, const std::string& strName, int nId);
    ~CTobrelBox() override;

    void Serialize(CArchive& ar) override;
    void Draw(CQoremuView* pView) override;

    // The name of the load this box was made from; empty for a box made on its own.
    const std::string& GetSourceName() const { return m_strSourceName; }

private:
    std::string m_strSourceName;
};
