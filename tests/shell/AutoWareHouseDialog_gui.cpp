#include "platform/Messages.h"
#include "shell/AutoWareHouseDialog.h"
#include "tests/support/TestApplication.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{
using D = CAutoWareHouseDialog;

void Type(D& dialog, int nId, const char* pszText)
{
    dialog.GetEdit(nId)->setText(QString::fromUtf8(pszText));
}

std::string TempPath(const char* pszName)
{
    return (std::filesystem::temp_directory_path() /
            (std::string("qoremu_awh_") + std::to_string(::getpid()) + pszName))
        .string();
}
} // namespace

TEST(CAutoWareHouseDialog, LeavingStepTwoChecksSpacingAndSigns)
{
    App();
    struct
    {
        const char* pszName;
        const char* pszCranes;
        const char* pszSpace;
        const char* pszWidth;
        const char* pszLength;
        unsigned nMessage; // 0: passes to step 3
        const char* pszCaption;
    } const aCases[] = {
        {"defaults", "1", "0.8", "1.1", "0", 0, ""},
        {"two cranes too close", "2", "0.1", "1.1", "0", 956, "SPACE ERROR"},
        {"one crane never too close", "1", "0.1", "1.1", "0", 0, ""},
        {"too wide", "1", "0.8", "2.7", "0", 955, "SPACE ERROR"},
        {"2.6 is already too wide", "1", "0.8", "2.6", "0", 955, "SPACE ERROR"},
        {"2.59 passes", "1", "0.8", "2.59", "0", 0, ""},
        {"negative length", "1", "0.8", "1.1", "-1", 958, "ERROR"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CScopedMessageRecorder messages;
        D dialog{SCraneAisleParameters()};
        EXPECT_EQ(dialog.GetStep(), 1);
        EXPECT_TRUE(dialog.GetControl(D::IDC_BAY_COUNT)->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.GetControl(D::IDC_CRANE_NUM)->isVisibleTo(&dialog));
        dialog.Next();
        ASSERT_EQ(dialog.GetStep(), 2);
        Type(dialog, D::IDC_CRANE_NUM, c.pszCranes);
        Type(dialog, D::IDC_CRANE_SPACE, c.pszSpace);
        Type(dialog, D::IDC_IO_WIDTH, c.pszWidth);
        Type(dialog, D::IDC_IO_LENGTH, c.pszLength);
        dialog.Next();
        if (c.nMessage == 0)
        {
            EXPECT_EQ(dialog.GetStep(), 3);
            EXPECT_EQ(messages.GetCount(), 0u);
            continue;
        }
        EXPECT_EQ(dialog.GetStep(), 2);
        ASSERT_EQ(messages.GetCount(), 1u);
        EXPECT_EQ(messages.GetMessages()[0].m_strText, LoadResourceString(c.nMessage));
        EXPECT_EQ(messages.GetMessages()[0].m_strCaption, c.pszCaption);
    }
}

TEST(CAutoWareHouseDialog, StepThreeListsRowsAndFinishTakesThemOver)
{
    App();
    CScopedMessageRecorder messages;
    D dialog{SCraneAisleParameters()};
    dialog.Next();
    Type(dialog, D::IDC_CRANE_NUM, "4");
    dialog.Next();
    ASSERT_EQ(dialog.GetStep(), 3);
    EXPECT_TRUE(dialog.GetControl(D::kCraneNoRows[2])->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.GetControl(D::kHeightRows[1])->isVisibleTo(&dialog)); // one level
    Type(dialog, D::kCraneNoRows[0], "9");
    dialog.ScrollCranes(1); // rows 2..4
    EXPECT_EQ(dialog.GetEdit(D::kCraneNoRows[2])->text(), "4");
    // The row labels name the entries they show.
    const auto Label = [&dialog](int nEdit)
    { return static_cast<QLabel*>(dialog.GetControl(-nEdit))->text().toStdString(); };
    EXPECT_EQ(Label(D::kCraneNoRows[0]), "第2 个起重机的NO");
    EXPECT_EQ(Label(D::kBankStartRows[2]), "第4 排货架的开始数");
    EXPECT_EQ(Label(D::kHeightRows[0]), "第1 层的高度");
    Type(dialog, D::kBankStartRows[2], "7");
    dialog.ScrollCranes(1); // already at the end
    Type(dialog, D::kHeightRows[0], "0.75");

    // Back to step 2 and forward again: the lists start over.
    dialog.Back();
    dialog.Next();
    EXPECT_EQ(dialog.GetEdit(D::kCraneNoRows[0])->text(), "1");
    Type(dialog, D::kCraneNoRows[0], "9");
    Type(dialog, D::kHeightRows[0], "0.75");
    Type(dialog, D::IDC_LEVEL_COUNT, "0"); // out of range: Finish keeps the dialog open
    dialog.Finish();
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, "Please enter an integer between 1 and 22000.");
    // A text that is no number at all is told so, not given a range.
    Type(dialog, D::IDC_LEVEL_COUNT, "six");
    dialog.Finish();
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(messages.GetCount(), 2u);
    EXPECT_EQ(messages.GetMessages()[1].m_strText, "Please enter an integer.");
    Type(dialog, D::IDC_LEVEL_COUNT, "6");
    Type(dialog, D::IDC_IO_LENGTH, "x");
    dialog.Finish();
    ASSERT_EQ(messages.GetCount(), 3u);
    EXPECT_EQ(messages.GetMessages()[2].m_strText, "Please enter a number.");
    Type(dialog, D::IDC_IO_LENGTH, "2.5e-1"); // a number with an exponent is a number
    dialog.Finish();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages.GetCount(), 3u);
    const SCraneAisleParameters& v = dialog.GetValues();
    EXPECT_EQ(v.m_nCraneNum, 4);
    EXPECT_EQ(v.m_nLevelCount, 6);
    EXPECT_DOUBLE_EQ(v.m_dIOLength, 0.25);
    EXPECT_EQ(v.m_CraneNo, (std::vector<int>{9, 2, 3, 4}));
    EXPECT_EQ(v.m_BankStart, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(v.m_Heights, (std::vector<double>{0.75}));
}

