#pragma once

#include "control/jobs/GLJobManager.h"

#include <string>

// The job manager of supply-pallet work: the base manager in every job-handling respect, with
// its own defaults, a version property, its standard property list and its type defaults kept
// in the sections "General TM" and "General TM Worker".
class CGLSupplyPalletJM : public CGLJobManager
{
    DECLARE_SERIAL(CGLSupplyPalletJM)
public:
    enum : int
    {
        SUPPLY_PALLET_VERSION = 1,
    };

    CGLSupplyPalletJM();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    virtual int GetClassVersion() { return m_nSupplyPalletVersion; }
    virtual void SetClassVersion(int n) { m_nSupplyPalletVersion = n; }
    virtual void WriteTypeDefaults(const std::string& strSection, const std::string& strFile);
    virtual void ReadTypeDefaults(const std::string& strSection, const std::string& strFile);

private:
    int m_nSupplyPalletVersion = SUPPLY_PALLET_VERSION;
};
