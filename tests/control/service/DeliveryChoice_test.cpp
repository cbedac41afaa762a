/*
 * Checks how two devices choose among the elements linked to them under one connection name: the
 * round-robin device by group, room and turn, the pickup check device by which element holds a
 * load. Rows of a case table drive a device through successive calls, and the chosen names are
 * strung together, so that "ABCA" shows both the order and the wrap. The device keeps its turn
 * between calls, so the order of the calls in a test is part of what it checks. The other tests
 * cover stored records, type defaults in the profile file, property lists, context menus and what
 * a parent is told when its device is deleted.
 */
#include "control/service/GLPickupCheckDevice.h"
#include "control/service/GLRoundRobinDeliveryDevice.h"
#include "document/QoremuDoc.h"
#include "elements/ElementMenu.h"
#include "platform/Archive.h"
#include "tests/devices/conveyors/ConveyerTestKit.h"
#include "tests/support/NameLists.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Both devices look for their outputs under this connection name; an element linked under another
// name would not take part in the turn.
const std::string OUTPUTS = "DeliveryDeviceConnect1";

// An element that holds a load or not.
class CHolder : public CGLElement
{
public:
    explicit CHolder(const std::string& strName) { m_strName = strName; }
    // The check device's choice rests on this answer, so setting m_bLoaded is enough to put an
    // element into or out of the turn.
    bool HoldsAnything() override { return m_bLoaded; }
    bool m_bLoaded = false;
};
} // namespace

