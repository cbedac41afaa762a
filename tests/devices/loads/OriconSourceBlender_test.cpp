#include "devices/conveyors/GLConveyer.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/OriconSourceBlender.h"
#include "devices/loads/PickingCart.h"
#include "document/QoremuDoc.h"
#include "elements/FlowLinks.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <regex>

namespace
{
// A folding container of doc carrying one carton of nPieces.
CGLOricon* ContainerIn(CQoremuDoc& doc, const std::string& strBarcode, int nPieces, bool bLast)
{
    auto* pContainer = AddTo<CGLOricon>(doc, "ORICON_");
    pContainer->SetBarCode(strBarcode);
    auto* pCarton = static_cast<CGLBoxOfCarton*>(doc.CreateBoxOfCarton());
    pCarton->SetQuantity(nPieces);
    pContainer->AddBox(pCarton);
    pContainer->SetLoadMark2(bLast ? 1 : 0);
    return pContainer;
}

class BlenderRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pOldHost = SetMessageHost(&m_messages);
        PrepareRun(m_doc, 0.25, 0.25);
        m_pBlender = AddTo<CGLOriconSourceBlender>(m_doc, "ORICON_SOURCE_BLENDER_");
        m_pNext = AddTo<CRoomElement>(m_doc, "ROOM_", 3.0f);
        m_pBlender->SetNextDevice(m_pNext);
    }
    void TearDown() override { SetMessageHost(m_pOldHost); }

    // A folding container of the document carrying one carton of nPieces.
    CGLOricon* Container(const std::string& strBarcode, int nPieces, bool bLast = false)
    {
        return ContainerIn(m_doc, strBarcode, nPieces, bLast);
    }

    // The size of the new container built for a container of strBarcode, and the hold time then.
    void ExpectNewContainerFor(const std::string& strBarcode, float fLength, float fWidth,
                               float fHeight, float fInterval)
    {
        ASSERT_EQ(m_pBlender->AddBox(Container(strBarcode, 1)), 1);
        CGLElement* pNew = m_pBlender->GetHeldContainer();
        ASSERT_NE(pNew, nullptr);
        EXPECT_FLOAT_EQ(pNew->GetLength(), fLength);
        EXPECT_FLOAT_EQ(pNew->GetWidth(), fWidth);
        EXPECT_FLOAT_EQ(pNew->GetHeight(), fHeight);
        EXPECT_FLOAT_EQ(m_pBlender->GetInterval(), fInterval);
    }

    int Pieces() const
    {
        CGLElement* pContainer = m_pBlender->GetHeldContainer();
        return pContainer != nullptr ? CGLBoxOfCarton::SumCartonQuantities(pContainer->m_WorkList2)
                                     : -1;
    }

    CMessageRecorder m_messages;
    IMessageHost* m_pOldHost = nullptr;
    CQoremuDoc m_doc;
    CGLOriconSourceBlender* m_pBlender = nullptr;
    CRoomElement* m_pNext = nullptr;
    CTempFolder m_folder;
};

class BlenderDefaults : public CTypeDefaultsFileTest
{
};
} // namespace

TEST_F(BlenderRun, ContainersOfOneBarcodeMergeIntoOneNewContainer)
{
    std::vector<std::string> names;
    for (auto [nPieces, bLast] : {std::pair{5, false}, {7, false}, {3, true}})
    {
        CGLOricon* pIn = Container("BC1", nPieces, bLast);
        names.push_back(pIn->GetName());
        ASSERT_EQ(m_pBlender->AddBox(pIn), 1);
        if (!bLast)
        {
            CGLOricon* pOther = Container("BC2", 1);
            EXPECT_FLOAT_EQ(m_pBlender->GetFreeRoom(nullptr, pOther), 0.0f);
            EXPECT_EQ(m_pBlender->AddBox(pOther), 0);
            CGLOricon* pSame = Container("BC1", 1);
            pSame->SetLength(0.4f);
            EXPECT_FLOAT_EQ(m_pBlender->GetFreeRoom(nullptr, pSame), 1.4f);
            // A picking cart is a folding container too: with the batch's barcode it is taken,
            // whatever its size, and leaves the model as the others do.
            auto* pCart = AddTo<CGLPickingCart>(m_doc, "PICKING_CART_");
            pCart->SetBarCode("BC1");
            pCart->SetLength(2.5f);
            EXPECT_FLOAT_EQ(m_pBlender->GetFreeRoom(nullptr, pCart), 3.5f);
            ASSERT_EQ(m_pBlender->AddBox(pCart), 1);
            names.push_back(pCart->GetName());
        }
        m_doc.SimulationStep();
        for (const std::string& strName : names)
            EXPECT_EQ(m_doc.FindElement(strName), nullptr) << strName; // gone at the step's end
    }
    CGLElement* pNew = m_pBlender->GetHeldContainer();
    ASSERT_NE(pNew, nullptr);
    EXPECT_TRUE(std::regex_match(pNew->GetName(), std::regex("ORICON_[0-9]{5}")));
    EXPECT_EQ(pNew->GetBarCode(), "BC1");
    ASSERT_EQ(pNew->m_WorkList2.size(), 1u);
    EXPECT_EQ(Pieces(), 15);
    EXPECT_EQ(m_pBlender->GetHeldCarton(), nullptr);
    EXPECT_EQ(m_pBlender->GetReady(), 1);
    // While the closed container waits nothing is taken, whatever its barcode.
    EXPECT_EQ(m_pBlender->AddBox(Container("BC1", 1)), 0);
}

