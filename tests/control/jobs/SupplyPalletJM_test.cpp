/*
 * Checks the supply-pallet job manager from four sides: its defaults, its property lists, its
 * archive record and its profile section. Each test builds its own document and adds one manager
 * named "GT" to it. The two profile tests also depend on state shared across the process, namely
 * the profile cache and the current profile file name. They therefore work on a temporary .ini
 * file, and remove it and flush the cache both before and after use.
 */
#include "JobManagerTestKit.h"
#include "control/jobs/GLSupplyPalletJM.h"
#include "devices/RegisterAllClasses.h"
#include "elements/ElementProperty.h"
#include "platform/Archive.h"
#include "platform/Profile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <unistd.h>

TEST(CGLSupplyPalletJM, DefaultsAndPropertyLists)
{
    RegisterSupplyPalletClasses(CRuntimeRegistry::Global());
    CQoremuDoc doc;
    auto* p = AddNamedElement<CGLSupplyPalletJM>(doc, "GT");
    EXPECT_EQ(p->GetEmployeeCode(), "00000100");
    EXPECT_EQ(p->GetJobAreaText(), "06");
    EXPECT_EQ(p->GetJobType(), "1");
    EXPECT_EQ(p->GetJobProcess(), "14");
    EXPECT_EQ(p->GetManForm(), 1);
    EXPECT_EQ(p->GetClassVersion(), 1);
    EXPECT_FLOAT_EQ(p->GetColor1R(), 0.4f);
    EXPECT_FLOAT_EQ(p->GetColor1G(), 0.4f);
    EXPECT_FLOAT_EQ(p->GetColor1B(), 0.1f);
    EXPECT_FLOAT_EQ(p->GetLength(), 0.8f);
    EXPECT_FLOAT_EQ(p->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 1.0f);
    // Colour 2 is not among its own defaults: it keeps the base manager's.
    EXPECT_FLOAT_EQ(p->GetColor2R(), 0.2f);
    EXPECT_FLOAT_EQ(p->GetColor2G(), 0.5f);
    EXPECT_FLOAT_EQ(p->GetColor2B(), 0.7f);
    CPropertyList base, own;
    // The qualified call bypasses virtual dispatch, so "base" receives only what the base manager
    // adds. The manager's own list must repeat those names in the same order and end with one more
    // entry, its version.
    static_cast<CGLJobManager*>(p)->CGLJobManager::AddClassProperties(base);
    p->AddClassProperties(own);
    ASSERT_EQ(own.GetCount(), base.GetCount() + 1) << "the base list and the version";
    for (int i = 0; i < base.GetCount(); ++i)
        EXPECT_EQ(own.GetAt(i)->GetName(), base.GetAt(i)->GetName()) << i;
    EXPECT_EQ(own.GetAt(own.GetCount() - 1)->GetName(), "CGLSupplyPalletJMVersion");
    CPropertyList standard;
    p->GetStandardProperties(standard);
    // Find gives an index, or -1 for a missing name. The two equalities therefore prove presence
    // as well as order: even with "Visible" missing, "Form" would have to sit at 0, and "Form2"
    // must directly follow it.
    EXPECT_EQ(standard.Find("Form"), standard.Find("Visible") + 1);
    EXPECT_EQ(standard.Find("Form2"), standard.Find("Form") + 1);
    EXPECT_GE(standard.Find("HansouKigu"), 0);
    EXPECT_GE(standard.Find("EmployeeCode"), 0);
    EXPECT_GE(standard.Find("WithCartMan"), 0);
    for (const char* psz : {"Speed", "BarCode", "DirectBatchMode"})
        EXPECT_EQ(standard.Find(psz), -1) << psz;
}

TEST(CGLSupplyPalletJM, TheVersionPropertyIsWrittenAsSetAndNeverRefused)
{
    RegisterSupplyPalletClasses(CRuntimeRegistry::Global());
    CQoremuDoc doc;
    auto* p = AddNamedElement<CGLSupplyPalletJM>(doc, "GT");
    p->SetClassVersion(7);
    p->SetCarrierHeight(2.5f);
    // Version 7 goes into the record, yet the copy read from it reports 1 again. The reader
    // consumes the stored number without adopting it and without throwing. No bytes may be left
    // over, so reading takes exactly what writing produced.
    CArchive out;
    out.WriteObject(p);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLSupplyPalletJM> pCopy(
        dynamic_cast<CGLSupplyPalletJM*>(in.ReadObject(RUNTIME_CLASS(CGLSupplyPalletJM))));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetClassVersion(), 1);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    const auto& bytes = out.GetBuffer();
    // The size is unsigned, so without this stop a shorter buffer would make size - 4 wrap around
    // to a huge index.
    ASSERT_GE(bytes.size(), 4u);
    // The last word is stored low byte first: 7 is 07 00 00 00, and its first byte sits four from
    // the end.
    EXPECT_EQ(bytes[bytes.size() - 4], 7) << "the last word is the version as set";
}

