/*
 * Checks barriers, workers, part sources and stocks through their geometry, their stored records
 * and their profile defaults. The barrier tests share a document from the fixture, and the
 * obstacles are read back from that document's map for floor 1. Records are tested in two ways: an
 * object is written and read again, or an older layout is written field by field into an archive
 * and then read, with no bytes left over at the end. Tests that touch the profile switch the
 * global profile file name to a temporary file and must put the old name back, or later tests
 * would read the wrong defaults.
 */
#include "customer/TobrelDummy.h"
#include "customer/TobrelStock.h"
#include "customer/TobrelWorkers.h"
#include "devices/loads/TobrelPartSource.h"
#include "devices/storage/GLRack.h"
#include "document/QoremuDoc.h"
#include "elements/TypeDefaults.h"
#include "geometry/LocalMatrixCalculator.h"
#include "geometry/ObstacleMap.h"
#include "geometry/ObstacleRect.h"
#include "geometry/Vect3f.h"
#include "platform/Archive.h"
#include "platform/Profile.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "workers/walking/GotoAction.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Writes the object with its class header, reads it back and expects the whole buffer to be used
// up. The result is null when the object read is not a T, so callers check it before use. With
// pBytes the written bytes are handed out too, which lets a caller compare two writings of the
// same object.
template <class T>
std::unique_ptr<T> RoundTrip(T& object, std::vector<std::uint8_t>* pBytes = nullptr)
{
    CArchive out;
    out.WriteObject(&object);
    if (pBytes != nullptr)
        *pBytes = out.GetBuffer();
    CArchive in(out.GetBuffer());
    std::unique_ptr<CObject> p(in.ReadObject(nullptr));
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    return std::unique_ptr<T>(dynamic_cast<T*>(p.release()));
}

// A barrier of the document, alone or inside a rack.
class TobrelBarrierTest : public ::testing::Test
{
protected:
    // The block gets its name, number and document before it is added, and its floor afterwards.
    // Floor 1 matters because the tests look for its obstacle in GetObstacleMap(1). A parent given
    // here is only linked, so a test whose rack is a local variable should undo the link before
    // the rack goes away.
    CTobrelDummy* AddBarrier(CGLElement* pParent = nullptr)
    {
        auto* p = new CTobrelDummy;
        int nId = 0;
        p->m_strName = m_doc.NewElementName("BARRIER_", &nId);
        p->m_nId = nId;
        p->SetDocument(&m_doc);
        m_doc.AddElement(p, true);
        p->SetFloorField(1);
        if (pParent != nullptr)
            p->SetParentLink(pParent);
        return p;
    }
    CQoremuDoc m_doc;
};
} // namespace

// For a free block the obstacle is a passage in mode 1 or with the one-way flag set; modes 2 and 3
// without the flag give an ordinary obstacle.
TEST_F(TobrelBarrierTest, ObstaclesAreTwoWayOrOneWayAndFollowTheFrame)
{
    struct SCase
    {
        int nMode, bOneWay;
        bool bPassage;
    };
    const SCase cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {2, 0, false}, {3, 0, false}};
    for (const SCase& t : cases)
    {
        SCOPED_TRACE(t.nMode * 10 + t.bOneWay);
        CTobrelDummy* p = AddBarrier();
        p->SetPosition(5.0f, 0.0f, 1.0f);
        p->SetRotation(0.0f, 90.0f, 0.0f);
        p->SetMode(t.nMode);
        p->SetOneWay(t.bOneWay);
        CObstacleMap* pMap = m_doc.GetObstacleMap(1);
        ASSERT_NE(pMap, nullptr);
        // The blocks of earlier cases stay in the document, so the test measures growth by one and
        // looks at the last entry instead of expecting a fixed size.
        const std::size_t nBefore = pMap->GetObstacles().size();
        p->AddObstacles();
        ASSERT_EQ(pMap->GetObstacles().size(), nBefore + 1);
        const CObstacleRect* r = pMap->GetObstacles().back();
        EXPECT_EQ(r->IsPassage(), t.bPassage);
        // The corners come from the element's frame: (0, 0) is the position.
        EXPECT_NEAR(r->GetPoint(0).x, 5.0, 1e-4);
        EXPECT_NEAR(r->GetPoint(0).y, 1.0, 1e-4);
        // The corner opposite the position, at length 3 and width 2 in the block's own frame. The
        // map is flat: its x is the world x and its y is the world z, which is why far.z is
        // compared with y below.
        CVect3f far(3.0f, 0.0f, 2.0f);
        p->LocalToWorld(far);
        EXPECT_NEAR(r->GetPoint(2).x, far.x, 1e-4);
        EXPECT_NEAR(r->GetPoint(2).y, far.z, 1e-4);
    }
}

