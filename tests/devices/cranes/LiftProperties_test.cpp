// The elevators' property tables as the property view shows them: the class list a controller
// reads and sets by name, and the grouped list of the property view, each entry by name, kind
// and value, in their order; and the type-defaults sections they write and read.
#include "devices/cranes/GLElevator.h"
#include "devices/cranes/GLElevator2.h"
#include "devices/cranes/GLElevator3.h"
#include "devices/cranes/GLElevator4.h"
#include "elements/ElementProperty.h"
#include "platform/Profile.h"
#include "tests/support/NameLists.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// "name kind value" of each entry, a group's entries after it indented by two spaces.
void AppendLiftPropertyLines(std::string& str, const CPropertyList& list, CGLElement& element,
                             const std::string& strIndent)
{
    // The list's own order goes into the text, so an entry that moves shows as a difference just
    // as a changed value does.
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CGLElementParamProperty* p = list.GetAt(i);
        // Null for a plain entry. The result decides twice below: whether a value is printed, and
        // whether there are children to walk.
        auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p);
        // The parentheses are needed because + binds tighter than ?:. A group gets no value,
        // giving "Position group", while a plain entry gives "PositionX length 0.625". The value
        // is asked for with the element passed in, so the text shows what that element holds at
        // the time of the call.
        str += strIndent + p->GetName() + " " + PropertyKindName(p) +
               (pGroup ? std::string() : " " + p->ToString(&element, -1)) + "\n";
        // Children follow their group at once, two spaces deeper than it: "Position group" and
        // then "  X length 0.625". The indent is what tells a group's last child from the next
        // entry of the outer list.
        if (pGroup)
            AppendLiftPropertyLines(str, pGroup->GetChildren(), element, strIndent + "  ");
    }
}

// One lift of the first test: how to make it and the two texts its lists must give, compared as
// whole strings, so names, kinds, values, order and indent all count.
struct SLiftTables
{
    const char* pszName;
    // Makes a new lift on each call. The caller owns the returned pointer.
    std::function<CGLElement*()> make;
    // Expected text of GetClassProperties, taken after the numbers have been handed out.
    const char* pszClassList;
    // Expected text of GetStandardProperties for the same element. An empty text means that the
    // list must have no entries.
    const char* pszShownList;
};

