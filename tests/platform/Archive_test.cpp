/*
 * Tests store values, texts, containers and object graphs through a CArchive and compare the
 * buffer with hand-written bytes, or feed hand-written bytes to a loading archive and check what
 * comes out or which cause it throws. The small item classes near the top give ReadObject
 * something to create; they must be in the global registry first, because a stored class is looked
 * up by name. ReadObject creates objects that the archive only lists, so a guard declared after
 * the archive deletes them, also when a load throws. The map and registry tests at the end of
 * their groups need no archive and stand outside the fixture.
 */
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "platform/ObList.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// A small record: an int, a text and a reference to another item (possibly itself).
class CArchiveItem : public CObject
{
    DECLARE_SERIAL(CArchiveItem)
public:
    // One method serves both directions, so the two branches must name the same fields in the same
    // order. The bytes hold no field names; a swap in one branch would read the text's length out
    // of the integer.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
        {
            ar << m_nValue << m_strName;
            // The object has its index before its record is written, so an item that points to
            // itself writes a two-byte back-reference here instead of recursing for ever.
            ar.WriteObject(m_pNext);
        }
        else
        {
            ar >> m_nValue >> m_strName;
            // Passing the class makes ReadObject throw badClass for an object of another kind,
            // which is what makes the static_cast valid. A stored null reference comes back as
            // nullptr.
            m_pNext = static_cast<CArchiveItem*>(ar.ReadObject(RUNTIME_CLASS(CArchiveItem)));
        }
    }

    std::int32_t m_nValue = 0;
    std::string m_strName;
    // Not owned: no destructor deletes it. Items may share a target or form a cycle, so deleting
    // through this pointer would free an object twice.
    CArchiveItem* m_pNext = nullptr;
};
// Schema 2 without the versionable flag is a fixed schema: a stored record must carry exactly 2.
// The hand-written class tags below spell it 0x02, 0x00, so changing the number here breaks them.
IMPLEMENT_SERIAL(CArchiveItem, CObject, 2)

// A versionable class: it records the schema it was read with.
class CVersionedItem : public CObject
{
    DECLARE_SERIAL(CVersionedItem)
public:
    // Storing writes nothing, so a CVersionedItem takes up only its tag in the file. The tests of
    // tag bytes rely on that.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading())
        {
            m_nSchemaRead = ar.GetObjectSchema();
            // The first call uses the schema up, so this second one gets 0xFFFFFFFF. Keeping both
            // results lets a test see the difference after the load.
            m_nSchemaAgain = ar.GetObjectSchema();
        }
    }
    unsigned int m_nSchemaRead = 0;
    unsigned int m_nSchemaAgain = 0;
};
// The flag is only a marker beside the number: GetStoredSchema gives 3, and 3 is the word written
// to the file.
IMPLEMENT_SERIAL(CVersionedItem, CObject, VERSIONABLE_SCHEMA | 3)

// Known by class only: it cannot be created by name.
class CAbstractItem : public CObject
{
    DECLARE_DYNAMIC(CAbstractItem)
};
IMPLEMENT_DYNAMIC(CAbstractItem, CObject)

// Deletes every object an archive created, whatever happened to the load.
struct CLoadedObjects
{
    // Held by reference, so the guard must be declared after its archive. Locals are destroyed in
    // reverse order, and the archive's list has to exist still when the destructor walks it.
    const CArchive& ar;
    ~CLoadedObjects()
    {
        // The archive lists an object once however many references lead to it, so shared and
        // cyclic objects are deleted once. Pointers that a test read from the archive dangle after
        // this.
        for (CObject* pObject : ar.GetLoadedObjects())
            delete pObject;
    }
};

// Makes the classes known before the first archive test runs; it keeps no state of its own between
// tests.
class ArchiveTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite. ReadObject finds the class of a new object by its stored
    // name, and a name that is not registered ends in badClass.
    static void SetUpTestSuite()
    {
        CRuntimeRegistry& reg = CRuntimeRegistry::Global();
        RegisterPlatformClasses(reg);
        reg.Add<CArchiveItem>();
        reg.Add<CVersionedItem>();
        reg.Add<CAbstractItem>();
    }
};

// Joins the parts in order, so that an expected file can be written with one part per tag, name or
// record.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Copies the characters without a terminating zero. Names in the file are preceded by their
// length, which the caller writes itself, such as 12 for "CArchiveItem".
Bytes Ascii(std::string_view str)
{
    return Bytes(str.begin(), str.end());
}

// Turns the outcome of fn into a value to compare: none when it returns, otherwise the cause
// thrown. It also insists that the exception has a message. Exceptions of other types pass through
// and fail the test.
int CauseOf(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const CArchiveException& e)
    {
        EXPECT_NE(std::string(e.what()), "");
        return e.m_cause;
    }
    return CArchiveException::none;
}
} // namespace

TEST_F(ArchiveTest, PrimitivesAreLittleEndianAndRoundTrip)
{
    // The fixed byte table is what pins the format; a round trip alone would also pass if writer
    // and reader shared the same wrong byte order. -2, for instance, must be FE FF FF FF.
    CArchive out;
    out << std::uint8_t(0xAB) << std::uint16_t(0x1234) << std::uint32_t(0xDEADBEEF)
        << std::int32_t(-2) << 1.5f << -0.25;
    // A bool takes four bytes, 1 or 0 as a little-endian dword, which accounts for the last eight
    // bytes of the table.
    out.WriteBool(true);
    out.WriteBool(false);
    const Bytes expected = {0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE,
                            0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F,       // 1.5f
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD0, 0xBF, // -0.25
                            0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(out.GetBuffer(), expected);

    CArchive in(out.GetBuffer());
    std::uint8_t b;
    std::uint16_t w;
    std::uint32_t dw;
    std::int32_t n;
    float f;
    double d;
    in >> b >> w >> dw >> n >> f >> d;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(dw, 0xDEADBEEFu);
    EXPECT_EQ(n, -2);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -0.25);
    EXPECT_TRUE(in.ReadBool());
    EXPECT_FALSE(in.ReadBool());
    // Nothing may be left over: a reader that took too few bytes for the last value would
    // otherwise go unnoticed.
    EXPECT_EQ(in.GetBytesLeft(), 0u);
}

TEST_F(ArchiveTest, DirectionIsEnforced)
{
    CArchive out;
    std::int32_t n;
    EXPECT_EQ(CauseOf([&] { out >> n; }), CArchiveException::writeOnly);
    CArchive in(Bytes{1, 0, 0, 0});
    EXPECT_EQ(CauseOf([&] { in << std::int32_t(1); }), CArchiveException::readOnly);
    in >> n;
    // The refused write neither moved the position nor changed the bytes, so 01 00 00 00 still
    // reads as 1.
    EXPECT_EQ(n, 1);
}

