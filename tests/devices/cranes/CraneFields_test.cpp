// The stacker crane's fields as a user meets them: the property table the property view shows,
// the type-defaults sections a new file gets and a present file gives, and the values a
// controller gets and sets by name.
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Profile.h"
#include "tests/support/NameLists.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Keeps every message it is handed; it owns them.
class CCraneFieldsPartner : public CGLElement
{
public:
    // m_strName belongs to the base class, so it is assigned in the body and not in a member
    // initialiser list.
    explicit CCraneFieldsPartner(const std::string& strName) { m_strName = strName; }
    ~CCraneFieldsPartner() override
    {
        // The messages live as long as the partner does, so an answer that the test reads stays
        // valid until the partner goes out of scope.
        for (CMessage* p : m_Received)
            delete p;
    }
    // The pointer is kept without a copy and appended in order of arrival, so back() is the newest
    // message.
    void ExecuteCommand(CMessage* p) override { m_Received.push_back(p); }
    std::vector<CMessage*> m_Received;
};

// "name kind value" of each property of the class list, in its order.
std::vector<std::string> CranePropertyLines(CGLElement& element)
{
    std::vector<std::string> lines;
    // An entry holds no value of its own here: ToString reads it from the element passed in, so a
    // change to the element shows at the next call.
    for (CGLElementParamProperty* p : GetClassProperties(&element))
        lines.push_back(p->GetName() + " " + PropertyKindName(p) + " " + p->ToString(&element, -1));
    return lines;
}

// Every field of the crane a value of its own, so that a name bound to the wrong field shows.
void GiveCraneDistinctValues(CGLCrane& c)
{
    // The bands are set up before the loop below writes entry 1 of each profile array.
    c.SetMotionBandCount(2, 1);
    // The property table, the defaults file and the values asked for by name all use the band this
    // index selects. Entry 0 is not written in this function, so code that ignored the index would
    // not show 0.61.
    c.m_nEditProfileIndex = 1;
    // The first number is the slot within a band: 0 is the arm speed, 4 the acceleration, 5 the
    // slow length and 6 the slow time. The property lines expected below rest on this pairing.
    const std::pair<int, float> band[] = {{0, 0.61f}, {4, 0.64f}, {5, 0.65f}, {6, 0.66f}};
    for (int nAxis : {0, 1})
        for (auto [nValue, f] : band)
            c.ProfileArray(nAxis, 0, nValue)[1] = f + static_cast<float>(nAxis) * 0.1f;
    // f is raised before it is stored, so the first field gets 1.25, m_fCraneHeight, the fourth,
    // gets 2 and m_fCraneArmDepth, the last, gets 5. Quarter steps are exact in binary and print
    // without rounding. Moving a field in the list changes the values that several tests expect.
    float f = 1.0f;
    for (float* p :
         {&c.m_fCraneBaseLength, &c.m_fCraneBaseHeight, &c.m_fCraneBaseWidth, &c.m_fCraneHeight,
          &c.m_fCranePlatformLength, &c.m_fCranePlatformHeight, &c.m_fCranePlatformWidth,
          &c.m_fRackCellLength, &c.m_fRackCellHeight, &c.m_fRackCellWidth, &c.m_fRackSeperation,
          &c.m_fCraneColumnDiameter, &c.m_fRack1stLevelHeight, &c.m_fCraneArmWidth,
          &c.m_fCraneArmHeight, &c.m_fCraneArmDepth})
        *p = (f += 0.25f);
    // The counts go straight into the fields, and the size worked out earlier stays as it was: the
    // property table still gives Length 11, from ten bays of 1.1, and not 33 for eleven bays of 3.
    c.m_nBankCount = 2;
    c.m_nBayCount = 11;
    c.m_nLevelCount = 6;
    c.m_nGroupNo = 4;
    c.SetTrackMode(2);
    c.SetJobArea("AREA");
    c.SetCraneNo(3);
    c.SetDoubleMode(1);
    c.SetColor1(0.1f, 0.2f, 0.3f);
    c.SetColor2(0.4f, 0.5f, 0.6f);
    c.SetColor3(0.7f, 0.8f, 0.9f);
    c.m_Color4[0] = 1.0f, c.m_Color4[1] = 0.0f, c.m_Color4[2] = 0.5f;
    c.m_Color5[0] = 0.2f, c.m_Color5[1] = 0.6f, c.m_Color5[2] = 1.0f;
    // The three forms differ from each other, and the file stores each one higher, as 2, 3 and 4.
    c.m_nForm = 1;
    c.m_nForm2 = 2;
    c.m_nForm3 = 3;
    // This is the flag that the file and the standard list show as PalletVisible.
    c.SetShowMark1(0);
    // The two racks get opposite values, so a mix-up between the sides shows.
    c.m_bRack1Visible = 0;
    c.m_bRack2Visible = 1;
}

