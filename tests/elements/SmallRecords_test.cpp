/*
 * Pins the byte layout of small model records by writing objects to an in-memory CArchive, reading
 * the bytes back and comparing fields or whole buffers. Write-then-read steps, mostly through
 * RoundTrip, show that reader and writer agree. Buffers laid out or patched by hand fix the format
 * itself, since equal mistakes on both sides would cancel out in a round trip. Version words are
 * changed on purpose: several records must read the same fields under a foreign version, while the
 * dummy box has a shorter version-1 form. SmallRecordsTest is a bare alias of the gtest fixture,
 * so the tests share no fixture state.
 */
#include "elements/DeviceParm.h"
#include "elements/DummyBox.h"
#include "elements/TEVRADeviceInfo.h"
#include "platform/Archive.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
using SmallRecordsTest = ::testing::Test;

// The copy starts as a default-constructed T, so a field that Serialize skips shows its
// constructor value afterwards; a check therefore proves something only for values that differ
// from the default. The caller owns the returned object. Pass pBytes to keep the written record
// for offset checks or patching.
template <class T> T* RoundTrip(T& object, std::vector<std::uint8_t>* pBytes = nullptr)
{
    CArchive out;
    object.Serialize(out);
    if (pBytes != nullptr)
        *pBytes = out.GetBuffer();
    CArchive in(out.GetBuffer());
    auto* p = new T;
    p->Serialize(in);
    // Bytes left over mean the reader took less than the writer produced. This has to stay an
    // EXPECT: gtest's ASSERT macros return without a value, which does not compile in a function
    // returning T*.
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    return p;
}
} // namespace

TEST_F(SmallRecordsTest, StockParameterRecordIsFiftyTwoBytesInOrder)
{
    CStockParm parm;
    for (int i = 0; i < 8; ++i)
        parm.m_nValues[i] = 10 + i;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<CStockParm> p(RoundTrip(parm, &bytes));
    // Four words of base part (version, kind, two device values) make 16 bytes; the stock part
    // adds its own version and eight values, 36 bytes more.
    EXPECT_EQ(bytes.size(), 52u);
    // The test never sets the kind; 2 is what a CStockParm has from construction.
    EXPECT_EQ(p->m_nKind, 2);
    EXPECT_EQ(p->m_nValues[7], 17);

    // Other stored versions of the base part (byte 0) and of the stock part (byte 16) read the
    // same fields, and the record is written with version 1 again.
    for (const auto& [nBase, nOwn] : {std::pair{0, 1}, std::pair{3, 1}, std::pair{1, 7}})
    {
        std::vector<std::uint8_t> other = bytes;
        // Checks the offsets before patching them. The low byte of a version word comes first, so
        // replacing this one byte turns version 1 into any other small number.
        ASSERT_EQ(other[0], 1u);
        ASSERT_EQ(other[16], 1u);
        other[0] = static_cast<std::uint8_t>(nBase);
        other[16] = static_cast<std::uint8_t>(nOwn);
        CArchive in(other);
        CStockParm read;
        ASSERT_NO_THROW(read.Serialize(in)) << nBase << " " << nOwn;
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(read.m_nKind, 2);
        EXPECT_EQ(read.m_nValues[7], 17);
        // Comparing the whole buffer with the untouched record shows that the foreign version
        // number is not carried through a load and save.
        CArchive out;
        read.Serialize(out);
        EXPECT_EQ(out.GetBuffer(), bytes);
    }
}

TEST_F(SmallRecordsTest, DefaultDeviceTableKeepsRowsAndColumns)
{
    CDefaultDevice device;
    // Each cell gets its own number, row times ten plus column, so a transposed or shifted table
    // cannot pass.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 3; ++c)
            device.m_nTable[r][c] = r * 10 + c;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<CDefaultDevice> p(RoundTrip(device, &bytes));
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(p->m_nTable[r][c], r * 10 + c);
    // On disk column by column: the second table value is row 2 of column 1.
    const std::size_t nTable = 4 + 3 + 16 * 4;
    // The table starts at byte 71: version word, three empty texts of one length byte each,
    // sixteen values. Byte 75 is the low byte of the second entry, m_nTable[1][0] = 10; a
    // row-by-row layout would have m_nTable[0][1] = 1 here.
    EXPECT_EQ(bytes[nTable + 4], 10);
}

