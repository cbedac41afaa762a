/*
 * Checks how XML is read, searched and written through CXmlDocument, and how the helper functions
 * load files and report faults. Documents enter as bytes through LoadBytes or from a file through
 * LoadXmlDocument, and names and texts come out as UTF-8 whatever the encoding of the bytes.
 * LoadXmlDocument tells of a failure through the message host, so its tests set up a
 * CScopedMessageRecorder before the call and read the text from it. Files written for a test lie
 * in temporary folders that are noted in one static list and deleted at program exit.
 */
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/XmlDocument.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The folders the tests wrote, removed when the test program ends.
struct STempFolders
{
    // The error_code overload keeps remove_all from throwing over a file system error; an
    // exception leaving a destructor would end the program. A folder that cannot be removed does
    // not stop the loop either.
    ~STempFolders()
    {
        std::error_code ec;
        for (const std::string& str : folders)
            std::filesystem::remove_all(str, ec);
    }
    std::vector<std::string> folders;
};

// Writes the bytes in binary mode, so line ends and encodings reach the reader exactly as the test
// gave them, and returns the full path.
std::string WriteTemp(const std::string& strName, const std::string& strBytes)
{
    // Built on the first call and destroyed at program exit, so the files last as long as the
    // tests that use them.
    static STempFolders written;
    const std::string strFolder = qpath::CreateTempFolder("xmldoc");
    written.folders.push_back(strFolder);
    const std::string strPath = strFolder + "/" + strName;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(strPath, std::ios::binary) << strBytes;
    return strPath;
}

// Gives UTF-16 with the low byte first behind the mark FF FE: 商, U+5546, becomes 46 55. The shifts
// make this independent of the machine's own byte order, and a character beyond U+FFFF is written
// as its two units.
std::string Utf16Le(const std::string& strUtf8)
{
    std::string strBytes = "\xFF\xFE";
    for (char16_t ch : Utf8ToUtf16(strUtf8))
    {
        strBytes.push_back(static_cast<char>(ch & 0xFF));
        strBytes.push_back(static_cast<char>(ch >> 8));
    }
    return strBytes;
}
} // namespace

TEST(XmlDocument, ReadsEveryEncodingIntoTheSameText)
{
    const std::string strName = "商品";
    std::string strSjisName;
    ASSERT_TRUE(Utf8ToCp932(strName, strSjisName));
    struct SCase
    {
        const char* pszWhat;
        std::string strBytes;
    };
    // The rows differ in what tells the encoding: nothing but the default, a byte order mark
    // alone, a mark together with a declaration, and a declaration alone.
    const SCase aCases[] = {
        {"utf-8", "<?xml version=\"1.0\"?><R a=\"" + strName + "\"/>"},
        {"utf-8 bom", "\xEF\xBB\xBF<R a=\"" + strName + "\"/>"},
        {"utf-16 bom",
         Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><R a=\"" + strName + "\"/>")},
        {"shift-jis",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><R a=\"" + strSjisName + "\"/>"},
    };
    for (const SCase& c : aCases)
    {
        CXmlDocument doc;
        long nLine = -1;
        ASSERT_TRUE(doc.LoadBytes(c.strBytes, nLine)) << c.pszWhat;
        std::string strValue;
        EXPECT_TRUE(doc.GetRoot().GetAttribute("a", strValue)) << c.pszWhat;
        EXPECT_EQ(strValue, strName) << c.pszWhat;
    }
}

TEST(XmlDocument, DescendantSearchTextAndWhiteSpace)
{
    CXmlDocument doc;
    long nLine = 0;
    ASSERT_TRUE(doc.LoadBytes("<R>\n  <A n=\"1\"><B><A n=\"2\"/></B></A>\n  <A n=\"3\">x<C>y</C>"
                              "&amp;&lt;</A>\n</R>",
                              nLine));
    const CXmlElement root = doc.GetRoot();
    // The second A lies inside the first, below B, and must come out between the first and the
    // third.
    const auto aFound = root.GetElementsByTagName("A");
    ASSERT_EQ(aFound.size(), 3u);
    std::string strN;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(aFound[i].GetAttribute("n", strN));
        EXPECT_EQ(strN, std::to_string(i + 1)); // document order, any depth
    }
    // The text of an element joins all text below it in order: "x", the "y" of the nested C, then
    // the two expanded references.
    EXPECT_EQ(aFound[2].GetText(), "xy&<");
    EXPECT_EQ(root.GetChildElements().size(), 2u); // the blanks between elements are gone
    EXPECT_TRUE(root.FindFirst("a").IsNull());     // names are case-sensitive
    EXPECT_EQ(root.FindFirst("C").GetText(), "y");
}

