/*
 * Checks how an anchor point picks the next element for a key and how its settings survive
 * storage. A lookup tries the rules, whose targets are found by name among linked elements, then
 * falls back to a separately linked default unless that is switched off or blocked for the key.
 * Most tests build the linked fixture and compare the answer by name. The record tests cut and
 * splice stored bytes, so they depend on the exact layout the anchor writes. The profile tests
 * need the profile in place before an anchor is constructed, since construction reads the type
 * defaults.
 */
#include "RobotTestKit.h"
#include "devices/vehicles/GLAnchorPoint.h"
#include "document/QoremuDoc.h"
#include "document/ViewHost.h"
#include "elements/NamedConnections.h"
#include "geometry/LocalMatrixCalculator.h"
#include "tests/support/TestElements.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// An anchor linked to three sinks: A and B as rule targets over connection 2, and the default over
// connection 1. It starts without rules, so until a test adds some, each key leads to the default.
struct CAnchorFixture
{
    CAnchorFixture()
    {
        // Rules refer to targets by name, so the names must match the strings the tests pass to
        // AddRule.
        for (CTestSink* p : {&a, &b, &fallback})
            p->m_strName = p == &a ? "A" : p == &b ? "B" : "DEFAULT";
        AddNamedConnectionPair(ControlConnectName(2), &anchor, &a);
        AddNamedConnectionPair(ControlConnectName(2), &anchor, &b);
        AddNamedConnectionPair(ControlConnectName(1), &anchor, &fallback);
    }
    // Turns the element found into a short label by comparing addresses; a null result, or an
    // element outside the fixture, reads as "none".
    const char* Next(const std::string& strKey)
    {
        CGLElement* p = anchor.GetNextByKey(strKey);
        return p == &a ? "A" : p == &b ? "B" : p == &fallback ? "DEFAULT" : "none";
    }
    CGLAnchorPoint anchor;
    CTestSink a, b, fallback;
};
} // namespace

TEST(CGLAnchorPoint, RulesFallThroughToTheDefaultAndBlockOnlyTheDefault)
{
    CAnchorFixture f;
    f.anchor.AddRule("K1", "MISSING", 0); // target not linked: falls through
    f.anchor.AddRule("K1", "B", 0);
    f.anchor.AddRule("K2", "MISSING", 0);
    f.anchor.AddRule("K3", "A", 1); // blocked key with a present target
    // The flag 1 matters only once no target is found: K3 still reaches A, while K4 has a missing
    // target and gets nothing instead of the default.
    f.anchor.AddRule("K4", "MISSING", 1);
    struct Case
    {
        const char* pszKey;
        const char* pszNext;
    };
    for (const Case& c : {Case{"K1", "B"}, Case{"K2", "DEFAULT"}, Case{"K3", "A"},
                          Case{"K4", "none"}, Case{"OTHER", "DEFAULT"}})
        EXPECT_STREQ(f.Next(c.pszKey), c.pszNext) << c.pszKey;
    f.anchor.SetUseDefault(0);
    EXPECT_STREQ(f.Next("OTHER"), "none");
    EXPECT_STREQ(f.Next("K1"), "B");

    f.anchor.SetPatternMode(1);
    // The default is still off here, so an answer for PALLET can only come from the pattern.
    f.anchor.AddRule("P*", "A", 0);
    EXPECT_STREQ(f.Next("PALLET"), "A");
}

TEST(CGLAnchorPoint, LitMarksFollowNextLight)
{
    CAnchorFixture f;
    f.anchor.AddRule("K", "A", 0);
    f.anchor.SetLit(1);
    EXPECT_STREQ(f.Next("K"), "A");
    EXPECT_EQ(f.a.m_bLighten, 1);
    EXPECT_EQ(f.anchor.m_bLighten, 0);
    // The second lookup lights its element without another SetLit, so the first one does not use
    // up the lit state.
    EXPECT_STREQ(f.Next("X"), "DEFAULT");
    EXPECT_EQ(f.fallback.m_bLighten, 1);

    CAnchorFixture off;
    off.anchor.AddRule("K", "A", 0);
    off.anchor.SetNextLight(0);
    off.anchor.SetLit(1);
    EXPECT_EQ(off.anchor.m_bLighten, 0);
    EXPECT_STREQ(off.Next("K"), "A");
    EXPECT_STREQ(off.Next("X"), "DEFAULT");
    EXPECT_EQ(off.a.m_bLighten + off.fallback.m_bLighten, 0);
}