// The turn moves on by one output for each question, not to the one after the output chosen. In "A
// without room" the starts are A, B, C: the first question passes over A to B, the second starts
// at B and takes it again, the third takes C, which gives "BBC".
TEST(CGLRoundRobinDeliveryDevice, ChoosesTheOutputsOfAGroupInTurn)
{
    struct SOutput
    {
        const char* pszName;
        // Each group keeps its own turn: in "two groups" the questions 1, 2, 1, 2, 1 give A, B, C,
        // B, A, so asking for group 2 does not disturb the order A, C, A of group 1.
        int nGroup;    // -1: not a conveyor
        float fLength; // the room of an empty conveyor
    };
    struct
    {
        const char* pszCase;
        std::vector<SOutput> outputs;
        std::vector<int> questions; // group numbers
        const char* pszAnswers;     // chosen names, "-" for 0 with an empty name, "." for 0 kept
        // An entry is made for a group once an output of it is found, even if none has room: "no
        // room anywhere" leaves 1, while group 5 without outputs leaves 0. Group 0 adds none here,
        // as it uses the entry that group 1 has made.
        int nEntries;
    } const aCases[] = {
        {"all with room", {{"A", 3, 2}, {"B", 3, 2}, {"C", 3, 2}}, {3, 3, 3, 3}, "ABCA", 1},
        {"A without room", {{"A", 3, 0.3f}, {"B", 3, 2}, {"C", 3, 2}}, {3, 3, 3}, "BBC", 1},
        {"two groups", {{"A", 1, 2}, {"B", 2, 2}, {"C", 1, 2}}, {1, 2, 1, 2, 1}, "ABCBA", 2},
        {"a non-conveyor in every group", {{"A", 1, 2}, {"X", -1, 2}}, {1, 1, 1}, "AXA", 1},
        {"no output of the group", {{"A", 1, 2}}, {5, 5}, "..", 0},
        {"group 0 takes the first entry",
         {{"A", 1, 2}, {"B", 2, 2}, {"C", 1, 2}},
         {1, 0, 0, 1},
         "ACAC",
         1}, // 0 moves the start of the first entry to the next output of any group
        {"no room anywhere", {{"A", 1, 0.3f}, {"B", 1, 0.3f}}, {1, 1}, "--", 1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        // A new model and device for each case, so that no turn or group entry carries over from
        // the case before.
        CConveyerModel model;
        auto* pDevice = model.Add(new CGLRoundRobinDeliveryDevice);
        for (const SOutput& o : c.outputs)
        {
            CGLElement* pOutput = nullptr;
            if (o.nGroup < 0)
                pOutput = model.Add(new CTestSink(o.pszName, 5.0f));
            else
            {
                CGLConveyer* pConveyor = model.AddConveyer(o.pszName, o.fLength);
                pConveyor->SetGroupNo(o.nGroup);
                pOutput = pConveyor;
            }
            // The order of linking is the order of the turn, so the outputs of a case must be
            // listed in the order its answers expect.
            AddNamedConnectionPair(OUTPUTS, pDevice, pOutput);
        }
        // At 0.4 the load fits the conveyors of length 2 but not those of 0.3, which is how a case
        // makes an output lack room.
        CTestLoad load("L"); // 0.4 long
        std::string strAnswers;
        for (int nGroup : c.questions)
        {
            // Set again before each question: a name still "kept" shows that the device left it
            // alone, an empty one that it cleared it. Anything else with an answer of 0 becomes
            // "?", which matches no expected string.
            std::string strName = "kept";
            const int nAnswer = pDevice->SelectOutput(&load, strName, nGroup);
            if (nAnswer == 1)
                strAnswers += strName;
            else
                strAnswers += strName.empty() ? "-" : strName == "kept" ? "." : "?";
        }
        EXPECT_EQ(strAnswers, c.pszAnswers);
        EXPECT_EQ(pDevice->GetGroupEntryCount(), c.nEntries);
        std::string strName = "kept";
        // Asked after the entry count was compared, so this question without a load cannot change
        // the number checked above.
        EXPECT_EQ(pDevice->SelectOutput(nullptr, strName, 1), 0);
        EXPECT_EQ(pDevice->AddBox(&load), 0);
    }
}

TEST(CGLRoundRobinDeliveryDevice, RecordAndTypeDefaults)
{
    CGLRoundRobinDeliveryDevice device;
    EXPECT_EQ(device.GetBarCode(), "barcode001");
    device.SetLength(2.5f);
    device.SetColor1(0.1f, 0.3f, 0.7f);
    CArchive out;
    device.Serialize(out);
    CGLRoundRobinDeliveryDevice copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    // No bytes left means that reading took exactly as much as storing wrote; a field missing on
    // one side would show here.
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(copy.GetLength(), 2.5f);
    EXPECT_FLOAT_EQ(copy.GetColor1B(), 0.7f);
    // The version word is skipped: a record holding another one reads the same fields.
    CArchive other;
    // A plain element writes the part that comes first in the device's record, so only the
    // device's own fields have to be written by hand.
    CGLElement plain;
    plain.Serialize(other);
    // Version 2, then height 0.5, length 1.5, width 2.0, blue 0.1, green 0.2 and red 0.3. Length
    // and red are checked because a wrong field order would give them another value.
    other << static_cast<std::int32_t>(2) << 0.5f << 1.5f << 2.0f << 0.1f << 0.2f << 0.3f;
    CArchive in2(other.GetBuffer());
    ASSERT_NO_THROW(copy.Serialize(in2));
    EXPECT_EQ(in2.GetBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(copy.GetLength(), 1.5f);
    EXPECT_FLOAT_EQ(copy.m_fColor1R, 0.3f);
}

// The record of the two devices after the element's part: the version, then height, length,
// width and the first colour from blue to red. A new device's marker, its type-defaults section
// and its property lists.
using DeliveryChoiceDefaults = CTypeDefaultsFileTest;
TEST_F(DeliveryChoiceDefaults, RecordOrderTypeDefaultsAndProperties)
{
    struct SCase
    {
        std::function<CGLElement*()> make;
        // Parts from 0 to 1, which the section holds as whole parts of 255: 0.2 is 51, 0.4 is 102
        // and 0.6 is 153. The number of values here is also the number of "Color_" lines expected
        // in the file.
        std::vector<float> colours; // colour 1, then colour 2 where the section keeps it
        std::vector<std::string> section;
        std::vector<std::string> notListed;   // class properties the device drops
        std::vector<std::string> notStandard; // standard properties it drops
    };
    const SCase cases[] = {
        {[] { return new CGLRoundRobinDeliveryDevice; },
         {0.2f, 0.2f, 0.6f},
         {"[RoundRobin Delivery]", "Length=1.000000", "Height=1.000000", "Width=1.000000",
          "Color_1_Red=51", "Color_1_Green=51", "Color_1_Blue=153"},
         {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B", "Form"},
         {"Color2", "Color3", "Speed", "Form"}},
        {[] { return new CGLPickupCheckDevice; },
         {0.6f, 0.2f, 0.6f, 0.4f, 0.2f, 0.6f},
         {"[GLPickupCheckDevice]", "Length=1.000000", "Height=1.000000", "Width=1.000000",
          "Color_1_Red=153", "Color_1_Green=51", "Color_1_Blue=153", "Color_2_Red=102",
          "Color_2_Green=51", "Color_2_Blue=153"},
         {},
         {"Power", "Color3", "Speed", "Form"}},
    };
    for (const SCase& c : cases)
    {
        // Each case needs a new file. With the first case's three colour lines left in it, the
        // second would count 9 instead of its 6.
        std::filesystem::remove(m_strFile);
        FlushProfileCache();
        std::unique_ptr<CGLElement> pFirst(c.make()); // writes the new file's section
        SCOPED_TRACE(pFirst->GetRuntimeClass()->m_lpszClassName);
        CArchive out;
        CGLElement plain;
        plain.Serialize(out);
        // All six values differ from each other and from the defaults, so two fields read in the
        // wrong order cannot pass unnoticed.
        out << static_cast<std::int32_t>(1) << 1.5f << 2.5f << 3.5f << 0.4f << 0.5f << 0.7f;
        CArchive in(out.GetBuffer());
        pFirst->Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ((std::vector<float>{pFirst->GetHeight(), pFirst->GetLength(), pFirst->GetWidth(),
                                      pFirst->m_fColor1B, pFirst->m_fColor1G, pFirst->m_fColor1R}),
                  (std::vector<float>{1.5f, 2.5f, 3.5f, 0.4f, 0.5f, 0.7f}));

        // Read after the record has changed the first device's length to 2.5; the section must
        // still say 1.000000, so reading a record does not write to the defaults.
        const std::vector<std::string> lines = FileLines();
        for (const std::string& str : c.section)
            EXPECT_NE(std::find(lines.begin(), lines.end(), str), lines.end()) << str;
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("Color_3", 0), std::string::npos) << line;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line)
                                { return line.rfind("Color_", 0) == 0; }),
                  static_cast<long>(c.colours.size()));

        // A second device is needed because the first now holds the record's values instead of its
        // defaults.
        std::unique_ptr<CGLElement> pDevice(c.make()); // its defaults read from that section
        EXPECT_EQ(pDevice->GetBarCode(), "barcode001");
        std::vector<float> got = {pDevice->GetLength(), pDevice->GetWidth(), pDevice->GetHeight(),
                                  pDevice->m_fColor1R,  pDevice->m_fColor1G, pDevice->m_fColor1B,
                                  pDevice->m_fColor2R,  pDevice->m_fColor2G, pDevice->m_fColor2B};
        std::vector<float> wanted = {1.0f, 1.0f, 1.0f};
        wanted.insert(wanted.end(), c.colours.begin(), c.colours.end());
        // Cuts off colour 2 for the round-robin device, whose section does not keep it: 3 sizes
        // and 3 colour parts leave 6 of the 9 values.
        got.resize(wanted.size());
        for (std::size_t i = 0; i < wanted.size(); ++i)
            EXPECT_NEAR(got[i], wanted[i], 1e-6f) << i;

        const std::vector<std::string> names = PropertyNames(*pDevice);
        for (const std::string& str : c.notListed)
            EXPECT_EQ(std::find(names.begin(), names.end(), str), names.end()) << str;
        EXPECT_NE(std::find(names.begin(), names.end(), "Color1R"), names.end());
        // Guards the iterator two places before the end in the next check.
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
                  (std::vector<std::string>{"BarCode", "Destination"}));
        CPropertyList standard;
        pDevice->GetStandardProperties(standard);
        // An empty list would pass each of the searches below, so it is ruled out first.
        EXPECT_GT(standard.GetCount(), 0);
        for (const std::string& str : c.notStandard)
            EXPECT_EQ(standard.Find(str), -1) << str;
    }
}