TEST_F(BlenderRun, TheClosedContainerIsOfferedAfterTheHoldTimeWhereItsWholeLengthFits)
{
    ASSERT_EQ(m_pBlender->AddBox(Container("BC1", 2, true)), 1); // closes at once
    EXPECT_EQ(Pieces(), 2);
    CGLElement* pNew = m_pBlender->GetHeldContainer();
    m_pNext->m_fRoom = 0.29f; // half the length fits, not the whole
    for (int i = 0; i < 8; ++i)
        m_doc.SimulationStep();
    EXPECT_TRUE(m_pNext->m_WorkList.empty());

    // The run reset leaves the held container and its elapsed time.
    EXPECT_EQ(m_pBlender->ResetForRun(), 1);
    EXPECT_EQ(m_pBlender->GetHeldContainer(), pNew);
    EXPECT_FLOAT_EQ(m_pBlender->GetElapsedTime(), 2.0f);
    m_pNext->m_fRoom = 0.3f;
    m_doc.SimulationStep();
    ASSERT_EQ(m_pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(m_pNext->m_WorkList.front(), pNew);
    EXPECT_EQ(m_pBlender->GetCurrentGenerationCount(), 1);
    EXPECT_EQ(m_pBlender->GetReady(), 0);

    // Interval 1.0 at 0.25 s: the fifth step after the closing, not the fourth.
    ASSERT_EQ(m_pBlender->AddBox(Container("BC2", 1, true)), 1);
    std::vector<std::size_t> aCounts;
    for (int i = 0; i < 5; ++i)
    {
        m_doc.SimulationStep();
        aCounts.push_back(m_pNext->m_WorkList.size());
    }
    EXPECT_EQ(aCounts, (std::vector<std::size_t>{1, 1, 1, 1, 2}));
}

TEST_F(BlenderRun, BarcodeFileLinesSetTheLookAndTheHoldTime)
{
    struct
    {
        const char* pszLines;
        float fLength, fWidth, fHeight;
        float fInterval;
    } const aCases[] = {
        {"BC1, 0.5, 0.4, 0.3, 00:00:10\n", 0.5f, 0.4f, 0.3f, 10.0f},
        {"OTHER,1,1,1,00:00:01\n\"BC1\",0.5,0.4,0.3,00:01:10\n", 0.5f, 0.4f, 0.3f, 70.0f},
        {"BC1, 0.5, 0.4, 0.3, 0:00:10\n", 0.5f, 0.4f, 0.3f, 1.0f}, // format error after sizes
        {"//BC1, 0.5, 0.4, 0.3, 00:00:10\n", 0.3f, 0.3f, 0.2f, 1.0f},
        {"BC1, 0.5, 0.4\n", 0.3f, 0.3f, 0.2f, 1.0f},             // too few columns
        {"BC1, 0.5, , 0.3, 00:00:10\n", 0.3f, 0.3f, 0.2f, 1.0f}, // columns end at an empty one
        // a size beyond a float: nothing of the line is applied
        {"BC1, 1e400, 0.4, 0.3, 00:00:10\n", 0.3f, 0.3f, 0.2f, 1.0f},
        {"BC1, 0.5, 0.4, -1e39, 00:00:10\n", 0.3f, 0.3f, 0.2f, 1.0f},
    };
    m_pBlender->SetBarcodeFileEnabled(1);
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszLines);
        // A file written anew for each container is read anew.
        m_pBlender->SetBarcodeFileName(m_folder.Write("Barcode.dat", c.pszLines));
        m_pBlender->SetInterval(1.0f);
        ASSERT_EQ(m_pBlender->AddBox(Container("BC1", 1)), 1);
        CGLElement* pNew = m_pBlender->GetHeldContainer();
        EXPECT_FLOAT_EQ(pNew->GetLength(), c.fLength);
        EXPECT_FLOAT_EQ(pNew->GetWidth(), c.fWidth);
        EXPECT_FLOAT_EQ(pNew->GetHeight(), c.fHeight);
        EXPECT_FLOAT_EQ(m_pBlender->GetInterval(), c.fInterval);
        // Close and hand over, so the next case makes a new container.
        ASSERT_EQ(m_pBlender->AddBox(Container("BC1", 1, true)), 1);
        for (int i = 0; i < 5 && m_pBlender->GetHeldContainer() != nullptr; ++i)
            m_pBlender->TransferStep(100.0f, 0, nullptr);
        ASSERT_EQ(m_pBlender->GetHeldContainer(), nullptr);
    }

    m_pBlender->LoadRunData();
    EXPECT_EQ(m_pBlender->GetBarcodeFileEnabled(), 0);
    EXPECT_EQ(m_pBlender->GetBarcodeFileName(), "Barcode.dat");
}

