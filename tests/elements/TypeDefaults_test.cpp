/*
 * Checks how an element's type defaults travel between its members and an ini section, using a
 * small element bound to a temporary file. LoadTypeDefaults either creates the whole section from
 * the element, or reads the keys present and fills in the absent ones; a direct exchange with a
 * nonzero argument overwrites them. The profile file name, its cache and the Ctrl provider are
 * shared by the whole process, so the fixture sets them before a test and resets them afterwards.
 * The last test covers the number and boolean text forms alone and needs no file.
 */
#include "elements/GLElement.h"
#include "elements/TypeDefaults.h"
#include "platform/KeyState.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
// A conveyor-like element that keeps its type defaults in the "Conveyer" section, with the
// section's keys in their order.
class CDefaultsTestElement : public CGLElement
{
public:
    int HasProfileDefaults() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override
    {
        // The writer runs for an explicit save and also when the file does not exist yet; an
        // existing file goes through the reader, which may itself add missing keys. Both callbacks
        // must use the same key names, or a saved value would not be found on the next load.
        ExchangeProfileSection(
            bWrite, "Conveyer",
            [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
            [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
    }

    void WriteProfile(const std::string& s, const std::string& f)
    {
        WriteProfileSpeed(s, f, "Speed", GetSpeed());
        WriteProfileFloat(s, f, "Length", GetLength());
        WriteProfileFloat(s, f, "Height", GetHeight());
        WriteProfileFloat(s, f, "Width", GetWidth());
        WriteProfileColor1(s, f, this);
        WriteProfileColor2(s, f, this);
        WriteProfileColor3(s, f, this);
        WriteProfileForm(s, f, "Form_1", GetForm());
        WriteProfileWhole(s, f, "BayCount", m_nBayCount);
        // The flags are ints, so any nonzero value is stored as TRUE.
        WriteProfileBool(s, f, "Arrow", m_bArrow != 0);
        WriteProfileBool(s, f, "Legs", m_bLegs != 0);
    }
    void ReadProfile(const std::string& s, const std::string& f)
    {
        using T = CDefaultsTestElement;
        SyncProfileSpeed(s, f, "Speed", this, &T::GetSpeed, &T::SetSpeed);
        SyncProfileFloat(s, f, "Length", this, &T::GetLength, &T::SetLength);
        SyncProfileFloat(s, f, "Height", this, &T::GetHeight, &T::SetHeight);
        SyncProfileFloat(s, f, "Width", this, &T::GetWidth, &T::SetWidth);
        SyncProfileColor1(s, f, this);
        SyncProfileColor2(s, f, this);
        SyncProfileColor3(s, f, this);
        SyncProfileForm(s, f, "Form_1", this, &T::GetForm, &T::SetForm);
        SyncProfileInt(s, f, "BayCount", this, &T::GetBayCount, &T::SetBayCount);
        // No getter is passed for a boolean, so an absent key cannot be filled from the element
        // and gets the fixed default instead. The numeric calls above pass a getter and write the
        // element's own value.
        SyncProfileBool(s, f, "Arrow", this, &T::SetArrow, true);
        SyncProfileBool(s, f, "Legs", this, &T::SetLegs, true);
    }

    int GetBayCount() const { return m_nBayCount; }
    void SetBayCount(int n) { m_nBayCount = n; }
    void SetArrow(int b) { m_bArrow = b; }
    void SetLegs(int b) { m_bLegs = b; }

    int m_nBayCount = 12;
    int m_bArrow = 1;
    int m_bLegs = 0;
};

class TypeDefaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = qpath::CreateTempFolder("qoremu_typedefaults_");
        m_strFile = (m_dir / "types.ini").string();
        SetProfileFileName(m_strFile);
        FlushProfileCache();
    }
    void TearDown() override
    {
        // The name and provider are global; left set, they would point later tests at a deleted
        // folder or keep Ctrl held.
        SetProfileFileName({});
        SetCtrlKeyStateProvider({});
        FlushProfileCache();
        std::filesystem::remove_all(m_dir);
    }
    void WriteFile(const std::string& strText)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the cache is flushed. Without the flush, a later read could return the earlier contents.
        std::ofstream(m_strFile, std::ios::binary) << strText;
        FlushProfileCache();
    }
    std::string Key(const char* pszKey)
    {
        // The fallback text differs from every value the tests expect, so a missing key shows up
        // as a failure.
        return GetProfileString(m_strFile, "Conveyer", pszKey, "<absent>");
    }
    // A conveyor as element initialisation makes it: built-in values, then the defaults.
    void Initialise(CDefaultsTestElement& e)
    {
        // These must precede the load: set afterwards, they would replace what was read and would
        // not reach a newly created file.
        e.SetSpeed(0.5f);
        e.SetColor1(1.0f, 0.5f, 0.0f);
        LoadTypeDefaults(&e);
    }

    std::filesystem::path m_dir;
    std::string m_strFile;
};
} // namespace

TEST_F(TypeDefaults, AFreshFileGetsTheWholeSection)
{
    CDefaultsTestElement e;
    Initialise(e);
    ASSERT_TRUE(std::filesystem::exists(m_strFile));
    // Speed is stored times 60, so 0.5 becomes 30. Colour parts are scaled by 255 and cut, so 0.5
    // gives 127.5 and then 127. Form 0 is stored as 1.
    struct
    {
        const char* pszKey;
        const char* pszValue;
    } const aCases[] = {
        {"Speed", "30.000000"},   {"Length", "1.000000"}, {"Color_1_Red", "255"},
        {"Color_1_Green", "127"}, {"Color_1_Blue", "0"},  {"Color_3_Blue", "255"},
        {"Form_1", "1"},          {"BayCount", "12"},     {"Arrow", "TRUE"},
        {"Legs", "FALSE"}, // a new file gets the element's values
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszKey);
        EXPECT_EQ(Key(c.pszKey), c.pszValue);
    }
}