TEST(CGLPickupCheckDevice, NamesTheLoadedDeliveryElementsInTurn)
{
    struct
    {
        const char* pszCase;
        const char* pszLoaded; // which of A, B, C hold a load
        // The reset makes a search of its own and so uses up one turn: with all loaded it takes A,
        // and the first call after it answers B.
        bool bResetFirst;
        const char* pszAnswers; // four calls; "." for 0 with the name unchanged
    } const aCases[] = {
        {"all loaded", "ABC", false, "ABCA"},
        {"all loaded, after the reset's search", "ABC", true, "BCAB"},
        {"only C", "C", false, "CCCC"},
        {"none", "", false, "...."},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CGLPickupCheckDevice device;
        std::vector<std::unique_ptr<CHolder>> holders;
        for (const char* psz : {"A", "B", "C"})
        {
            holders.push_back(std::make_unique<CHolder>(psz));
            holders.back()->m_bLoaded = std::string(c.pszLoaded).find(psz) != std::string::npos;
            AddNamedConnectionPair(OUTPUTS, &device, holders.back().get());
        }
        if (c.bResetFirst)
        {
            EXPECT_EQ(device.ResetForRun(), 1);
        }
        std::string strAnswers;
        for (int i = 0; i < 4; ++i)
        {
            // With nothing loaded the name stays as it was, so the "." itself becomes the answer
            // for that call.
            std::string strName = ".";
            device.FindNextDeliveryDevice(strName);
            strAnswers += strName;
        }
        EXPECT_EQ(strAnswers, c.pszAnswers);
        // The holders are declared after the device and are destroyed before it, so they are
        // unlinked while both still exist.
        for (auto& p : holders)
            RemoveNamedConnectionPair(OUTPUTS, &device, p.get());
    }
    // A connection removed between calls keeps the order; none left answers 0.
    CGLPickupCheckDevice device;
    CHolder a("A"), b("B"), c("C");
    for (CHolder* p : {&a, &b, &c})
    {
        p->m_bLoaded = true;
        AddNamedConnectionPair(OUTPUTS, &device, p);
    }
    std::string strName;
    device.FindNextDeliveryDevice(strName);
    EXPECT_EQ(strName, "A");
    // B would have been next. With it gone the order is A, C, so the calls go on to C and then
    // wrap to A.
    RemoveNamedConnectionPair(OUTPUTS, &device, &b);
    device.FindNextDeliveryDevice(strName);
    EXPECT_EQ(strName, "C");
    device.FindNextDeliveryDevice(strName);
    EXPECT_EQ(strName, "A");
    // Stored, it starts at the first entry again.
    {
        // Only the act of storing matters here; the archive is not read. The last answer was A, so
        // without the restart the next would be C.
        CArchive out;
        device.Serialize(out);
    }
    device.FindNextDeliveryDevice(strName);
    EXPECT_EQ(strName, "A");
    device.FindNextDeliveryDevice(strName);
    EXPECT_EQ(strName, "C");
    RemoveNamedConnectionPair(OUTPUTS, &device, &a);
    RemoveNamedConnectionPair(OUTPUTS, &device, &c);
    EXPECT_EQ(device.FindNextDeliveryDevice(strName), 0);
    CArchive out;
    device.Serialize(out);
    CGLPickupCheckDevice copy;
    CArchive in(out.GetBuffer());
    copy.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    // A copy is numbered by the model: the last four digits of the number + 10000.
    CTestDocServices doc;
    // The copy gets the next number, 12345. Adding 10000 gives 22345, whose last four digits make
    // the name's "2345", while the id keeps the whole number.
    doc.m_nLastNumber = 12344;
    device.m_pDocument = &doc;
    std::unique_ptr<CGLElement> pCopy(device.Create());
    // The document is declared after the device and is destroyed first, so the device must not
    // keep a pointer to it.
    device.m_pDocument = nullptr;
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetName(), "PICKUP_CHECK_DEVICE_2345");
    EXPECT_EQ(pCopy->m_nId, 12345);
}