// Gives the tests that work on a type-defaults file a suite name of their own; those that need no
// such file use plain TEST with CGLCraneFields.
class CraneTypeDefaults : public CTypeDefaultsFileTest
{
};

// The lines CranePropertyLines gives after GiveCraneDistinctValues. VAcceleration 0.64, for
// example, is slot 4 of axis 0 and HSlowTime 0.76 is slot 6 of axis 1. The arm sizes, colours 4
// and 5, forms 2 and 3 and the rack and pallet visibility are not in this table; the standard list
// further down has them.
const char* const kCraneProperties[] = {
    "PositionX length 0",
    "PositionY length 0",
    "PositionZ length 0",
    "RotationX float 0",
    "RotationY float 0",
    "RotationZ float 0",
    "Length length 11",    // the rack's length: bays x cell length
    "Height length 6.275", // the level table's top
    "Width length 1.1",
    "Power bool TRUE",
    "Lock bool FALSE",
    "Visible bool TRUE",
    "Color1R float 0.1",
    "Color1G float 0.2",
    "Color1B float 0.3",
    "Color2R float 0.4",
    "Color2G float 0.5",
    "Color2B float 0.6",
    "Color3R float 0.7",
    "Color3G float 0.8",
    "Color3B float 0.9",
    "Form int 1",
    "Layer int 00000001",
    "DoubleMode bool TRUE",
    "VerticalArmSpeed speed 0.61",
    "HorizontalArmSpeed speed 0.71",
    "CraneBaseLength float 1.25",
    "CraneBaseHeight float 1.5",
    "CraneBaseWidth float 1.75",
    "CraneHeight float 2",
    "CranePlatformLength float 2.25",
    "CranePlatformHeight float 2.5",
    "CranePlatformWidth float 2.75",
    "RackCellLength float 3",
    "RackCellHeight float 3.25",
    "RackCellWidth float 3.5",
    "RackSeperation float 3.75",
    "CraneColumnDiameter float 4",
    "Rack1stLevelHeight float 4.25",
    "BankCount int 2",
    "BayCount int 11",
    "LevelCount int 6",
    "GroupNo int 4",
    "TrackMode int 2",
    "VAcceleration float 0.64",
    "VSlowTime float 0.66",
    "VSlowLength float 0.65",
    "HAcceleration float 0.74",
    "HSlowTime float 0.76",
    "HSlowLength float 0.75",
    "JobArea text AREA",
    "CraneNo int 3",
};
} // namespace

// Whole lists are compared as one joined text, so a property that is added, dropped, renamed or
// moved fails the test just as a wrong value does.
TEST(CGLCraneFields, ThePropertyTableListsItsNamesKindsAndValuesInItsOrder)
{
    CGLCrane crane;
    GiveCraneDistinctValues(crane);
    EXPECT_EQ(JoinLines(CranePropertyLines(crane)), JoinLines(kCraneProperties));

    // The multi-crane adds its two flags at the end.
    CGLZephMultiCrane zeph;
    GiveCraneDistinctValues(zeph);
    // Only one of the two flags is switched on, so the expected TRUE and FALSE tell them apart.
    zeph.SetDoubleFork(1);
    std::vector<std::string> lines = CranePropertyLines(zeph);
    // Stops the test here when the list is too short, because end() - 2 below needs two elements.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(JoinLines({lines.end() - 2, lines.end()}),
              JoinLines({"DoubleFork bool TRUE", "DoubleRack bool FALSE"}));
    // Without its two flags, the multi-crane's table has to match the plain crane's line for line.
    lines.resize(lines.size() - 2);
    EXPECT_EQ(JoinLines(lines), JoinLines(kCraneProperties));

    // A property written reaches its field; a band without an entry reads 0 and takes nothing.
    struct SCase
    {
        const char* pszName;
        const char* pszText;
        const char* pszRead;
    };
    const SCase aCases[] = {
        {"HorizontalArmSpeed", "0.5", "0.5"},
        {"VSlowLength", "0.33", "0.33"},
        {"CraneArmWidth", "1", "<none>"},
        {"GroupNo", "9", "9"},
        {"JobArea", "B2", "B2"},
        {"DoubleMode", "FALSE", "FALSE"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CGLElementParamProperty* p = FindPropertyByName(&crane, c.pszName);
        if (p != nullptr)
            p->FromString(&crane, c.pszText, "");
        EXPECT_EQ(p != nullptr ? p->ToString(&crane, -1) : "<none>", c.pszRead);
    }
    // The write went to entry 1, the band being edited: HorizontalArmSpeed is axis 1, slot 0, and
    // VSlowLength below is axis 0, slot 5.
    EXPECT_FLOAT_EQ(crane.ProfileArray(1, 0, 0)[1], 0.5f);
    EXPECT_FLOAT_EQ(crane.ProfileArray(0, 0, 5)[1], 0.33f);
    // Entry 7 lies outside the bands set up by GiveCraneDistinctValues.
    crane.m_nEditProfileIndex = 7;
    CGLElementParamProperty* pSpeed = FindPropertyByName(&crane, "VerticalArmSpeed");
    ASSERT_NE(pSpeed, nullptr);
    EXPECT_EQ(pSpeed->ToString(&crane, -1), "0");
    pSpeed->FromString(&crane, "2", "");
    // Read again after the write: a 0 here means that the 2 was dropped and not stored somewhere
    // for this band.
    EXPECT_EQ(pSpeed->ToString(&crane, -1), "0");
}

