/*
 * Checks small containers and archive records, mostly with objects that live on the test's stack.
 * The string map keeps a lookup table beside an ordered list, and the round-robin list hands out
 * entries of a list it merely points to; neither may delete what it refers to. Archive tests write
 * to one archive, build a second from its buffer and read back, and some write the record by hand
 * to pin down its layout. Objects created by reading go into unique_ptrs, because the tests own
 * them.
 */
#include "elements/ArchiveFunctions.h"
#include "elements/GLElement.h"
#include "kernel/OrderedStringMap.h"
#include "kernel/RoundRobinList.h"
#include "kernel/TimerManager.h"
#include "kernel/VarnameToTypeAndValue.h"
#include "platform/Archive.h"
#include "platform/ObList.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// An object that counts its deletions.
class CCounted : public CObject
{
public:
    explicit CCounted(int* pDeleted) : m_pDeleted(pDeleted) {}
    // The count is kept outside the object so that it can be read after the deletion. The
    // destructor is virtual, so deleting through a CObject pointer is counted too.
    ~CCounted() override { ++*m_pDeleted; }
    int* m_pDeleted;
};
} // namespace

TEST(COrderedStringMap, ReSetKeyMovesToTheEnd)
{
    CGLElement x, y, z, w;
    COrderedStringMap map;
    map.SetAt("A", &x);
    map.SetAt("B", &y);
    // A key that is set again gives up its old place: {x, y} becomes {y, z}, and the returned 1
    // equals z's index there.
    EXPECT_EQ(map.SetAt("A", &z), 1u);
    EXPECT_EQ(map.GetOrder(), (std::vector<CGLElement*>{&y, &z}));
    EXPECT_EQ(map.Lookup("A"), &z);

    map.SetAtMapOnly("C", &w);
    EXPECT_EQ(map.Lookup("C"), &w);
    // GetCount follows the order, not the lookup table: three keys can be looked up here, but two
    // are ordered.
    EXPECT_EQ(map.GetCount(), 2u);

    EXPECT_FALSE(map.RemoveKey("Q"));
    EXPECT_EQ(map.GetCount(), 2u);
    EXPECT_TRUE(map.RemoveKey("B"));
    EXPECT_EQ(map.GetOrder(), (std::vector<CGLElement*>{&z}));
    EXPECT_EQ(map.Lookup("B"), nullptr);
    EXPECT_EQ(map.Lookup("a"), nullptr); // case-sensitive
}

TEST(COrderedStringMap, ArchiveStoresTheOrderUnderElementNames)
{
    CGLElement p, q, r;
    p.m_strName = "P";
    q.m_strName = "Q";
    r.m_strName = "R";
    COrderedStringMap map;
    map.SetAt("P", &p);
    map.SetAt("Q", &q);
    map.SetAtMapOnly("R", &r); // not in the order: not stored
    CArchive out;
    map.Serialize(out);
    CArchive in(out.GetBuffer());
    COrderedStringMap read;
    read.Serialize(in);
    ASSERT_EQ(read.GetCount(), 2u);
    // Loading created these elements and the map does not delete them, so the test takes
    // ownership.
    std::unique_ptr<CGLElement> p1(read.GetOrder()[0]), p2(read.GetOrder()[1]);
    EXPECT_EQ(read.Lookup("P"), p1.get()); // entered under the stored names
    EXPECT_EQ(read.Lookup("Q"), p2.get());
    EXPECT_EQ(read.Lookup("R"), nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);

    // The version word is not looked at: a record that says 7 reads alike.
    std::vector<std::uint8_t> aBytes(out.GetBuffer().begin(), out.GetBuffer().end());
    ASSERT_GE(aBytes.size(), 4u);
    aBytes[0] = 7;
    CArchive in7(aBytes);
    COrderedStringMap read7;
    read7.Serialize(in7);
    ASSERT_EQ(read7.GetCount(), 2u);
    std::unique_ptr<CGLElement> q1(read7.GetOrder()[0]), q2(read7.GetOrder()[1]);
    EXPECT_EQ(read7.Lookup("P"), q1.get());
    EXPECT_EQ(in7.GetBytesLeft(), 0u);
}

// A deleted element leaves a map wherever it stands: under its own name, under another key (a
// damaged model names it so), or both.
TEST(COrderedStringMap, ADeletedElementLeavesEveryKeyItStandsUnder)
{
    CGLElement gone, other;
    gone.m_strName = "GONE";
    other.m_strName = "OTHER";
    COrderedStringMap map;
    // The key differs from the element's own name, so the entry has to be found by its pointer; a
    // removal by name would miss it.
    map.SetAt("ELSEWHERE", &gone);
    map.SetAt("OTHER", &other);
    EXPECT_TRUE(RemoveFromOrderedMap(&gone, map));
    EXPECT_EQ(map.GetOrder(), (std::vector<CGLElement*>{&other}));
    EXPECT_EQ(map.Lookup("ELSEWHERE"), nullptr);
    map.SetAt("GONE", &gone);
    // The same element now stands under two keys, and one call has to take both out of the table
    // and the order.
    map.SetAt("ALSO", &gone);
    EXPECT_TRUE(RemoveFromOrderedMap(&gone, map));
    EXPECT_EQ(map.GetOrder(), (std::vector<CGLElement*>{&other}));
    EXPECT_EQ(map.GetMapCount(), 1u);
    EXPECT_FALSE(RemoveFromOrderedMap(&gone, map));
}

