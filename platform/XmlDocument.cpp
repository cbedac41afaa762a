#include "platform/XmlDocument.h"

#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include "platform/Safeguards.h"

namespace
{
constexpr unsigned IDS_XML_ATTRIBUTE_ERROR = 587;
constexpr unsigned IDS_XML_MISSING_ELEMENT = 588;
constexpr unsigned IDS_XML_MISSING_ATTRIBUTE = 589;

// Elements and attributes by exact name; pcdata without the white space between elements; the
// document type declaration (with any entity it declares) skipped without being read. Text at
// the top level is kept and references are left as written, so that the load can refuse what
// the parser lets pass (ExpandAndCheck) instead of keeping part of a damaged file.
constexpr unsigned PARSE_OPTIONS =
    (pugi::parse_default | pugi::parse_fragment) & ~pugi::parse_escapes;

pugi::xml_node Node(pugi::xml_node_struct* p)
{
    return pugi::xml_node(p);
}

std::string ToLowerAscii(std::string_view str)
{
    std::string strOut(str);
    for (char& ch : strOut)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return strOut;
}

// The encoding named by the XML declaration at the start of a byte-oriented file, lower-cased;
// empty when there is no declaration or it names none.
std::string DeclaredEncoding(std::string_view strBytes)
{
    if (strBytes.substr(0, 5) != "<?xml")
        return {};
    const std::size_t nEnd = strBytes.find("?>");
    const std::string_view strDecl = strBytes.substr(0, nEnd);
    const std::size_t nAt = strDecl.find("encoding");
    if (nAt == std::string_view::npos)
        return {};
    std::size_t i = nAt + 8;
    while (i < strDecl.size() && (strDecl[i] == ' ' || strDecl[i] == '\t' || strDecl[i] == '=' ||
                                  strDecl[i] == '\r' || strDecl[i] == '\n'))
        ++i;
    if (i >= strDecl.size() || (strDecl[i] != '"' && strDecl[i] != '\''))
        return {};
    const char chQuote = strDecl[i];
    const std::size_t nClose = strDecl.find(chQuote, i + 1);
    if (nClose == std::string_view::npos)
        return {};
    return ToLowerAscii(strDecl.substr(i + 1, nClose - i - 1));
}

bool IsShiftJisName(const std::string& strEncoding)
{
    return strEncoding == "shift_jis" || strEncoding == "shift-jis" || strEncoding == "sjis" ||
           strEncoding == "x-sjis" || strEncoding == "cp932" || strEncoding == "windows-31j" ||
           strEncoding == "ms_kanji";
}

bool IsUtf16Name(const std::string& strEncoding)
{
    return strEncoding == "utf-16" || strEncoding == "utf-16le" || strEncoding == "ucs-2";
}

std::u16string BytesToUtf16(std::string_view strBytes, bool bBigEndian)
{
    std::u16string str16;
    str16.reserve(strBytes.size() / 2);
    for (std::size_t i = 0; i + 1 < strBytes.size(); i += 2)
    {
        const auto b0 = static_cast<unsigned char>(strBytes[i]);
        const auto b1 = static_cast<unsigned char>(strBytes[i + 1]);
        str16.push_back(static_cast<char16_t>(bBigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0));
    }
    return str16;
}

// The file's text as UTF-8, whatever it was written in.
std::string DecodeXmlBytes(std::string_view strBytes)
{
    if (strBytes.size() >= 2)
    {
        const auto b0 = static_cast<unsigned char>(strBytes[0]);
        const auto b1 = static_cast<unsigned char>(strBytes[1]);
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF))
            return Utf16ToUtf8(BytesToUtf16(strBytes.substr(2), b0 == 0xFE));
    }
    if (strBytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(strBytes.substr(3));
    if (IsShiftJisName(DeclaredEncoding(strBytes)))
        return Cp932ToUtf8(strBytes);
    return std::string(strBytes);
}

long LineOfOffset(std::string_view strText, std::ptrdiff_t nOffset)
{
    long nLine = 1;
    const std::size_t nEnd =
        std::min<std::size_t>(strText.size(), static_cast<std::size_t>(std::max<long>(0, nOffset)));
    for (std::size_t i = 0; i < nEnd; ++i)
        if (strText[i] == '\n')
            ++nLine;
    return nLine;
}