TEST_F(TobrelBarrierTest, TheDocumentEntersAFreeBlockIntoItsFloorsMapAtEachRebuild)
{
    // No direct call: the block is in the document's obstacle list, so the maps the document
    // builds after a step hold its footprint; one inside a rack adds none of its own.
    CTobrelDummy* p = AddBarrier();
    p->SetPosition(4.0f, 0.0f, 2.0f);
    p->SetMode(1);
    CGLRack rack;
    rack.m_strName = "RACK";
    AddBarrier(&rack);
    EXPECT_TRUE(m_doc.IsInObstacleList(p));
    m_doc.UpdateStepObservers();
    CObstacleMap* pMap = m_doc.GetObstacleMap(1);
    ASSERT_NE(pMap, nullptr);
    // Two barriers are in the document but only one obstacle is in the map, which shows that the
    // one linked to the rack was left out.
    ASSERT_EQ(pMap->GetObstacles().size(), 1u);
    const CObstacleRect* r = pMap->GetObstacles().front();
    EXPECT_TRUE(r->IsPassage());
    EXPECT_NEAR(r->GetPoint(0).x, 4.0, 1e-4);
    EXPECT_NEAR(r->GetPoint(0).y, 2.0, 1e-4);
    // Moved, it is entered where it stands now.
    p->SetPosition(6.0f, 0.0f, 2.0f);
    m_doc.UpdateStepObservers();
    // The size is still 1 after the second rebuild, so the old footprint was replaced and not kept
    // beside the new one.
    ASSERT_EQ(pMap->GetObstacles().size(), 1u);
    EXPECT_NEAR(pMap->GetObstacles().front()->GetPoint(0).x, 6.0, 1e-4);
}

