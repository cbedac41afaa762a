#include "../support/ModelFixtures.h"
#include "control/controllers/GLShippingController2.h"
#include "control/controllers/TobrelBatchController.h"
#include "control/shipping/GLShippingController.h"
#include "document/QoremuDoc.h"
#include "document/ViewStateRecord.h"
#include "elements/DeviceParm.h"
#include "elements/GLElement.h"
#include "elements/GLGroup.h"
#include "elements/LinkInfo.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// An element class that declares itself obsolete.
class CTestObsoleteElement : public CGLElement
{
    DECLARE_SERIAL(CTestObsoleteElement)
public:
    bool IsObsolete() override { return true; }
};
IMPLEMENT_SERIAL(CTestObsoleteElement, CGLElement, VERSIONABLE_SCHEMA | 1)

// An element class that takes steps and counts the start-of-run calls the document makes.
class CTestRunStartElement : public CGLElement
{
    DECLARE_SERIAL(CTestRunStartElement)
public:
    bool TakesSteps() override { return true; }
    void OnSimulationStart() override { ++s_nStarts; }
    static inline int s_nStarts = 0;
};
IMPLEMENT_SERIAL(CTestRunStartElement, CGLElement, VERSIONABLE_SCHEMA | 1)

class ModelArchiveTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CRuntimeRegistry::Global().Add<CTestObsoleteElement>();
        CRuntimeRegistry::Global().Add<CTestRunStartElement>();
    }

    static SFixtureModel ThreeElements(int nVersion)
    {
        SFixtureModel model;
        model.m_nVersion = nVersion;
        for (int i = 1; i <= 3; ++i)
        {
            SFixtureElement e;
            e.m_strName = "CONVEYER_" + std::to_string(i);
            e.m_nId = i;
            e.m_fPositionX = static_cast<float>(i);
            model.m_Elements.push_back(e);
        }
        return model;
    }

    static Bytes Write(CQoremuDoc& doc)
    {
        CArchive out;
        doc.WriteModel(out);
        return out.GetBuffer();
    }

    static bool Read(CQoremuDoc& doc, const Bytes& bytes, std::string* pError = nullptr)
    {
        CArchive in(bytes);
        return doc.ReadModel(in, pError);
    }

    CScopedMessageRecorder m_messages;
};

// Where two archives first differ (their common length when one is the other's start), so a
// failed comparison names the byte rather than printing both archives.
std::size_t FirstDifference(const Bytes& a, const Bytes& b)
{
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n == a.size() && n == b.size() ? std::string::npos : n;
}

CGLElement* Named(const CQoremuDoc& doc, const std::string& strName)
{
    for (CGLElement* p : doc.GetElements())
        if (p->m_strName == strName)
            return p;
    return nullptr;
}
} // namespace

TEST_F(ModelArchiveTest, OldVersionsReadWithAbsentFieldsAtDefaults)
{
    struct
    {
        int nVersion;
        double dGrid;
        double dMaxSubStep;
        int nEndTime;
        unsigned int nLayers;
        int nUndoDepth;
        double dFloor0SizeX;
        bool bLibraryRead;
    } const aCases[] = {
        {18, 8.0, 0.25, 7200, 3, 100, 40.0, false}, // grid as float, old floor table
        {25, 8.0, 0.25, 7200, 3, 50, 50.0, false},
        {30, 8.0, 0.25, 7200, 3, 50, 50.0, true},   // legacy view lists after the elements
        {40, 8.0, 0.25, 7200, 255, 50, 50.0, true}, // no layer mask any more: all eight shown
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CQoremuDoc doc;
        SFixtureModel model = ThreeElements(c.nVersion);
        model.m_aRebuildFlags = {0, 0, 1, 0};
        ASSERT_TRUE(Read(doc, WriteModelFixture(model)));
        EXPECT_EQ(doc.GetElementCount(), 3u);
        EXPECT_FALSE(doc.IsPartlyRead());
        EXPECT_EQ(doc.GetLoadedVersion(), c.nVersion);
        const CDocumentRecord& r = doc.GetRecord();
        EXPECT_DOUBLE_EQ(doc.GetGrid().m_dSpacing, c.dGrid);
        EXPECT_EQ(doc.GetEndTime(), c.nEndTime);
        EXPECT_EQ(doc.GetActiveLayers(), c.nLayers);
        EXPECT_EQ(doc.IsUndoEnabled(), true);
        EXPECT_DOUBLE_EQ(doc.GetFloorRecord(0)->m_dSizeX, c.dFloor0SizeX);
        EXPECT_EQ(r.m_strDeviceLibraryFolder == "C:\\Library\\", c.bLibraryRead);
        // Every underlay is rebuilt at its first draw, whatever the file said.
        EXPECT_EQ(doc.GetUnderlayRebuildFlags(), (std::vector<int>{1, 1, 1, 1}));
        EXPECT_EQ(doc.GetUnderlayLayerMasks(), (std::vector<int>{255, 255, 255, 255}));
        EXPECT_TRUE(m_messages.GetMessages().empty());
    }
    // The second record of the old floor table carries a word more; the floats around it land
    // in their own fields.
    CQoremuDoc doc;
    ASSERT_TRUE(Read(doc, WriteModelFixture(ThreeElements(18))));
    for (int i = 0; i < 4; ++i)
    {
        const SFloorRecord* pFloor = doc.GetFloorRecord(i);
        EXPECT_DOUBLE_EQ(pFloor->m_dSizeX, 40.0 + i);
        EXPECT_DOUBLE_EQ(pFloor->m_dOffsetX, 1.0);
        EXPECT_DOUBLE_EQ(pFloor->m_dOffsetZ, 2.0);
        EXPECT_EQ(pFloor->m_bPlate, i);
        EXPECT_DOUBLE_EQ(doc.GetFloorElevation(i), 3.0 * i);
    }
}

TEST_F(ModelArchiveTest, CurrentVersionWritesBackByteIdenticalWithOrWithoutHeader)
{
    SFixtureModel model = ThreeElements(40);
    model.m_bSelectFirst = true;
    const Bytes withHeader = WriteModelFixture(model);
    model.m_bHeader = false;
    const Bytes withoutHeader = WriteModelFixture(model);
    ASSERT_EQ(withHeader.size(), withoutHeader.size() + 16);
    for (const Bytes* pBytes : {&withHeader, &withoutHeader})
    {
        CQoremuDoc doc;
        ASSERT_TRUE(Read(doc, *pBytes));
        EXPECT_EQ(doc.GetRecord().m_bHeaderPresent, pBytes == &withHeader);
        EXPECT_EQ(FirstDifference(Write(doc), withHeader), std::string::npos);
    }
}

