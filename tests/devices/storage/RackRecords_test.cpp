/*
 * Checks that stock records and racks survive being written to an archive and read back, that
 * fixed-width text splits and joins without loss, and that a rack's settings reach the profile,
 * the property list and the property page. The archive tests either save a live object or lay down
 * the fields of an older version by hand, then read the bytes and compare getters. Loads that come
 * out of an archive are not deleted by the rack, so a test finishes its comparisons first and then
 * removes them itself. The profile file name and the Ctrl key provider are shared by the whole
 * process, so a test that points them at its own values sets them back afterwards.
 */
#include "devices/storage/VirtualZaikoInfo.h"
#include "elements/TypeDefaults.h"
#include "geometry/LocalMatrixCalculator.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"
#include "platform/Profile.h"
#include "tests/devices/storage/RackTestKit.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/NameLists.h"
#include "tests/support/RecordBytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// Writes a record under the rack's class name: the element's record, then the fields the test
// gives.
class CRackRecordWriter : public CGLElement
{
public:
    // Answering with the rack's class makes the archive store these bytes as a rack, so reading
    // them creates a real CGLRack and runs its own reading code on fields chosen by the test.
    const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CGLRack); }
    void Serialize(CArchive& ar) override
    {
        // The element part has to come first, because the rack reads its base record before its
        // own fields. It also carries settings made on the writer itself, such as the third colour
        // or the pallet mark, into the rack that is read.
        CGLElement::Serialize(ar);
        m_fields(ar);
    }
    // Must be set before the writer is saved, since calling an empty std::function throws
    // std::bad_function_call. It runs while the record is being written, so anything a lambda
    // captures by reference has to live until then.
    std::function<void(CArchive&)> m_fields;
};

// Writes the start that every hand-made rack record here shares: version, seven floats, seven
// integers and, from version 2, the barrier. The order and the 32-bit width are the format itself,
// so a changed, added or dropped value shifts all that follows.
void WriteOldHead(CArchive& ar, int nVersion, int nBays)
{
    ar << static_cast<std::int32_t>(nVersion);
    // The values differ from a new rack's, so a setting that was not read shows up. The tests rely
    // on them: the second level lies at 0.3 + 0.04 + 1.2 = 1.54, and the plate width is a quarter
    // of 0.9, which is 0.225.
    for (float f : {1.0f, 1.2f, 0.9f, 2.5f, 0.04f, 0.3f, 1.0f})
        ar << f;
    // The cell count follows from these integers: the bays times 2 levels, so nBays 3 gives 6
    // cells and nBays 30 gives 60.
    for (std::int32_t n : {2, 2, 2, nBays, 0, 1, 0})
        ar << n;
    // Version 1 has no such field, and writing it there would make the reader take it for the
    // start of the next item.
    if (nVersion > 1)
        ar << static_cast<std::int32_t>(1); // Barrier
}
} // namespace

// ---- Virtual stock records and fixed-width fields ----

TEST(CVirtualZaikoInfo, VersionTwoKeepsAllValuesVersionOneKeepsTheFourth)
{
    // The four values are all different, so a pair swapped in writing or reading cannot go
    // unnoticed.
    CVirtualZaikoInfo info;
    info.SetInfo("N", 1, 2, 3, 4);
    CArchive out;
    out.WriteObject(&info);
    CArchive in(out.GetBuffer());
    // ReadObject hands over a new object, and the unique_ptr takes it so that it is freed even
    // when an expectation fails.
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CVirtualZaikoInfo)));
    std::string strName;
    int a = 0, b = 0, c = 0, d = 0;
    static_cast<CVirtualZaikoInfo*>(pRead.get())->GetInfo(strName, &a, &b, &c, &d);
    EXPECT_EQ(strName, "N");
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({1, 2, 3, 4}));

    // A version 1 record ends after value 3; a version 3 record is refused.
    for (int nVersion : {1, 3})
    {
        CArchive old;
        // Both versions get the same body, so the version number alone decides whether the record
        // is accepted.
        old << static_cast<std::int32_t>(nVersion) << std::string("M") << std::int32_t{7}
            << std::int32_t{8} << std::int32_t{9};
        CArchive rd(old.GetBuffer());
        CVirtualZaikoInfo kept;
        // The fourth value is set to 4 beforehand because a version 1 record does not hold one:
        // after the read the object must show 7, 8, 9 from the archive and the 4 it already had.
        kept.SetInfo("", 0, 0, 0, 4);
        if (nVersion == 3)
        {
            EXPECT_THROW(kept.Serialize(rd), CArchiveException);
            continue;
        }
        kept.Serialize(rd);
        kept.GetInfo(strName, &a, &b, &c, &d);
        EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({7, 8, 9, 4}));
        // Nothing may be left over, otherwise the next object in a real archive would be read from
        // the wrong place.
        EXPECT_EQ(rd.GetBytesLeft(), 0u);
    }
}

// The stock table entry is made by its name; its record is the version (any, not looked at),
// the first text and number, then the second text and number, and it writes version 1.
TEST(CZaikoTable, MadeByNameReadsTextsAndNumbersInPairs)
{
    // Looking the class up by its text name is what an archive has to do when it meets that name
    // in a record, so this also proves that the class is registered.
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find("CZaikoTable");
    ASSERT_NE(pClass, nullptr);
    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    auto* pTable = dynamic_cast<CZaikoTable*>(pObject.get());
    ASSERT_NE(pTable, nullptr);
    CArchive stored;
    // The version is 7 here and 1 in the expected output below, which shows that the number read
    // is neither checked nor kept.
    stored << std::int32_t{7} << std::string("T1") << std::int32_t{11} << std::string("T2")
           << std::int32_t{22};
    CArchive in(stored.GetBuffer());
    pTable->Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(pTable->m_strText1, "T1");
    EXPECT_EQ(pTable->m_nNumber1, 11);
    EXPECT_EQ(pTable->m_strText2, "T2");
    EXPECT_EQ(pTable->m_nNumber2, 22);
    CArchive out;
    pTable->Serialize(out);
    // The expected bytes are built field by field rather than taken from the table, so a changed
    // order or width in its writing is caught.
    CArchive want;
    want << std::int32_t{1} << std::string("T1") << std::int32_t{11} << std::string("T2")
         << std::int32_t{22};
    EXPECT_EQ(out.GetBuffer(), want.GetBuffer());
}

