#pragma once

#include "elements/GLElement.h"

#include <map>
#include <string>

// Stands in a line and passes every load straight on to its next element, rewriting one code
// field of the load on the way through its table (source text -> target text). The table is
// read from a comma-separated file and kept with the element in the model.
class CGLBarcodeInfoConverter : public CGLElement
{
    DECLARE_SERIAL(CGLBarcodeInfoConverter)
public:
    // The code fields a converter reads and writes.
    enum : int
    {
        FIELD_BARCODE = 0,
        FIELD_ASSORT_CODE = 1,
        FIELD_DESTINATION = 2,
        FIELD_CODE_TEXT1 = 3, // to 5: code texts 1 to 3
        FIELD_BRANCH_CODE = 6,
        FIELD_DEST_BARCODE = 7, // read only
        FIELD_LOCATION = 8,     // "bank-bay-level"
    };
    static constexpr const char* DEFAULT_TABLE_FILE = ".\\codeinfoconv.dat";

    CGLBarcodeInfoConverter();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    void LoadRunData() override; // back to the default file, the table emptied
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    bool LookupCode(const std::string& strKey, std::string& strValue) const;
    std::string GetSourceCode(CGLElement* pLoad) const;
    void SetTargetCode(CGLElement* pLoad, const std::string& strValue) const;
    // Adds the table file's lines to the table; 0 when the file could not be opened or read.
    int LoadTable();

    const std::map<std::string, std::string>& GetTable() const { return m_mapCodes; }
    std::string GetTableFileName() { return m_strTableFile; }
    void SetTableFileName(const std::string& str) { m_strTableFile = str; }
    int GetSourceField() { return m_nSourceField; }
    void SetSourceField(int n) { m_nSourceField = n; }
    int GetTargetField() { return m_nTargetField; }
    void SetTargetField(int n) { m_nTargetField = n; }

private:
    std::string m_strTableFile = DEFAULT_TABLE_FILE;
    std::map<std::string, std::string> m_mapCodes;
    int m_nVersion = 1;
    int m_nSourceField = FIELD_BARCODE;
    int m_nTargetField = FIELD_BARCODE;
};