TEST(XmlDocument, NoDocumentTypeOrEntityIsEverRead)
{
    // The file really exists and holds the word searched for below, so its absence from the text
    // shows that the file was not pulled in.
    const std::string strSecret = WriteTemp("secret.txt", "SECRET");
    CXmlDocument doc;
    long nLine = 0;
    const std::string strXml = "<?xml version=\"1.0\"?>\n<!DOCTYPE R [<!ENTITY e SYSTEM \"file://" +
                               strSecret + "\"><!ENTITY big \"aaaaaaaa\">]>\n<R>&e;&big;</R>";
    // Refusing the document and loading it without the entities both pass. Only a loaded document
    // is checked, for the content of the file and for the replacement text of the internal entity.
    if (doc.LoadBytes(strXml, nLine))
    {
        EXPECT_EQ(doc.GetRoot().GetText().find("SECRET"), std::string::npos);
        EXPECT_EQ(doc.GetRoot().GetText().find("aaaa"), std::string::npos);
    }
}

TEST(XmlDocument, WritesInTheDeclaredEncodingAndReadsBack)
{
    for (const char* pszEncoding : {"UTF-8", "Shift_JIS", "UTF-16"})
    {
        CXmlDocument doc;
        CXmlElement root = doc.Create("Initialize", pszEncoding);
        CXmlElement child = root.AppendElement("Item");
        child.SetAttribute("Name", "棚 A&\"<");
        // The leading blank must survive, although blanks standing alone between elements are
        // dropped. Character 01 is not allowed in XML 1.0, yet it has to come back as well.
        child.AppendText(" kept as written \x01");
        const std::string strBytes = doc.SaveBytes();
        // Reading back alone would also succeed if writer and reader both ignored the declared
        // name, so the Shift_JIS bytes themselves are looked for.
        if (std::string(pszEncoding) == "Shift_JIS")
        {
            std::string strSjis;
            Utf8ToCp932("棚", strSjis);
            EXPECT_NE(strBytes.find(strSjis), std::string::npos);
        }
        CXmlDocument back;
        long nLine = 0;
        ASSERT_TRUE(back.LoadBytes(strBytes, nLine)) << pszEncoding;
        std::string strName;
        const CXmlElement item = back.GetRoot().FindFirst("Item");
        ASSERT_TRUE(item.GetAttribute("Name", strName));
        EXPECT_EQ(strName, "棚 A&\"<") << pszEncoding;
        EXPECT_EQ(item.GetText(), " kept as written \x01") << pszEncoding;
    }
}

// A Shift-JIS file holds what its code page cannot as character references, in text and in
// attribute values alike, so that a name such as the hour unit's 时间 or a load's 𠀋 reads back
// as it was written instead of as "??"; what the code page holds stays its own bytes.
TEST(XmlDocument, AShiftJisFileKeepsCharactersItsCodePageLacks)
{
    CXmlDocument doc;
    // The name is spelt with a hyphen here and with an underscore in the test above; both must
    // select the same code page.
    CXmlElement root = doc.Create("Vemto_Device_Parameter", "Shift-JIS");
    CXmlElement child = root.AppendElement("Time");
    child.SetAttribute("Unit", "时间");
    child.SetAttribute("Note", "分 \"𠀋\" <&>");
    child.AppendText("0.5 时间 秒 𠀋");
    const std::string strBytes = doc.SaveBytes();
    // 时 is U+65F6 and 间 is U+95F4; each is written as its code in hexadecimal.
    EXPECT_NE(strBytes.find("Unit=\"&#x65F6;&#x95F4;\""), std::string::npos) << strBytes;
    std::string strHeld;
    ASSERT_TRUE(Utf8ToCp932("分", strHeld));
    // One reference stands for the whole of U+2000B. UTF-16 needs two units for it, but references
    // to the two halves would not be well formed.
    EXPECT_NE(strBytes.find(strHeld + " &quot;&#x2000B;&quot;"), std::string::npos) << strBytes;
    // The search starts behind the declaration, which has question marks of its own. One found
    // after it would be a character lost in conversion.
    EXPECT_EQ(strBytes.find('?', strBytes.find("?>") + 2), std::string::npos) << strBytes;

    CXmlDocument back;
    long nLine = 0;
    ASSERT_TRUE(back.LoadBytes(strBytes, nLine));
    const CXmlElement time = back.GetRoot().FindFirst("Time");
    std::string strUnit, strNote;
    ASSERT_TRUE(time.GetAttribute("Unit", strUnit));
    ASSERT_TRUE(time.GetAttribute("Note", strNote));
    EXPECT_EQ(strUnit, "时间");
    EXPECT_EQ(strNote, "分 \"𠀋\" <&>");
    EXPECT_EQ(time.GetText(), "0.5 时间 秒 𠀋");
}