// Rebuilding a map against the living elements drops a gone one also when it was renamed after
// it was entered and still stands under its old key.
TEST(COrderedStringMap, RemappingDropsAGoneElementUnderAnyKey)
{
    CGLElement gone, kept;
    gone.m_strName = "OLD";
    kept.m_strName = "KEPT";
    COrderedStringMap map;
    map.SetAt("OLD", &gone);
    map.SetAt("KEPT", &kept);
    // From here the element's name no longer matches its key, so a lookup by name would not find
    // the stale entry.
    gone.m_strName = "NEW";
    std::vector<CGLElement*> removed;
    // The dropped element is reported through removed and not deleted, which matters because it
    // lives on the stack.
    RemapOrderedMap(map, {&kept}, {}, removed);
    EXPECT_EQ(map.GetOrder(), (std::vector<CGLElement*>{&kept}));
    EXPECT_EQ(map.Lookup("OLD"), nullptr);
    EXPECT_EQ(map.GetMapCount(), 1u);
    EXPECT_EQ(removed, (std::vector<CGLElement*>{&gone}));
}

TEST(CRoundRobinList, HandsOutInTurnAndWraps)
{
    CTimer p, q(1.0), r;
    CObList list;
    list.m_aObjects = {&p, &q, &r};
    CRoundRobinList rr;
    EXPECT_EQ(rr.GetNextOfKind(nullptr), nullptr); // no list yet
    rr.SetList(&list);
    // A null class accepts objects of any kind.
    EXPECT_EQ(rr.GetNextOfKind(nullptr), &p);
    EXPECT_EQ(rr.GetNextOfKind(nullptr), &q);
    EXPECT_EQ(rr.GetNextOfKind(nullptr), &r);
    EXPECT_EQ(rr.GetNextOfKind(nullptr), &p);

    // With a class that only Q has, every call gives Q.
    CTimerManager m;
    CObList mixed;
    mixed.m_aObjects = {&p, &m, &r};
    CRoundRobinList rk;
    rk.SetList(&mixed);
    // After m the search passes r, wraps to p and reaches m again, so entries of other classes are
    // skipped without ending the search.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rk.GetNextOfKind(RUNTIME_CLASS(CTimerManager)), &m) << i;
    EXPECT_EQ(rk.GetNextOfKind(RUNTIME_CLASS(CRoundRobinList)), nullptr);
}

TEST(CRoundRobinList, GetNextAtStopsAfterAFullCircle)
{
    CRoundRobinList rr;
    // Without a list there is nothing to visit, so the index is overwritten with -1, the value
    // that ends a walk like the loop below.
    int i = 3;
    EXPECT_EQ(rr.GetNextAt(i), nullptr);
    EXPECT_EQ(i, -1);
    CObList empty;
    rr.SetList(&empty);
    i = 0;
    EXPECT_EQ(rr.GetNextAt(i), nullptr);
    EXPECT_EQ(i, -1);

    CTimer a, b, c;
    CObList list;
    list.m_aObjects = {&a, &b, &c};
    rr.SetList(&list);
    rr.GetNextOfKind(nullptr); // index 1
    // SaveIndex returns 1 and marks it as the end of the circle. The walk visits 1, 2 and 0; the
    // next index would be 1 again, so i becomes -1.
    i = rr.SaveIndex();
    std::vector<CObject*> aSeen;
    while (i != -1 && aSeen.size() < 10)
        aSeen.push_back(rr.GetNextAt(i));
    EXPECT_EQ(aSeen, (std::vector<CObject*>{&b, &c, &a}));
    EXPECT_EQ(rr.GetIndex(), 0); // the last index before coming full circle
}

TEST(CRoundRobinList, ArchiveKeepsIndexes)
{
    CRoundRobinList rr;
    CTimer a, b;
    CObList list;
    list.m_aObjects = {&a, &b};
    rr.SetList(&list);
    rr.GetNextOfKind(nullptr);
    rr.SaveIndex();
    CArchive out;
    rr.Serialize(out);
    CArchive in(out.GetBuffer());
    CRoundRobinList read;
    read.Serialize(in);
    EXPECT_EQ(read.GetIndex(), 1);
    EXPECT_EQ(read.GetSavedIndex(), 1);
    // The list pointer is not part of the record, so SetList has to follow a load before objects
    // can be handed out.
    EXPECT_EQ(read.GetList(), nullptr);

    // The first layout is the version word 1 and the index, here 2. It stores no saved index,
    // which therefore reads as -1.
    CArchive v1;
    v1 << std::int32_t(1) << std::int32_t(2);
    CArchive in1(v1.GetBuffer());
    CRoundRobinList old;
    old.Serialize(in1);
    EXPECT_EQ(old.GetIndex(), 2);
    EXPECT_EQ(old.GetSavedIndex(), -1);

    // A later word reads both indexes: only the first layout lacks the saved one.
    CArchive v3;
    v3 << std::int32_t(3) << std::int32_t(4) << std::int32_t(5);
    CArchive in3(v3.GetBuffer());
    CRoundRobinList later;
    later.Serialize(in3);
    EXPECT_EQ(later.GetIndex(), 4);
    EXPECT_EQ(later.GetSavedIndex(), 5);
    EXPECT_EQ(in3.GetBytesLeft(), 0u);
}