TEST(CGLSupplyPalletJM, AnEmptySectionGetsItsEighteenKeys)
{
    // The process id in the name keeps test processes running at the same time off each other's
    // file.
    const std::string strPath = (std::filesystem::temp_directory_path() /
                                 ("qoremu_general_tm_" + std::to_string(::getpid()) + ".ini"))
                                    .string();
    std::filesystem::remove(strPath);
    FlushProfileCache();
    CQoremuDoc doc;
    auto* p = AddNamedElement<CGLSupplyPalletJM>(doc, "GT");
    p->ReadTypeDefaults("General TM", strPath);
    // The file is opened directly, with no flush after ReadTypeDefaults, so the keys must already
    // be on disk when that call returns.
    std::ifstream file(strPath);
    std::stringstream ss;
    ss << file.rdbuf();
    const std::string strText = ss.str();
    // Counts one '=' per key over the whole file: 3 sizes, 3 carrier sizes, 9 colour parts, 2
    // forms and WithCartMan make 18. A worker section written by this call would raise the count.
    EXPECT_EQ(std::count(strText.begin(), strText.end(), '='), 18);
    EXPECT_EQ(GetProfileString(strPath, "General TM", "Form_1", "?"), "2");
    // Colour parts are stored on a scale of 255: 0.4 * 255 = 102.
    EXPECT_EQ(GetProfileString(strPath, "General TM", "Color_1_Red", "?"), "102");
    EXPECT_EQ(GetProfileString(strPath, "General TM", "WithCartMan", "?"), "FALSE");
    // The key now exists, so the second read takes 1.5 from the file instead of writing the
    // manager's value over it.
    WriteProfileString(strPath, "General TM", "HansouKiguWidth", "1.5");
    p->ReadTypeDefaults("General TM", strPath);
    EXPECT_FLOAT_EQ(p->GetCarrierWidth(), 1.5f);
    // An absent key is written from the manager's current value.
    std::filesystem::remove(strPath);
    FlushProfileCache();
    // Set before the read, so the missing key is written as TRUE where the untouched manager gave
    // FALSE above, and reading leaves the value on.
    p->SetWithCartMan(1);
    p->ReadTypeDefaults("General TM", strPath);
    EXPECT_EQ(GetProfileString(strPath, "General TM", "WithCartMan", "?"), "TRUE");
    EXPECT_NE(p->GetWithCartMan(), 0);
    std::filesystem::remove(strPath);
    FlushProfileCache();
}

