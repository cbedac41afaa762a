/*
 * Checks the table of PLC points that a device offers: registering, listing, setting, storing and
 * restoring. The table keeps parallel arrays with one entry per point, in the order of
 * registration. Restoring works on a table whose points are already registered, so the tests
 * register first and then read an archive into it; the record supplies settings and does not add
 * points. The last test follows the same path through whole models, from creating a device to
 * finding it in a reopened document.
 */
#include "data/PLCDeviceInterface.h"
#include "document/QoremuDoc.h"
#include "elements/SharedFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Object.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Plays a caller that keeps its arrays over several calls. GetPLCPoints appends to them, so the
// counts grow from one Get to the next.
struct CPoints
{
    std::vector<std::uint32_t> ids, kinds, values;
    std::vector<std::string> names, tags;
    int Get(const CPLCDeviceInterface& table, std::uint32_t nId)
    {
        return table.GetPLCPoints(nId, ids, kinds, names, tags, values);
    }
};

// The ids are not in ascending order, so a table that sorted them would fail the order checks.
// Every value starts at 1, which makes a stored 0 visible after restoring.
void Register(CPLCDeviceInterface& table)
{
    table.AddPLCPoint(1000006, 1, "モータ駆動", "", 1);
    table.AddPLCPoint(1000002, 1, "コンベア発進", "", 1);
    table.AddPLCPoint(1000014, 0, "プッシャ前端リミット", "", 1);
}

// Serialize serves both directions and is not const, hence the cast. A CArchive made without bytes
// is written to, and one made from a buffer is read.
std::vector<std::uint8_t> Stored(const CPLCDeviceInterface& table)
{
    CArchive ar;
    const_cast<CPLCDeviceInterface&>(table).Serialize(ar);
    return ar.GetBuffer();
}
} // namespace

TEST(CPLCDeviceInterface, ListsAllOrOnePointAndAppendsToTheCallersArrays)
{
    CPLCDeviceInterface table;
    Register(table);
    CPoints out;
    // Id 0 asks for all points. The result is the number of entries now in the arrays, not the
    // number added: 3 here, then 4, and still 4 after an unknown id.
    EXPECT_EQ(out.Get(table, 0), 3);
    EXPECT_EQ(out.ids, (std::vector<std::uint32_t>{1000006, 1000002, 1000014}));
    EXPECT_EQ(out.Get(table, 1000014), 4); // appended behind what was there
    EXPECT_EQ(out.names.back(), "プッシャ前端リミット");
    EXPECT_EQ(out.Get(table, 4242), 4); // unknown id: nothing added
    // An unknown id reads as 0, the same as a point whose value is 0, so the value alone does not
    // show whether a point exists.
    EXPECT_EQ(table.GetPLCValue(4242), 0u);
    table.SetPLCPoint(1000002, "X10", "start", 0);
    EXPECT_EQ(table.GetPLCValue(1000002), 0u);
    table.SetPLCPoint(4242, "T", "N", 5); // unknown id: nothing changes
    EXPECT_EQ(table.GetCount(), 3);
}

TEST(CPLCDeviceInterface, DuplicateIdIsRefusedWithAMessage)
{
    CMessageRecorder recorder;
    IMessageHost* pPrevious = SetMessageHost(&recorder);
    CPLCDeviceInterface table;
    Register(table);
    table.AddPLCPoint(1000002, 0, "again", "T", 0);
    // The earlier host is put back while the recorder still exists, as the host pointer would
    // otherwise outlive it. This comes before the checks, because a failing ASSERT leaves the
    // function at once.
    SetMessageHost(pPrevious);
    EXPECT_EQ(table.GetCount(), 3);
    // The value 1 comes from the first registration; the refused call carried 0.
    EXPECT_EQ(table.GetPLCValue(1000002), 1u);
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages().back().m_strText, "DEBUG: 多重設定");
}

