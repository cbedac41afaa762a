/*
 * Pins down the stored layout and the copy rules of the job request and picking records. Most
 * tests build an archive by hand with the stream operators, let a record read it, and then compare
 * fields and the bytes left; others write a record and compare its buffer with a hand-built one.
 * Reading is positional, so a field added, dropped or moved in a Serialize shows up as a wrong
 * value or as leftover bytes. Ownership is tested too: which objects a record copies, which it
 * takes over, and which ones the archive reports as claimed after a read.
 */
#include "../support/TestElements.h"
#include "data/JobRecords.h"
#include "data/PickingRecords.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Writes the record as an object and reads it back through a second archive built from the same
// bytes, so nothing but the buffer links the two. The caller owns the result. When pBytes is given
// it receives the stored form, which lets a test compare it with a later write.
template <class T> std::unique_ptr<T> RoundTripRecord(const T& record, Bytes* pBytes = nullptr)
{
    CArchive out;
    out.WriteObject(&record);
    if (pBytes != nullptr)
        *pBytes = out.GetBuffer();
    CArchive in(out.GetBuffer());
    return std::unique_ptr<T>(static_cast<T*>(in.ReadObject(RUNTIME_CLASS(T))));
}
} // namespace

TEST(JobInfo, NamesAndCodesComeFromTheElementsOrStayEmpty)
{
    CTestElement requester("REQ", 1);
    CTestElement load("LOAD", 2);
    load.m_strBarCode = "BC";
    // The arguments are requester, load, location, job kind, priority and request group. The names
    // and codes are taken from the two elements, and a new record carries version 15.
    const CJobInfo withLoad(&requester, &load, "01-02-03", 1, 5, "G");
    EXPECT_EQ(withLoad.m_strRequesterName, "REQ");
    EXPECT_EQ(withLoad.m_strLoadName, "LOAD");
    EXPECT_EQ(withLoad.m_strBarCode, "BC");
    EXPECT_EQ(withLoad.m_strParentBarCode, ""); // no parent device
    EXPECT_EQ(withLoad.m_nVersion, 15);
    // A load on a device: the parent bar code is the carrier's, the other codes the load's own.
    CTestElement carrier("CARRIER", 3);
    carrier.m_strBarCode = "CARRIER-BC";
    load.m_strDestination = "DEST";
    load.SetParentLink(&carrier);
    const CJobInfo carried(&requester, &load, "", 1, 0, "");
    EXPECT_EQ(carried.m_strParentBarCode, "CARRIER-BC");
    EXPECT_EQ(carried.m_strBarCode, "BC");
    EXPECT_EQ(carried.m_strDestination, "DEST");
    // The carrier is declared after the load and is therefore destroyed before it. Clearing the
    // link keeps the load from pointing to an element that no longer exists.
    load.SetParentLink(nullptr);
    // Both elements may be null: the texts taken from them stay empty, while the location passed
    // in is still kept.
    const CJobInfo bare(nullptr, nullptr, "LOC", 2, 0, "");
    for (const std::string* p :
         {&bare.m_strRequesterName, &bare.m_strLoadName, &bare.m_strBarCode,
          &bare.m_strParentBarCode, &bare.m_strDestination, &bare.m_strShiwakeCode})
        EXPECT_EQ(*p, "");
    EXPECT_EQ(bare.m_strLocation, "LOC");
}

TEST(JobInfo, RecordRowIsFilledOnlyWhereItHasColumns)
{
    CJobInfo job;
    job.m_strRequesterName = "REQ";
    job.m_strLocation = "LOC";
    job.m_strLoadName = "LOAD";
    job.m_strReserveDeviceName = "RES";
    std::array<int, 28> anColumns = BuildPickingColumnMap(nullptr);
    job.FillRecordRow(anColumns); // no row: nothing happens
    // The job keeps this very object and not a copy, which is why the assertions below can look at
    // the result through pRow.
    auto* pRow = new CStringArray;
    pRow->m_aTexts.resize(20);
    job.SetRecordData(pRow);
    // Entry k of the map gives the row index for logical column k. The row has indexes 0 to 19, so
    // the requester at 18 and the location at 19 fit. A column of -1 or one past the end is
    // skipped, and the row is not made longer for it.
    anColumns[21] = -1;
    job.FillRecordRow(anColumns);
    EXPECT_EQ(pRow->m_aTexts[18], "REQ");
    EXPECT_EQ(pRow->m_aTexts[19], "LOC");
    EXPECT_EQ(pRow->m_aTexts.size(), 20u);
    // Moving logical column 18 to index 0 sends the requester name there, so the target depends on
    // the map and not on a fixed position.
    anColumns[18] = 0;
    anColumns[19] = -1;
    job.FillRecordRow(anColumns);
    EXPECT_EQ(pRow->m_aTexts[0], "REQ");

    // Copying a row text by text: none held makes one of the source's size; a longer one held
    // keeps its further columns.
    CJobInfo copying;
    CStringArray source;
    source.m_aTexts = {"A", "B"};
    copying.CopyRecordData(source);
    ASSERT_NE(copying.m_pRecordData, nullptr);
    EXPECT_EQ(copying.m_pRecordData->m_aTexts, (std::vector<std::string>{"A", "B"}));
    // The held row now has three texts and the source two: indexes 0 and 1 are overwritten and "z"
    // at index 2 stays.
    copying.m_pRecordData->m_aTexts = {"x", "y", "z"};
    copying.CopyRecordData(source);
    EXPECT_EQ(copying.m_pRecordData->m_aTexts, (std::vector<std::string>{"A", "B", "z"}));
}