// A line is read whole up to 254 bytes as the file holds it: double-byte text that takes more in
// memory (three bytes a character there, two in the file) does not make it too long.
TEST_F(BlenderRun, ALineOfDoubleByteTextShorterThanTheReadIsApplied)
{
    std::string strNote;
    for (int i = 0; i < 90; ++i)
        strNote += "東";
    std::string strBytes;
    Utf8ToCp932("BC1, 0.5, 0.4, 0.3, 00:00:10, " + strNote + "\n", strBytes);
    ASSERT_LT(strBytes.size(), 254u);
    m_pBlender->SetBarcodeFileEnabled(1);
    m_pBlender->SetBarcodeFileName(m_folder.Write("Barcode.dat", strBytes));
    ExpectNewContainerFor("BC1", 0.5f, 0.4f, 0.3f, 10.0f);
}

// A barcode file that is missing, unreadable or wrong for the barcode is traced under its kind
// (5 not there, 7 not readable, 6 a format error) and the new container keeps what the blender
// gave it, or what the line gave it before its bad hold time. The reset-file command on the
// selected blender turns the file off and names "Barcode.dat" again, marking the model changed
// when that changed a setting.
TEST(CGLOriconSourceBlender, BarcodeFileTroublesAreTracedUnderTheirKinds)
{
    class CTracingDoc : public CQoremuDoc
    {
    public:
        bool IsTraceListening() const override { return true; }
        void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                        const CGLElement* pElement) override
        {
            m_Trace.emplace_back(nKind, strText);
            CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
        }
        std::vector<std::pair<int, std::string>> m_Trace;
    };
    CTempFolder folder;
    const std::string strFile = folder.Write("Barcode.dat", "BC1, 0.5, 0.4, 0.3, 0:00:10\n");
    const std::string strShort = folder.Write("Short.dat", "BC1, 0.5, 0.4\n");
    const std::string strFolder = std::filesystem::path(strFile).parent_path().string();
    const std::string strMissing = strFolder + "/None.dat";
    struct
    {
        std::string strPath;
        int nKind;
        std::string strText;
        float fLength, fWidth, fHeight;
    } const aCases[] = {
        {strMissing, 5, " is not specified.", 0.3f, 0.3f, 0.2f},
        {strFolder, 7, strFolder + " file read error occurred.", 0.3f, 0.3f, 0.2f},
        {strShort, 6, " Time Format Error. File " + strShort + " Data BC1", 0.3f, 0.3f, 0.2f},
        {strFile, 6, " Time Format Error. File " + strFile + " Data BC1", 0.5f, 0.4f, 0.3f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.strPath);
        CTracingDoc doc;
        auto* pBlender = AddTo<CGLOriconSourceBlender>(doc, "ORICON_SOURCE_BLENDER_");
        pBlender->SetBarcodeFileEnabled(1);
        pBlender->SetBarcodeFileName(c.strPath);
        doc.m_Trace.clear();
        ASSERT_EQ(pBlender->AddBox(ContainerIn(doc, "BC1", 1, false)), 1);
        CGLElement* pNew = pBlender->GetHeldContainer();
        ASSERT_NE(pNew, nullptr);
        EXPECT_FLOAT_EQ(pNew->GetLength(), c.fLength);
        EXPECT_FLOAT_EQ(pNew->GetWidth(), c.fWidth);
        EXPECT_FLOAT_EQ(pNew->GetHeight(), c.fHeight);
        EXPECT_FLOAT_EQ(pBlender->GetInterval(), 1.0f);
        const auto it = std::find_if(doc.m_Trace.begin(), doc.m_Trace.end(),
                                     [](const auto& t) { return t.first >= 5 && t.first <= 7; });
        ASSERT_NE(it, doc.m_Trace.end());
        EXPECT_EQ(it->first, c.nKind);
        EXPECT_EQ(it->second, c.strText);

        doc.SelectElement(pBlender);
        doc.SetModifiedFlag(false);
        ASSERT_TRUE(doc.OnCreationCommand(33685));
        EXPECT_EQ(pBlender->GetBarcodeFileEnabled(), 0);
        EXPECT_EQ(pBlender->GetBarcodeFileName(), "Barcode.dat");
        EXPECT_TRUE(doc.IsModified()) << "the saved barcode file is gone: the model is to be saved";
        doc.SetModifiedFlag(false);
        ASSERT_TRUE(doc.OnCreationCommand(33685));
        EXPECT_FALSE(doc.IsModified()) << "a blender already reset is not changed again";
    }
}

// Barcode-file lines split as instruction lines do: a quoted column keeps its commas.
TEST_F(BlenderRun, AQuotedBarcodeColumnKeepsItsCommas)
{
    m_pBlender->SetBarcodeFileEnabled(1);
    m_pBlender->SetBarcodeFileName(m_folder.Write(
        "Barcode.dat", "\"B,2\", 0.8, 0.7, 0.6, 00:00:20\n \"B,1\" , 0.5, 0.4, 0.3, 00:00:10\n"));
    ExpectNewContainerFor("B,1", 0.5f, 0.4f, 0.3f, 10.0f);
}