TEST_F(ArchiveTest, CountsUseAWordThenTheDwordEscape)
{
    // A count below 0xFFFF is a plain word. 0xFFFF itself is the escape, so the count 0xFFFF can't
    // be stored as a word and takes six bytes: FF FF, then FF FF 00 00 as a dword.
    struct
    {
        std::uint32_t nCount;
        Bytes bytes;
    } const aCases[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nCount);
        CArchive out;
        out.WriteCount(c.nCount);
        EXPECT_EQ(out.GetBuffer(), c.bytes);
        CArchive in(out.GetBuffer());
        EXPECT_EQ(in.ReadCount(), c.nCount);
    }
}

TEST_F(ArchiveTest, TextLengthFormsAtTheirBoundaries)
{
    // Lengths up to 254 take one byte; 0xFF there announces a word, and 0xFFFF in the word
    // announces a dword. The word 0xFFFE is taken as well, since FF FE FF marks a 16-bit text. So
    // 0xFFFD is the longest length in word form, and 0xFFFE already needs the dword.
    struct
    {
        std::size_t nLength;
        Bytes prefix;
    } const aCases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nLength);
        const std::string str(c.nLength, 'x');
        CArchive out;
        out << str;
        const Bytes& buf = out.GetBuffer();
        // The size is checked first, and fatally, because std::equal below reads as many bytes
        // from the buffer as the prefix has.
        ASSERT_EQ(buf.size(), c.prefix.size() + c.nLength);
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), buf.begin()));
        CArchive in(buf);
        std::string strRead;
        in >> strRead;
        EXPECT_EQ(strRead, str);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
    }
}

TEST_F(ArchiveTest, ReadsTheSixteenBitTextForms)
{
    // After the mark FF FE FF the length comes again in byte, word or dword form, and it counts
    // 16-bit units, not characters or bytes. The surrogate pair D83D DE00 therefore has length 2
    // though it is one character, and it reads back as a single UTF-8 sequence.
    struct
    {
        const char* pszName;
        Bytes bytes;
        std::string str;
    } const aCases[] = {
        {"byte length", Concat({{0xFF, 0xFE, 0xFF, 0x02}, {'A', 0, 0x42, 0x30}}), "A\u3042"},
        {"word length", Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0x02, 0x00}, {'O', 0, 'K', 0}}), "OK"},
        {"dword length", Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0}, {'Z', 0}}),
         "Z"},
        {"surrogate pair", Concat({{0xFF, 0xFE, 0xFF, 0x02}, {0x3D, 0xD8, 0x00, 0xDE}}),
         "\U0001F600"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CArchive in(c.bytes);
        std::string str;
        in >> str;
        EXPECT_EQ(str, c.str);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
    }
}

TEST_F(ArchiveTest, TextsAreCp932OnDiskAndSixteenBitWhenCp932CannotHoldThem)
{
    CArchive out;
    out << std::string("未定義名称") << std::string("简体中文");
    // The first text fits CP932: five characters of two bytes, so length 10. The second has a
    // character CP932 lacks, so the whole text goes out as four 16-bit units, not just that
    // character.
    const Bytes expected = Concat({
        {10, 0x96, 0xA2, 0x92, 0xE8, 0x8B, 0x60, 0x96, 0xBC, 0x8F, 0xCC},
        {0xFF, 0xFE, 0xFF, 4, 0x80, 0x7B, 0x53, 0x4F, 0x2D, 0x4E, 0x87, 0x65},
    });
    EXPECT_EQ(out.GetBuffer(), expected);

    CArchive in(out.GetBuffer());
    std::string str1, str2;
    in >> str1 >> str2;
    EXPECT_EQ(str1, "未定義名称");
    EXPECT_EQ(str2, "简体中文");
}

// A text whose CP932 bytes would read back as another text is written in the 16-bit form, so
// that two texts never read back as one (two keys of a map as one key): a private-use character
// that stands for a lead byte, before the byte it pairs with, and one that stands for a byte with
// a character of its own.
TEST_F(ArchiveTest, TextsThatTheirBytesWouldReadBackOtherwiseAreSixteenBit)
{
    // The first text is the private-use character F781 followed by a plain "A"; the hex escape
    // ends after four digits.
    const std::vector<std::string> aTexts = {"\uF781A", "\u3001", "\uF7C3", "\uFF83"};
    CArchive out;
    for (const std::string& str : aTexts)
        out << str;
    CArchive in(out.GetBuffer());
    for (const std::string& str : aTexts)
    {
        std::string strRead;
        in >> strRead;
        EXPECT_EQ(strRead, str);
    }
    const Bytes bytes = out.GetBuffer();
    // Only the start of the buffer is checked, so this shows the 16-bit mark for the first text;
    // the others are covered by reading back equal.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 3), (Bytes{0xFF, 0xFE, 0xFF}));
}

// A key that a map record repeats (a damaged file) keeps its last value, in a plain map and in
// one that owns its values; the value it replaces stays with the archive, unclaimed, for the
// reader of the file to delete.
TEST_F(ArchiveTest, AKeyAMapRepeatsKeepsItsLastValue)
{
    CArchiveItem first, second;
    first.m_nValue = 1;
    second.m_nValue = 2;
    CMapStringToOb map;
    map.SetAt("KEY1", &first);
    map.SetAt("KEY2", &second);
    // Damages a copy of the file by renaming KEY2 to KEY1. Both names have four characters, so
    // lengths and offsets stay valid and the repeated key is the only damage.
    const auto repeated = [](Bytes bytes)
    {
        const std::string strKey = "KEY2";
        const auto it = std::search(bytes.begin(), bytes.end(), strKey.begin(), strKey.end());
        EXPECT_NE(it, bytes.end());
        if (it != bytes.end())
            it[3] = '1';
        return bytes;
    };
    // KEY1 was stored with value 1 and the renamed entry with 2, so a single entry holding 2 is
    // left. The loaded objects are then searched for the replaced value, which must not be
    // claimed.
    const auto expectLast = [](const CArchive& in, const CMapStringToOb& read)
    {
        ASSERT_EQ(read.GetCount(), 1u);
        ASSERT_NE(read.Find("KEY1"), nullptr);
        const auto* pItem = static_cast<const CArchiveItem*>(*read.Find("KEY1"));
        EXPECT_EQ(pItem->m_nValue, 2);
        for (CObject* p : in.GetLoadedObjects())
        {
            // In the first case the map was itself created by the archive and is in the list too,
            // so it is skipped along with the surviving value.
            if (p != &read && p != pItem)
            {
                EXPECT_FALSE(in.IsClaimed(p)); // the first value, handed back
            }
        }
    };
    {
        CArchive out;
        out.WriteObject(&map);
        CArchive in(repeated(out.GetBuffer()));
        CLoadedObjects guard{in};
        auto* pRead = static_cast<CMapStringToOb*>(in.ReadObject(RUNTIME_CLASS(CMapStringToOb)));
        ASSERT_NE(pRead, nullptr);
        expectLast(in, *pRead);
    }
    {
        CArchive out;
        SerializeOwnedMap(out, map);
        CArchive in(repeated(out.GetBuffer()));
        CLoadedObjects guard{in};
        // This map is a local and not an object of the archive, and the guard still deletes the
        // values. The map is destroyed before the guard, so it never outlives them.
        CMapStringToOb read;
        SerializeOwnedMap(in, read);
        expectLast(in, read);
        // Unlike the plain map, the owning one claims the value it keeps.
        EXPECT_TRUE(in.IsClaimed(*read.Find("KEY1")));
    }
    map.RemoveAll();
}