TEST_F(CraneTypeDefaults, AFreshFileGetsEveryKeyOfEachCraneInItsOrder)
{
    // Only the constructor runs before the file is read, so it is construction that fills in the
    // section.
    CGLCrane crane;
    // Speeds are stored per minute, so 0.7 per second becomes 42. Colours are stored as 0 to 255
    // with the fraction cut off: 0.7 x 255 = 178.5 gives 178. Forms count from 1, so form 0 is
    // written as 1. The section has no key for the bank count or the crane height.
    const char* const aFresh[] = {
        "[Crane]",
        "CraneVerticalSpeed=42.000000",
        "CraneHorizontalSpeed=42.000000",
        "CraneBaseLength=1.700000",
        "CraneBaseHeight=0.130000",
        "CraneBaseWidth=0.200000",
        "CranePlatformLength=1.200000",
        "CranePlatformHeight=0.050000",
        "CranePlatformWidth=1.100000",
        "RackCellLength=1.100000",
        "RackCellHeight=1.100000",
        "RackCellWidth=1.100000",
        "RackSeperation=2.300000",
        "CraneColumnDiameter=0.150000",
        "Rack1stLevelHeight=0.275000",
        "CraneArmWidth=1.100000",
        "CraneArmHeight=0.010000",
        "CraneArmDepth=0.500000",
        "BayCount=10",
        "LevelCount=5",
        "Color_1_Red=178",
        "Color_1_Green=178",
        "Color_1_Blue=51",
        "Color_2_Red=178",
        "Color_2_Green=178",
        "Color_2_Blue=51",
        "Color_3_Red=127",
        "Color_3_Green=127",
        "Color_3_Blue=25",
        "Color_4_Red=51",
        "Color_4_Green=102",
        "Color_4_Blue=204",
        "Color_5_Red=127",
        "Color_5_Green=25",
        "Color_5_Blue=127",
        "Form_1=1",
        "Form_2=1",
        "Form_3=1",
        "PalletVisible=TRUE",
        "Rack1Visible=TRUE",
        "Rack2Visible=TRUE",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aFresh));

    // Written from a crane's values; the speeds are those of the band being edited.
    GiveCraneDistinctValues(crane);
    // An argument of 1 writes the crane's values to the file; 0, used further down, reads them.
    crane.ExchangeProfileDefaults(1);
    // The flush comes before FileLines, which has to see what was just written.
    FlushProfileCache();
    // The speeds are 0.61 x 60 and 0.71 x 60, and the final 2 in 36.600002 is float rounding.
    // Colours are cut off and not rounded: 0.3 x 255 = 76.5 gives 76, and 0.9 x 255 = 229.5 gives
    // 229.
    const char* const aSaved[] = {
        "[Crane]",
        "CraneVerticalSpeed=36.600002",
        "CraneHorizontalSpeed=42.600002",
        "CraneBaseLength=1.250000",
        "CraneBaseHeight=1.500000",
        "CraneBaseWidth=1.750000",
        "CranePlatformLength=2.250000",
        "CranePlatformHeight=2.500000",
        "CranePlatformWidth=2.750000",
        "RackCellLength=3.000000",
        "RackCellHeight=3.250000",
        "RackCellWidth=3.500000",
        "RackSeperation=3.750000",
        "CraneColumnDiameter=4.000000",
        "Rack1stLevelHeight=4.250000",
        "CraneArmWidth=4.500000",
        "CraneArmHeight=4.750000",
        "CraneArmDepth=5.000000",
        "BayCount=11",
        "LevelCount=6",
        "Color_1_Red=25",
        "Color_1_Green=51",
        "Color_1_Blue=76",
        "Color_2_Red=102",
        "Color_2_Green=127",
        "Color_2_Blue=153",
        "Color_3_Red=178",
        "Color_3_Green=204",
        "Color_3_Blue=229",
        "Color_4_Red=255",
        "Color_4_Green=0",
        "Color_4_Blue=127",
        "Color_5_Red=51",
        "Color_5_Green=153",
        "Color_5_Blue=255",
        "Form_1=2",
        "Form_2=3",
        "Form_3=4",
        "PalletVisible=FALSE",
        "Rack1Visible=FALSE",
        "Rack2Visible=TRUE",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aSaved));
    // A band without an entry writes 0.
    crane.m_nEditProfileIndex = 7;
    crane.ExchangeProfileDefaults(1);
    FlushProfileCache();
    EXPECT_EQ(FileLines().at(1), "CraneVerticalSpeed=0.000000");
    EXPECT_EQ(FileLines().at(2), "CraneHorizontalSpeed=0.000000");

    // The multi-crane's section ends with its own three keys in place of the visibility keys.
    // A new one starts from the crane's section: its base class reads that first.
    CGLZephMultiCrane zeph;
    zeph.SetDoubleFork(1);
    // This value is set on the multi-crane alone; 0.4 x 255 gives the 102 expected below.
    zeph.m_Color5[1] = 0.4f;
    zeph.ExchangeProfileDefaults(1);
    FlushProfileCache();
    std::vector<std::string> multi;
    bool bIn = false;
    for (const std::string& line : FileLines())
    {
        // Each heading switches bIn on or off before the line is stored, so the result holds the
        // [MultiCrane] heading and its keys and ends at the next heading.
        if (!line.empty() && line[0] == '[')
            bIn = line == "[MultiCrane]";
        if (bIn)
            multi.push_back(line);
    }
    // Starts from the crane's saved lines without the last three, the visibility keys. The indices
    // below count from the heading at 0, so a key added to or moved within aSaved shifts them.
    std::vector<std::string> expected(std::begin(aSaved), std::end(aSaved) - 3);
    expected[0] = "[MultiCrane]";
    // At this point the [Crane] section holds 0 for both speeds, from the write with band 7, and
    // yet the multi-crane writes 42: the speeds do not come over from that section as the sizes
    // do.
    expected[1] = "CraneVerticalSpeed=42.000000"; // its own bands
    expected[2] = "CraneHorizontalSpeed=42.000000";
    expected[6] = "CranePlatformLength=3.000000"; // one cell long
    expected[33] = "Color_5_Green=102";
    // PalletVisible is FALSE although the test never sets it on the multi-crane; it comes from the
    // crane's section, where it was saved as FALSE.
    for (const char* psz : {"DoubleRack=FALSE", "PalletVisible=FALSE", "DoubleFork=TRUE"})
        expected.push_back(psz);
    EXPECT_EQ(JoinLines(multi), JoinLines(expected));
}

