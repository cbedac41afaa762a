#include "../support/ModelFixtures.h"
#include "dxf/DXFDataEntry.h"
#include "elements/ArchiveFunctions.h"
#include "elements/ElementRecord.h"
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"
#include "elements/TEVRADeviceInfo.h"
#include "kernel/Message.h"
#include "platform/Archive.h"
#include "platform/ObList.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

using ElementRecordTest = ::testing::Test;

// Deletes what a test archive made, elements last-made first.
struct CLoaded
{
    CArchive& ar;
    ~CLoaded()
    {
        std::vector<CObject*> a = ar.GetLoadedObjects();
        for (auto it = a.rbegin(); it != a.rend(); ++it)
        {
            if (!ar.IsClaimed(*it))
            {
                if ((*it)->IsKindOf(RUNTIME_CLASS(CGLElement)))
                {
                    auto* p = static_cast<CGLElement*>(*it);
                    p->m_pNextDevice = p->m_pPreviousDevice = p->m_pParentDevice = nullptr;
                    for (CLinkInfo* pInfo : p->m_ConnectionList)
                        pInfo->m_pElement = nullptr;
                }
            }
        }
        for (CObject* p : a)
            if (!ar.IsClaimed(p))
                delete p;
    }
};

// An element with a distinct value in every item the record stores.
void FillEverything(CGLElement& e, CGLElement& partner)
{
    e.m_strName = "FULL";
    e.m_strBarCode = "バーコード";
    e.m_strDestination = "DEST";
    e.m_strPreviousName = "PREV";
    e.KeepExtraText("extra");
    e.m_nLinkWord = 1;
    e.m_bLock = 1;
    e.m_nSavedWord2 = 3;
    e.m_nDoubleMode = 2;
    e.m_bVisible = 0;
    e.m_nShowMark2 = 0;
    e.m_fColor1R = 0.1f;
    e.m_fColor2G = 0.2f;
    e.m_fColor3B = 0.3f;
    e.m_fFloorValue = 4.0f;
    e.m_fRoomLength = 5.0f;
    e.m_fSpeed = 1.25f;
    e.m_fCycleTime = 7.0f;
    e.m_fAux3 = 8.0f;
    e.m_fOriginY = 9.0f;
    e.m_nId = 123;
    e.m_nPreviousId = 122;
    e.m_nBank = 1;
    e.m_nBay = 2;
    e.m_nLevel = 3;
    e.m_nForm = 4;
    e.m_nFloor = 1;
    e.m_nLayers = 0x81;
    e.m_bPower = 0;
    e.SetLocalX(10.0f);
    e.m_fRotationZ = 45.0f;
    e.m_fPositionY = -3.0f;
    e.m_fBoxMax[2] = 2.0f;
    e.m_nPairTable[5][1] = 66;
    e.m_RecordedWorldPosition[1] = 0.5f;
    e.m_nMaxOfAccess = 2;
    e.m_fScale = 2.0f;
    e.m_fXScale = 3.0f;
    e.m_fDXFOffsetZ = 0.75f;
    e.m_fAlphaValue = 0.5f;
    e.m_nCoordinate = 6;
    e.m_nExtra1 = 11;
    e.m_nExtra2 = 12;
    e.m_Flags[0] = ELEMENT_FLAG_SLOTS | ELEMENT_FLAG_EXTRA_OBJECT | ELEMENT_FLAG_TRANSLUCENT;
    e.m_Flags[1] = 5;
    e.m_pNextDevice = &partner;
    e.m_pBranchNextDevice2 = &partner;
    e.m_ConnectionList.push_back(new CLinkInfo("ControlConnect1", &partner, 1));
    e.m_pAttributes = new std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}};
    e.m_pSlotArray = new CElementList{nullptr, &partner};
    e.m_pExtraObject = new CTEVRADeviceInfo;
    e.m_pExtraObject->m_strInfo[7] = "eighth";
    auto* pEntry = new CAccessEntry;
    pEntry->m_nHolders = 1;
    pEntry->m_Holders.push_back(&partner);
    pEntry->m_HolderPriorities.push_back(4);
    e.AccessMap()["DOOR"] = pEntry;
    e.m_pDXFData = new CDXFDataEntry;
    e.m_pDXFData->m_strFileName = "floor.dxf";
    e.m_pDXFFile = new CDXFFileEntry;
    e.m_WorkList.push_back(&partner);
}

Bytes WriteElement(CGLElement& e)
{
    CArchive out;
    out.WriteObject(&e);
    return out.GetBuffer();
}
} // namespace

