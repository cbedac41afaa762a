#include "devices/loads/Box.h"
#include "devices/loads/Pallet.h"
#include "dxf/DXFDataEntry.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "platform/BlockStorage.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/ModelFixtures.h"
#include "tests/support/NameLists.h"
#include "tests/support/RecordBytes.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
// Writes a load record under the box's class name, then fields the test gives.
class CBoxRecordWriter : public CBASEWork
{
public:
    const CRuntimeClass* GetRuntimeClass() const override { return RUNTIME_CLASS(CGLBox); }
    void Serialize(CArchive& ar) override
    {
        CBASEWork::Serialize(ar);
        m_fields(ar);
    }
    std::function<void(CArchive&)> m_fields;
};

std::unique_ptr<CGLBox> Read(const std::vector<std::uint8_t>& aBytes)
{
    CArchive in(aBytes);
    return std::unique_ptr<CGLBox>(static_cast<CGLBox*>(in.ReadObject(RUNTIME_CLASS(CGLBox))));
}

} // namespace

TEST(CGLBox, SecondSolidFormsTravelAs1000And1001)
{
    for (int nForm : {3, 4})
    {
        SCOPED_TRACE(nForm);
        CGLBox box(1, 2, 3, "BOX_00001", "bc", 1, 0.3f, 0.2f, 0.4f, 0.1f, 0.2f, 0.3f, nullptr);
        box.SetForm(nForm);
        box.SetSegmentCount(9);
        CArchive out;
        out.WriteObject(&box);
        EXPECT_TRUE(HoldsInt32(out.GetBuffer(), 997 + nForm));
        EXPECT_EQ(box.GetForm(), nForm);
        auto pCopy = Read(out.GetBuffer());
        EXPECT_EQ(pCopy->GetForm(), nForm);
        EXPECT_EQ(pCopy->GetSegmentCount(), 9);
        EXPECT_EQ(pCopy->GetBarCode(), "bc");
        EXPECT_FLOAT_EQ(pCopy->m_fWidth, 0.4f);
        CArchive out2;
        out2.WriteObject(pCopy.get());
        EXPECT_EQ(out2.GetBuffer(), out.GetBuffer());
    }
}

// After the load record a box writes its version 6 and its segment count, nothing more: a
// record of that form, followed by other bytes, reads to its last byte and no further.
TEST(CGLBox, AVersionSixRecordEndsWithTheSegmentCount)
{
    CBoxRecordWriter writer;
    writer.SetRoute("R-1");
    writer.m_fields = [](CArchive& ar) { ar << std::int32_t(6) << std::int32_t(7); };
    CArchive out;
    out.WriteObject(&writer);
    out << std::int32_t(0x5EA1);
    CArchive in(out.GetBuffer());
    std::unique_ptr<CGLBox> pBox(static_cast<CGLBox*>(in.ReadObject(RUNTIME_CLASS(CGLBox))));
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetSegmentCount(), 7);
    EXPECT_EQ(pBox->GetRoute(), "R-1"); // from the load record
    std::int32_t nAfter = 0;
    in >> nAfter;
    EXPECT_EQ(nAfter, 0x5EA1);
    // What a box writes is that form.
    CGLBox box;
    box.SetSegmentCount(7);
    box.SetRoute("R-1");
    CBoxRecordWriter same;
    same.SetRoute("R-1");
    same.m_fields = [](CArchive& ar) { ar << std::int32_t(6) << std::int32_t(7); };
    CArchive a, b;
    a.WriteObject(&box);
    b.WriteObject(&same);
    EXPECT_EQ(a.GetBuffer(), b.GetBuffer());
}

TEST(CGLBox, VersionFiveRecordCarriesRouteBranchCodeAndMark)
{
    CBoxRecordWriter writer;
    writer.m_fields = [](CArchive& ar)
    {
        ar << std::int32_t(5) << std::int32_t(12) << std::int32_t(1);
        ar.WriteObject(nullptr);
        ar.WriteObject(nullptr);
        ar << std::string("R-7") << std::string("0110");
    };
    CArchive out;
    out.WriteObject(&writer);
    auto pBox = Read(out.GetBuffer());
    EXPECT_EQ(pBox->GetRoute(), "R-7");
    EXPECT_EQ(pBox->GetBranchCode(), "0110");
    EXPECT_EQ(pBox->IsLoadMark2(), 1);
    EXPECT_EQ(pBox->GetSegmentCount(), 12);
}

