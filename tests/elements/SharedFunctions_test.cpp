#include "../support/TestDocServices.h"
#include "../support/TestElements.h"
#include "document/QoremuDoc.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "platform/Paths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

TEST(SharedFunctions, MatchNameSearchesAndRefusesBadPatterns)
{
    struct
    {
        const char* pszText;
        const char* pszPattern;
        bool bMatch;
    } const aCases[] = {
        {"CONV_00012", "CONV_", true}, // a match somewhere is enough
        {"CONV_00012", "^CONV_0+12$", true},
        {"CONV_00012", "^STOCK", false},
        {"CONV_00012", "x*", false},    // only empty matches
        {"CONV_00012", "[0-9]*", true}, // empty at the start, "00012" further on
        {"CONV_00012", "[^C]*", true},  // a set that excludes the first byte
        {"CONV_00012", "^[0-9]*", false},
        {"CONV_00012", "(|CONV)_", true}, // the empty way first, then the longer one
        {"CONV_00012", "(CONV", false},   // invalid pattern: no match
        {"搬送機", "搬送機", true},       // double-byte pattern: exact comparison
        {"搬送機A", "搬送機", false},
        // half-width katakana are single bytes in the model's code page: an expression
        {"ｶｰﾄ0012", "^ｶｰﾄ0+12$", true},
        {"ｶｰﾄ", "^ｶｰﾄ0", false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(MatchName(c.pszText, c.pszPattern), c.bMatch) << c.pszPattern;
    // One kept pattern follows every change of its text, also back from an invalid one, and
    // answers the same when the text stays.
    CNamePattern kept;
    for (const auto& c : aCases)
        for (int nPass = 0; nPass < 2; ++nPass)
            EXPECT_EQ(kept.Matches(c.pszText, c.pszPattern), c.bMatch) << c.pszPattern;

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
        // Any white space leads into a comment line, a form feed or vertical tab too.
        out << "\f\t// a comment after a page break\n";
        out << "\v B\n";
    }
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextLines(path.string(), lines, nullptr));
    EXPECT_EQ(lines, (std::vector<std::string>{"A ", "whole line", "B"}));
    // A file search finds the file, and a folder too; nothing once it is gone.
    EXPECT_TRUE(FileExists(path.string()));
    EXPECT_TRUE(FileExists(path.parent_path().string()));
    std::filesystem::remove(path);
    EXPECT_FALSE(FileExists(path.string()));
    EXPECT_FALSE(ReadTextLines(path.string(), lines, nullptr));
    EXPECT_TRUE(ReadTextLines("", lines, nullptr));
    // A file that cannot be opened is named in the trace, with the element that asked.
    CTestDocServices doc;
    CTestElement element("READER");
    element.SetDocument(&doc);
    EXPECT_FALSE(ReadTextLines(path.string(), lines, &element));
    ASSERT_EQ(doc.m_Trace.size(), 1u);
    EXPECT_EQ(doc.m_Trace[0].m_strText, path.string() + " Open Error. ");
    EXPECT_EQ(doc.m_Trace[0].m_nSeverity, 1);
    EXPECT_EQ(doc.m_Trace[0].m_nKind, 5);
    EXPECT_EQ(doc.m_Trace[0].m_pElement, &element);
    element.SetDocument(nullptr);
}

TEST(SharedFunctions, CreateByClassNameAndDestroy)
{
    CQoremuDoc doc;
    doc.SetCurrentFloor(2);
    EXPECT_EQ(CreateElementByClassName(RUNTIME_CLASS(CLinkInfo), 0, 0, 0, "X", 1, &doc), nullptr);
    CGLElement* p =
        CreateElementByClassName(RUNTIME_CLASS(CGLElement), 1.0f, 2.0f, 3.0f, "DEV_00007", 7, &doc);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->GetPositionX(), 1.0f);
    EXPECT_FLOAT_EQ(p->GetPositionZ(), 2.0f); // the height
    EXPECT_FLOAT_EQ(p->GetPositionY(), 3.0f);
    EXPECT_EQ(p->GetName(), "DEV_00007");
    EXPECT_EQ(p->GetId(), 7);
    EXPECT_EQ(p->GetDocument(), &doc);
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