TEST(JobInfo, ArchiveKeepsEverythingAndOlderVersionsTheirFields)
{
    CJobInfo job(nullptr, nullptr, "LOC", 3, 4, "GROUP");
    job.m_strTargetDeviceName[7] = "T8";
    job.m_strBatchID = "B";
    job.m_pPickingPattern = new CPickingPatternInfo;
    job.m_pPickingPattern->m_strPatternName = "PAT";
    // The argument is a temporary that is gone after this statement, so the job has to store a
    // copy of its own.
    job.AddRecordRowCopy(CStringArray());
    CObList picks;
    auto* pPick = new CPickingInfo;
    pPick->m_strShiwakeCode = "S";
    picks.AddTail(pPick);
    job.SetPickingInfoList(picks);
    // The originals are deleted before the job is written. The shiwake code "S" can only come back
    // below if SetPickingInfoList copied the objects and not just their pointers.
    DeleteObListObjects(picks);
    Bytes bytes;
    const auto pCopy = RoundTripRecord(job, &bytes);
    EXPECT_EQ(pCopy->m_strJobRequestGroup, "GROUP");
    EXPECT_EQ(pCopy->m_strTargetDeviceName[7], "T8");
    ASSERT_NE(pCopy->m_pPickingPattern, nullptr);
    EXPECT_EQ(pCopy->m_pPickingPattern->m_strPatternName, "PAT");
    ASSERT_NE(pCopy->m_pPickingInfoList, nullptr);
    EXPECT_EQ(static_cast<CPickingInfo*>(pCopy->m_pPickingInfoList->GetHead())->m_strShiwakeCode,
              "S");
    // Writing the copy again must give the same bytes. This covers the stored fields that have no
    // assertion of their own, since a value lost or changed in reading would alter the second
    // buffer.
    CArchive again;
    again.WriteObject(pCopy.get());
    EXPECT_EQ(again.GetBuffer(), bytes);

    const CJobInfo copied(job); // deep copies; the batch ID is not carried
    EXPECT_NE(copied.m_pPickingPattern, job.m_pPickingPattern);
    EXPECT_EQ(copied.m_strBatchID, "");

    // Version 1: seven fields and the load itself, of which only the name is kept.
    CTestElement load("OLDLOAD", 9);
    CArchive v1;
    v1 << std::int32_t(1) << std::string("R") << std::string("L") << std::int32_t(2)
       << std::string("N") << std::string("NOTE");
    v1.WriteCount(0);
    // A null object stands where the load would be. It still has to be written, because the
    // version 1 reader expects an object after the item count; the load name then stays empty.
    v1.WriteObject(nullptr);
    CArchive in(v1.GetBuffer());
    CJobInfo old;
    old.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(old.m_strRequesterName, "R");
    EXPECT_EQ(old.m_nJobKind, 2);
    EXPECT_EQ(old.m_strNote, "NOTE");
    EXPECT_EQ(old.m_strLoadName, "");
    EXPECT_EQ(old.m_nVersion, 15) << "the stored version is not kept";
    {
        CArchive withLoad;
        withLoad << std::int32_t(1) << std::string("R") << std::string("L") << std::int32_t(2)
                 << std::string("N") << std::string("NOTE");
        withLoad.WriteCount(0);
        // The same record with a real load. The job takes over the load's name and not the object,
        // so the object created in reading needs another owner.
        withLoad.WriteObject(&load);
        CArchive inLoad(withLoad.GetBuffer());
        CJobInfo fromLoad;
        fromLoad.Serialize(inLoad);
        EXPECT_EQ(inLoad.GetBytesLeft(), 0u);
        EXPECT_EQ(fromLoad.m_strLoadName, "OLDLOAD");
        // Objects that were claimed belong to the record that read them, and deleting them here
        // would free them twice. Those left unclaimed, such as the old load, are freed by this
        // loop.
        for (CObject* p : inLoad.GetLoadedObjects())
            if (!inLoad.IsClaimed(p))
                delete p;
    }

    // Below version 1 only the six first fields are stored: no load follows them.
    CArchive v0;
    v0 << std::int32_t(0) << std::string("R0") << std::string("L0") << std::int32_t(3)
       << std::string("N0") << std::string("NOTE0");
    v0.WriteCount(0);
    CArchive in0(v0.GetBuffer());
    CJobInfo older;
    older.Serialize(in0);
    // The buffer ends at the item count, so a reader that looked for a load here would run past
    // the end.
    EXPECT_EQ(in0.GetBytesLeft(), 0u);
    EXPECT_EQ(older.m_strLocation, "L0");
    EXPECT_EQ(older.m_nJobKind, 3);
    EXPECT_EQ(older.m_strNote, "NOTE0");

    const CJobInfo empty;
    const auto pEmpty = RoundTripRecord(empty);
    EXPECT_EQ(pEmpty->m_pRecordList, nullptr); // an empty row list reads back as none
    // A job that never had a picking list holds a null pointer, but after reading it holds an
    // empty list. Null and empty are therefore not kept apart by the archive, and for the row list
    // the outcome is the opposite one.
    EXPECT_NE(pEmpty->m_pPickingInfoList, nullptr);
}

