// The crane-aisle layout values and their XML file.
#include "document/CraneAisleParameters.h"

#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/XmlDocument.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/Safeguards.h"

// Clearing comes first because FitLists keeps the entries it finds; only empty lists are filled
// wholly with defaults.
void SCraneAisleParameters::ResetLists()
{
    m_Heights.clear();
    m_CraneNo.clear();
    m_BankStart.clear();
    FitLists();
}

// Brings each list to the length its count asks for: the heights follow m_nIOSectionNum, both
// crane lists m_nCraneNum. Entries within the length keep their values, so only the tail is cut or
// padded. With m_nCraneNum 5 and three crane entries, those three stay and DefaultCraneEntry(3)
// and DefaultCraneEntry(4) are added.
void SCraneAisleParameters::FitLists()
{
    // A negative count is taken as 0 before the cast, which would otherwise turn -1 into a huge
    // unsigned length.
    const auto nCranes = static_cast<std::size_t>(std::max(m_nCraneNum, 0));
    const auto nLevels = static_cast<std::size_t>(std::max(m_nIOSectionNum, 0));
    auto fit = [](auto& list, std::size_t nSize, auto fnDefault)
    {
        if (list.size() > nSize)
            list.resize(nSize);
        while (list.size() < nSize)
            list.push_back(fnDefault(static_cast<int>(list.size())));
    };
    fit(m_Heights, nLevels, &DefaultHeight);
    fit(m_CraneNo, nCranes, &DefaultCraneEntry);
    fit(m_BankStart, nCranes, &DefaultCraneEntry);
}

// ---- Writer ----

std::string CAutoWareHouseWriter::Format(const SCraneAisleParameters& v)
{
    // Fitting a copy leaves the caller's values alone and makes the counts written agree with the
    // number of entries. It also gives m_CraneNo and m_BankStart equal length, which the loop
    // indexing both with i relies on.
    SCraneAisleParameters values = v;
    values.FitLists();
    CXmlDocument document;
    CXmlElement root = document.CreateWithoutDeclaration("combinationAutoWare");
    root.SetAttribute("CraneNum", qtext::Format("%d", values.m_nCraneNum));
    root.SetAttribute("IOSectionNum", qtext::Format("%d", values.m_nIOSectionNum));
    root.SetAttribute("LevelCount", qtext::Format("%d", values.m_nLevelCount));
    root.SetAttribute("BayCount", qtext::Format("%d", values.m_nBayCount));
    root.SetAttribute("BranchNum", qtext::Format("%d", values.m_nBranchNum));
    root.SetAttribute("CraneSpace", qtext::Format("%f", values.m_dCraneSpace));
    root.SetAttribute("IOLength", qtext::Format("%f", values.m_dIOLength));
    root.SetAttribute("ConveyerDistance", qtext::Format("%f", values.m_dConveyerDistance));
    root.SetAttribute("IOWidth", qtext::Format("%f", values.m_dIOWidth));
    root.SetAttribute("BranchLength", qtext::Format("%f", values.m_dBranchLength));
    root.SetAttribute("Turn", values.m_nTurn != 0 ? "1" : "0");
    // Cranes must be written before the heights, since the reader tells the two apart by position,
    // not by element name.
    for (std::size_t i = 0; i < values.m_CraneNo.size(); ++i)
    {
        CXmlElement crane = root.AppendElement("AutoWareHouse");
        crane.SetAttribute("Num", qtext::Format("%d", static_cast<int>(i + 1)));
        crane.AppendElement("CraneNo").AppendText(qtext::Format("%d", values.m_CraneNo[i]));
        crane.AppendElement("BankStart").AppendText(qtext::Format("%d", values.m_BankStart[i]));
    }
    for (double dHeight : values.m_Heights)
        root.AppendElement("IOSection")
            .AppendElement("Height")
            .AppendText(qtext::Format("%lf", dHeight));
    return document.SaveBytes();
}

bool CAutoWareHouseWriter::Write(const SCraneAisleParameters& values) const
{
    // The bytes are built before the file is opened, as opening with trunc empties an existing
    // file.
    const std::string strBytes = Format(values);
    std::ofstream file(qpath::ToNativePath(m_strPath), std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
    // Closing flushes what is still buffered, so a write error that shows up only then is caught
    // by the fail() test below.
    file.close();
    return !file.fail();
}

// ---- Reader ----

namespace
{
// A whole decimal number, with white space around it allowed: what a typed conversion takes.
bool IsNumberText(std::string_view str, bool bInteger)
{
    std::size_t i = 0, n = str.size();
    while (i < n && std::isspace(static_cast<unsigned char>(str[i])))
        ++i;
    while (n > i && std::isspace(static_cast<unsigned char>(str[n - 1])))
        --n;
    if (i < n && (str[i] == '+' || str[i] == '-'))
        ++i;
    // Digits on both sides of the point share one count: "5." and ".5" pass, a lone "." or sign
    // does not.
    std::size_t nDigits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(str[i])))
        ++i, ++nDigits;
    if (!bInteger && i < n && str[i] == '.')
        for (++i; i < n && std::isdigit(static_cast<unsigned char>(str[i])); ++i)
            ++nDigits;
    if (nDigits == 0)
        return false;
    if (!bInteger && i < n && (str[i] == 'e' || str[i] == 'E'))
    {
        ++i;
        if (i < n && (str[i] == '+' || str[i] == '-'))
            ++i;
        // An exponent mark needs digits of its own: "1e+3" passes, "1e" does not.
        std::size_t nExp = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(str[i])))
            ++i, ++nExp;
        if (nExp == 0)
            return false;
    }
    // Text left over after the number refuses the whole: for "12 mm" the scan stops at index 2 of
    // 5.
    return i == n;
}