// The same calls act differently with and without a rack: CycleMode steps the mode inside one and
// flips the one-way flag outside, and MoveBy takes the turns of the holders into account.
TEST_F(TobrelBarrierTest, ModesCycleInsideARackAndMovesTurnWithIt)
{
    CGLRack rack;
    rack.m_strName = "RACK";
    rack.SetRotation(0.0f, 90.0f, 0.0f);
    CTobrelDummy* pInside = AddBarrier(&rack);
    std::vector<int> modes;
    for (int i = 0; i < 5; ++i)
    {
        // The mode is noted before each step, so five rounds show the start value 0, the steps 1,
        // 2 and 3, and the return to 0.
        modes.push_back(pInside->GetMode());
        pInside->CycleMode();
    }
    EXPECT_EQ(modes, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(pInside->GetOneWay(), 0);
    // Inside a rack the block is the rack's: no obstacle of its own.
    const std::size_t nBefore = m_doc.GetObstacleMap(1)->GetObstacles().size();
    pInside->AddObstacles();
    EXPECT_EQ(m_doc.GetObstacleMap(1)->GetObstacles().size(), nBefore);
    std::vector<CTobrelObstacleRecord> records;
    // Five steps have left the block in mode 1, so the mode is set afresh. In mode 2 the record
    // counts as one-way although the block's own flag is 0, and it carries the value 7 given to
    // SetActive.
    pInside->SetMode(2);
    pInside->SetActive(1, 7);
    pInside->AddObstacleRecord(records);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_strParentName, "RACK");
    EXPECT_TRUE(records[0].m_bOneWay);
    EXPECT_EQ(records[0].m_nValue, 7);

    CTobrelDummy* pFree = AddBarrier();
    pFree->CycleMode();
    EXPECT_EQ(pFree->GetMode(), 0);
    EXPECT_EQ(pFree->GetOneWay(), 1);
    pFree->CycleMode();
    EXPECT_EQ(pFree->GetOneWay(), 0);

    // A move is turned by the turns of the rack (and of the rack's holder) about the height.
    CGLRack hall;
    hall.SetRotation(0.0f, 30.0f, 0.0f);
    // The turns add up: 60 degrees of the rack and 30 of the hall make 90, so a move of 1 along x
    // ends up wholly in the other floor coordinate. That one is m_fPositionY, not m_fPositionZ.
    // The absolute value leaves the sign open here; the direction is checked in the test of moves
    // inside a turned rack.
    rack.SetRotation(0.0f, 60.0f, 0.0f);
    rack.SetParentLink(&hall);
    pInside->SetPosition(0.0f, 0.0f, 0.0f);
    pInside->MoveBy(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(pInside->GetLocalX(), 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(pInside->m_fPositionY), 1.0f, 1e-5f);
    rack.SetParentLink(nullptr);
    pFree->SetPosition(0.0f, 0.0f, 0.0f);
    pFree->MoveBy(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(pFree->GetLocalX(), 1.0f, 1e-5f);

    // Highlighting: the rack 4 and its other elements 6; none without a holder.
    CGLElement sibling;
    rack.GetWorkList().push_back(&sibling);
    pInside->HighlightNeighbours(1);
    EXPECT_EQ(rack.GetHighlight(), 4);
    EXPECT_EQ(sibling.GetHighlight(), 6);
    pInside->HighlightNeighbours(0);
    EXPECT_EQ(sibling.GetHighlight(), 0);
    // The sibling is a local declared after the rack and is destroyed before it, so the rack's
    // list must not keep its pointer.
    rack.GetWorkList().clear();
    // The blocks outlive this function with the fixture's document while the rack does not, so the
    // link is cut before the rack is destroyed.
    pInside->SetParentLink(nullptr);
    pFree->SetParentLink(nullptr);
}

// Covers the start values, a round trip of the newest record, the older records, and defaults that
// travel from one block through the profile to the next.
TEST_F(TobrelBarrierTest, RecordsOffsetsDefaultsAndProfile)
{
    CTobrelDummy* p = AddBarrier();
    EXPECT_FLOAT_EQ(p->m_fLength, 3.0f);
    EXPECT_FLOAT_EQ(p->m_fWidth, 2.0f);
    EXPECT_FLOAT_EQ(p->m_fHeight, 0.05f);
    EXPECT_FLOAT_EQ(p->GetDimensionOffset(1, 0), 0.05f);
    EXPECT_FLOAT_EQ(p->GetDimensionOffset(2, 1), 100.0f);
    p->SetMode(3);
    p->SetOneWay(1);
    p->SetActive(1, 4);
    auto pRead = RoundTrip(*p);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetMode(), 3);
    EXPECT_EQ(pRead->GetOneWay(), 1);
    EXPECT_EQ(pRead->GetActiveValue(), 4);
    // Older versions: v1 the one-way flag only, v3 up to the mode.
    for (int nVersion : {1, 2, 3, 4, 5})
    {
        SCOPED_TRACE(nVersion);
        CArchive ar;
        // The record starts with the cube's part, then the block's own version number and the
        // one-way flag. Version 2 adds the frame, version 3 the mode and version 4 the active flag
        // with its value. Fields that a version lacks must read as 0: version 2 gives mode 0, and
        // version 3 gives mode 2 with active value 0.
        CGLCube cube;
        cube.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion) << static_cast<std::int32_t>(1);
        if (nVersion > 1)
            CLocalMatrixCalculator().Serialize(ar);
        if (nVersion > 2)
            ar << static_cast<std::int32_t>(2);
        if (nVersion > 3)
            ar << static_cast<std::int32_t>(1) << static_cast<std::int32_t>(9);
        CArchive in(ar.GetBuffer());
        CTobrelDummy read;
        if (nVersion == 5)
        {
            // Version 5 is above the newest known one, so reading must throw instead of taking the
            // bytes for a layout it does not know.
            EXPECT_THROW(read.Serialize(in), CArchiveException);
            continue;
        }
        read.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(read.GetOneWay(), 1);
        EXPECT_EQ(read.GetMode(), nVersion > 2 ? 2 : 0);
        EXPECT_EQ(read.GetActiveValue(), nVersion > 3 ? 9 : 0);
    }

    // The process id in the name keeps test runs going on at the same time from sharing one file.
    const std::string strFile = (std::filesystem::temp_directory_path() /
                                 ("qoremu_barrier_" + std::to_string(::getpid()) + ".ini"))
                                    .string();
    std::filesystem::remove(strFile);
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    p->m_fLength = 4.0f;
    p->ExchangeProfileDefaults(1);
    FlushProfileCache();
    // The width is put into the file by hand after the flush, so the new block below has to take
    // its length 4 from the exchange and its width 1.5 from the text. The block must be
    // constructed after this line, since it reads its defaults while being constructed.
    WriteProfileString(strFile, "Barrier", "Width", "1.500000");
    CTobrelDummy fresh;
    EXPECT_FLOAT_EQ(fresh.m_fLength, 4.0f);
    EXPECT_FLOAT_EQ(fresh.m_fWidth, 1.5f);
    SetProfileFileName(strOld);
    std::filesystem::remove(strFile);
}