TEST_F(SmallRecordsTest, EmptyDefaultDeviceListKeepsTenEmptySlots)
{
    CDefaultDevicesList list;
    CArchive out;
    // WriteObject stores the class along with the data, unlike a direct Serialize call, so
    // ReadObject can create the list itself and check it against the requested class.
    out.WriteObject(&list);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CDefaultDevicesList> p(
        static_cast<CDefaultDevicesList*>(in.ReadObject(RUNTIME_CLASS(CDefaultDevicesList))));
    for (CDefaultDevice* pSlot : p->m_pDevices)
        EXPECT_EQ(pSlot, nullptr);
}

TEST_F(SmallRecordsTest, DefaultDeviceListWithDamagedSlotIsRefused)
{
    // The list's record up to its slots, then slot 1 an area record (or nothing) and nine nulls.
    const auto ListBytes = [](bool bAreaInFirstSlot)
    {
        // Written by hand because the slots of a real list are CDefaultDevice pointers and could
        // not hold the area record.
        CArchive bytes;
        bytes << std::int32_t{1};
        for (int i = 0; i < 6; ++i)
            bytes << std::string();
        bytes << 0.0 << 0.0 << 0.0 << std::int32_t{0} << std::int32_t{0};
        CAreaDevice area;
        bytes.WriteObject(bAreaInFirstSlot ? &area : nullptr);
        for (int nSlot = 1; nSlot < 10; ++nSlot)
            bytes.WriteObject(nullptr);
        return bytes.GetBuffer();
    };
    std::vector<std::uint8_t> unregistered = ListBytes(true);
    const std::string strName = "CAreaDevice";
    const auto itName =
        std::search(unregistered.begin(), unregistered.end(), strName.begin(), strName.end());
    ASSERT_NE(itName, unregistered.end());
    // Changing the last letter keeps the name's length, so the record still parses up to the class
    // lookup, which then finds no class named CAreaDevicX.
    itName[strName.size() - 1] = 'X';
    std::vector<std::uint8_t> cut = ListBytes(false);
    // Takes one byte off the tenth slot's null entry, so the slots before it still read normally
    // and the end is hit in the last one.
    cut.pop_back();
    const struct
    {
        const char* pszCase;
        std::vector<std::uint8_t> bytes;
        int nCause;
    } cases[] = {
        {"slot of another class", ListBytes(true), CArchiveException::badClass},
        {"class not registered", unregistered, CArchiveException::badClass},
        {"file ends inside the record", cut, CArchiveException::endOfFile},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        CArchive in(c.bytes);
        // If Serialize returned without throwing, this value would remain and fail the comparison
        // with the expected cause.
        int nCause = CArchiveException::none;
        {
            // The inner block ends the list's life before the objects the archive loaded are
            // deleted below.
            CDefaultDevicesList read;
            try
            {
                read.Serialize(in);
            }
            catch (const CArchiveException& e)
            {
                nCause = e.m_cause;
            }
            // After a refused read no slot may point to an object, not even to one that loaded
            // before the failure.
            for (CDefaultDevice* pSlot : read.m_pDevices)
                EXPECT_EQ(pSlot, nullptr);
        }
        EXPECT_EQ(nCause, c.nCause);
        // No slot holds the objects created before the exception, so they are reached through the
        // archive's own list and freed here.
        for (CObject* p : in.GetLoadedObjects())
            delete p;
    }
}