TEST_F(CraneTypeDefaults, PresentKeysAreReadAndAbsentOnesFilledInInTheirOrder)
{
    // The keys stand out of their usual order and in forms the crane does not write itself, such
    // as a lower-case false and a count with a fraction, so the list below can tell lines left
    // alone from lines written anew.
    WriteFile("[Crane]\r\n"
              "Rack2Visible=false\r\n"
              "CraneHorizontalSpeed=30\r\n"
              "BayCount=12.7\r\n"
              "Form_3=3\r\n"
              "Color_4_Green=255\r\n"
              "CraneArmDepth=0.75\r\n"
              "Color_2_Blue=0\r\n"
              "CraneBaseWidth=-1\r\n");
    CGLCrane crane;
    EXPECT_EQ(crane.m_bRack2Visible, 0);
    // 30 per minute is 0.5 per second; slot 0 of axis 1 is the travel speed.
    EXPECT_FLOAT_EQ(crane.ProfileArray(1, 0, 0)[0], 0.5f);
    EXPECT_EQ(crane.GetBayCount(), 12); // toward zero
    // The cells are laid out for the bay count just read, together with the default two banks and
    // five levels: 120 in all.
    EXPECT_EQ(crane.GetCellCount(), 2 * 12 * 5);
    EXPECT_EQ(crane.m_nForm3, 2); // counted from 1 in the file
    EXPECT_FLOAT_EQ(crane.m_Color4[1], 1.0f);
    EXPECT_FLOAT_EQ(crane.m_fCraneArmDepth, 0.75f);
    EXPECT_FLOAT_EQ(crane.GetColor2B(), 0.0f);
    EXPECT_FLOAT_EQ(crane.m_fCraneBaseWidth, 0.2f); // -1 counts as absent
    // Keys that were present keep their place and their text, so 12.7 is not rewritten as 12. The
    // -1 is replaced on its own line by the default, and the missing keys follow after the last
    // line in the usual order.
    const char* const aLines[] = {
        "[Crane]",
        "Rack2Visible=false",
        "CraneHorizontalSpeed=30",
        "BayCount=12.7",
        "Form_3=3",
        "Color_4_Green=255",
        "CraneArmDepth=0.75",
        "Color_2_Blue=0",
        "CraneBaseWidth=0.200000",
        "CraneVerticalSpeed=42.000000",
        "CraneBaseLength=1.700000",
        "CraneBaseHeight=0.130000",
        "CranePlatformLength=1.200000",
        "CranePlatformHeight=0.050000",
        "CranePlatformWidth=1.100000",
        "RackCellLength=1.100000",
        "RackCellHeight=1.100000",
        "RackCellWidth=1.100000",
        "RackSeperation=2.300000",
        "CraneColumnDiameter=0.150000",
        "Rack1stLevelHeight=0.275000",
        "CraneArmWidth=1.100000",
        "CraneArmHeight=0.010000",
        "LevelCount=5",
        "Color_1_Red=178",
        "Color_1_Green=178",
        "Color_1_Blue=51",
        "Color_2_Red=178",
        "Color_2_Green=178",
        "Color_3_Red=127",
        "Color_3_Green=127",
        "Color_3_Blue=25",
        "Color_4_Red=51",
        "Color_4_Blue=204",
        "Color_5_Red=127",
        "Color_5_Green=25",
        "Color_5_Blue=127",
        "Form_1=1",
        "Form_2=1",
        "PalletVisible=TRUE",
        "Rack1Visible=TRUE",
    };
    EXPECT_EQ(JoinLines(FileLines()), JoinLines(aLines));
}