// Opening the anchor starts linking its default next element in the active view; without a
// document nothing happens.
TEST(CGLAnchorPoint, OpeningItStartsLinkingItsDefaultNextElement)
{
    struct CLinkingHost : CRecordingViewHost
    {
        bool StartNamedConnection(const std::string& strName) override
        {
            m_Started.push_back(strName);
            return true;
        }
        std::vector<std::string> m_Started;
    } host;
    CQoremuDoc doc;
    doc.SetViewHost(&host);
    CGLAnchorPoint lone;
    // This anchor belongs to no document, so the call has no view to reach and must simply return.
    lone.OnDoubleClick();
    auto* pAnchor = new CGLAnchorPoint;
    pAnchor->m_strName = "ANCHOR_1";
    doc.AddElement(pAnchor, true);
    pAnchor->OnDoubleClick();
    EXPECT_EQ(host.m_Started, std::vector<std::string>{ControlConnectName(1)});
    doc.SetViewHost(nullptr);
}

TEST(CGLAnchorPoint, ASecondDefaultReplacesTheFirst)
{
    CAnchorFixture f;
    CTestSink second("SECOND");
    // The fixture already made this link; repeating it must leave the count at 1 rather than add a
    // duplicate.
    AddNamedConnectionPair(ControlConnectName(1), &f.anchor, &f.fallback);
    EXPECT_EQ(CountConnections(&f.anchor, ControlConnectName(1)), 1);
    AddNamedConnectionPair(ControlConnectName(1), &f.anchor, &second);
    EXPECT_EQ(CountConnections(&f.anchor, ControlConnectName(1)), 1);
    EXPECT_EQ(f.anchor.GetNextByKey("X"), &second);
    // Replacing the default must also clear the old target's incoming side, or it would still list
    // an anchor that no longer leads to it.
    EXPECT_TRUE(f.fallback.GetIncomingConnectionList().empty());
    EXPECT_EQ(second.GetIncomingConnectionList().size(), 1u);
}

TEST(CGLAnchorPoint, RecordKeepsTheRuleTableAndReadsOlderVersions)
{
    CGLAnchorPoint anchor;
    anchor.SetNextLight(0);
    anchor.SetPatternMode(1);
    anchor.AddRule("K", "A", 1);
    anchor.AddRule("L", "B", 0);
    const std::vector<std::uint8_t> aBytes = StoreRecord(anchor);
    CGLAnchorPoint copy;
    EXPECT_EQ(LoadRecord(copy, aBytes), 0u);
    EXPECT_EQ(copy.GetRuleCount(), 2u);
    EXPECT_EQ(copy.GetNextLight(), 0);
    // Comparing the stored bytes also covers what has no check of its own above, such as the
    // pattern mode and each rule's blocking flag.
    EXPECT_EQ(StoreRecord(copy), aBytes);

    CArchive head;
    // The qualified call writes just the base part, so the buffer's size is the offset at which
    // the anchor's own data begins, with its version number first.
    anchor.CGLElement::Serialize(head);
    const std::size_t nAt = head.GetBuffer().size();
    // Version 1: use default, then the rules; NextLight keeps its default.
    std::vector<std::uint8_t> aOld(aBytes.begin(), aBytes.begin() + nAt + 8);
    // Leaves out the eight bytes from nAt + 8 up to nAt + 16, settings that version 1 does not
    // have, and continues with the rule table.
    aOld.insert(aOld.end(), aBytes.begin() + nAt + 16, aBytes.end());
    aOld[nAt] = 1;
    CGLAnchorPoint old;
    EXPECT_EQ(LoadRecord(old, aOld), 0u);
    EXPECT_EQ(old.GetNextLight(), 1);
    EXPECT_EQ(old.GetRuleCount(), 2u);
    // A record without NextLight leaves the setting the new anchor took from its type defaults.
    CTempProfile profile;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next anchor is constructed.
    std::ofstream(profile.m_strPath) << "[AnchorPoint]\nNextLight=false\n";
    CGLAnchorPoint unlit;
    ASSERT_EQ(unlit.GetNextLight(), 0);
    EXPECT_EQ(LoadRecord(unlit, aOld), 0u);
    EXPECT_EQ(unlit.GetNextLight(), 0);
}