TEST_F(BlenderRun, RandomLooksMatchWithinOneClockSecond)
{
    CScopedTestClock clock;
    m_pBlender->SetRandom(1);
    std::vector<std::array<float, 4>> looks;
    for (int i = 0; i < 3; ++i)
    {
        if (i == 2)
            clock.Advance(1.0);
        ASSERT_EQ(m_pBlender->AddBox(Container("BC1", 1, true)), 1);
        CGLElement* pNew = m_pBlender->GetHeldContainer();
        looks.push_back({pNew->GetLength(), pNew->GetWidth(), pNew->GetHeight(), pNew->m_fColor1R});
        EXPECT_FLOAT_EQ(pNew->GetHeight(), 0.3f);
        EXPECT_GE(pNew->GetLength(), 0.2f);
        EXPECT_LT(pNew->GetLength(), 0.62f);
        m_pBlender->TransferStep(2.0f, 0, nullptr);
        ASSERT_EQ(m_pBlender->GetHeldContainer(), nullptr);
    }
    EXPECT_EQ(looks[0], looks[1]);
    EXPECT_NE(looks[1], looks[2]);
}

TEST_F(BlenderRun, AModelSavedMidBatchReloadsTheBatch)
{
    ASSERT_EQ(m_pBlender->AddBox(Container("BC1", 4)), 1);
    ASSERT_EQ(m_pBlender->AddBox(Container("BC1", 6)), 1);
    m_doc.SimulationStep();
    CQoremuDoc loaded;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, loaded, strError)) << strError;
    auto* pBlender =
        dynamic_cast<CGLOriconSourceBlender*>(loaded.FindElement(m_pBlender->GetName()));
    ASSERT_NE(pBlender, nullptr);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pBlender->GetHeldCarton());
    ASSERT_NE(pCarton, nullptr);
    EXPECT_EQ(pCarton->GetQuantity(), 10);
    ASSERT_NE(pBlender->GetHeldContainer(), nullptr);
    EXPECT_EQ(pBlender->GetHeldContainer()->GetName(), m_pBlender->GetHeldContainer()->GetName());
    EXPECT_EQ(pBlender->GetHeldContainer()->GetBarCode(), "BC1");
    EXPECT_EQ(pBlender->GetReady(), 0);
    loaded.CloseDocument();
}

TEST_F(BlenderRun, ADeletedBlenderRemovesItsBatchAndTellsItsParent)
{
    class CHolder : public CRoomElement
    {
    public:
        void OnElementDeleted(CGLElement* pGone) override { m_Gone.push_back(pGone); }
        std::vector<CGLElement*> m_Gone;
    };
    auto* pHolder = AddTo<CHolder>(m_doc, "HOLDER_");
    ASSERT_EQ(m_pBlender->AddBox(Container("BC1", 4)), 1);
    m_doc.SimulationStep();
    const std::string strContainer = m_pBlender->GetHeldContainer()->GetName();
    const std::string strCarton = m_pBlender->GetHeldCarton()->GetName();
    m_pBlender->m_pParentDevice = pHolder;
    const auto nBlender = reinterpret_cast<std::uintptr_t>(m_pBlender);
    m_doc.RemoveElement(m_pBlender, 1);
    EXPECT_EQ(m_doc.FindElement(strContainer), nullptr);
    EXPECT_EQ(m_doc.FindElement(strCarton), nullptr);
    ASSERT_EQ(pHolder->m_Gone.size(), 1u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pHolder->m_Gone[0]), nBlender);
}