TEST_F(ArchiveTest, DateTimesCarryTheirStatus)
{
    CDateTime dtNull(12.5);
    dtNull.SetStatus(CDateTime::null);
    CArchive out;
    out << CDateTime(39115.5) << dtNull;
    // Twelve bytes for each date: a dword of status followed by the value as a double.
    EXPECT_EQ(out.GetBuffer().size(), 24u);

    CArchive in(out.GetBuffer());
    CDateTime dt1, dt2;
    in >> dt1 >> dt2;
    EXPECT_EQ(dt1, CDateTime(39115.5));
    EXPECT_EQ(dt2, dtNull);

    // The leading dword is the status. 7 is not one the reader accepts, so the load fails with
    // generic although all twelve bytes are there.
    Bytes bad = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(CauseOf(
                  [&]
                  {
                      CArchive a(bad);
                      CDateTime dt;
                      a >> dt;
                  }),
              CArchiveException::generic);
}

TEST_F(ArchiveTest, ObjectTagsNewClassKnownClassAndBackReference)
{
    CArchiveItem a, b;
    a.m_nValue = 7;
    a.m_strName = "a";
    b.m_nValue = 8;
    b.m_strName = "b";
    b.m_pNext = &a; // back-reference to an object stored before
    a.m_pNext = &a; // a record that refers to its own object

    // Classes and objects draw their indexes from one sequence that starts at 1, which leaves 0
    // for the null reference. A class tag sets bit 15 on its index, so class 1 is 0x8001, stored
    // as 01 80.
    CArchive out;
    out.WriteObject(&a);
    out.WriteObject(&b);
    out.WriteObject(nullptr);

    // Class CArchiveItem gets index 1, a index 2, b index 3.
    const Bytes expected = Concat({
        {0xFF, 0xFF, 0x02, 0x00, 12, 0x00},
        Ascii("CArchiveItem"),
        {7, 0, 0, 0, 1, 'a', 0x02, 0x00}, // a's record; its own reference is index 2
        {0x01, 0x80},                     // known class 1
        {8, 0, 0, 0, 1, 'b', 0x02, 0x00}, // b's record, referring back to a
        {0x00, 0x00},                     // no object
    });
    EXPECT_EQ(out.GetBuffer(), expected);

    CArchive in(out.GetBuffer());
    CLoadedObjects guard{in};
    auto* pA = static_cast<CArchiveItem*>(in.ReadObject(RUNTIME_CLASS(CArchiveItem)));
    // The required class may be a base class: CObject accepts the item. The static_cast relies on
    // the writing order above.
    auto* pB = static_cast<CArchiveItem*>(in.ReadObject(RUNTIME_CLASS(CObject)));
    EXPECT_EQ(in.ReadObject(nullptr), nullptr);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    // This works only if the reader enters an object in its table before reading its record, for
    // index 2 is referred to from within that record.
    EXPECT_EQ(pA->m_pNext, pA);
    EXPECT_EQ(pB->m_pNext, pA);
    EXPECT_EQ(pB->m_strName, "b");
    // Two objects, although five references were read: the null and the back-references create
    // nothing.
    EXPECT_EQ(in.GetLoadedObjects().size(), 2u);
}

// Owning lists claim what they read. A list of many items (the claims outgrow their first
// table several times) is claimed item by item; a second owning list that names items of the
// first again is refused as damage; an item handed back may be claimed by its next owner.
TEST_F(ArchiveTest, OwnedObjectsAreClaimedOnceAndMayBeHandedBack)
{
    constexpr int ITEMS = 3000;
    std::vector<std::unique_ptr<CArchiveItem>> items;
    std::vector<CArchiveItem*> aWritten;
    for (int i = 0; i < ITEMS; ++i)
    {
        items.push_back(std::make_unique<CArchiveItem>());
        items.back()->m_nValue = i;
        aWritten.push_back(items.back().get());
    }
    CArchive out;
    out.WriteObjectList(aWritten);
    // The items are in the file already, so this list holds only back-references. The first list
    // gave index 1 to the class and 2 to 3001 to the items, so these two are 7 and 3001.
    out.WriteObjectList(std::vector<CArchiveItem*>{aWritten[5], aWritten[ITEMS - 1]});
    const Bytes bytes = out.GetBuffer();

    struct SCase
    {
        const char* pszName;
        bool bHandBack; // the first owner hands the items back before the second list is read
        int nCause;
    };
    // Both cases read the same bytes. Whether the second list is damage depends only on who holds
    // the items when it is read.
    for (const SCase& c : {SCase{"claimed twice", false, CArchiveException::badIndex},
                           SCase{"handed back first", true, CArchiveException::none}})
    {
        SCOPED_TRACE(c.pszName);
        CArchive in(bytes);
        CLoadedObjects guard{in};
        std::vector<CArchiveItem*> aFirst, aSecond;
        in.ReadOwnedObjectList(aFirst);
        ASSERT_EQ(aFirst.size(), static_cast<std::size_t>(ITEMS));
        for (int i = 0; i < ITEMS; ++i)
        {
            EXPECT_EQ(aFirst[static_cast<std::size_t>(i)]->m_nValue, i);
            EXPECT_TRUE(in.IsClaimed(aFirst[static_cast<std::size_t>(i)]));
        }
        EXPECT_FALSE(in.IsClaimed(nullptr));
        if (c.bHandBack)
        {
            // Both items that the second list names must be released; one that stayed claimed
            // would be enough for badIndex. They remain in the archive's list of loaded objects.
            in.ReleaseOwnership(aFirst[5]);
            in.ReleaseOwnership(aFirst[ITEMS - 1]);
            EXPECT_FALSE(in.IsClaimed(aFirst[5]));
            EXPECT_TRUE(in.IsClaimed(aFirst[6])); // the others keep their owner
        }
        EXPECT_EQ(CauseOf([&] { in.ReadOwnedObjectList(aSecond); }), c.nCause);
        if (c.nCause == CArchiveException::none)
        {
            EXPECT_EQ(aSecond, (std::vector<CArchiveItem*>{aFirst[5], aFirst[ITEMS - 1]}));
            EXPECT_TRUE(in.IsClaimed(aFirst[5]));
        }
    }
}