// The length, float and speed rows of the class list are numbered from 0.625 in steps of 0.125,
// skipping bool and int rows: PositionX 0.625, PositionY 0.75, and for the sectioned lift
// UpwardSpeed, the 16th, 0.625 + 15 * 0.125 = 2.5. Eighths are exact in binary, so they print
// without rounding. On the floor stations lift Height shows 3 and not the 1.5 of its place, the
// same number as the later CraneHeight row. Adding or moving a numeric row shifts the numbers
// after it, in both texts and in the sections below.
const SLiftTables kLiftPropertyTables[] = {
    {"sectioned", [] { return new CGLElevator; },
     // the class list
     "PositionX length 0.625\n"
     "PositionY length 0.75\n"
     "PositionZ length 0.875\n"
     "RotationX float 1\n"
     "RotationY float 1.125\n"
     "RotationZ float 1.25\n"
     "Length length 1.375\n"
     "Height length 1.5\n"
     "Width length 1.625\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Color1R float 1.75\n"
     "Color1G float 1.875\n"
     "Color1B float 2\n"
     "Color3R float 2.125\n"
     "Color3G float 2.25\n"
     "Color3B float 2.375\n"
     "Layer int 00000001\n"
     "UpwardSpeed speed 2.5\n"
     "DownwardSpeed speed 2.625\n"
     "PlatformLength length 2.75\n"
     "PlatformHeight length 2.875\n"
     "PlatformWidth length 3\n"
     "CraneColumnDiameter length 3.125\n"
     "PalletsVisible bool TRUE\n"
     "ReturnInput bool FALSE\n",
     // the property view
     "Dimention group\n"
     "  Height length 1.5\n"
     "Position group\n"
     "  X length 0.625\n"
     "  Y length 0.75\n"
     "  Z length 0.875\n"
     "Rotate group\n"
     "  X float 1\n"
     "  Y float 1.125\n"
     "  Z float 1.25\n"
     "Color1 group\n"
     "  R float 1.75\n"
     "  G float 1.875\n"
     "  B float 2\n"
     "Speed group\n"
     "  UpwardSpeed speed 2.5\n"
     "  DownwardSpeed speed 2.625\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Layer int 00000001\n"
     "Floor int 1\n"
     "Translucent group\n"
     "  Enable bool FALSE\n"
     "  AlphaValue float 1\n"
     "PalletsVisible bool TRUE\n"
     "ReturnInput bool FALSE\n"},
    {"floor stations", [] { return new CGLElevator2; },
     // the class list
     "PositionX length 0.625\n"
     "PositionY length 0.75\n"
     "PositionZ length 0.875\n"
     "RotationX float 1\n"
     "RotationY float 1.125\n"
     "RotationZ float 1.25\n"
     "Length length 1.375\n"
     "Height length 3\n"
     "Width length 1.625\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Color1R float 1.75\n"
     "Color1G float 1.875\n"
     "Color1B float 2\n"
     "Color3R float 2.125\n"
     "Color3G float 2.25\n"
     "Color3B float 2.375\n"
     "Layer int 00000001\n"
     "VerticalSpeed speed 2.5\n"
     "PlatformLength length 2.625\n"
     "PlatformHeight length 2.75\n"
     "PlatformWidth length 2.875\n"
     "CraneHeight length 3\n"
     "CraneColumnDiameter length 3.125\n"
     "PalletsVisible bool TRUE\n",
     // the property view
     "Dimention group\n"
     "  CraneHeight length 3\n"
     "Position group\n"
     "  X length 0.625\n"
     "  Y length 0.75\n"
     "  Z length 0.875\n"
     "Rotate group\n"
     "  X float 1\n"
     "  Y float 1.125\n"
     "  Z float 1.25\n"
     "Color1 group\n"
     "  R float 1.75\n"
     "  G float 1.875\n"
     "  B float 2\n"
     "Speed speed 2.5\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Layer int 00000001\n"
     "Floor int 1\n"
     "Translucent group\n"
     "  Enable bool FALSE\n"
     "  AlphaValue float 1\n"
     "PalletsVisible bool TRUE\n"},
    {"circulating", [] { return new CGLElevator3; },
     // the class list
     "PositionX length 0.625\n"
     "PositionY length 0.75\n"
     "PositionZ length 0.875\n"
     "RotationX float 1\n"
     "RotationY float 1.125\n"
     "RotationZ float 1.25\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Color1R float 1.375\n"
     "Color1G float 1.5\n"
     "Color1B float 1.625\n"
     "Color3R float 1.75\n"
     "Color3G float 1.875\n"
     "Color3B float 2\n"
     "Layer int 00000001\n"
     "Length length 2.125\n"
     "Height length 2.25\n"
     "Width length 2.375\n"
     "VerticalSpeed speed 2.5\n"
     "PlatformLength length 2.625\n"
     "PlatformHeight length 2.75\n"
     "PlatformWidth length 2.875\n"
     "CraneHeight length 3\n"
     "CraneColumnDiameter length 3.125\n"
     "PalletsVisible bool TRUE\n"
     "NumOfFloors int 1\n",
     // the property view
     "Dimention group\n"
     "  CraneHeight length 3\n"
     "  CraneLength length 1.3\n"
     "  CraneColumnDiameter length 3.125\n"
     "  HeightPer1Floor length 3\n"
     "Dimention-CraneBase group\n"
     "  Length length 2.125\n"
     "  Height length 2.25\n"
     "  Width length 2.375\n"
     "Dimention-Platform group\n"
     "  Length length 2.625\n"
     "  Height length 2.75\n"
     "  Width length 2.875\n"
     "  Count int 4\n"
     "Position group\n"
     "  X length 0.625\n"
     "  Y length 0.75\n"
     "  Z length 0.875\n"
     "Rotate group\n"
     "  X float 1\n"
     "  Y float 1.125\n"
     "  Z float 1.25\n"
     // the frame's colour, which the class list's own Color1 rows leave as it is
     "Color1 group\n"
     "  R float 0.7\n"
     "  G float 0.7\n"
     "  B float 0.2\n"
     "Color2 group\n"
     "  R float 0.5\n"
     "  G float 0.5\n"
     "  B float 0.1\n"
     "Speed speed 2.5\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Layer int 00000001\n"
     "Floor int 1\n"
     "Translucent group\n"
     "  Enable bool FALSE\n"
     "  AlphaValue float 1\n"
     "PalletsVisible bool TRUE\n"},
    {"trays", [] { return new CGLElevator4; },
     // the class list
     "PositionX length 0.625\n"
     "PositionY length 0.75\n"
     "PositionZ length 0.875\n"
     "RotationX float 1\n"
     "RotationY float 1.125\n"
     "RotationZ float 1.25\n"
     "Power bool TRUE\n"
     "Lock bool FALSE\n"
     "Visible bool TRUE\n"
     "Color1R float 1.375\n"
     "Color1G float 1.5\n"
     "Color1B float 1.625\n"
     "Color3R float 1.75\n"
     "Color3G float 1.875\n"
     "Color3B float 2\n"
     "Layer int 00000001\n"
     "Length length 2.125\n"
     "Height length 2.25\n"
     "Width length 2.375\n"
     "VerticalSpeed speed 2.5\n"
     "PlatformLength length 2.625\n"
     "PlatformHeight length 2.75\n"
     "PlatformWidth length 2.875\n"
     "CraneHeight length 3\n"
     "CraneColumnDiameter length 3.125\n"
     "PalletsVisible bool TRUE\n"
     "NumOfFloors int 11\n",
     // the property view: it shows none
     ""},
};
} // namespace