// The block's property pages: the cube's list and OnewayWork last, the standard set without
// Power, Speed, BarCode, Form, Color2 and Color3; its profile texts; its label at its position.
TEST_F(TobrelBarrierTest, PropertiesProfileTextsAndLabelPoint)
{
    CTobrelDummy* p = AddBarrier();
    CGLCube cube;
    // The expected names are built from a real cube's list, so a property added to the cube does
    // not break this test; only the block's own last entry is fixed here.
    std::vector<std::string> expected = PropertyNames(cube);
    expected.push_back("OnewayWork");
    EXPECT_EQ(PropertyNames(*p), expected);
    CPropertyList list;
    p->GetStandardProperties(list);
    for (int i = 0; i < list.GetCount(); ++i)
        for (const char* pszHidden : {"Power", "Speed", "BarCode", "Form", "Color2", "Color3"})
            EXPECT_NE(list.GetAt(i)->GetName(), pszHidden);
    EXPECT_FLOAT_EQ(p->m_fColor1R, 0.4f);
    EXPECT_FLOAT_EQ(p->m_fColor2R, 0.5f);
    EXPECT_FLOAT_EQ(p->m_fColor2G, 0.0f);
    EXPECT_FLOAT_EQ(p->m_fColor2B, 0.5f);

    const std::string strFile = (std::filesystem::temp_directory_path() /
                                 ("qoremu_barrier_texts_" + std::to_string(::getpid()) + ".ini"))
                                    .string();
    std::filesystem::remove(strFile);
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    p->m_fLength = 2.5f;
    p->ExchangeProfileDefaults(1);
    FlushProfileCache();
    // Sizes are stored as text with six decimals, while a colour part is a whole number from 0 to
    // 255: red 0.4 gives 0.4 * 255 = 102.
    EXPECT_EQ(GetProfileString(strFile, "Barrier", "Length", ""), "2.500000");
    EXPECT_EQ(GetProfileString(strFile, "Barrier", "Height", ""), "0.050000");
    EXPECT_EQ(GetProfileString(strFile, "Barrier", "Width", ""), "2.000000");
    EXPECT_EQ(GetProfileString(strFile, "Barrier", "Color_1_Red", ""), "102");
    SetProfileFileName(strOld);
    std::filesystem::remove(strFile);

    p->SetPosition(1.0f, 0.5f, 2.0f);
    float x = 0, z = 0, y = 0;
    // The arguments are passed in the order x, z, y, and each is compared with the position field
    // of the same letter.
    p->GetLabelPosition(&x, &z, &y);
    EXPECT_FLOAT_EQ(x, p->GetLocalX());
    EXPECT_FLOAT_EQ(z, p->m_fPositionZ);
    EXPECT_FLOAT_EQ(y, p->m_fPositionY);
    EXPECT_FLOAT_EQ(x, 1.0f);
}