// A model read without the header is written with it: the records that only such models hold
// (the shipping controller's) are written too, so the model reads back whole.
TEST_F(ModelArchiveTest, AHeaderlessModelIsWrittenWithTheHeaderAndEveryRecord)
{
    SFixtureModel model = ThreeElements(40);
    model.m_bHeader = false;
    CQoremuDoc doc;
    ASSERT_TRUE(Read(doc, WriteModelFixture(model)));
    ASSERT_FALSE(doc.GetRecord().m_bHeaderPresent);
    auto* pShipping = new CGLShippingController;
    pShipping->m_strName = "SHIPPING_CONTROLLER_1";
    pShipping->SetIntervalMax(12.5f);
    doc.AddElement(pShipping, true);

    const Bytes written = Write(doc);
    ASSERT_GE(written.size(), 16u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data())), "Version Checker");
    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(Read(again, written, &strError)) << strError;
    EXPECT_FALSE(again.IsPartlyRead());
    EXPECT_TRUE(m_messages.GetMessages().empty());
    EXPECT_EQ(again.GetElementCount(), 4u);
    auto* pRead = dynamic_cast<CGLShippingController*>(Named(again, "SHIPPING_CONTROLLER_1"));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetIntervalMax(), 12.5f);
}

// A model whose elements were saved by older versions of the element record opens with each
// element as its version stored it, and is saved again with every element in the current form;
// an element record newer than any this program knows ends the element list with one message.
TEST_F(ModelArchiveTest, ElementRecordsOfEveryStoredVersionOpenAndSaveAsTheCurrentOne)
{
    struct
    {
        int nVersion;
        unsigned int nLayers; // stored: 3, a layer number before version 9
        float fAxisScale;     // before version 10 every axis takes the scale (2)
        int nExtra1, nExtra2;
        unsigned int nFlags0; // stored: 0x44, from version 17 on
        bool bDrawing;        // versions 8 to 19 hold the drawing records in place (later:
                              // as objects, here none)
    } const aCases[] = {
        {7, 8, 2.0f, 0, 0, 0, false},       {8, 8, 2.0f, 0, 0, 0, true},
        {9, 3, 2.0f, 0, 0, 0, true},        {25, 3, 5.0f, 0, 0, 0x44, false},
        {26, 3, 5.0f, 0, 22, 0x44, false},  {27, 3, 5.0f, 21, 22, 0x44, false},
        {28, 3, 5.0f, 21, 22, 0x44, false}, {29, 3, 5.0f, 21, 22, 0x44, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        SFixtureModel model = ThreeElements(40);
        model.m_nElementVersion = c.nVersion;
        for (SFixtureElement& e : model.m_Elements)
        {
            e.m_nLayers = 3;
            e.m_fScale = 2.0f;
            e.m_fAxisScales = 5.0f;
            e.m_nExtra1 = 21;
            e.m_nExtra2 = 22;
            e.m_nFlags[0] = 0x44;
        }
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(Read(doc, WriteModelFixture(model), &strError)) << strError;
        EXPECT_FALSE(doc.IsPartlyRead());
        EXPECT_TRUE(m_messages.GetMessages().empty());
        ASSERT_EQ(doc.GetElementCount(), 3u);
        CQoremuDoc again;
        ASSERT_TRUE(Read(again, Write(doc), &strError)) << strError;
        ASSERT_EQ(again.GetElementCount(), 3u);
        for (const CQoremuDoc* pDoc : {&doc, &again})
        {
            const CGLElement* p = Named(*pDoc, "CONVEYER_3");
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->m_nStoredVersion, pDoc == &doc ? c.nVersion : 30);
            EXPECT_FLOAT_EQ(p->GetLocalX(), 3.0f);
            EXPECT_EQ(p->m_nLayers, c.nLayers);
            EXPECT_FLOAT_EQ(p->m_fScale, 2.0f);
            EXPECT_FLOAT_EQ(p->m_fXScale, c.fAxisScale);
            EXPECT_FLOAT_EQ(p->m_fYScale, c.fAxisScale);
            EXPECT_FLOAT_EQ(p->m_fZScale, c.fAxisScale);
            EXPECT_EQ(p->m_nExtra1, c.nExtra1);
            EXPECT_EQ(p->m_nExtra2, c.nExtra2);
            EXPECT_EQ(p->m_Flags[0], c.nFlags0);
            EXPECT_EQ(p->m_pDXFData != nullptr, c.bDrawing);
            EXPECT_EQ(p->m_pBranchNextDevice2, nullptr);
        }
    }

    // An element record of a version above the newest this program reads: the model opens with
    // the elements before it and says which version it met.
    SFixtureModel model = ThreeElements(40);
    model.m_nElementVersion = 32;
    CQoremuDoc doc;
    ASSERT_TRUE(Read(doc, WriteModelFixture(model)));
    EXPECT_TRUE(doc.IsPartlyRead());
    EXPECT_EQ(doc.GetElementCount(), 0u);
    ASSERT_EQ(m_messages.GetCount(), 1u);
    EXPECT_TRUE(m_messages.Contains("version 32")) << m_messages.GetMessages()[0].m_strText;
}

