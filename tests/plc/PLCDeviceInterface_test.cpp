#include "data/PLCDeviceInterface.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct CPoints
{
    std::vector<std::uint32_t> ids, kinds, values;
    std::vector<std::string> names, tags;
    int Get(const CPLCDeviceInterface& table, std::uint32_t nId)
    {
        return table.GetPLCPoints(nId, ids, kinds, names, tags, values);
    }
};

void Register(CPLCDeviceInterface& table)
{
    table.AddPLCPoint(1000006, 1, "モータ駆動", "", 1);
    table.AddPLCPoint(1000002, 1, "コンベア発進", "", 1);
    table.AddPLCPoint(1000014, 0, "プッシャ前端リミット", "", 1);
}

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
    EXPECT_EQ(out.Get(table, 0), 3);
    EXPECT_EQ(out.ids, (std::vector<std::uint32_t>{1000006, 1000002, 1000014}));
    EXPECT_EQ(out.Get(table, 1000014), 4); // appended behind what was there
    EXPECT_EQ(out.names.back(), "プッシャ前端リミット");
    EXPECT_EQ(out.Get(table, 4242), 4); // unknown id: nothing added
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
    SetMessageHost(pPrevious);
    EXPECT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.GetPLCValue(1000002), 1u);
    ASSERT_EQ(recorder.GetCount(), 1u);
    EXPECT_EQ(recorder.GetMessages().back().m_strText, "DEBUG: 多重設定");
}

TEST(CPLCDeviceInterface, StoredTableRestoresUserSettingsMatchedById)
{
    // A stored table in another order (or with points the device no longer has, or without
    // some it has now) gives each registered point only its own stored settings.
    CPLCDeviceInterface stored;
    stored.AddPLCPoint(1000014, 1, "limit", "D3", 0);
    stored.AddPLCPoint(1000002, 0, "start", "D2", 0);
    stored.AddPLCPoint(1000006, 0, "motor", "D1", 0);
    CPLCDeviceInterface other;
    other.AddPLCPoint(1000002, 0, "start", "D2", 0);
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
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(table.m_PointTags, c.aTags);
        EXPECT_EQ(table.m_PointIds, (std::vector<std::uint32_t>{1000006, 1000002, 1000014}));
    }
    CPLCDeviceInterface table;
    Register(table);
    CArchive in(Stored(stored));
    table.Serialize(in);
    EXPECT_EQ(table.m_PointNames[0], "motor");
    EXPECT_EQ(table.m_PointKinds[2], 1u);
    EXPECT_EQ(table.GetPLCValue(1000006), 0u);
}

TEST(CPLCDeviceInterface, VersionTwoRestoresTagsByName)
{
    CArchive out;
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
    EXPECT_EQ(aBack[0], 3);
}

TEST(CPLCDeviceInterface, DamagedRecordThrowsAndKeepsTheTable)
{
    CPLCDeviceInterface stored;
    stored.AddPLCPoint(1000006, 0, "motor", "D1", 0);
    std::vector<std::uint8_t> aBytes = Stored(stored);
    aBytes.resize(aBytes.size() - 2);
    CPLCDeviceInterface table;
    Register(table);
    CArchive in(aBytes);
    EXPECT_THROW(table.Serialize(in), CArchiveException);
    EXPECT_EQ(table.m_PointTags[0], "");
    EXPECT_EQ(table.GetPLCValue(1000006), 1u);
}
