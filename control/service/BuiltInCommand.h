#pragma once

#include "platform/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One ready-made job script: its number, name and instruction lines (the first a comment
// naming the script).
class CBuiltInCommandData : public CObject
{
    DECLARE_SERIAL(CBuiltInCommandData)
public:
    CBuiltInCommandData() = default;
    CBuiltInCommandData(int nId, const std::string& strName) : m_nId(nId), m_strName(strName) {}

    void Serialize(CArchive& ar) override;
    void Init() { m_nVersion = 1; }

    std::int32_t m_nVersion = 1;
    std::int32_t m_nId = 0;
    std::string m_strName;
    std::vector<std::string> m_aLines;
};

// The catalogue of job scripts, grouped into the command lists of a job manager ("CommandList1"
// for the jobs handed to workers, "CommandList3" for the return home). It is program data: a
// new catalogue is always full, and a read one holds what its constructor built.
class CBuiltInCommand : public CObject
{
    DECLARE_SERIAL(CBuiltInCommand)
public:
    using CScriptList = std::vector<std::unique_ptr<CBuiltInCommandData>>;

    CBuiltInCommand();

    void Serialize(CArchive& ar) override;
    void Init();
    // Adds a script given as a table of texts: the entry count (these three header entries
    // included), the id, the name, then the lines. A table that does not hold what its count
    // says adds nothing.
    void AddScript(const std::string& strList, const std::vector<std::string>& aTable);

    const std::map<std::string, CScriptList>& GetCommandLists() const { return m_Lists; }
    const CScriptList* FindList(const std::string& strList) const;

private:
    std::map<std::string, CScriptList> m_Lists;
    std::int32_t m_nVersion = 1;
};