TEST(CPLCDeviceInterface, StoredTableRestoresUserSettingsMatchedById)
{
    // A stored table in another order (or with points the device no longer has, or without
    // some it has now) gives each registered point only its own stored settings.
    CPLCDeviceInterface stored;
    // Register uses the order 1000006, 1000002, 1000014, so matching by id gives D1, D2, D3.
    // Matching by position would give D3, D2, D1.
    stored.AddPLCPoint(1000014, 1, "limit", "D3", 0);
    stored.AddPLCPoint(1000002, 0, "start", "D2", 0);
    stored.AddPLCPoint(1000006, 0, "motor", "D1", 0);
    CPLCDeviceInterface other;
    other.AddPLCPoint(1000002, 0, "start", "D2", 0);
    // No such point is registered, so D9 must not turn up anywhere. The two registered points that
    // this table lacks keep their empty tags.
    other.AddPLCPoint(9999999, 0, "gone", "D9", 0);
    struct
    {
        const CPLCDeviceInterface* pStored;
        std::vector<std::string> aTags;
    } const aCases[] = {
        {&stored, {"D1", "D2", "D3"}}, // same count, other order: by id, not by position
        {&other, {"", "D2", ""}},
    };
    for (const auto& c : aCases)
    {
        CPLCDeviceInterface table;
        Register(table);
        CArchive in(Stored(*c.pStored));
        table.Serialize(in);
        // The whole record must be used up, or whatever follows it in a longer archive would be
        // read from the wrong byte.
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(table.m_PointTags, c.aTags);
        EXPECT_EQ(table.m_PointIds, (std::vector<std::uint32_t>{1000006, 1000002, 1000014}));
    }
    CPLCDeviceInterface table;
    Register(table);
    CArchive in(Stored(stored));
    table.Serialize(in);
    // Name, kind and value are taken over along with the tag: 1000014 was registered with kind 0
    // and stored with 1, and 1000006 was registered with value 1 and stored with 0.
    EXPECT_EQ(table.m_PointNames[0], "motor");
    EXPECT_EQ(table.m_PointKinds[2], 1u);
    EXPECT_EQ(table.GetPLCValue(1000006), 0u);
}

TEST(CPLCDeviceInterface, VersionTwoRestoresTagsByName)
{
    CArchive out;
    // A version 2 record built by hand: the version number, a list of names and a list of tags in
    // the same order. It has no ids, so the name is the link. "unknown" matches no point and its
    // tag is dropped, and values, which the record lacks, stay as registered.
    out << static_cast<std::int32_t>(2);
    out.WriteStringList({"コンベア発進", "unknown"});
    out.WriteStringList({"T-START", "T-X"});
    CPLCDeviceInterface table;
    Register(table);
    CArchive in(out.GetBuffer());
    table.Serialize(in);
    EXPECT_EQ(table.m_PointTags, (std::vector<std::string>{"", "T-START", ""}));
    EXPECT_EQ(table.GetPLCValue(1000002), 1u);
    const std::vector<std::uint8_t> aBack = Stored(table); // written back in the current form
    ASSERT_GE(aBack.size(), 4u);
    // The version is a 32-bit number at the start of the record with its low byte first, so this
    // byte alone shows version 3.
    EXPECT_EQ(aBack[0], 3);
}

TEST(CPLCDeviceInterface, DamagedRecordThrowsAndKeepsTheTable)
{
    CPLCDeviceInterface stored;
    stored.AddPLCPoint(1000006, 0, "motor", "D1", 0);
    std::vector<std::uint8_t> aBytes = Stored(stored);
    // With only the last two bytes gone, reading starts well and fails late. The registered tag
    // and value must still be there afterwards, so settings may not be taken over before the whole
    // record has been read.
    aBytes.resize(aBytes.size() - 2);
    CPLCDeviceInterface table;
    Register(table);
    CArchive in(aBytes);
    EXPECT_THROW(table.Serialize(in), CArchiveException);
    EXPECT_EQ(table.m_PointTags[0], "");
    EXPECT_EQ(table.GetPLCValue(1000006), 1u);
}