// Type defaults with other counts, read over a crane whose second bank has a disabled cell,
// leave that cell disabled: the read keeps the marks around itself while the counts change.
TEST_F(CraneTypeDefaults, CountsReadFromTheFileKeepADisabledCell)
{
    WriteFile("[Crane]\r\nBayCount=12\r\nLevelCount=6\r\n");
    CGLCrane crane;
    ASSERT_EQ(crane.GetCellCount(), 2 * 12 * 6);
    // Bank 2, bay 3, level 4 exists in both layouts. If cells are numbered bank by bank, bank 1
    // shrinks from 72 cells to 50, so a mark carried over by number instead of by bank, bay and
    // level would end up on another cell.
    crane.SetCellMarks(2, 3, 4, CRANE_CELL_DISABLED);
    WriteFile("[Crane]\r\nBayCount=10\r\nLevelCount=5\r\n");
    crane.ExchangeProfileDefaults(0);
    ASSERT_EQ(crane.GetCellCount(), 2 * 10 * 5);
    EXPECT_EQ(crane.GetCellFlags(2, 3, 4), CRANE_CELL_DISABLED);
    // Four zeros set no limit, so the count covers the whole rack, and the disabled cell is left
    // out: 100 - 1 = 99.
    EXPECT_EQ(crane.CountCellsInRange(0, 0, 0, 0), 2 * 10 * 5 - 1);
}

