// Every registered runtime class passes through the model archive: made with its defaults,
// written, read and written again byte for byte; every shorter prefix of its bytes, and every
// record version above its own, is refused with an archive error (never a crash). A new class joins
// the sweep by being registered.
#include "document/CreationTable.h"
#include "document/QoremuDoc.h"
#include "document/UndoManager.h"
#include "elements/GLElement.h"
#include "elements/LinkInfo.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Deletes what an archive made and no record of it owns; links between the elements it made
// are cut first, so no destructor follows one to an element already gone.
void DeleteLoaded(const CArchive& ar)
{
    const std::vector<CObject*> aLoaded = ar.GetLoadedObjects();
    for (CObject* p : aLoaded)
        if (!ar.IsClaimed(p) && p->IsKindOf(RUNTIME_CLASS(CGLElement)))
        {
            auto* pElement = static_cast<CGLElement*>(p);
            pElement->m_pNextDevice = pElement->m_pPreviousDevice = nullptr;
            pElement->m_pParentDevice = nullptr;
            for (CLinkInfo* pInfo : pElement->m_ConnectionList)
                pInfo->m_pElement = nullptr;
        }
    for (CObject* p : aLoaded)
        if (!ar.IsClaimed(p))
            delete p;
}

std::vector<const CRuntimeClass*> CreatableClasses()
{
    std::vector<const CRuntimeClass*> aClasses;
    for (const CRuntimeClass* pClass : CRuntimeRegistry::Global().GetClasses())
        if (pClass->m_pfnCreateObject != nullptr)
            aClasses.push_back(pClass);
    return aClasses;
}

Bytes Write(const CObject* pObject)
{
    CArchive out;
    out.WriteObject(pObject);
    return out.GetBuffer();
}
} // namespace