// Here the schema number in the class header says how much follows, and no version number is
// stored after the cube's part. A reader that looked for one would run past the end of the buffer.
TEST_F(TobrelBarrierTest, ABlockStoredWithSchemaOneLoadsTwoWayWithoutFurtherFields)
{
    // An object record of schema 1: the class header, then the cube's record and nothing more.
    CArchive ar;
    const std::string strClass = "CTobrelDummy";
    // This is the archive's header for a class that appears for the first time: the tag 0xFFFF,
    // the schema, the length of the name and then its characters without a closing zero.
    ar << static_cast<std::uint16_t>(0xFFFF) << static_cast<std::uint16_t>(1)
       << static_cast<std::uint16_t>(strClass.size());
    for (char ch : strClass)
        ar << static_cast<std::uint8_t>(ch);
    CGLCube cube;
    cube.m_fLength = 2.5f;
    cube.Serialize(ar);

    CArchive in(ar.GetBuffer());
    // The document is given to the archive before reading, because the block that is read must
    // come out with its m_pDocument already set.
    in.m_pElementDocument = &m_doc;
    std::unique_ptr<CObject> pObject(in.ReadObject(RUNTIME_CLASS(CTobrelDummy)));
    auto* p = dynamic_cast<CTobrelDummy*>(pObject.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(p->m_fLength, 2.5f);
    EXPECT_EQ(p->GetMode(), 0);
    EXPECT_EQ(p->GetOneWay(), 0);
    EXPECT_EQ(p->GetActive(), 0);
    EXPECT_EQ(p->m_pDocument, &m_doc);

    // Its obstacle is a two-way one.
    p->SetFloorField(1);
    CObstacleMap* pMap = m_doc.GetObstacleMap(1);
    ASSERT_NE(pMap, nullptr);
    const std::size_t nBefore = pMap->GetObstacles().size();
    p->AddObstacles();
    ASSERT_EQ(pMap->GetObstacles().size(), nBefore + 1);
    EXPECT_FALSE(pMap->GetObstacles().back()->IsPassage());
}

// Tries three turns of the hall with four of the rack and measures the move in world coordinates,
// so that both its direction and its length are checked.
TEST_F(TobrelBarrierTest, AMoveInsideATurnedRackGoesTheWayItIsGivenOnTheFloor)
{
    // The move is given on the floor: the block goes that way whatever the turns of its rack
    // and of the rack's holder.
    CGLRack hall;
    CGLRack rack;
    rack.m_strName = "RACK";
    rack.SetParentLink(&hall);
    rack.SetPlacedDevice(0);
    CTobrelDummy* p = AddBarrier(&rack);
    p->SetPlacedDevice(0); // a part of the rack, as one added to the selected rack
    for (float fHall : {0.0f, 30.0f, -45.0f})
        for (float fRack : {0.0f, 60.0f, 90.0f, 200.0f})
        {
            // One number names both turns: hall 30 and rack 60 show up as 30060.
            SCOPED_TRACE(fHall * 1000.0f + fRack);
            hall.SetRotation(0.0f, fHall, 0.0f);
            rack.SetRotation(0.0f, fRack, 0.0f);
            // The position is set again for each pair of turns, so that errors cannot add up. The
            // block's origin is then taken to world coordinates before and after the move, and
            // only the difference is compared.
            p->SetPosition(0.5f, 0.0f, -0.25f);
            CVect3f before(0.0f, 0.0f, 0.0f);
            p->LocalToWorld(before);
            p->MoveBy(1.0f, 0.0f, 2.0f);
            CVect3f after(0.0f, 0.0f, 0.0f);
            p->LocalToWorld(after);
            EXPECT_NEAR(after.x - before.x, 1.0f, 1e-4f);
            EXPECT_NEAR(after.z - before.z, 2.0f, 1e-4f);
            EXPECT_NEAR(after.y - before.y, 0.0f, 1e-4f);
        }
    p->SetParentLink(nullptr);
    rack.SetParentLink(nullptr);
}

// Checks the default rates, the lower limit of the half periods, and that a worker survives being
// written and read.
TEST(TobrelMan, RatesFollowTheHalfPeriodsAndRecordsOfEveryVersionRead)
{
    CTobrelMan man;
    EXPECT_FLOAT_EQ(man.GetRate(0), 60.0f);
    EXPECT_FLOAT_EQ(man.GetRate(1), 100.0f);
    EXPECT_FLOAT_EQ(man.GetRate(2), -20.0f);
    EXPECT_FLOAT_EQ(man.GetRate(3), 100.0f);
    EXPECT_FLOAT_EQ(man.m_fRoomLength, 1.2f); // the action time is the width
    // Neither 0 nor a negative half period is kept; 0.001 takes its place. The rates go up as the
    // period goes down: 60 / 0.001 = 60000 and 100 / 0.001 = 100000, so a zero period would leave
    // them without a finite value.
    man.SetHalfPeriods(0.0f, -1.0f);
    EXPECT_FLOAT_EQ(man.GetHalfPeriod1(), 0.001f);
    EXPECT_FLOAT_EQ(man.GetRate(0), 60000.0f);
    EXPECT_FLOAT_EQ(man.GetRate(3), 100000.0f);
    man.SetText(5, "six");
    man.SetValueS(0, 3.0f);
    // The run word belongs to the running worker and not to its record: it is 4 here and 0 after
    // reading. Since the second writing gives the same bytes as the first, the 4 was not stored
    // either.
    man.SetRunWord(4);
    std::vector<std::uint8_t> bytes;
    auto pRead = RoundTrip(man, &bytes);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetText(5), "six");
    EXPECT_FLOAT_EQ(pRead->GetValueS(0), 3.0f);
    EXPECT_EQ(pRead->GetRunWord(), 0);
    std::vector<std::uint8_t> again;
    RoundTrip(*pRead, &again);
    EXPECT_EQ(again, bytes);
}