TEST(DeleteObListObjects, SkipsNullEntriesAndEmptiesTheList)
{
    int nDeleted = 0;
    CObList list;
    // The null stands between two objects, so stopping at it would leave the count at 1.
    list.m_aObjects = {new CCounted(&nDeleted), nullptr, new CCounted(&nDeleted)};
    DeleteObListObjects(list);
    EXPECT_EQ(nDeleted, 2);
    EXPECT_TRUE(list.m_aObjects.empty());
}

TEST(CVarnameToTypeAndValue, RecordIsNameValueAndObjectWithoutTheType)
{
    CVarnameToTypeAndValue var;
    EXPECT_EQ(var.m_nType, CVarnameToTypeAndValue::TYPE_STRING);
    var.m_strName = "N";
    // Differs from the default on purpose: the TYPE_STRING seen after reading then shows that the
    // type was not stored.
    var.m_nType = CVarnameToTypeAndValue::TYPE_INTEGER;
    var.m_strValue = "12";
    CArchive out;
    out.WriteObject(&var);
    // New-class tag, schema 1, the class name, then name, value and a null object: no type.
    CArchive expected;
    const std::string strClass = "CVarnameToTypeAndValue";
    expected << std::uint16_t(0xFFFF) << std::uint16_t(1)
             << static_cast<std::uint16_t>(strClass.size());
    expected.Write(strClass.data(), strClass.size());
    expected << std::string("N") << std::string("12");
    expected.WriteObject(nullptr);
    EXPECT_EQ(out.GetBuffer(), expected.GetBuffer());

    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CVarnameToTypeAndValue)));
    auto* p = static_cast<CVarnameToTypeAndValue*>(pRead.get());
    EXPECT_EQ(p->m_strName, "N");
    EXPECT_EQ(p->m_nType, CVarnameToTypeAndValue::TYPE_STRING); // a text without an object
    EXPECT_EQ(p->m_strValue, "12");
    EXPECT_EQ(p->m_pObject, nullptr);
}

TEST(CVarnameToTypeAndValue, SchemaTwoRecordsOfEarlierBuildsKeepTheirType)
{
    CArchive out;
    const std::string strClass = "CVarnameToTypeAndValue";
    out << std::uint16_t(0xFFFF) << std::uint16_t(2) << static_cast<std::uint16_t>(strClass.size());
    out.Write(strClass.data(), strClass.size());
    out << std::string("N") << std::string("12");
    out.WriteObject(nullptr);
    // Schema 2 puts the type behind the object. Without this word the same text and null object
    // would read as TYPE_STRING, as in the test above.
    out << std::int32_t(CVarnameToTypeAndValue::TYPE_INTEGER);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CVarnameToTypeAndValue)));
    auto* p = static_cast<CVarnameToTypeAndValue*>(pRead.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_strValue, "12");
    EXPECT_EQ(p->m_nType, CVarnameToTypeAndValue::TYPE_INTEGER);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
}

TEST(CVarnameToTypeAndValue, SchemaOneRecordsInferTheirType)
{
    for (const bool bObject : {true, false})
    {
        SCOPED_TRACE(bObject);
        // A schema-1 record (name, value, object) behind a new-class tag.
        CArchive out;
        const std::string strClass = "CVarnameToTypeAndValue";
        out << std::uint16_t(0xFFFF) << std::uint16_t(1)
            << static_cast<std::uint16_t>(strClass.size());
        out.Write(strClass.data(), strClass.size());
        out << std::string("List1") << std::string("");
        // The archive stores this object's content and reading creates a separate object, so pHeld
        // never deletes the one on the stack.
        CTimer held;
        out.WriteObject(bObject ? &held : nullptr);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CObject> pRead(in.ReadObject(RUNTIME_CLASS(CVarnameToTypeAndValue)));
        auto* p = static_cast<CVarnameToTypeAndValue*>(pRead.get());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_strName, "List1");
        std::unique_ptr<CObject> pHeld(p->m_pObject); // the table's to delete
        // Schema 1 holds no type, so the presence of an object decides: one gives TYPE_OBJECT,
        // none gives TYPE_STRING.
        EXPECT_EQ(p->m_nType, bObject ? CVarnameToTypeAndValue::TYPE_OBJECT
                                      : CVarnameToTypeAndValue::TYPE_STRING);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
    }
}