TEST_F(TypeDefaults, PresentKeysAreReadInTheirForms)
{
    WriteFile("[Conveyer]\nSpeed=30.000000\nColor_1_Red=127\nForm_1=1\nBayCount=7.9\n"
              "Arrow=true\nLegs=True\nLength=2.5\nColor_2_Green=abc\n");
    CDefaultsTestElement e;
    // Starting values differ from the file's, so the checks below pass only if the keys were
    // really read.
    e.m_bArrow = 0;
    e.SetSpeed(0.0f);
    LoadTypeDefaults(&e);
    EXPECT_FLOAT_EQ(e.GetSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(e.GetColor1R(), 127.0f / 255.0f);
    EXPECT_EQ(e.GetForm(), 0);
    EXPECT_EQ(e.m_nBayCount, 7); // toward zero
    EXPECT_EQ(e.m_bArrow, 1);
    EXPECT_EQ(e.m_bLegs, 1);
    EXPECT_FLOAT_EQ(e.GetLength(), 2.5f);
    EXPECT_FLOAT_EQ(e.GetColor2G(), 0.0f); // not a number reads as 0
}

TEST_F(TypeDefaults, AbsentKeysAreFilledIn)
{
    // "-1" in any spelling counts as absent; a missing boolean is written with its default.
    WriteFile("[Conveyer]\nBayCount=-1\nLength=-1.0\nArrow=1\nForm_1=0\n");
    CDefaultsTestElement e;
    // Differs from the built-in 12, which shows that the filled-in key comes from this element.
    e.m_nBayCount = 4;
    e.m_bLegs = 0;
    Initialise(e);
    EXPECT_EQ(e.m_nBayCount, 4);
    EXPECT_EQ(Key("BayCount"), "4");
    EXPECT_EQ(Key("Length"), "1.000000");
    EXPECT_EQ(e.m_bArrow, 0);       // "1" is not "TRUE"
    EXPECT_EQ(e.GetForm(), -1);     // forms count from 1 in the file
    EXPECT_EQ(e.m_bLegs, 0);        // the element keeps its own value ...
    EXPECT_EQ(Key("Legs"), "TRUE"); // ... and the key gets the default
    EXPECT_EQ(Key("Speed"), "30.000000");

    // Read back by the next element of the kind.
    CDefaultsTestElement e2;
    // Neither 99 nor the built-in 12 is in the file, so reading 4 proves that the earlier fill-in
    // was stored.
    e2.m_nBayCount = 99;
    LoadTypeDefaults(&e2);
    EXPECT_EQ(e2.m_nBayCount, 4);
    EXPECT_EQ(e2.m_bLegs, 1);
}

TEST_F(TypeDefaults, SavingWritesTheCurrentValues)
{
    WriteFile("[Conveyer]\nSpeed=30.000000\nLegs=TRUE\n");
    CDefaultsTestElement e;
    e.SetSpeed(1.0f);
    e.SetColor1(0.5f, 0.5f, 0.5f);
    e.m_bLegs = 0;
    // Called directly rather than through LoadTypeDefaults, which would read the present Speed of
    // 30 over the new 1.0.
    e.ExchangeProfileDefaults(1);
    EXPECT_EQ(Key("Speed"), "60.000000");
    EXPECT_EQ(Key("Color_1_Red"), "127");
    EXPECT_EQ(Key("Legs"), "FALSE");
}

TEST_F(TypeDefaults, CtrlHeldOrNoProfileLeavesEverythingAlone)
{
    SetCtrlKeyStateProvider([] { return true; });
    CDefaultsTestElement e;
    Initialise(e);
    EXPECT_FALSE(std::filesystem::exists(m_strFile));
    EXPECT_FLOAT_EQ(e.GetSpeed(), 0.5f);

    SetCtrlKeyStateProvider({});
    // Ctrl must be released here, or it would still explain the missing file in the next check.
    EXPECT_FALSE(IsCtrlKeyHeld());
    SetProfileFileName({});
    Initialise(e);
    EXPECT_FALSE(std::filesystem::exists(m_strFile));

    // A file that cannot be created: the element keeps its values.
    SetProfileFileName((m_dir / "missing" / "types.ini").string());
    Initialise(e);
    EXPECT_EQ(e.m_nBayCount, 12);
}

TEST(TypeDefaultForms, NumbersInTheFile)
{
    struct
    {
        double dValue;
        const char* pszFloat;
        const char* pszWhole;
    } const aCases[] = {
        {12.0, "12.000000", "12"}, {-3.0, "-3.000000", "-3"}, {2.7, "2.700000", "2"},
        {1.5, "1.500000", "1"},    {-0.5, "-0.500000", "-0"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.dValue);
        EXPECT_EQ(FormatProfileNumber(c.dValue), c.pszFloat);
        EXPECT_EQ(FormatProfileWhole(c.dValue), c.pszWhole);
    }
    EXPECT_EQ(ProfileNumberToInt(1e20), 2147483647); // no undefined conversion
    EXPECT_EQ(ProfileNumberToInt(-7.9), -7);
    EXPECT_FLOAT_EQ(ProfileSpeedToModel(30.0), 0.5f);
    EXPECT_TRUE(ProfileTextToBool("tRuE"));
    EXPECT_FALSE(ProfileTextToBool("1"));
}
