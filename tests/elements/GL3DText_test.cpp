/*
 * Checks the 3D text element from outside: how its text is split into lines, shown, read as a
 * value, stored and used to open a file. The tests act through the element's own calls, its named
 * properties and its double click. Stored records of earlier versions are built by hand in
 * OldRecord, since the element is expected to write only the newest form. Clock, document, desktop
 * opener, message answers, profile file and Ctrl key are replaced by test doubles. Those set
 * through global setters must be put back at the end of a test, or later tests would inherit them.
 */
#include "elements/ElementProperty.h"
#include "elements/GL3DText.h"
#include "elements/TypeDefaults.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/DesktopOpen.h"
#include "platform/KeyState.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// The old record forms, written after the element base's record as the older programs did.
struct SOldRecord
{
    // The version decides which of the other fields reach the record: the old text below 7, the
    // split mode from 3 to 6, the auto width from 2 on. The expected lines are written only from 7
    // on; for lower versions they serve just for the comparison.
    int nVersion;
    std::string strOldText;
    int nSplitMode;
    Lines expected;
    int bAutoWidth;
};

// Each condition marks the versions in which a field is present. The fields carry no tags, so one
// written under the wrong version would shift everything read after it.
std::vector<std::uint8_t> OldRecord(const SOldRecord& r)
{
    CGL3DText source;
    CArchive out;
    // The qualified call writes the base part alone; a plain Serialize would add the text
    // element's current record as well.
    source.CGLElement::Serialize(out);
    out << std::int32_t(r.nVersion);
    if (r.nVersion < 7)
        out << r.strOldText;
    out << std::int32_t(0); // font choice
    // These three numbers exist up to version 5 only, and a reader has to step over them to reach
    // the board's visibility.
    if (r.nVersion <= 5)
        out << std::int32_t(11) << std::int32_t(12) << std::int32_t(13);
    out << std::int32_t(1); // board visible
    if (r.nVersion >= 2)
        out << std::int32_t(r.bAutoWidth);
    if (r.nVersion >= 3 && r.nVersion < 7)
        out << std::int32_t(r.nSplitMode);
    if (r.nVersion >= 4)
        out << std::string("doc.txt");
    if (r.nVersion >= 5)
        out << std::int32_t(1);
    // From version 7 on the text is kept as a list of lines near the end of the record, followed
    // by the font name, in place of the single string before the font choice.
    if (r.nVersion >= 7)
    {
        out.WriteStringList(r.expected);
        out << std::string("X");
    }
    if (r.nVersion >= 8)
        out << std::int32_t(2);
    return out.GetBuffer();
}

// The count is global because the opener is a plain function pointer and cannot carry state. The
// test using it sets it to 0 first.
int g_nOpened = 0;
int RecordOpen(const std::string&)
{
    ++g_nOpened;
    return 0;
}
} // namespace

TEST(GL3DText, TextSplitsAtBackslashNAndJoinsBack)
{
    struct SCase
    {
        const char* pszFont;
        const char* pszText;
        Lines lines;
    };
    // The separator is the two characters backslash and n. A real newline does not split, so
    // "A\nB" stays one line, while a leading separator gives an empty first line. A face name
    // starting with @ keeps the lines in reverse order, which is why the font is set before the
    // text.
    for (const SCase& c :
         {SCase{"SimSun", "A\\nB", {"A", "B"}}, SCase{"SimSun", "\\nB", {"", "B"}},
          SCase{"SimSun", "A\nB", {"A\nB"}}, SCase{"@SimSun", "A\\nB", {"B", "A"}}})
    {
        CGL3DText text;
        text.SetFontName(c.pszFont);
        text.SetText(c.pszText);
        EXPECT_EQ(text.GetLines(), c.lines) << c.pszText;
        // With an @ face the kept lines are B, A, so the joined text is compared only for the
        // other faces.
        if (c.pszFont[0] != '@')
        {
            EXPECT_EQ(text.GetText(), c.pszText);
        }
    }
}