// A layout is a list of n + 2 numbers: the field count n, the n widths and the total width. The
// array of fields has the same n + 2 places, with its texts at 1 to n, and the three functions
// must agree on that shape.
TEST(FixedWidth, SplitJoinAndRefusedLayouts)
{
    // Three fields of 2, 3 and 5 characters make the total of 10, the length of the record
    // AABBBCCCCC.
    const std::vector<unsigned> layout = {3, 2, 3, 5, 10};
    std::vector<std::string> fields;
    ASSERT_TRUE(SplitFixedWidth("AABBBCCCCC", layout, fields));
    // After a split the first entry holds 10 and the last is empty. Joining passes over both ends,
    // which is why the record comes back without them.
    EXPECT_EQ(fields, (std::vector<std::string>{"10", "AA", "BBB", "CCCCC", ""}));
    std::string strJoined;
    ASSERT_TRUE(JoinFixedWidth(fields, layout, strJoined));
    EXPECT_EQ(strJoined, "AABBBCCCCC");

    // The widths add up to 10 but the layout says 12, so it is refused. The fields of the earlier
    // successful split must be gone as well, so a caller that overlooks the result does not go on
    // with old texts.
    EXPECT_FALSE(SplitFixedWidth("AABBBCCCCC", std::vector<unsigned>{3, 2, 3, 5, 12}, fields));
    EXPECT_TRUE(fields.empty());
    // A layout shorter than its count says: refused, nothing read past it.
    EXPECT_FALSE(SplitFixedWidth("AABBBCCCCC", std::vector<unsigned>{3, 2, 3}, fields));
    // A count of 5 with one number behind it is refused before the missing widths are looked at.
    EXPECT_FALSE(MakeFixedWidthArray(std::vector<unsigned>{5, 1}, fields, true));
    EXPECT_FALSE(SplitFixedWidth("A", std::vector<unsigned>{}, fields));
    // A width of 0xFFFFFFFF does not match the total of 1. Being the largest 32-bit value, it
    // would also wrap round in a careless sum or ask for a huge blank field, so it has to be
    // turned down before anything is allocated.
    EXPECT_FALSE(MakeFixedWidthArray(std::vector<unsigned>{1, 0xFFFFFFFFu, 1}, fields, true));

    // With the last argument true the fields are filled with blanks of their widths, so joining
    // them gives 2 + 3 + 5 = 10 spaces.
    ASSERT_TRUE(MakeFixedWidthArray(layout, fields, true));
    EXPECT_EQ(fields.front(), "3");
    EXPECT_EQ(fields.back(), "10");
    ASSERT_TRUE(JoinFixedWidth(fields, layout, strJoined));
    EXPECT_EQ(strJoined, std::string(10, ' '));
    // With one entry gone the array has four places where the layout needs five, and joining must
    // refuse it rather than read past the end.
    fields.pop_back();
    EXPECT_FALSE(JoinFixedWidth(fields, layout, strJoined));

    // Without blanks the array is only sized: the fields of a split record stay, its two ends
    // take the field count and the total, and it joins back to the record.
    ASSERT_TRUE(SplitFixedWidth("AABBBCCCCC", layout, fields));
    ASSERT_TRUE(MakeFixedWidthArray(layout, fields, false));
    EXPECT_EQ(fields, (std::vector<std::string>{"3", "AA", "BBB", "CCCCC", "10"}));
    ASSERT_TRUE(JoinFixedWidth(fields, layout, strJoined));
    EXPECT_EQ(strJoined, "AABBBCCCCC");
    // A longer array is cut to n + 2 entries, a shorter one grows with empty fields.
    fields = {"x", "AA", "BBB", "CCCCC", "y", "z", "w"};
    ASSERT_TRUE(MakeFixedWidthArray(layout, fields, false));
    EXPECT_EQ(fields, (std::vector<std::string>{"3", "AA", "BBB", "CCCCC", "10"}));
    fields = {"x", "AA"};
    ASSERT_TRUE(MakeFixedWidthArray(layout, fields, false));
    EXPECT_EQ(fields, (std::vector<std::string>{"3", "AA", "", "", "10"}));
    // A negative count gives an empty text, the same as repeating nothing, so callers may pass a
    // computed difference without testing its sign.
    EXPECT_EQ(RepeatText(3, "ab"), "ababab");
    EXPECT_EQ(RepeatText(-1, "ab"), "");
}

// ---- Archive ----

TEST_F(RackTest, RecordReadsBackAndWritesTheSameBytes)
{
    // The rack is given something in many parts of its record before it is saved: loads, flags, a
    // reservation, a cell colour, a name, virtual stock and a position. A part left at its default
    // would read back correctly even if the record skipped it.
    int bMerged = 0;
    ASSERT_EQ(m_pRack->AddBoxToCell(Box(), 2, 1, &bMerged), 1);
    ASSERT_EQ(m_pRack->AddBoxToCell(Carton("P", 4), 5, 3, &bMerged), 1);
    m_pRack->SetCellFlag(8, 2, 1);
    m_pRack->SetCellFlag(2, 7, 2);
    m_pRack->AddCellReservation(9, 1);
    m_pRack->SetCellColor(4, 2, 0.1f, 0.2f, 0.3f);
    m_pRack->SetGroupName("G");
    m_pRack->ResetVirtualStockLists();
    m_pRack->SetVirtualStockInfo(3, 1, "V", 1, 2, 3, 4);
    m_pRack->SetPosition(3.0f, 0.0f, 4.0f);
    int nBay = 0, nLevel = 0;
    // The cell it finds is not used. The call is made so that the record comes from a rack that
    // has already searched for a free cell, since the next free cell is part of the record.
    m_pRack->FindEmptyCell(&nBay, &nLevel);

    // These bytes are kept as the yardstick: the rack read from them must write exactly the same
    // ones again, which also covers fields that have no getter checked below.
    const std::vector<std::uint8_t> first = WriteRecordBytes(m_pRack, &m_doc);
    CArchive in(first);
    std::unique_ptr<CGLRack> pRead(static_cast<CGLRack*>(in.ReadObject(RUNTIME_CLASS(CGLRack))));
    ASSERT_NE(pRead, nullptr);
    // State 7 is what a cell with a load answers, and the flag 8 set above is reported separately,
    // so neither may disturb the other.
    EXPECT_EQ(pRead->GetCellState(2, 1), 7);
    EXPECT_EQ(pRead->GetCellFlags(2, 1), 8);
    EXPECT_EQ(pRead->GetCellReservation(9, 1), 1);
    // Cells are numbered along the bays, then by level. Bay 4 on level 2 of a rack with 12 bays is
    // (2 - 1) * 12 + (4 - 1) = 15, written here as 12 + 3, and element 1 is the green part.
    EXPECT_FLOAT_EQ(pRead->GetCellColor(12 + 3)[1], 0.2f);
    ASSERT_NE(pRead->GetCellList(5, 3), nullptr);
    // Each load is stored once: the cell list and the work list hold the same object.
    EXPECT_NE(std::find(pRead->GetWorkList().begin(), pRead->GetWorkList().end(),
                        pRead->GetCellList(5, 3)->front()),
              pRead->GetWorkList().end());
    EXPECT_EQ(pRead->GetGroupName(), "G");
    float X = 0, H = 0, Z = 0;
    pRead->GetCellWorldPosition(1, 1, 1, &X, &H, &Z);
    // The first cell's centre lies 0.55 beyond the rack's own x of 3.0, so the position was
    // restored along with the cells.
    EXPECT_NEAR(X, 3.55f, 1e-5);
    // This has to happen before the loop below, because writing the rack walks through the loads
    // that the loop deletes.
    EXPECT_EQ(WriteRecordBytes(pRead.get(), &m_doc), first);
    for (CObject* p : in.GetLoadedObjects()) // the loads; the rack owns its records
        if (p != pRead.get() && dynamic_cast<CGLElement*>(p) != nullptr)
            delete p;

    // A bay step mode above 1 is told once and the record reads on to its end.
    m_pRack->SetBayStepMode(2);
    // The recorder is in place before both the writing and the reading, so the single text
    // expected below also proves that neither of them reports a second time.
    CScopedMessageRecorder messages;
    CArchive step(WriteRecordBytes(m_pRack, &m_doc));
    std::unique_ptr<CGLRack> pStep(static_cast<CGLRack*>(step.ReadObject(RUNTIME_CLASS(CGLRack))));
    ASSERT_NE(pStep, nullptr);
    EXPECT_EQ(RecordedTexts(messages), std::vector<std::string>{"hoge"});
    EXPECT_EQ(pStep->GetGroupName(), "G");
    // The group name and an empty rest show that the reader went on in step after the message,
    // instead of giving up in the middle of the record.
    EXPECT_EQ(step.GetBytesLeft(), 0u);
    for (CObject* p : step.GetLoadedObjects())
        if (p != pStep.get() && dynamic_cast<CGLElement*>(p) != nullptr)
            delete p;
}