TEST_F(ElementRecordTest, EveryItemReadsBackAndWritesTheSameBytes)
{
    CGLElement partner;
    partner.m_strName = "PARTNER";
    CGLElement e;
    FillEverything(e, partner);
    const Bytes bytes = WriteElement(e);

    CArchive in(bytes);
    CLoaded guard{in};
    auto* p = static_cast<CGLElement*>(in.ReadObject(RUNTIME_CLASS(CGLElement)));
    EXPECT_EQ(p->m_nStoredVersion, ELEMENT_VERSION);
    EXPECT_EQ(p->m_strBarCode, "バーコード");
    EXPECT_EQ(p->m_nLayers, 0x81u);
    EXPECT_FLOAT_EQ(p->m_fRotationZ, 45.0f);
    EXPECT_EQ(p->m_nPairTable[5][1], 66);
    EXPECT_EQ(p->m_Flags[1], 5u);
    ASSERT_NE(p->m_pNextDevice, nullptr);
    EXPECT_EQ(p->m_pNextDevice->m_strName, "PARTNER");
    EXPECT_EQ(p->m_pBranchNextDevice2, p->m_pNextDevice); // one object, referred to twice
    ASSERT_EQ(p->m_ConnectionList.size(), 1u);
    EXPECT_EQ(p->m_ConnectionList[0]->m_nKind, 1);
    EXPECT_EQ(p->m_pAttributes->at("b"), "2");
    ASSERT_NE(p->m_pExtraObject, nullptr);
    EXPECT_EQ(p->m_pExtraObject->m_strInfo[7], "eighth");
    EXPECT_EQ(p->m_pSlotArray->at(1), p->m_pNextDevice);
    EXPECT_EQ(p->FindAccessEntry("DOOR")->m_HolderPriorities, std::vector<int>{4});
    ASSERT_NE(p->m_pDXFData, nullptr);
    EXPECT_EQ(reinterpret_cast<CDXFDataEntry*>(p->m_pDXFData)->m_strFileName, "floor.dxf");
    EXPECT_EQ(p->m_nLoadIndex, -1);

    EXPECT_EQ(WriteElement(*p), bytes);
    for (CGLElement* pOther : {&e, p}) // the partner objects are not the elements' to delete
    {
        for (CLinkInfo* pInfo : pOther->m_ConnectionList)
            pInfo->m_pElement = nullptr;
    }
}

// A connection record and an external device-information record of another stored version hold
// the same fields: the model opens with them.
TEST_F(ElementRecordTest, ConnectionAndDeviceInfoOfAnotherVersionReadAlike)
{
    CGLElement partner;
    partner.m_strName = "PARTNER";
    CGLElement e;
    FillEverything(e, partner);
    e.m_ConnectionList[0]->m_nVersion = 5;
    e.m_pExtraObject->m_nVersion = 7;
    const Bytes bytes = WriteElement(e);

    CArchive in(bytes);
    CLoaded guard{in};
    CGLElement* p = nullptr;
    ASSERT_NO_THROW(p = static_cast<CGLElement*>(in.ReadObject(RUNTIME_CLASS(CGLElement))));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->m_ConnectionList.size(), 1u);
    EXPECT_EQ(p->m_ConnectionList[0]->m_strName, "ControlConnect1");
    EXPECT_EQ(p->m_ConnectionList[0]->m_nKind, 1);
    ASSERT_NE(p->m_pExtraObject, nullptr);
    EXPECT_EQ(p->m_pExtraObject->m_strInfo[7], "eighth");
    for (CGLElement* pOther : {&e, p})
        for (CLinkInfo* pInfo : pOther->m_ConnectionList)
            pInfo->m_pElement = nullptr;
}