// Data files are plain files of a sane size: a device or a pipe named by a definition could
// block or never end.
constexpr std::uintmax_t MAX_XML_FILE_BYTES = std::uintmax_t{1} << 30;

bool IsReadableDataFile(const std::string& strPath)
{
    std::error_code error;
    if (strPath.empty() || !std::filesystem::is_regular_file(strPath, error))
        return false;
    const std::uintmax_t nSize = std::filesystem::file_size(strPath, error);
    return !error && nSize <= MAX_XML_FILE_BYTES;
}

// A depth-first walk over every node below the root without recursion, so a deeply nested
// file cannot exhaust the stack; a visit answering false ends it.
template <typename TVisit> void WalkNodes(pugi::xml_node root, TVisit&& visit)
{
    pugi::xml_node node = root.first_child();
    while (node && node != root)
    {
        if (!visit(node))
            return;
        if (node.first_child())
            node = node.first_child();
        else
        {
            while (node != root && !node.next_sibling())
                node = node.parent();
            if (node == root)
                return;
            node = node.next_sibling();
        }
    }
}

// The element descendants in document order.
template <typename TVisit> void WalkDescendants(pugi::xml_node root, TVisit&& visit)
{
    WalkNodes(root, [&visit](pugi::xml_node node)
              { return node.type() != pugi::node_element || visit(node); });
}

void CollectText(pugi::xml_node node, std::string& strOut)
{
    WalkNodes(node,
              [&strOut](pugi::xml_node child)
              {
                  if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                      strOut += child.value();
                  return true;
              });
}

// The character of a reference's name ("#65", "#x41"); 0 when it is no character reference or
// names no character. The control characters are taken: the writer stores them so.
char32_t CharacterOfReference(std::string_view strName)
{
    if (strName.size() < 2 || strName[0] != '#')
        return 0;
    const bool bHex = strName[1] == 'x';
    const std::string_view strDigits = strName.substr(bHex ? 2 : 1);
    if (strDigits.empty())
        return 0;
    char32_t n = 0;
    for (const char ch : strDigits)
    {
        char32_t nDigit = 16;
        if (ch >= '0' && ch <= '9')
            nDigit = static_cast<char32_t>(ch - '0');
        else if (bHex && ch >= 'a' && ch <= 'f')
            nDigit = static_cast<char32_t>(ch - 'a' + 10);
        else if (bHex && ch >= 'A' && ch <= 'F')
            nDigit = static_cast<char32_t>(ch - 'A' + 10);
        if (nDigit >= (bHex ? 16u : 10u))
            return 0;
        n = n * (bHex ? 16 : 10) + nDigit;
        if (n > 0x10FFFF)
            return 0;
    }
    return n >= 0xD800 && n <= 0xDFFF ? 0 : n;
}

// Expands the predefined entities and the character references of a value as the file holds
// it. False, with the offset of the reference, for one that is malformed, names any other
// entity (a declared one is never expanded) or no character.
bool ExpandReferences(std::string_view strRaw, std::string& strOut, std::size_t& nFault)
{
    strOut.clear();
    for (std::size_t i = 0; i < strRaw.size(); ++i)
    {
        if (strRaw[i] != '&')
        {
            strOut += strRaw[i];
            continue;
        }
        const std::size_t nEnd = strRaw.find(';', i);
        const std::string_view strName = nEnd == std::string_view::npos
                                             ? std::string_view()
                                             : strRaw.substr(i + 1, nEnd - i - 1);
        if (strName == "amp")
            strOut += '&';
        else if (strName == "lt")
            strOut += '<';
        else if (strName == "gt")
            strOut += '>';
        else if (strName == "quot")
            strOut += '"';
        else if (strName == "apos")
            strOut += '\'';
        else if (const char32_t nChar = CharacterOfReference(strName); nChar != 0)
            AppendUtf8(strOut, nChar);
        else
        {
            nFault = i;
            return false;
        }
        i = nEnd;
    }
    return true;
}