// A new manager with no profile file yet creates it (read and write for the owner only) and
// writes its own section, keys in their order, then the worker section.
TEST(CGLSupplyPalletJM, ANewManagerCreatesTheProfileWithItsSectionsInOrder)
{
    RegisterSupplyPalletClasses(CRuntimeRegistry::Global());
    const std::string strPath = (std::filesystem::temp_directory_path() /
                                 ("qoremu_general_new_" + std::to_string(::getpid()) + ".ini"))
                                    .string();
    std::filesystem::remove(strPath);
    FlushProfileCache();
    const std::string strOldProfile = GetProfileFileName();
    SetProfileFileName(strPath);
    {
        CQoremuDoc doc;
        AddNamedElement<CGLSupplyPalletJM>(doc, "GT");
    }
    FlushProfileCache();
    // The old name is restored before the first assertion that can end the test, so a failure
    // there does not leave later tests on this temporary file.
    SetProfileFileName(strOldProfile);
    ASSERT_TRUE(std::filesystem::exists(strPath));
    // The mask keeps just the nine permission bits. The comparison is exact, so any access for
    // group or others fails it.
    EXPECT_EQ(std::filesystem::status(strPath).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ifstream file(strPath);
    std::vector<std::string> sections, keys;
    std::string strSection;
    for (std::string strLine; std::getline(file, strLine);)
    {
        // getline removes only the line feed. A carriage return left at the end would make
        // "[General TM]" fail the comparison below.
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (!strLine.empty() && strLine.front() == '[')
        {
            // The header stays in force for the lines after it, so keys of the worker section are
            // not collected.
            strSection = strLine;
            sections.push_back(strLine);
        }
        else if (strSection == "[General TM]" && strLine.find('=') != std::string::npos)
            keys.push_back(strLine.substr(0, strLine.find('=')));
    }
    // Vector equality checks order as well as content; note that Height comes before Width here.
    const std::vector<std::string> expected = {
        "Length",           "Height",       "Width",         "HansouKiguLength", "HansouKiguWidth",
        "HansouKiguHeight", "Color_1_Red",  "Color_1_Green", "Color_1_Blue",     "Color_2_Red",
        "Color_2_Green",    "Color_2_Blue", "Color_3_Red",   "Color_3_Green",    "Color_3_Blue",
        "Form_1",           "Form_2",       "WithCartMan"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(sections, (std::vector<std::string>{"[General TM]", "[General TM Worker]"}));
    // Blue shows that fractions are cut off, not rounded: 0.1 * 255 = 25.5 is written as 25.
    const struct
    {
        const char* pszKey;
        const char* pszValue;
    } values[] = {{"Length", "0.800000"}, {"Height", "1.000000"}, {"Color_1_Red", "102"},
                  {"Color_1_Blue", "25"}, {"Form_1", "2"},        {"WithCartMan", "FALSE"}};
    for (const auto& v : values)
        EXPECT_EQ(GetProfileString(strPath, "General TM", v.pszKey, "?"), v.pszValue) << v.pszKey;
    std::filesystem::remove(strPath);
    FlushProfileCache();
}

// The property page's carrier group edits the carrier, not the manager's own size, and its two
// forms are the worker's and the cart man's.
TEST(CGLSupplyPalletJM, TheShownCarrierGroupAndFormsEditTheirOwnValues)
{
    RegisterSupplyPalletClasses(CRuntimeRegistry::Global());
    CQoremuDoc doc;
    auto* p = AddNamedElement<CGLSupplyPalletJM>(doc, "GT");
    CPropertyList shown;
    p->GetStandardProperties(shown);
    const int nGroup = shown.Find("HansouKigu");
    ASSERT_GE(nGroup, 0);
    ASSERT_TRUE(shown.GetAt(nGroup)->IsPropertyGroup());
    auto* pGroup = static_cast<CGLElementParamPropertyGroup*>(shown.GetAt(nGroup));
    // The three values differ from one another and from the manager's own 0.8, 1.0 and 1.0, so an
    // entry wired to the wrong dimension or to the manager's size shows up.
    const struct
    {
        const char* pszName;
        double dValue;
        float (CGLJobManager::*get)();
    } carrier[] = {{"Length", 1.7, &CGLJobManager::GetCarrierLength},
                   {"Width", 0.9, &CGLJobManager::GetCarrierWidth},
                   {"Height", 2.3, &CGLJobManager::GetCarrierHeight}};
    for (const auto& c : carrier)
    {
        const int n = pGroup->GetChildren().Find(c.pszName);
        ASSERT_GE(n, 0) << c.pszName;
        ASSERT_TRUE(pGroup->GetChildren().GetAt(n)->SetNumber(p, c.dValue)) << c.pszName;
        EXPECT_FLOAT_EQ((p->*c.get)(), static_cast<float>(c.dValue)) << c.pszName;
    }
    // The manager's own size stays as it was.
    EXPECT_FLOAT_EQ(p->GetLength(), 0.8f);
    EXPECT_FLOAT_EQ(p->GetWidth(), 1.0f);
    EXPECT_FLOAT_EQ(p->GetHeight(), 1.0f);
    // Different numbers for the two forms reveal a swap between worker and cart man.
    ASSERT_TRUE(shown.GetAt(shown.Find("Form"))->SetNumber(p, 3.0));
    ASSERT_TRUE(shown.GetAt(shown.Find("Form2"))->SetNumber(p, 2.0));
    EXPECT_EQ(p->GetManForm(), 3);
    EXPECT_EQ(p->GetCartForm(), 2);
}