namespace
{
// A picking pattern's stored form: modes 1 to 6, column positions 21 to 35, section i's five
// selectors i*10+1 to i*10+5, 20 data columns, the flag 1 and (from version 2) the second flag 1.
void WritePattern(CArchive& out, std::int32_t nVersion)
{
    // The values are chosen so that each number tells its position: the third selector of section
    // 4 is 4 * 10 + 3 = 43, and the last one of section 9 is 95.
    out << nVersion << std::string("PNAME") << std::string("PTEXT");
    for (std::int32_t n = 1; n <= 6; ++n)
        out << n;
    for (std::int32_t n = 21; n <= 35; ++n)
        out << n;
    for (std::int32_t i = 0; i < 10; ++i)
    {
        // Every section is stored with a version word of its own in front of its five selectors.
        out << std::int32_t(1);
        for (std::int32_t n = 1; n <= 5; ++n)
            out << i * 10 + n;
    }
    out << std::int32_t(20) << std::int32_t(1);
    if (nVersion >= 2)
        out << std::int32_t(1);
}
} // namespace

// A job request as a model file holds it (version 15, with a pattern of version 2) reads every
// field into its place; a pattern of version 1 has no second flag.
TEST(JobInfo, AStoredRequestReadsEachFieldIntoItsPlace)
{
    CPickingInfo pick;
    pick.m_strCaseID = "CASE";
    CStringArray row;
    row.m_aTexts = {"a", "b"};
    CStringArray listed;
    listed.m_aTexts = {"c"};
    CArchive out;
    // The archive holds no field names, so the order of these writes is the format itself. One
    // value more or less would shift everything that follows.
    out << std::int32_t(15) << std::string("REQ") << std::string("LOC") << std::int32_t(2)
        << std::string("LISTNO") << std::string("NOTE");
    out.WriteCount(0); // items
    out << std::string("LOAD") << std::string("RES") << std::string("TAG") << std::string("EXTRA")
        << std::int32_t(3);
    // The picking list is a count followed by its objects, while the row after it is a single
    // object without a count. The list of rows further down has a count again.
    out.WriteCount(1);
    out.WriteObject(&pick);
    out.WriteObject(&row);
    out << std::int32_t(7);
    out.WriteCount(1);
    out.WriteObject(&listed);
    // The eight target device names follow one another without a count, because their number is
    // fixed.
    for (int i = 1; i <= 8; ++i)
        out << "T" + std::to_string(i);
    out << std::string("GROUP") << std::string("BATCH") << std::int32_t(1);
    WritePattern(out, 2);
    out << std::int32_t(1) << std::string("PARENT") << std::string("BC") << std::string("SHIWAKE")
        << std::string("DEST");

    CArchive in(out.GetBuffer());
    CJobInfo job;
    job.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    // Joining the texts with a separator checks eight fields at once, and the differing values
    // make two swapped fields visible.
    EXPECT_EQ(job.m_strRequesterName + "/" + job.m_strLocation + "/" + job.m_strListNo + "/" +
                  job.m_strNote + "/" + job.m_strLoadName + "/" + job.m_strReserveDeviceName + "/" +
                  job.m_strTag + "/" + job.m_strExtraText,
              "REQ/LOC/LISTNO/NOTE/LOAD/RES/TAG/EXTRA");
    EXPECT_EQ(job.m_nJobKind, 2);
    EXPECT_EQ(job.m_nDetailType, 3);
    EXPECT_EQ(job.m_nQuantity, 7);
    ASSERT_NE(job.m_pPickingInfoList, nullptr);
    ASSERT_EQ(job.m_pPickingInfoList->GetCount(), 1u);
    EXPECT_EQ(static_cast<CPickingInfo*>(job.m_pPickingInfoList->GetHead())->m_strCaseID, "CASE");
    ASSERT_NE(job.m_pRecordData, nullptr);
    EXPECT_EQ(job.m_pRecordData->m_aTexts, row.m_aTexts);
    ASSERT_NE(job.m_pRecordList, nullptr);
    EXPECT_EQ(static_cast<CStringArray*>(job.m_pRecordList->GetHead())->m_aTexts, listed.m_aTexts);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(job.m_strTargetDeviceName[i], "T" + std::to_string(i + 1));
    EXPECT_EQ(job.m_strJobRequestGroup + "/" + job.m_strBatchID, "GROUP/BATCH");
    EXPECT_EQ(job.m_bHasRecordList, 1);
    EXPECT_EQ(job.m_strParentBarCode + "/" + job.m_strBarCode + "/" + job.m_strShiwakeCode + "/" +
                  job.m_strDestination,
              "PARENT/BC/SHIWAKE/DEST");

    ASSERT_NE(job.m_pPickingPattern, nullptr);
    const CPickingPatternInfo& pattern = *job.m_pPickingPattern;
    EXPECT_EQ(pattern.m_strPatternName + "/" + pattern.m_strPatternText, "PNAME/PTEXT");
    // Two values are packed into one comparison to check both ends of an array: modes 1 and 6 give
    // 1 * 10 + 6 = 16, and column positions 21 and 35 give 21 * 100 + 35 = 2135.
    EXPECT_EQ(pattern.m_nPatternMode[0] * 10 + pattern.m_nPatternMode[5], 16);
    EXPECT_EQ(pattern.m_nColumnPos[0] * 100 + pattern.m_nColumnPos[14], 2135);
    EXPECT_EQ(pattern.m_Sections[0].m_nPrimaryKey, 1);
    EXPECT_EQ(pattern.m_Sections[9].m_nStage4, 95);
    // The value 43 is the third selector of section 4, so m_nStage2 comes third in the stored
    // order, after the primary and secondary keys.
    EXPECT_EQ(pattern.m_Sections[4].m_nStage2, 43);
    EXPECT_EQ(pattern.m_nDataColumnCount, 20);
    EXPECT_EQ(pattern.m_bPatternFlag, 1);
    EXPECT_EQ(pattern.m_bPatternFlag2, 1);

    CArchive oldOut;
    WritePattern(oldOut, 1);
    CArchive oldIn(oldOut.GetBuffer());
    CPickingPatternInfo old;
    old.Serialize(oldIn);
    EXPECT_EQ(oldIn.GetBytesLeft(), 0u);
    EXPECT_EQ(old.m_bPatternFlag, 1);
    EXPECT_EQ(old.m_bPatternFlag2, 0);
    EXPECT_EQ(old.m_nDataColumnCount, 20);
}

