#include "../support/TestElements.h"
#include "document/QoremuDoc.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "platform/Paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

TEST(SharedFunctions, MatchNameSearchesAndRefusesBadPatterns)
{
    struct
    {
        const char* pszText;
        const char* pszPattern;
        bool bMatch;
    } const aCases[] = {
        {"CONV_00012", "CONV_", true}, // a match somewhere is enough
        {"CONV_00012", "^CONV_0+12$", true}, {"CONV_00012", "^STOCK", false},
        {"CONV_00012", "x*", false},    // only empty matches
        {"CONV_00012", "(CONV", false}, // invalid pattern: no match
        {"搬送機", "搬送機", true},     // double-byte pattern: exact comparison
        {"搬送機A", "搬送機", false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(MatchName(c.pszText, c.pszPattern), c.bMatch) << c.pszPattern;

    // A pathological pattern on a long text ends (no match or a match), never crashes.
    const std::string strLong(200000, 'a');
    (void)MatchName(strLong, "(a*)*b");
    (void)MatchName(strLong, "(a|aa)*c");
}

TEST(SharedFunctions, ReadTextLinesDropsComments)
{
    const auto path = std::filesystem::path(qpath::CreateTempFile("qoremu_text_lines_"));
    {
        std::ofstream out(path);
        out << "   // a comment line\n";
        out << "A //comment\n";
        out << "  whole line\n";
    }
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextLines(path.string(), lines, nullptr));
    EXPECT_EQ(lines, (std::vector<std::string>{"A ", "whole line"}));
    std::filesystem::remove(path);
    EXPECT_FALSE(ReadTextLines(path.string(), lines, nullptr));
    EXPECT_TRUE(ReadTextLines("", lines, nullptr));
}

TEST(SharedFunctions, CreateByClassNameAndDestroy)
{
    CQoremuDoc doc;
    doc.SetCurrentFloor(2);
    EXPECT_EQ(CreateElementByClassName(RUNTIME_CLASS(CLinkInfo), 0, 0, 0, "X", 1, &doc), nullptr);
    CGLElement* p =
        CreateElementByClassName(RUNTIME_CLASS(CGLElement), 1.0f, 2.0f, 3.0f, "DEV_00007", 7, &doc);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->GetPositionZ(), 2.0f);
    EXPECT_EQ(p->GetFloorField(), 2);
    EXPECT_FALSE(doc.IsInElementList(p));

    CTestElement partner("P");
    AddNamedConnectionPair("ControlConnect1", p, &partner);
    doc.SetElementIdCounter(7);
    DestroyElement(&doc, p);
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(partner.m_IncomingConnectionList.empty());
    EXPECT_EQ(doc.GetElementIdCounter(), 6); // the unused number is given back
}