TEST(SharedFunctions, LogFolderByModeStaysInsideTheProgramsLogFolder)
{
    const std::string strLog =
        (std::filesystem::temp_directory_path() / "qoremu_logfolder_test").string();
    qpath::SetLogFolder(strLog);
    struct
    {
        int nMode;
        const char* pszProposed;
        const char* pszSecond;
        const char* pszExpected; // below the log folder
    } const aCases[] = {
        {0, "C:\\elsewhere", "", ""},
        {1, "run1\\day2", "", "/run1/day2"},
        {1, "C:\\logs\\run1", "", "/logs/run1"},
        {1, "..\\..\\etc", "", "/etc"},
        {1, "/tmp/x/../y", "", "/tmp/x/y"},
        {2, "run1", "second", "/second"},
        {7, "run1", "second", ""},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszProposed);
        qpath::SetLogFolderSettings({c.nMode, c.pszSecond, "unused"});
        EXPECT_EQ(GetLogFolder(c.pszProposed), strLog + c.pszExpected);
    }
    EXPECT_TRUE(std::filesystem::is_directory(strLog)); // mode 0 makes it
    EXPECT_EQ(qpath::GetMadeLogFolder(), strLog);       // and remembers it for the exit
    qpath::SetLogFolderSettings({});
    qpath::SetLogFolder(std::string());
    std::filesystem::remove_all(strLog);
}

TEST(SharedFunctions, ConnectionPointsAndMovingAlongTheParent)
{
    CTestElement e;
    e.m_fBoxMin[0] = 1.0f, e.m_fBoxMin[1] = 2.0f, e.m_fBoxMin[2] = 3.0f;
    e.m_fBoxMax[0] = 4.0f;
    float x = 0, y = 0, z = 0;
    EXPECT_TRUE(GetInputPoint(&e, 0, &x, &y, &z));
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(GetOutputPoint(&e, 0, &x, &y, &z));
    EXPECT_EQ(x, 4.0f);
    x = -1.0f;
    EXPECT_FALSE(GetInputPoint(&e, 1, &x, &y, &z));
    EXPECT_EQ(x, -1.0f);

    // The move of an element its parent carries is turned by the headings of the parent and
    // its parent together; with its placed-device flag set it moves in its own axes.
    struct
    {
        float fParent, fGrand;
        int bOwnAxes;
        float fX, fY; // resulting PositionX and PositionY after a move of 1 along dx
    } const aCases[] = {
        {0.0f, 0.0f, 0, 1.0f, 0.0f},
        {60.0f, 30.0f, 0, 0.0f, 1.0f},
        {170.0f, 100.0f, 0, 0.0f, -1.0f}, // 270 is -90
        {60.0f, 30.0f, 1, 1.0f, 0.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fParent << " " << c.bOwnAxes);
        CTestElement grand, parent, sensor;
        grand.SetRotationZ(c.fGrand);
        parent.SetRotationZ(c.fParent);
        parent.SetParentDevice(&grand);
        sensor.SetParentDevice(&parent);
        sensor.SetPlacedDevice(c.bOwnAxes);
        sensor.SetPositionZ(0.5f);
        MoveAlongParent(&sensor, 1.0f, 0.25f, 0.0f);
        EXPECT_NEAR(sensor.GetPositionX(), c.fX, 1e-5);
        EXPECT_NEAR(sensor.GetPositionY(), c.fY, 1e-5);
        EXPECT_NEAR(sensor.GetPositionZ(), 0.75f, 1e-5); // the height moves unturned
    }
}

// The room is the smaller of the element's two room answers; another load fits only when it is
// shorter than that room, a load alone when there is any room.
TEST(SharedFunctions, ALoadFitsOnlyWhenShorterThanTheSmallerRoom)
{
    class CRoomy : public CGLElement
    {
    public:
        float GetFreeRoom(CGLElement*, CGLElement*) override { return m_fRoom; }
        float GetFreeRoomThrough(CGLElement*, CGLElement*) override { return m_fThrough; }
        float m_fRoom = 0.0f, m_fThrough = 0.0f;
    };
    const struct
    {
        float fRoom, fThrough, fOtherLength; // a length of 0: no other load
        bool bFits;
    } aCases[] = {
        {2.0f, 1.5f, 1.5f, false}, {2.0f, 1.5f, 1.4f, true},  {1.5f, 2.0f, 1.5f, false},
        {1.0f, 0.5f, 0.0f, true},  {1.0f, 0.0f, 0.0f, false}, {0.0f, 1.0f, 0.0f, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fRoom << " " << c.fThrough << " " << c.fOtherLength);
        CRoomy element;
        element.m_fRoom = c.fRoom;
        element.m_fThrough = c.fThrough;
        CTestElement other("OTHER");
        other.SetLength(c.fOtherLength);
        EXPECT_EQ(CanTakeLoad(&element, nullptr, c.fOtherLength > 0.0f ? &other : nullptr),
                  c.bFits);
    }
}