TEST_F(ModelArchiveTest, VersionOutsideOneToFortyOneIsRefusedWithTheVersionMessage)
{
    const Bytes model = WriteModelFixture(ThreeElements(40));
    // The version dword follows the 16-byte header; 0xFFFFFFFF reads as -1.
    for (std::uint32_t nVersion : {42u, 0u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(nVersion);
        Bytes bytes = model;
        std::memcpy(&bytes[16], &nVersion, sizeof nVersion);
        CQoremuDoc doc;
        std::string strError;
        EXPECT_FALSE(Read(doc, bytes, &strError));
        EXPECT_NE(strError.find("reads versions 1 to 41"), std::string::npos) << strError;
        EXPECT_EQ(doc.GetElementCount(), 0u);
    }
    // A file of zeros has no header and version 0: it is no model, however long.
    for (std::size_t nSize : {238u, 4096u})
    {
        CQoremuDoc doc;
        std::string strError;
        EXPECT_FALSE(Read(doc, Bytes(nSize, 0), &strError));
        EXPECT_NE(strError.find("version 0;"), std::string::npos) << strError;
    }
}

// Damaged models that crashed the reader, kept in the fuzz corpus: each opens with the
// elements read before the damage (after the reader's message) or is refused with one, and
// everything read is freed exactly once (the sanitizer build checks the last part).
TEST_F(ModelArchiveTest, DamagedModelsFromTheFuzzCorpusOpenPartlyOrAreRefused)
{
    struct
    {
        const char* pszFile;
        bool bOpens;
        const char* pszMessage;
    } const aCases[] = {
        // An element's connection list cut after an empty entry: the element is not kept.
        {"null-connection-entry.emu", true, "which it has not defined"},
        // A conveyor whose branch rules name the conveyor itself.
        {"branch-rule-owns-its-conveyor.emu", true, "where \"CDepalRule\" is expected"},
        // An element cut inside its drawing data record.
        {"drawing-data-cut.emu", true, "ends early"},
        {"zeros-238.emu", false, "version 0;"},
        // A stock whose span counts multiply beyond any integer.
        {"stock-counts-overflow.emu", true, "beyond any rack"},
        // A drawing's layer table holding a record of another class (deleted once, by the
        // archive's keeper of unowned records).
        {"drawing-table-of-another-class.emu", false, "another class than CLayerEntry"},
        // An order file's section whose order lists hold the section itself: refused as an
        // owner of itself, so neither it nor the file is left without an owner to delete it.
        {"order-file-inside-its-own-section.emu", false,
         "\"COrderSection\" is stored inside its own record"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszFile);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(qpath::ReadWholeFile(TestDataDir() + "/fuzz/model/" + c.pszFile, bytes));
        m_messages.Clear();
        CQoremuDoc doc;
        std::string strError;
        ASSERT_EQ(Read(doc, bytes, &strError), c.bOpens) << strError;
        if (c.bOpens)
        {
            EXPECT_TRUE(doc.IsPartlyRead());
            ASSERT_EQ(m_messages.GetCount(), 1u);
            EXPECT_TRUE(m_messages.Contains(c.pszMessage)) << m_messages.GetMessages()[0].m_strText;
            // What opened runs and writes like any model.
            doc.StartSimulation();
            doc.SimulationStep();
            EXPECT_FALSE(Write(doc).empty());
        }
        else
        {
            EXPECT_NE(strError.find(c.pszMessage), std::string::npos) << strError;
        }
    }
}

// Damaged models that the fuzzer found changing at their second save, opened as the user opens a
// file: what the reader made of the damage is saved the first time already, so the model saved,
// opened from that file and saved again gives the same bytes.
TEST_F(ModelArchiveTest, DamagedModelsFromTheFuzzCorpusSaveTheSameBytesAfterReopening)
{
    const char* const aFiles[] = {
        // A shipping controller's linked-element map holding one batch controller under the name
        // of the other, which lists the shipping controller too.
        "element-map-entry-under-another-elements-name.emu",
        // Controllers whose maps list a batch controller under a name no element has, while that
        // controller's own record does not list them (or lists them under another name): each
        // is listed once, under the key its owner's record gives, whichever record is read first.
        "element-map-entry-under-a-name-no-element-has.emu",
        "element-map-entry-under-a-name-no-element-has-2.emu",
        // A master batch controller listing one batch controller under a name no element has
        // and the other under the first one's name, the two listing each other and the master:
        // the same links whichever controller's record the read meets first.
        "element-map-entries-under-names-of-one-another.emu",
        // An intelligent device whose ordered map of next devices holds two entries naming no
        // element: links to nothing are left out at the read, not written back as one entry.
        "ordered-element-map-entries-naming-no-element.emu",
        // A pallet of loose goods coloured by its first carton's product, read before that
        // carton's record: it is written in the colour its contents give.
        "loose-goods-pallet-colour-read-before-its-cartons.emu",
        // Lifters whose floor points (all, or one of four) the damage leaves out of the model:
        // their marks stand at the floors that remain.
        "lifter-floor-points-left-out.emu",
        "lifter-one-floor-point-left-out.emu",
        // A job manager's file name of an old record that cannot name a file.
        "old-job-manager-file-name-that-names-no-file.emu",
        // A worker's walked distances under damaged keys, several of them in one bucket of the
        // distance table: read back in the order written, not each bucket turned round.
        "walked-distance-keys-sharing-a-bucket.emu",
        // A tray conveyor's empty tray linking an element that the read lets go as unreachable:
        // the link is cleared with the read, not written from freed memory at the save.
        "tray-linking-an-element-the-read-lets-go.emu",
    };
    const std::string strSaved = (std::filesystem::temp_directory_path() /
                                  ("qoremu-saved-again-" + std::to_string(::getpid()) + ".emu"))
                                     .string();
    // Saved as the file it is read from again, against whose folder its paths read back.
    const auto save = [&strSaved](CQoremuDoc& doc)
    {
        CArchive out;
        out.SetFilePath(strSaved);
        doc.WriteModel(out);
        return out.GetBuffer();
    };
    for (const char* pszFile : aFiles)
    {
        SCOPED_TRACE(pszFile);
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(TestDataDir() + "/fuzz/model/" + pszFile));
        const Bytes once = save(doc);
        {
            std::ofstream file(strSaved, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(once.data()),
                       static_cast<std::streamsize>(once.size()));
            ASSERT_TRUE(file.good());
        }
        CQoremuDoc again;
        ASSERT_TRUE(again.OnOpenDocument(strSaved));
        EXPECT_FALSE(again.IsPartlyRead());
        EXPECT_EQ(FirstDifference(save(again), once), std::string::npos);
    }
    std::filesystem::remove(strSaved);
}