TEST(GL3DText, ClockTextsShowTheClockOthersThemselves)
{
    // The whole part is the day number and the fraction is the time of day: 8*3600 + 5*60 + 9 =
    // 29109 of 86400 seconds.
    CScopedTestClock clock(39115.0 + (8 * 3600 + 5 * 60 + 9) / 86400.0); // 2 Feb 2007 08:05:09
    CTestDocServices doc;
    // The simulated time differs from the clock in every field, so a text that took the wrong
    // source would show at once.
    doc.m_SimulationTime = CDateTime(2020, 3, 4, 5, 6, 7);
    struct SCase
    {
        Lines lines;
        int nKind;
        std::string strShown;
    };
    // A pattern counts only when it is the sole line, in lower case or with its closing bracket;
    // otherwise the text is shown as it stands. Format codes that are not handled, such as %n and
    // %s, come through unchanged, and the 70 dashes check that a long format is not cut off.
    for (const SCase& c : {
             SCase{{"hh:mm:ss"}, CGL3DText::SHOW_CLOCK, "08:05:09"},
             SCase{{"h:mm"}, CGL3DText::SHOW_CLOCK, "8:05"},
             SCase{{"DateTime(%Y-%m-%d)"}, CGL3DText::SHOW_CLOCK, "2007-02-02"},
             SCase{{"DateTimeSim(%Y/%m/%d %H:%M)"},
                   CGL3DText::SHOW_SIMULATED_TIME,
                   "2020/03/04 05:06"},
             SCase{{"DateTime(%H:%M"}, CGL3DText::SHOW_LINES, "DateTime(%H:%M"},
             SCase{{"DateTime(%n%s)"}, CGL3DText::SHOW_CLOCK, "%n%s"},
             SCase{{"DateTime(" + std::string(70, '-') + "%H)"},
                   CGL3DText::SHOW_CLOCK,
                   std::string(70, '-') + "08"},
             SCase{{"hh:mm", "x"}, CGL3DText::SHOW_LINES, "hh:mm\\nx"},
             SCase{{"HH:MM"}, CGL3DText::SHOW_LINES, "HH:MM"},
         })
    {
        CGL3DText text;
        text.SetDocument(&doc);
        text.SetLines(c.lines, 1);
        EXPECT_EQ(text.GetDisplayKind(), c.nKind) << c.strShown;
        EXPECT_EQ(text.GetText(), c.strShown);
    }
}

TEST(GL3DText, ValuePropertiesWriteTheOnlyLineAndReadItBack)
{
    CGL3DText text;
    text.SetLines({"hh:mm"}, 1);
    ASSERT_EQ(text.GetDisplayKind(), CGL3DText::SHOW_CLOCK);
    // Writing a value replaces the clock pattern and also turns the display back to plain lines. A
    // float is written with six decimals.
    text.SetFloatText(1.5f);
    EXPECT_EQ(text.GetLines(), Lines{"1.500000"});
    EXPECT_EQ(text.GetDisplayKind(), CGL3DText::SHOW_LINES);
    EXPECT_FLOAT_EQ(text.GetFloatText(), 1.5f);
    text.SetIntText(7);
    EXPECT_EQ(text.GetText(), "7");
    EXPECT_EQ(text.GetIntText(), 7);
    struct SCase
    {
        const char* pszText;
        int bTrue;
    };
    // Only upper-case TRUE, with spaces around it allowed, or a number other than zero reads as
    // true; "true" and "x" give 0.
    for (const SCase& c : {SCase{" TRUE ", 1}, SCase{"true", 0}, SCase{"2", 1}, SCase{"x", 0}})
    {
        text.SetText(c.pszText);
        EXPECT_EQ(text.GetBoolText(), c.bTrue) << c.pszText;
    }
    text.SetBoolText(0);
    EXPECT_EQ(text.GetText(), "FALSE");
}