TEST(PickingInfo, SetFieldsByNameAndOlderRecords)
{
    CPickingInfo values;
    values.m_strLocation = "LOC";
    values.m_strDestDevice = "DEV";
    values.m_nPickingTime = 8;
    // The field name decides what is copied: "ALL" and the empty name take both the location and
    // the device, "DEST_DEVICE" takes the device alone, and an unknown name changes nothing.
    struct
    {
        const char* pszField;
        bool bLocation, bDevice;
    } const aCases[] = {{"ALL", true, true},
                        {"", true, true},
                        {"DEST_DEVICE", false, true},
                        {"NOPE", false, false}};
    for (const auto& c : aCases)
    {
        CPickingInfo info;
        info.SetFields(c.pszField, values);
        EXPECT_EQ(info.m_strLocation == "LOC", c.bLocation) << c.pszField;
        EXPECT_EQ(info.m_strDestDevice == "DEV", c.bDevice) << c.pszField;
    }
    CArchive v1;
    // A version 1 line ends with the case ID. The destination bar code is filled in beforehand to
    // show that reading an old record leaves fields it does not store as they were, so reading
    // into a used object keeps its old values there.
    v1 << std::int32_t(1) << std::string("L") << std::string("P") << std::int32_t(1)
       << std::int32_t(2) << std::int32_t(3) << std::string("C");
    CArchive in(v1.GetBuffer());
    CPickingInfo old;
    old.m_strDestBarCode = "kept";
    old.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_EQ(old.m_strCaseID, "C");
    EXPECT_EQ(old.m_nOuterCount, 3);
    EXPECT_EQ(old.m_strDestBarCode, "kept");
}