// A path is saved relative to the model's file and read back against the folder the model is
// opened from, so a model moved together with its files finds them beside it; a file that only
// the program's folder holds, where earlier builds looked, is still found there.
TEST_F(ModelArchiveTest, TheDatabasePathIsReadAgainstTheModelsFolder)
{
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("qoremu-database-path-" + std::to_string(::getpid()));
    fs::create_directories(folder / "saved");
    fs::create_directories(folder / "opened" / "db");
    const std::string strOnlyInProgram = "qoremu-only-in-program-" + std::to_string(::getpid());
    const fs::path inProgram = fs::path(qpath::GetProgramFolder()) / strOnlyInProgram / "o.mdb";
    const auto Reopened = [&](const fs::path& saved)
    {
        CQoremuDoc doc;
        doc.SetDatabase(1, saved.string());
        CArchive out;
        out.SetFilePath((folder / "saved" / "model.emu").string());
        doc.WriteModel(out);
        const Bytes bytes = out.GetBuffer();
        const fs::path opened = folder / "opened" / "model.emu";
        {
            std::ofstream file(opened, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        CQoremuDoc again;
        EXPECT_TRUE(again.OnOpenDocument(opened.string()));
        EXPECT_EQ(again.GetUseDatabase(), 1);
        return fs::path(again.GetDatabasePath()).lexically_normal();
    };
    // Moved along with the model, or not there at all: beside the opened model.
    std::ofstream(folder / "opened" / "db" / "orders.mdb") << "db";
    EXPECT_EQ(Reopened(folder / "saved" / "db" / "orders.mdb"),
              (folder / "opened" / "db" / "orders.mdb").lexically_normal());
    EXPECT_EQ(Reopened(folder / "saved" / "db" / "missing.mdb"),
              (folder / "opened" / "db" / "missing.mdb").lexically_normal());
    // Only the program's folder has it.
    fs::create_directories(inProgram.parent_path());
    std::ofstream(inProgram) << "db";
    EXPECT_EQ(Reopened(folder / "saved" / strOnlyInProgram / "o.mdb"),
              inProgram.lexically_normal());
    fs::remove_all(inProgram.parent_path());
    fs::remove_all(folder);
}

// A linked-element map of a damaged model that lists one element under another's name: the
// element that the name names takes it and the other keeps its link under its own name, so each
// side lists the other and the model saves the same bytes after reopening.
TEST_F(ModelArchiveTest, ElementMapEntryUnderAnotherElementsNameKeepsBothLinks)
{
    CQoremuDoc source;
    auto* pShipping = new CGLShippingController2;
    auto* pFirst = new CTobrelBatchController;
    auto* pSecond = new CTobrelBatchController;
    pShipping->m_strName = "SHIPPING";
    pFirst->m_strName = "FIRST";
    pSecond->m_strName = "SECOND";
    pShipping->AddNeighbour2("SECOND", pFirst); // FIRST under SECOND's name; FIRST lists nothing
    pSecond->AddNeighbour2("SHIPPING", pShipping);
    for (CGLElement* p : {static_cast<CGLElement*>(pShipping), static_cast<CGLElement*>(pFirst),
                          static_cast<CGLElement*>(pSecond)})
        source.AddElement(p, true);

    CQoremuDoc doc;
    ASSERT_TRUE(Read(doc, Write(source)));
    CGLElement* pShippingRead = Named(doc, "SHIPPING");
    CGLElement* pFirstRead = Named(doc, "FIRST");
    CGLElement* pSecondRead = Named(doc, "SECOND");
    ASSERT_TRUE(pShippingRead != nullptr && pFirstRead != nullptr && pSecondRead != nullptr);
    EXPECT_EQ(pShippingRead->GetNeighbourMap2(),
              (std::map<std::string, CGLElement*>{{"FIRST", pFirstRead}, {"SECOND", pSecondRead}}));
    for (CGLElement* p : {pFirstRead, pSecondRead})
        EXPECT_EQ(p->GetNeighbourMap2(),
                  (std::map<std::string, CGLElement*>{{"SHIPPING", pShippingRead}}));
    const Bytes once = Write(doc);
    CQoremuDoc again;
    ASSERT_TRUE(Read(again, once));
    EXPECT_EQ(FirstDifference(Write(again), once), std::string::npos);
}

TEST_F(ModelArchiveTest, SelectedElementIsCreatedOnceAndCounterAddsSavedCounter)
{
    SFixtureModel model = ThreeElements(40);
    model.m_bSelectFirst = true;
    model.m_nSavedCounter = 7;
    CQoremuDoc doc;
    doc.SetElementIdCounter(5);
    ASSERT_TRUE(Read(doc, WriteModelFixture(model)));
    EXPECT_EQ(doc.GetElementIdCounter(), 12);
    ASSERT_EQ(doc.GetElementCount(), 3u);
    ASSERT_EQ(doc.GetSelectionList().size(), 1u);
    EXPECT_EQ(doc.GetSelectionList().front(), Named(doc, "CONVEYER_1"));
}

// A model's start date gives the day a run starts on: that date at 00:00:00, also for a date
// before 30 December 1899, whose time of day is stored as a positive fraction.
TEST_F(ModelArchiveTest, TheStartDayIsTheStartDateAtMidnight)
{
    const struct
    {
        double dStart;
        const char* pszDay;
    } aCases[] = {
        {39115.354166666664, "2007-02-02 00:00:00"}, // 2 February 2007 08:30
        {-1.25, "1899-12-29 00:00:00"},              // 29 December 1899 06:00
        {-2.75, "1899-12-28 00:00:00"},              // 28 December 1899 18:00
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszDay);
        CQoremuDoc source;
        source.SetStartDate(CDateTime(c.dStart));
        CQoremuDoc doc;
        ASSERT_TRUE(Read(doc, Write(source)));
        EXPECT_EQ(doc.GetStartDate().m_dt, c.dStart);
        EXPECT_EQ(doc.GetStartDay().Format("%Y-%m-%d %H:%M:%S"), c.pszDay);
    }
    // A record older than the start date: the run starts on 1 January 1998.
    CQoremuDoc doc;
    ASSERT_TRUE(Read(doc, WriteModelFixture(ThreeElements(14))));
    EXPECT_EQ(doc.GetStartDate().Format("%Y-%m-%d %H:%M:%S"), "1998-01-01 00:00:00");
    EXPECT_EQ(doc.GetStartDay().Format("%Y-%m-%d %H:%M:%S"), "1998-01-01 00:00:00");
}

// A floor's underlay stored in a model (its drawing file, loaded flag, scale and centre in the
// floor's drawing data entry) is the floor's underlay once the model is open: the environment
// sheet shows it, and a model older than the underlay switches takes the switch from the flag.
TEST_F(ModelArchiveTest, AFloorsStoredUnderlayIsTheFloorsUnderlayAfterOpening)
{
    for (const int nVersion : {40, 30})
    {
        SCOPED_TRACE(nVersion);
        SFixtureModel model = ThreeElements(nVersion);
        model.m_aFloorDrawings.push_back({1, "hall.dxf", 1, 2.5f, 3.0f, -4.0f});
        CQoremuDoc doc;
        ASSERT_TRUE(Read(doc, WriteModelFixture(model)));
        doc.SetUnits(2, 0, 0); // metres
        CEnvironmentSettings sheet;
        doc.FillEnvironmentSettings(sheet);
        ASSERT_EQ(sheet.m_aFloors.size(), 4u);
        const SFloorDrawing& shown = sheet.m_aFloors[1].m_Drawing;
        EXPECT_EQ(shown.m_strFileName, "hall.dxf");
        EXPECT_EQ(shown.m_fScale, 2.5f);
        EXPECT_EQ(shown.m_dLength1, 3.0);
        EXPECT_EQ(shown.m_dLength2, -4.0);
        EXPECT_EQ(doc.GetDrawingDataEntry(1)->m_bLoaded, 1);
        if (nVersion <= 33)
        {
            EXPECT_EQ(sheet.m_aFloors[1].m_bUnderlay, 1);
        }
        EXPECT_TRUE(sheet.m_aFloors[0].m_Drawing.m_strFileName.empty());
    }
}

// What the environment sheet sets as a floor's underlay is written with the model, also for a
// floor the sheet added, and opens again as it was set.
TEST_F(ModelArchiveTest, AnUnderlaySetOnTheSheetIsWrittenWithTheModel)
{
    CQoremuDoc doc;
    doc.SetUnits(2, 0, 0);
    CEnvironmentSettings sheet;
    doc.FillEnvironmentSettings(sheet);
    sheet.m_aFloors.resize(5);
    sheet.m_aFloors[4].m_dElevation = 12.0;
    for (const int i : {1, 4})
    {
        CEnvironmentSettings::SFloor& f = sheet.m_aFloors[static_cast<std::size_t>(i)];
        f.m_Drawing.m_strFileName = i == 1 ? "hall.dxf" : "upper.dxf";
        f.m_Drawing.m_fScale = 0.5f * static_cast<float>(i);
        f.m_Drawing.m_dLength1 = 1.5 * i;
        f.m_Drawing.m_dLength2 = -2.0 * i;
        f.m_bUnderlay = 1;
    }
    doc.ApplyOptions(sheet);

    CQoremuDoc again;
    ASSERT_TRUE(Read(again, Write(doc)));
    ASSERT_EQ(again.GetFloorCount(), 5);
    for (const int i : {1, 4})
    {
        SCOPED_TRACE(i);
        const SFloorDrawing* p = again.GetDrawingDataEntry(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_strFileName, i == 1 ? "hall.dxf" : "upper.dxf");
        EXPECT_EQ(p->m_fScale, 0.5f * static_cast<float>(i));
        EXPECT_EQ(p->m_dLength1, 1.5 * i);
        EXPECT_EQ(p->m_dLength2, -2.0 * i);
        EXPECT_EQ(p->m_bLoaded, 1);
        EXPECT_EQ(again.GetFloorSetting(i), 1);
    }
    EXPECT_TRUE(again.GetDrawingDataEntry(2)->m_strFileName.empty());
}

TEST_F(ModelArchiveTest, BrokenElementListOpensWithElementsReadSoFarAfterOneMessage)
{
    const Bytes whole = WriteModelFixture(ThreeElements(40));
    // Cut inside the last element's record.
    const Bytes cut(whole.begin(), whole.end() - 40);
    CQoremuDoc doc;
    ASSERT_TRUE(Read(doc, cut));
    EXPECT_EQ(doc.GetElementCount(), 2u);
    EXPECT_TRUE(doc.IsPartlyRead());
    ASSERT_EQ(m_messages.GetCount(), 1u);
    EXPECT_TRUE(m_messages.Contains("ends early"));
}

TEST_F(ModelArchiveTest, ElementCountOfZeroWithElementsAfterItIsDamageButAnEmptyModelOpens)
{
    // An empty model as this program saves it opens without a word.
    {
        CQoremuDoc empty;
        const Bytes saved = Write(empty);
        CQoremuDoc doc;
        ASSERT_TRUE(Read(doc, saved));
        EXPECT_EQ(doc.GetElementCount(), 0u);
        EXPECT_FALSE(doc.IsPartlyRead());
        EXPECT_EQ(m_messages.GetCount(), 0u);
    }
    for (int nVersion : {40, 30}) // 30: two legacy lists follow the element list
    {
        SCOPED_TRACE(nVersion);
        SFixtureModel none = ThreeElements(nVersion);
        none.m_Elements.clear();
        const Bytes empty = WriteModelFixture(none);
        Bytes lost = WriteModelFixture(ThreeElements(nVersion));
        // The two files part at the element count's low byte: 0 against 3.
        const std::size_t nCount = FirstDifference(empty, lost);
        ASSERT_LT(nCount + 1, lost.size());
        ASSERT_EQ(lost[nCount], 3);
        ASSERT_EQ(lost[nCount + 1], 0);
        lost[nCount] = 0;

        m_messages.Clear();
        CQoremuDoc plain;
        ASSERT_TRUE(Read(plain, empty));
        EXPECT_FALSE(plain.IsPartlyRead());
        EXPECT_EQ(m_messages.GetCount(), 0u);

        CQoremuDoc doc;
        ASSERT_TRUE(Read(doc, lost)); // opens with what it read, after one warning
        EXPECT_EQ(doc.GetElementCount(), 0u);
        EXPECT_TRUE(doc.IsPartlyRead());
        ASSERT_EQ(m_messages.GetCount(), 1u);
        EXPECT_TRUE(m_messages.Contains("damaged")) << m_messages.GetMessages()[0].m_strText;
        if (nVersion == 40)
        {
            EXPECT_TRUE(m_messages.Contains("counts no element"));
        }
    }
}

TEST_F(ModelArchiveTest, TwoObsoleteElementsGiveOneMessageAndTwoRemovals)
{
    CQoremuDoc source;
    for (int i = 1; i <= 3; ++i)
    {
        CGLElement* p = i == 2 ? new CGLElement : new CTestObsoleteElement;
        p->m_strName = "E" + std::to_string(i);
        p->m_nId = i;
        source.AddElement(p, true);
    }
    CQoremuDoc doc;
    ASSERT_TRUE(Read(doc, Write(source)));
    EXPECT_EQ(doc.GetElementCount(), 1u);
    EXPECT_NE(Named(doc, "E2"), nullptr);
    ASSERT_EQ(m_messages.GetCount(), 1u);
    EXPECT_EQ(m_messages.GetMessages()[0].m_strText, "Obsolute Device is found!\nDelete Device");
}

// An opened model runs its first step as the start of a run: each element that steps hears of it
// once, not again after a stop and a new start, and again after a reset.
TEST_F(ModelArchiveTest, AnOpenedModelStartsItsRunOnceAtTheFirstStep)
{
    CQoremuDoc source;
    auto* pSaved = new CTestRunStartElement;
    pSaved->m_strName = "STEPPER";
    pSaved->m_nId = 1;
    source.AddElement(pSaved, true);
    source.SetFixedStepMode(true);
    const Bytes bytes = Write(source);

    CQoremuDoc doc;
    ASSERT_TRUE(Read(doc, bytes));
    ASSERT_NE(Named(doc, "STEPPER"), nullptr);
    EXPECT_TRUE(doc.IsStartOfRunPending());
    CTestRunStartElement::s_nStarts = 0;
    doc.OnSimulationStartStop(); // start
    doc.SimulationStep();
    doc.SimulationStep();
    EXPECT_EQ(CTestRunStartElement::s_nStarts, 1);
    doc.OnSimulationStartStop(); // stop
    doc.OnSimulationStartStop(); // start again: the run goes on
    doc.SimulationStep();
    EXPECT_EQ(CTestRunStartElement::s_nStarts, 1);
    doc.OnSimulationReset();
    doc.SimulationStep();
    EXPECT_EQ(CTestRunStartElement::s_nStarts, 2);
}

TEST_F(ModelArchiveTest, OrphansAreDeletedSilently)
{
    CQoremuDoc source;
    auto* pHolder = new CGLElement; // written inside the load's record, never in the list
    pHolder->m_strName = "GONE";
    auto* pLoad = new CGLElement;
    pLoad->m_strName = "LOAD";
    pLoad->m_pParentDevice = pHolder;
    auto* pKept = new CGLElement;
    pKept->m_strName = "KEPT";
    source.AddElement(pLoad, true);
    source.AddElement(pKept, true);
    const Bytes bytes = Write(source);
    pLoad->m_pParentDevice = nullptr;
    delete pHolder;

    CQoremuDoc doc;
    ASSERT_TRUE(Read(doc, bytes));
    EXPECT_EQ(doc.GetElementCount(), 1u);
    EXPECT_NE(Named(doc, "KEPT"), nullptr);
    EXPECT_TRUE(m_messages.GetMessages().empty());
}

TEST_F(ModelArchiveTest, DefaultDeviceListOnlyUnderItsModelCode)
{
    SFixtureModel model = ThreeElements(40);
    model.m_strModelCode = "TEVRA Project";
    model.m_bDefaultDevices = true;
    const Bytes tevra = WriteModelFixture(model);
    CQoremuDoc doc;
    ASSERT_TRUE(Read(doc, tevra));
    ASSERT_NE(doc.GetRecord().m_pDefaultDevices, nullptr);
    EXPECT_EQ(doc.GetRecord().m_pDefaultDevices->m_strText[5], "list text 6");
    EXPECT_EQ(FirstDifference(Write(doc), tevra), std::string::npos);

    // Under another code the list is neither read nor written, even when the document holds one.
    const Bytes plain = WriteModelFixture(ThreeElements(40));
    CQoremuDoc other;
    ASSERT_TRUE(Read(other, plain));
    other.GetRecord().m_pDefaultDevices = new CDefaultDevicesList;
    EXPECT_EQ(FirstDifference(Write(other), plain), std::string::npos);
}

// A default-device slot holding a record of another class: the model does not open, and the
// document is left without a list.
TEST_F(ModelArchiveTest, DefaultDeviceSlotOfAnotherClassRefusesTheModel)
{
    SFixtureModel model = ThreeElements(40);
    model.m_strModelCode = "TEVRA Project";
    model.m_bDefaultDevices = true;
    model.m_fnWriteDefaultDeviceSlots = [](CFixtureWriter& w)
    {
        w.BeginObject("CAreaDevice");
        w.Int(1);
        w.Text("AREA");
        w.Int(0);
        w.Int(0);
        for (int i = 1; i < 10; ++i)
            w.NullObject();
    };
    CQoremuDoc doc;
    std::string strError;
    EXPECT_FALSE(Read(doc, WriteModelFixture(model), &strError));
    EXPECT_FALSE(strError.empty());
    EXPECT_EQ(doc.GetRecord().m_pDefaultDevices, nullptr);
}

TEST_F(ModelArchiveTest, LongChainOfLinkedConveyorsWritesAndLoads)
{
    constexpr int CHAIN = 20000;
    CQoremuDoc source;
    CGLElement* pPrevious = nullptr;
    for (int i = 0; i < CHAIN; ++i)
    {
        auto* p = new CGLElement;
        p->m_strName = "CONVEYER_" + std::to_string(i);
        p->m_nId = i + 1;
        if (pPrevious != nullptr)
        {
            pPrevious->m_pNextDevice = p;
            p->m_pPreviousDevice = pPrevious;
        }
        source.AddElement(p, true);
        pPrevious = p;
    }
    const Bytes bytes = Write(source);
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(Read(doc, bytes, &strError)) << strError;
    ASSERT_EQ(doc.GetElementCount(), static_cast<std::size_t>(CHAIN));
    int nLength = 1;
    for (CGLElement* p = Named(doc, "CONVEYER_0"); p->m_pNextDevice != nullptr;
         p = p->m_pNextDevice)
    {
        ASSERT_EQ(p->m_pNextDevice->m_pPreviousDevice, p);
        ++nLength;
    }
    EXPECT_EQ(nLength, CHAIN);
    EXPECT_EQ(FirstDifference(Write(doc), bytes), std::string::npos);
}

TEST_F(ModelArchiveTest, DamagedArchivesAreRefusedWithoutCrash)
{
    SFixtureModel model = ThreeElements(40);
    model.m_bSelectFirst = true;
    const Bytes good = WriteModelFixture(model);
    // The selection list starts after header, version .. stereo presets: find it by writing a
    // fixture without elements selected and comparing.
    SFixtureModel unselected = ThreeElements(40);
    const Bytes plain = WriteModelFixture(unselected);
    std::size_t nAt = 0;
    while (good[nAt] == plain[nAt])
        ++nAt;
    // nAt is the selection list's count word (1 in good, 0 in plain).
    auto patched = [&](const Bytes& tail)
    {
        Bytes bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(nAt));
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        bytes.insert(bytes.end(), good.begin() + static_cast<std::ptrdiff_t>(nAt), good.end());
        return bytes;
    };
    struct
    {
        const char* pszName;
        Bytes bytes;
    } const aCases[] = {
        {"huge count", patched({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"wrong class", patched({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00, 'C', 'O', 'b', 'L',
                                 'i', 's', 't', 0x00, 0x00})},
        {"reference to an object not yet read", patched({0x01, 0x00, 0x05, 0x00})},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        CQoremuDoc doc;
        std::string strError;
        EXPECT_FALSE(Read(doc, c.bytes, &strError));
        EXPECT_FALSE(strError.empty());
        EXPECT_EQ(doc.GetElementCount(), 0u);
        EXPECT_TRUE(doc.GetSelectionList().empty());
    }
    // Cut at every byte: refused, or opened with the elements before the cut; never a crash.
    for (std::size_t n = 0; n < good.size(); ++n)
    {
        CQoremuDoc doc;
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        if (Read(doc, cut))
        {
            EXPECT_LT(doc.GetElementCount(), 3u);
        }
    }
}

TEST_F(ModelArchiveTest, PartialLoadClearsLinksToElementsOutsideTheModel)
{
    CQoremuDoc source;
    auto* pFirst = new CGLElement;
    pFirst->m_strName = "FIRST";
    auto* pSecond = new CGLElement;
    pSecond->m_strName = "SECOND";
    pFirst->m_pNextDevice = pSecond;
    pSecond->m_pPreviousDevice = pFirst;
    pFirst->m_ConnectionList.push_back(new CLinkInfo("ControlConnect1", pSecond));
    pSecond->m_IncomingConnectionList.push_back(new CLinkInfo("ControlConnect1", pFirst));
    source.AddElement(pFirst, true);
    source.AddElement(pSecond, true);
    const Bytes whole = Write(source);
    // The second element's record is nested in the first's; its list entry is the last word.
    const Bytes cut(whole.begin(), whole.end() - 1);
    CQoremuDoc doc;
    ASSERT_TRUE(Read(doc, cut));
    ASSERT_EQ(doc.GetElementCount(), 1u);
    CGLElement* p = Named(doc, "FIRST");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_pNextDevice, nullptr);
    EXPECT_TRUE(p->m_ConnectionList.empty());
    EXPECT_EQ(m_messages.GetCount(), 1u);
}

// A damaged model whose group lists itself among its members, or whose two groups list each
// other, opens with each group holding only what it can hold: the group's layers are those of
// its other members, and the model runs and is saved again.
TEST_F(ModelArchiveTest, AGroupListedAmongItsOwnMembersOpensWithoutItself)
{
    for (const bool bPair : {false, true})
    {
        SCOPED_TRACE(bPair ? "two groups listing each other" : "a group listing itself");
        CQoremuDoc source;
        auto* pMember = new CGLElement;
        pMember->m_strName = "MEMBER";
        pMember->m_nId = 1;
        pMember->SetLayer(4);
        source.AddElement(pMember, true);
        auto* pGroup = new CGLGroup(0.0f, 0.0f, 0.0f, "GROUP_A", 2, &source);
        source.AddElement(pGroup, true);
        pGroup->AddMember(pMember);
        pGroup->AttachMembers();
        CGLGroup* pOther = nullptr;
        if (bPair)
        {
            pOther = new CGLGroup(0.0f, 0.0f, 0.0f, "GROUP_B", 3, &source);
            source.AddElement(pOther, true);
            pOther->GetWorkList().push_back(pGroup);
            pGroup->GetWorkList().push_back(pOther);
        }
        else
            pGroup->GetWorkList().push_back(pGroup);
        const Bytes bytes = Write(source);
        // The damage is the file's: the source document lets its groups go without it.
        std::erase(pGroup->GetWorkList(), pOther != nullptr ? static_cast<CGLElement*>(pOther)
                                                            : static_cast<CGLElement*>(pGroup));
        if (pOther != nullptr)
            pOther->GetWorkList().clear();

        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(Read(doc, bytes, &strError)) << strError;
        auto* pA = dynamic_cast<CGLGroup*>(Named(doc, "GROUP_A"));
        ASSERT_NE(pA, nullptr);
        CGLElement* pReadMember = Named(doc, "MEMBER");
        ASSERT_NE(pReadMember, nullptr);
        auto* pB = dynamic_cast<CGLGroup*>(Named(doc, "GROUP_B"));
        for (CGLGroup* p : {pA, pB})
            if (p != nullptr)
            {
                EXPECT_EQ(std::count(p->GetWorkList().begin(), p->GetWorkList().end(), p), 0)
                    << p->m_strName;
                p->UpdateLayerMask();
            }
        // Of the pair, one keeps the other: never both.
        if (pB != nullptr)
        {
            EXPECT_FALSE(std::count(pA->GetWorkList().begin(), pA->GetWorkList().end(), pB) > 0 &&
                         std::count(pB->GetWorkList().begin(), pB->GetWorkList().end(), pA) > 0);
        }
        EXPECT_EQ(std::count(pA->GetWorkList().begin(), pA->GetWorkList().end(), pReadMember), 1);
        EXPECT_EQ(pA->GetLayer() & 4u, 4u);
        doc.StartSimulation();
        doc.SimulationStep();
        EXPECT_FALSE(Write(doc).empty());
    }
}

// A damaged model whose elements are attached to one another in a ring (one to itself, two
// elements, an element and a group, two groups) opens, selects all and runs: the selection that
// an attached element passes on to its group does not go round the ring for ever.
TEST_F(ModelArchiveTest, ElementsAttachedToOneAnotherInARingSelectAllAndRun)
{
    struct
    {
        const char* pszCase;
        int nElements; // 1: A attached to itself; 2: A and B attached to each other
        bool bGroupA, bGroupB;
    } const aCases[] = {
        {"an element attached to itself", 1, false, false},
        {"two elements", 2, false, false},
        {"an element and a group", 2, false, true},
        {"two groups", 2, true, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc source;
        const auto make = [&source](const char* pszName, int nId, bool bGroup)
        {
            CGLElement* p =
                bGroup ? new CGLGroup(0.0f, 0.0f, 0.0f, pszName, nId, &source) : new CGLElement;
            p->m_strName = pszName;
            p->m_nId = nId;
            source.AddElement(p, true);
            return p;
        };
        CGLElement* pA = make("A", 1, c.bGroupA);
        CGLElement* pB = c.nElements == 2 ? make("B", 2, c.bGroupB) : pA;
        pA->SetAttachedTo(pB);
        pB->SetAttachedTo(pA);
        pA->SetAttached(1);
        pB->SetAttached(1);
        const Bytes bytes = Write(source);
        for (CGLElement* p : {pA, pB})
        {
            p->SetAttachedTo(nullptr); // the ring is the file's damage, not the source's
            p->SetAttached(0);
        }

        CQoremuDoc doc;
        ASSERT_TRUE(Read(doc, bytes));
        ASSERT_EQ(doc.GetElementCount(), static_cast<std::size_t>(c.nElements));
        doc.SelectAllElements();
        for (CGLElement* p : doc.GetElements())
            EXPECT_TRUE(p->IsSelected()) << p->m_strName;
        doc.ClearSelection();
        doc.StartSimulation();
        doc.SimulationStep();
        EXPECT_FALSE(Write(doc).empty());
    }
}

// A damaged model whose element holds itself in its numbered places, or whose two elements hold
// each other there, opens; removing the elements one by one (as the document removes what an
// element held) deletes each once, and the model is saved in between.
TEST_F(ModelArchiveTest, ElementsHoldingThemselvesInTheirNumberedPlacesAreRemovedOnce)
{
    for (const int nElements : {1, 2})
    {
        SCOPED_TRACE(nElements == 1 ? "an element in its own place" : "two in each other's");
        CQoremuDoc source;
        CElementList made;
        for (int i = 1; i <= nElements; ++i)
        {
            auto* p = new CGLElement;
            p->m_strName = i == 1 ? "A" : "B";
            p->m_nId = i;
            source.AddElement(p, true);
            made.push_back(p);
        }
        for (std::size_t i = 0; i < made.size(); ++i)
        {
            made[i]->SetSlotArray(new CElementList{made[made.size() - 1 - i]});
            made[i]->CompactSlots(); // the place is taken: bit 19 set
        }
        const Bytes bytes = Write(source);
        for (CGLElement* p : made)
        {
            p->SetSlotArray(nullptr); // the places are the file's damage, not the source's
            p->CompactSlots();
        }

        CQoremuDoc doc;
        ASSERT_TRUE(Read(doc, bytes));
        ASSERT_EQ(doc.GetElementCount(), static_cast<std::size_t>(nElements));
        for (const char* pszName : {"A", "B"})
            if (CGLElement* p = Named(doc, pszName))
            {
                doc.RemoveElement(p, 1);
                EXPECT_EQ(Named(doc, pszName), nullptr);
                EXPECT_FALSE(Write(doc).empty());
            }
        EXPECT_EQ(doc.GetElementCount(), 0u);
    }
}

// A group's leader stands for the group in the selection: when it leaves the model, the group is
// left without a leader rather than with one that is gone. Read from a damaged model whose
// group names a leader outside the model, and removed from a model while its group is selected
// through it.
TEST_F(ModelArchiveTest, AGroupWhoseLeaderLeavesTheModelHasNoLeader)
{
    {
        SCOPED_TRACE("a stored leader outside the model");
        CQoremuDoc source;
        auto* pMember = new CGLElement;
        pMember->m_strName = "MEMBER";
        pMember->m_nId = 1;
        source.AddElement(pMember, true);
        auto* pGroup = new CGLGroup(0.0f, 0.0f, 0.0f, "GROUP", 2, &source);
        source.AddElement(pGroup, true);
        pGroup->AddMember(pMember);
        pGroup->AttachMembers();
        CGLElement outside; // in no model
        outside.m_strName = "OUTSIDE";
        pGroup->SetLeader(&outside);
        const Bytes bytes = Write(source);
        pGroup->SetLeader(nullptr);

        CQoremuDoc doc;
        ASSERT_TRUE(Read(doc, bytes));
        auto* pRead = dynamic_cast<CGLGroup*>(Named(doc, "GROUP"));
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->GetLeader(), nullptr);
    }
    {
        SCOPED_TRACE("a leader removed from the model");
        CQoremuDoc doc;
        CElementList members;
        for (const char* pszName : {"A", "B"})
        {
            auto* p = new CGLElement;
            p->m_strName = pszName;
            p->m_nId = static_cast<int>(members.size()) + 1;
            doc.AddElement(p, true);
            members.push_back(p);
        }
        auto* pGroup = new CGLGroup(0.0f, 0.0f, 0.0f, "GROUP", 3, &doc);
        doc.AddElement(pGroup, true);
        for (CGLElement* p : members)
            pGroup->AddMember(p);
        pGroup->AttachMembers();
        members[0]->SelectWithGroup(1, members[0]); // a click on A: the group, led by A
        ASSERT_EQ(doc.GetSelectedElement(), members[0]);
        doc.RemoveElement(members[0], 1);
        EXPECT_EQ(pGroup->GetLeader(), nullptr);
        EXPECT_NE(doc.GetSelectedElement(), members[0]);
    }
}

TEST_F(ModelArchiveTest, SavingReportsNotSupportedAndNewDocumentFails)
{
    CQoremuDoc doc;
    EXPECT_FALSE(doc.OnSaveDocument("/nonexistent/model.emu"));
    EXPECT_EQ(m_messages.GetCount(), 1u);
    EXPECT_FALSE(doc.OnNewDocument());
}

TEST_F(ModelArchiveTest, OpenReadsTheBuiltInModelWhateverThePath)
{
    const std::vector<unsigned char> bytes = WriteModelFixture(ThreeElements(40));
    CQoremuDoc::SetBuiltInModelBytes(&bytes);
    CQoremuDoc doc;
    const bool bOpened = doc.OnOpenDocument("/no/such/file.emu");
    CQoremuDoc::SetBuiltInModelBytes(nullptr);
    EXPECT_TRUE(bOpened);
    EXPECT_EQ(doc.GetElementCount(), 3u);
}

// Each floor's drawing-file record is its version word alone from version 2 on: a model whose
// floors carry a later word opens whole, and is saved back with the word 2.
TEST_F(ModelArchiveTest, FloorDrawingFileRecordsOfAnyLaterVersionOpen)
{
    const Bytes current = WriteModelFixture(ThreeElements(40));
    for (std::int32_t nVersion : {3, 99})
    {
        SCOPED_TRACE(nVersion);
        SFixtureModel model = ThreeElements(40);
        model.m_nFloorFileVersion = nVersion;
        CQoremuDoc doc;
        std::string strError;
        ASSERT_TRUE(Read(doc, WriteModelFixture(model), &strError)) << strError;
        EXPECT_EQ(doc.GetElementCount(), 3u);
        EXPECT_FALSE(doc.IsPartlyRead());
        EXPECT_TRUE(m_messages.GetMessages().empty());
        EXPECT_EQ(FirstDifference(Write(doc), current), std::string::npos);
    }
}

// Every element's connection labels come back with a saved model, however many elements have
// them: each element's label table is read, used and let go before the next is read.
TEST_F(ModelArchiveTest, TheConnectionLabelsOfEveryElementAreKeptBySavingAndReopening)
{
    CQoremuDoc doc;
    ASSERT_TRUE(Read(doc, WriteModelFixture(ThreeElements(40))));
    for (int i = 1; i <= 3; ++i)
        Named(doc, "CONVEYER_" + std::to_string(i))
            ->SetAttribute("TargetDeviceConnect2", "gate " + std::to_string(i));
    CQoremuDoc again;
    std::string strError;
    ASSERT_TRUE(Read(again, Write(doc), &strError)) << strError;
    for (int i = 1; i <= 3; ++i)
    {
        CGLElement* p = Named(again, "CONVEYER_" + std::to_string(i));
        ASSERT_NE(p, nullptr);
        std::string strLabel;
        EXPECT_EQ(p->GetAttribute("TargetDeviceConnect2", strLabel), 1);
        EXPECT_EQ(strLabel, "gate " + std::to_string(i));
    }
}