// The values outside systems and links reach by name, and the two lists the dialogs show.
TEST(GL3DText, NamedValuesWriteTheTextAndReadItBack)
{
    CGL3DText text;
    text.SetLines({"hh:mm"}, 1);
    ASSERT_EQ(text.GetDisplayKind(), CGL3DText::SHOW_CLOCK);
    CMessageParam param;
    param.SetString("A\\nB");
    // Unlike the typed values below, Text changes the lines but leaves the display kind alone.
    ASSERT_TRUE(SetClassPropertyValue(&text, "Text", param));
    EXPECT_EQ(text.GetLines(), (Lines{"A", "B"}));
    EXPECT_EQ(text.GetDisplayKind(), CGL3DText::SHOW_CLOCK) << "the board still shows the clock";

    struct SWrite
    {
        const char* pszName;
        std::function<void(CMessageParam&)> fnSet;
        const char* pszLine;
    };
    for (const SWrite& w :
         {SWrite{"FloatText", [](CMessageParam& p) { p.SetFloat(1.5f); }, "1.500000"},
          SWrite{"IntText", [](CMessageParam& p) { p.SetInt(7); }, "7"},
          SWrite{"BoolText", [](CMessageParam& p) { p.SetBool(1); }, "TRUE"}})
    {
        // Back to a clock text each time, so that every typed write has to switch the display kind
        // itself.
        text.SetLines({"hh:mm"}, 1);
        w.fnSet(param);
        ASSERT_TRUE(SetClassPropertyValue(&text, w.pszName, param)) << w.pszName;
        EXPECT_EQ(text.GetLines(), Lines{w.pszLine}) << w.pszName;
        EXPECT_EQ(text.GetDisplayKind(), CGL3DText::SHOW_LINES) << w.pszName;
        ASSERT_TRUE(GetClassPropertyValue(&text, "Text", param));
        EXPECT_EQ(param.GetString(), w.pszLine);
    }
    struct SRead
    {
        const char* pszText;
        double dFloat;
        int nInt;
        int bBool;
    };
    // "2.75" reads as 2 for the integer, cut off and not rounded, and as true. Text that is no
    // number reads as 0, and TRUE followed by a second line is no longer true.
    for (const SRead& r : {SRead{"2.75", 2.75, 2, 1}, SRead{" TRUE ", 0.0, 0, 1},
                           SRead{"TRUE\\nx", 0.0, 0, 0}, SRead{"x", 0.0, 0, 0}})
    {
        text.SetText(r.pszText);
        ASSERT_TRUE(GetClassPropertyValue(&text, "FloatText", param));
        EXPECT_DOUBLE_EQ(param.GetDouble(), r.dFloat) << r.pszText;
        ASSERT_TRUE(GetClassPropertyValue(&text, "IntText", param));
        EXPECT_EQ(param.GetInt(), r.nInt) << r.pszText;
        ASSERT_TRUE(GetClassPropertyValue(&text, "BoolText", param));
        EXPECT_EQ(param.GetBool(), r.bBool) << r.pszText;
    }

    const auto names = [](CPropertyList& list)
    {
        std::vector<std::string> v;
        for (int i = 0; i < list.GetCount(); ++i)
            v.push_back(list.GetAt(i)->GetName());
        return v;
    };
    const std::vector<std::string> own = names(GetClassProperties(&text));
    // Has to stop the test here, as the range of four names below would otherwise run past the
    // end.
    ASSERT_GE(own.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(own.begin(), own.begin() + 4),
              (std::vector<std::string>{"Text", "FloatText", "IntText", "BoolText"}));
    for (const char* psz : {"Color3R", "Color3G", "Color3B", "Power"})
        EXPECT_EQ(std::count(own.begin(), own.end(), psz), 0) << psz;

    CPropertyList standard;
    text.GetStandardProperties(standard);
    const std::vector<std::string> all = names(standard);
    for (const char* psz : {"Power", "Speed", "BarCode", "Color3"})
        EXPECT_EQ(std::count(all.begin(), all.end(), psz), 0) << psz;
    // A missing name gives the size of the list, hence the check on Form before its neighbour is
    // compared.
    const auto at = [&all](const char* psz)
    { return std::find(all.begin(), all.end(), psz) - all.begin(); };
    ASSERT_LT(at("Form"), static_cast<std::ptrdiff_t>(all.size()));
    EXPECT_EQ(at("Form2"), at("Form") + 1);
    EXPECT_EQ(all.back(), "Text");
    // Gives an empty list when the name is missing or is no group. The cast is valid only after
    // the IsPropertyGroup check.
    const auto children = [&](const char* pszGroup)
    {
        const std::ptrdiff_t i = at(pszGroup);
        if (i >= static_cast<std::ptrdiff_t>(all.size()) ||
            !standard.GetAt(static_cast<int>(i))->IsPropertyGroup())
            return std::vector<std::string>{};
        return names(static_cast<CGLElementParamPropertyGroup*>(standard.GetAt(static_cast<int>(i)))
                         ->GetChildren());
    };
    EXPECT_EQ(children("Dimention"), std::vector<std::string>{"Width"});
    EXPECT_EQ(children("Scale"), (std::vector<std::string>{"X", "Z", "Y"}));
    EXPECT_EQ(children("Boad"), (std::vector<std::string>{"Visible", "AutoWidthSize"}));
}