// The first attribute name of an element that repeats an earlier one, or none.
const char* RepeatedName(std::vector<const char*>& aNames)
{
    if (aNames.size() <= 16)
    {
        for (std::size_t i = 1; i < aNames.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (std::strcmp(aNames[i], aNames[j]) == 0)
                    return aNames[i];
        return nullptr;
    }
    // The names lie in the text in their order, so among equal ones the later is the repeat.
    const std::less<const char*> before;
    std::sort(aNames.begin(), aNames.end(),
              [&before](const char* a, const char* b)
              {
                  const int n = std::strcmp(a, b);
                  return n != 0 ? n < 0 : before(a, b);
              });
    const char* pRepeat = nullptr;
    for (std::size_t i = 1; i < aNames.size(); ++i)
        if (std::strcmp(aNames[i], aNames[i - 1]) == 0 &&
            (pRepeat == nullptr || before(aNames[i], pRepeat)))
            pRepeat = aNames[i];
    return pRepeat;
}

// What the parser lets pass and a conforming reader refuses: a second top-level element or text
// outside the root element (the rest of the file would be dropped), an attribute given twice on
// one element (one value would be dropped), a reference that is not one of the five predefined
// entities or a character, and '<' in an attribute value. Expands the references of the values
// on the way. The line of the first fault, or 0 when there is none.
long ExpandAndCheck(pugi::xml_document& document, std::string_view strText)
{
    std::ptrdiff_t nFault = -1;
    long nLinesIn = 0; // lines of a text before its fault
    int nTopElements = 0;
    std::vector<const char*> aNames; // of one element's attributes
    std::string strExpanded;
    // The offset of a node in the text (0 should the parser not know it: a fault is still one).
    const auto offsetOf = [](pugi::xml_node node)
    { return std::max<std::ptrdiff_t>(0, node.offset_debug()); };
    // The offset of an attribute's name or value in the text: its element's offset and its
    // place after the element's name, which the parser left where the text has it.
    const auto offsetIn = [&offsetOf](pugi::xml_node node, const char* psz)
    { return offsetOf(node) + (psz - node.name()); };
    const pugi::xml_node top = document.root();
    WalkNodes(
        top,
        [&](pugi::xml_node node)
        {
            const pugi::xml_node_type type = node.type();
            if (node.parent() == top && (type == pugi::node_pcdata || type == pugi::node_cdata ||
                                         (type == pugi::node_element && ++nTopElements > 1)))
            {
                // Text is met where it leaves the blanks before it.
                const std::string_view strValue = node.value();
                const std::size_t nText = strValue.find_first_not_of(" \t\r\n");
                nFault = offsetOf(node);
                nLinesIn = std::count(strValue.begin(),
                                      strValue.begin() + static_cast<std::ptrdiff_t>(
                                                             std::min(nText, strValue.size())),
                                      '\n');
                return false;
            }
            std::size_t nAt = 0;
            if (type == pugi::node_pcdata)
            {
                if (std::strchr(node.value(), '&') == nullptr)
                    return true;
                const std::string_view strValue = node.value();
                if (!ExpandReferences(strValue, strExpanded, nAt))
                {
                    // Line ends in the text are single line feeds here: they are counted
                    // from where the text begins.
                    nFault = offsetOf(node);
                    nLinesIn = std::count(strValue.begin(), strValue.begin() + nAt, '\n');
                    return false;
                }
                node.set_value(strExpanded.c_str());
                return true;
            }
            if (type != pugi::node_element || !node.first_attribute())
                return true;
            aNames.clear();
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            {
                aNames.push_back(a.name());
                const char* pszValue = a.value();
                if (const char* pszLess = std::strchr(pszValue, '<'))
                {
                    nFault = offsetIn(node, pszLess);
                    return false;
                }
                if (std::strchr(pszValue, '&') == nullptr)
                    continue;
                if (!ExpandReferences(pszValue, strExpanded, nAt))
                {
                    nFault = offsetIn(node, pszValue) + static_cast<std::ptrdiff_t>(nAt);
                    return false;
                }
                a.set_value(strExpanded.c_str());
            }
            if (const char* pszRepeat = RepeatedName(aNames))
                nFault = offsetIn(node, pszRepeat);
            return nFault < 0;
        });
    return nFault < 0 ? 0 : LineOfOffset(strText, nFault) + nLinesIn;
}

// The code point of one well-formed UTF-8 sequence of n bytes; 0 when it is malformed.
char32_t CodePointOf(std::string_view strChar)
{
    const auto b0 = static_cast<unsigned char>(strChar[0]);
    const std::size_t n = strChar.size();
    char32_t ch = n == 2 ? b0 & 0x1Fu : n == 3 ? b0 & 0x0Fu : b0 & 0x07u;
    for (std::size_t k = 1; k < n; ++k)
    {
        const auto b = static_cast<unsigned char>(strChar[k]);
        if ((b & 0xC0u) != 0x80u)
            return 0;
        ch = (ch << 6) | (b & 0x3Fu);
    }
    return ch;
}

// The written document in code page 932. A character the code page cannot hold is written as a
// character reference where the markup takes one (text and attribute values), so that it reads
// back as it was instead of as '?'; in names, comments and processing instructions it stays '?'.
std::string XmlUtf8ToCp932(const std::string& strUtf8)
{
    std::string strBytes;
    if (Utf8ToCp932(strUtf8, strBytes))
        return strBytes;
    strBytes.clear();
    enum
    {
        IN_TEXT,
        IN_TAG,
        IN_VALUE,
        IN_OTHER,
    } state = IN_TEXT;
    char chQuote = 0;
    std::string_view strEnd; // the end of a comment, processing instruction or CDATA section
    std::string strOne;
    for (std::size_t i = 0; i < strUtf8.size();)
    {
        const auto b = static_cast<unsigned char>(strUtf8[i]);
        if (b < 0x80)
        {
            const std::string_view strRest = std::string_view(strUtf8).substr(i);
            const char ch = strUtf8[i];
            if (state == IN_OTHER && strRest.starts_with(strEnd))
            {
                strBytes.append(strEnd);
                i += strEnd.size();
                state = IN_TEXT;
                continue;
            }
            if (state == IN_TEXT && ch == '<')
            {
                strEnd = strRest.starts_with("<!--")        ? "-->"
                         : strRest.starts_with("<![CDATA[") ? "]]>"
                         : strRest.starts_with("<?")        ? "?>"
                         : strRest.starts_with("<!")        ? ">"
                                                            : "";
                state = strEnd.empty() ? IN_TAG : IN_OTHER;
            }
            else if (state == IN_TAG && (ch == '"' || ch == '\''))
            {
                state = IN_VALUE;
                chQuote = ch;
            }
            else if (state == IN_TAG && ch == '>')
                state = IN_TEXT;
            else if (state == IN_VALUE && ch == chQuote)
                state = IN_TAG;
            strBytes += ch;
            ++i;
            continue;
        }
        std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        n = std::min(n, strUtf8.size() - i);
        const char32_t chCode = n > 1 ? CodePointOf(std::string_view(strUtf8).substr(i, n)) : 0;
        if (chCode == 0)
            n = 1; // a malformed byte stands alone, as '?'
        const std::string_view strChar = std::string_view(strUtf8).substr(i, n);
        if (!Utf8ToCp932(strChar, strOne) && chCode != 0 && (state == IN_TEXT || state == IN_VALUE))
        {
            char sz[16];
            std::snprintf(sz, sizeof(sz), "&#x%X;", static_cast<unsigned>(chCode));
            strBytes += sz;
        }
        else
            strBytes += strOne;
        i += n;
    }
    return strBytes;
}
} // namespace