// Storing the device and reading it back each start its search at the first entry again.
TEST(CGLPickupCheckDevice, StoringOrReadingItsRecordStartsTheSearchAtTheFirstEntry)
{
    CGLPickupCheckDevice device;
    CHolder a("A"), b("B"), c("C");
    for (CHolder* p : {&a, &b, &c})
    {
        p->m_bLoaded = true;
        AddNamedConnectionPair(OUTPUTS, &device, p);
    }
    auto next = [&]
    {
        std::string strName;
        device.FindNextDeliveryDevice(strName);
        return strName;
    };
    auto twice = [&]
    {
        // The first answer is taken in a statement of its own because C++ does not fix which
        // operand of + is evaluated first; next() + next() could give the two names in reverse.
        const std::string strFirst = next();
        return strFirst + next();
    };
    EXPECT_EQ(twice(), "AB");
    CArchive out;
    device.Serialize(out);
    // After the first "AB" the search would go on with C; "AB" again shows that storing took it
    // back to A.
    EXPECT_EQ(twice(), "AB");
    EXPECT_EQ(twice(), "CA"); // in turn while nothing is stored or read
    // Read back (a record of an unlinked device), then linked again as before: from A.
    for (CHolder* p : {&a, &b, &c})
        RemoveNamedConnectionPair(OUTPUTS, &device, p);
    CGLPickupCheckDevice unlinked;
    CArchive record;
    unlinked.Serialize(record);
    CArchive in(record.GetBuffer());
    device.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    for (CHolder* p : {&a, &b, &c})
        AddNamedConnectionPair(OUTPUTS, &device, p);
    // The last pair ended with A, so a search that simply went on would answer B here.
    EXPECT_EQ(next(), "A");
    for (CHolder* p : {&a, &b, &c})
        RemoveNamedConnectionPair(OUTPUTS, &device, p);
}