// The property pages' list: the element's standard set without its own size, speed and bar
// code, the crane's dimension groups after "Dimention", its colours and arm speeds after Color3,
// its forms after Form, then the rack counts, the pallets' and the racks' visibility.
TEST(CGLCraneFields, TheStandardListPlacesTheCranesGroupsAfterTheirNamedEntries)
{
    CGLCrane crane;
    GiveCraneDistinctValues(crane);
    CPropertyList list;
    crane.GetStandardProperties(list);
    std::vector<std::string> lines;
    for (CGLElementParamProperty* p : list)
    {
        // A group is flattened to one line for each child, as "group/child", while an entry
        // outside a group stands under its own name.
        if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p))
            for (CGLElementParamProperty* c : pGroup->GetChildren())
                lines.push_back(p->GetName() + "/" + c->GetName() + " " + PropertyKindName(c) +
                                " " + c->ToString(&crane, -1));
        else
            lines.push_back(p->GetName() + " " + PropertyKindName(p) + " " +
                            p->ToString(&crane, -1));
    }
    // The caller has to free this list. That happens after the loop, which still uses the entries;
    // the lines are copies and stay valid.
    DeletePropertyList(list);
    // The same field can have another kind here than in the class table: CraneHeight is a length
    // in this list and a float in the other. Spellings such as "Dimention" are the names the
    // program uses, so they have to match exactly.
    const char* const aExpected[] = {
        "Dimention/CraneHeight length 2",
        "Dimention/RackSeperation length 3.75",
        "Dimention/CraneColumnDiameter length 4",
        "Dimention/Rack1stLevelHeight length 4.25",
        "Dimention-CraneBase/Length length 1.25",
        "Dimention-CraneBase/Height length 1.5",
        "Dimention-CraneBase/Width length 1.75",
        "Dimention-CranePlatform/Length length 2.25",
        "Dimention-CranePlatform/Height length 2.5",
        "Dimention-CranePlatform/Width length 2.75",
        "Dimention-CraneArm/Width length 4.5",
        "Dimention-CraneArm/Height length 4.75",
        "Dimention-CraneArm/Depth length 5",
        "Dimention-RackCell/Length length 3",
        "Dimention-RackCell/Height length 3.25",
        "Dimention-RackCell/Width length 3.5",
        "Position/X length 0",
        "Position/Y length 0",
        "Position/Z length 0",
        "Rotate/X float 0",
        "Rotate/Y float 0",
        "Rotate/Z float 0",
        "Color1/R float 0.1",
        "Color1/G float 0.2",
        "Color1/B float 0.3",
        "Color2/R float 0.4",
        "Color2/G float 0.5",
        "Color2/B float 0.6",
        "Color3/R float 0.7",
        "Color3/G float 0.8",
        "Color3/B float 0.9",
        "Color4/R float 1",
        "Color4/G float 0",
        "Color4/B float 0.5",
        "Color5/R float 0.2",
        "Color5/G float 0.6",
        "Color5/B float 1",
        "ArmSpeed/VerticalArmSpeed speed 0.61",
        "ArmSpeed/HorizontalArmSpeed speed 0.71",
        "Power bool TRUE",
        "Lock bool FALSE",
        "Visible bool TRUE",
        "Form int 1",
        "Form2 int 2",
        "Form3 int 3",
        "Layer int 00000001",
        "Floor int 1",
        "Translucent/Enable bool FALSE",
        "Translucent/AlphaValue float 1",
        "Location/BankCount int 2",
        "Location/BayCount int 11",
        "Location/LevelCount int 6",
        "PalletVisible bool FALSE",
        "Rack1Visible bool FALSE",
        "Rack2Visible bool TRUE",
    };
    EXPECT_EQ(JoinLines(lines), JoinLines(aExpected));
}

// A type-defaults file of other classes only: a new crane keeps its own defaults and the file
// gets the crane's section with them. Present keys set their fields in the file's units.
TEST_F(CraneTypeDefaults, AFileWithoutTheCraneSectionGetsItAndItsKeysSetTheCrane)
{
    WriteFile("[Conveyor]\r\nSpeed=1\r\n");
    {
        // The inner block ends this crane's life before the file is examined and before another
        // crane is made from new contents.
        CGLCrane crane;
        EXPECT_FLOAT_EQ(crane.ProfileArray(0, 0, 0)[0], 0.7f);
        EXPECT_FLOAT_EQ(crane.m_Color4[0], 0.2f);
        EXPECT_EQ(crane.m_nForm2, 0);
    }
    FlushProfileCache();
    std::vector<std::string> lines = FileLines();
    const auto it = std::find(lines.begin(), lines.end(), "[Crane]");
    // The ranges below start at this position, so the test stops when the heading is missing.
    ASSERT_NE(it, lines.end());
    // The section of the other class stays unchanged and ahead of the new one.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), it),
              (std::vector<std::string>{"[Conveyor]", "Speed=1"}));
    // Taking everything up to the end works because the crane's section is the last in the file.
    const std::vector<std::string> section(it, lines.end());
    ASSERT_EQ(section.size(), 41u); // the heading and 40 keys
    for (const char* psz : {"CraneVerticalSpeed=42.000000", "Color_4_Red=51", "Form_2=1",
                            "LevelCount=5", "Rack2Visible=TRUE"})
        EXPECT_NE(std::find(section.begin(), section.end(), psz), section.end()) << psz;

    // A lift speed of 30 per minute is 0.5 per second; a colour of 255 is 1; forms count from 1.
    WriteFile("[Crane]\r\nCraneVerticalSpeed=30\r\nColor_4_Red=255\r\nForm_2=1\r\n");
    CGLCrane crane;
    EXPECT_FLOAT_EQ(crane.ProfileArray(0, 0, 0)[0], 0.5f);
    EXPECT_FLOAT_EQ(crane.ProfileArray(1, 0, 0)[0], 0.7f); // the travel speed keeps its own
    EXPECT_FLOAT_EQ(crane.m_Color4[0], 1.0f);
    EXPECT_EQ(crane.m_nForm2, 0);
}