TEST(XmlHelpers, LoadReportsTheBrokenLineAndAnEmptyPathIsSilent)
{
    CScopedMessageRecorder rec;
    CXmlDocument doc;
    EXPECT_FALSE(LoadXmlDocument("", doc));
    EXPECT_EQ(rec.GetCount(), 0u);

    const std::string strPath = WriteTemp("broken.xml", "<R>\n<A>\n<B></A>\n</R>\n");
    EXPECT_FALSE(LoadXmlDocument(strPath, doc));
    ASSERT_EQ(rec.GetCount(), 1u);
    EXPECT_EQ(rec.GetMessages()[0].m_strText, "XML Read Error!\n\nFileName: broken.xml\nLine: 3");
    EXPECT_TRUE(doc.GetRoot().IsNull());

    rec.Clear();
    // A path without a file does give a message, unlike the empty path.
    EXPECT_FALSE(LoadXmlDocument(strPath + ".missing", doc));
    EXPECT_EQ(rec.GetCount(), 1u);
}

// A file that is not well formed fails to load with the line of its fault, where a lenient
// parse would have dropped part of it (a second root, a repeated attribute) or kept a reference
// as text. Predefined entities and character references are expanded.
TEST(XmlHelpers, AFileThatIsNotWellFormedFailsAtTheLineOfItsFault)
{
    // An element of twenty attributes a0 to a19, attribute i on line i + 2, with attribute nRepeat
    // named as attribute 2 was.
    const auto manyAttributes = [](int nRepeat)
    {
        std::string str = "<R";
        for (int i = 0; i < 20; ++i)
            str += "\n a" + std::to_string(i == nRepeat ? 2 : i) + "=\"v\"";
        return str + "/>";
    };
    struct SCase
    {
        const char* pszWhat;
        std::string strXml;
        long nLine; // 0: it loads
    };
    const SCase aCases[] = {
        {"second root", "<?xml version=\"1.0\"?>\n<R/>\n\n<R2/>\n", 4},
        {"text before the root", "\nstray<R/>", 2},
        {"text after the root", "<R>\n</R>\nstray\n", 3},
        {"CDATA after the root", "<R/>\n<![CDATA[x]]>", 2},
        {"attribute given twice", "<R>\n<A ID=\"1\"\n Q=\"2\" ID=\"3\"/></R>", 3},
        {"one of many attributes given twice", manyAttributes(17), 19},
        {"many attributes, each once", manyAttributes(2), 0},
        {"undefined entity in a text", "<R>\n<A>one\ntwo &nbsp;</A></R>", 3},
        {"undefined entity in a text of CR-LF lines", "<R>\r\n<A>one\r\ntwo &nbsp;</A></R>", 3},
        {"undefined entity in an attribute", "<R>\n\n<A N=\"&foo;\"/></R>", 3},
        {"reference without its end", "<R>a &amp b</R>", 1},
        {"reference to no character", "<R>&#xD800;&#0;</R>", 1},
        {"'<' in an attribute value", "<R>\n<A N=\"a<b\"/></R>", 2},
        {"comments, instructions and a blank tail", "<!-- c -->\n<?p x?>\n<R/>\n  \n", 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        CScopedMessageRecorder rec;
        CXmlDocument doc;
        const std::string strPath = WriteTemp("bad.xml", c.strXml);
        EXPECT_EQ(LoadXmlDocument(strPath, doc), c.nLine == 0);
        if (c.nLine == 0)
        {
            EXPECT_EQ(rec.GetCount(), 0u);
            continue;
        }
        ASSERT_EQ(rec.GetCount(), 1u);
        EXPECT_EQ(rec.GetMessages()[0].m_strText,
                  "XML Read Error!\n\nFileName: bad.xml\nLine: " + std::to_string(c.nLine));
        EXPECT_TRUE(doc.GetRoot().IsNull());
    }

    CXmlDocument doc;
    long nLine = 0;
    // References may be hexadecimal or decimal: 5546 in hexadecimal is 商, and 21697 is 54C1 in
    // hexadecimal, 品. Inside CDATA "&raw;" is plain text, so it is neither expanded nor refused as
    // an undefined entity.
    ASSERT_TRUE(doc.LoadBytes("<R N=\"&lt;&#65;&#x42;&quot;&apos;&gt;&amp;\">&#x5546;&#21697;"
                              "<![CDATA[&raw;]]></R>",
                              nLine));
    std::string strValue;
    ASSERT_TRUE(doc.GetRoot().GetAttribute("N", strValue));
    EXPECT_EQ(strValue, "<AB\"'>&");
    EXPECT_EQ(doc.GetRoot().GetText(), "商品&raw;");
}

TEST(XmlHelpers, NamesAttributesAndMessages)
{
    CScopedMessageRecorder rec;
    CXmlDocument doc;
    long nLine = 0;
    ASSERT_TRUE(doc.LoadBytes("<ns:Root xmlns:ns=\"urn:x\" Empty=\"\"/>", nLine));
    const CXmlElement root = doc.GetRoot();
    // The prefix "ns:" is left out of the comparison, while case and full length count.
    EXPECT_TRUE(CheckXmlElementName(root, "Root"));
    EXPECT_FALSE(CheckXmlElementName(root, "root"));
    EXPECT_FALSE(CheckXmlElementName(root, "Roo"));

    // The marker tells an attribute that is present but empty, which overwrites it, from an absent
    // one, which must leave the caller's value alone.
    std::string strValue = "before";
    EXPECT_TRUE(GetXmlAttribute(root, "Empty", strValue));
    EXPECT_EQ(strValue, "");
    strValue = "before";
    EXPECT_FALSE(GetXmlAttribute(root, "Absent", strValue));
    EXPECT_EQ(strValue, "before");
    EXPECT_EQ(rec.GetCount(), 0u);

    // The report functions return false themselves, so a caller can report and fail in one return
    // statement.
    EXPECT_FALSE(ReportMissingXmlElement("OrderList"));
    EXPECT_FALSE(ReportMissingXmlAttribute("ID"));
    ASSERT_EQ(rec.GetCount(), 2u);
    EXPECT_EQ(rec.GetMessages()[0].m_strText, "没有定义要素标签的[OrderList]。");
    EXPECT_EQ(rec.GetMessages()[1].m_strText, "没有定义属性值[ID]。");
}

// A file nested a million elements deep reads, and its text comes out, without the reader
// running out of stack.
TEST(XmlDocument, TextOfAnElementNestedAMillionDeep)
{
    // A function calling itself once per level would need a million stack frames. This holds for
    // parsing, for collecting the text and for destroying the document at the end of the test.
    constexpr int DEPTH = 1000000;
    std::string strXml = "<R>";
    for (int i = 0; i < DEPTH; ++i)
        strXml += "<a>";
    strXml += "x";
    for (int i = 0; i < DEPTH; ++i)
        strXml += "</a>";
    // The "y" behind the nested part shows that the walk finds its way back up to R and goes on
    // there.
    strXml += "y</R>";
    CXmlDocument doc;
    long nLine = 0;
    ASSERT_TRUE(doc.LoadBytes(strXml, nLine));
    EXPECT_EQ(doc.GetRoot().GetText(), "xy");
}