TEST_F(RackTest, OldRecordsNewerRecordsAndDamagedCounts)
{
    // Version 3: cell lists only; the geometry is built from the settings.
    CRackRecordWriter v3;
    CGLBox* pBox = Box();
    v3.m_fields = [pBox](CArchive& ar)
    {
        // Two bays by two levels would make 4 cells, but 8 are stored below. The stored number
        // wins, as the cell count checked after the read shows.
        WriteOldHead(ar, 3, 2);
        ar.WriteCount(8);
        for (int i = 0; i < 8; ++i)
        {
            // Each cell starts with a number that says whether a list of loads follows. Only index
            // 1 has one, which is bay 2 on level 1: (1 - 1) * 2 + (2 - 1) = 1.
            ar << static_cast<std::int32_t>(i == 1 ? 1 : 0);
            if (i == 1)
                ar.WriteObjectList(CElementList{pBox});
        }
        // The record ends with one more object list. It must be written even when empty, because
        // the reader expects its count.
        ar.WriteObjectList(std::vector<CObject*>{});
    };
    std::unique_ptr<CGLRack> pOld(ReadRecordBytes<CGLRack>(WriteRecordBytes(&v3, &m_doc), &m_doc));
    ASSERT_NE(pOld, nullptr);
    EXPECT_EQ(pOld->GetCellCount(), 8);
    EXPECT_EQ(pOld->GetCellState(2, 1), 7);
    // Flags were not stored before version 5, so a loaded cell from such a record must start with
    // none.
    EXPECT_EQ(pOld->GetCellFlags(2, 1), 0);
    EXPECT_EQ(pOld->GetLevelHeights().size(), 2u);
    // The heights are not in this version and have to be worked out on reading: first level
    // height, bar and cell height give 0.3 + 0.04 + 1.2 = 1.54.
    EXPECT_NEAR(pOld->GetLevelHeights()[1], 0.3f + 0.04f + 1.2f, 1e-5);
    EXPECT_EQ(pOld->GetShowMark1(), 1); // below version 8
    EXPECT_NEAR(pOld->GetPlateWidth(), 0.9 / 4, 1e-6);
    std::unique_ptr<CGLElement> pReadBox(pOld->GetCellList(2, 1)->front()); // a new object
    // The box now belongs to the unique_ptr above, so it is taken out of the cell. That way the
    // rack holds no pointer to it when both are destroyed at the end of the test.
    pOld->GetCellList(2, 1)->clear();

    // More cells than a new rack has, and no colours stored: every cell shows the empty-cell
    // colour, not black.
    CRackRecordWriter vMany;
    // The third colour is the one empty cells show. It is set on the writer, so it arrives through
    // the element's part of the record and not through the rack's fields.
    vMany.SetColor3(0.0f, 1.0f, 0.0f);
    vMany.m_fields = [](CArchive& ar)
    {
        // 30 bays on 2 levels make 60 cells, more than the 36 a new rack starts with. Cells 36 to
        // 59 are therefore the ones that have no colour from the constructor.
        WriteOldHead(ar, 3, 30);
        ar.WriteCount(60);
        for (int i = 0; i < 60; ++i)
            ar << std::int32_t{0};
        ar.WriteObjectList(std::vector<CObject*>{});
    };
    std::unique_ptr<CGLRack> pMany(
        ReadRecordBytes<CGLRack>(WriteRecordBytes(&vMany, &m_doc), &m_doc));
    ASSERT_NE(pMany, nullptr);
    ASSERT_EQ(pMany->GetCellCount(), 60);
    for (int i = 0; i < 60; ++i)
    {
        const float* c = pMany->GetCellColor(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(std::make_tuple(c[0], c[1], c[2]), std::make_tuple(0.0f, 1.0f, 0.0f)) << i;
    }

    // A newer record and a cell count beyond the archive are archive errors.
    for (const auto& fields :
         std::vector<std::function<void(CArchive&)>>{[](CArchive& ar) { ar << std::int32_t{27}; },
                                                     [](CArchive& ar)
                                                     {
                                                         WriteOldHead(ar, 3, 2);
                                                         // The count claims about two billion cells while the
                                                         // archive ends right after it. It has to be checked
                                                         // against the bytes left before any memory is
                                                         // reserved for the cells.
                                                         ar.WriteCount(0x7FFFFFF0u);
                                                     }})
    {
        CRackRecordWriter w;
        w.m_fields = fields;
        // The archive is made by hand here, not through ReadRecordBytes, because the test needs it
        // afterwards to reach the objects the failed read has left behind.
        CArchive in(WriteRecordBytes(&w, &m_doc));
        in.m_pElementDocument = &m_doc;
        EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLRack)), CArchiveException);
        // The exception comes before ReadObject can return a pointer, so the half-read rack can be
        // reached only through the archive's list and would leak if it were not deleted here.
        for (CObject* p : in.GetLoadedObjects())
            if (p != pBox)
                delete p;
    }
}