// Records of versions 2 to 4 carry the second mark after the segment count, then (version 3) a
// flag and the load's own drawing pair read in place, or (version 4) that pair as objects: the
// box takes the mark and the pair and reads its record to the last byte.
TEST(CGLBox, OlderRecordsCarryTheMarkAndTheLoadsOwnDrawing)
{
    const struct
    {
        int nVersion, nMark, nDrawing; // nDrawing: 0 none, 1 in place, 2 as objects
    } aCases[] = {{2, 1, 0}, {3, 0, 0}, {3, 1, 1}, {4, 1, 2}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nVersion << " " << c.nDrawing);
        CBoxRecordWriter writer;
        writer.m_fields = [&c](CArchive& ar)
        {
            ar << std::int32_t(c.nVersion) << std::int32_t(11) << std::int32_t(c.nMark);
            CDXFFileEntry file;
            CDXFDataEntry data;
            data.m_bActive = 1;
            if (c.nVersion == 3)
            {
                ar << std::int32_t(c.nDrawing != 0 ? 1 : 0);
                if (c.nDrawing != 0)
                {
                    file.Serialize(ar);
                    data.Serialize(ar);
                }
            }
            else if (c.nVersion == 4)
            {
                ar.WriteObject(&file);
                ar.WriteObject(&data);
            }
        };
        CArchive out;
        out.WriteObject(&writer);
        out << std::int32_t(0x5EA1);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CGLBox> pBox(static_cast<CGLBox*>(in.ReadObject(RUNTIME_CLASS(CGLBox))));
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->GetSegmentCount(), 11);
        EXPECT_EQ(pBox->IsLoadMark2(), c.nMark);
        if (c.nDrawing == 0)
        {
            EXPECT_EQ(pBox->m_pSavedDXFData, nullptr);
        }
        else
        {
            ASSERT_NE(pBox->m_pSavedDXFData, nullptr);
            EXPECT_TRUE(pBox->m_pSavedDXFData->HoldsData());
            EXPECT_NE(pBox->m_pSavedDXFFile, nullptr);
        }
        std::int32_t nAfter = 0;
        in >> nAfter;
        EXPECT_EQ(nAfter, 0x5EA1);
    }
}

// A box of schema 1 holds a plain element record. Of an element version below 16 the record ends
// there: the segment count keeps its 20 and a stored Form 1000 stays as it stands. A later one
// carries the box's version and segment count after it, and 1000 reads as Form 3.
TEST(CGLBox, PlainElementRecordsEndByTheirElementVersion)
{
    struct
    {
        int nElementVersion;
        bool bBoxFields;
        int nForm, nSegments;
    } const aCases[] = {
        {15, false, 1000, 20},
        {16, true, 3, 9},
        {17, true, 3, 9},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nElementVersion);
        SFixtureElement element;
        element.m_strName = "BOX_00001";
        element.m_nForm = 1000;
        CFixtureWriter w;
        w.BeginObject("CGLBox", 1);
        WriteElementRecord(w, c.nElementVersion, element);
        if (c.bBoxFields)
        {
            w.Int(6);
            w.Int(9);
        }
        w.Int(0x5EA1); // what follows the record
        CArchive in(w.Bytes());
        std::unique_ptr<CGLBox> pBox(static_cast<CGLBox*>(in.ReadObject(RUNTIME_CLASS(CGLBox))));
        LeaveLoadedToTest(in, {pBox.get()});
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->GetName(), "BOX_00001");
        EXPECT_EQ(pBox->GetForm(), c.nForm);
        EXPECT_EQ(pBox->GetSegmentCount(), c.nSegments);
        std::int32_t nAfter = 0;
        in >> nAfter;
        EXPECT_EQ(nAfter, 0x5EA1); // read to its last byte, no further
    }
}

TEST(CGLBox, NewerRecordIsRefused)
{
    CBoxRecordWriter writer;
    writer.m_fields = [](CArchive& ar) { ar << std::int32_t(7) << std::int32_t(20); };
    CArchive out;
    out.WriteObject(&writer);
    CArchive in(out.GetBuffer());
    EXPECT_THROW(in.ReadObject(RUNTIME_CLASS(CGLBox)), CArchiveException);
    for (CObject* p : in.GetLoadedObjects())
        delete p;
}