// ---- CXmlElement ----

std::string CXmlElement::GetTagName() const
{
    return m_pNode != nullptr ? std::string(Node(m_pNode).name()) : std::string();
}

std::string CXmlElement::GetBaseName() const
{
    const std::string strName = GetTagName();
    const std::size_t nColon = strName.find(':');
    return nColon == std::string::npos ? strName : strName.substr(nColon + 1);
}

std::string CXmlElement::GetText() const
{
    std::string strText;
    if (m_pNode != nullptr)
        CollectText(Node(m_pNode), strText);
    return strText;
}

bool CXmlElement::HasAttribute(std::string_view strName) const
{
    if (m_pNode == nullptr)
        return false;
    for (pugi::xml_attribute a = Node(m_pNode).first_attribute(); a; a = a.next_attribute())
        if (strName == a.name())
            return true;
    return false;
}

bool CXmlElement::GetAttribute(std::string_view strName, std::string& strValue) const
{
    if (m_pNode == nullptr)
        return false;
    for (pugi::xml_attribute a = Node(m_pNode).first_attribute(); a; a = a.next_attribute())
        if (strName == a.name())
        {
            strValue = a.value();
            return true;
        }
    return false;
}

void CXmlElement::SetAttribute(std::string_view strName, std::string_view strValue)
{
    if (m_pNode == nullptr)
        return;
    pugi::xml_node node = Node(m_pNode);
    const std::string strKey(strName);
    pugi::xml_attribute a = node.attribute(strKey.c_str());
    if (!a)
        a = node.append_attribute(strKey.c_str());
    a.set_value(std::string(strValue).c_str());
}