// A record of any older version, every item its version holds (none for the virtual-stock,
// missing-product, level and span lists), with 3 bays of 2 levels, an automatic pallet setting
// of 2, reservations 0, 1, 0, 0, 0, 0 at most 3 loads a cell, load draw mode 2 and next free
// cell 4.
void WriteRecordOfVersion(CArchive& ar, int nVer)
{
    // A condition such as nVer > 8 below means that the item exists from version 9 on. The blocks
    // stand in the order in which the versions added them, and a new item belongs at the end, just
    // before the closing object list.
    WriteOldHead(ar, nVer, 3);
    const std::int32_t nCells = 6;
    auto ints = [&ar](std::initializer_list<std::int32_t> values)
    {
        for (std::int32_t n : values)
            ar << n;
    };
    auto floats = [&ar](int nCount, float f)
    {
        for (int i = 0; i < nCount; ++i)
            ar << f;
    };
    std::vector<std::int32_t> none;
    if (nVer > 2)
    {
        // The count is followed by one number per cell, and 0 means that the cell has no list of
        // loads.
        ar.WriteCount(nCells);
        for (int i = 0; i < nCells; ++i)
            ints({0});
    }
    if (nVer > 3)
        CLocalMatrixCalculator().Serialize(ar);
    if (nVer > 4)
    {
        std::vector<std::int32_t> flags(nCells, 0);
        ar.ValueArray(flags);
    }
    if (nVer > 5)
        ints({0});
    // The rack input position, chosen unlike the built-in 0.65. The cases below start at version
    // 7, so all of them must read back 0.8.
    if (nVer > 6)
        ar << 0.8f;
    // The automatic pallet setting. Version 8 lacks it and reads back 0, version 9 has it and
    // reads back 2.
    if (nVer > 8)
        ints({2});
    if (nVer > 9)
    {
        ints({0});
        floats(3, 0.5f);
        // The cell colours carry their own cell count, and three floats per cell follow: 6 cells
        // give 18 values. A count that did not match would shift the rest of the record.
        ints({nCells});
        floats(3 * nCells, 0.5f);
        floats(3, 0.5f);
    }
    if (nVer > 10)
    {
        floats(6, 0.5f);
        ints({0});
    }
    // Versions 12 and 13 each added a list that starts with a count. Version 12 therefore writes
    // one zero and version 13 or later two.
    for (int nSince : {12, 13})
        if (nVer >= nSince)
            ar.WriteCount(0);
    if (nVer > 13)
    {
        std::vector<float> empty;
        ar.ValueArray(empty);
        ar.ValueArray(empty);
        ints({0});
    }
    if (nVer > 14)
        ar << std::string();
    if (nVer > 15)
        ints({0});
    if (nVer > 16)
        for (int i = 0; i < 3; ++i)
            ar << 0.1;
    if (nVer > 17)
        ints({0});
    if (nVer > 18)
    {
        // A null object takes up its place in the record too, so it cannot be left out when there
        // is nothing to store.
        ar.WriteObject(nullptr);
        ints({0});
    }
    if (nVer > 19)
        ints({0, 17});
    if (nVer > 20)
    {
        std::vector<float> empty;
        ar.ValueArray(empty);
    }
    if (nVer > 21)
        ints({0, 2});
    if (nVer > 22)
        ints({0});
    if (nVer >= 24)
    {
        // The 1 stands at index 1, which with 3 bays is bay 2 on level 1. The test reads that cell
        // and also bay 3 on level 2, index 5, to see that the reservation did not spread.
        std::vector<std::int32_t> reservations = {0, 1, 0, 0, 0, 0};
        ar.ValueArray(reservations);
        // The most loads a cell takes. It was added in the same version as the reservations, so
        // the two always appear together.
        ints({3});
    }
    if (nVer > 24)
        ints({2});
    if (nVer > 25)
        ints({4});
    ar.WriteObjectList(std::vector<CObject*>{});
}

// What each older record leaves to the reading: pallets shown below version 8, the automatic
// pallet setting from version 9, reservations and the loads a cell takes from version 24 (before,
// none and the rack's own limit), the load drawing mode from version 25 (before, drawn when the
// pallets are shown).
TEST_F(RackTest, OlderRecordsReadWhatTheirVersionHolds)
{
    struct SCase
    {
        int nVer, nShown, nAutoPallet, nReservedAt2, nMaxLoads, nDrawMode;
    };
    // The versions stand on both sides of each change: 7 and 8 for the shown pallets, 8 and 9 for
    // the pallet setting, 23 and 24 for reservations and loads per cell, 24 and 25 for the draw
    // mode. A limit moved by one version in the reader makes one of them fail.
    for (const SCase& c :
         {SCase{7, 1, 0, 0, 1, 1}, SCase{8, 0, 0, 0, 1, 0}, SCase{9, 0, 2, 0, 1, 0},
          SCase{23, 0, 2, 0, 1, 0}, SCase{24, 0, 2, 1, 3, 0}, SCase{25, 0, 2, 1, 3, 2}})
    {
        SCOPED_TRACE(c.nVer);
        CRackRecordWriter w;
        // The mark is switched off in the element's part, so the 1 expected for version 7 can only
        // come from the rule for old records. From version 8 the stored 0 is kept, and the draw
        // mode of versions before 25 follows it: 1 for version 7, 0 for version 8.
        w.SetShowMark1(0);
        w.m_fields = [&c](CArchive& ar) { WriteRecordOfVersion(ar, c.nVer); };
        std::unique_ptr<CGLRack> pRead(
            ReadRecordBytes<CGLRack>(WriteRecordBytes(&w, &m_doc), &m_doc));
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->GetCellCount(), 6);
        EXPECT_EQ(
            std::vector<int>({pRead->GetShowMark1(), pRead->GetAutoPalletGeneration(),
                              pRead->GetCellReservation(2, 1), pRead->GetCellReservation(3, 2),
                              pRead->GetMaxLoadsPerCell(), pRead->GetLoadDrawMode()}),
            std::vector<int>(
                {c.nShown, c.nAutoPallet, c.nReservedAt2, 0, c.nMaxLoads, c.nDrawMode}));
        EXPECT_FLOAT_EQ(pRead->GetRackInputPosition(), 0.8f);
    }
}