TEST(RecordSweep, EveryClassReadsBackByteIdenticalAndRefusesEveryPrefix)
{
    const std::vector<const CRuntimeClass*> aClasses = CreatableClasses();
    ASSERT_GT(aClasses.size(), 40u);
    for (const CRuntimeClass* pClass : aClasses)
    {
        SCOPED_TRACE(pClass->m_lpszClassName);
        const std::unique_ptr<CObject> pObject(pClass->CreateObject());
        ASSERT_NE(pObject, nullptr);
        const Bytes bytes = Write(pObject.get());
        {
            CArchive in(bytes);
            CObject* pCopy = nullptr;
            try
            {
                pCopy = in.ReadObject(nullptr);
            }
            catch (const CArchiveException& e)
            {
                ADD_FAILURE() << "refused its own record: " << e.what();
            }
            if (pCopy != nullptr)
            {
                EXPECT_EQ(pCopy->GetRuntimeClass(), pClass);
                EXPECT_EQ(in.GetBytesLeft(), 0u);
                EXPECT_EQ(Write(pCopy), bytes);
            }
            DeleteLoaded(in);
        }
        // A cut record is refused; only the model's element list may be cut, and then the
        // reader says so and keeps what it read.
        for (std::size_t n = 0; n < bytes.size(); ++n)
        {
            CScopedMessageRecorder messages;
            CArchive in(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
            bool bRefused = false;
            try
            {
                in.ReadObject(nullptr);
            }
            catch (const CArchiveException&)
            {
                bRefused = true;
            }
            EXPECT_TRUE(bRefused || messages.GetCount() == 1) << "prefix of " << n << " bytes";
            DeleteLoaded(in);
        }
    }
}

// One helper refuses a stored record version above the class's own and names both versions.
TEST(RecordSweep, RecordsOfANewerVersionAreRefusedNamingBothVersions)
{
    CreatableClasses();
    struct
    {
        const char* pszClass;
        std::int32_t nVersion; // the version the class writes
    } const aCases[] = {
        {"CGLConveyer", 27},
        {"CGLBox", 6},
        {"CGLPallet", 25},
        // (CGLPartSource writes 12 and reads up to 13, the record of a source holding a box: its
        // own test shows the refusal.)
        // (CGLPalletSource writes 27 at rest and reads up to 28, the record of a source holding
        // a pallet: its own test shows the refusal.)
        {"CGLPartSink", 4},
        {"CGLPalletIDManager", 3},
        {"CDummyBox", 2},
        {"CBranchLogic", 4},
        {"CPLCDeviceInterface", 3},
        {"CDXFDataEntry", 4},
        // (CDXFFileEntry is its version word alone from version 2 on and reads any later word
        // alike: the model-archive test shows it.)
        // (CMessage writes 2 and reads up to 3, the record of a message of more than one
        // condition group: its own test shows it.)
        // (CTimer reads any word from 2 up as its current layout: its own and the sensor's
        // tests show it.)
        // (CRoundRobinList reads any word from 2 up as its current layout: its own test shows
        // it.)
        {"CAccelMotion", 4},
        // (COrderData reads a newer line as its own version; CKariokiJobRequestTable never looks
        // at its version word: their own tests show it.)
        {"CJobInfo", 15},
        {"CPickingInfo", 4},
        {"CPickingPatternInfo", 2},
        {"CGLPickingPatternCatalogue", 1},
        {"CGLPickingJobRequestRouter", 8},
        {"CGLPickingHojyuuJM", 20},
        {"CGLKarioki", 24},
        {"CMachineProcess", 3},
        {"CLineListEntry", 6},
        {"CPolygonListEntry", 5},
        {"C3DFaceListEntry", 3},
        // (CGLLifter reads a newer record as its own version: its own test shows it.)
        // walking
        // (CYRotateAction, CXYZPointForClimb, CManFloorMoveManager and its ways never look at
        // their version word.)
        // (CGotoAction writes 7 and reads up to 8, the record of a walking action turned a quarter
        // to stand sideways: its own test shows the refusal.)
        {"CGLAreaDevice", 4},
        {"CPointListClimbAction", 4},
        {"CGLBatchDevice", 3},
        {"CBatchDeviceExpr", 2},
        // (CBatchDeviceSchedInfo and CGLBatchDeviceManager never look at their version word.)
        {"CGLBatchOperator", 4},
        // (CGLBatchOperatorInfo writes 5 and reads up to 6, the record of a batch a run has
        // moved on from what a reset gives back: its own test shows the refusal.)
        {"CGLElevator3", 5},
        // (CGLElevator4 writes 2 and reads up to 3, the record of a loop standing at its
        // stations: its own test shows the refusal.)
        {"CGLMovableStock", 10},
        {"CGLStraightStairway", 2},
        // (CGLAnimateMan2 writes 6 at rest and reads up to 7, the record of a figure part way
        // through its script: its own test shows the refusal.)
        // lane storage
        {"CGLFlowRack", 6},
        {"CGLStockOfFlowRack", 4},
        // (CGLDanDumi writes 5 and reads up to 7, the records of a device holding the stack it
        // takes apart or with its arm on its way: its own test shows the refusal.)
        {"CGLDandumiStock", 5},
        {"CGLDandumiVirtualRack", 4},
        // the two-carriage crane
        {"CGLMultiCrane", 13},
        // palletizing and depalletizing stations, the part store
        // (CGLPalletizingStation writes 7 and reads up to 8, the record of a station with a
        // pallet on its deck: its own test shows the refusal.)
        {"CGLPalletizingStation2", 4},
        {"CGLDePalletizingStation", 10},
        {"CGLDePalletizingStation2", 3},
        // the transfer sections at the ends of lines
        // (CGLInputSection writes 12 and reads up to 13, the record of a section whose load has
        // begun its wait: its own tests show the refusal.)
        // (CGLOutputSection writes 10 and reads up to 11, the record of a section whose load has
        // begun its wait: its own tests show the refusal.)
        {"CGLPartStore", 4},
        // customer loads
        // (CTobrelBox, CTobrelDummyBox and CTobrelMultiPallet never look at their version word.)
        // (CTobrelDummyPallet writes 1 and reads up to 2, the record of a dummy pallet given a
        // barcode or destination: its own test shows the refusal.)
        {"CTobrelPallet", 5},
        // the customer's controllers, barrier, worker, part source and stocks
        {"CTobrelBatchController", 3},
        {"CGLShippingController2", 1},
        {"CTobrelAutoWHController", 2},
        {"CTobrelFactoryController", 1},
        {"CTobrelFloorController", 4},
        {"CTobrelHiraokiController", 1},
        {"CTobrelPickingController", 3},
        {"CTobrelPickingController2", 1},
        {"CTobrelStockController", 1},
        {"CTobrelTrackController", 3},
        {"CTobrelTrackController2", 1},
        {"CTobrelDummy", 4},
        {"CTobrelMan", 7},
        {"CTobrelPartSource", 5},
        {"CTobrelStock", 11},
        {"CTobrelMovableStock", 2},
        // sources filled from outside, the receiving truck and the loading device
        // (CGLCommSPPartSource and CGLStockProductSource never look at their version word:
        // their own tests show it.)
        {"CGLSpecialPartSource", 4},
        {"CGLNykaTrack", 3},
        // (CGLNizumiDevice writes 9 and reads up to 10, the record of a device whose refused
        // carrier waits filled: its own test shows the refusal.)
        // the worker (its zone speeds, CBlockProperty, never look at their version word)
        // (CGLInstructionListMan writes 65 and reads up to 66, the record of a worker holding a
        // job set aside: its own test shows the refusal.)
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszClass);
        const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(c.pszClass);
        ASSERT_NE(pClass, nullptr);
        const std::unique_ptr<CObject> pObject(pClass->CreateObject());
        const Bytes bytes = Write(pObject.get());
        const std::string strExpected = std::string("a ") + c.pszClass + " record of version " +
                                        std::to_string(c.nVersion + 1) +
                                        "; this program reads up to version " +
                                        std::to_string(c.nVersion) + ".";
        // The version word is one of the places that hold the version: raised there, the record
        // is refused with the expected text.
        int nRefused = 0;
        for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        {
            std::int32_t n = 0;
            std::memcpy(&n, &bytes[i], 4);
            if (n != c.nVersion)
                continue;
            Bytes patched = bytes;
            const std::int32_t nNewer = c.nVersion + 1;
            std::memcpy(&patched[i], &nNewer, 4);
            CArchive in(patched);
            try
            {
                in.ReadObject(nullptr);
            }
            catch (const CArchiveException& e)
            {
                if (std::string(e.what()).find(strExpected) != std::string::npos)
                {
                    EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
                    ++nRefused;
                }
            }
            DeleteLoaded(in);
        }
        EXPECT_EQ(nRefused, 1);
    }
}