// Saved from the dialog with one crane, two levels and every other value at its default, the file
// holds those values as texts, one crane entry and two levels of 0.5 and 1.0.
TEST(CAutoWareHouseDialog, SavingTheDefaultsWithTwoLevelsWritesTheirTexts)
{
    App();
    CScopedMessageRecorder messages;
    const std::string strPath = TempPath("defaults.xml");
    D dialog{SCraneAisleParameters()};
    Type(dialog, D::IDC_IO_SECTION_NUM, "2");
    dialog.Next();
    dialog.Next();
    ASSERT_EQ(dialog.GetStep(), 3);
    ASSERT_TRUE(dialog.SaveTo(strPath));
    std::ifstream file(strPath, std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    std::filesystem::remove(strPath);
    EXPECT_EQ(strText.rfind("<combinationAutoWare CraneNum=\"1\" IOSectionNum=\"2\" "
                            "LevelCount=\"5\" BayCount=\"10\" BranchNum=\"1\" "
                            "CraneSpace=\"0.800000\" IOLength=\"0.000000\" "
                            "ConveyerDistance=\"5.000000\" IOWidth=\"1.100000\" "
                            "BranchLength=\"1.100000\" Turn=\"1\">",
                            0),
              0u)
        << strText;
    const std::string aInOrder[] = {"<AutoWareHouse Num=\"1\">", "<CraneNo>1</CraneNo>",
                                    "<BankStart>1</BankStart>",  "<IOSection>",
                                    "<Height>0.500000</Height>", "<IOSection>",
                                    "<Height>1.000000</Height>", "</combinationAutoWare>"};
    std::size_t nAt = 0;
    for (const std::string& strPart : aInOrder)
    {
        nAt = strText.find(strPart, nAt);
        ASSERT_NE(nAt, std::string::npos) << strPart << " in " << strText;
        nAt += strPart.size();
    }
    EXPECT_EQ(strText.find("<AutoWareHouse", strText.find("<IOSection>")), std::string::npos);
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(CAutoWareHouseDialog, SavedLayoutLoadsBackAndKeepsItsLists)
{
    App();
    CScopedMessageRecorder messages;
    const std::string strPath = TempPath("layout.xml");
    {
        D dialog{SCraneAisleParameters()};
        Type(dialog, D::IDC_IO_SECTION_NUM, "2");
        dialog.Next();
        static_cast<QRadioButton*>(dialog.GetControl(D::IDC_TURN_REVERSE))->click();
        dialog.Next();
        Type(dialog, D::kHeightRows[1], "2.25");
        ASSERT_TRUE(dialog.SaveTo(strPath));
    }
    D dialog{SCraneAisleParameters()};
    ASSERT_TRUE(dialog.LoadFrom(strPath));
    EXPECT_EQ(dialog.GetEdit(D::IDC_IO_SECTION_NUM)->text(), "2");
    EXPECT_TRUE(static_cast<QRadioButton*>(dialog.GetControl(D::IDC_TURN_REVERSE))->isChecked());
    dialog.Next();
    dialog.Next();
    ASSERT_EQ(dialog.GetStep(), 3);
    EXPECT_EQ(dialog.GetEdit(D::kHeightRows[1])->text(), "2.250000"); // not the default 1.0
    dialog.Finish();
    EXPECT_EQ(dialog.GetValues().m_Heights, (std::vector<double>{0.5, 2.25}));
    EXPECT_EQ(dialog.GetValues().m_nTurn, 0);
    std::filesystem::remove(strPath);
    EXPECT_EQ(messages.GetCount(), 0u);

    // A value out of range when saving: the range message, the values before it taken and the
    // ones after it not, and the file written all the same.
    {
        const SCraneAisleParameters defaults;
        D saving{defaults};
        Type(saving, D::IDC_CRANE_NUM, "3");
        Type(saving, D::IDC_BAY_COUNT, "0");
        Type(saving, D::IDC_BRANCH_LENGTH, "7.5");
        ASSERT_TRUE(saving.SaveTo(strPath));
        ASSERT_EQ(messages.GetCount(), 1u);
        EXPECT_EQ(messages.GetMessages()[0].m_strText,
                  "Please enter an integer between 1 and 22000.");
        D loaded{defaults};
        ASSERT_TRUE(loaded.LoadFrom(strPath));
        EXPECT_EQ(loaded.GetEdit(D::IDC_CRANE_NUM)->text(), "3");
        EXPECT_EQ(loaded.GetEdit(D::IDC_BAY_COUNT)->text(), QString::number(defaults.m_nBayCount));
        EXPECT_EQ(loaded.GetEdit(D::IDC_BRANCH_LENGTH)->text().toDouble(),
                  defaults.m_dBranchLength);
        std::filesystem::remove(strPath);
        messages.Clear();
    }

    // A capital extension is refused; a file that does not read shows the exception message.
    D other{SCraneAisleParameters()};
    EXPECT_FALSE(other.LoadFrom(TempPath("layout.XML")));
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText, LoadResourceString(652));
    EXPECT_EQ(messages.GetMessages()[0].m_strCaption, "ERROR");
    // Before the file is read the edits show their bound values again: what was typed and not
    // taken over goes, also in a row that is not shown.
    Type(other, D::IDC_CRANE_SPACE, "abc");
    Type(other, D::kCraneNoRows[1], "0");
    EXPECT_FALSE(other.LoadFrom(TempPath("missing.xml")));
    ASSERT_EQ(messages.GetCount(), 2u);
    EXPECT_EQ(messages.GetMessages()[1].m_strText, "Exception occurred");
    EXPECT_EQ(messages.GetMessages()[1].m_strCaption, "Error");
    EXPECT_EQ(other.GetEdit(D::IDC_CRANE_SPACE)->text(), "0.8");
    EXPECT_EQ(other.GetEdit(D::kCraneNoRows[1])->text(), "2");

    // A value taken over on leaving step 2 is shown again with all its digits.
    D precise{SCraneAisleParameters()};
    precise.Next();
    Type(precise, D::IDC_CRANE_SPACE, "1.2345678");
    precise.Next();
    ASSERT_EQ(precise.GetStep(), 3);
    precise.Back();
    precise.Back();
    EXPECT_FALSE(precise.LoadFrom(TempPath("missing.xml")));
    EXPECT_EQ(precise.GetEdit(D::IDC_CRANE_SPACE)->text(), "1.2345678");
}

// Every value typed into the three steps comes back from the file into a fresh dialog: the edits,
// the direction and the lists, and Finish right after the load takes them over unchanged.
TEST(CAutoWareHouseDialog, LoadedFileRestoresEveryValue)
{
    App();
    CScopedMessageRecorder messages;
    const std::string strPath = TempPath("every.xml");
    {
        D dialog{SCraneAisleParameters()};
        Type(dialog, D::IDC_BAY_COUNT, "12");
        Type(dialog, D::IDC_LEVEL_COUNT, "7");
        Type(dialog, D::IDC_IO_SECTION_NUM, "4");
        dialog.Next();
        Type(dialog, D::IDC_CRANE_NUM, "2");
        Type(dialog, D::IDC_CRANE_SPACE, "1.5");
        Type(dialog, D::IDC_IO_LENGTH, "0.25");
        Type(dialog, D::IDC_IO_WIDTH, "1.2");
        Type(dialog, D::IDC_BRANCH_NUM, "3");
        Type(dialog, D::IDC_BRANCH_LENGTH, "2.5");
        Type(dialog, D::IDC_CONVEYER_DISTANCE, "6.75");
        static_cast<QRadioButton*>(dialog.GetControl(D::IDC_TURN_REVERSE))->click();
        dialog.Next();
        ASSERT_EQ(dialog.GetStep(), 3);
        Type(dialog, D::kCraneNoRows[1], "8");
        Type(dialog, D::kBankStartRows[1], "5");
        dialog.ScrollHeights(1); // levels 2..4
        Type(dialog, D::kHeightRows[2], "3.5");
        ASSERT_TRUE(dialog.SaveTo(strPath));
    }
    D dialog{SCraneAisleParameters()};
    ASSERT_TRUE(dialog.LoadFrom(strPath));
    std::filesystem::remove(strPath);
    const std::pair<int, const char*> aShown[] = {
        {D::IDC_BAY_COUNT, "12"},           {D::IDC_LEVEL_COUNT, "7"},
        {D::IDC_IO_SECTION_NUM, "4"},       {D::IDC_CRANE_NUM, "2"},
        {D::IDC_CRANE_SPACE, "1.500000"},   {D::IDC_IO_LENGTH, "0.250000"},
        {D::IDC_IO_WIDTH, "1.200000"},      {D::IDC_BRANCH_NUM, "3"},
        {D::IDC_BRANCH_LENGTH, "2.500000"}, {D::IDC_CONVEYER_DISTANCE, "6.750000"},
    };
    for (const auto& [nId, pszText] : aShown)
        EXPECT_EQ(dialog.GetEdit(nId)->text().toStdString(), pszText) << nId;
    EXPECT_TRUE(static_cast<QRadioButton*>(dialog.GetControl(D::IDC_TURN_REVERSE))->isChecked());
    dialog.Next();
    dialog.Next();
    ASSERT_EQ(dialog.GetStep(), 3);
    EXPECT_EQ(dialog.GetEdit(D::kCraneNoRows[1])->text(), "8");
    dialog.Finish();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const SCraneAisleParameters& v = dialog.GetValues();
    EXPECT_EQ(v.m_nBayCount, 12);
    EXPECT_EQ(v.m_nLevelCount, 7);
    EXPECT_EQ(v.m_nIOSectionNum, 4);
    EXPECT_EQ(v.m_nCraneNum, 2);
    EXPECT_EQ(v.m_nBranchNum, 3);
    EXPECT_DOUBLE_EQ(v.m_dCraneSpace, 1.5);
    EXPECT_DOUBLE_EQ(v.m_dIOLength, 0.25);
    EXPECT_DOUBLE_EQ(v.m_dIOWidth, 1.2);
    EXPECT_DOUBLE_EQ(v.m_dBranchLength, 2.5);
    EXPECT_DOUBLE_EQ(v.m_dConveyerDistance, 6.75);
    EXPECT_EQ(v.m_nTurn, 0);
    EXPECT_EQ(v.m_CraneNo, (std::vector<int>{1, 8}));
    EXPECT_EQ(v.m_BankStart, (std::vector<int>{1, 5}));
    EXPECT_EQ(v.m_Heights, (std::vector<double>{0.5, 1.0, 1.5, 3.5}));
    EXPECT_EQ(messages.GetCount(), 0u);
}