TEST_F(SmallRecordsTest, DeviceInformationKeepsTextEightInItsOwnField)
{
    CTEVRADeviceInfo info;
    // The number in each text is its index plus one, so m_strInfo[7] holds "text 8".
    for (int i = 0; i < 8; ++i)
        info.m_strInfo[i] = "text " + std::to_string(i + 1);
    for (int i = 0; i < 24; ++i)
        info.m_nInfo[i] = i + 1;
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<CTEVRADeviceInfo> p(RoundTrip(info, &bytes));
    EXPECT_EQ(p->m_strInfo[6], "text 7");
    EXPECT_EQ(p->m_strInfo[7], "text 8");
    EXPECT_EQ(p->m_nInfo[23], 24);
    // Text 8 is the record's last item.
    EXPECT_EQ(std::string(bytes.end() - 6, bytes.end()), "text 8");

    // A record stored with another version reads the same fields, and writes version 1 again.
    for (const std::uint8_t nStored : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{9}})
    {
        std::vector<std::uint8_t> other = bytes;
        ASSERT_EQ(other[0], 1u);
        other[0] = nStored;
        // Only the version byte differs from the good record, so a reader that chose its fields by
        // version would show up as a throw, leftover bytes or wrong values.
        CArchive in(other);
        CTEVRADeviceInfo read;
        ASSERT_NO_THROW(read.Serialize(in)) << int(nStored);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(read.m_strInfo[7], "text 8");
        EXPECT_EQ(read.m_nInfo[23], 24);
        CArchive out;
        read.Serialize(out);
        EXPECT_EQ(out.GetBuffer(), bytes) << int(nStored);
    }
}

TEST_F(SmallRecordsTest, DummyBoxOfVersionOneHasNoSecondCountOrKind)
{
    CDummyBox box;
    box.m_nVersion = 1;
    box.SetCount(4);
    CArchive out;
    out.WriteObject(&box);
    // A version-1 record stops after the count: cut what the current writer adds.
    std::vector<std::uint8_t> bytes = out.GetBuffer();
    // Eight bytes are two 32-bit numbers, the second count and the kind. A reader that ignored
    // version 1 and went on after the count would run out of data here.
    bytes.resize(bytes.size() - 8);
    CArchive in(bytes);
    std::unique_ptr<CDummyBox> p(static_cast<CDummyBox*>(in.ReadObject(RUNTIME_CLASS(CDummyBox))));
    EXPECT_EQ(p->GetCount(), 4);
    EXPECT_EQ(p->GetCount2(), 0);
    EXPECT_EQ(p->GetKind(), 0);

    // A box of today ends its record with its version 2, the count, the second count and the
    // kind.
    CDummyBox current;
    current.SetCount(4);
    current.SetCount2(5);
    current.SetKind(6);
    CArchive written;
    current.Serialize(written);
    const std::vector<std::uint8_t> record = written.GetBuffer();
    // Guards the iterator arithmetic below, which would step before the start of a shorter record.
    ASSERT_GE(record.size(), 16u);
    CArchive tail(std::vector<std::uint8_t>(record.end() - 16, record.end()));
    // Reading only the last four words leaves the check independent of how long the inherited part
    // of the record is.
    std::int32_t aTail[4];
    for (std::int32_t& n : aTail)
        tail >> n;
    EXPECT_EQ((std::vector<std::int32_t>(aTail, aTail + 4)),
              (std::vector<std::int32_t>{2, 4, 5, 6}));
}

TEST_F(SmallRecordsTest, PlaceholderKeepsShapeAndLosesFreeTexts)
{
    CGLDummyElement dummy;
    dummy.SetPositionX(1.0f);
    dummy.SetRotationZ(90.0f);
    dummy.SetLength(2.0f);
    dummy.SetColor(0.1f, 0.2f, 0.3f);
    dummy.SetVisible(0);
    dummy.SetName("PH");
    dummy.SetText15("lost");
    std::vector<std::uint8_t> bytes;
    std::unique_ptr<CGLDummyElement> p(RoundTrip(dummy, &bytes));
    // The stored version is not compared with the class's: another one reads the same fields.
    {
        // Patches the record RoundTrip has already read, so p is unaffected.
        ASSERT_EQ(bytes[0], 1u);
        bytes[0] = 5;
        CArchive in(bytes);
        CGLDummyElement other;
        ASSERT_NO_THROW(other.Serialize(in));
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(other.GetText14(), "PH");
        EXPECT_FLOAT_EQ(other.GetLength(), 2.0f);
    }
    float rgb[3];
    p->GetColor(rgb);
    EXPECT_FLOAT_EQ(rgb[2], 0.3f);
    EXPECT_FLOAT_EQ(p->GetLength(), 2.0f);
    EXPECT_EQ(p->GetVisible(), 0);
    // The record stores the name, and reading puts it into text 14; text 15 is not stored, so
    // "lost" comes back empty.
    EXPECT_EQ(p->GetText14(), "PH");
    EXPECT_EQ(p->GetText15(), "");

    CGLDummyElement target;
    // Copying differs from loading: the length is carried over, but text 14 is "UNKNOWN" and not
    // the name "PH".
    dummy.CopyTo(&target);
    EXPECT_EQ(target.GetText14(), "UNKNOWN");
    EXPECT_FLOAT_EQ(target.GetLength(), 2.0f);
}