// With every class of the program registered, each creation command whose class is built places
// one element of that class with the row's prefix, in one undo step.
TEST(RecordSweep, EveryCreationRowOfABuiltClassPlacesItInOneUndoStep)
{
    CScopedMessageRecorder messages;
    std::size_t nCreated = 0;
    std::string strMissing;
    for (const SCreationRow& row : GetCreationTable())
    {
        SCOPED_TRACE(row.m_nCommand);
        if (CRuntimeRegistry::Global().Find(row.m_pszClass) == nullptr)
        {
            strMissing += std::string(" ") + row.m_pszClass;
            continue;
        }
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(row.m_nCommand));
        doc.ExecutePlacement();
        ASSERT_GE(doc.GetElementCount(), 1u);
        CGLElement* p = doc.GetElements().front();
        EXPECT_STREQ(p->GetRuntimeClass()->m_lpszClassName, row.m_pszClass);
        EXPECT_EQ(p->GetName().rfind(row.m_pszPrefix, 0), 0u) << p->GetName();
        EXPECT_EQ(doc.GetUndoManager()->GetUndoList().size(), 1u);
        ++nCreated;
    }
    std::printf("creation rows placed: %zu; classes not built:%s\n", nCreated, strMissing.c_str());
    for (unsigned nCommand : {33250u, 33261u, 33262u})
    {
        const SCreationRow* pRow = FindCreationRow(nCommand);
        ASSERT_NE(pRow, nullptr) << nCommand;
        EXPECT_NE(CRuntimeRegistry::Global().Find(pRow->m_pszClass), nullptr) << nCommand;
    }
}

// An element placed by its creation command takes its kind's type defaults: with no profile file
// yet, placing the first one writes its kind's section into a new file.
TEST(RecordSweep, EveryPlacedKindWithTypeDefaultsWritesItsSection)
{
    CScopedMessageRecorder messages;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qoremu_placed_defaults_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string strFile = (dir / "types.ini").string();
    std::string strSilent;
    for (const SCreationRow& row : GetCreationTable())
    {
        if (CRuntimeRegistry::Global().Find(row.m_pszClass) == nullptr)
            continue;
        std::filesystem::remove(strFile);
        FlushProfileCache();
        SetProfileFileName(strFile);
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnCreationCommand(row.m_nCommand));
        doc.ExecutePlacement();
        ASSERT_GE(doc.GetElementCount(), 1u) << row.m_pszClass;
        CGLElement* p = doc.GetElements().front();
        std::error_code ec;
        const auto nSize = std::filesystem::file_size(strFile, ec);
        if (p->HasProfileDefaults() && (ec || nSize == 0))
            strSilent += std::string(" ") + row.m_pszClass;
        SetProfileFileName({});
    }
    EXPECT_EQ(strSilent, "") << "placed without reading their type defaults";
    FlushProfileCache();
    std::filesystem::remove_all(dir);
}