// Each lift is built, numbered and listed twice from the same state. A number seen under one name
// in the class list and under another in the property view shows that both are bound to the same
// value, as UpwardSpeed and "Speed group" do with 2.5.
TEST(LiftProperties, EachLiftListsItsNamesKindsAndValuesInItsOrder)
{
    for (const SLiftTables& lift : kLiftPropertyTables)
    {
        // Puts the lift's name into the failure messages. The checks below are EXPECT, so one
        // lift's mismatch does not keep the others from being tested.
        SCOPED_TRACE(lift.pszName);
        std::unique_ptr<CGLElement> p(lift.make());
        p->InitializeElement();
        // The numbers go in after InitializeElement, so nothing set there can replace them.
        GiveDistinctNumbers(*p, 0.625, 0.125);
        std::string strClass, strShown;
        AppendLiftPropertyLines(strClass, GetClassProperties(p.get()), *p, "");
        CPropertyList shown;
        // Fills the list passed in. For the trays lift it stays empty, and strShown with it.
        p->GetStandardProperties(shown);
        AppendLiftPropertyLines(strShown, shown, *p, "");
        EXPECT_EQ(strClass, lift.pszClassList);
        EXPECT_EQ(strShown, lift.pszShownList);
    }
}

namespace
{
// One lift of the second test and the whole profile file it must write, starting from no file.
struct SLiftSection
{
    const char* pszName;
    std::function<CGLElement*()> make;
    // The complete file text, section header included. Key spelling, key order and the six
    // decimals are all part of the comparison.
    const char* pszFile;
};

// The numbers are handed out as in the first table, then converted by the writer. Speeds go from
// m/s to m/min: 2.5 * 60 = 150 and 2.625 * 60 = 157.5. Colours are scaled by 255 and cut to a
// whole number, without a limit at 255: 1.75 * 255 = 446.25 gives 446, and 0.7 * 255 = 178.5 gives
// 178. Lengths are written as they are.
const SLiftSection kLiftSections[] = {
    {"sectioned", [] { return new CGLElevator; },
     "[Elevator]\n"
     "CraneUpSpeed=150.000000\n"
     "CraneDownSpeed=157.500000\n"
     "ReturnInpout=FALSE\n"
     "Height=1.500000\n"
     "PlatformLength=2.750000\n"
     "PlatformHeight=2.875000\n"
     "PlatformWidth=3.000000\n"
     "Color_1_Red=446\n"
     "Color_1_Green=478\n"
     "Color_1_Blue=510\n"
     "PalletVisible=TRUE\n"},
    {"floor stations", [] { return new CGLElevator2; },
     "[Elevator2]\n"
     "CraneSpeed=150.000000\n"
     "Height=3.000000\n"
     "PlatformLength=2.625000\n"
     "PlatformHeight=2.750000\n"
     "PlatformWidth=2.875000\n"
     "Color_1_Red=446\n"
     "Color_1_Green=478\n"
     "Color_1_Blue=510\n"
     "PalletVisible=TRUE\n"},
    {"circulating", [] { return new CGLElevator3; },
     "[Elevator3]\n"
     "CraneSpeed=150.000000\n"
     "CraneBaseLength=2.125000\n"
     "CraneBaseHeight=2.250000\n"
     "CraneBaseWidth=2.375000\n"
     "CraneHeight=3.000000\n"
     "CranePlatformLength=2.625000\n"
     "CranePlatformHeight=2.750000\n"
     "CranePlatformWidth=2.875000\n"
     "CraneLength=1.300000\n"
     "CraneColumnDiameter=3.125000\n"
     "HeightPer1Floor=3.000000\n"
     "PlatformCount=4.000000\n"
     // the frame's colour (0.7, 0.7, 0.2): the own Color1 rows the numbers went to are not it
     "Color_1_Red=178\n"
     "Color_1_Green=178\n"
     "Color_1_Blue=51\n"
     "Color_2_Red=127\n"
     "Color_2_Green=127\n"
     "Color_2_Blue=25\n"
     "PalletVisible=TRUE\n"},
};

// Turns the profile file into text and compares two states of it. The written text is held against
// the table exactly, the text written again after reading with a tolerance for numbers.
class LiftTypeDefaults : public CTypeDefaultsFileTest
{
protected:
    std::string FileText() const
    {
        std::string str;
        // Every line gets its newline, the last one too. The tables end the same way, and
        // ExpectSameSection relies on it when it splits the text.
        for (const std::string& line : FileLines())
            str += line + "\n";
        return str;
    }
    // The same keys in the same order with the same values, numbers to a speed's unit
    // conversion (m/s read from m/min).
    static void ExpectSameSection(const std::vector<std::string>& lines, const std::string& strText)
    {
        std::vector<std::string> expected;
        // Splits at the newlines: for "a=1\nb=2\n" b is 0 and then 4, and the loop ends at 8. The
        // text must end with a newline, since otherwise find gives npos, e + 1 wraps to 0 and the
        // loop starts again from the front. An empty text gives no lines.
        for (std::size_t b = 0, e; b < strText.size(); b = e + 1)
            expected.push_back(strText.substr(b, (e = strText.find('\n', b)) - b));
        // Must stop here on a difference, because the loop indexes both vectors by the same i. It
        // leaves only this function; the calling test goes on.
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            // A section header has no '=', so nEq is npos and the key comparison takes in the
            // whole line.
            const std::size_t nEq = lines[i].find('=');
            EXPECT_EQ(lines[i].substr(0, nEq), expected[i].substr(0, nEq));
            char* pszEnd = nullptr;
            // For a header strtod is not called and pszEnd stays null. For an empty value the
            // index is the string's terminator, which may be read.
            const double d =
                nEq == std::string::npos ? 0.0 : std::strtod(&lines[i][nEq + 1], &pszEnd);
            // True only when strtod used the whole, non-empty value. "150.000000" is compared as a
            // number, which allows for the rounding of m/min to m/s and back; "TRUE" and headers
            // must match exactly.
            if (pszEnd != nullptr && *pszEnd == '\0' && pszEnd != &lines[i][nEq + 1])
                EXPECT_NEAR(d, std::stod(expected[i].substr(nEq + 1)), 1e-4) << lines[i];
            else
                EXPECT_EQ(lines[i], expected[i]);
        }
    }
};
} // namespace