TEST(PickingPattern, ColumnTableAndSectionSelectors)
{
    const CPickingPatternInfo pattern;
    // With the default pattern the table maps every logical column to itself, and the same table
    // is what the moved pattern is compared with.
    const auto table = BuildPickingColumnMap(&pattern);
    for (int k = 0; k < 28; ++k)
        EXPECT_EQ(table[static_cast<std::size_t>(k)], k);
    CPickingPatternInfo moved;
    // Positions in the pattern count from 1 and the table counts from 0, so position 20 becomes
    // index 19. The columns from 18 on lie behind the data columns: with 22 of them, column 18
    // lands at 22 and column 27 at 22 + 9 = 31.
    moved.m_nColumnPos[0] = 20; // logical column 0
    moved.m_nDataColumnCount = 22;
    const auto movedTable = BuildPickingColumnMap(&moved);
    EXPECT_EQ(movedTable[0], 19);
    EXPECT_EQ(movedTable[18], 22);
    EXPECT_EQ(movedTable[27], 31);

    // Selectors 1 to 6 lead to a column, and 3 and 4 also raise the flag. Selector 0, selector 7
    // and a third key give -1, which callers have to check before using it as an index.
    struct
    {
        int nSelector, nWhich, nColumn, nFlag;
    } const aCases[] = {{0, 1, -1, 0}, {7, 1, -1, 0}, {1, 1, 1, 0},  {2, 2, 5, 0}, {3, 1, 17, 1},
                        {4, 2, 18, 1}, {5, 1, 4, 0},  {6, 1, 15, 0}, {1, 3, -1, 0}};
    for (const auto& c : aCases)
    {
        CPickingPatternSectionInfo section;
        (c.nWhich == 2 ? section.m_nSecondaryKey : section.m_nPrimaryKey) = c.nSelector;
        // It starts at -1, a value no case expects, so the test also proves that SelectColumn sets
        // the flag when it finds no column.
        int nFlag = -1;
        EXPECT_EQ(section.SelectColumn(c.nWhich, pattern.m_nColumnPos, nFlag), c.nColumn)
            << c.nSelector;
        EXPECT_EQ(nFlag, c.nFlag) << c.nSelector;
    }
}

// The section, result and return records never look at their version word: whatever it says,
// the fields follow in their order (the result's second integer last).
TEST(PickingRecords, SectionResultAndReturnReadTheirFieldsWhateverTheirVersion)
{
    // Version 99 matters as much as 0: a later version number does not make these readers refuse
    // the record or skip fields.
    for (const std::int32_t nVersion : {1, 0, 2, 99})
    {
        SCOPED_TRACE(nVersion);
        CArchive sectionBytes;
        sectionBytes << nVersion;
        for (std::int32_t n = 1; n <= 5; ++n)
            sectionBytes << n;
        CArchive sectionIn(sectionBytes.GetBuffer());
        CPickingPatternSectionInfo section;
        section.Serialize(sectionIn);
        EXPECT_EQ(section.m_nPrimaryKey, 1);
        EXPECT_EQ(section.m_nStage4, 5);
        EXPECT_EQ(sectionIn.GetBytesLeft(), 0u);

        CArchive resultBytes;
        // The values show the stored order: integers 1, 3 and 4, then the third text, then integer
        // 2 at the very end. A reader taking them in number order would put 3 into the second
        // integer.
        resultBytes << nVersion << std::string("a") << std::string("b") << std::int32_t(1)
                    << std::int32_t(3) << std::int32_t(4) << std::string("c") << std::int32_t(2);
        CArchive resultIn(resultBytes.GetBuffer());
        CPickingResultInfo result;
        result.Serialize(resultIn);
        EXPECT_EQ(result.m_strText2, "b");
        EXPECT_EQ(result.m_nValue1, 1);
        EXPECT_EQ(result.m_nValue2, 2);
        EXPECT_EQ(result.m_nValue4, 4);
        EXPECT_EQ(result.m_strText3, "c");
        EXPECT_EQ(resultIn.GetBytesLeft(), 0u);

        CArchive returnBytes;
        returnBytes << nVersion << std::string("P") << std::string("D") << std::string("L")
                    << std::string("B") << std::int32_t(6) << std::int32_t(7);
        CArchive returnIn(returnBytes.GetBuffer());
        CPickingReturnInfo ret;
        ret.Serialize(returnIn);
        EXPECT_EQ(ret.m_strText1, "P");
        EXPECT_EQ(ret.m_strText4, "B");
        EXPECT_EQ(ret.m_nValue2, 7);
        EXPECT_EQ(returnIn.GetBytesLeft(), 0u);
    }
}

