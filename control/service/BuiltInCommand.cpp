// The catalogue of ready-made job scripts and its archive records.
#include "control/service/BuiltInCommand.h"

#include "platform/Archive.h"

#include <charconv>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CBuiltInCommandData, CObject, 1)
IMPLEMENT_SERIAL(CBuiltInCommand, CObject, 1)

namespace
{
constexpr int SCRIPT_VERSION = 1;      // one layout so far
constexpr int SCRIPT_LIST_VERSION = 1; // the version word alone

// The scripts as tables: entry count, id, name, then the lines after the generated comment.
// Tabs open the nested lines of the loops.
const std::vector<std::string>& PickupTable()
{
    static const std::vector<std::string> t = {
        "7",
        "1000",
        "Pickup1",
        "PICKUP, @@JobRequestDeviceName",
        "DELIVER, @@TargetDeviceName1",
        "//",
        "REQUEST_NEXT_JOB, @@ThisDeviceName",
    };
    return t;
}

const std::vector<std::string>& LoadTable()
{
    static const std::vector<std::string> t = {
        "7",
        "1001",
        "Load1",
        "LOAD, @@JobRequestDeviceName",
        "UNLOAD, @@TargetDeviceName1",
        "//",
        "REQUEST_NEXT_JOB, @@ThisDeviceName",
    };
    return t;
}

// Lines 2 to 19 of both picking scripts.
std::vector<std::string> PickingBody()
{
    return {
        "DEFINE_CONNECTION_NAME,@@TargetDeviceName1, ToolDevice",
        "//",
        "LOAD,@@TargetDeviceName1",
        "GET_XML_DATA, @@BatchID, @@PickingListNo, @XMLDataList",
        "//",
        "FOR",
        "\tIS_NOT_EMPTY_LIST, @XMLDataList",
        "DO",
        "\tREMOVE_LIST_HEAD, @XMLDataList, @XMLData",
        "\tGET_PRODUCT_INFO_FROM_XML, @XMLData, @ProductID, @ProductExt, @Style, @Count",
        "\tGET_ASSORT_INFO_FROM_XML, @XMLData, @XMLRoute, @XMLDestination, @XMLBarcode, "
        "@XMLAssortCode",
        "\tFOR",
        "\t\tCALC_PICKCOUNT_FROM_PRODUCT, @Count, @ProductID, @Style, @Pickcount",
        "\tDO",
        "\t\tPICKUP_LOCATION_XML, @XMLData, @Pickcount, @@Null, @@Null",
        "\tENDFOR",
        "ENDFOR",
        "//",
    };
}

std::vector<std::string> PickingTable(const char* pszCount, const char* pszId, const char* pszName,
                                      std::vector<std::string> aTail)
{
    std::vector<std::string> t = {pszCount, pszId, pszName};
    for (std::string& s : PickingBody())
        t.push_back(std::move(s));
    for (std::string& s : aTail)
        t.push_back(std::move(s));
    return t;
}

const std::vector<std::string>& ReturnTable()
{
    static const std::vector<std::string> t = {
        "5", "3000", "ReturnJob", "RETURN_HOME_POS", "REPORT_RETURN_HOME_POS,  @@ThisDeviceName",
    };
    return t;
}

bool ParseWhole(const std::string& s, int& n)
{
    const char* pEnd = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), pEnd, n);
    return ec == std::errc() && p == pEnd;
}
} // namespace

// ---- One script ----

void CBuiltInCommandData::Serialize(CArchive& ar)
{
    // One layout so far: the version is only checked (a newer record is refused).
    ar.SerializeVersion(SCRIPT_VERSION, "CBuiltInCommandData");
    ar.Field(m_nId);
    ar.Field(m_strName);
    if (ar.IsLoading())
        m_aLines.clear(); // reading a text list appends
    ar.StringList(m_aLines);
    if (ar.IsLoading())
        m_nVersion = SCRIPT_VERSION;
}

// ---- The catalogue ----

CBuiltInCommand::CBuiltInCommand()
{
    Init();
}

void CBuiltInCommand::Init()
{
    m_nVersion = SCRIPT_LIST_VERSION;
    m_Lists.clear();
    AddScript("CommandList1", PickupTable());
    AddScript("CommandList1", LoadTable());
    AddScript("CommandList1",
              PickingTable("23", "1002", "Picking1",
                           {"UNLOAD, @XMLRoute", "REQUEST_NEXT_JOB, @@ThisDeviceName"}));
    AddScript("CommandList1",
              PickingTable("24", "1003", "Picking2",
                           {"SET_BARCODE_TO_CHILDREN, @@Null, 0, @XMLBarcode",
                            "UNLOAD, @@TargetDeviceName2", "REQUEST_NEXT_JOB, @@ThisDeviceName"}));
    AddScript("CommandList3", ReturnTable());
}

void CBuiltInCommand::AddScript(const std::string& strList, const std::vector<std::string>& aTable)
{
    int nEntries = 0, nId = 0;
    if (aTable.size() < 3 || !ParseWhole(aTable[0], nEntries) || !ParseWhole(aTable[1], nId) ||
        nEntries < 3 || static_cast<std::size_t>(nEntries) > aTable.size())
        return;
    CScriptList& list = m_Lists[strList];
    auto pScript = std::make_unique<CBuiltInCommandData>(nId, aTable[2]);
    pScript->Init();
    for (int i = 2; i < nEntries; ++i)
        pScript->m_aLines.push_back(i == 2 ? "// " + aTable[2]
                                           : aTable[static_cast<std::size_t>(i)]);
    list.push_back(std::move(pScript));
}

const CBuiltInCommand::CScriptList* CBuiltInCommand::FindList(const std::string& strList) const
{
    auto it = m_Lists.find(strList);
    return it == m_Lists.end() ? nullptr : &it->second;
}

void CBuiltInCommand::Serialize(CArchive& ar)
{
    // Only the version word: the lists are the program's own and never stored. A newer word is
    // refused, since what a newer layout writes after it would be read as the next record.
    ar.SerializeVersion(SCRIPT_LIST_VERSION, "CBuiltInCommand");
    if (ar.IsLoading())
        m_nVersion = SCRIPT_LIST_VERSION;
}