// A lift writes its section with its own values; a new lift reading that section writes it
// again to the letter, so every key is read into the field it was written from.
TEST_F(LiftTypeDefaults, EachLiftWritesItsSectionAndReadsItBack)
{
    for (const SLiftSection& lift : kLiftSections)
    {
        SCOPED_TRACE(lift.pszName);
        // Starts each lift with no file, so that the text compared below holds its section alone.
        std::filesystem::remove(m_strFile);
        FlushProfileCache();
        std::unique_ptr<CGLElement> pWriter(lift.make());
        pWriter->InitializeElement();
        GiveDistinctNumbers(*pWriter, 0.625, 0.125);
        // The argument 1 writes the lift's values to the profile; 0, used on the reader, takes
        // them from it.
        pWriter->ExchangeProfileDefaults(1);
        FlushProfileCache();
        const std::string strWritten = FileText();
        EXPECT_EQ(strWritten, lift.pszFile);

        // The reader is given no numbers of its own. A key it did not take from the file would be
        // written back with the value the new lift started with.
        std::unique_ptr<CGLElement> pReader(lift.make());
        pReader->ExchangeProfileDefaults(0);
        // The first file has to go before the reader writes. If it stayed, a reader that wrote
        // nothing would still leave the expected text behind.
        std::filesystem::remove(m_strFile);
        FlushProfileCache();
        pReader->ExchangeProfileDefaults(1);
        FlushProfileCache();
        ExpectSameSection(FileLines(), strWritten);
    }
}