TEST_F(ArchiveTest, IndexesFrom0x7FFFUseTheDwordEscape)
{
    // Must exceed 0x7FFF, or 32767, so that indexes pass the largest a plain word can carry.
    // Smaller numbers would leave the escape untested.
    constexpr int N = 33000;
    std::vector<std::unique_ptr<CArchiveItem>> aItems;
    std::vector<CArchiveItem*> aList;
    for (int i = 0; i < N; ++i)
    {
        aItems.push_back(std::make_unique<CArchiveItem>());
        aItems.back()->m_nValue = i;
        aList.push_back(aItems.back().get());
    }
    CVersionedItem v1, v2;

    CArchive out;
    out.WriteObjectList(aList); // class 1, objects 2 .. N+1
    out.WriteObject(&v1);       // a new class at index N+2, v1 at N+3
    // Remembers where the last three references start. Each of them is only a tag, as v2 has an
    // empty record and the items are already stored, so the tail can be compared byte by byte.
    const std::size_t nAt = out.GetBuffer().size();
    out.WriteObject(&v2);          // known class N+2: the class form keeps bit 31
    out.WriteObject(aList.back()); // back-reference to object N+1
    out.WriteObject(aList[10]);    // back-reference below the escape

    // The class has index 33002, or 0x80EA. With bit 31 set it is 0x800080EA, stored after the
    // escape word as EA 80 00 80. The last item, 33001, has the same form without the bit: E9 80
    // 00 00.
    const std::uint32_t nClass = N + 2, nLast = N + 1;
    const Bytes expected = {
        0xFF, 0x7F, std::uint8_t(nClass), std::uint8_t(nClass >> 8), 0x00, 0x80, // v2's class
        0xFF, 0x7F, std::uint8_t(nLast),  std::uint8_t(nLast >> 8),  0x00, 0x00, // last item
        12,   0x00};                                                             // item 10
    EXPECT_EQ(
        Bytes(out.GetBuffer().begin() + static_cast<std::ptrdiff_t>(nAt), out.GetBuffer().end()),
        expected);

    CArchive in(out.GetBuffer());
    CLoadedObjects guard{in};
    std::vector<CArchiveItem*> aRead;
    in.ReadObjectList(aRead);
    ASSERT_EQ(aRead.size(), static_cast<std::size_t>(N));
    EXPECT_EQ(aRead[N - 1]->m_nValue, N - 1);
    CObject* pV1 = in.ReadObject(RUNTIME_CLASS(CVersionedItem));
    CObject* pV2 = in.ReadObject(RUNTIME_CLASS(CVersionedItem));
    EXPECT_NE(pV1, pV2);
    // v2's tag names a known class and carries no schema. The 3 comes from the class's first tag,
    // so the reader has to remember the schema with the class.
    EXPECT_EQ(static_cast<CVersionedItem*>(pV2)->m_nSchemaRead, 3u);
    EXPECT_EQ(in.ReadObject(nullptr), aRead[N - 1]);
    EXPECT_EQ(in.ReadObject(nullptr), aRead[10]);
}

TEST_F(ArchiveTest, SchemaChecks)
{
    // Builds the tag of a class not seen before: the mark FF FF, the schema word, the length of
    // the name and the name. The high byte of the length is fixed at zero, so names must be
    // shorter than 256 characters.
    const auto NewClass = [](std::uint16_t wSchema, std::string_view strName)
    {
        return Concat({{0xFF, 0xFF, std::uint8_t(wSchema), std::uint8_t(wSchema >> 8),
                        std::uint8_t(strName.size()), 0x00},
                       Ascii(strName)});
    };

    // A versionable class accepts any stored schema and hands it out once.
    for (std::uint16_t wSchema : {0, 1, 3, 9, 0xFFFF})
    {
        SCOPED_TRACE(wSchema);
        CArchive in(NewClass(wSchema, "CVersionedItem"));
        CLoadedObjects guard{in};
        auto* p = static_cast<CVersionedItem*>(in.ReadObject(RUNTIME_CLASS(CVersionedItem)));
        // With 0xFFFF stored, this is 0x0000FFFF, which stays distinct from the 0xFFFFFFFF that
        // stands for a schema already taken.
        EXPECT_EQ(p->m_nSchemaRead, wSchema);
        EXPECT_EQ(p->m_nSchemaAgain, 0xFFFFFFFFu);
        EXPECT_EQ(in.GetObjectSchema(), 0xFFFFFFFFu);
    }

    // A fixed schema is insisted upon.
    const Bytes record = {1, 0, 0, 0, 0, 0, 0}; // value 1, empty name, no next
    // Shows first that the record itself reads well with schema 2, so that badSchema in the loop
    // can only come from the changed word.
    EXPECT_EQ(CauseOf(
                  [&]
                  {
                      CArchive in(Concat({NewClass(2, "CArchiveItem"), record}));
                      CLoadedObjects guard{in};
                      in.ReadObject(nullptr);
                  }),
              CArchiveException::none);
    // 0x8002 is among them to show that the stored word is compared whole: its high bit is not
    // masked off to give 2.
    for (std::uint16_t wSchema : {0, 1, 3, 0x8002})
    {
        SCOPED_TRACE(wSchema);
        EXPECT_EQ(CauseOf(
                      [&]
                      {
                          CArchive in(Concat({NewClass(wSchema, "CArchiveItem"), record}));
                          CLoadedObjects guard{in};
                          in.ReadObject(nullptr);
                      }),
                  CArchiveException::badSchema);
    }
    // The platform's own containers are held to their schema as well. CObList has 0, so a stored 1
    // is refused though its empty record would be readable.
    EXPECT_EQ(CauseOf(
                  [&]
                  {
                      CArchive in(Concat({NewClass(1, "CObList"), {0, 0}}));
                      CLoadedObjects guard{in};
                      in.ReadObject(nullptr);
                  }),
              CArchiveException::badSchema);
}