TEST(CGLAnchorPoint, ProfileSectionHoldsColourAndNextLight)
{
    CTempProfile profile;
    CGLAnchorPoint first;
    const std::string strText = profile.Read();
    for (const char* psz : {"[AnchorPoint]", "Color_1_Green=102", "NextLight=TRUE"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;
    // Opening the stream truncates the file, so the section now holds NextLight alone, in lower
    // case where the anchor wrote upper case.
    std::ofstream(profile.m_strPath) << "[AnchorPoint]\nNextLight=false\n";
    CGLAnchorPoint second;
    EXPECT_EQ(second.GetNextLight(), 0);
}

TEST(CGLAnchorPoint, ItsFrameFollowsItWhenMovedOrTurned)
{
    CGLAnchorPoint anchor;
    // Maps the local point one unit along X, not the frame's origin, so that a turn shows as well
    // as a move: at position 2 it gives 3.
    const auto Origin = [&]
    {
        double x = 0.0, y = 0.0, z = 0.0;
        anchor.GetLocalFrame()->LocalToReference(nullptr, 1.0, 0.0, 0.0, x, y, z);
        return std::array<double, 3>{x, y, z};
    };
    anchor.SetPosition(2.0f, 0.0f, 3.0f);
    auto p = Origin();
    EXPECT_NEAR(p[0], 3.0, 1e-6);
    EXPECT_NEAR(p[2], 3.0, 1e-6);
    anchor.SetPosition(5.0f, 0.0f, 3.0f);
    p = Origin();
    EXPECT_NEAR(p[0], 6.0, 1e-6);
    anchor.SetRotationZ(90.0f);
    p = Origin();
    EXPECT_NEAR(p[0], 5.0, 1e-5);
    // The absolute value accepts either direction of turn, since the point may land at 2 or 4.
    EXPECT_NEAR(std::abs(p[2] - 3.0), 1.0, 1e-5); // a quarter turn about the vertical
}

// A damaged model file whose rule table holds an empty entry: the anchor reads the rest and
// still answers its default instead of failing when a worker asks it.
TEST(CGLAnchorPoint, AnEmptyRuleEntryOfADamagedRecordIsLeftOut)
{
    CGLAnchorPoint source;
    source.AddRule("K", "A", 0);
    CArchive head;
    source.CGLElement::Serialize(head);
    const std::vector<std::uint8_t> aGood = StoreRecord(source);
    // Skips the version and the settings ahead of the table, 16 bytes in all.
    const std::size_t nTable = head.GetBuffer().size() + 16;
    // The table's count of two, an empty entry, then the one rule as the good record holds it.
    std::vector<std::uint8_t> aBytes(aGood.begin(), aGood.begin() + nTable);
    // Two bytes, low one first, give the count 2; the two zero bytes after them are the empty
    // entry.
    for (const std::uint8_t b : {2, 0, 0, 0})
        aBytes.push_back(b);
    // The good record's own two-byte count is skipped, as the new one replaces it.
    aBytes.insert(aBytes.end(), aGood.begin() + nTable + 2, aGood.end());
    // Loading into an anchor that is already linked lets the surviving rule and the default be
    // looked up afterwards.
    CAnchorFixture f;
    EXPECT_EQ(LoadRecord(f.anchor, aBytes), 0u);
    EXPECT_EQ(f.anchor.GetRuleCount(), 1u);
    EXPECT_STREQ(f.Next("K"), "A");
    EXPECT_STREQ(f.Next("OTHER"), "DEFAULT");
}