TEST(GL3DText, NewBoardShowsTheDefaultTextInTheLabelFace)
{
    CGL3DText text;
    EXPECT_EQ(text.GetLines(), Lines{"字符串"});
    EXPECT_EQ(text.GetFontName(), "SimSun");
    EXPECT_EQ(text.GetForm(), 1);
    EXPECT_FLOAT_EQ(text.GetBoardWidth(), 0.1f);
    // Choice and face name are separate state: the name changes to System only when the choice is
    // applied.
    text.SetFontChoice(1);
    EXPECT_EQ(text.GetFontName(), "SimSun") << "the choice alone keeps the name";
    text.ApplyFontChoice();
    EXPECT_EQ(text.GetFontName(), "System");
}

TEST(GL3DText, OldRecordsReadIntoLinesAndAreWrittenAsVersionEight)
{
    // Versions 1 and 2 hold no split mode, so their text stays one line with the separator in it.
    // From 3 to 6, mode 1 splits "A\nB" into A and B, and mode 0 keeps it whole.
    for (const SOldRecord& r : {
             SOldRecord{1, "A\\nB", 0, {"A\\nB"}, 1},
             SOldRecord{2, "A\\nB", 0, {"A\\nB"}, 0},
             SOldRecord{3, "A\\nB", 1, {"A", "B"}, 0},
             SOldRecord{6, "A\\nB", 1, {"A", "B"}, 1},
             SOldRecord{6, "A\\nB", 0, {"A\\nB"}, 1},
             SOldRecord{7, "", 0, {"P", "Q"}, 0},
             SOldRecord{8, "", 0, {"P"}, 1},
         })
    {
        CArchive in(OldRecord(r));
        CGL3DText text;
        text.Serialize(in);
        // Bytes left over would mean that the reader skipped a field of this version.
        EXPECT_EQ(in.GetBytesLeft(), 0u) << "version " << r.nVersion;
        EXPECT_EQ(text.GetLines(), r.expected) << "version " << r.nVersion;
        // A version 1 record has no auto width, so the board keeps 1.
        EXPECT_EQ(text.IsAutoBoardWidth(), r.nVersion >= 2 ? r.bAutoWidth : 1);
        // A stored relative path is read back against the program's folder.
        EXPECT_EQ(text.GetExecutePath(), r.nVersion >= 4 ? qpath::GetProgramFolder() + "/doc.txt"
                                                         : std::string("execute file path"));
        EXPECT_EQ(text.GetFontName(), r.nVersion >= 7 ? "X" : "SimSun");
        EXPECT_EQ(text.GetAlignment(), r.nVersion >= 8 ? 2 : 1);

        // Writing, reading and writing again must give the same bytes, which also covers fields
        // that no getter above looks at.
        CArchive out;
        text.Serialize(out);
        CArchive again(out.GetBuffer());
        CGL3DText copy;
        copy.Serialize(again);
        EXPECT_EQ(copy.GetLines(), r.expected);
        CArchive same;
        copy.Serialize(same);
        EXPECT_EQ(same.GetBuffer(), out.GetBuffer()) << "written back the same";
    }
}

TEST(GL3DText, ARecordAboveVersionEightIsRefused)
{
    // Version 9 gets exactly the fields of version 8, so the version number alone causes the
    // exception.
    CArchive in(OldRecord({9, "", 0, {"A"}, 1}));
    CGL3DText text;
    EXPECT_THROW(text.Serialize(in), CArchiveException);
}