std::vector<CXmlElement> CXmlElement::GetElementsByTagName(std::string_view strName) const
{
    std::vector<CXmlElement> aFound;
    if (m_pNode == nullptr)
        return aFound;
    WalkDescendants(Node(m_pNode),
                    [&](pugi::xml_node node)
                    {
                        if (strName == node.name())
                            aFound.emplace_back(node.internal_object());
                        return true;
                    });
    return aFound;
}

CXmlElement CXmlElement::FindFirst(std::string_view strName) const
{
    CXmlElement found;
    if (m_pNode == nullptr)
        return found;
    WalkDescendants(Node(m_pNode),
                    [&](pugi::xml_node node)
                    {
                        if (strName != node.name())
                            return true;
                        found = CXmlElement(node.internal_object());
                        return false;
                    });
    return found;
}

std::vector<CXmlElement> CXmlElement::GetChildElements() const
{
    std::vector<CXmlElement> aChildren;
    if (m_pNode == nullptr)
        return aChildren;
    for (pugi::xml_node child : Node(m_pNode).children())
        if (child.type() == pugi::node_element)
            aChildren.emplace_back(child.internal_object());
    return aChildren;
}

CXmlElement CXmlElement::AppendElement(std::string_view strName)
{
    if (m_pNode == nullptr)
        return {};
    return CXmlElement(Node(m_pNode).append_child(std::string(strName).c_str()).internal_object());
}

void CXmlElement::AppendText(std::string_view strText)
{
    if (m_pNode != nullptr)
        Node(m_pNode).append_child(pugi::node_pcdata).set_value(std::string(strText).c_str());
}

// ---- CXmlDocument ----

CXmlDocument::CXmlDocument() : m_pDocument(std::make_unique<pugi::xml_document>())
{
}

CXmlDocument::~CXmlDocument() = default;

bool CXmlDocument::LoadFile(const std::string& strPath, long& nErrorLine)
{
    nErrorLine = 0;
    std::string strFile = qpath::ToNativePath(strPath);
    if (!IsReadableDataFile(strFile))
        strFile = qpath::FindFileNoCase(strFile);
    std::vector<std::uint8_t> aBytes;
    if (strFile.empty() || !IsReadableDataFile(strFile) || !qpath::ReadWholeFile(strFile, aBytes))
    {
        m_pDocument->reset();
        return false;
    }
    return LoadBytes(std::string_view(reinterpret_cast<const char*>(aBytes.data()), aBytes.size()),
                     nErrorLine);
}