TEST_F(ArchiveTest, RefusesWrongClassesAndIndexes)
{
    const Bytes itemRecord = {1, 0, 0, 0, 0, 0, 0};
    // One complete item: its class becomes index 1 and the object index 2. In the cases built on
    // it, 02 00 is therefore a valid back-reference, while 01 00 names a class where an object is
    // wanted and 02 80 an object where a class is wanted.
    const Bytes item =
        Concat({{0xFF, 0xFF, 0x02, 0x00, 12, 0x00}, Ascii("CArchiveItem"), itemRecord});
    // Every reference but the last is read with any class acceptable; the last with pRequired.
    struct
    {
        const char* pszName;
        Bytes bytes;
        int nReferences;
        const CRuntimeClass* pRequired;
        int nCause;
    } const aCases[] = {
        {"unknown class", Concat({{0xFF, 0xFF, 0, 0, 7, 0}, Ascii("CNoSuch")}), 1, nullptr,
         CArchiveException::badClass},
        {"class not created by name",
         Concat({{0xFF, 0xFF, 0xFF, 0xFF, 13, 0}, Ascii("CAbstractItem")}), 1, nullptr,
         CArchiveException::badClass},
        {"new object of the wrong class", item, 1, RUNTIME_CLASS(CObList),
         CArchiveException::badClass},
        {"known class of the wrong class", Concat({item, {0x01, 0x80}, itemRecord}), 2,
         RUNTIME_CLASS(CObList), CArchiveException::badClass},
        {"back-reference of the wrong class", Concat({item, {0x02, 0x00}}), 2,
         RUNTIME_CLASS(CVersionedItem), CArchiveException::badClass},
        {"back-reference to nothing", {0x05, 0x00}, 1, nullptr, CArchiveException::badIndex},
        {"back-reference to a class", Concat({item, {0x01, 0x00}}), 2, nullptr,
         CArchiveException::badIndex},
        {"class tag of an object", Concat({item, {0x02, 0x80}}), 2, nullptr,
         CArchiveException::badIndex},
        {"class tag beyond the table", {0x09, 0x80}, 1, nullptr, CArchiveException::badIndex},
        {"escaped index beyond the table",
         {0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F},
         1,
         nullptr,
         CArchiveException::badIndex},
        {"escaped class beyond the table",
         {0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF},
         1,
         nullptr,
         CArchiveException::badIndex},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(CauseOf(
                      [&]
                      {
                          CArchive in(c.bytes);
                          CLoadedObjects guard{in};
                          // Starts at 1, so all references but the last are read here. They must
                          // succeed: an exception at this point would be taken for the outcome of
                          // the case.
                          for (int i = 1; i < c.nReferences; ++i)
                              in.ReadObject(nullptr);
                          in.ReadObject(c.pRequired);
                      }),
                  c.nCause);
    }
}

TEST_F(ArchiveTest, TruncationAtEveryByteEndsTheFile)
{
    CArchiveItem a, b;
    // One name fits CP932 and the other does not, so the cuts fall inside both forms of text.
    a.m_strName = "名前";
    a.m_pNext = &b;
    b.m_strName = "简体";
    CMapStringToString map;
    map.SetAt("key", "value");
    CObList list;
    // a's record refers to b, so b is written nested inside it and the list's second entry is only
    // a back-reference. The list thus holds new objects, a repeated one and a null.
    list.m_aObjects = {&a, &b, nullptr, &map};

    CArchive out;
    out.WriteHeader("Version Checker");
    out << std::int32_t(40) << CDateTime(39115.5) << std::string("text");
    out.WriteObject(&list);
    out.WriteValueArray(std::vector<double>{1.0, 2.0});
    out.WriteStringList({"x", "y"});
    const Bytes& full = out.GetBuffer();

    // Reads in exactly the order of the writes above. The guard sits inside the lambda, so the
    // objects created before a cut are deleted while the exception passes through.
    const auto ReadAll = [](const Bytes& bytes)
    {
        CArchive in(bytes);
        CLoadedObjects guard{in};
        in.ReadHeader("Version Checker");
        std::int32_t n;
        CDateTime dt;
        std::string str;
        in >> n >> dt >> str;
        CObList* pList = nullptr;
        in >> pList;
        std::vector<double> aValues;
        in.ReadValueArray(aValues);
        std::vector<std::string> aTexts;
        in.ReadStringList(aTexts);
    };
    EXPECT_EQ(CauseOf([&] { ReadAll(full); }), CArchiveException::none);
    // The header takes 16 bytes, and it is optional. Cut shorter, it would not be recognised and
    // its letters would be read as the fields that follow, which could fail with another cause
    // than endOfFile.
    for (std::size_t nSize = 16; nSize < full.size(); ++nSize)
    {
        SCOPED_TRACE(nSize);
        EXPECT_EQ(
            CauseOf(
                [&] {
                    ReadAll(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(nSize)));
                }),
            CArchiveException::endOfFile);
    }
}