TEST(GL3DText, OpenFileOpensOnlyWhenAskedAndTracesAMissingFile)
{
    const PFN_DESKTOP_OPENER pfnPrevious = SetDesktopOpener(&RecordOpen);
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qoremu_text_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "note.txt") << "x";
    CTestDocServices doc;
    // The relative paths below are resolved against the folder of this model path.
    doc.m_strPathName = (folder / "model.emu").string();
    CGL3DText text;
    text.SetDocument(&doc);
    g_nOpened = 0;

    text.SetExecuteFile("note.txt", 0);
    text.OnDoubleClick();
    EXPECT_EQ(g_nOpened, 0) << "the execute flag 0 does nothing";
    EXPECT_TRUE(doc.m_Trace.empty());

    text.SetExecuteFile("note.txt", 1);
    text.OnDoubleClick();
    EXPECT_EQ(g_nOpened, 1) << "a relative path is found in the model's folder";

    // A program is opened only when the user says yes to the question that shows its path.
    std::ofstream(folder / "run.sh") << "#!/bin/sh\n";
    std::filesystem::permissions(folder / "run.sh", std::filesystem::perms::owner_all);
    GetDefaultMessageRecorder().Clear();
    // The answer must be queued before the double click, because the question is asked during that
    // call.
    GetDefaultMessageRecorder().QueueAnswer(IDNO);
    text.SetExecuteFile("run.sh", 1);
    text.OnDoubleClick();
    EXPECT_EQ(g_nOpened, 1);
    EXPECT_TRUE(GetDefaultMessageRecorder().Contains((folder / "run.sh").string()));

    struct SCase
    {
        const char* pszPath;
        const char* pszTrace;
    };
    // The first path lacks only the file, the second its folder too, and each has its own trace
    // text.
    for (const SCase& c : {SCase{"missing.txt", "The specified file was not found."},
                           SCase{"nofolder/missing.txt", "The specified path was not found."}})
    {
        doc.m_Trace.clear();
        text.SetExecuteFile(c.pszPath, 1);
        text.OnDoubleClick();
        ASSERT_EQ(doc.m_Trace.size(), 1u);
        EXPECT_EQ(doc.m_Trace[0].m_strText, c.pszTrace);
        EXPECT_EQ(doc.m_Trace[0].m_nSeverity, 1);
        EXPECT_EQ(doc.m_Trace[0].m_nKind, 15);
    }
    EXPECT_EQ(g_nOpened, 1);
    std::filesystem::remove_all(folder);
    SetDesktopOpener(pfnPrevious);
}

TEST(GL3DText, TypeDefaultsAreWrittenInOrderAndReadBackIntoANewBoard)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_text_defaults_");
    const std::string strFile = (dir / "types.ini").string();
    // Must come before the first board is made, since the constructor itself reads or writes the
    // section.
    SetProfileFileName(strFile);
    {
        // Without a section a new board writes it from its own defaults.
        CGL3DText first;
        std::ifstream in(strFile);
        const std::string strAll((std::istreambuf_iterator<char>(in)), {});
        std::size_t nAt = strAll.find("[3DText]");
        ASSERT_NE(nAt, std::string::npos);
        for (const char* pszLine :
             {"XScale=1.000000", "ZScale=1.000000", "YScale=1.000000", "Width=3.000000",
              "Color_1_Red=25", "Color_1_Green=204", "Color_1_Blue=127", "Color_2_Red=25",
              "Color_2_Green=25", "Color_2_Blue=204", "Form_1=2", "Form_2=1", "BoadVisible=TRUE",
              "AutoBoadWidth=TRUE"})
        {
            // Each search starts where the last key was found, which checks the order as well as
            // the presence. After a miss the position stays, so the remaining keys are still
            // checked.
            const std::size_t nNext = strAll.find(pszLine, nAt);
            EXPECT_NE(nNext, std::string::npos) << pszLine << " after the keys before it";
            if (nNext != std::string::npos)
                nAt = nNext;
        }
    }
    // The stored number is one above the choice: Form_2=2 is read as font choice 1.
    WriteProfileString(strFile, "3DText", "Form_2", "2");
    WriteProfileString(strFile, "3DText", "BoadVisible", "FALSE");
    WriteProfileString(strFile, "3DText", "Width", "5.000000");
    {
        CGL3DText second;
        EXPECT_EQ(second.GetFontChoice(), 1);
        EXPECT_EQ(second.GetFontName(), "System") << "the face follows the choice read";
        EXPECT_EQ(second.IsBoardVisible(), 0);
        EXPECT_EQ(second.IsAutoBoardWidth(), 1);
        EXPECT_FLOAT_EQ(second.GetWidth(), 5.0f);
    }
    // The file still says FALSE and 5.000000, so getting 1 and 3.0 below shows that it was passed
    // over.
    SetCtrlKeyStateProvider([] { return true; });
    {
        CGL3DText plain; // Ctrl held: the built-in defaults
        EXPECT_EQ(plain.IsBoardVisible(), 1);
        EXPECT_FLOAT_EQ(plain.GetWidth(), 3.0f);
    }
    // Key state and profile name are reset before the folder goes, so that boards made later do
    // not use a deleted file.
    SetCtrlKeyStateProvider({});
    SetProfileFileName({});
    std::filesystem::remove_all(dir);
}