// The barcode file's colour, form, destination and division columns are switched on by the model
// file alone; a line then gives the container what its columns hold, in their order. The form
// column sets the width back to the length only when the blender's own Form is 3.
TEST_F(BlenderRun, AModelFilesColumnFlagsDecideWhatABarcodeLineSets)
{
    struct
    {
        const char* pszCase;
        int nBlenderForm;
        std::array<std::int32_t, 5> aFlags; // colour, form, time, destination, division
        const char* pszLine;                // empty: the barcode file is off
        float fLength, fWidth, fHeight;
        int nForm;
        float fRed;
        const char* pszDestination;
        int nDivision;
        float fInterval;
    } const aCases[] = {
        {"form 3, no file: as wide as long",
         3,
         {0, 0, 1, 0, 0},
         "",
         0.3f,
         0.3f,
         0.2f,
         3,
         0.8f,
         "BLEND",
         6,
         1.0f},
        {"form 3: the width column",
         3,
         {0, 0, 1, 0, 0},
         "BC1,0.5,0.4,0.3,00:00:10",
         0.5f,
         0.4f,
         0.3f,
         3,
         0.8f,
         "BLEND",
         6,
         10.0f},
        {"form 3 and the form column",
         3,
         {0, 1, 1, 0, 0},
         "BC1,0.5,0.4,0.3,2,00:00:10",
         0.5f,
         0.5f,
         0.3f,
         2,
         0.8f,
         "BLEND",
         6,
         10.0f},
        {"form 0, a form column of 3",
         0,
         {0, 1, 1, 0, 0},
         "BC1,0.5,0.4,0.3,3,00:00:10",
         0.5f,
         0.4f,
         0.3f,
         3,
         0.8f,
         "BLEND",
         6,
         10.0f},
        {"every column",
         0,
         {1, 1, 1, 1, 1},
         "BC1,0.5,0.4,0.3,0.1,0.2,0.9,1,00:00:10,D7,8",
         0.5f,
         0.4f,
         0.3f,
         1,
         0.1f,
         "D7",
         8,
         10.0f},
        {"no time column",
         0,
         {0, 0, 0, 1, 1},
         "BC1,0.5,0.4,0.3,D7,8",
         0.5f,
         0.4f,
         0.3f,
         0,
         0.8f,
         "D7",
         8,
         1.0f},
        {"a bad time stops the line",
         0,
         {1, 1, 1, 1, 1},
         "BC1,0.5,0.4,0.3,0.1,0.2,0.9,1,0:00:10,D7,8",
         0.5f,
         0.4f,
         0.3f,
         1,
         0.1f,
         "BLEND",
         6,
         1.0f},
        {"a column short",
         0,
         {1, 1, 1, 1, 1},
         "BC1,0.5,0.4,0.3,0.1,0.2,0.9,1,00:00:10,D7",
         0.3f,
         0.25f,
         0.2f,
         0,
         0.8f,
         "BLEND",
         6,
         1.0f},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CQoremuDoc model;
        auto* pBlender = AddTo<CGLOriconSourceBlender>(model, "ORICON_SOURCE_BLENDER_");
        pBlender->SetForm(c.nBlenderForm);
        pBlender->SetWidth(0.25f);
        pBlender->SetDestination("BLEND");
        pBlender->SetBarcodeFileEnabled(c.pszLine[0] != '\0' ? 1 : 0);
        const std::string strFile =
            m_folder.Write("Barcode.dat", std::string("OTHER,1,1,1,00:00:01\n") + c.pszLine + "\n");
        pBlender->SetBarcodeFileName(strFile);
        CArchive out;
        model.WriteModel(out);
        // The file name is followed by the colour, form, time and destination flags, the file
        // switch and the division flag.
        std::vector<std::uint8_t> bytes = out.GetBuffer();
        const auto it = std::search(bytes.begin(), bytes.end(), strFile.begin(), strFile.end());
        ASSERT_NE(it, bytes.end());
        std::uint8_t* pFlags = &*(it + static_cast<std::ptrdiff_t>(strFile.size()));
        std::memcpy(pFlags, c.aFlags.data(), 4 * sizeof(std::int32_t));
        std::memcpy(pFlags + 5 * sizeof(std::int32_t), &c.aFlags[4], sizeof(std::int32_t));
        CQoremuDoc loaded;
        CArchive in(bytes);
        std::string strError;
        ASSERT_TRUE(loaded.ReadModel(in, &strError)) << strError;
        auto* pLoaded =
            dynamic_cast<CGLOriconSourceBlender*>(loaded.FindElement(pBlender->GetName()));
        ASSERT_NE(pLoaded, nullptr);
        ASSERT_EQ(pLoaded->AddBox(ContainerIn(loaded, "BC1", 1, false)), 1);
        auto* pNew = dynamic_cast<CGLOricon*>(pLoaded->GetHeldContainer());
        ASSERT_NE(pNew, nullptr);
        EXPECT_FLOAT_EQ(pNew->GetLength(), c.fLength);
        // The width it keeps: a container of form 3 answers its length as its width.
        EXPECT_FLOAT_EQ(pNew->m_fWidth, c.fWidth);
        EXPECT_FLOAT_EQ(pNew->GetHeight(), c.fHeight);
        EXPECT_EQ(pNew->GetForm(), c.nForm);
        EXPECT_FLOAT_EQ(pNew->GetColor1R(), c.fRed);
        EXPECT_EQ(pNew->GetDestination(), c.pszDestination);
        EXPECT_EQ(pNew->GetDivision(), c.nDivision);
        EXPECT_FLOAT_EQ(pLoaded->GetInterval(), c.fInterval);
        loaded.CloseDocument();
    }
}

// What a blender shows and a parameter file reaches: the element's common set without the second
// and third colours, then its own settings; the standard page has no speed, form or second and
// third colours.
TEST(CGLOriconSourceBlender, ItsPropertyListsInTheirOrder)
{
    CGLOriconSourceBlender blender;
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : GetClassProperties(&blender))
        names.push_back(p->GetName() + " " + PropertyKindName(p));
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& str)
                            { return str.rfind("Color2", 0) == 0 || str.rfind("Color3", 0) == 0; }),
              0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Color1R float"), 1);
    const char* const aOwn[] = {
        "Interval time",
        "Random bool",
        "BarCode text",
        "RandomGeneration bool",
        "Destination text",
        "CurrentGenerationCount int",
        "RandomGenerationMinTime time",
        "RandomGenerationMaxTime time",
        "BarcodeFileEnabled bool",
        "BarcodeFileName text",
    };
    ASSERT_GE(names.size(), std::size(aOwn));
    EXPECT_EQ(JoinLines(std::vector<std::string>(
                  names.end() - static_cast<std::ptrdiff_t>(std::size(aOwn)), names.end())),
              JoinLines(aOwn));

    CPropertyList standard;
    blender.GetStandardProperties(standard);
    std::vector<std::string> shown;
    for (CGLElementParamProperty* p : standard)
        shown.push_back(p->GetName());
    for (const char* psz : {"Speed", "Form", "Color2", "Color3"})
        EXPECT_EQ(std::count(shown.begin(), shown.end(), psz), 0) << psz;
    for (const char* psz : {"Dimention", "Color1", "BarCode", "Power"})
        EXPECT_EQ(std::count(shown.begin(), shown.end(), psz), 1) << psz;
}