TEST(CGLCraneFields, PeersGetAndSetItsValuesByName)
{
    CQoremuDoc doc;
    auto* pCrane = new CGLCrane;
    pCrane->m_strName = "CRANE_1";
    pCrane->SetDocument(&doc);
    doc.AddElement(pCrane, true);
    CCraneFieldsPartner partner("PARTNER");
    pCrane->AddNeighbour("PARTNER", &partner);
    GiveCraneDistinctValues(*pCrane);
    pCrane->SetCraneMode(0);
    // Only one input and one output are connected, and on different sides, so the two names left
    // over have to come back empty and a mix-up between sides or directions shows.
    CCraneFieldsPartner in1("IN_1"), out2("OUT_2");
    pCrane->m_pInputSection1 = &in1;
    pCrane->m_pOutputSection2 = &out2;
    // Sends the crane a command in the partner's name and returns the answer the partner got, or
    // null when none came. The partner owns the answer, so the caller must not delete it.
    auto ask = [&](const char* pszCommand,
                   std::initializer_list<std::pair<const char*, const char*>> params)
    {
        auto* p = new CMessage;
        p->SetCommand(pszCommand);
        p->SetOriginName("PARTNER");
        p->SetSenderName("PARTNER");
        for (const auto& [pszName, pszValue] : params)
        {
            p->SetStringParam(pszName, pszValue);
            // The parameter has to exist before FindParam can return it, so the type is set after
            // the value. In the GetValue answer a recognised name takes on the type of its value,
            // and one that is still VARIABLE was not recognised.
            p->FindParam(pszName)->SetType(CMessageParam::TYPE_VARIABLE);
        }
        // Without the earlier count, a command that gets no answer would return the answer to the
        // command before it.
        const std::size_t nBefore = partner.m_Received.size();
        pCrane->ExecuteCommand(p);
        return partner.m_Received.size() > nBefore ? partner.m_Received.back() : nullptr;
    };
    const CMessage* pAnswer = ask("GetValue", {{"CraneHorizontalSpeed", ""},
                                               {"CraneVerticalSpeed", ""},
                                               {"EntrySpace", ""},
                                               {"CraneMode", ""},
                                               {"BankCount", ""},
                                               {"BayCount", ""},
                                               {"LevelCount", ""},
                                               {"Power", ""},
                                               {"OututSection1Name", ""},
                                               {"OutputSection2Name", ""},
                                               {"InputSection1Name", ""},
                                               {"InputSection2Name", ""},
                                               {"HorizontalArmSpeed", ""},
                                               {"JobArea", ""},
                                               {"CraneNo", ""},
                                               {"Speed", ""}});
    // The property names are no value names: they stay as asked.
    ASSERT_NE(pAnswer, nullptr);
    EXPECT_EQ(pAnswer->GetCommand(), "Return(GetValue)");
    // The lines are not in the order of the question but in the one ParamLines gives. Speeds are
    // per second here, 0.61 where the file has 36.6 per minute. The spelling "OututSection1Name"
    // is the one the crane answers to.
    const char* const aGot[] = {
        "HorizontalArmSpeed VARIABLE ",
        "EntrySpace FLOAT 0.000000",
        "BayCount INTEGER 11",
        "CraneNo VARIABLE ",
        "InputSection1Name STRING IN_1",
        "BankCount INTEGER 2",
        "CraneVerticalSpeed FLOAT 0.610000",
        "Speed VARIABLE ",
        "InputSection2Name STRING ",
        "LevelCount INTEGER 6",
        "OutputSection2Name STRING OUT_2",
        "CraneHorizontalSpeed FLOAT 0.710000",
        "CraneMode INTEGER 0",
        "OututSection1Name STRING ",
        "JobArea VARIABLE ",
        "Power BOOL TRUE",
    };
    EXPECT_EQ(JoinLines(ParamLines(*pAnswer)), JoinLines(aGot));

    // What was taken leaves the answer; the unknown and the get-only names are marked in place.
    pAnswer = ask("SetValue", {{"CraneVerticalSpeed", "0.25"},
                               {"BayCount", "3"},
                               {"Power", "FALSE"},
                               {"CraneHorizontalSpeed", "1.5"},
                               {"JobArea", "X"}});
    ASSERT_NE(pAnswer, nullptr);
    // One refused name makes the whole answer an error, yet the names that were accepted have
    // taken effect: the checks below find both speeds and Power changed. BayCount can be read but
    // not set.
    EXPECT_EQ(pAnswer->GetCommand(), "ERROR(SetValue)");
    const char* const aRefused[] = {
        "BayCount STRING UnknownParameter",
        "JobArea STRING UnknownParameter",
    };
    EXPECT_EQ(JoinLines(ParamLines(*pAnswer)), JoinLines(aRefused));
    // A band without an entry answers 0 and takes a value silently.
    pCrane->m_nEditProfileIndex = 0;
    // When every name is accepted, no answer is sent, so null means success here.
    EXPECT_EQ(ask("SetValue", {{"CraneVerticalSpeed", "0.125"}}), nullptr);
    pCrane->m_nEditProfileIndex = 9;
    EXPECT_EQ(ask("SetValue", {{"CraneHorizontalSpeed", "2"}}), nullptr);
    pAnswer = ask("GetValue", {{"CraneHorizontalSpeed", ""}, {"Power", ""}, {"BayCount", ""}});
    ASSERT_NE(pAnswer, nullptr);
    // BayCount is still 11 after the refused 3, and Power is FALSE from the command that was
    // partly refused.
    const char* const aAfter[] = {
        "BayCount INTEGER 11",
        "CraneHorizontalSpeed FLOAT 0.000000",
        "Power BOOL FALSE",
    };
    EXPECT_EQ(JoinLines(ParamLines(*pAnswer)), JoinLines(aAfter));
    pCrane->m_nEditProfileIndex = 1;
    // The first command went to band 1 and the second to band 0, following the index in force at
    // the time. The write under index 9 changed neither.
    EXPECT_FLOAT_EQ(pCrane->ProfileArray(0, 0, 0)[1], 0.25f);
    EXPECT_FLOAT_EQ(pCrane->ProfileArray(1, 0, 0)[1], 1.5f);
    EXPECT_FLOAT_EQ(pCrane->ProfileArray(0, 0, 0)[0], 0.125f);
    // in1 and out2 are destroyed before doc, which was declared first, so the crane must not go on
    // pointing to them while the document is taken down.
    pCrane->m_pInputSection1 = pCrane->m_pOutputSection2 = nullptr;
}