// A worker's record written field by field in its stored order, the oldest form and the newest:
// each value lands where it belongs and what an older record lacks keeps its default. A half
// period stored as 0 or less reads as 0.001 s.
TEST(TobrelMan, RecordsOfTheFirstAndLastVersionReadInTheirStoredOrder)
{
    struct SCase
    {
        // The halves are the values put into the record and the wants are what reading must give.
        // They differ only in the last case, where 0 and -1 both become 0.001.
        std::int32_t nVersion;
        float fHalf1, fHalf2, fWant1, fWant2;
    };
    for (const SCase& c : {SCase{1, 2.0f, 4.0f, 2.0f, 4.0f}, SCase{7, 2.0f, 4.0f, 2.0f, 4.0f},
                           SCase{7, 0.0f, -1.0f, 0.001f, 0.001f}})
    {
        const std::int32_t nVersion = c.nVersion;
        SCOPED_TRACE(testing::Message() << nVersion << " " << c.fHalf1 << " " << c.fHalf2);
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << nVersion << std::int32_t{0} << std::int32_t{0} << 0.5f; // word, word B, speed value
        for (std::int32_t n : {0, 0, 0, 0, 0}) // three counters, word A, word after text 6
            ar << n;
        ar << std::string("man.dat") << c.fHalf1 << c.fHalf2; // command file, half periods
        for (float f : {1.0f, 2.0f, 3.0f, 4.0f})              // rates as stored
            ar << f;
        // The texts are not stored in index order. These four go to indexes 1 to 4, and the newest
        // version adds index 5 and then index 0 further on, so swapping two strings in the reader
        // shows up below.
        for (const char* psz : {"two", "three", "four", "five"})
            ar << std::string(psz);
        ar << std::int32_t{1} << std::int32_t{0} << 150.0f << -70.0f << 15.0f << 15.0f
           << std::int32_t{0} << std::int32_t{0}; // flag, word, two angles, two values, links
        if (nVersion == 7)
        {
            ar << 3.0f << 2.5f << std::int32_t{0} << 1.5f << std::int32_t{0}; // S1, S2, -, S3, -
            ar << std::string("six") << std::string("one");
            CGotoAction walk;
            walk.Serialize(ar);
            for (std::int32_t n : {1, 1, 1, 1, 0, 0, 0}) // three and the fifth word, three words
                ar << n;
        }
        CLocalMatrixCalculator frame;
        frame.Serialize(ar);
        ar.WriteCount(0);
        CArchive in(ar.GetBuffer());
        CTobrelMan read;
        // A value other than 0 is set beforehand to show that reading resets the run word and does
        // not just leave it alone.
        read.SetRunWord(3);
        read.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_FLOAT_EQ(read.GetSpeedValue(), 0.5f);
        EXPECT_EQ(read.GetCommandFileName(), "man.dat");
        EXPECT_FLOAT_EQ(read.GetHalfPeriod1(), c.fWant1);
        EXPECT_FLOAT_EQ(read.GetHalfPeriod2(), c.fWant2);
        EXPECT_FLOAT_EQ(read.GetRate(2), 3.0f);
        EXPECT_EQ(read.GetText(1), "two");
        EXPECT_EQ(read.GetText(4), "five");
        EXPECT_EQ(read.GetText(5), nVersion == 7 ? "six" : "");
        EXPECT_EQ(read.GetText(0), nVersion == 7 ? "one" : "");
        // Version 1 has no such values, so the worker's defaults 2.0, 1.3 and 1.1 must still be
        // there after reading.
        EXPECT_FLOAT_EQ(read.GetValueS(0), nVersion == 7 ? 3.0f : 2.0f);
        EXPECT_FLOAT_EQ(read.GetValueS(1), nVersion == 7 ? 2.5f : 1.3f);
        EXPECT_FLOAT_EQ(read.GetValueS(2), nVersion == 7 ? 1.5f : 1.1f);
        EXPECT_EQ(read.GetRunWord(), 0);
    }
}

// In a record of version 1 the choice sits in the base class's form field, and reading splits it
// into a form and a flag: 0 becomes form 1 with flag 0, and 4 becomes form 2 with flag 1.
TEST(TobrelPartSource, FirstRecordsKeepTheirChoiceInTheForm)
{
    CTobrelPartSource source;
    EXPECT_FLOAT_EQ(source.GetInterval(), 1.0f);
    EXPECT_FLOAT_EQ(source.m_fColor1R, 0.6f);
    EXPECT_EQ(source.GetBarCode(), "barcode001");
    for (const auto& [nForm, nWantForm, nWantFlag] :
         std::vector<std::tuple<int, int, int>>{{0, 1, 0}, {4, 2, 1}})
    {
        SCOPED_TRACE(nForm);
        CGLPalletSource base;
        base.m_nForm = nForm;
        CArchive ar;
        base.Serialize(ar);
        // After the base part a version 1 record holds its version number and nothing else.
        ar << static_cast<std::int32_t>(1);
        CArchive in(ar.GetBuffer());
        CTobrelPartSource read;
        read.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(read.m_nForm, nWantForm);
        EXPECT_EQ(read.GetFirstFlag(), nWantFlag);
    }
    auto pRead = RoundTrip(source);
    ASSERT_NE(pRead, nullptr);
    EXPECT_FLOAT_EQ(pRead->GetPartValue(), 1.0f);
    EXPECT_TRUE(pRead->IsKindOf(RUNTIME_CLASS(CObject)));
}