// A new type-defaults file gets the blender's section with its size and first colour; a blender
// made later reads them back and writes back each key it misses.
TEST_F(BlenderDefaults, ItsSectionHoldsTheSizeAndTheFirstColour)
{
    {
        CGLOriconSourceBlender blender;
    }
    const std::vector<std::string> first = FileLines();
    EXPECT_EQ(JoinLines(first),
              JoinLines(std::vector<std::string>{
                  "[Oricon Source Blender]", "Length=0.300000", "Height=0.200000", "Width=0.300000",
                  "Color_1_Red=204", "Color_1_Green=102", "Color_1_Blue=51"}));
    WriteFile("[Oricon Source Blender]\r\nLength=0.5\r\nWidth=0.45\r\nColor_1_Blue=255\r\n");
    CGLOriconSourceBlender blender;
    EXPECT_FLOAT_EQ(blender.GetLength(), 0.5f);
    EXPECT_FLOAT_EQ(blender.GetHeight(), 0.2f);
    EXPECT_FLOAT_EQ(blender.GetWidth(), 0.45f);
    EXPECT_FLOAT_EQ(blender.GetColor1B(), 1.0f);
    EXPECT_FLOAT_EQ(blender.GetColor1R(), 0.8f);
    FlushProfileCache();
    const std::vector<std::string> lines = FileLines();
    for (const char* psz : {"Height=0.200000", "Color_1_Red=204"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), psz), lines.end()) << psz;
}

// The blender's reference point is its position lifted by 0.3 of its height in the frame it stands
// in; the points workers go to and leave from are that point.
TEST(CGLOriconSourceBlender, ItsPointsAreItsPositionLiftedByThreeTenthsOfItsHeight)
{
    struct
    {
        float fTurnX, fTurnZ;
        float x, h, y;
    } const aCases[] = {{0, 0, 1, 0.15f, 2}, {0, 90, 1, 0.15f, 2}, {90, 0, 1, 0, 2.15f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.fTurnX << " " << c.fTurnZ);
        CGLOriconSourceBlender blender; // at X 1, Y 2, 0.5 high
        blender.SetLocalX(1.0f);
        blender.SetPositionY(2.0f);
        blender.SetHeight(0.5f);
        blender.SetRotationX(c.fTurnX);
        blender.SetRotationZ(c.fTurnZ);
        using FPoint = void (CGLElement::*)(float*, float*, float*);
        for (FPoint get :
             {&CGLElement::GetLabelPosition, &CGLElement::GetBoxMin, &CGLElement::GetBoxMax})
        {
            float x = 0, h = 0, y = 0;
            (blender.*get)(&x, &h, &y);
            EXPECT_NEAR(x, c.x, 1e-4);
            EXPECT_NEAR(h, c.h, 1e-4);
            EXPECT_NEAR(y, c.y, 1e-4);
        }
    }
}

// A closed container waits while the blender's power is off or the next element refuses it, its
// time growing all the while; once taken, it is counted and, with a random hold time, the next
// hold time is drawn between the minimum and just below the maximum.
TEST_F(BlenderRun, AClosedContainerWaitsWhilePowerIsOffOrItIsRefused)
{
    m_pBlender->SetRandomGeneration(1);
    m_pBlender->SetRandomGenerationMinTime(4.0f);
    m_pBlender->SetRandomGenerationMaxTime(6.0f);
    ASSERT_EQ(m_pBlender->AddBox(Container("BC1", 2, true)), 1);
    m_pBlender->SetPower(0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m_pBlender->TransferStep(0.25f, 0, nullptr), 0);
    EXPECT_FLOAT_EQ(m_pBlender->GetElapsedTime(), 0.0f);
    m_pBlender->SetPower(1);
    m_pNext->m_bAccept = false;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m_pBlender->TransferStep(0.25f, 0, nullptr), 1);
    EXPECT_TRUE(m_pNext->m_WorkList.empty());
    EXPECT_FLOAT_EQ(m_pBlender->GetElapsedTime(), 2.0f);
    EXPECT_FLOAT_EQ(m_pBlender->GetInterval(), 1.0f);
    m_pNext->m_bAccept = true;
    EXPECT_EQ(m_pBlender->TransferStep(0.25f, 0, nullptr), 1);
    ASSERT_EQ(m_pNext->m_WorkList.size(), 1u);
    EXPECT_EQ(m_pBlender->GetCurrentGenerationCount(), 1);
    EXPECT_EQ(m_pBlender->GetHeldContainer(), nullptr);
    const float fInterval = m_pBlender->GetInterval();
    EXPECT_GE(fInterval, 4.0f);
    EXPECT_LE(fInterval, 5.98f + 1e-4f);
}