// Set takes a result's fields in its own order (text 1, text 2, integer 2, integer 1, ...) and
// the record stores them in the archive order; Get hands them back in Set's order, and Clear
// empties every one of them. The same for a return and for a picking line's basic fields.
TEST(PickingRecords, SetGetAndClearKeepEachFieldInItsPlace)
{
    CPickingResultInfo result;
    result.Set("a", "b", 2, 1, 3, 4, "c");
    CArchive expected;
    expected << std::int32_t(1) << std::string("a") << std::string("b") << std::int32_t(1)
             << std::int32_t(3) << std::int32_t(4) << std::string("c") << std::int32_t(2);
    // The buffer is compared with one written by hand, because a write and a read that were wrong
    // in the same way would still agree with each other.
    CArchive stored;
    result.Serialize(stored);
    EXPECT_EQ(stored.GetBuffer(), expected.GetBuffer());
    CArchive resultIn(stored.GetBuffer());
    CPickingResultInfo readResult;
    readResult.Serialize(resultIn);
    std::string t1, t2, t3;
    int n1 = 0, n2 = 0, n3 = 0, n4 = 0;
    // The variables are passed with n2 before n1, matching Set. All four are integers, so the
    // compiler would not notice if the two were exchanged.
    readResult.Get(t1, t2, n2, n1, n3, n4, t3);
    EXPECT_EQ(std::make_tuple(t1, t2, n2, n1, n3, n4, t3),
              std::make_tuple("a", "b", 2, 1, 3, 4, "c"));
    readResult.Clear();
    readResult.Get(t1, t2, n2, n1, n3, n4, t3);
    EXPECT_EQ(std::make_tuple(t1, t2, n2, n1, n3, n4, t3), std::make_tuple("", "", 0, 0, 0, 0, ""));

    // A return is set as device, location, bar code, product; it stores the product first.
    CPickingReturnInfo ret;
    // All four texts have the same type and the stored order differs from the order of the
    // arguments, so only distinct letters show that each one reaches its place.
    ret.Set("D", "L", "B", "P", 6, 7);
    CArchive returnExpected;
    returnExpected << std::int32_t(1) << std::string("P") << std::string("D") << std::string("L")
                   << std::string("B") << std::int32_t(6) << std::int32_t(7);
    CArchive returnStored;
    ret.Serialize(returnStored);
    EXPECT_EQ(returnStored.GetBuffer(), returnExpected.GetBuffer());
    std::string d, l, b, p;
    int nPieces = 0, nExcess = 0;
    ret.Get(d, l, b, p, nPieces, nExcess);
    EXPECT_EQ(std::make_tuple(d, l, b, p, nPieces, nExcess),
              std::make_tuple("D", "L", "B", "P", 6, 7));
    ret.Clear();
    ret.Get(d, l, b, p, nPieces, nExcess);
    EXPECT_EQ(std::make_tuple(d, l, b, p, nPieces, nExcess), std::make_tuple("", "", "", "", 0, 0));

    CPickingInfo line;
    line.m_strDestDevice = "DEV";
    line.m_strShiwakeCode = "S";
    // The device and the shiwake code are set before SetBasic, and GetAll still returns them:
    // SetBasic replaces the six basic fields and leaves the others alone. The time starts at -1
    // outside, so the 0 has to come from the record.
    line.SetBasic("01-02-03", "P1", 5, 9, 2, "C1");
    std::string loc, prod, caseId, destBar, destDev, destLoc, k1, k2, k3, shiwake;
    int nPick = 0, nStock = 0, nOuter = 0, nTime = -1;
    line.GetAll(loc, prod, nPick, nStock, nOuter, caseId, destBar, destDev, destLoc, nTime, k1, k2,
                k3, shiwake);
    EXPECT_EQ(std::make_tuple(loc, prod, nPick, nStock, nOuter, caseId),
              std::make_tuple("01-02-03", "P1", 5, 9, 2, "C1"));
    EXPECT_EQ(std::make_tuple(destDev, shiwake, nTime), std::make_tuple("DEV", "S", 0));
    // Clear goes further than SetBasic and empties the destination device as well.
    line.Clear();
    line.GetBasic(loc, prod, nPick, nStock, nOuter, caseId);
    EXPECT_EQ(std::make_tuple(loc, prod, nPick, nStock, nOuter, caseId),
              std::make_tuple("", "", 0, 0, 0, ""));
    EXPECT_EQ(line.m_strDestDevice, "");
}