// A record from before the cells were saved (versions 1 and 2) opens with as many empty cells as
// its counts make, each of them usable, however many cells a new rack has.
TEST_F(RackTest, RecordWithoutCellsOpensWithTheCellsOfItsCounts)
{
    for (int nVer : {1, 2})
    {
        SCOPED_TRACE(nVer);
        CRackRecordWriter w;
        w.m_fields = [nVer](CArchive& ar)
        {
            // Version 1 ends its head one number earlier than version 2, because it has no
            // barrier. Running both shows that the reader is in step for either.
            WriteOldHead(ar, nVer, 30);
            ar.WriteObjectList(std::vector<CObject*>{});
        };
        std::unique_ptr<CGLRack> pRead(
            ReadRecordBytes<CGLRack>(WriteRecordBytes(&w, &m_doc), &m_doc));
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->GetCellCount(), 60);
        // Bay 30 on level 2 is index (2 - 1) * 30 + 29 = 59, the last cell. It lies beyond the 36
        // cells of a new rack, so its state, flags and reservation must have been created while
        // reading.
        EXPECT_EQ(pRead->GetCellState(30, 2), 1); // empty and free
        EXPECT_EQ(pRead->GetCellFlags(30, 2), 0);
        EXPECT_EQ(pRead->GetCellReservation(30, 2), 0);
        int bMerged = 0;
        CGLBox* pBox = Box();
        ASSERT_EQ(pRead->AddBoxToCell(pBox, 30, 2, &bMerged), 1);
        EXPECT_EQ(pRead->GetCellState(30, 2), 7);
        // The box was added to the cell and to the work list. It is taken out of both so that the
        // rack does not point to it when it is destroyed at the end of this round.
        pRead->GetCellList(30, 2)->clear();
        pRead->GetWorkList().clear();
    }
}

// ---- Type defaults ----