// A record of version 1 has neither the division flag nor the transparency, one of version 2 no
// transparency: the blender read from it keeps their defaults and is saved again as version 3.
TEST(CGLOriconSourceBlender, OlderRecordsKeepTheDefaultsOfTheFieldsTheyLack)
{
    CTempFolder folder;
    const std::string strFile = folder.Write("Blender.dat", "");
    struct
    {
        std::int32_t nVersion;
        std::int32_t bDivision;
        float fTransparency;
    } const aCases[] = {{3, 1, 0.5f}, {2, 1, 1.0f}, {1, 0, 1.0f}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        CGLOriconSourceBlender blender;
        blender.SetInterval(2.5f);
        blender.SetBarcodeFileEnabled(1);
        blender.SetBarcodeFileName(strFile);
        CArchive out;
        out.WriteObject(&blender);
        std::vector<std::uint8_t> bytes = out.GetBuffer();
        // The record: version 3 and the hold time 2.5 ... the file name, five flags, the division
        // flag, the transparency.
        const std::uint8_t aHead[8] = {3, 0, 0, 0, 0x00, 0x00, 0x20, 0x40};
        const auto itHead = std::search(bytes.begin(), bytes.end(), aHead, aHead + 8);
        ASSERT_NE(itHead, bytes.end());
        const auto itName = std::search(bytes.begin(), bytes.end(), strFile.begin(), strFile.end());
        ASSERT_NE(itName, bytes.end());
        const std::ptrdiff_t nHead = itHead - bytes.begin();
        const std::ptrdiff_t nDivision =
            itName - bytes.begin() + static_cast<std::ptrdiff_t>(strFile.size()) + 5 * 4;
        const std::int32_t bDivision = 1;
        const float fTransparency = 0.5f;
        std::memcpy(&bytes[static_cast<std::size_t>(nDivision)], &bDivision, 4);
        std::memcpy(&bytes[static_cast<std::size_t>(nDivision + 4)], &fTransparency, 4);
        std::memcpy(&bytes[static_cast<std::size_t>(nHead)], &c.nVersion, 4);
        const std::ptrdiff_t nKept = c.nVersion >= 3 ? 8 : c.nVersion == 2 ? 4 : 0;
        bytes.erase(bytes.begin() + nDivision + nKept, bytes.begin() + nDivision + 8);
        CArchive in(bytes);
        std::unique_ptr<CGLOriconSourceBlender> pCopy(static_cast<CGLOriconSourceBlender*>(
            in.ReadObject(RUNTIME_CLASS(CGLOriconSourceBlender))));
        ASSERT_NE(pCopy, nullptr);
        EXPECT_FLOAT_EQ(pCopy->GetInterval(), 2.5f);
        EXPECT_EQ(pCopy->GetBarcodeFileEnabled(), 1);
        EXPECT_EQ(pCopy->GetBarcodeFileName(), strFile);
        CArchive again;
        again.WriteObject(pCopy.get());
        const std::vector<std::uint8_t> rewritten = again.GetBuffer();
        ASSERT_EQ(rewritten.size(), out.GetBuffer().size());
        std::int32_t nVersion = 0, bReadDivision = -1;
        float fReadTransparency = 0.0f;
        std::memcpy(&nVersion, &rewritten[static_cast<std::size_t>(nHead)], 4);
        std::memcpy(&bReadDivision, &rewritten[static_cast<std::size_t>(nDivision)], 4);
        std::memcpy(&fReadTransparency, &rewritten[static_cast<std::size_t>(nDivision + 4)], 4);
        EXPECT_EQ(nVersion, 3);
        EXPECT_EQ(bReadDivision, c.bDivision);
        EXPECT_FLOAT_EQ(fReadTransparency, c.fTransparency);
    }
}

// The document's run reset takes the loads a device holds out of the model: a blender reset with a
// batch filling or a closed container waiting starts the next run empty, takes the first container
// of any barcode and hands its new container over after the hold time.
TEST_F(BlenderRun, AfterTheRunResetTheBlenderStartsANewBatch)
{
    for (const bool bClosed : {false, true})
    {
        SCOPED_TRACE(bClosed ? "closed container waiting" : "batch filling");
        ASSERT_EQ(m_pBlender->AddBox(Container("BC1", 2, bClosed)), 1);
        m_doc.SimulationStep();
        const std::string strOld = m_pBlender->GetHeldContainer()->GetName();
        m_doc.OnSimulationReset();
        EXPECT_EQ(m_doc.FindElement(strOld), nullptr);
        EXPECT_EQ(m_pBlender->GetHeldContainer(), nullptr);
        EXPECT_EQ(m_pBlender->GetHeldCarton(), nullptr);
        EXPECT_EQ(m_pBlender->GetReady(), 0);

        ASSERT_EQ(m_pBlender->AddBox(Container("BC2", 3, true)), 1);
        EXPECT_EQ(Pieces(), 3);
        CGLElement* pNew = m_pBlender->GetHeldContainer();
        for (int i = 0; i < 5; ++i)
            m_doc.SimulationStep();
        ASSERT_EQ(m_pNext->m_WorkList.size(), 1u);
        EXPECT_EQ(m_pNext->m_WorkList.front(), pNew);
        EXPECT_EQ(pNew->GetBarCode(), "BC2");
        EXPECT_EQ(m_pBlender->GetCurrentGenerationCount(), 1);
        m_doc.OnSimulationReset();
        EXPECT_EQ(m_pBlender->GetCurrentGenerationCount(), 0); // counted anew in each run
        m_pNext->m_WorkList.clear();
    }
}