// The placeholder's record in file order: version, visibility, name, red, blue, green, height,
// length, width, then each axis's position followed by its rotation (X, height, Y). Stored
// models and the customer records built on it are read by this layout.
TEST_F(SmallRecordsTest, PlaceholderRecordIsWrittenAndReadInItsFileOrder)
{
    CArchive layout;
    layout << std::int32_t(1) << std::int32_t(0) << std::string("PH");
    for (float f : {0.1f, 0.3f, 0.2f, 4.0f, 2.0f, 3.0f, 5.0f, 10.0f, 6.0f, 20.0f, 7.0f, 30.0f})
        layout << f;

    // The twelve numbers are all different, so two swapped fields would change the bytes. Blue
    // precedes green in the record, although SetColor takes red, green, blue.
    CGLDummyElement dummy;
    dummy.SetVisible(0);
    dummy.SetName("PH");
    dummy.SetColor(0.1f, 0.2f, 0.3f);
    dummy.SetLength(2.0f);
    dummy.SetWidth(3.0f);
    dummy.SetHeight(4.0f);
    dummy.SetPositionX(5.0f);
    dummy.SetPositionZ(6.0f);
    dummy.SetPositionY(7.0f);
    dummy.SetRotationX(10.0f);
    dummy.SetRotationZ(20.0f);
    dummy.SetRotationY(30.0f);
    CArchive out;
    dummy.Serialize(out);
    EXPECT_EQ(out.GetBuffer(), layout.GetBuffer());

    CArchive in(layout.GetBuffer());
    CGLDummyElement read;
    read.Serialize(in);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    // Both arrays are ordered X, height, Y, so the middle element is the Z value: position 6 and
    // rotation 20.
    float rgb[3], position[3], rotation[3];
    read.GetColor(rgb);
    read.GetPosition(position);
    read.GetRotation(rotation);
    EXPECT_EQ(read.GetVisible(), 0);
    EXPECT_EQ(read.GetText14(), "PH");
    // Exact comparison is right for these floats, as they are stored and loaded without any
    // conversion.
    EXPECT_EQ((std::vector<float>(rgb, rgb + 3)), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ((std::vector<float>{read.GetLength(), read.GetWidth(), read.GetHeight()}),
              (std::vector<float>{2.0f, 3.0f, 4.0f}));
    EXPECT_EQ((std::vector<float>(position, position + 3)), (std::vector<float>{5.0f, 6.0f, 7.0f}));
    EXPECT_EQ((std::vector<float>(rotation, rotation + 3)),
              (std::vector<float>{10.0f, 20.0f, 30.0f}));
}

// The conveyor and area records, and a default-device list whose third slot holds a device with
// one entry, read from bytes laid out field by field in file order with version words other than
// 1; each record reads every field whatever its version and is written back with version 1.
TEST_F(SmallRecordsTest, RecordsOfAnyStoredVersionReadInFileOrderAndWriteVersionOne)
{
    // Taking std::int32_t fixes the width of each number at four bytes, which the hand-made
    // layouts depend on.
    const auto Ints = [](CArchive& ar, std::initializer_list<std::int32_t> values)
    {
        for (const std::int32_t n : values)
            ar << n;
    };
    for (const std::int32_t nStored : {0, 2, 9})
    {
        SCOPED_TRACE(nStored);
        {
            CArchive bytes;
            // Ten words: base version, kind 1, two device values, then the conveyor part's own
            // version and its five values. Both versions are foreign, and both must come back as 1
            // in the expected bytes.
            Ints(bytes, {nStored, 1, 71, 72, nStored, 11, 12, 13, 14, 15});
            CArchive in(bytes.GetBuffer());
            CConveyerParm read;
            ASSERT_NO_THROW(read.Serialize(in));
            EXPECT_EQ(in.GetBytesLeft(), 0u);
            EXPECT_EQ(read.m_nKind, 1);
            EXPECT_EQ(read.m_nDeviceValue1, 71);
            EXPECT_EQ(read.m_nDeviceValue2, 72);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(read.m_nValues[i], 11 + i);
            CArchive out;
            read.Serialize(out);
            CArchive expected;
            Ints(expected, {1, 1, 71, 72, 1, 11, 12, 13, 14, 15});
            EXPECT_EQ(out.GetBuffer(), expected.GetBuffer());
        }
        {
            CArchive bytes;
            bytes << nStored << std::string("AREA-1");
            Ints(bytes, {21, 22});
            CArchive in(bytes.GetBuffer());
            CAreaDevice read;
            ASSERT_NO_THROW(read.Serialize(in));
            EXPECT_EQ(in.GetBytesLeft(), 0u);
            EXPECT_EQ(read.m_strName, "AREA-1");
            EXPECT_EQ(read.m_nValue1, 21);
            EXPECT_EQ(read.m_nValue2, 22);
            CArchive out;
            read.Serialize(out);
            CArchive expected;
            expected << std::int32_t{1} << std::string("AREA-1");
            Ints(expected, {21, 22});
            EXPECT_EQ(out.GetBuffer(), expected.GetBuffer());
        }
        {
            // The list's bytes with its own version word and that of the device in slot 3.
            const auto ListBytes = [&Ints](std::int32_t nVersion)
            {
                // The entry keeps its default version; only the list and the device take nVersion.
                CAreaDevice entry;
                entry.m_strName = "ENTRY";
                CDefaultDevice device;
                device.m_nVersion = nVersion;
                device.m_strText[2] = "third";
                device.m_nValues[15] = 16;
                device.m_EntryList.AddTail(&entry);
                CArchive bytes;
                bytes << nVersion;
                for (int i = 1; i <= 6; ++i)
                    bytes << "list " + std::to_string(i);
                bytes << 1.5 << 2.5 << 3.5;
                Ints(bytes, {41, 42});
                // Index 2 is the third slot; the others are written as null and must still be null
                // after reading.
                for (int nSlot = 0; nSlot < 10; ++nSlot)
                    bytes.WriteObject(nSlot == 2 ? &device : nullptr);
                device.m_EntryList.RemoveAll(); // the entry is this test's own
                return bytes.GetBuffer();
            };
            CArchive in(ListBytes(nStored));
            CDefaultDevicesList read;
            ASSERT_NO_THROW(read.Serialize(in));
            EXPECT_EQ(in.GetBytesLeft(), 0u);
            EXPECT_EQ(read.m_strText[0], "list 1");
            EXPECT_EQ(read.m_strText[5], "list 6");
            EXPECT_EQ(read.m_dValueA, 1.5);
            EXPECT_EQ(read.m_dValueC, 3.5);
            EXPECT_EQ(read.m_nValueD, 41);
            EXPECT_EQ(read.m_nValueE, 42);
            for (int nSlot = 0; nSlot < 10; ++nSlot)
                EXPECT_EQ(read.m_pDevices[nSlot] != nullptr, nSlot == 2) << nSlot;
            ASSERT_NE(read.m_pDevices[2], nullptr);
            EXPECT_EQ(read.m_pDevices[2]->m_strText[2], "third");
            EXPECT_EQ(read.m_pDevices[2]->m_nValues[15], 16);
            ASSERT_EQ(read.m_pDevices[2]->m_EntryList.GetCount(), 1u);
            // The list hands out a general object pointer, so the cast also proves that the entry
            // was recreated with its stored class.
            auto* pEntry = dynamic_cast<CAreaDevice*>(read.m_pDevices[2]->m_EntryList.GetAt(0));
            ASSERT_NE(pEntry, nullptr);
            EXPECT_EQ(pEntry->m_strName, "ENTRY");
            CArchive out;
            read.Serialize(out);
            EXPECT_EQ(out.GetBuffer(), ListBytes(1)); // both version words 1 again
        }
    }
}