// A crane just placed shows its defaults in the property view: the size follows its rack (ten
// bays of 1.1 m, five levels up to 6.275 m), the motion values are those of the empty platform.
TEST(CGLCraneFields, ANewCraneShowsItsDefaultSettings)
{
    CGLCrane crane;
    const std::vector<std::string> lines = CranePropertyLines(crane);
    // CraneHeight and Height both start at 6.275 but are separate values: after
    // GiveCraneDistinctValues the first reads 2 and the second is unchanged.
    const char* const aDefaults[] = {
        "Length length 11",
        "Height length 6.275",
        "Width length 1.1",
        "Color1R float 0.7",
        "Color1G float 0.7",
        "Color1B float 0.2",
        "Color2R float 0.7",
        "Color2G float 0.7",
        "Color2B float 0.2",
        "Color3R float 0.5",
        "Color3G float 0.5",
        "Color3B float 0.1",
        "Form int 0",
        "DoubleMode bool FALSE",
        "VerticalArmSpeed speed 0.7",
        "HorizontalArmSpeed speed 0.7",
        "CraneBaseLength float 1.7",
        "CraneBaseHeight float 0.13",
        "CraneBaseWidth float 0.2",
        "CraneHeight float 6.275",
        "CranePlatformLength float 1.2",
        "CranePlatformHeight float 0.05",
        "CranePlatformWidth float 1.1",
        "RackCellLength float 1.1",
        "RackCellHeight float 1.1",
        "RackCellWidth float 1.1",
        "RackSeperation float 2.3",
        "CraneColumnDiameter float 0.15",
        "Rack1stLevelHeight float 0.275",
        "BankCount int 2",
        "BayCount int 10",
        "LevelCount int 5",
        "GroupNo int 0",
        "TrackMode int 1",
        "VAcceleration float 0.4",
        "VSlowTime float 1",
        "VSlowLength float 0.05",
        "HAcceleration float 0.4",
        "HSlowTime float 1",
        "HSlowLength float 0.05",
        "JobArea text ",
        "CraneNo int 1",
    };
    // Each line is looked up on its own, so this test checks names, kinds and values but not their
    // order.
    for (const char* psz : aDefaults)
        EXPECT_NE(std::find(lines.begin(), lines.end(), psz), lines.end()) << psz;
}