bool CXmlDocument::LoadBytes(std::string_view strBytes, long& nErrorLine)
{
    nErrorLine = 0;
    m_bWriteDeclaration = true;
    const std::string strText = DecodeXmlBytes(strBytes);
    const pugi::xml_parse_result result = m_pDocument->load_buffer(
        strText.data(), strText.size(), PARSE_OPTIONS, pugi::encoding_utf8);
    if (result && m_pDocument->document_element())
    {
        nErrorLine = ExpandAndCheck(*m_pDocument, strText);
        if (nErrorLine == 0)
            return true;
    }
    else
        nErrorLine = LineOfOffset(strText, result ? static_cast<std::ptrdiff_t>(strText.size())
                                                  : result.offset);
    m_pDocument->reset();
    return false;
}

CXmlElement CXmlDocument::GetRoot() const
{
    return CXmlElement(m_pDocument->document_element().internal_object());
}

CXmlElement CXmlDocument::Create(std::string_view strRootName, std::string_view strEncoding)
{
    m_pDocument->reset();
    m_bWriteDeclaration = true;
    pugi::xml_node decl = m_pDocument->append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value(std::string(strEncoding).c_str());
    return CXmlElement(
        m_pDocument->append_child(std::string(strRootName).c_str()).internal_object());
}

CXmlElement CXmlDocument::CreateWithoutDeclaration(std::string_view strRootName)
{
    m_pDocument->reset();
    m_bWriteDeclaration = false;
    return CXmlElement(
        m_pDocument->append_child(std::string(strRootName).c_str()).internal_object());
}

std::string CXmlDocument::SaveBytes() const
{
    std::ostringstream out;
    m_pDocument->save(out, "\t",
                      m_bWriteDeclaration ? pugi::format_default
                                          : pugi::format_default | pugi::format_no_declaration,
                      pugi::encoding_utf8);
    const std::string strUtf8 = out.str();
    std::string strEncoding;
    for (pugi::xml_node node : m_pDocument->children())
        if (node.type() == pugi::node_declaration)
            strEncoding = ToLowerAscii(node.attribute("encoding").value());
    if (IsShiftJisName(strEncoding))
        return XmlUtf8ToCp932(strUtf8);
    if (IsUtf16Name(strEncoding))
    {
        const std::u16string str16 = Utf8ToUtf16(strUtf8);
        std::string strBytes = "\xFF\xFE";
        for (char16_t ch : str16)
        {
            strBytes.push_back(static_cast<char>(ch & 0xFF));
            strBytes.push_back(static_cast<char>(ch >> 8));
        }
        return strBytes;
    }
    return strUtf8;
}

bool CXmlDocument::SaveFile(const std::string& strPath) const
{
    const std::string strBytes = SaveBytes();
    std::ofstream file(qpath::ToNativePath(strPath), std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
    file.close();
    return !file.fail();
}

// ---- Helpers ----

bool LoadXmlDocument(const std::string& strPath, CXmlDocument& document)
{
    if (strPath.empty())
        return false;
    long nLine = 0;
    if (document.LoadFile(strPath, nLine))
        return true;
    const qpath::SPathParts parts = qpath::SplitPath(strPath);
    ShowMessageBox(qtext::Format("XML Read Error!\n\nFileName: %s%s\nLine: %ld",
                                 parts.m_strTitle.c_str(), parts.m_strExt.c_str(), nLine));
    return false;
}

bool CheckXmlElementName(const CXmlElement& element, std::string_view strName)
{
    return !element.IsNull() && element.GetBaseName() == strName;
}

bool GetXmlAttribute(const CXmlElement& element, std::string_view strName, std::string& strValue)
{
    if (element.IsNull())
    {
        ShowMessageBox(qtext::Format(LoadResourceString(IDS_XML_ATTRIBUTE_ERROR).c_str(),
                                     "no element", std::string(strName).c_str()));
        return false;
    }
    return element.GetAttribute(strName, strValue);
}

bool ReportMissingXmlElement(std::string_view strName)
{
    ShowMessageBox(qtext::Format(LoadResourceString(IDS_XML_MISSING_ELEMENT).c_str(),
                                 std::string(strName).c_str()));
    return false;
}

bool ReportMissingXmlAttribute(std::string_view strName)
{
    ShowMessageBox(qtext::Format(LoadResourceString(IDS_XML_MISSING_ATTRIBUTE).c_str(),
                                 std::string(strName).c_str()));
    return false;
}
