#pragma once

#include "devices/loads/PalletSource.h"

#include <vector>

// The customer's part source: a pallet source with its own defaults and a few stored values of
// its own; it feeds pallets as any pallet source does.
class CTobrelPartSource : public CGLPalletSource
{
    DECLARE_SERIAL(CTobrelPartSource)
public:
    CTobrelPartSource() { CTobrelPartSource::InitializeElement(); }
    ~CTobrelPartSource() override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;

    int GetFirstFlag() const { return m_bFirstFlag; }
    int GetSecondFlag() const { return m_bSecondFlag; }
    float GetPartValue() const { return m_fValue; }

private:
    std::vector<CObject*> m_Objects; // owned, not stored
    float m_fValue = 1.0f;
    int m_bFirstFlag = 1, m_bSecondFlag = 1;
    [[maybe_unused]] int m_anWords[3] = {}; // not stored
    int m_nVersion = 5;
    int m_nWord = 0;
};