// A picking data line keeps texts 1 to 13 in its record; 14 and 15 come back empty.
TEST(HikiDataListEntry, TheRecordKeepsTheFirstThirteenTexts)
{
    // Registration comes before the read, since the archive has to create an object from the class
    // named in its data.
    RegisterPickingRecordClasses(CRuntimeRegistry::Global());
    CHikiDataListEntry entry;
    for (std::size_t i = 0; i < entry.m_aTexts.size(); ++i)
        entry.m_aTexts[i] = "t" + std::to_string(i + 1);
    CArchive out;
    out.WriteObject(&entry);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(RUNTIME_CLASS(CHikiDataListEntry)));
    const auto& read = static_cast<CHikiDataListEntry&>(*pCopy);
    for (std::size_t i = 0; i < 13; ++i)
        EXPECT_EQ(read.m_aTexts[i], "t" + std::to_string(i + 1));
    EXPECT_EQ(read.m_aTexts[13], "");
    EXPECT_EQ(read.m_aTexts[14], "");
    EXPECT_EQ(in.GetBytesLeft(), 0u);
}

// A list of picking data is a count and its objects; it owns what it read, and a damaged file
// that names one object twice is refused.
TEST(HikiKepnInfo, AnEmptyListIsACountOfZeroAndTheListOwnsItsObjects)
{
    RegisterPickingRecordClasses(CRuntimeRegistry::Global());
    CHikiKepnInfo empty;
    CArchive plain;
    // The buffers are equal only if the list writes its count and nothing else, so unlike the
    // other picking records it has no version word in front.
    empty.Serialize(plain);
    CArchive count;
    count.WriteCount(0);
    EXPECT_EQ(plain.GetBuffer(), count.GetBuffer());

    CHikiKepnInfo info;
    for (const char* psz : {"A", "B"})
    {
        auto* p = new CHikiDataListEntry;
        p->m_aTexts[0] = psz;
        info.m_List.AddTail(p);
    }
    CArchive out;
    out.WriteObject(&info);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pCopy(in.ReadObject(RUNTIME_CLASS(CHikiKepnInfo)));
    const auto& read = static_cast<CHikiKepnInfo&>(*pCopy);
    ASSERT_EQ(read.m_List.GetCount(), 2u);
    EXPECT_EQ(static_cast<CHikiDataListEntry*>(read.m_List.GetAt(1))->m_aTexts[0], "B");
    // Reading the list claims its entries in the archive. Cleanup code that frees unclaimed
    // objects therefore leaves them to the list.
    EXPECT_TRUE(in.IsClaimed(read.m_List.GetAt(0)));

    // The same entry twice in one list.
    CHikiKepnInfo twice;
    auto* pEntry = new CHikiDataListEntry;
    twice.m_List.AddTail(pEntry);
    twice.m_List.AddTail(pEntry);
    CArchive outTwice;
    outTwice.WriteObject(&twice);
    // The list owns its entries and holds this one twice, so it is emptied before the entry is
    // deleted once by hand. Left in place, the pointers would be deleted again with the list.
    twice.m_List.RemoveAll();
    delete pEntry;
    CArchive inTwice(outTwice.GetBuffer());
    EXPECT_THROW(inTwice.ReadObject(RUNTIME_CLASS(CHikiKepnInfo)), CArchiveException);
    // The exception leaves the half-read list without an owner. Only that list is deleted here; an
    // entry must not be deleted as well, or it would be freed twice.
    for (CObject* p : inTwice.GetLoadedObjects())
        if (!inTwice.IsClaimed(p) && p->IsKindOf(RUNTIME_CLASS(CHikiKepnInfo)))
            delete p; // its list holds the entry it claimed
}