// A model saved while a closed container waits out its hold time reopens with it waiting and the
// time already spent: it is handed over at the same sub-step as in the run that went on.
TEST_F(BlenderRun, AModelSavedWhileAClosedContainerWaitsHandsItOverOnTime)
{
    ASSERT_EQ(m_pBlender->AddBox(Container("BC1", 2, true)), 1);
    m_doc.SimulationStep();
    m_doc.SimulationStep(); // elapsed 0.5 of the hold time 1.0
    CQoremuDoc loaded;
    std::string strError;
    ASSERT_TRUE(ReadBackModel(m_doc, loaded, strError)) << strError;
    PrepareRun(loaded, 0.25, 0.25);
    auto* pBlender =
        dynamic_cast<CGLOriconSourceBlender*>(loaded.FindElement(m_pBlender->GetName()));
    ASSERT_NE(pBlender, nullptr);
    auto* pNext = AddTo<CRoomElement>(loaded, "ROOM_", 3.0f); // a test element is not stored
    pBlender->SetNextDevice(pNext);
    ASSERT_NE(pBlender->GetHeldContainer(), nullptr);
    EXPECT_EQ(pBlender->GetReady(), 1);
    EXPECT_EQ(CGLBoxOfCarton::SumCartonQuantities(pBlender->GetHeldContainer()->m_WorkList2), 2);
    std::vector<std::size_t> aRun, aReopened;
    for (int i = 0; i < 3; ++i)
    {
        m_doc.SimulationStep();
        loaded.SimulationStep();
        aRun.push_back(m_pNext->m_WorkList.size());
        aReopened.push_back(pNext->m_WorkList.size());
    }
    EXPECT_EQ(aRun, (std::vector<std::size_t>{0, 0, 1}));
    EXPECT_EQ(aReopened, aRun);
    loaded.CloseDocument();
}

// On a line, a conveyor brings the containers of one batch in and the blender hands its merged
// container to the conveyor after it: the arriving ones leave the model, the merged one rides on
// with their pieces and nothing is left on the way in.
TEST(CGLOriconSourceBlender, ALineOfConveyorsCarriesTheBatchInAndTheMergedContainerOn)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    PrepareRun(doc, 0.1, 0.1);
    auto conveyorAt = [&doc](float x)
    {
        std::string strName;
        const int nId = doc.NewElementName("STRAIGHT_CONVEYER_", strName);
        auto* p = new CGLConveyer(x, 0.0f, 0.0f, strName, nId, &doc);
        p->SetSpeed(0.5f);
        doc.AddElement(p, true);
        return p;
    };
    CGLConveyer* pIn = conveyorAt(0.0f);
    auto* pBlender = AddTo<CGLOriconSourceBlender>(doc, "ORICON_SOURCE_BLENDER_", 2.0f);
    CGLConveyer* pOut = conveyorAt(3.0f);
    ConnectElementsSimple(pIn, pBlender, 0, 0);
    ConnectElementsSimple(pBlender, pOut, 0, 0);
    std::vector<std::string> names;
    for (auto [nPieces, bLast] : {std::pair{5, false}, {7, false}, {3, true}})
    {
        CGLOricon* pContainer = ContainerIn(doc, "BC1", nPieces, bLast);
        names.push_back(pContainer->GetName());
        for (int i = 0; i < 20 && pIn->AddBox(pContainer) == 0; ++i)
            doc.SimulationStep();
        for (int i = 0; i < 15; ++i)
            doc.SimulationStep();
    }
    for (int i = 0; i < 100; ++i)
        doc.SimulationStep();
    for (const std::string& strName : names)
        EXPECT_EQ(doc.FindElement(strName), nullptr) << strName;
    EXPECT_EQ(pIn->GetWorkCount(), 0);
    ASSERT_EQ(pOut->GetWorkCount(), 1);
    CGLElement* pNew = pOut->m_WorkList.front();
    EXPECT_EQ(pNew->GetBarCode(), "BC1");
    EXPECT_EQ(CGLBoxOfCarton::SumCartonQuantities(pNew->m_WorkList2), 15);
    EXPECT_EQ(pNew->GetParentDevice(), pOut);
    EXPECT_EQ(pBlender->GetCurrentGenerationCount(), 1);
    EXPECT_EQ(messages.GetCount(), 0u);
}