// Reads attributes of one root element. Each method returns false with strError set, so calls
// joined with || stop at the first failure and its message stands. It holds references only, so
// the root and the error string must outlive it.
struct SReadState
{
    const CXmlElement& root;
    std::string& strError;

    bool Text(const char* pszName, std::string& str)
    {
        if (root.GetAttribute(pszName, str))
            return true;
        strError = qtext::Format("The attribute %s is missing.", pszName);
        return false;
    }
    bool Count(const char* pszName, int nMax, int& nValue)
    {
        std::string str;
        if (!Text(pszName, str))
            return false;
        // The value is stored before the range test, so a refused count still changes nValue;
        // ReadDocument therefore passes fields of a working copy.
        nValue = qtext::Atoi(str);
        // The counts size the lists: one outside the dialog's own range is refused here.
        if (nValue >= 1 && nValue <= nMax)
            return true;
        strError = qtext::Format("%s must lie in 1 to %d.", pszName, nMax);
        return false;
    }
    bool Number(const char* pszName, double& dValue)
    {
        std::string str;
        if (!Text(pszName, str))
            return false;
        if (IsNumberText(str, false))
        {
            dValue = qtext::Atof(str);
            return true;
        }
        strError = qtext::Format("%s is not a number.", pszName);
        return false;
    }
    bool Flag(const char* pszName, int& nValue)
    {
        std::string str;
        if (!Text(pszName, str))
            return false;
        std::string strTrim = str;
        qtext::Trim(strTrim);
        // The words are accepted in any letter case; otherwise any number counts, and all but zero
        // mean 1, so "0.5" gives 1 and "0" gives 0.
        if (qtext::EqualsNoCase(strTrim, "true") || qtext::EqualsNoCase(strTrim, "false"))
            nValue = qtext::EqualsNoCase(strTrim, "true") ? 1 : 0;
        else if (IsNumberText(strTrim, false))
            nValue = qtext::Atof(strTrim) != 0.0 ? 1 : 0;
        else
        {
            strError = qtext::Format("%s is not a truth value.", pszName);
            return false;
        }
        return true;
    }
};
} // namespace

bool CAutoWareHouseReader::Read()
{
    CXmlDocument document;
    long nLine = 0;
    if (!document.LoadFile(m_strPath, nLine))
    {
        m_strError = "The file cannot be read.";
        return false;
    }
    return ReadDocument(document);
}

bool CAutoWareHouseReader::ReadBytes(std::string_view strBytes)
{
    CXmlDocument document;
    long nLine = 0;
    if (!document.LoadBytes(strBytes, nLine))
    {
        m_strError = "The file cannot be read.";
        return false;
    }
    return ReadDocument(document);
}

// Both ways of loading end here. The values are read into a copy and stored only at the end, so a
// failed read leaves m_Values as it was.
bool CAutoWareHouseReader::ReadDocument(const CXmlDocument& document)
{
    const CXmlElement root = document.GetRoot();
    SCraneAisleParameters v = m_Values;
    SReadState read{root, m_strError};
    // The counts must be read before the child elements, because they decide which children are
    // cranes and how many heights are kept.
    if (!read.Count("CraneNum", MAX_AISLE_COUNT, v.m_nCraneNum) ||
        !read.Count("BayCount", MAX_AISLE_COUNT, v.m_nBayCount) ||
        !read.Count("LevelCount", MAX_AISLE_COUNT, v.m_nLevelCount) ||
        !read.Count("IOSectionNum", MAX_AISLE_COUNT, v.m_nIOSectionNum) ||
        !read.Count("BranchNum", MAX_AISLE_BRANCH_NUM, v.m_nBranchNum) ||
        !read.Number("CraneSpace", v.m_dCraneSpace) || !read.Number("IOLength", v.m_dIOLength) ||
        !read.Number("IOWidth", v.m_dIOWidth) ||
        !read.Number("ConveyerDistance", v.m_dConveyerDistance) ||
        !read.Number("BranchLength", v.m_dBranchLength) || !read.Flag("Turn", v.m_nTurn))
        return false;
    // The lists copied from m_Values must be emptied, as their sizes serve below as counters of
    // what has been read.
    v.m_CraneNo.clear();
    v.m_BankStart.clear();
    v.m_Heights.clear();
    // By position: the first CraneNum children are the cranes, every later one holds heights.
    // Entries past the counts are not kept; FitLists pads missing ones with the defaults.
    for (const CXmlElement& child : root.GetChildElements())
    {
        if (static_cast<int>(v.m_CraneNo.size()) < v.m_nCraneNum)
        {
            // The two values also go by position, crane number first and first bank second;
            // further children are ignored.
            const std::vector<CXmlElement> values = child.GetChildElements();
            if (values.size() < 2)
            {
                m_strError = "A crane entry lacks its crane number or first bank.";
                return false;
            }
            v.m_CraneNo.push_back(qtext::Atoi(values[0].GetText()));
            v.m_BankStart.push_back(qtext::Atoi(values[1].GetText()));
            continue;
        }
        for (const CXmlElement& height : child.GetChildElements())
        {
            // The limit is tested before the text, so surplus heights are not checked for being
            // numbers. The break leaves only this child; later ones are still visited but add
            // nothing.
            if (static_cast<int>(v.m_Heights.size()) >= v.m_nIOSectionNum)
                break;
            const std::string str = height.GetText();
            if (!IsNumberText(str, false))
            {
                m_strError = "A level height is not a number.";
                return false;
            }
            v.m_Heights.push_back(qtext::Atof(str));
        }
    }
    // With an IOSectionNum of 4 and two heights in the file, DefaultHeight(2) and DefaultHeight(3)
    // fill the rest.
    v.FitLists();
    m_Values = std::move(v);
    return true;
}