// Only a record of version 23 or later whose flag bit 21 is set holds the device information;
// what it holds travels with the element when the model is saved and opened again.
TEST_F(ElementRecordTest, DeviceInformationOnlyUnderItsFlagAndFromVersion23)
{
    struct
    {
        int nVersion;
        std::uint32_t nFlags0;
        bool bHeld;
    } const aCases[] = {
        {22, ELEMENT_FLAG_EXTRA_OBJECT, false},       {23, 0x44, false},
        {23, ELEMENT_FLAG_EXTRA_OBJECT | 0x44, true}, {28, 0x44, false},
        {28, ELEMENT_FLAG_EXTRA_OBJECT, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        SCOPED_TRACE(c.nFlags0);
        SFixtureElement fixture;
        fixture.m_nFlags[0] = c.nFlags0;
        fixture.m_fnWriteDeviceInfo = [](CFixtureWriter& w)
        {
            w.BeginObject("CTEVRADeviceInfo");
            w.Int(1);
            for (int i = 1; i <= 3; ++i)
                w.Text("text " + std::to_string(i));
            for (int i = 1; i <= 4; ++i)
                w.Int(100 + i);
            w.Text("text 4");
            for (int i = 5; i <= 11; ++i)
                w.Int(100 + i);
            w.Text("text 5");
            w.Text("text 6");
            for (int i = 12; i <= 18; ++i)
                w.Int(100 + i);
            w.Text("text 7");
            for (int i = 19; i <= 24; ++i)
                w.Int(100 + i);
            w.Text("text 8");
        };
        CFixtureWriter w;
        w.BeginObject("CGLElement");
        WriteElementRecord(w, c.nVersion, fixture);
        w.m_ar << static_cast<std::int32_t>(0x5EA1); // what follows the record

        CArchive in(w.Bytes());
        CLoaded guard{in};
        auto* p = static_cast<CGLElement*>(in.ReadObject(RUNTIME_CLASS(CGLElement)));
        std::int32_t nAfter = 0;
        in >> nAfter;
        EXPECT_EQ(nAfter, 0x5EA1);
        ASSERT_EQ(p->m_pExtraObject != nullptr, c.bHeld);
        if (!c.bHeld)
            continue;
        // Saved and opened again, the element still holds the same record.
        CArchive again(WriteElement(*p));
        CLoaded guardAgain{again};
        const auto* pAgain = static_cast<CGLElement*>(again.ReadObject(RUNTIME_CLASS(CGLElement)));
        for (const CTEVRADeviceInfo* pInfo : {p->m_pExtraObject, pAgain->m_pExtraObject})
        {
            ASSERT_NE(pInfo, nullptr);
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(pInfo->m_strInfo[i], "text " + std::to_string(i + 1));
            for (int i = 0; i < 24; ++i)
                EXPECT_EQ(pInfo->m_nInfo[i], 101 + i);
        }
    }
}

TEST_F(ElementRecordTest, OldRecordsReadWithAbsentItemsAtDefaults)
{
    struct
    {
        int nVersion;
        std::uint32_t nStoredLayers;
        std::uint32_t nLayers;
        float fXScale; // version < 10: every axis takes the scale
        int nExtra1, nExtra2;
        unsigned int nFlags0;
    } const aCases[] = {
        {7, 0x103, 0x03, 2.0f, 0, 0, 0}, // above 255: the low byte
        {8, 3, 8, 2.0f, 0, 0, 0},        // a layer number becomes its bit
        {9, 3, 3, 2.0f, 0, 0, 0},        // already a bit set
        {17, 1, 1, 2.0f, 0, 0, 0x44},    // flag word 0 after the coordinate
        {25, 1, 1, 2.0f, 0, 0, 0x44},
        {26, 1, 1, 2.0f, 0, 22, 0x44}, // free word 2 only
        {27, 1, 1, 2.0f, 21, 22, 0x44},
        {28, 1, 1, 2.0f, 21, 22, 0x44}, // access points
        {29, 1, 1, 2.0f, 21, 22, 0x44}, // flag words at the very end
        {30, 1, 1, 2.0f, 21, 22, 0x44},
        {31, 1, 1, 2.0f, 21, 22, 0x44}, // + moved in the running sub-step
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        SFixtureElement fixture;
        fixture.m_nLayers = c.nStoredLayers;
        fixture.m_fScale = 2.0f;
        fixture.m_nExtra1 = 21;
        fixture.m_nExtra2 = 22;
        fixture.m_nFlags[0] = 0x44;
        CFixtureWriter w;
        w.BeginObject("CGLElement");
        WriteElementRecord(w, c.nVersion, fixture);
        w.m_ar << static_cast<std::int32_t>(0x5EA1); // what follows the record

        CArchive in(w.Bytes());
        CLoaded guard{in};
        auto* p = static_cast<CGLElement*>(in.ReadObject(RUNTIME_CLASS(CGLElement)));
        EXPECT_EQ(p->m_nStoredVersion, c.nVersion);
        EXPECT_EQ(p->m_nLayers, c.nLayers);
        EXPECT_FLOAT_EQ(p->m_fXScale, c.fXScale);
        EXPECT_FLOAT_EQ(p->m_fZScale, c.fXScale);
        EXPECT_EQ(p->m_nExtra1, c.nExtra1);
        EXPECT_EQ(p->m_nExtra2, c.nExtra2);
        EXPECT_EQ(p->m_Flags[0], c.nFlags0);
        EXPECT_EQ(p->m_pBranchNextDevice2, nullptr);
        std::int32_t nAfter;
        in >> nAfter;
        EXPECT_EQ(nAfter, 0x5EA1); // the record was read to its last byte, no further
    }
}

// Model files are read by other readers of the format too: an element is written as a version 30
// record ending with its source list, whichever version it was read from. Only an element that
// moved in the running sub-step adds the word that says so (version 31), and reads back moved.
TEST_F(ElementRecordTest, RecordsAreWrittenAsVersion30UnlessTheElementMovedInTheRunningSubStep)
{
    SFixtureElement fixture;
    fixture.m_nExtra1 = 21;
    fixture.m_nExtra2 = 22;
    fixture.m_nFlags[0] = 0x44;
    CFixtureWriter current;
    current.BeginObject("CGLElement");
    WriteElementRecord(current, 30, fixture);
    for (const int nVersion : {29, 30, 31})
    {
        SCOPED_TRACE(nVersion);
        CFixtureWriter w;
        w.BeginObject("CGLElement");
        WriteElementRecord(w, nVersion, fixture);
        CArchive in(w.Bytes());
        CLoaded guard{in};
        auto* p = static_cast<CGLElement*>(in.ReadObject(RUNTIME_CLASS(CGLElement)));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(p->GetStepMark(), 0);
        EXPECT_EQ(WriteElement(*p), current.Bytes());

        p->m_nStepMark = 1; // moved in the sub-step running (no document: parity 0)
        const Bytes moved = WriteElement(*p);
        ASSERT_EQ(moved.size(), current.Bytes().size() + 4);
        CArchive again(moved);
        CLoaded guardAgain{again};
        auto* pMoved = static_cast<CGLElement*>(again.ReadObject(RUNTIME_CLASS(CGLElement)));
        ASSERT_NE(pMoved, nullptr);
        EXPECT_EQ(pMoved->m_nStoredVersion, 31);
        EXPECT_EQ(pMoved->GetStepMark(), 1);
    }
}

// A record whose every item holds a value of its own (its place in the record): each lands in
// its own field, the links in theirs, and the element writes the very same bytes back.
TEST_F(ElementRecordTest, EachItemIsReadIntoItsOwnFieldAndWrittenBackInPlace)
{
    const auto f = [](int nItem) { return static_cast<float>(nItem) + 0.25f; };
    CFixtureWriter w;
    // The elements the links refer to, stored before the element, each named for its item.
    const int aLinkItems[] = {46, 47, 48, 49, 51, 52, 53, 54, 55, 56, 57, 87, 88};
    std::map<int, std::uint32_t> partnerIndex;
    for (int nItem : aLinkItems)
    {
        SFixtureElement partner;
        partner.m_strName = "L" + std::to_string(nItem);
        partnerIndex[nItem] = w.BeginObject("CGLElement");
        WriteElementRecord(w, ELEMENT_VERSION, partner);
    }
    const auto link = [&](int nItem) { w.BackReference(partnerIndex.at(nItem)); };
    const auto list = [&](int nItem)
    {
        w.m_ar.WriteCount(1);
        link(nItem);
    };

    w.BeginObject("CGLElement");
    w.Int(30);
    w.m_ar.WriteCount(2);
    w.m_ar << static_cast<std::uint32_t>(0x44) << static_cast<std::uint32_t>(0x1002);
    w.Text("item 3");
    for (int n = 4; n <= 8; ++n)
        w.Int(n);
    for (int n = 10; n <= 13; ++n)
        w.Int(n);
    w.Float(f(14));
    w.Float(f(15));
    w.Text("item 64"); // both copies of the name alike, so that the record writes back alike
    w.Float(f(17));
    w.Int(18);
    for (int n = 19; n <= 33; ++n)
        w.Float(f(n));
    w.Int(34);
    w.Int(35);
    for (int n = 36; n <= 38; ++n)
        w.Float(f(n));
    for (int n = 39; n <= 45; ++n)
        w.Int(n);
    for (int n : {46, 47, 48, 49})
        link(n);
    w.Int(50);
    for (int n = 51; n <= 57; ++n)
        link(n);
    w.Float(f(59));
    w.Int(60);
    w.Int(74); // both copies of the selection alike
    w.Int(62);
    for (int n = 63; n <= 65; ++n)
        w.Text("item " + std::to_string(n));
    for (int n = 67; n <= 73; ++n)
        w.Float(f(n));
    w.Int(74);
    for (int i = 0; i < 6; ++i)
        w.Float(75.0f + static_cast<float>(i) / 8.0f);
    for (int i = 0; i < 12; ++i)
        w.Int(7601 + i);
    for (int i = 0; i < 3; ++i)
        w.Float(77.0f + static_cast<float>(i) / 8.0f);
    w.EmptyList();
    w.EmptyList();
    w.Text("item 80");
    w.Int(81);
    w.Float(f(82));
    for (int i = 0; i < 3; ++i)
        w.Float(83.0f + static_cast<float>(i) / 8.0f);
    w.NullObject();
    w.NullObject();
    for (int i = 0; i < 3; ++i)
        w.Float(86.0f + static_cast<float>(i) / 8.0f);
    link(87);
    link(88);
    w.NullObject();
    w.NullObject();
    w.Int(91);
    for (int i = 0; i < 6; ++i)
        w.Float(93.0f + static_cast<float>(i) / 8.0f);
    w.Float(f(94));
    w.m_ar << static_cast<std::uint32_t>(0); // no access points
    w.Int(98);
    w.Int(99);
    for (int n : {46, 47, 48, 49, 51}) // the five lists, one element each
        list(n);
    const Bytes bytes = w.Bytes();

    CArchive in(bytes);
    CLoaded guard{in};
    std::vector<CGLElement*> read;
    for (std::size_t i = 0; i <= std::size(aLinkItems); ++i)
        read.push_back(static_cast<CGLElement*>(in.ReadObject(RUNTIME_CLASS(CGLElement))));
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    const CGLElement& e = *read.back();
    const auto nameOf = [](const CGLElement* p) { return p ? p->m_strName : std::string("none"); };

    EXPECT_EQ(e.m_nStoredVersion, 30);
    EXPECT_EQ(e.m_Flags[0], 0x44u);
    EXPECT_EQ(e.m_Flags[1], 0x1002u);
    EXPECT_EQ(e.m_strBarCode, "item 3");
    EXPECT_EQ(
        (std::vector<int>{e.m_nLinkWord, e.m_bLock, e.m_nSavedWord2, e.m_bAttached, e.m_nDoubleMode,
                          e.m_bVisible, e.m_nShowMark1, e.m_nShowMark2, e.m_nShowMark3}),
        (std::vector<int>{4, 5, 6, 7, 8, 10, 11, 12, 13}));
    EXPECT_EQ((std::vector<float>{e.m_fColor1B, e.m_fFloorValue, e.m_fRoomLength}),
              (std::vector<float>{f(14), f(15), f(17)}));
    EXPECT_EQ(e.m_nExtraFlag, 18);
    EXPECT_EQ(
        (std::vector<float>{e.m_fColor2B, e.m_fColor3B, e.m_fColor2G, e.m_fColor3G, e.m_fColor2R,
                            e.m_fColor3R, e.m_fSpeed, e.m_fCycleTime, e.m_fSavedFloat, e.m_fAux1,
                            e.m_fAux2, e.m_fAux3, e.m_fOriginX, e.m_fOriginZ, e.m_fOriginY}),
        (std::vector<float>{f(19), f(20), f(21), f(22), f(23), f(24), f(25), f(26), f(27), f(28),
                            f(29), f(30), f(31), f(32), f(33)}));
    EXPECT_EQ(e.m_nId, 34);
    EXPECT_EQ(e.m_nPreviousId, 35);
    EXPECT_EQ((std::vector<float>{e.m_fColor1G, e.m_fHeight, e.m_fLength}),
              (std::vector<float>{f(36), f(37), f(38)}));
    EXPECT_EQ((std::vector<int>{e.m_nBank, e.m_nBay, e.m_nLevel, e.m_nSavedWord3, e.m_nForm,
                                e.m_nFloor, static_cast<int>(e.m_nLayers)}),
              (std::vector<int>{39, 40, 41, 42, 43, 44, 45}));
    EXPECT_EQ(
        (std::vector<std::string>{
            nameOf(e.m_pBranchNextDevice), nameOf(e.m_pHeldObject1), nameOf(e.m_pHeldObject2),
            nameOf(e.m_pNextDevice), nameOf(e.m_pParentDevice), nameOf(e.m_pPreviousBranchDevice),
            nameOf(e.m_pPreviousDevice), nameOf(e.m_pPreviousDevice2), nameOf(e.m_pPreviousDevice3),
            nameOf(e.m_pPreviousDevice4), nameOf(e.m_pAttachedTo), nameOf(e.m_pBranchNextDevice2),
            nameOf(e.m_pPreviousBranchDevice2)}),
        (std::vector<std::string>{"L46", "L47", "L48", "L49", "L51", "L52", "L53", "L54", "L55",
                                  "L56", "L57", "L87", "L88"}));
    EXPECT_EQ(e.m_bPower, 50);
    EXPECT_EQ(e.m_fColor1R, f(59));
    EXPECT_EQ(e.m_bPlacedDevice, 60);
    EXPECT_EQ(e.m_bSelected, 74);
    EXPECT_EQ(e.m_nSavedWord, 62);
    EXPECT_EQ(e.m_strDestination, "item 63");
    EXPECT_EQ(e.m_strName, "item 64");
    EXPECT_EQ(e.m_strPreviousName, "item 65");
    EXPECT_EQ((std::vector<float>{e.m_fWidth, e.GetLocalX(), e.m_fRotationX, e.m_fPositionZ,
                                  e.m_fRotationZ, e.m_fPositionY, e.m_fRotationY}),
              (std::vector<float>{f(67), f(68), f(69), f(70), f(71), f(72), f(73)}));
    EXPECT_EQ((std::vector<float>{e.m_fBoxMin[0], e.m_fBoxMin[1], e.m_fBoxMin[2], e.m_fBoxMax[0],
                                  e.m_fBoxMax[1], e.m_fBoxMax[2]}),
              (std::vector<float>{75.0f, 75.125f, 75.25f, 75.375f, 75.5f, 75.625f}));
    for (int nRow = 0; nRow < 6; ++nRow)
    {
        EXPECT_EQ(e.m_nPairTable[nRow][0], 7601 + nRow) << nRow;
        EXPECT_EQ(e.m_nPairTable[nRow][1], 7607 + nRow) << nRow;
    }
    EXPECT_EQ((std::vector<float>{e.m_RecordedWorldPosition[0], e.m_RecordedWorldPosition[1],
                                  e.m_RecordedWorldPosition[2]}),
              (std::vector<float>{77.0f, 77.125f, 77.25f}));
    EXPECT_EQ(e.ExtraText(), "item 80");
    EXPECT_EQ(e.m_nMaxOfAccess, 81);
    EXPECT_EQ(e.m_fScale, f(82));
    EXPECT_EQ((std::vector<float>{e.GetDXFPositionX(), e.GetDXFPositionY(), e.GetDXFPositionZ()}),
              (std::vector<float>{83.0f, 83.125f, 83.25f}));
    EXPECT_EQ((std::vector<float>{e.m_fXScale, e.m_fYScale, e.m_fZScale}),
              (std::vector<float>{86.0f, 86.125f, 86.25f}));
    EXPECT_EQ(e.m_nCoordinate, 91);
    EXPECT_EQ((std::vector<float>{e.m_fDXFOffsetX, e.m_fDXFOffsetY, e.m_fDXFOffsetZ,
                                  e.m_fDXFRotationX, e.m_fDXFRotationY, e.m_fDXFRotationZ}),
              (std::vector<float>{93.0f, 93.125f, 93.25f, 93.375f, 93.5f, 93.625f}));
    EXPECT_EQ(e.m_fAlphaValue, f(94));
    EXPECT_EQ(e.m_nExtra2, 98);
    EXPECT_EQ(e.m_nExtra1, 99);
    EXPECT_EQ((std::vector<std::string>{nameOf(e.m_WorkList.at(0)), nameOf(e.m_WorkList2.at(0)),
                                        nameOf(e.m_ChildList.at(0)), nameOf(e.m_TargetList.at(0)),
                                        nameOf(e.GetSourceList().at(0))}),
              (std::vector<std::string>{"L46", "L47", "L48", "L49", "L51"}));

    CArchive out;
    for (CGLElement* p : read)
        out.WriteObject(p);
    EXPECT_TRUE(out.GetBuffer() == bytes); // not EXPECT_EQ: thousands of bytes print no help
    read.back()->m_pAttachedTo = nullptr;  // the partners are deleted first
}

TEST_F(ElementRecordTest, NewerVersionIsRefusedWithBadIndex)
{
    SFixtureElement fixture;
    CFixtureWriter w;
    w.BeginObject("CGLElement");
    WriteElementRecord(w, 32, fixture);
    CArchive in(w.Bytes());
    CLoaded guard{in};
    try
    {
        in.ReadObject(RUNTIME_CLASS(CGLElement));
        FAIL();
    }
    catch (const CArchiveException& e)
    {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

TEST_F(ElementRecordTest, SelfLinksReadAsNoLinkAndMaskedLinksAreWrittenAsNoObject)
{
    CGLElement other;
    CGLElement e;
    e.m_pNextDevice = &e; // refers to itself: a walk along the line would never end
    e.m_pPreviousDevice = &other;
    e.m_pParentDevice = &e; // the parent is kept as read
    CArchive out;
    out.WriteObject(&e);
    CArchive in(out.GetBuffer());
    CLoaded guard{in};
    auto* p = static_cast<CGLElement*>(in.ReadObject(RUNTIME_CLASS(CGLElement)));
    EXPECT_EQ(p->m_pNextDevice, nullptr);
    EXPECT_NE(p->m_pPreviousDevice, nullptr);
    EXPECT_EQ(p->m_pParentDevice, p);
    p->m_pParentDevice = nullptr;

    // Mask bits 0 and 1: next and previous device are stored as no object; nothing else changes.
    e.m_pNextDevice = &other;
    e.m_pParentDevice = nullptr;
    e.m_nWriteMask = WRITE_MASK_NEXT | WRITE_MASK_PREVIOUS;
    CArchive masked;
    masked.WriteObject(&e);
    e.m_nWriteMask = 0;
    e.m_pNextDevice = nullptr;
    e.m_pPreviousDevice = nullptr;
    CArchive unlinked;
    unlinked.WriteObject(&e);
    EXPECT_EQ(masked.GetBuffer(), unlinked.GetBuffer());
}

// The name and the selection are stored twice; of two copies that differ the later one stands.
TEST_F(ElementRecordTest, TheSecondCopiesOfNameAndSelectionAreTheOnesKept)
{
    struct
    {
        const char* pszFirst;
        const char* pszSecond;
        std::int32_t bSelected, bSelectedAgain;
    } const aCases[] = {
        {"CV_OLD", "CV_NEW", 1, 0},
        {"", "LATE", 0, 1},
        {"EARLY", "", 1, 1},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszSecond);
        SFixtureElement fixture;
        fixture.m_strName = c.pszFirst;
        fixture.m_strSecondName = c.pszSecond;
        fixture.m_bSelected = c.bSelected;
        fixture.m_bSelectedAgain = c.bSelectedAgain;
        CFixtureWriter w;
        w.BeginObject("CGLElement");
        WriteElementRecord(w, ELEMENT_VERSION, fixture);
        CArchive in(w.Bytes());
        CLoaded guard{in};
        auto* p = static_cast<CGLElement*>(in.ReadObject(RUNTIME_CLASS(CGLElement)));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(p->m_strName, c.pszSecond);
        EXPECT_EQ(p->m_bSelected, c.bSelectedAgain);
    }
}

TEST_F(ElementRecordTest, DamagedRecordsAreRefused)
{
    CGLElement e;
    e.m_Flags[0] = ELEMENT_FLAG_EXTRA_OBJECT;
    e.m_pExtraObject = new CTEVRADeviceInfo;
    const Bytes good = WriteElement(e);
    // Put a list where the device information stands: the reader insists on its class.
    CTEVRADeviceInfo info;
    CArchive probe;
    probe.WriteObject(&info);
    const Bytes infoBytes = probe.GetBuffer();
    auto it = std::search(good.begin(), good.end(), infoBytes.begin(), infoBytes.begin() + 20);
    ASSERT_NE(it, good.end());
    Bytes wrong(good.begin(), it);
    for (std::uint8_t b : {0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00})
        wrong.push_back(b);
    for (char ch : std::string("CObList"))
        wrong.push_back(static_cast<std::uint8_t>(ch));
    wrong.push_back(0);
    wrong.push_back(0);
    CArchive in(wrong);
    CLoaded guard{in};
    try
    {
        in.ReadObject(RUNTIME_CLASS(CGLElement));
        FAIL();
    }
    catch (const CArchiveException& ex)
    {
        EXPECT_EQ(ex.m_cause, CArchiveException::badClass);
    }
}

// The access points are stored entry by entry: the number of entries, then each key with its
// holder count, its count of special holders, the holders with their priorities and the waiters
// with theirs. Read so, the element writes the same bytes again.
TEST_F(ElementRecordTest, AccessPointsAreStoredKeyByKeyWithCountsRequestersAndPriorities)
{
    SFixtureElement fixture;
    fixture.m_fnWriteAccessPoints = [](CFixtureWriter& w)
    {
        w.m_ar << static_cast<std::uint32_t>(2);
        w.Text("AISLE"); // no requester
        w.Int(0);
        w.Int(0);
        w.EmptyList();
        w.m_ar.WriteCount(0);
        w.EmptyList();
        w.m_ar.WriteCount(0);
        w.Text("DOOR");
        w.Int(2); // holders
        w.Int(1); // special holders
        w.m_ar.WriteCount(1);
        w.BackReference(2); // the element itself (the class tag took number 1)
        w.m_ar.WriteCount(1);
        w.Int(4);
        w.m_ar.WriteCount(2);
        w.BackReference(2);
        w.BackReference(2);
        w.m_ar.WriteCount(2);
        w.Int(7);
        w.Int(-1);
    };
    CFixtureWriter w;
    EXPECT_EQ(w.BeginObject("CGLElement"), 2u);
    WriteElementRecord(w, ELEMENT_VERSION, fixture);
    w.Int(0x5EA1); // what follows the record

    CArchive in(w.Bytes());
    CLoaded guard{in};
    auto* p = static_cast<CGLElement*>(in.ReadObject(RUNTIME_CLASS(CGLElement)));
    ASSERT_NE(p, nullptr);
    std::int32_t nAfter = 0;
    in >> nAfter;
    EXPECT_EQ(nAfter, 0x5EA1);
    ASSERT_EQ(p->GetAccessMap().size(), 2u);
    const CAccessEntry* pAisle = p->FindAccessEntry("AISLE");
    ASSERT_NE(pAisle, nullptr);
    EXPECT_TRUE(pAisle->m_Holders.empty() && pAisle->m_Waiters.empty());
    const CAccessEntry* pDoor = p->FindAccessEntry("DOOR");
    ASSERT_NE(pDoor, nullptr);
    EXPECT_EQ(pDoor->m_nHolders, 2);
    EXPECT_EQ(pDoor->m_nExclusiveHolders, 1);
    EXPECT_EQ(pDoor->m_Holders, CElementList{p});
    EXPECT_EQ(pDoor->m_HolderPriorities, std::vector<int>{4});
    EXPECT_EQ(pDoor->m_Waiters, (CElementList{p, p}));
    EXPECT_EQ(pDoor->m_WaiterPriorities, (std::vector<int>{7, -1}));

    Bytes expected = w.Bytes();
    expected.resize(expected.size() - 4);
    EXPECT_EQ(WriteElement(*p), expected);
}

TEST_F(ElementRecordTest, AccessPointsOfADamagedRecordGiveEveryHolderAndWaiterAPriority)
{
    // A record whose priority lists are shorter or longer than the requesters they belong to:
    // the point read back must still grant, queue and release without reaching past a list.
    CGLElement a, b, c;
    a.m_strName = "A";
    b.m_strName = "B";
    c.m_strName = "C";
    CGLElement e;
    e.m_nMaxOfAccess = 3;
    auto* pEntry = new CAccessEntry;
    pEntry->m_nHolders = 2;
    pEntry->m_Holders = {&a, &b};
    pEntry->m_Waiters = {&c};
    pEntry->m_WaiterPriorities = {1, 2, 3};
    e.AccessMap()["DOOR"] = pEntry;
    const Bytes bytes = WriteElement(e);

    CArchive in(bytes);
    CLoaded guard{in};
    auto* p = static_cast<CGLElement*>(in.ReadObject(RUNTIME_CLASS(CGLElement)));
    ASSERT_NE(p, nullptr);
    const CAccessEntry* pRead = p->FindAccessEntry("DOOR");
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_HolderPriorities, (std::vector<int>{0, 0}));
    EXPECT_EQ(pRead->m_WaiterPriorities, (std::vector<int>{1}));

    CGLElement* pWaiter = pRead->m_Waiters.front();
    int full = 0, busy = 0;
    EXPECT_EQ(p->RequestAccess(pWaiter, "DOOR", &full, &busy, 1), 1); // the first waiter, above 0
    EXPECT_EQ(pRead->m_Holders.front(), pWaiter);
    p->ReleaseAccess(pRead->m_Holders.back(), "DOOR", &full, &busy);
    EXPECT_EQ(pRead->m_Holders.size(), pRead->m_HolderPriorities.size());
    for (CGLElement* pHolder : CElementList(pRead->m_Holders))
        p->ReleaseAccess(pHolder, "DOOR", &full, &busy);
    EXPECT_EQ(p->FindAccessEntry("DOOR"), nullptr);
}

// ---- Shared archive and map functions ----

TEST_F(ElementRecordTest, ElementMapRoundTripRecordsTheOwnerInEachElement)
{
    CGLElement owner, a, b;
    owner.m_strName = "OWNER";
    CElementMap map{{"first", &a}, {"second", &b}};
    CArchive out;
    out.WriteObject(&owner); // the owner is known to the archive first
    SerializeElementMap(out, map, &owner);
    CArchive in(out.GetBuffer());
    CLoaded guard{in};
    auto* pOwner = static_cast<CGLElement*>(in.ReadObject(RUNTIME_CLASS(CGLElement)));
    CElementMap loaded;
    SerializeElementMap(in, loaded, pOwner);
    ASSERT_EQ(loaded.size(), 2u);
    for (const auto& [strName, p] : loaded)
        EXPECT_EQ(p->GetNeighbourMap2().at("OWNER"), pOwner);
}

TEST_F(ElementRecordTest, TextMapHelpers)
{
    CTextMap map;
    for (const char* psz : {"a", "b", "c", "d", "e", "f"})
        map.SetAt(psz, "");
    EXPECT_EQ(JoinMapKeys5(map), "a;b;c;d;e;,f;,");
    EXPECT_EQ(JoinMapKeys5(CTextMap()), ",");
    EXPECT_EQ(JoinMapKeys(map).substr(0, 4), "a;b;");
    std::string strValue = "x";
    EXPECT_TRUE(AccessNamedTexts(map, 1, "", strValue)); // stores nothing under an empty key
    EXPECT_EQ(map.GetCount(), 6u);
    EXPECT_TRUE(AccessNamedTexts(map, 2, "", strValue));
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_FALSE(AccessNamedTexts(map, 0, "a", strValue));
}

// Copying empties the destination first; merging keeps what the destination has; removing an
// object entry deletes the object, and an empty key deletes them all.
TEST_F(ElementRecordTest, TextAndObjectMapsCopyMergeAndRemove)
{
    CTextMap source;
    source.SetAt("a", "1");
    source.SetAt("b", "2");
    CTextMap copied;
    copied.SetAt("old", "x");
    CopyStringMap(source, copied);
    EXPECT_EQ(JoinMapKeys(copied), "a;b;");
    CTextMap merged;
    merged.SetAt("b", "kept");
    MergeMissingEntries(source, merged);
    EXPECT_EQ(*merged.Find("b"), "kept");
    EXPECT_EQ(*merged.Find("a"), "1");

    // Counts its own deletion: the map takes any object, and what it deletes shows only so.
    struct CCounted : CObject
    {
        ~CCounted() override { ++*m_pDeleted; }
        int* m_pDeleted = nullptr;
    };
    int nDeleted = 0;
    CObjectMap objects;
    for (const char* psz : {"p", "q", "r"})
    {
        auto* p = new CCounted;
        p->m_pDeleted = &nDeleted;
        objects.SetAt(psz, p);
    }
    EXPECT_FALSE(RemoveMapEntry(objects, "absent"));
    EXPECT_TRUE(RemoveMapEntry(objects, "q"));
    EXPECT_EQ(nDeleted, 1);
    EXPECT_EQ(objects.Find("q"), nullptr);
    EXPECT_TRUE(RemoveMapEntry(objects, ""));
    EXPECT_EQ(nDeleted, 3);
    EXPECT_TRUE(objects.IsEmpty());
}

TEST_F(ElementRecordTest, CopyStringArrayGrowsAShorterDestination)
{
    const std::vector<std::string> source{"one", "two", "three"};
    auto* pShort = new std::vector<std::string>{"x"};
    std::vector<std::string>* pDestination = pShort;
    EXPECT_EQ(CopyStringArray(source, pDestination), pShort);
    EXPECT_EQ(*pDestination, source);
    std::vector<std::string>* pNone = nullptr;
    EXPECT_EQ(CopyStringArray(source, pNone), nullptr);
    EXPECT_EQ(*pNone, source);
    delete pShort;
    delete pNone;
}

TEST_F(ElementRecordTest, PathsResolveAgainstTheProgramFolderAndAbsurdOnesReadAsNone)
{
    CArchive out;
    out << std::string("data\\orders.xml") << std::string("bad\npath") << std::string();
    CArchive in(out.GetBuffer());
    const std::string strResolved = ReadPathFromArchive(in);
    EXPECT_NE(strResolved.find("orders.xml"), std::string::npos);
    EXPECT_EQ(strResolved.rfind(qpath::GetProgramFolder(), 0), 0u);
    EXPECT_EQ(ReadPathFromArchive(in), "");
    EXPECT_EQ(ReadPathFromArchive(in), "");
}

// A copied element keeps only the relations to elements copied with it: flow links to others
// are masked, named connections and targets outside the set are left out; the live element
// keeps them all, and a plain write after the copy writes them again.
TEST_F(ElementRecordTest, CopyWritesOnlyRelationsInsideTheCopiedSet)
{
    CGLElement e, in, out;
    e.m_pNextDevice = &in;
    e.m_pPreviousDevice = &out;
    e.m_ConnectionList = {new CLinkInfo("ControlConnect1", &in),
                          new CLinkInfo("ControlConnect2", &out)};
    e.m_TargetList = {&out, &in};
    const auto readBack = [](CGLElement& source, CGLElement*& pPrevious, std::size_t& nConnections,
                             std::size_t& nTargets)
    {
        CArchive written;
        written.WriteObject(&source);
        CArchive ar(written.GetBuffer());
        CLoaded guard{ar};
        auto* p = static_cast<CGLElement*>(ar.ReadObject(RUNTIME_CLASS(CGLElement)));
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->m_pNextDevice, nullptr);
        pPrevious = p->m_pPreviousDevice;
        nConnections = p->m_ConnectionList.size();
        nTargets = p->m_TargetList.size();
    };
    CGLElement* pPrevious = nullptr;
    std::size_t nConnections = 0, nTargets = 0;
    e.UpdateChildList({&e, &in});
    EXPECT_EQ(e.m_nWriteMask, WRITE_MASK_PREVIOUS | WRITE_MASK_SUBSTITUTE_LISTS);
    readBack(e, pPrevious, nConnections, nTargets);
    EXPECT_EQ(pPrevious, nullptr);
    EXPECT_EQ(nConnections, 1u);
    EXPECT_EQ(nTargets, 1u);
    EXPECT_EQ(e.m_ConnectionList.size(), 2u); // the live lists are kept
    e.DeleteChildList();
    EXPECT_EQ(e.m_nWriteMask, 0u);
    readBack(e, pPrevious, nConnections, nTargets);
    EXPECT_NE(pPrevious, nullptr);
    EXPECT_EQ(nConnections, 2u);
    EXPECT_EQ(nTargets, 2u);
    for (CLinkInfo* p : e.m_ConnectionList)
        delete p;
    e.m_ConnectionList.clear();
}

// A list read only for the numbers its messages carry drops the messages with everything they
// own: a later reference in a damaged file to one of their conditions is refused, never followed
// to the freed object.
TEST(MessageValueLists, DroppedMessagesTakeTheirConditionsAlong)
{
    CMessage action;
    action.SetIntParam("m_nAction", 4);
    action.AddIntReportCondition("Count", "==", 1);
    MessagePos pos = action.GetFirstConditionPosition();
    std::string_view strName;
    CMessageReportCondition* pCondition = nullptr;
    action.GetNextCondition(pos, strName, pCondition);
    ASSERT_NE(pCondition, nullptr);
    CArchive out;
    std::vector<CMessage*> list{&action};
    SerializeMessageList(out, list, 10, "action list");
    out.WriteObject(pCondition); // a reference back into the dropped message

    CArchive in(out.GetBuffer());
    std::vector<int> values;
    ReadMessageValues(in, values, 10, "action list", "m_nAction");
    EXPECT_EQ(values, std::vector<int>{4});
    EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CMessageReportCondition)), CArchiveException);
}