TEST(CGLBox, SettingsClampSegmentsAndWorldValuesHoldWhatWasSet)
{
    CGLBox box;
    EXPECT_EQ(box.GetSegmentCount(), 20);
    box.SetSegmentCount(1);
    EXPECT_EQ(box.InitializeDeviceLink(), 1);
    EXPECT_EQ(box.GetSegmentCount(), 3);

    CMessageParam param;
    ASSERT_TRUE(GetClassPropertyValue(&box, "XworldPosition", param));
    EXPECT_EQ(param.GetDouble(), 0.0);
    param.SetFloat(4.5f);
    ASSERT_TRUE(SetClassPropertyValue(&box, "XworldPosition", param));
    CMessageParam back;
    GetClassPropertyValue(&box, "XworldPosition", back);
    EXPECT_DOUBLE_EQ(back.GetDouble(), 4.5);
    // Form and Power are not properties of a box; the routing texts are.
    EXPECT_FALSE(GetClassPropertyValue(&box, "Form", param));
    EXPECT_FALSE(GetClassPropertyValue(&box, "Power", param));
    EXPECT_TRUE(GetClassPropertyValue(&box, "AssortCode", param));
    // After the load's routing texts come the box's own, once each, in this order; no second
    // or third colour.
    const std::vector<std::string> names = PropertyNames(box);
    const auto it = std::find(names.begin(), names.end(), "BatchID");
    ASSERT_NE(it, names.end());
    EXPECT_EQ(JoinLines(std::vector<std::string>(it, names.end())),
              JoinLines({"BatchID", "Route", "BranchCode", "AssortCode", "BarCode", "Destination",
                         "XworldPosition", "YworldPosition", "ZworldPosition"}));
    for (const char* psz : {"Color2R", "Color2G", "Color2B", "Color3R", "Color3G", "Color3B"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
    EXPECT_EQ(std::count(names.begin(), names.end(), "BarCode"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Destination"), 1);
}

// A new box is set up once, by its fields' initialisers: they hold what the element's, the
// load's and the box's InitializeElement set, in the record it saves and in what is not saved.
TEST(CGLBox, ANewBoxHoldsWhatInitializingSets)
{
    auto record = [](CGLBox& box)
    {
        CArchive out;
        out.WriteObject(&box);
        return out.GetBuffer();
    };
    CGLBox fresh;
    CGLBox again;
    again.m_strName = "BOX_00007";
    again.SetColor1(0.1f, 0.2f, 0.3f);
    again.SetSize(0.5f, 0.6f, 0.7f);
    again.SetRoute("R-1");
    again.m_strShapeFile = "other.3ds";
    again.SetSegmentCount(5);
    again.m_nKind = 2;
    again.CGLElement::InitializeElement();
    again.CBASEWork::InitializeElement();
    again.CGLBox::InitializeElement();
    EXPECT_EQ(record(again), record(fresh));
    EXPECT_EQ(again.m_strShapeFile, fresh.m_strShapeFile);
    EXPECT_EQ(again.m_nKind, fresh.m_nKind);
    EXPECT_EQ(again.GetName(), fresh.GetName());
}

TEST(CGLBox, RunResetDeletesOwnedObjects)
{
    CGLBox box;
    box.GetOwnedObjects().push_back(new CGLBox);
    box.ResetForRun();
    EXPECT_TRUE(box.GetOwnedObjects().empty());
}

// Boxes live in shared chunks: made and deleted in any order and on two threads, each keeps
// its own aligned place and its own values, and chunks emptied and filled again serve anew.
TEST(CGLBox, ManyBoxesComeAndGoInAnyOrderOnTwoThreads)
{
    constexpr int COUNT = 5000; // several chunks
    auto make = [](std::vector<std::unique_ptr<CGLBox>>& a, int nFirst)
    {
        for (int i = 0; i < COUNT; ++i)
        {
            a.push_back(std::make_unique<CGLBox>());
            a.back()->m_nId = nFirst + i;
        }
    };
    std::vector<std::unique_ptr<CGLBox>> a;
    make(a, 0);
    std::thread other(
        [&a]
        {
            for (std::size_t i = 1; i < a.size(); i += 2)
                a[i].reset(); // every second box goes on the other thread
        });
    other.join();
    std::vector<std::unique_ptr<CGLBox>> b;
    make(b, COUNT);
    for (std::size_t i = 0; i < a.size(); i += 2)
        a[i].reset();
    make(b, 2 * COUNT);
    std::set<const CGLBox*> places;
    for (std::size_t i = 0; i < b.size(); ++i)
    {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b[i].get()) % 64, 0u);
        EXPECT_EQ(b[i]->m_nId, COUNT + static_cast<int>(i));
        places.insert(b[i].get());
    }
    EXPECT_EQ(places.size(), b.size());
}

TEST(CGLBox, TheStorageFetchedForTheNextBoxIsWhereItIsMade)
{
    // Freshly carved, taken from the blocks freed, and past a chunk's end.
    std::vector<std::unique_ptr<CGLBox>> a;
    std::size_t nKnown = 0;
    auto makeAndCheck = [&]
    {
        const void* pNext = CGLBox::PrefetchNextStorage();
        a.push_back(std::make_unique<CGLBox>());
        if (pNext != nullptr) // null where the storage does not know it (or keeps no boxes)
        {
            EXPECT_EQ(pNext, static_cast<const void*>(a.back().get()));
            ++nKnown;
        }
    };
    for (int i = 0; i < 2000; ++i) // more than a chunk holds
        makeAndCheck();
    for (std::size_t i = 0; i < a.size(); i += 3)
        a[i].reset();
    for (int i = 0; i < 1000; ++i)
        makeAndCheck();
    if (BlockStorage::Keeps(sizeof(CGLBox), alignof(CGLBox)))
    {
        EXPECT_GT(nKnown, 2900u); // all but the first box after a full chunk
    }
}

// The document's factories: a box named from the prefix "BOX_" past the names and ids in use,
// 0.3 long, 0.2 high and 0.3 wide, coloured (0.7, 0.8, 0), at the origin with the bar code
// "barcode001", not placed, in the model; a pallet alike under "PALLET_". The model is marked
// modified by each.
TEST(CGLBox, TheDocumentsFactoriesMakeLoadsNamedPastTheNamesInUseAtTheOrigin)
{
    CQoremuDoc doc;
    auto* pTaken = new CGLElement;
    pTaken->m_strName = "BOX_00042";
    pTaken->m_nId = 7;
    doc.AddElement(pTaken, true);
    doc.SetElementIdCounter(41);
    doc.SetModifiedFlag(false);
    auto* pBox = dynamic_cast<CGLBox*>(doc.CreateBox());
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetName(), "BOX_00043");
    EXPECT_EQ(pBox->GetId(), 43);
    EXPECT_EQ(doc.FindElement("BOX_00043"), pBox);
    EXPECT_EQ(doc.FindElementById(43), pBox);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(pBox->GetBarCode(), "barcode001");
    EXPECT_EQ(pBox->IsPlacedDevice(), 0);
    EXPECT_EQ(pBox->GetDocument(), static_cast<CElementDocServices*>(&doc));
    EXPECT_FLOAT_EQ(pBox->GetLength(), 0.3f);
    EXPECT_FLOAT_EQ(pBox->GetHeight(), 0.2f);
    EXPECT_FLOAT_EQ(pBox->GetWidth(), 0.3f);
    EXPECT_FLOAT_EQ(pBox->GetColor1R(), 0.7f);
    EXPECT_FLOAT_EQ(pBox->GetColor1G(), 0.8f);
    EXPECT_FLOAT_EQ(pBox->GetColor1B(), 0.0f);
    float x = 1.0f, z = 1.0f, y = 1.0f;
    pBox->GetPlacedPosition(&x, &z, &y);
    EXPECT_EQ(std::make_tuple(x, z, y), std::make_tuple(0.0f, 0.0f, 0.0f));

    doc.SetModifiedFlag(false);
    CGLElement* pPallet = doc.CreatePallet();
    ASSERT_NE(pPallet, nullptr);
    EXPECT_TRUE(pPallet->IsKindOf(RUNTIME_CLASS(CGLPallet)));
    EXPECT_EQ(pPallet->GetName(), "PALLET_00044");
    EXPECT_EQ(pPallet->GetId(), 44);
    EXPECT_EQ(doc.FindElement("PALLET_00044"), pPallet);
    EXPECT_EQ(pPallet->GetBarCode(), "barcode001");
    EXPECT_EQ(pPallet->IsPlacedDevice(), 0);
    EXPECT_TRUE(doc.IsModified());
}