// The menus of the devices that choose delivery places, as placed in a model: the round-robin
// device and the reservation agent show theirs as they are, not adapted by the element.
TEST(DeliveryChoiceMenus, ShowTheirSubmenuUnadapted)
{
    const struct
    {
        const char* pszClass;
        unsigned nMenu;
        int nPosition;
    } aCases[] = {
        {"CGLRoundRobinDeliveryDevice", 458, 1},
        {"CGLReservationAgent", 432, 0},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszClass);
        CQoremuDoc doc;
        CGLElement* p = doc.PlaceElementOfClass(c.pszClass, "ELEMENT_");
        ASSERT_NE(p, nullptr);
        // Made after the element is placed, so that the one menu expected below is the one shown
        // by the next call.
        CScopedMenuRecorder menus;
        p->ShowContextMenu();
        ASSERT_EQ(menus.GetTracked().size(), 1u);
        const auto& source = menus.GetTracked().front().m_pMenu->GetSource();
        EXPECT_EQ(source.m_nMenuId, c.nMenu);
        EXPECT_EQ(source.m_nPosition, c.nPosition);
        EXPECT_FALSE(source.m_bAdapted);
        doc.CloseDocument();
    }
}

// A check device placed on another device leaves that device's children when it is deleted,
// unless the whole model is closing.
TEST(CGLPickupCheckDevice, ADeletedDeviceLeavesItsParentUnlessTheModelCloses)
{
    struct CNotingParent : CGLElement
    {
        void OnElementDeleted(CGLElement* p) override { m_Told.push_back(p); }
        std::vector<CGLElement*> m_Told;
    };
    struct CClosingServices : CTestDocServices
    {
        bool IsClosing() const override { return true; }
    };
    CTestDocServices open;
    CClosingServices closing;
    // Both pointers are cast to the base type because a braced list in a range-for needs elements
    // of one type.
    for (CTestDocServices* pDoc :
         {static_cast<CTestDocServices*>(&open), static_cast<CTestDocServices*>(&closing)})
    {
        CNotingParent parent;
        auto* pDevice = new CGLPickupCheckDevice;
        pDevice->m_pDocument = pDoc;
        pDevice->SetParentDevice(&parent);
        // Kept only to compare with the pointer the parent was told; it is not dereferenced after
        // the delete.
        const CGLElement* pGone = pDevice;
        delete pDevice;
        // One notice from the open model, none from the closing one. The check stops the test on a
        // wrong count, so front() below is not called on an empty list.
        ASSERT_EQ(parent.m_Told.size(), pDoc == &open ? 1u : 0u);
        if (pDoc == &open)
        {
            EXPECT_EQ(parent.m_Told.front(), pGone);
        }
    }
}