// Goes from the value rules of a single stock to a row that builds its child stocks, and ends with
// two versions of the stored record.
TEST(TobrelStock, RulesChildrenSpanAndRecords)
{
    CTobrelStock stock;
    // Values out of range are set on purpose and stay until ApplyValueRules runs. Half a side is
    // raised to 1, the negative value goes back to 1.1 and the unknown mode 5 to 0. Options A and
    // B exclude each other, and A wins.
    stock.SetLayoutValue(CTobrelStock::SIDE_COUNT, 0.5f);
    stock.SetLayoutValue(CTobrelStock::VALUE_1, -3.0f);
    stock.SetCount(CTobrelStock::COUNT_1, 0);
    stock.SetOptionA(1);
    stock.SetOptionB(1);
    stock.SetMode(5);
    stock.ApplyValueRules();
    EXPECT_FLOAT_EQ(stock.GetLayoutValue(CTobrelStock::SIDE_COUNT), 1.0f);
    EXPECT_FLOAT_EQ(stock.GetLayoutValue(CTobrelStock::VALUE_1), 1.1f);
    // The cell count follows from the other counts: a first count of 0 is raised to 1, and 1 * 4 =
    // 4.
    EXPECT_EQ(stock.GetCount(CTobrelStock::CELL_COUNT), 4);
    EXPECT_EQ(stock.GetOptionB(), 0);
    EXPECT_EQ(stock.GetMode(), 0);
    // Counts that would size a huge location array are not taken.
    stock.SetCount(CTobrelStock::COUNT_1, 999);
    stock.SetCount(CTobrelStock::COUNT_2, 999);
    stock.ApplyValueRules();
    // The oversized counts fall back to 3 * 4 = 12, not to the 4 cells the stock had just before.
    EXPECT_EQ(stock.GetCount(CTobrelStock::CELL_COUNT), 12);

    CTobrelMovableStock row;
    row.m_strName = "ROW";
    row.SetLayoutValue(CTobrelStock::SIDE_COUNT, 3.0f);
    row.SetLayoutValue(CTobrelStock::SIDE_DEPTH, 1.5f);
    // A double-sided row puts two sides into one stock, so three sides make a stock of two and a
    // last one of one. The second starts after two side depths, at 2 * 1.5 = 3.0.
    row.BuildChildren(1);
    ASSERT_EQ(row.GetChildCount(), 2);
    const std::vector<CTobrelStock*> children = row.Children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_FLOAT_EQ(children[0]->GetSideCount(), 2.0f);
    EXPECT_FLOAT_EQ(children[1]->GetSideCount(), 1.0f);
    EXPECT_FLOAT_EQ(children[1]->GetLocalX(), 3.0f);
    EXPECT_EQ(children[1]->GetName(), "ROW");
    EXPECT_EQ(children[0]->GetLayoutObject(), row.GetLayoutObject());
    EXPECT_EQ(row.GetState(), 3);
    EXPECT_FLOAT_EQ(row.GetSpan(), 3 * 1.5f + 2.5f);
    // The offset is the number of sides in front of the child, and -1 is returned for a stock that
    // is not in the row.
    EXPECT_EQ(row.GetChildOffset(children[1]), 2);
    EXPECT_EQ(row.GetChildOffset(&stock), -1);
    int nBefore = -1;
    // Sides are counted from 1 here: side 3 is the only side of the second child, with two sides
    // before it, and side 4 is past the end of the row.
    EXPECT_EQ(row.FindChildAt(3, &nBefore), children[1]);
    EXPECT_EQ(nBefore, 2);
    EXPECT_EQ(row.FindChildAt(4, &nBefore), nullptr);
    row.SetDoubleSided(0);
    // Single-sided, each of the three sides gets a stock of its own. The count is 3 and not 5, so
    // building again replaces the earlier children.
    row.BuildChildren(1);
    EXPECT_EQ(row.GetChildCount(), 3);

    // Version 10 holds the last value as a double, 11 as a float.
    for (int nVersion : {10, 11})
    {
        SCOPED_TRACE(nVersion);
        CArchive ar;
        CGLElement plain;
        plain.Serialize(ar);
        ar << static_cast<std::int32_t>(nVersion) << static_cast<std::int32_t>(0);
        for (float f : {1.1f, 1.1f, 1.1f, 2.5f, 0.05f, 0.275f, 2.0f})
            ar << f;
        for (std::int32_t n : {3, 4, 3, 12, 0, 0, 1, 1})
            ar << n;
        ar << 0.0f;
        for (std::int32_t n : {1, 0, 1})
            ar << n;
        ar.WriteObject(nullptr);
        ar << static_cast<std::int32_t>(1);
        // The literal's type decides how many bytes are written, 8 for the double and 4 for the
        // float. Reading the wrong width would shift what follows and fail the check for bytes
        // left.
        if (nVersion == 10)
            ar << 2.5;
        else
            ar << 2.5f;
        ar.WriteCount(0);
        CArchive in(ar.GetBuffer());
        CTobrelStock read;
        read.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_FLOAT_EQ(read.GetLastValue(), 2.5f);
        EXPECT_EQ(read.GetMode(), 1);
    }
}

