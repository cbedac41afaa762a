// Grouping and ungrouping as the user does it, on conveyors of the model: where the members
// stand once the group lets them go.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// What the model file holds of each element.
std::vector<std::vector<std::uint8_t>> SavedRecords(const CElementList& elements)
{
    std::vector<std::vector<std::uint8_t>> records;
    for (CGLElement* p : elements)
    {
        CArchive out;
        out.WriteObject(p);
        records.push_back(out.GetBuffer());
    }
    return records;
}
} // namespace

// The user groups conveyors that stand at positions a float holds only approximately, and
// ungroups them without moving anything: every member stands exactly where it stood, and the
// model saves as it did before (the group's frame offsets once put 0.2 at 0.19999999).
TEST(CGLGroup, AnUnmovedGroupUngroupedLeavesItsMembersExactlyWhereTheyStood)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    struct SPlace
    {
        float x, z, y, rz;
    };
    const SPlace aPlaces[] = {
        {1.3f, 0.0f, 0.7f, 0.0f}, {0.2f, 0.45f, 2.1f, 90.0f}, {-7.9f, 1.1f, 33.3f, 12.5f}};
    CElementList members;
    for (const SPlace& p : aPlaces)
    {
        CGLElement* e = doc.PlaceElementOfClass("CGLConveyer", "STRAIGHT_CONVEYER_");
        ASSERT_NE(e, nullptr);
        e->SetPosition(p.x, p.z, p.y);
        e->SetRotationZ(p.rz);
        members.push_back(e);
    }
    doc.ClearSelection();
    const auto before = SavedRecords(members);
    for (CGLElement* e : members)
        doc.SelectElement(e);
    doc.OnGroup();
    CGLElement* pGroup = members.front()->GetAttachedTo();
    ASSERT_NE(pGroup, nullptr);
    const auto ExpectWhereTheyStood = [&]
    {
        for (std::size_t i = 0; i < members.size(); ++i)
        {
            SCOPED_TRACE(i);
            CGLElement* e = members[i];
            EXPECT_FALSE(e->IsAttached());
            EXPECT_EQ(e->GetPositionX(), aPlaces[i].x);
            EXPECT_EQ(e->GetPositionZ(), aPlaces[i].z);
            EXPECT_EQ(e->GetPositionY(), aPlaces[i].y);
            EXPECT_EQ(e->GetRotationZ(), aPlaces[i].rz);
        }
    };
    doc.SelectElement(pGroup);
    doc.OnUngroup();
    ExpectWhereTheyStood();
    EXPECT_EQ(SavedRecords(members), before);
    // Grouped again by the undo and let go by its redo: the same.
    EXPECT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.Redo());
    ExpectWhereTheyStood();
    // The grouping itself undone.
    EXPECT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.Undo());
    ExpectWhereTheyStood();
    doc.CloseDocument();
}

// A group the user moved lets its members go where the move took them, not where they stood
// when they were grouped.
TEST(CGLGroup, AMovedGroupUngroupedLeavesItsMembersWhereTheMoveTookThem)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CGLElement* a = doc.PlaceElementOfClass("CGLConveyer", "STRAIGHT_CONVEYER_");
    CGLElement* b = doc.PlaceElementOfClass("CGLConveyer", "STRAIGHT_CONVEYER_");
    ASSERT_NE(b, nullptr);
    a->SetPosition(1.3f, 0.0f, 0.7f);
    b->SetPosition(0.2f, 0.45f, 2.1f);
    doc.ClearSelection();
    doc.SelectElement(a);
    doc.SelectElement(b);
    doc.OnGroup();
    CGLElement* pGroup = a->GetAttachedTo();
    ASSERT_NE(pGroup, nullptr);
    // Dragged as the view's mouse editing drags it.
    doc.RecordMove(pGroup);
    pGroup->SetPosition(pGroup->GetPositionX() + 1.5f, pGroup->GetPositionZ(),
                        pGroup->GetPositionY() - 2.0f);
    doc.SelectElement(pGroup);
    doc.OnUngroup();
    EXPECT_NEAR(a->GetPositionX(), 2.8f, 1e-5f);
    EXPECT_NEAR(a->GetPositionY(), -1.3f, 1e-5f);
    EXPECT_NEAR(b->GetPositionX(), 1.7f, 1e-5f);
    EXPECT_NEAR(b->GetPositionZ(), 0.45f, 1e-5f);
    EXPECT_NEAR(b->GetPositionY(), 0.1f, 1e-5f);
    doc.CloseDocument();
}