TEST(CGLRackDefaults, MissingProfileGetsTheRackSectionAndCtrlSkipsIt)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    // Writing the file first gives a path in the temporary folder, and removing it leaves that
    // path without a file. The rack must then create the profile itself.
    std::filesystem::remove(strProfile);
    SetProfileFileName(strProfile);
    {
        // The rack is made just for what its constructor does to the profile, and nothing of it is
        // needed afterwards.
        CGLRack rack;
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    // Colours are stored as whole numbers from 0 to 255, so the built-in red of 0.2 becomes 0.2 *
    // 255 = 51. Forms are stored one higher than in the rack: the built-in form 0 is written as 1.
    for (const char* psz :
         {"[Rack]", "Barrier=TRUE", "Rack1stLevelHeight=0.275000", "RackInputPosition=0.650000",
          "Color_1_Red=51", "Form_1=1", "Form_2=1", "PalletVisible=TRUE", "DisableMaxLevel=FALSE",
          "ReverseCellOrder=FALSE"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;
    // Every key once, in the order the type defaults list them, with its built-in value.
    std::string strWant;
    for (const char* psz :
         {"[Rack]", "Barrier=TRUE", "Rack1stLevelHeight=0.275000", "RackInputPosition=0.650000",
          "Color_1_Red=51", "Color_1_Green=102", "Color_1_Blue=204", "Color_2_Red=255",
          "Color_2_Green=0", "Color_2_Blue=0", "Color_3_Red=51", "Color_3_Green=51",
          "Color_3_Blue=51", "Form_1=1", "Form_2=1", "PalletVisible=TRUE", "DisableMaxLevel=FALSE",
          "ReverseCellOrder=FALSE"})
        strWant += std::string(psz) + "\r\n";
    // Comparing just the start of the file pins down the order, the spelling and the line ends of
    // the section, while text after it would be allowed.
    EXPECT_EQ(strText.substr(0, strWant.size()), strWant);
    file.close();

    folder.Write("qoremu.ini", "[Rack]\nDisableMaxLevel=TRUE\nColor_3_Red=255\n");
    {
        CGLRack rack;
        // With the top level disabled, level 3 of the 3 levels has no cell, and -1 is the answer
        // for a place that does not exist.
        EXPECT_EQ(rack.GetCellIndex(1, 1, 3), -1);
        EXPECT_FLOAT_EQ(rack.GetCellColor(0)[0], 1.0f);
    }
    // The provider replaces the real keyboard, so the test can hold Ctrl down. The previous one is
    // returned and must be put back, or later tests would skip their profile too.
    auto previous = SetCtrlKeyStateProvider([] { return true; });
    {
        CGLRack rack;
        // The same file is still in force, but with Ctrl held the rack ignores it. Level 3 exists
        // again, and its first cell is (3 - 1) * 12 + 0 = 24.
        EXPECT_EQ(rack.GetCellIndex(1, 1, 3), 24);
    }
    SetCtrlKeyStateProvider(previous);
    SetProfileFileName("");

    CGLRack rack;
    rack.SetRackCount(0.5f);
    rack.SetBayCount(0);
    // The setters take any value and the check comes here: a rack count below 1 is raised to 1,
    // while 0 bays is allowed and stays.
    rack.ValidateDimensions();
    EXPECT_FLOAT_EQ(rack.GetRackCount(), 1.0f);
    EXPECT_EQ(rack.GetBayCount(), 0);
}

// A new rack without a profile: the built-in settings, and the first empty cell the first one.
TEST(CGLRackDefaults, NewRackHasTheBuiltInSettings)
{
    SetProfileFileName("");
    CGLRack rack;
    // The floats are compared exactly, not within a tolerance, so a default that is computed in
    // another way and comes out slightly different fails here.
    EXPECT_EQ(std::vector<float>({rack.GetCellLength(), rack.GetCellHeight(), rack.GetCellWidth(),
                                  rack.GetRackSeparation(), rack.GetRackBarDiameter(),
                                  rack.GetRackCount(), rack.GetRackInputPosition(),
                                  rack.GetRack1stLevelHeight(), rack.GetCycleTime()}),
              std::vector<float>({1.1f, 1.1f, 1.1f, 2.2f, 0.05f, 1.0f, 0.65f, 0.275f, 5.0f}));
    // The counts hang together: 3 spans of 4 cells make the 12 bays, and 12 bays on 3 levels make
    // the 36 cells. Changing one default means changing the ones derived from it.
    EXPECT_EQ(std::vector<int>({rack.GetSpanCount(),        rack.GetSpanCellCount(),
                                rack.GetLevelCount(),       rack.GetBayCount(),
                                rack.GetCellCount(),        rack.GetBank(),
                                rack.GetStartBayNumber(),   rack.GetStockKubun(),
                                rack.GetBarrier(),          rack.GetAutoPalletGeneration(),
                                rack.GetReverseCellOrder(), rack.GetForm2(),
                                rack.GetDisableMaxLevel(),  rack.GetForkAccessLimit(),
                                rack.GetCsvCode(),          rack.GetBayStepMode(),
                                rack.GetInfiniteSupply(),   rack.GetCsvFlags(),
                                rack.GetBayStep(),          rack.GetMaxLoadsPerCell(),
                                rack.GetLoadDrawMode()}),
              std::vector<int>({3, 4, 3, 12, 36, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 17, 2, 1, 1}));
    EXPECT_EQ(std::vector<float>({rack.GetColor1R(), rack.GetColor1G(), rack.GetColor1B(),
                                  rack.GetColor2R(), rack.GetColor2G(), rack.GetColor2B(),
                                  rack.GetColor3R(), rack.GetColor3G(), rack.GetColor3B()}),
              std::vector<float>({0.2f, 0.4f, 0.8f, 1.0f, 0.0f, 0.0f, 0.2f, 0.2f, 0.2f}));
    // The first and the last cell stand for the rest: both must start in the third colour, 0.2 in
    // each part.
    for (int i : {0, 35})
        EXPECT_EQ(std::vector<float>(rack.GetCellColor(i), rack.GetCellColor(i) + 3),
                  std::vector<float>({0.2f, 0.2f, 0.2f}))
            << i;
    EXPECT_EQ(rack.GetGroupName(), rack.GetName()); // no group name: the rack's own answers
    EXPECT_EQ(rack.GetAttachedElement(), nullptr);
    int nBay = 0, nLevel = 0;
    ASSERT_TRUE(rack.FindEmptyCell(&nBay, &nLevel));
    EXPECT_EQ(std::make_pair(nBay, nLevel), std::make_pair(1, 1));
}

// Settings out of range come back from a saved model in their mended form: a negative size
// becomes 1.1 (0 stays), a separation of 0 becomes 2.2, a negative bar 0.05, a rack count below 1
// becomes 1, counts below 1 become 1 except the bays, an input position of 0 becomes 0.6, and the
// cycle time is always 5 s.
TEST_F(RackTest, SavedSettingsOutOfRangeAreMendedWhenTheModelIsRead)
{
    // One case is a change to a rack and the value expected after saving and reading. Getters
    // return float even for counts, so that sizes and counts can share one table.
    struct SCase
    {
        const char* pszWhat;
        std::function<void(CGLRack&)> set;
        std::function<float(CGLRack&)> get;
        float fRead;
    };
    // Several rows come in pairs that mark a limit: a length of -1 is replaced and 0 is kept, an
    // input position of 0 is replaced and 0.3 is kept. The replacement of 0.6 differs from the
    // 0.65 a new rack starts with, so the two must not be merged into one constant.
    const SCase aCases[] = {
        {"length -1", [](CGLRack& r) { r.SetCellLength(-1.0f); },
         [](CGLRack& r) { return r.GetCellLength(); }, 1.1f},
        {"length 0", [](CGLRack& r) { r.SetCellLength(0.0f); },
         [](CGLRack& r) { return r.GetCellLength(); }, 0.0f},
        {"height -0.5", [](CGLRack& r) { r.SetCellHeight(-0.5f); },
         [](CGLRack& r) { return r.GetCellHeight(); }, 1.1f},
        {"width -2", [](CGLRack& r) { r.SetCellWidth(-2.0f); },
         [](CGLRack& r) { return r.GetCellWidth(); }, 1.1f},
        {"separation 0", [](CGLRack& r) { r.SetRackSeparation(0.0f); },
         [](CGLRack& r) { return r.GetRackSeparation(); }, 2.2f},
        {"bar -0.1", [](CGLRack& r) { r.SetRackBarDiameter(-0.1f); },
         [](CGLRack& r) { return r.GetRackBarDiameter(); }, 0.05f},
        {"bar 0", [](CGLRack& r) { r.SetRackBarDiameter(0.0f); },
         [](CGLRack& r) { return r.GetRackBarDiameter(); }, 0.0f},
        {"rack count 0.5", [](CGLRack& r) { r.SetRackCount(0.5f); },
         [](CGLRack& r) { return r.GetRackCount(); }, 1.0f},
        {"spans 0", [](CGLRack& r) { r.SetSpanCount(0); },
         [](CGLRack& r) { return static_cast<float>(r.GetSpanCount()); }, 1.0f},
        {"span cells -3", [](CGLRack& r) { r.SetSpanCellCount(-3); },
         [](CGLRack& r) { return static_cast<float>(r.GetSpanCellCount()); }, 1.0f},
        {"levels 0", [](CGLRack& r) { r.SetLevelCount(0); },
         [](CGLRack& r) { return static_cast<float>(r.GetLevelCount()); }, 1.0f},
        {"bays 0", [](CGLRack& r) { r.SetBayCount(0); },
         [](CGLRack& r) { return static_cast<float>(r.GetBayCount()); }, 0.0f},
        {"input position 0", [](CGLRack& r) { r.SetRackInputPosition(0.0f); },
         [](CGLRack& r) { return r.GetRackInputPosition(); }, 0.6f},
        {"input position 0.3", [](CGLRack& r) { r.SetRackInputPosition(0.3f); },
         [](CGLRack& r) { return r.GetRackInputPosition(); }, 0.3f},
        {"cycle time 2", [](CGLRack& r) { r.SetCycleTime(2.0f); },
         [](CGLRack& r) { return r.GetCycleTime(); }, 5.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        // The fixture's rack is copied through a record first, so each case changes a fresh copy
        // and cannot influence the next one.
        std::unique_ptr<CGLRack> pRack(
            ReadRecordBytes<CGLRack>(WriteRecordBytes(m_pRack, &m_doc), &m_doc));
        ASSERT_NE(pRack, nullptr);
        c.set(*pRack);
        // The second trip is the one under test: the setters leave the bad value in place, and it
        // is mended on the way through the record.
        std::unique_ptr<CGLRack> pRead(
            ReadRecordBytes<CGLRack>(WriteRecordBytes(pRack.get(), &m_doc), &m_doc));
        ASSERT_NE(pRead, nullptr);
        EXPECT_FLOAT_EQ(c.get(*pRead), c.fRead);
    }
}

// The rack's properties: after the element's own (whose Length, Height and Width now stand for the
// cell's), each of its kind and bound to its setting, and no third colour; its property page
// groups the sizes (at the head, as every "Dimention" group), the cell, the form and the addresses.
TEST(CGLRackProperties, ClassListAndPropertyPageInTheirOrder)
{
    CGLRack rack;
    std::vector<std::string> lines;
    for (CGLElementParamProperty* p : GetClassProperties(&rack))
        lines.push_back(p->GetName() + " " + PropertyKindName(p));
    // Exactly one of each is required. The rack gives these names a new meaning, and a second
    // entry would mean that the element's own property was still in the list.
    for (const char* psz : {"Length length", "Height length", "Width length"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), psz), 1) << psz;
    const std::vector<std::string> own = {"Barrier bool",
                                          "ReverseCellOrder bool",
                                          "RackSeparation length",
                                          "RackBarDiameter length",
                                          "RackCount float",
                                          "Rack1stLevelHeight length",
                                          "RackInputPosition length",
                                          "SpanCount int",
                                          "SpanCellCount int",
                                          "LevelCount int",
                                          "BayCount int",
                                          "Bank int",
                                          "StartBayNumber int",
                                          "StockKubun int",
                                          "AutoPalletGeneration int",
                                          "MaxOfAccess int",
                                          "Floor int"};
    // Makes sure that stepping back by the length of the expected list stays inside the vector.
    // The rack's own properties are looked for at the end because the element's come first.
    ASSERT_GE(lines.size(), own.size());
    EXPECT_EQ(JoinLines(std::vector<std::string>(lines.end() - static_cast<long>(own.size()),
                                                 lines.end())),
              JoinLines(own));
    for (const std::string& s : lines)
        EXPECT_TRUE(s.rfind("Color3", 0) != 0) << s;
    // Numbers given in the list's order come back from the settings in that order.
    GiveDistinctNumbers(rack, 1.0, 0.25);
    const float aInOrder[] = {rack.GetCellLength(),         rack.GetCellHeight(),
                              rack.GetCellWidth(),          rack.GetRackSeparation(),
                              rack.GetRackBarDiameter(),    rack.GetRackCount(),
                              rack.GetRack1stLevelHeight(), rack.GetRackInputPosition()};
    for (std::size_t i = 1; i < std::size(aInOrder); ++i)
        EXPECT_LT(aInOrder[i - 1], aInOrder[i]) << i;
    // Each switch and count of the list shows its own setting; the floor is shown from 1.
    rack.SetBarrier(0);
    rack.SetReverseCellOrder(1);
    rack.SetSpanCount(2);
    rack.SetSpanCellCount(5);
    rack.SetLevelCount(7);
    rack.SetBayCount(11);
    rack.SetBank(3);
    rack.SetStartBayNumber(13);
    rack.SetStockKubun(17);
    rack.SetAutoPalletGeneration(19);
    rack.SetMaxOfAccess(23);
    rack.SetFloorField(1);
    const std::pair<const char*, const char*> aShown[] = {
        {"Barrier", "FALSE"},  {"ReverseCellOrder", "TRUE"},
        {"SpanCount", "2"},    {"SpanCellCount", "5"},
        {"LevelCount", "7"},   {"BayCount", "11"},
        {"Bank", "3"},         {"StartBayNumber", "13"},
        {"StockKubun", "17"},  {"AutoPalletGeneration", "19"},
        {"MaxOfAccess", "23"}, {"Floor", "2"},
    };
    for (const auto& [pszName, pszText] : aShown)
    {
        CGLElementParamProperty* p = FindPropertyByName(&rack, pszName);
        ASSERT_NE(p, nullptr) << pszName;
        EXPECT_EQ(p->ToString(&rack, -1), pszText) << pszName;
    }

    CPropertyList page;
    rack.GetStandardProperties(page);
    std::vector<std::string> top;
    for (int i = 0; i < page.GetCount(); ++i)
        top.push_back(page.GetAt(i)->GetName() + " " + PropertyKindName(page.GetAt(i)));
    // The blank at the end of each name makes the comparison stop at the whole name, because the
    // lines have the form of a name, a blank and a kind.
    for (const char* psz : {"Speed ", "BarCode ", "Layer "})
        EXPECT_EQ(std::count_if(top.begin(), top.end(),
                                [psz](const std::string& s) { return s.rfind(psz, 0) == 0; }),
                  0)
            << psz;
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(JoinLines(std::vector<std::string>(top.begin(), top.begin() + 2)),
              JoinLines({"Dimention group", "Dimention-RackCell group"}));
    const std::vector<std::string> tail = {"Form2 int",
                                           "Location group",
                                           "Barrier bool",
                                           "PalletVisible bool",
                                           "DisableMaxLevel bool",
                                           "ReverseCellOrder bool",
                                           "ForkAccessLimit bool",
                                           "AutoPalletGenerate int"};
    ASSERT_GE(top.size(), tail.size());
    EXPECT_EQ(
        JoinLines(std::vector<std::string>(top.end() - static_cast<long>(tail.size()), top.end())),
        JoinLines(tail));
    const std::pair<const char*, std::vector<std::string>> aGroups[] = {
        {"Dimention",
         {"RackSeparation length", "BarDiameter length", "Rack1stLevelHeight length",
          "RackInputPosition length"}},
        {"Dimention-RackCell", {"Length length", "Height length", "Width length"}},
        {"Location", {"SpanCount int", "SpanCellCount int", "LevelCount int", "BayCount int"}}};
    for (const auto& [pszGroup, names] : aGroups)
    {
        SCOPED_TRACE(pszGroup);
        // Stays null when the name is missing or belongs to an entry that is not a group, and the
        // assertion below then stops the test before the children are read.
        CGLElementParamPropertyGroup* pGroup = nullptr;
        for (int i = 0; i < page.GetCount(); ++i)
            if (page.GetAt(i)->GetName() == pszGroup)
                pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(page.GetAt(i));
        ASSERT_NE(pGroup, nullptr);
        std::vector<std::string> children;
        CPropertyList& list = pGroup->GetChildren();
        for (int i = 0; i < list.GetCount(); ++i)
            children.push_back(list.GetAt(i)->GetName() + " " + PropertyKindName(list.GetAt(i)));
        EXPECT_EQ(JoinLines(children), JoinLines(names));
    }
    // Each entry of the page shows the rack's own setting: what the class list shows under its
    // own name for the settings both have, and the page's own switches and form.
    rack.SetShowMark1(0);
    rack.SetDisableMaxLevel(1);
    rack.SetForkAccessLimit(1);
    rack.SetForm2(4);
    // Flattens the page into pairs of name and shown text. The children of a group are listed in
    // its place, one level deep, and the group itself has no entry.
    std::vector<std::pair<std::string, std::string>> aOnPage;
    for (int i = 0; i < page.GetCount(); ++i)
    {
        CGLElementParamProperty* p = page.GetAt(i);
        if (auto* pGroup = dynamic_cast<CGLElementParamPropertyGroup*>(p))
            for (int k = 0; k < pGroup->GetChildren().GetCount(); ++k)
            {
                CGLElementParamProperty* c = pGroup->GetChildren().GetAt(k);
                aOnPage.emplace_back(c->GetName(), c->ToString(&rack, -1));
            }
        else
            aOnPage.emplace_back(p->GetName(), p->ToString(&rack, -1));
    }
    // Returns the first entry of that name. The marker for a missing one makes a failed comparison
    // say that the entry is absent rather than that its text is empty.
    const auto shownOnPage = [&aOnPage](const std::string& strName)
    {
        for (const auto& [strEntry, strText] : aOnPage)
            if (strEntry == strName)
                return strText;
        return std::string("<none>");
    };
    // Page and class list name some settings differently, such as BarDiameter and RackBarDiameter,
    // so each pair gives the name on the page and then the one in the list.
    const std::pair<const char*, const char*> aSameAsList[] = {
        {"RackSeparation", "RackSeparation"},
        {"BarDiameter", "RackBarDiameter"},
        {"Rack1stLevelHeight", "Rack1stLevelHeight"},
        {"RackInputPosition", "RackInputPosition"},
        {"Length", "Length"},
        {"Height", "Height"},
        {"Width", "Width"},
        {"SpanCount", "SpanCount"},
        {"SpanCellCount", "SpanCellCount"},
        {"LevelCount", "LevelCount"},
        {"BayCount", "BayCount"},
        {"Barrier", "Barrier"},
        {"ReverseCellOrder", "ReverseCellOrder"},
        {"AutoPalletGenerate", "AutoPalletGeneration"},
    };
    for (const auto& [pszOnPage, pszInList] : aSameAsList)
        EXPECT_EQ(shownOnPage(pszOnPage), FindPropertyByName(&rack, pszInList)->ToString(&rack, -1))
            << pszOnPage;
    EXPECT_EQ(shownOnPage("PalletVisible"), "FALSE");
    EXPECT_EQ(shownOnPage("DisableMaxLevel"), "TRUE");
    EXPECT_EQ(shownOnPage("ForkAccessLimit"), "TRUE");
    // The page shows the form as the rack holds it, without the 1 that is added when it goes into
    // the profile.
    EXPECT_EQ(shownOnPage("Form2"), "4");
}

// The selected rack's settings become the type defaults of every rack made after it (command
// 32769), each key in its written form.
TEST(CGLRackDefaults, SavedTypeDefaultsAreWhatTheNextRackStartsWith)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    // Has to come before the document makes its rack, because constructing a rack already reads
    // the profile and may write it.
    SetProfileFileName(strProfile);
    {
        CQoremuDoc doc;
        auto* pRack = dynamic_cast<CGLRack*>(doc.PlaceElementOfClass("CGLRack", "RACK_"));
        ASSERT_NE(pRack, nullptr);
        pRack->SetBarrier(0);
        pRack->SetRack1stLevelHeight(0.4f);
        pRack->SetRackInputPosition(0.8f);
        pRack->SetColor1(1.0f, 0.0f, 0.0f);
        pRack->SetColor2(0.0f, 1.0f, 0.0f);
        pRack->SetColor3(0.0f, 0.0f, 1.0f);
        pRack->SetForm(1);
        pRack->SetForm2(2);
        pRack->SetShowMark1(0);
        pRack->SetDisableMaxLevel(1);
        pRack->SetReverseCellOrder(1);
        // The command works on the selection, so this rack is made the selected one after anything
        // that placing it may have selected.
        doc.ClearSelection();
        doc.SelectElement(pRack);
        ASSERT_TRUE(doc.OnCreationCommand(32769));
    }
    // The written forms differ from the values set above: switches become TRUE or FALSE, a colour
    // part of 1.0 becomes 255, and the forms 1 and 2 are stored as 2 and 3.
    const std::pair<const char*, const char*> aKeys[] = {{"Barrier", "FALSE"},
                                                         {"Rack1stLevelHeight", "0.400000"},
                                                         {"RackInputPosition", "0.800000"},
                                                         {"Color_1_Red", "255"},
                                                         {"Color_1_Green", "0"},
                                                         {"Color_2_Green", "255"},
                                                         {"Color_3_Blue", "255"},
                                                         {"Color_3_Red", "0"},
                                                         {"Form_1", "2"},
                                                         {"Form_2", "3"},
                                                         {"PalletVisible", "FALSE"},
                                                         {"DisableMaxLevel", "TRUE"},
                                                         {"ReverseCellOrder", "TRUE"}};
    // The fallback "-" is none of the expected values, so a key that was never written fails
    // instead of passing as a default.
    for (const auto& [pszKey, pszValue] : aKeys)
        EXPECT_EQ(GetProfileString(strProfile, "Rack", pszKey, "-"), pszValue) << pszKey;
    // Made after the document and its rack are gone, so the profile is the one way the settings
    // can have reached it. The forms come back as 1 and 2, one less than stored.
    CGLRack next;
    EXPECT_EQ(
        std::vector<int>({next.GetBarrier(), next.GetForm(), next.GetForm2(), next.GetShowMark1(),
                          next.GetDisableMaxLevel(), next.GetReverseCellOrder()}),
        std::vector<int>({0, 1, 2, 0, 1, 1}));
    EXPECT_FLOAT_EQ(next.GetRack1stLevelHeight(), 0.4f);
    EXPECT_FLOAT_EQ(next.GetRackInputPosition(), 0.8f);
    EXPECT_EQ(std::vector<float>({next.GetColor1R(), next.GetColor2G(), next.GetColor3B()}),
              std::vector<float>({1.0f, 1.0f, 1.0f}));
    // Every cell in the read empty-cell colour.
    EXPECT_EQ(std::vector<float>(next.GetCellColor(35), next.GetCellColor(35) + 3),
              std::vector<float>({0.0f, 0.0f, 1.0f}));
    SetProfileFileName("");
}