TEST_F(ArchiveTest, CountsLargerThanTheBytesLeftAreRefused)
{
    // The escape word, then the dword 0x7FFFFFFF as count, with four bytes after it: far fewer
    // than so many entries could need.
    const Bytes bigCount = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00};
    const Bytes listHead = Concat({{0xFF, 0xFF, 0x00, 0x00, 7, 0x00}, Ascii("CObList")});
    // The size of an entry matters, not only the count: the value array claims 5 doubles, or 40
    // bytes, and has 24 left. In the same way the 16-bit text claims 3 units, or 6 bytes, and has
    // 5.
    struct
    {
        const char* pszName;
        std::function<void(CArchive&)> read;
        Bytes bytes;
    } const aCases[] = {
        {"object list",
         [](CArchive& ar)
         {
             std::vector<CObject*> a;
             ar.ReadObjectList(a);
         },
         bigCount},
        {"value array",
         [](CArchive& ar)
         {
             std::vector<double> a;
             ar.ReadValueArray(a);
         },
         {0x05, 0x00, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
          12,   13,   14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {"string list",
         [](CArchive& ar)
         {
             std::vector<std::string> a;
             ar.ReadStringList(a);
         },
         bigCount},
        {"text",
         [](CArchive& ar)
         {
             std::string s;
             ar >> s;
         },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
        {"16-bit text",
         [](CArchive& ar)
         {
             std::string s;
             ar >> s;
         },
         {0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b', 0, 'c'}},
        {"class name",
         [](CArchive& ar) { ar.ReadObject(nullptr); },
         {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 'C'}},
        {"CObList", [](CArchive& ar) { ar.ReadObject(nullptr); }, Concat({listHead, bigCount})},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(CauseOf(
                      [&]
                      {
                          CArchive in(c.bytes);
                          CLoadedObjects guard{in};
                          c.read(in);
                      }),
                  CArchiveException::endOfFile);
    }
}

TEST_F(ArchiveTest, DeepNestingIsRefusedNotOverflowed)
{
    // Each CObList holds one new CObList: 100,000 levels.
    Bytes bytes = Concat({{0xFF, 0xFF, 0x00, 0x00, 7, 0x00}, Ascii("CObList")});
    // Each step adds a count of one, 01 00, and the tag of known class 1, 01 80. The innermost
    // list has no count, yet the cause expected is generic and not endOfFile: the limit on depth
    // must act long before the bytes run out.
    for (int i = 0; i < 100000; ++i)
        bytes.insert(bytes.end(), {0x01, 0x00, 0x01, 0x80});
    EXPECT_EQ(CauseOf(
                  [&]
                  {
                      CArchive in(bytes);
                      CLoadedObjects guard{in};
                      in.ReadObject(nullptr);
                  }),
              CArchiveException::generic);
}

TEST_F(ArchiveTest, ContainersRoundTripByteIdentical)
{
    CArchiveItem item;
    // Half-width and full-width kana with ASCII between them, so characters of one and of two
    // bytes are mixed in a single text.
    item.m_strName = "ｶﾀｶﾅ and かな";
    CMapStringToString map;
    map.SetAt("zeta", "1");
    map.SetAt("alpha", "2");
    map.SetAt("zeta", "3"); // replaces in place
    CMapStringToOb mapOb;
    mapOb.SetAt("item", &item);
    mapOb.SetAt("none", nullptr);
    CObArray array;
    // The map is stored in full here, inside the array. Its second mention, at the end of the
    // outer list, becomes a back-reference.
    array.m_aObjects = {nullptr, &item, &map};
    CStringList strings;
    // An empty text and one of 300 characters, which is beyond the one-byte length, stand around a
    // short one.
    strings.m_aTexts = {"", "二", std::string(300, 'w')};
    CObList list;
    list.m_aObjects = {&array, &mapOb, &strings, &map};

    CArchive out;
    out.WriteObject(&list);
    CArchive in(out.GetBuffer());
    CLoadedObjects guard{in};
    auto* pList = static_cast<CObList*>(in.ReadObject(RUNTIME_CLASS(CObList)));
    ASSERT_EQ(pList->m_aObjects.size(), 4u);
    auto* pMap = static_cast<CMapStringToString*>(pList->m_aObjects[3]);
    ASSERT_TRUE(pMap->IsKindOf(RUNTIME_CLASS(CMapStringToString)));
    std::vector<std::pair<std::string, std::string>> aEntries(pMap->begin(), pMap->end());
    // The second "zeta" changed the value but kept the first place, so the order is neither
    // alphabetical nor that of the last writes.
    EXPECT_EQ(aEntries,
              (std::vector<std::pair<std::string, std::string>>{{"zeta", "3"}, {"alpha", "2"}}));
    auto* pArray = static_cast<CObArray*>(pList->m_aObjects[0]);
    EXPECT_EQ(pArray->m_aObjects[2], pMap); // one object, however often it is referred to

    CArchive again;
    again.WriteObject(pList);
    // Equal bytes show more than equal values: the order of map entries and the sharing of objects
    // survived the load, as a lost link would have been written out as a second object.
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

// The map's copies and moves keep its entries, their order and their look-up, whether the map
// copied from or into was never filled, is filled or was emptied.
TEST(InsertionOrderedMap, CopiesAndMovesKeepEntriesOrderAndLookUp)
{
    using CMap = CInsertionOrderedMap<int>;
    // Writes the entries in iteration order, so comparing the string checks keys, values and order
    // at once.
    auto keys = [](const CMap& map)
    {
        std::string strKeys;
        for (const auto& [strKey, n] : map)
            strKeys += strKey + "=" + std::to_string(n) + " ";
        return strKeys;
    };
    auto filled = []
    {
        CMap map;
        map.SetAt("zeta", 1);
        map.SetAt("alpha", 2);
        return map;
    };
    // Emptied after use, unlike a map never filled: whatever the look-up keeps from the earlier
    // keys must not be found again.
    CMap emptied = filled();
    emptied.RemoveAll();
    struct
    {
        const char* pszCase;
        CMap from;
        const char* pszKeys;
    } aCases[] = {{"never filled", CMap(), ""},
                  {"filled", filled(), "zeta=1 alpha=2 "},
                  {"emptied", emptied, ""}};
    for (auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        const bool bHasZeta = !std::string(c.pszKeys).empty();
        CMap copy(c.from);
        CMap assigned = filled();
        // A key the source lacks, put into the target beforehand. If assignment merged instead of
        // replacing, or left the old look-up behind, "beta" would still be found.
        assigned.SetAt("beta", 3);
        assigned = c.from;
        CMap blank;
        blank = c.from;
        // The source is checked along with its copies, so a copy that changed it would show.
        for (const CMap* pMap : {&c.from, &copy, &assigned, &blank})
        {
            EXPECT_EQ(keys(*pMap), c.pszKeys);
            EXPECT_EQ(pMap->Find("zeta") != nullptr, bHasZeta);
            EXPECT_EQ(pMap->Find("beta"), nullptr);
        }
        // Removing from a copy shows that its look-up leads to its own entries. Of the filled
        // map's two entries "alpha" remains, hence the count of 1.
        CMap removedFrom(c.from);
        EXPECT_EQ(removedFrom.RemoveKey("zeta"), bHasZeta);
        EXPECT_EQ(removedFrom.Find("zeta"), nullptr);
        EXPECT_EQ(removedFrom.GetCount(), bHasZeta ? 1u : 0u);
        // The moves come last, because copy and assigned are not looked at again once they have
        // been moved from.
        CMap moved(std::move(copy));
        CMap moveAssigned = filled();
        moveAssigned = std::move(assigned);
        for (CMap* pMap : {&moved, &moveAssigned})
        {
            EXPECT_EQ(keys(*pMap), c.pszKeys);
            // Writing after a move shows that the look-up moved with the entries. If "zeta" were
            // not found it would be added a second time and the filled map would count 3.
            pMap->SetAt("zeta", 9); // replaces where the key is there, adds where not
            EXPECT_EQ(*pMap->Find("zeta"), 9);
            EXPECT_EQ(pMap->GetCount(), bHasZeta ? 2u : 1u);
        }
    }
}

TEST_F(ArchiveTest, HeaderIsOptional)
{
    CArchive withHeader;
    withHeader.WriteHeader("Version Checker");
    withHeader << std::uint32_t(40);
    // Fifteen characters and a terminating zero make 16 bytes, followed by the four of the
    // version.
    ASSERT_EQ(withHeader.GetBuffer().size(), 20u);
    EXPECT_EQ(withHeader.GetBuffer()[15], 0);

    // The last body has an "s" where the terminating zero belongs. It begins with the header's
    // text, yet it must not pass for the header.
    const Bytes aBodies[] = {
        withHeader.GetBuffer(), {40, 0, 0, 0}, Concat({Ascii("Version Checkers"), {40, 0, 0, 0}})};
    const bool abPresent[] = {true, false, false};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        CArchive in(aBodies[i]);
        EXPECT_EQ(in.ReadHeader("Version Checker"), abPresent[i]);
        // A header not found consumes nothing, so the second body reads its version from the
        // start. The third has to step over its 16 letters first.
        if (i == 2)
            in.Seek(16);
        std::uint32_t nVersion = 0;
        in >> nVersion;
        EXPECT_EQ(nVersion, 40u);
    }
}

TEST_F(ArchiveTest, VersionLedRecords)
{
    CArchive out;
    // Writes the version word and returns it, so a record can use the result for its fields in
    // both directions.
    EXPECT_EQ(out.SerializeVersion(3), 3);
    float fValue = 2.5f;
    // The second argument is the version that introduced the field; from 1 on, it is present in
    // this record of version 3.
    out.Field<float>(3, 1, fValue);

    CArchive in(out.GetBuffer());
    const int nVer = in.SerializeVersion(4);
    EXPECT_EQ(nVer, 3);
    // The type in angle brackets is the one in the file. Four bytes are read as a float and
    // converted, which is exact for 2.5.
    double dRead = 0.0;
    std::int32_t nAbsent = 0;
    in.Field<float>(nVer, 1, dRead);
    // The field came with version 4 and the record is version 3, so no byte is read and the
    // variable gets the fallback 17. Nothing is left in the archive at this point, so a read would
    // throw.
    in.Field(nVer, 4, nAbsent, 17);
    EXPECT_EQ(dRead, 2.5);
    EXPECT_EQ(nAbsent, 17);

    CArchive older(out.GetBuffer());
    // The argument is the newest version the caller can read. Here 3 is stored and 2 accepted, so
    // the fields would have a layout the caller does not know.
    EXPECT_EQ(CauseOf([&] { older.SerializeVersion(2); }), CArchiveException::badIndex);

    // A record that writes version 2 and reads up to 3: the word written is 2, a stored 3 is
    // read, a stored 4 refused with the newest version it reads.
    CArchive written;
    EXPECT_EQ(written.SerializeVersion(2, 3, "CRecord"), 2);
    EXPECT_EQ(written.GetBuffer(), (std::vector<std::uint8_t>{2, 0, 0, 0}));
    CArchive three(out.GetBuffer());
    EXPECT_EQ(three.SerializeVersion(2, 3, "CRecord"), 3);
    CArchive four(std::vector<std::uint8_t>{4, 0, 0, 0});
    try
    {
        four.SerializeVersion(2, 3, "CRecord");
        ADD_FAILURE() << "a version above the newest read";
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        EXPECT_EQ(std::string(e.what()), "The model file holds a CRecord record of version 4; "
                                         "this program reads up to version 3.");
    }
}

// One record in every per-field form, read from the layout of each of its versions.
TEST_F(ArchiveTest, PerFieldFormsReadEveryStoredVersionAndWriteTheCurrentOne)
{
    struct SRecord
    {
        std::int32_t nAlways = 0;
        float fSince3 = 9.0f; // absent before 3: keeps its own value
        int nDefault = 0;     // absent before 3: 42
        bool bRange = false;  // stored by versions 2 and 3 only, as a word
        void Serialize(CArchive& ar, int nVer)
        {
            ar.Field(nAlways);
            // A field removed in version 2: version 1 has it, and it must still be read past, or
            // the later fields would start four bytes too early. Its value is discarded.
            ar.Dropped<std::int32_t>(nVer, 2);
            ar.Field(nVer, 3, fSince3);
            ar.Field<std::int32_t>(nVer, 3, nDefault, 42);
            // The upper bound is exclusive: present for versions 2 and 3, absent from 4 on. The
            // bool is stored as a 32-bit word.
            ar.FieldIn<std::int32_t>(nVer, 2, 4, bRange);
        }
    };
    struct
    {
        int nVer;
        float fSince3;
        int nDefault;
        bool bRange;
    } const aCases[] = {
        {1, 9.0f, 42, false}, {2, 9.0f, 42, true}, {3, 1.5f, 5, true}, {4, 1.5f, 5, false}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVer);
        // The old layouts are put together by hand, since the record's own code is what is under
        // test. Version 2 is 7 and 1, eight bytes; version 3 is 7, 1.5, 5 and 1, sixteen bytes.
        CArchive stored;
        stored << std::int32_t(7);
        if (c.nVer < 2)
            stored << std::int32_t(99);
        if (c.nVer >= 3)
            stored << 1.5f << std::int32_t(5);
        if (c.nVer >= 2 && c.nVer < 4)
            stored << std::int32_t(1);
        CArchive in(stored.GetBuffer());
        SRecord record;
        record.Serialize(in, c.nVer);
        // With no byte left over, each form took just the bytes its version holds, also where the
        // values alone would hide a slip.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(record.nAlways, 7);
        EXPECT_EQ(record.fSince3, c.fSince3);
        EXPECT_EQ(record.nDefault, c.nDefault);
        EXPECT_EQ(record.bRange, c.bRange);
    }
    // Written as version 4: the dropped word and the range ending at 4 are not written.
    SRecord record;
    record.nAlways = 7;
    record.fSince3 = 1.5f;
    record.nDefault = 5;
    // Set although version 4 does not store it, so that a writer ignoring the range would add a
    // word and fail the comparison.
    record.bRange = true;
    CArchive out;
    record.Serialize(out, 4);
    CArchive expected;
    expected << std::int32_t(7) << 1.5f << std::int32_t(5);
    EXPECT_EQ(out.GetBuffer(), expected.GetBuffer());
}

TEST_F(ArchiveTest, FileArchiveWritesAtCloseAndReadsBack)
{
    // The process id keeps test runs going on at the same time from writing to the same file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("qoremu_archive_" + std::to_string(::getpid()) + ".emu");
    {
        CArchive out(path.string(), CArchive::store);
        out << std::string("file") << std::int32_t(5);
        // The file is written here, so closing must come before the loading archive opens the
        // path.
        out.Close();
    }
    {
        CArchive in(path.string(), CArchive::load);
        std::string str;
        std::int32_t n;
        in >> str >> n;
        EXPECT_EQ(str, "file");
        EXPECT_EQ(n, 5);
    }
    // Removing the file also sets up the last check: loading from a path that does not exist
    // throws from the constructor.
    std::filesystem::remove(path);
    EXPECT_EQ(CauseOf([&] { CArchive in(path.string(), CArchive::load); }),
              CArchiveException::generic);
}

TEST(RuntimeClass, RegistryCreationAndKinds)
{
    CRuntimeRegistry reg;
    RegisterPlatformClasses(reg);
    const std::size_t nCount = reg.GetClasses().size();
    // Registering again must add no duplicates. The fixture depends on this too, as the global
    // registry may already hold these classes.
    RegisterPlatformClasses(reg);
    EXPECT_EQ(reg.GetClasses().size(), nCount);

    const CRuntimeClass* pClass = reg.Find("CMapStringToString");
    ASSERT_EQ(pClass, RUNTIME_CLASS(CMapStringToString));
    // Names are matched with their case, and the root class CObject is not among those registered.
    EXPECT_EQ(reg.Find("cmapstringtostring"), nullptr);
    EXPECT_EQ(reg.Find("CObject"), nullptr);

    // CreateObject hands over a new object, which the caller must delete; no archive lists it
    // here.
    std::unique_ptr<CObject> pObject(pClass->CreateObject());
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetRuntimeClass(), pClass);
    EXPECT_TRUE(pObject->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(pObject->IsKindOf(RUNTIME_CLASS(CObList)));
    EXPECT_TRUE(RUNTIME_CLASS(CAbstractItem)->IsDerivedFrom(RUNTIME_CLASS(CObject)));
    // A class declared without creation still has its name and its place in the hierarchy, but
    // creating one yields nullptr. The archive turns that into badClass.
    EXPECT_EQ(RUNTIME_CLASS(CAbstractItem)->CreateObject(), nullptr);
    EXPECT_TRUE(RUNTIME_CLASS(CVersionedItem)->IsVersionable());
    EXPECT_EQ(RUNTIME_CLASS(CVersionedItem)->GetStoredSchema(), 3u);
}

// A model's bytes lent to an archive are copied; from a size on, into memory of their own. Both
// copies and bytes handed over read alike, to the last byte and past it.
TEST_F(ArchiveTest, LentBytesAsLargeAsAModelReadAsHandedOverOnes)
{
    CArchiveItem a, b;
    a.m_nValue = 7;
    a.m_strName = "名前";
    a.m_pNext = &b;
    b.m_pNext = &a;
    // 33 MiB, large enough to take the path for big buffers. One byte in every 4096 gets the
    // number of its block modulo 256, so a block lost or moved in copying shows.
    Bytes aBlock(std::size_t(33) << 20);
    for (std::size_t i = 0; i < aBlock.size(); i += 4096)
        aBlock[i] = static_cast<std::uint8_t>(i >> 12);
    const std::vector<double> aValues{0.5, -2.0};

    CArchive out;
    out.WriteHeader("Version Checker");
    out.WriteObject(&a);
    out.Write(aBlock.data(), aBlock.size());
    out.WriteValueArray(aValues);
    out << std::string("end");
    EXPECT_EQ(out.GetPosition(), out.GetBuffer().size());
    const Bytes& full = out.GetBuffer();
    // Lacks the last letter of "end": the length byte still says 3, but two characters follow.
    const Bytes cut(full.begin(), full.end() - 1);

    // The same reads serve all three large archives; bWhole tells whether the final text is
    // complete. The guard deletes the two items before the caller looks at the buffer, which stays
    // valid.
    const auto ReadAll = [&](CArchive& in, bool bWhole)
    {
        CLoadedObjects guard{in};
        EXPECT_TRUE(in.ReadHeader("Version Checker"));
        CArchiveItem* pA = nullptr;
        in >> pA;
        ASSERT_NE(pA, nullptr);
        EXPECT_EQ(pA->m_nValue, 7);
        EXPECT_EQ(pA->m_strName, "名前");
        ASSERT_NE(pA->m_pNext, nullptr);
        // The two items refer to each other, so b is read inside a's record and its reference back
        // has to find a before a is finished.
        EXPECT_EQ(pA->m_pNext->m_pNext, pA);
        Bytes aReadBlock(aBlock.size());
        in.ReadExact(aReadBlock.data(), aReadBlock.size());
        EXPECT_TRUE(aReadBlock == aBlock);
        std::vector<double> aRead;
        in.ReadValueArray(aRead);
        EXPECT_EQ(aRead, aValues);
        std::string str;
        if (!bWhole)
        {
            try
            {
                in >> str;
                ADD_FAILURE() << "a text cut short was read";
            }
            catch (const CArchiveException& e)
            {
                EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
                // The message gives what was left after the length byte had been read, the "en" of
                // "end".
                EXPECT_NE(std::string(e.what()).find(" 2 bytes left"), std::string::npos)
                    << e.what();
            }
            return;
        }
        in >> str;
        EXPECT_EQ(str, "end");
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(in.GetPosition(), full.size());
        std::uint8_t byte = 0;
        // Read reports the number of bytes it got, so at the end it returns 0, where the
        // extraction operators throw endOfFile.
        EXPECT_EQ(in.Read(&byte, 1), 0u);
        // Going back after the end was reached must make the bytes readable again from the start.
        in.Seek(0);
        EXPECT_TRUE(in.ReadHeader("Version Checker"));
    };
    {
        SCOPED_TRACE("lent");
        // full is a const reference, so the archive has to copy it; the test compares against it
        // afterwards.
        CArchive in(full);
        ReadAll(in, true);
        EXPECT_EQ(in.GetBuffer(), full);
    }
    {
        SCOPED_TRACE("handed over");
        // The temporary vector is given to the archive as its buffer, in contrast to the lent one
        // above.
        CArchive in{Bytes(full)};
        ReadAll(in, true);
        EXPECT_EQ(in.GetBuffer(), full);
    }
    {
        SCOPED_TRACE("lent, cut short");
        CArchive in(cut);
        ReadAll(in, false);
    }
    {
        SCOPED_TRACE("lent, small");
        // Just the header, 16 bytes, so the small copy is read to its very end.
        const Bytes header(full.begin(), full.begin() + 16);
        CArchive in(header);
        EXPECT_TRUE(in.ReadHeader("Version Checker"));
        EXPECT_EQ(in.GetBytesLeft(), 0u);
    }
}