// A job manager that forwards or splits a request hands on a copy: every text, number and list
// of the request travels with it, the rows and the pattern as copies of their own. The batch ID,
// the attached items and the has-list flag start afresh in the copy.
TEST(JobInfo, ACopyCarriesTheRequestButNotItsBatchItemsOrListFlag)
{
    // Nearly every field gets a value of its own, so a field that the copy constructor forgets or
    // mixes up shows in the comparisons. A field added to the record belongs here too.
    CJobInfo job(nullptr, nullptr, "LOC", 3, 9, "GROUP");
    job.m_strTag = "TAG";
    job.m_strRequesterName = "REQ";
    job.m_nWorkValue = 4;
    job.m_strListNo = "LISTNO";
    job.m_strNote = "NOTE";
    job.m_strLoadName = "LOAD";
    job.m_strReserveDeviceName = "RES";
    job.m_strExtraText = "EXTRA";
    job.m_nDetailType = 2;
    job.m_nQuantity = 6;
    for (int i = 0; i < 8; ++i)
        job.m_strTargetDeviceName[i] = "T" + std::to_string(i + 1);
    job.m_strParentBarCode = "PARENT";
    job.m_strBarCode = "BC";
    job.m_strDestination = "DEST";
    job.m_strShiwakeCode = "SHIWAKE";
    job.m_strBatchID = "BATCH";
    job.m_bHasRecordList = 1;
    job.m_listItems.AddTail(new CStringArray);
    auto* pRow = new CStringArray;
    pRow->m_aTexts = {"a", "b"};
    job.SetRecordData(pRow);
    CStringArray listed;
    listed.m_aTexts = {"c"};
    job.AddRecordRowCopy(listed);
    job.m_pPickingPattern = new CPickingPatternInfo;
    job.m_pPickingPattern->m_strPatternName = "PAT";

    const CJobInfo copy(job);
    EXPECT_EQ(copy.m_strTag + "/" + copy.m_strRequesterName + "/" + copy.m_strLocation + "/" +
                  copy.m_strListNo + "/" + copy.m_strNote + "/" + copy.m_strLoadName + "/" +
                  copy.m_strReserveDeviceName + "/" + copy.m_strExtraText + "/" +
                  copy.m_strJobRequestGroup,
              "TAG/REQ/LOC/LISTNO/NOTE/LOAD/RES/EXTRA/GROUP");
    EXPECT_EQ(std::tuple(copy.m_nJobKind, copy.m_nPriority, copy.m_nWorkValue, copy.m_nDetailType,
                         copy.m_nQuantity),
              std::tuple(3, 9, 4, 2, 6));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(copy.m_strTargetDeviceName[i], "T" + std::to_string(i + 1));
    EXPECT_EQ(copy.m_strParentBarCode + "/" + copy.m_strBarCode + "/" + copy.m_strDestination +
                  "/" + copy.m_strShiwakeCode,
              "PARENT/BC/DEST/SHIWAKE");
    ASSERT_NE(copy.m_pRecordData, nullptr);
    // Different pointers with equal texts prove a copy of the row. With a shared row, both jobs
    // would hold and later release the same object.
    EXPECT_NE(copy.m_pRecordData, job.m_pRecordData);
    EXPECT_EQ(copy.m_pRecordData->m_aTexts, pRow->m_aTexts);
    ASSERT_NE(copy.m_pRecordList, nullptr);
    ASSERT_EQ(copy.m_pRecordList->GetCount(), 1u);
    EXPECT_NE(copy.m_pRecordList->GetHead(), job.m_pRecordList->GetHead());
    EXPECT_EQ(static_cast<CStringArray*>(copy.m_pRecordList->GetHead())->m_aTexts, listed.m_aTexts);
    ASSERT_NE(copy.m_pPickingPattern, nullptr);
    EXPECT_EQ(copy.m_pPickingPattern->m_strPatternName, "PAT");
    // A missing picking list stays null in a copy, whereas a job read from an archive gets an
    // empty list, so code that takes jobs from both sources has to handle the two.
    EXPECT_EQ(copy.m_pPickingInfoList, nullptr) << "none in the source, none in the copy";
    EXPECT_EQ(copy.m_strBatchID, "");
    EXPECT_TRUE(copy.m_listItems.IsEmpty());
    EXPECT_EQ(copy.m_bHasRecordList, 0);
}