// A row of three sides, double-sided, saved with the model and opened again: its two stocks come
// back placed at 0 and two side depths, with two and one sides, on the row's layout object.
TEST(TobrelStock, ASavedRowOpensWithItsStocksPlacedAsBuilt)
{
    CQoremuDoc doc;
    auto* pRow = new CTobrelMovableStock;
    pRow->m_strName = "ROW";
    pRow->m_pDocument = &doc;
    doc.AddElement(pRow, true);
    pRow->SetLayoutValue(CTobrelStock::SIDE_COUNT, 3.0f);
    pRow->SetLayoutValue(CTobrelStock::SIDE_DEPTH, 1.5f);
    pRow->BuildChildren(1);
    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(doc, again, strError)) << strError;
    // The child stocks bear the name ROW as well, so the cast makes sure that the row itself was
    // found and not one of them.
    auto* pRead = dynamic_cast<CTobrelMovableStock*>(again.FindElementByName("ROW"));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetChildCount(), 2);
    EXPECT_EQ(pRead->GetState(), 3);
    const std::vector<CTobrelStock*> children = pRead->Children();
    ASSERT_EQ(children.size(), 2u);
    const float afX[2] = {0.0f, 3.0f}, afSides[2] = {2.0f, 1.0f};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(children[i]->GetLocalX(), afX[i]);
        EXPECT_FLOAT_EQ(children[i]->GetSideCount(), afSides[i]);
        EXPECT_FLOAT_EQ(children[i]->GetSideDepth(), 1.5f);
        // The pointers themselves are compared: the children must share the row's layout object
        // after loading, not hold equal copies of it.
        EXPECT_EQ(children[i]->GetLayoutObject(), pRead->GetLayoutObject());
        EXPECT_EQ(children[i]->GetName(), "ROW");
    }
}

// A profile without a "Barrier" section: a new barrier keeps its own size and colour (not a
// plain cube's) and starts the section with them, so the next barrier gets them too.
TEST(TobrelBarrier, ANewBarrierStartsItsProfileSectionWithItsOwnDefaults)
{
    const std::string strFile = (std::filesystem::temp_directory_path() /
                                 ("qoremu_barrier_new_" + std::to_string(::getpid()) + ".ini"))
                                    .string();
    {
        // The file exists and has a section, just not the barrier's, so the defaults cannot come
        // from it on the first pass.
        std::ofstream out(strFile);
        out << "[Other]\nKey=1\n";
    }
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);
    // The first barrier finds no section and starts it; the second reads what the first one wrote.
    // Both must come out the same, and the index in the messages tells which one failed.
    for (int i = 0; i < 2; ++i)
    {
        CTobrelDummy barrier;
        EXPECT_FLOAT_EQ(barrier.GetLength(), 3.0f) << i;
        EXPECT_FLOAT_EQ(barrier.GetWidth(), 2.0f) << i;
        EXPECT_FLOAT_EQ(barrier.GetHeight(), 0.05f) << i;
        // Colours pass through the file as whole numbers from 0 to 255, so a difference of one
        // step, 1 / 255, is allowed.
        EXPECT_NEAR(barrier.GetColor1R(), 0.4f, 1.0f / 255.0f) << i;
        EXPECT_NEAR(barrier.GetColor1B(), 0.4f, 1.0f / 255.0f) << i;
    }
    SetProfileFileName(strOld);
    std::filesystem::remove(strFile);
}