// Every device with a point table lists its points through the element's own list operation, as
// it registered them: in its order, each with its kind, its name, no tag and the value 1. A
// point set through the element keeps its name, tag and value in a model saved and opened again.
TEST(CPLCDeviceInterface, EveryDeviceListsItsRegisteredPointsAndASavedModelKeepsThemSet)
{
    // The fields are id, kind, name, tag and value; the two commas in a row enclose the empty tag.
    // The same id may occur in several devices, even under another name, as it is looked up within
    // one device's table.
    const std::vector<std::string> conveyor = {"1000006,1,モータ駆動,,1",
                                               "1000002,1,コンベア発進,,1",
                                               "1000016,1,プッシャー上昇,,1",
                                               "1000017,1,プッシャー下降,,1",
                                               "1000013,1,プッシャー押し出し,,1",
                                               "1000019,0,プッシャー上限リミット,,1",
                                               "1000018,0,プッシャー下限リミット,,1",
                                               "1000014,0,プッシャ前端リミット,,1",
                                               "1000015,0,プッシャ戻り端リミット,,1"};
    const std::vector<std::string> turn = {"1000006,1,モータ駆動,,1", "1000002,1,コンベア発進,,1",
                                           "1000013,1,プッシャー,,1", "1000014,0,プッシャー出端,,1",
                                           "1000015,0,プッシャー戻り端,,1"};
    // The names are compared byte by byte, so the mix of ASCII and full-width brackets is part of
    // the expected text.
    const std::vector<std::string> decision = {"1000021,1,プッシャー正転,,1",
                                               "1000022,1,プッシャー逆転,,1",
                                               "1000023,1,プッシャー高速,,1",
                                               "1000006,1,コンベア駆動,,1",
                                               "1000027,1,プッシャークラッチ,,1",
                                               "1000031,0,戻り近接スイッチ,,1",
                                               "1000052,0,プッシャー最遠スイッチ,,1",
                                               "1000062,1,ONトリガー（トリガーモード専用）,,1",
                                               "1000063,1,OFFトリガー(トリガーモード専用）,,1"};
    struct
    {
        const char* pszClass;
        std::vector<std::string> points;
    } const aCases[] = {
        {"CGLConveyer", conveyor},
        {"CGLTurnConveyer", turn},
        {"CGLLeftTurnConveyer", turn},
        {"CGLRightTurnConveyer", turn},
        {"CGLDecisionPointConveyer", decision},
        {"CGLTDecisionPointConveyer", decision},
        {"CGLMergeConveyer", {"1000006,1,モータ駆動,,1", "1000002,1,コンベア発進,,1"}},
        {"CGLPowerControler", {"1000003,1,パワー駆動,,1"}},
        {"CGLSensor", {"1000001,0,光電管スイッチ機能,,1"}},
        {"CGLStopperDevice",
         {"1000024,1,ストッパー下降,,1", "1000020,1,ストッパー上昇,,1",
          "1000025,0,ストッパー下降端リミット,,1", "1000057,0,ストッパー上端リミット,,1"}},
        {"CGLTraverser2",
         {"1000004,0,リミットスイッチ下限,,1", "1000005,0,リミットスイッチ上限,,1"}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszClass);
        // Classes are looked up by name in the runtime registry; null means that the name is not
        // registered in the test program.
        const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(c.pszClass);
        ASSERT_NE(pClass, nullptr);
        CQoremuDoc doc;
        CGLElement* pDevice = CreateElementByClassName(pClass, 0.0f, 0.0f, 0.0f, "DEVICE", 1, &doc);
        ASSERT_NE(pDevice, nullptr);
        doc.AddElement(pDevice, true);
        std::vector<std::string> points;
        EXPECT_EQ(pDevice->GetPLCPoints(points), static_cast<int>(c.points.size()));
        EXPECT_EQ(points, c.points);

        // The last point renamed, tagged and inverted through the element.
        const std::string strId = c.points.back().substr(0, 7);
        // The id, new name and new tag go in as one text and the value as a separate argument. The
        // kind is not among them and so has to stay as registered.
        EXPECT_EQ(pDevice->WritePLCPoint(strId + ",RENAMED,X7", 0), 1);
        std::vector<std::string> expected = c.points;
        // Builds the expected entry from the seven-digit id, then the three characters from
        // position 7, which are comma, kind and comma, then the new settings. For CGLSensor,
        // "1000001,0,光電管スイッチ機能,,1" becomes "1000001,0,RENAMED,X7,0".
        expected.back() = strId + expected.back().substr(7, 3) + "RENAMED,X7,0";
        CArchive out;
        doc.WriteModel(out);
        CQoremuDoc reopened;
        CArchive in(out.GetBuffer());
        ASSERT_TRUE(reopened.ReadModel(in));
        CGLElement* pRead = reopened.FindElementByName("DEVICE");
        ASSERT_NE(pRead, nullptr);
        // The vector still holds the first listing, which must not mix with the one from the
        // reopened model.
        points.clear();
        pRead->GetPLCPoints(points);
        EXPECT_EQ(points, expected);
        reopened.CloseDocument();
        doc.CloseDocument();
    }
}
