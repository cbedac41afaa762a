#pragma once

#include "elements/GLElement.h"

#include <string>

// Numbers loads: sources connected to it under "IDManagerConnect" give every new load the next
// six-digit number (000001 to 999999, then 000001 again), with an optional prefix.
class CGLPalletIDManager : public CGLElement
{
    DECLARE_SERIAL(CGLPalletIDManager)
public:
    CGLPalletIDManager();
    ~CGLPalletIDManager() override;

    // Archive, life cycle and drawing
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int ResetForRun() override;
    void Draw(CQoremuView* pView) const override;
    CGLElement* Create() override; // no duplicates of a manager

    // Properties and type defaults
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // Own operations
    virtual std::string GetLastPalletID() { return m_strLastID; }
    virtual void SetLastPalletID(const std::string& str) { m_strLastID = str; }
    // The float texts of the profile ("%-f") come from the shared profile helpers.
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);

    // Issues the next number ("000001" after "0"), with the prefix when it is switched on.
    void NextPalletID(std::string& strOut);
    int GetUsePrefix() { return m_bUsePrefix; }
    void SetUsePrefix(int b) { m_bUsePrefix = b != 0 ? 1 : 0; }
    std::string GetPrefix() { return m_strPrefix; }
    void SetPrefix(const std::string& str) { m_strPrefix = str; }

private:
    int m_bUsePrefix = 0;
    std::string m_strPrefix = "ID";
    int m_nVersion = 3;
    std::string m_strLastID = "0";
};

// The first pallet-ID manager among the element's "IDManagerConnect" connections; null when none.
CGLPalletIDManager* FindPalletIDManager(const CGLElement* pElement);
// With a manager: the next ID into strOut and true; else false and strOut untouched.
bool GetNextPalletID(const CGLElement* pElement, std::string& strOut);
// With a manager: the load's barcode becomes the next ID (true); else the barcode stays (false).
bool AssignPalletID(const CGLElement* pElement, CGLElement* pLoad);
// With a manager: raises its counter to the number of strText when that is larger (true).
bool RaisePalletID(const CGLElement* pElement, const std::string& strText);
