// The stock pallet manager on a builder model: its data file, the pallets it builds and how it
// fills each kind of linked device, its commands and its location answers.
#include "control/GLOrderScheduler.h"
#include "data/DataRecords.h"
#include "data/OrderRecords.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/loads/Box.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/Oricon.h"
#include "devices/loads/Pallet.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PalletOfBara.h"
#include "devices/storage/GLDandumiStock.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "devices/storage/GLStockPalletManager.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "document/UndoCommands.h"
#include "document/UndoManager.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "kernel/Message.h"
#include "kernel/MessageParam.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/devices/loads/LoadsTestUtil.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/NameLists.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPartner.h"
#include "workers/GLInstructionListMan.h"
#include "workers/LocationRouteMaker.h"
#include "workers/walking/GotoAction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{
// A shell that answers the save dialog with a path (none: cancelled) and counts the steps of the
// progress windows it opens.
class CRouteShell : public CDocumentShell
{
public:
    class CCountingProgress : public CProgressWindow
    {
    public:
        explicit CCountingProgress(CRouteShell& shell) : m_shell(shell) {}
        void Step(int nSteps) override { m_shell.m_nSteps += nSteps; }

    private:
        CRouteShell& m_shell;
    };

    void OpenEnvironmentSheet(CQoremuDoc&, const CEnvironmentSettings&) override {}
    bool ChooseUnits(int&, int&, int&) override { return false; }
    bool EditMaxSubStep(double&) override { return false; }
    bool EditStartDate(CDateTime&) override { return false; }
    bool ChooseSaveFile(const std::string&, const std::string& strName, const std::string&,
                        std::string& strPath) override
    {
        m_strProposed = strName;
        strPath = m_strPath;
        return !m_strPath.empty();
    }
    std::unique_ptr<CProgressWindow> OpenProgress(const std::string& strTitle,
                                                  const std::string& strText, int nRange) override
    {
        m_strTitle = strTitle;
        m_strText = strText;
        m_nRange = nRange;
        return std::make_unique<CCountingProgress>(*this);
    }
    void OpenLightDialog(CQoremuDoc&) override {}
    void ApplyLightToActiveView(const SLightRecord&) override {}
    void OpenHomePage() override {}
    void OpenJobManagerConnections(CQoremuDoc& /*doc*/) override {}
    bool SendProgressMessage(const std::string&, const std::string&, const std::string&,
                             int) override
    {
        return false;
    }
    bool SendEndMessage(CQoremuDoc&, const std::string&, const std::string&,
                        const std::string&) override
    {
        return false;
    }

    std::string m_strPath, m_strProposed, m_strTitle, m_strText;
    int m_nRange = 0, m_nSteps = 0;
};

// A document that keeps the event trace texts.
class CTraceDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Traces.push_back(strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    bool Traced(const std::string& str) const
    {
        for (const std::string& s : m_Traces)
            if (s.find(str) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> m_Traces;
};

// What a container holds (a pallet keeps its loads in one of its two lists).
CElementList& Units(CGLElement* p)
{
    return !p->GetWorkList2().empty() ? p->GetWorkList2() : p->GetWorkList();
}

// A 16-field stock line.
std::string StockLine(const std::string& strLocation, const std::string& strPallet, int nQuantity)
{
    return strLocation + "," + strPallet + ",1,A,B,C,D,E,F," + std::to_string(nQuantity) +
           ",,,,0,0,0";
}

// A 25-field crane line: outer L/W/H 0.3/0.2/0.1, pieces per outer, outer kind, inner sizes,
// pieces per inner, inner kind, loose kind, outer count, quantity.
std::string CraneLine(const std::string& strLocation, const std::string& strPallet, int nPerOuter,
                      int nOuterKind, const std::string& strInnerSizes, int nPerInner,
                      int nInnerKind, int nLooseKind, int nOuters, int nQuantity)
{
    return strLocation + "," + strPallet + ",1,P,Q,R,S,T,U,0.3,0.2,0.1," +
           std::to_string(nPerOuter) + "," + std::to_string(nOuterKind) + "," + strInnerSizes +
           "," + std::to_string(nPerInner) + "," + std::to_string(nInnerKind) + "," +
           std::to_string(nLooseKind) + "," + std::to_string(nOuters) + "," +
           std::to_string(nQuantity) + ",,,";
}

class StockPalletManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BuildInventoryModel(m_doc);
        m_pManager = dynamic_cast<CGLStockPalletManager*>(m_doc.FindElement("STOCK_PALLET_MGR"));
        m_pStock = dynamic_cast<CGLStock*>(m_doc.FindElement("RACKS_A1"));
        for (CGLElement* p : m_doc.GetElements())
        {
            if (auto* pCrane = dynamic_cast<CGLCrane*>(p))
                m_pCrane = pCrane;
            if (auto* pStation = dynamic_cast<CGLKarioki*>(p))
                m_pStation = pStation;
        }
        ASSERT_NE(m_pManager, nullptr);
        ASSERT_NE(m_pStock, nullptr);
        ASSERT_NE(m_pCrane, nullptr);
        ASSERT_NE(m_pStation, nullptr);
        m_strFolder = qpath::CreateTempFolder("inventory");
        ASSERT_FALSE(m_strFolder.empty());
    }
    void TearDown() override { std::filesystem::remove_all(m_strFolder); }

    // Writes the lines (UTF-8 in the test) as a CP932 data file.
    std::string WriteFile(const std::vector<std::string>& lines, const char* pszName = "stock.dat")
    {
        std::string strText;
        for (const std::string& s : lines)
            strText += s + "\r\n";
        std::string strBytes;
        Utf8ToCp932(strText, strBytes);
        const std::string strPath = m_strFolder + "/" + pszName;
        std::ofstream(strPath, std::ios::binary) << strBytes;
        return strPath;
    }
    std::vector<CGLElement*> StockLoads()
    {
        std::vector<CGLElement*> v;
        for (CGLElement* pRack : m_pStock->GetWorkList())
            for (CGLElement* p : pRack->GetWorkList())
                v.push_back(p);
        return v;
    }
    std::size_t CraneLoads(int nSide)
    {
        return (nSide == 1 ? m_pCrane->GetWorkList() : m_pCrane->GetWorkList2()).size();
    }

    CTraceDoc m_doc;
    CScopedMessageRecorder m_messages;
    CGLStockPalletManager* m_pManager = nullptr;
    CGLStock* m_pStock = nullptr;
    CGLCrane* m_pCrane = nullptr;
    CGLKarioki* m_pStation = nullptr;
    std::string m_strFolder;
};
} // namespace

TEST_F(StockPalletManagerTest, ReadingSkipsCommentsCutsNotesAndStopsAtAWrongFieldCount)
{
    struct
    {
        std::vector<std::string> lines;
        bool bOk;
        std::size_t nRecords;
    } cases[] = {
        {{"// a note", "   // indented note", StockLine("A1-01-01-01", "P1", 5)}, true, 1},
        {{StockLine("A1-01-01-01", "P1", 5) + "//,more,fields"}, true, 1},
        {{StockLine("A1-01-01-01", "P1", 5), "a,b // note", StockLine("A1-01-01-02", "P2", 5)},
         false,
         1},
        {{StockLine("A1-01-01-01", "P1", 5), "", StockLine("A1-01-01-02", "P2", 5)}, false, 1},
        {{"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"}, false, 0},
        {{CraneLine("B1-01-01-01", "C1", 4, 2, "0,0,0", 0, 0, 0, 1, 4)}, true, 1},
    };
    for (const auto& c : cases)
    {
        m_messages.Clear();
        m_pManager->SetDataFileName(WriteFile(c.lines));
        EXPECT_EQ(m_pManager->LoadRecords(), c.bOk) << c.lines[0];
        EXPECT_EQ(m_pManager->GetRecords().size(), c.nRecords) << c.lines[0];
        EXPECT_EQ(m_messages.Contains(LoadResourceString(509)), !c.bOk) << c.lines[0];
    }
}

// The column count of a line chooses its record: 13, 14 or 16 columns a stock record, 25, 26 or
// 28 a crane record, which is a kind of stock record.
TEST_F(StockPalletManagerTest, TheColumnCountOfALineChoosesTheClassOfItsRecord)
{
    struct
    {
        std::size_t nColumns;
        const char* pszClass;
    } const cases[] = {
        {13, "CGLStockPalletInfo"}, {14, "CGLStockPalletInfo"}, {16, "CGLStockPalletInfo"},
        {25, "CGLCranePalletInfo"}, {26, "CGLCranePalletInfo"}, {28, "CGLCranePalletInfo"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nColumns);
        std::string strLine = "A1-01-01-01";
        for (std::size_t i = 1; i < c.nColumns; ++i)
            strLine += ",1";
        m_pManager->SetDataFileName(WriteFile({strLine}));
        ASSERT_TRUE(m_pManager->LoadRecords());
        ASSERT_EQ(m_pManager->GetRecords().size(), 1u);
        const CGLStockPalletInfo& record = *m_pManager->GetRecords()[0];
        EXPECT_STREQ(record.GetRuntimeClass()->m_lpszClassName, c.pszClass);
        EXPECT_TRUE(record.IsKindOf(RUNTIME_CLASS(CGLStockPalletInfo)));
        EXPECT_EQ(record.IsKindOf(RUNTIME_CLASS(CGLCranePalletInfo)), c.nColumns > 16);
    }
}

TEST_F(StockPalletManagerTest, AStockLineBecomesAPalletOfLooseGoodsWithOneCarton)
{
    m_pManager->SetDataFile("DataFile", WriteFile({"A1-01-02-02, P0001, 1, A, B, C, D, E, F, 10, "
                                                   ", , , 0, 0, 0"}));
    ASSERT_EQ(m_pManager->GetRecords().size(), 1u);
    const CGLStockPalletInfo& record = *m_pManager->GetRecords()[0];
    EXPECT_EQ(record.GetAreaCode(), "A1");
    EXPECT_EQ(record.GetBank(), 1);
    EXPECT_EQ(record.GetPalletID(), "P0001");
    EXPECT_EQ(record.GetProductCode(), "ABCDEF");
    const std::vector<CGLElement*> loads = StockLoads();
    ASSERT_EQ(loads.size(), 1u);
    auto* pPallet = dynamic_cast<CGLPalletOfBara*>(loads[0]);
    ASSERT_NE(pPallet, nullptr); // kind "1" is forced to loose goods in a stock
    EXPECT_EQ(pPallet->m_strBarCode, "P0001");
    EXPECT_EQ(pPallet->GetBay(), 2);
    EXPECT_EQ(pPallet->GetLevel(), 2);
    EXPECT_TRUE(m_doc.IsInElementList(pPallet));
    ASSERT_EQ(Units(pPallet).size(), 1u);
    CGLElement* pChild = Units(pPallet).front();
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pChild);
    ASSERT_NE(pCarton, nullptr);
    EXPECT_EQ(pCarton->GetQuantity(), 10);
    EXPECT_EQ(pCarton->GetProductCode(), "ABCDEF");
    EXPECT_FLOAT_EQ(pCarton->GetLength(), 0.2f * pPallet->GetLength());
    EXPECT_FLOAT_EQ(pCarton->GetHeight(), 0.2f * pPallet->GetHeight());
}

// The shorter stock lines carry the quantity in the same column; the missing columns read as 0.
TEST_F(StockPalletManagerTest, ShortStockLinesPlaceTheirQuantity)
{
    for (const char* pszLine :
         {"A1-01-02-02,S1,2,A,B,C,D,E,F,5,,,", "A1-01-02-02,S1,2,A,B,C,D,E,F,5,,,,7"})
    {
        SCOPED_TRACE(pszLine);
        m_pManager->SetDataFile("DataFile", WriteFile({pszLine}));
        ASSERT_EQ(m_pManager->GetRecords().size(), 1u);
        const std::vector<CGLElement*> loads = StockLoads();
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0]->m_strBarCode, "S1");
        ASSERT_EQ(Units(loads[0]).size(), 1u);
        auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(Units(loads[0]).front());
        ASSERT_NE(pCarton, nullptr);
        EXPECT_EQ(pCarton->GetQuantity(), 5);
        EXPECT_EQ(pCarton->GetProductCode(), "ABCDEF");
    }
}

// In virtual-stock mode each stored line opens the cell's record of its product: capacity,
// the quantity present (no more than the cell's pallets hold of it), the reorder point, not
// requested.
TEST_F(StockPalletManagerTest, VirtualStockRecordsTakeThePresentQuantityAtMostWhatIsHeld)
{
    m_pManager->SetSwitches(0, 0, 2);
    const struct
    {
        int nMode;
        std::string strLine;
        std::string strProduct;
        std::vector<int> record;
    } lines[] = {
        {0, "A1-01-02-02,S1,1,A,B,C,D,E,F,10,,,,3,8,20", "ABCDEF", {20, 8, 3, 0}},
        {0, "A1-01-02-02,S1,1,A,B,C,D,E,F,10,,,,3,12,20", "ABCDEF", {20, 10, 3, 0}},
        // An unlimited carton: the cell cannot tell what it holds, the line's quantity stands.
        {0, "A1-01-02-02,S1,1,A,B,C,D,E,F,-1,,,,3,12,20", "ABCDEF", {20, 12, 3, 0}},
        // Boxes hold no pieces of the product: the record counts none present.
        {1,
         CraneLine("A1-01-02-02", "K1", 4, 1, "0,0,0", 0, 0, 0, 2, 8) + ",3,8,20",
         "PQRSTU",
         {20, 0, 3, 0}},
    };
    for (const auto& c : lines)
    {
        m_doc.SetLoadElementMode(c.nMode);
        m_pManager->SetDataFile("DataFile", WriteFile({c.strLine}));
        ASSERT_TRUE(m_pStock->IsVirtualStockMode());
        int a = -1, b = -1, r = -1, d = -1;
        ASSERT_TRUE(m_pStock->GetVirtualStockInfo(1, 2, 2, c.strProduct, &a, &b, &r, &d))
            << c.strLine;
        EXPECT_EQ(std::vector<int>({a, b, r, d}), c.record) << c.strLine;
    }
    m_doc.SetLoadElementMode(0);
}

// A line whose cell the stock has not (bay 3 of two) leaves nothing of its pallet in the model,
// with or without load-element mode (there, after the step); the lines after it are stored.
TEST_F(StockPalletManagerTest, APalletItsStockRefusesLeavesTheModelAndTheFillGoesOn)
{
    for (const int nMode : {0, 1})
    {
        SCOPED_TRACE(nMode);
        m_doc.SetLoadElementMode(nMode);
        m_pManager->SetDataFile("DataFile", WriteFile({StockLine("A1-01-01-01", "G1", 3),
                                                       StockLine("A1-01-03-01", "NO", 4),
                                                       StockLine("A1-01-02-01", "G2", 5)}));
        m_doc.DrainRemovalQueue();
        std::vector<std::string> stored;
        for (CGLElement* p : StockLoads())
            stored.push_back(p->m_strBarCode);
        std::sort(stored.begin(), stored.end());
        EXPECT_EQ(stored, (std::vector<std::string>{"G1", "G2"}));
        int nCartons = 0;
        for (CGLElement* p : m_doc.GetElements())
        {
            EXPECT_NE(p->m_strBarCode, "NO") << p->GetName();
            nCartons += dynamic_cast<CGLBoxOfCarton*>(p) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(nCartons, 2);
    }
    m_doc.SetLoadElementMode(0);
}

TEST_F(StockPalletManagerTest, SettingTheFileAgainEmptiesAndRefills)
{
    const std::string strPath =
        WriteFile({StockLine("A1-01-01-01", "P1", 3), StockLine("A10101-02", "P2", 4),
                   StockLine("A1-02-02-01", "P3", 5)});
    // Through the element's data-file setter, as any caller holding an element reaches it.
    CGLElement& element = *m_pManager;
    element.GetDataFileName("DataFile", strPath);
    EXPECT_EQ(m_pManager->GetDataFileName(), strPath);
    const std::size_t nElements = m_doc.GetElementCount();
    EXPECT_EQ(StockLoads().size(), 3u);
    element.GetDataFileName("DataFile", strPath);
    EXPECT_EQ(StockLoads().size(), 3u);
    EXPECT_EQ(m_doc.GetElementCount(), nElements);
    element.GetDataFileName("Other", "*.dat"); // another key does nothing
    EXPECT_EQ(StockLoads().size(), 3u);
    element.GetDataFileName("datafile", "*.dat"); // the key is compared case-sensitively
    EXPECT_EQ(StockLoads().size(), 3u);
    // "*.dat" reads nothing; AreaKubun 0 still empties the devices.
    element.GetDataFileName("DataFile", "*.dat");
    EXPECT_EQ(StockLoads().size(), 0u);
}

// Filling a stock anew rebuilds its racks' cells; each cell keeps its rack's empty-cell colour
// (the colour its cell markers show), not black.
TEST_F(StockPalletManagerTest, RefilledRacksKeepTheirCellColour)
{
    for (CGLElement* p : m_pStock->GetWorkList())
        if (auto* pRack = dynamic_cast<CGLRack*>(p))
        {
            pRack->SetColor3(0.0f, 1.0f, 0.0f);
            pRack->SetAllCellColors(0.0f, 1.0f, 0.0f);
        }
    m_pManager->SetDataFile("DataFile", WriteFile({StockLine("A1-01-01-01", "P1", 3)}));
    EXPECT_EQ(StockLoads().size(), 1u);
    int nRacks = 0;
    for (CGLElement* p : m_pStock->GetWorkList())
        if (auto* pRack = dynamic_cast<CGLRack*>(p))
        {
            ++nRacks;
            const float* c = pRack->GetCellColor(0);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(std::make_tuple(c[0], c[1], c[2]), std::make_tuple(0.0f, 1.0f, 0.0f))
                << pRack->GetName();
        }
    EXPECT_GT(nRacks, 0);
}

// Refilling a device empties it: the history drops the steps of the pallets it held, and keeps
// the device's own (a move of the device stays undoable).
TEST_F(StockPalletManagerTest, RefillingKeepsTheDevicesOwnStepsAndDropsThoseOfItsPallets)
{
    struct
    {
        CGLElement* pDevice;
        std::string strLine;
    } cases[] = {
        {m_pStock, StockLine("A1-01-01-01", "P1", 3)},
        {m_pCrane, CraneLine("B1-01-01-01", "C1", 4, 2, "0,0,0", 0, 0, 0, 1, 4)},
        {m_pStation, CraneLine("C1-01-01-01", "R1", 4, 2, "0,0,0", 0, 0, 0, 1, 4)},
    };
    const auto loadOf = [this](CGLElement* pDevice) -> CGLElement*
    {
        if (pDevice == m_pStock)
            return StockLoads().empty() ? nullptr : StockLoads().front();
        return pDevice->GetWorkList().empty() ? nullptr : pDevice->GetWorkList().front();
    };
    const auto commandsOf = [this](CGLElement* p, int nKind)
    {
        int n = 0;
        for (CUndoElements* pStep : m_doc.GetUndoManager()->GetUndoList())
            for (CUndoCommand* pCommand : pStep->GetCommands())
                n += pCommand->GetElement() == p && pCommand->GetKind() == nKind ? 1 : 0;
        return n;
    };
    for (const auto& c : cases)
    {
        const std::string strName = c.pDevice->GetName();
        m_doc.GetUndoManager()->Clear();
        const std::string strPath = WriteFile({c.strLine});
        m_pManager->SetDataFile("DataFile", strPath);
        CGLElement* pPallet = loadOf(c.pDevice);
        ASSERT_NE(pPallet, nullptr) << strName;
        const float fX = c.pDevice->GetPositionX();
        m_doc.RecordMove(c.pDevice);
        c.pDevice->SetPositionX(fX + 2.0f);
        m_doc.BeginUndoGroup();
        m_doc.RecordUndoCommand(pPallet, UNDO_CONNECT);
        m_doc.CommitUndoGroup();
        ASSERT_EQ(commandsOf(pPallet, UNDO_CONNECT), 1) << strName;

        m_pManager->SetDataFile("DataFile", strPath);
        ASSERT_NE(loadOf(c.pDevice), nullptr) << strName;
        EXPECT_EQ(commandsOf(c.pDevice, UNDO_MOVE), 1) << strName;
        for (CUndoElements* pStep : m_doc.GetUndoManager()->GetUndoList())
            for (CUndoCommand* pCommand : pStep->GetCommands())
                EXPECT_NE(pCommand->GetKind(), UNDO_CONNECT) << strName;
        // The device's move is the one step left: the refill records none.
        ASSERT_EQ(m_doc.GetUndoManager()->GetUndoList().size(), 1u) << strName;
        EXPECT_TRUE(m_doc.Undo());
        EXPECT_FLOAT_EQ(c.pDevice->GetPositionX(), fX) << strName;
    }
}

// A crane refilled from its data file, and the step before undone: the rack keeps the pallets
// of the refill, one in each cell, and the cleared ones stay gone (given back, they stood in the
// cells the new ones took). A two-carriage crane's four banks alike.
TEST_F(StockPalletManagerTest, UndoAfterARefillLeavesEachCraneCellWithItsNewPalletOnly)
{
    CModelBuilder b(m_doc);
    auto* pMulti = static_cast<CGLMultiCrane*>(b.Create("CGLMultiCrane", "MULTI_CRANE_", 0, 8));
    pMulti->SetJobArea("M1");
    pMulti->SetDoubleRack(1);
    m_pManager->AddConnection(ControlConnectName(1), pMulti);
    const std::string strPath =
        WriteFile({CraneLine("B1-01-01-01", "C1", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
                   CraneLine("B1-02-03-02", "C2", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
                   CraneLine("M1-01-02-01", "M1", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
                   CraneLine("M1-03-02-01", "M3", 4, 2, "0,0,0", 0, 0, 0, 1, 4)});
    m_pManager->SetDataFile("DataFile", strPath);
    m_doc.GetUndoManager()->Clear();
    const float fX = m_pCrane->GetPositionX();
    m_doc.RecordMove(m_pCrane);
    m_pCrane->SetPositionX(fX + 2.0f);

    m_pManager->SetDataFile("DataFile", strPath);
    const std::size_t nElements = m_doc.GetElementCount();
    struct SCell
    {
        CGLCrane* pCrane;
        int nBank, nBay, nLevel;
    };
    const SCell cells[] = {
        {m_pCrane, 1, 1, 1}, {m_pCrane, 2, 3, 2}, {pMulti, 1, 2, 1}, {pMulti, 3, 2, 1}};
    std::vector<CGLElement*> refilled;
    for (const SCell& c : cells)
        refilled.push_back(c.pCrane->GetCell(c.nBank, c.nBay, c.nLevel));
    ASSERT_TRUE(m_doc.Undo());
    EXPECT_FLOAT_EQ(m_pCrane->GetPositionX(), fX);
    EXPECT_EQ(m_doc.GetElementCount(), nElements);
    EXPECT_EQ(m_pCrane->GetWorkCount(), 2);
    EXPECT_EQ(pMulti->GetWorkCount(), 2);
    for (std::size_t i = 0; i < std::size(cells); ++i)
    {
        const SCell& c = cells[i];
        SCOPED_TRACE(::testing::Message() << c.pCrane->GetName() << " " << c.nBank);
        ASSERT_NE(refilled[i], nullptr);
        EXPECT_EQ(c.pCrane->GetCell(c.nBank, c.nBay, c.nLevel), refilled[i]);
        EXPECT_TRUE(m_doc.IsInElementList(refilled[i]));
    }
    EXPECT_FALSE(m_doc.CanUndo());
}

TEST_F(StockPalletManagerTest, AreaKubunOneLoadsTheFirstAreaOnlyAndNeedsALine)
{
    m_pManager->SetDataFile("DataFile",
                            WriteFile({CraneLine("B1-01-01-01", "C1", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
                                       StockLine("A1-01-01-01", "P1", 3)}));
    ASSERT_EQ(CraneLoads(1), 1u);
    ASSERT_EQ(StockLoads().size(), 1u);
    m_pManager->SetAreaKubun(1);
    m_pManager->SetDataFileName("*.dat");
    EXPECT_FALSE(m_pManager->ReloadDataFile()); // no line: false, nothing touched
    EXPECT_EQ(StockLoads().size(), 1u);
    m_pManager->SetDataFile(
        "DataFile", WriteFile({StockLine("A1-02-01-01", "P7", 3),
                               CraneLine("B1-02-01-01", "C2", 4, 2, "0,0,0", 0, 0, 0, 1, 4)},
                              "second.dat"));
    ASSERT_EQ(StockLoads().size(), 1u);
    EXPECT_EQ(StockLoads()[0]->m_strBarCode, "P7");
    EXPECT_EQ(CraneLoads(1), 1u); // the crane's area was not loaded
    EXPECT_EQ(CraneLoads(2), 0u);
}

TEST_F(StockPalletManagerTest, CraneLinesBuildTheirUnits)
{
    struct
    {
        std::string strLine;
        std::vector<int> pieces; // per unit on the pallet
        bool bMismatch;
    } cases[] = {
        {CraneLine("B1-01-01-01", "K2", 4, 2, "0,0,0", 0, 0, 0, 5, 10), {10}, false},
        {CraneLine("B1-01-01-01", "K1", 4, 2, "0,0,0", 0, 0, 0, 1, 10), {10}, false},
        {CraneLine("B1-01-01-01", "B3", 4, 4, "0,0,0", 0, 0, 2, 3, 10), {4, 4, 2}, false},
        {CraneLine("B1-01-01-01", "B4", 4, 4, "0,0,0", 0, 0, 2, 4, 10), {4, 4, 2}, true},
    };
    for (const auto& c : cases)
    {
        m_doc.m_Traces.clear();
        m_pManager->SetDataFile("DataFile", WriteFile({c.strLine}));
        ASSERT_EQ(CraneLoads(1), 1u) << c.strLine;
        CGLElement* pPallet = m_pCrane->GetWorkList().front();
        EXPECT_EQ(pPallet->m_strBarCode, c.strLine.substr(12, 2));
        std::vector<int> pieces;
        for (CGLElement* pUnit : Units(pPallet))
        {
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pUnit))
            {
                pieces.push_back(pCarton->GetQuantity());
                continue;
            }
            // An outer pallet holding one loose carton of its pieces.
            ASSERT_EQ(Units(pUnit).size(), 1u);
            auto* pLoose = dynamic_cast<CGLBoxOfCarton*>(Units(pUnit).front());
            ASSERT_NE(pLoose, nullptr);
            EXPECT_EQ(pLoose->GetPackUnit(), "BARA");
            pieces.push_back(pLoose->GetQuantity());
        }
        EXPECT_EQ(pieces, c.pieces) << c.strLine;
        EXPECT_EQ(m_doc.Traced("積載数とケース数、入り数が一致していません"), c.bMismatch);
    }
}

// A crane line whose unit kinds or counts make no sense is traced and its pallet is still
// stored, with the units built before the fault.
TEST_F(StockPalletManagerTest, ABadUnitOfACraneLineIsTracedAndItsPalletStillStored)
{
    struct
    {
        std::string strLine;
        const char* pszTrace;
        std::size_t nUnits; // on the pallet
    } cases[] = {
        // An inner kind with no pieces per inner unit builds nothing.
        {CraneLine("B1-01-01-01", "N1", 4, 1, "0,0,0", 0, 1, 1, 2, 8), "インナー入り数が不正です",
         0},
        {CraneLine("B1-01-01-01", "N2", 4, 5, "0,0,0", 0, 0, 1, 2, 8), "アウター種別不正", 0},
        // The outer box is made before its inner unit fails, and it stays.
        {CraneLine("B1-01-01-01", "N3", 4, 1, "0.1,0.1,0.1", 2, 4, 1, 2, 8), "インナー種別不正", 1},
        {CraneLine("B1-01-01-01", "N4", 4, 1, "0,0,0", 0, -1, 1, 2, 8), "インナー種別不正", 1},
        {CraneLine("B1-01-01-01", "N5", 4, 1, "0,0,0", 0, 0, 3, 2, 8), "バラ種別不正", 1},
    };
    for (const auto& c : cases)
    {
        m_doc.m_Traces.clear();
        m_pManager->SetDataFile("DataFile", WriteFile({c.strLine}));
        EXPECT_TRUE(m_doc.Traced(c.pszTrace)) << c.strLine;
        ASSERT_EQ(CraneLoads(1), 1u) << c.strLine;
        CGLElement* pPallet = m_pCrane->GetWorkList().front();
        EXPECT_EQ(pPallet->m_strBarCode, c.strLine.substr(12, 2));
        ASSERT_EQ(Units(pPallet).size(), c.nUnits) << c.strLine;
        for (CGLElement* pUnit : Units(pPallet))
            EXPECT_TRUE(Units(pUnit).empty()) << c.strLine;
    }
}

// Folding containers of a crane line, outer and inner, carry the line's location text and the
// state "1".
TEST_F(StockPalletManagerTest, FoldingContainersOfACraneLineCarryTheLocationText)
{
    m_pManager->SetDataFile("DataFile", WriteFile({CraneLine("B1-01-01-01", "C3", 4, 3,
                                                             "0.1,0.1,0.1", 2, 3, 2, 1, 4)}));
    ASSERT_EQ(CraneLoads(1), 1u);
    const std::vector<CGLElement*> outers = Units(m_pCrane->GetWorkList().front());
    ASSERT_EQ(outers.size(), 1u);
    std::vector<CGLElement*> containers = {outers.front()};
    for (CGLElement* p : Units(outers.front()))
        containers.push_back(p);
    ASSERT_EQ(containers.size(), 3u);
    for (CGLElement* p : containers)
    {
        auto* pContainer = dynamic_cast<CGLOricon*>(p);
        ASSERT_NE(pContainer, nullptr);
        EXPECT_EQ(pContainer->GetLocationCode(), "B1010101"); // the code without its dashes
        EXPECT_EQ(pContainer->GetHandlingCode(), "1");
    }
}

// A crane line of thousands of boxes puts every one on the pallet, each in its own place of the
// grid; a line asking for more units than a pallet may get keeps the bound and says so.
TEST_F(StockPalletManagerTest, ACraneLineOfManyBoxesPlacesEachUpToTheBound)
{
    struct
    {
        int nOuters;
        std::size_t nPlaced;
        bool bBounded;
    } cases[] = {{10000, 10000, false}, {10001, 10000, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nOuters);
        m_doc.m_Traces.clear();
        m_pManager->SetDataFile("DataFile", WriteFile({CraneLine("B1-01-01-01", "K1", 1, 1, "0,0,0",
                                                                 0, 0, 0, c.nOuters, c.nOuters)}));
        ASSERT_EQ(CraneLoads(1), 1u);
        const CElementList& boxes = Units(m_pCrane->GetWorkList().front());
        ASSERT_EQ(boxes.size(), c.nPlaced);
        // Three boxes of 0.3 fill a row along the pallet: the fourth begins the row beside it.
        EXPECT_EQ(boxes[0]->GetPositionX(), boxes[3]->GetPositionX());
        EXPECT_NE(boxes[0]->GetPositionY(), boxes[3]->GetPositionY());
        EXPECT_GT(boxes.back()->GetPositionZ(), boxes.front()->GetPositionZ());
        EXPECT_EQ(m_doc.Traced("More than 10000 units on one pallet: K1"), c.bBounded);
    }
}

// The document's load-element mode: a crane line in a stock keeps its pallet kind and units, a
// stock line's pallet takes the cell's size when asked to; off, both are loose-goods pallets of
// one carton at their own size.
TEST_F(StockPalletManagerTest, LoadElementModeKeepsCraneUnitsAndFitsStockPallets)
{
    struct
    {
        int nMode;
        std::string strLine;
        bool bLooseGoods;
        std::vector<int> pieces;
        bool bFitted;
    } cases[] = {
        {0, CraneLine("A1-01-01-02", "K3", 4, 4, "0,0,0", 0, 0, 2, 3, 10), true, {10}, false},
        {1, CraneLine("A1-01-01-02", "K3", 4, 4, "0,0,0", 0, 0, 2, 3, 10), false, {4, 4, 2}, false},
        {0, StockLine("A1-01-01-02", "S1", 6), true, {6}, false},
        {1, StockLine("A1-01-01-02", "S1", 6), true, {6}, true},
    };
    m_pManager->SetFitPalletToCell(1);
    for (const auto& c : cases)
    {
        m_doc.SetLoadElementMode(c.nMode);
        m_pManager->SetDataFile("DataFile", WriteFile({c.strLine}));
        // The fill names the stock's location prefix; the cell answers under it.
        float fLength = 0.0f, fWidth = 0.0f, fHeight = 0.0f;
        ASSERT_TRUE(m_pStock->GetCellSize("A1", 1, 1, 2, fLength, fWidth, fHeight));
        const std::vector<CGLElement*> loads = StockLoads();
        ASSERT_EQ(loads.size(), 1u) << c.nMode << " " << c.strLine;
        CGLElement* pPallet = loads[0];
        EXPECT_TRUE(m_doc.IsInElementList(pPallet));
        EXPECT_EQ(dynamic_cast<CGLPalletOfBara*>(pPallet) != nullptr, c.bLooseGoods) << c.nMode;
        std::vector<int> pieces;
        for (CGLElement* pUnit : Units(pPallet))
        {
            // A carton, or an outer unit holding one loose carton of its pieces.
            CGLElement* pHeld = Units(pUnit).empty() ? pUnit : Units(pUnit).front();
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pHeld))
                pieces.push_back(pCarton->GetQuantity());
        }
        EXPECT_EQ(pieces, c.pieces) << c.nMode << " " << c.strLine;
        EXPECT_EQ(std::fabs(pPallet->GetLength() - 0.95f * fLength) < 1e-4f, c.bFitted)
            << c.nMode << " " << c.strLine;
    }
    m_doc.SetLoadElementMode(0);
}

// A crane pallet fitted to its cell stays inside it: the cell's depth across the aisle, the bay
// pitch along it, the clear height of its level upright, each less a twentieth.
TEST_F(StockPalletManagerTest, ACranePalletFittedToItsCellStaysInsideIt)
{
    m_pCrane->SetRackCellWidth(1.3f);
    m_pCrane->SetRackCellLength(1.1f);
    m_pCrane->SetRackCellHeight(2.0f);
    m_pCrane->RebuildLevelTable();
    m_pManager->SetFitPalletToCell(1);
    m_pManager->SetDataFile(
        "DataFile", WriteFile({CraneLine("B1-01-02-02", "F1", 4, 2, "0,0,0", 0, 0, 0, 1, 4)}));
    ASSERT_EQ(CraneLoads(1), 1u);
    CGLElement* pPallet = m_pCrane->GetWorkList().front();
    const float fClear = m_pCrane->LevelHeight(2);
    ASSERT_GT(fClear, 1.1f); // a level taller than a bay is wide
    // Turned a quarter round in the crane's frame, whose x runs along the aisle: its footprint
    // there is the bay pitch, across the aisle the cell's depth.
    EXPECT_NEAR(pPallet->GetRotationZ(), 90.0f, 1e-4f);
    EXPECT_NEAR(pPallet->GetLength(), 1.1f * 0.95f, 1e-4f);
    EXPECT_NEAR(pPallet->GetWidth(), 1.3f * 0.95f, 1e-4f);
    EXPECT_FLOAT_EQ(pPallet->GetHeight(), fClear * 0.95f);
}

TEST_F(StockPalletManagerTest, LooseUnitsTakeTheInnerSizesOnlyWhenAllAreSet)
{
    for (const auto& [pszSizes, fLength] :
         {std::pair{"0.05,0.06,0.07", 0.05f}, std::pair{"0.05,0,0.07", 0.3f}})
    {
        m_pManager->SetDataFile(
            "DataFile", WriteFile({CraneLine("B1-01-01-01", "L1", 4, 4, pszSizes, 0, 0, 2, 1, 4)}));
        ASSERT_EQ(CraneLoads(1), 1u);
        ASSERT_EQ(Units(m_pCrane->GetWorkList().front()).size(), 1u);
        CGLElement* pBox = Units(m_pCrane->GetWorkList().front()).front();
        ASSERT_EQ(Units(pBox).size(), 1u);
        EXPECT_FLOAT_EQ(Units(pBox).front()->GetLength(), fLength) << pszSizes;
    }
}

// Every pallet of a data-file line takes the manager's pallet size and its second colour and
// raises the last pallet ID of the linked pallet-ID manager; a stock line's one carton is a fifth
// of the pallet each way, in the fixed unit colour, carrying the manager's own bar code.
TEST_F(StockPalletManagerTest, DataFilePalletsTakeTheManagersSizeAndColourAndRaiseThePalletID)
{
    m_pManager->SetPalletLength(1.2f);
    m_pManager->SetPalletWidth(0.9f);
    m_pManager->SetPalletHeight(0.15f);
    m_pManager->SetColor2(0.1f, 0.2f, 0.3f);
    m_pManager->m_strBarCode = "MGR";
    auto* pIDs = new CGLPalletIDManager;
    pIDs->m_strName = "PALLET_IDS";
    m_doc.AddElement(pIDs, true);
    m_pManager->AddConnection("IDManagerConnect", pIDs);
    pIDs->SetLastPalletID("100");
    m_pManager->SetDataFile(
        "DataFile", WriteFile({StockLine("A1-02-02-01", "150", 7),
                               CraneLine("B1-01-01-01", "170", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
                               StockLine("A1-01-01-01", "120", 2)}));
    EXPECT_EQ(pIDs->GetLastPalletID(), "170");
    ASSERT_EQ(StockLoads().size(), 2u);
    ASSERT_EQ(CraneLoads(1), 1u);
    for (CGLElement* pPallet : {StockLoads()[0], StockLoads()[1], m_pCrane->GetWorkList()[0]})
    {
        SCOPED_TRACE(pPallet->m_strBarCode);
        EXPECT_EQ(std::make_tuple(pPallet->m_fLength, pPallet->m_fWidth, pPallet->m_fHeight),
                  std::make_tuple(1.2f, 0.9f, 0.15f));
        EXPECT_EQ(
            std::make_tuple(pPallet->GetColor1R(), pPallet->GetColor1G(), pPallet->GetColor1B()),
            std::make_tuple(0.1f, 0.2f, 0.3f));
        EXPECT_FLOAT_EQ(pPallet->GetRotationZ(), 90.0f);
    }
    CGLElement* pPallet =
        StockLoads()[0]->m_strBarCode == "150" ? StockLoads()[0] : StockLoads()[1];
    EXPECT_EQ(pPallet->GetForm(), 1); // a pallet of loose goods
    ASSERT_EQ(Units(pPallet).size(), 1u);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(Units(pPallet).front());
    ASSERT_NE(pCarton, nullptr);
    EXPECT_EQ(pCarton->m_strBarCode, "MGR");
    EXPECT_EQ(std::make_tuple(pCarton->GetColor1R(), pCarton->GetColor1G(), pCarton->GetColor1B()),
              std::make_tuple(0.7f, 0.8f, 0.0f));
    float l = 0, w = 0, h = 0;
    for (int nUnit = 0; nUnit < 3; ++nUnit)
    {
        (nUnit == 0   ? pCarton->GetBaraSize(l, w, h)
         : nUnit == 1 ? pCarton->GetInnerSize(l, w, h)
                      : pCarton->GetOuterSize(l, w, h));
        EXPECT_NEAR(l, 0.24f, 1e-6f) << nUnit;
        EXPECT_NEAR(w, 0.18f, 1e-6f) << nUnit;
        EXPECT_NEAR(h, 0.03f, 1e-6f) << nUnit;
    }
    EXPECT_NEAR(pCarton->m_fLength, 0.24f, 1e-6f);
    EXPECT_EQ(pCarton->GetInnersPerOuter(), 1);
    EXPECT_EQ(pCarton->GetInnerPieces(), 1);
    EXPECT_EQ(pCarton->GetHandlingCode(), "1");
    EXPECT_EQ(pCarton->GetPackUnit(), "OUTER");
    EXPECT_EQ(pCarton->GetQuantity(), 7);
    EXPECT_EQ(pCarton->GetLocationCode(), "A1020201");
    EXPECT_EQ(std::make_tuple(pCarton->GetBank(), pCarton->GetBay(), pCarton->GetLevel()),
              std::make_tuple(2, 2, 1));
    // A smaller ID read later leaves the last one.
    m_pManager->SetDataFile("DataFile", WriteFile({StockLine("A1-01-01-01", "90", 2)}, "b.dat"));
    EXPECT_EQ(pIDs->GetLastPalletID(), "170");
}

// The units of a crane line take the manager's outer, inner and loose colours; an inner carton
// holds its share of an outer unit's pieces and knows the case it came in.
TEST_F(StockPalletManagerTest, CraneUnitsTakeTheirLevelsColourAndAnInnerCartonItsCase)
{
    const float aOuter[3] = {1.0f, 0.0f, 0.0f}, aInner[3] = {0.0f, 1.0f, 0.0f},
                aLoose[3] = {0.0f, 0.0f, 1.0f};
    m_pManager->SetUnitColors(aOuter, aInner, aLoose);
    // Bay 1: one outer pallet of 6 pieces holding two inner cartons of 3. Bay 2: the same with
    // folding containers as inner units, each holding one loose box.
    m_pManager->SetDataFile(
        "DataFile",
        WriteFile({CraneLine("B1-01-01-01", "K8", 6, 4, "0.1,0.12,0.05", 3, 2, 0, 1, 6),
                   CraneLine("B1-01-02-01", "K9", 6, 4, "0.1,0.12,0.05", 3, 3, 1, 1, 6)}));
    ASSERT_EQ(CraneLoads(1), 2u);
    const auto colour = [](CGLElement* p)
    { return std::make_tuple(p->GetColor1R(), p->GetColor1G(), p->GetColor1B()); };
    const auto size = [](CGLElement* p)
    { return std::make_tuple(p->m_fLength, p->m_fWidth, p->m_fHeight); };
    for (CGLElement* pPallet : m_pCrane->GetWorkList())
    {
        const bool bCartons = pPallet->m_strBarCode == "K8";
        SCOPED_TRACE(pPallet->m_strBarCode);
        ASSERT_EQ(Units(pPallet).size(), 1u);
        CGLElement* pOuter = Units(pPallet).front();
        ASSERT_NE(dynamic_cast<CGLPallet*>(pOuter), nullptr);
        EXPECT_EQ(pOuter->GetForm(), 2);
        EXPECT_EQ(colour(pOuter), std::make_tuple(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(size(pOuter), std::make_tuple(0.3f, 0.2f, 0.1f));
        EXPECT_EQ(pOuter->m_strBarCode, pPallet->m_strBarCode);
        ASSERT_EQ(Units(pOuter).size(), 2u);
        for (CGLElement* pInner : Units(pOuter))
        {
            EXPECT_EQ(size(pInner), std::make_tuple(0.1f, 0.12f, 0.05f));
            if (!bCartons)
            {
                ASSERT_NE(dynamic_cast<CGLOricon*>(pInner), nullptr);
                ASSERT_EQ(Units(pInner).size(), 1u);
                CGLElement* pLoose = Units(pInner).front();
                ASSERT_NE(dynamic_cast<CGLBox*>(pLoose), nullptr);
                EXPECT_EQ(colour(pLoose), std::make_tuple(0.0f, 0.0f, 1.0f));
                EXPECT_EQ(size(pLoose), std::make_tuple(0.1f, 0.12f, 0.05f)); // the inner size
                continue;
            }
            auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pInner);
            ASSERT_NE(pCarton, nullptr);
            EXPECT_EQ(colour(pCarton), std::make_tuple(0.0f, 1.0f, 0.0f));
            EXPECT_EQ(pCarton->m_strBarCode, "K8");
            EXPECT_EQ(pCarton->GetPackUnit(), "INNER");
            EXPECT_EQ(pCarton->GetQuantity(), 3);
            float l = 0, w = 0, h = 0;
            pCarton->GetOuterSize(l, w, h);
            EXPECT_EQ(std::make_tuple(l, w, h), std::make_tuple(0.3f, 0.2f, 0.1f));
            EXPECT_EQ(pCarton->GetInnersPerOuter(), 2);
            EXPECT_EQ(pCarton->GetInnerPieces(), 3);
            EXPECT_EQ(pCarton->GetHandlingCode(), "1");
            EXPECT_EQ(pCarton->GetProductCode(), "PQRSTU");
            EXPECT_EQ(pCarton->GetLocationCode(), "B1010101");
        }
    }
}

// A crane line keeps its pallet kind: "1" a pallet, any other a pallet of loose goods. Its outer
// boxes carry the line's size, the outer colour and the pallet ID; an outer carton stands for the
// whole line with the line's carton data.
TEST_F(StockPalletManagerTest, ACraneLineKeepsItsPalletKindAndItsOuterUnitsTakeTheLinesValues)
{
    const float aOuter[3] = {1.0f, 0.0f, 0.0f}, aInner[3] = {0.0f, 1.0f, 0.0f},
                aLoose[3] = {0.0f, 0.0f, 1.0f};
    m_pManager->SetUnitColors(aOuter, aInner, aLoose);
    const auto colour = [](CGLElement* p)
    { return std::make_tuple(p->GetColor1R(), p->GetColor1G(), p->GetColor1B()); };
    const auto size = [](CGLElement* p)
    { return std::make_tuple(p->m_fLength, p->m_fWidth, p->m_fHeight); };
    const struct
    {
        const char* pszKind;
        bool bLooseGoods;
    } kinds[] = {{"1", false}, {"2", true}, {"7", true}};
    for (const auto& c : kinds)
    {
        SCOPED_TRACE(c.pszKind);
        std::string strLine = CraneLine("B1-01-01-01", "K1", 4, 1, "0,0,0", 0, 0, 0, 2, 8);
        strLine.replace(strLine.find(",1,P,"), 5, std::string(",") + c.pszKind + ",P,");
        m_pManager->SetDataFile("DataFile", WriteFile({strLine}));
        ASSERT_EQ(CraneLoads(1), 1u);
        CGLElement* pPallet = m_pCrane->GetWorkList().front();
        EXPECT_EQ(dynamic_cast<CGLPalletOfBara*>(pPallet) != nullptr, c.bLooseGoods);
        EXPECT_EQ(dynamic_cast<CGLPallet*>(pPallet) != nullptr, !c.bLooseGoods);
        if (c.bLooseGoods)
        {
            EXPECT_EQ(pPallet->GetForm(), 1);
        }
        ASSERT_EQ(Units(pPallet).size(), 2u);
        for (CGLElement* pBox : Units(pPallet))
        {
            ASSERT_NE(dynamic_cast<CGLBox*>(pBox), nullptr);
            EXPECT_EQ(size(pBox), std::make_tuple(0.3f, 0.2f, 0.1f));
            EXPECT_EQ(colour(pBox), std::make_tuple(1.0f, 0.0f, 0.0f));
            EXPECT_EQ(pBox->m_strBarCode, "K1");
            EXPECT_TRUE(m_doc.IsInElementList(pBox));
        }
    }

    // Three outer units of 4 pieces as a carton: one carton of all 10 pieces.
    m_pManager->SetDataFile(
        "DataFile", WriteFile({CraneLine("B1-01-01-01", "K2", 4, 2, "0,0,0", 0, 0, 0, 3, 10)}));
    ASSERT_EQ(CraneLoads(1), 1u);
    ASSERT_EQ(Units(m_pCrane->GetWorkList().front()).size(), 1u);
    auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(Units(m_pCrane->GetWorkList().front()).front());
    ASSERT_NE(pCarton, nullptr);
    EXPECT_EQ(size(pCarton), std::make_tuple(0.3f, 0.2f, 0.1f));
    EXPECT_EQ(colour(pCarton), std::make_tuple(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(pCarton->m_strBarCode, "K2");
    EXPECT_EQ(pCarton->GetQuantity(), 10);
    EXPECT_EQ(pCarton->GetPackUnit(), "OUTER");
    EXPECT_EQ(pCarton->GetLocationCode(), "B1010101");
    EXPECT_EQ(std::make_tuple(pCarton->GetBank(), pCarton->GetBay(), pCarton->GetLevel()),
              std::make_tuple(1, 1, 1));
    EXPECT_EQ(pCarton->GetProductCode(), "PQRSTU");
    EXPECT_EQ(pCarton->GetHandlingCode(), "1");
    float l = 0, w = 0, h = 0;
    pCarton->GetOuterSize(l, w, h);
    EXPECT_EQ(std::make_tuple(l, w, h), std::make_tuple(0.3f, 0.2f, 0.1f));
    pCarton->GetInnerSize(l, w, h); // no inner kind: the inner unit is the outer unit
    EXPECT_EQ(std::make_tuple(l, w, h), std::make_tuple(0.3f, 0.2f, 0.1f));
    EXPECT_EQ(pCarton->GetInnersPerOuter(), 1);
    EXPECT_EQ(pCarton->GetInnerPieces(), 4);
}

TEST_F(StockPalletManagerTest, CraneBanksOutsideItsRangePassSilently)
{
    m_pCrane->SetFirstBank(3);
    m_pCrane->SetBankCount(2);
    m_pManager->SetDataFile(
        "DataFile", WriteFile({CraneLine("B1-03-01-01", "S1", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
                               CraneLine("B1-04-01-01", "S2", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
                               CraneLine("B1-02-01-01", "S3", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
                               CraneLine("B1-05-01-01", "S4", 4, 2, "0,0,0", 0, 0, 0, 1, 4)}));
    EXPECT_EQ(CraneLoads(1), 1u);
    EXPECT_EQ(CraneLoads(2), 1u);
    EXPECT_FALSE(m_doc.Traced("バンクが不正"));
    m_pCrane->SetBankCount(3);
    m_pManager->ReloadDataFile();
    EXPECT_TRUE(m_doc.Traced("バンクが不正"));
}

TEST_F(StockPalletManagerTest, MultiCraneTakesFourBanksPerCraneNumber)
{
    CModelBuilder b(m_doc);
    auto* pMulti = static_cast<CGLMultiCrane*>(b.Create("CGLMultiCrane", "MULTI_CRANE_", 0, 8));
    pMulti->SetJobArea("M1");
    pMulti->SetDoubleRack(1);
    m_pManager->AddConnection(ControlConnectName(1), pMulti);
    ASSERT_EQ(pMulti->GetCraneNo(), 1);
    // The next crane of the aisle row takes banks 5 to 8.
    auto* pSecond = static_cast<CGLMultiCrane*>(b.Create("CGLMultiCrane", "MULTI_CRANE_", 0, 14));
    pSecond->SetJobArea("M1");
    pSecond->SetDoubleRack(1);
    pSecond->SetCraneNo(2);
    m_pManager->AddConnection(ControlConnectName(1), pSecond);
    std::vector<std::string> lines;
    for (int nBank = 0; nBank <= 5; ++nBank)
        lines.push_back(CraneLine("M1-0" + std::to_string(nBank) + "-01-01",
                                  "M" + std::to_string(nBank), 4, 2, "0,0,0", 0, 0, 0, 1, 4));
    m_pManager->SetDataFile("DataFile", WriteFile(lines));
    EXPECT_TRUE(m_doc.Traced("バンクが不正")); // bank 0
    for (int nSide = 1; nSide <= 4; ++nSide)
    {
        const CElementList& list = pMulti->RackList(nSide);
        ASSERT_EQ(list.size(), 1u) << nSide;
        EXPECT_EQ(list.front()->m_strBarCode, "M" + std::to_string(nSide));
        EXPECT_EQ(list.front()->GetBank(), nSide);
    }
    ASSERT_EQ(pSecond->RackList(1).size(), 1u);
    EXPECT_EQ(pSecond->RackList(1).front()->m_strBarCode, "M5");
    EXPECT_EQ(pSecond->RackList(1).front()->GetBank(), 1);
    for (int nSide = 2; nSide <= 4; ++nSide)
        EXPECT_TRUE(pSecond->RackList(nSide).empty()) << nSide;
}

// Loading every device fills them one after the other in the order they are linked, each from
// the file's lines of its area: the file's own order of the areas plays no part.
TEST_F(StockPalletManagerTest, DevicesAreFilledInTheOrderTheyAreLinked)
{
    CModelBuilder b(m_doc);
    auto* pMulti = static_cast<CGLMultiCrane*>(b.Create("CGLMultiCrane", "MULTI_CRANE_", 0, 8));
    pMulti->SetJobArea("M1");
    pMulti->SetDoubleRack(1);
    m_pManager->AddConnection(ControlConnectName(1), pMulti);
    m_pManager->SetDataFile("DataFile",
                            WriteFile({CraneLine("M1-03-01-01", "PM", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
                                       CraneLine("C1-01-01-01", "PC", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
                                       CraneLine("B1-01-01-01", "PB", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
                                       StockLine("A1-01-01-01", "PA", 3)}));
    std::string strOrder;
    for (CGLElement* p : m_doc.GetElements())
        if ((dynamic_cast<CGLPallet*>(p) != nullptr ||
             dynamic_cast<CGLPalletOfBara*>(p) != nullptr) &&
            p->m_strBarCode.size() == 2 && p->m_strBarCode[0] == 'P')
            strOrder += p->m_strBarCode[1];
    EXPECT_EQ(strOrder, "ABCM");
    // The multi-crane was filled by its own four sides: bank 3 is its third.
    ASSERT_EQ(pMulti->RackList(3).size(), 1u);
    EXPECT_EQ(pMulti->RackList(3).front()->m_strBarCode, "PM");
}

// Loading every device fills a multi-crane by its four sides; loading one area fills it as a
// plain crane, whose sides are its first two banks: a third bank is a wrong one there.
TEST_F(StockPalletManagerTest, AMultiCraneIsFilledAsAPlainCraneWhenOnlyItsAreaIsLoaded)
{
    CModelBuilder b(m_doc);
    auto* pMulti = static_cast<CGLMultiCrane*>(b.Create("CGLMultiCrane", "MULTI_CRANE_", 0, 8));
    pMulti->SetJobArea("M1");
    pMulti->SetDoubleRack(1);
    m_pManager->AddConnection(ControlConnectName(1), pMulti);
    ASSERT_EQ(pMulti->GetFirstBank(), 1);
    ASSERT_GE(pMulti->GetBankCount(), 3);
    const std::vector<std::string> lines = {
        CraneLine("M1-01-01-01", "M1", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
        CraneLine("M1-03-01-01", "M3", 4, 2, "0,0,0", 0, 0, 0, 1, 4)};
    m_pManager->SetDataFile("DataFile", WriteFile(lines));
    EXPECT_EQ(pMulti->RackList(1).size(), 1u);
    EXPECT_EQ(pMulti->RackList(3).size(), 1u);
    EXPECT_FALSE(m_doc.Traced("バンクが不正"));
    ASSERT_EQ(Units(pMulti->RackList(3).front()).size(), 1u);
    const std::string strDeepUnit = Units(pMulti->RackList(3).front()).front()->GetName();

    m_pManager->SetAreaKubun(1);
    m_pManager->SetDataFile("DataFile", WriteFile(lines, "area.dat"));
    ASSERT_EQ(pMulti->RackList(1).size(), 1u);
    EXPECT_EQ(pMulti->RackList(1).front()->m_strBarCode, "M1");
    EXPECT_TRUE(pMulti->RackList(3).empty());
    EXPECT_TRUE(m_doc.Traced("バンクが不正"));
    // The cleared bank-3 pallet took what it held out of the model with it.
    EXPECT_EQ(m_doc.FindElementByName(strDeepUnit), nullptr);
}

// A linear track system's data-file pallets fitted to its rack cell: the cell's length less a
// tenth of a metre, 95 % of its width and height; its sides 1 and 2 are its first two banks.
TEST_F(StockPalletManagerTest, TrackSystemPalletsAreFittedToItsRackCell)
{
    CModelBuilder b(m_doc);
    auto* pSystem = dynamic_cast<CGLLinearTrackSystem*>(
        b.Create("CGLLinearTrackSystem", "SYSTEM_STREAMER_", 0.0f, 10.0f));
    ASSERT_NE(pSystem, nullptr);
    pSystem->SetJobArea("D1");
    pSystem->SetFirstBank(3);
    pSystem->SetCellLength(1.5f);
    pSystem->SetCellWidth(1.2f);
    pSystem->SetCellHeight(1.0f);
    m_pManager->AddConnection(ControlConnectName(1), pSystem);
    m_pManager->SetFitPalletToCell(1);
    m_pManager->SetDataFile(
        "DataFile", WriteFile({CraneLine("D1-03-01-01", "T1", 4, 2, "0,0,0", 0, 0, 0, 1, 4),
                               CraneLine("D1-04-02-01", "T2", 4, 2, "0,0,0", 0, 0, 0, 1, 4)}));
    for (int nSide = 1; nSide <= 2; ++nSide)
    {
        SCOPED_TRACE(nSide);
        ASSERT_EQ(pSystem->GetRackList(nSide).size(), 1u);
        CGLElement* pPallet = pSystem->GetRackList(nSide).front();
        EXPECT_EQ(pPallet->GetBank(), nSide);
        // The pallet's own size (it stands turned by the pallet angle + 90 degrees, so its
        // footprint along x is its width).
        EXPECT_FLOAT_EQ(pPallet->m_fLength, 1.5f - 0.1f);
        EXPECT_FLOAT_EQ(pPallet->m_fWidth, 1.2f * 0.95f);
        EXPECT_FLOAT_EQ(pPallet->m_fHeight, 1.0f * 0.95f);
    }
}

TEST_F(StockPalletManagerTest, PalletAngleIsBroughtIntoRange)
{
    m_pManager->SetPalletAngle(100.0f);
    m_pManager->SetDataFile(
        "DataFile", WriteFile({CraneLine("C1-01-01-01", "R1", 4, 2, "0,0,0", 0, 0, 0, 1, 4)}));
    ASSERT_EQ(m_pStation->GetWorkList().size(), 1u);
    EXPECT_FLOAT_EQ(m_pStation->GetWorkList().front()->GetRotationZ(), -170.0f);
}

// The file the commands wrote stays on disk after its load, a failed one as well.
TEST_F(StockPalletManagerTest, SetZaikoCommandsAddOnceAfterTheStepAndKeepTheirFile)
{
    m_pManager->SetDataFile("DataFile", WriteFile({StockLine("A1-01-01-01", "P1", 3)}));
    auto send = [&](const char* pszCommand, const std::string& strLine = std::string())
    {
        auto* p = new CMessage;
        p->SetCommand(pszCommand);
        if (!strLine.empty())
            p->SetStringParam("SetZaiko", strLine);
        m_pManager->ExecuteCommand(p);
    };
    send("SetZaikoDate", StockLine("A1-01-02-01", "PX", 1)); // no file open: nothing
    send("StartSetZaiko");
    const std::string strTemp = m_pManager->GetTempFileName();
    ASSERT_FALSE(strTemp.empty());
    EXPECT_EQ(std::filesystem::status(strTemp).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    send("SetZaikoDate", StockLine("A1-01-02-01", "P2", 1));
    send("SetZaikoDate", StockLine("A1-02-02-02", "P3", 1));
    send("EndSetZaiko");
    EXPECT_TRUE(m_pManager->IsLoadPending());
    EXPECT_EQ(StockLoads().size(), 1u);
    m_pManager->AfterStepUpdate(0.1f);
    EXPECT_EQ(StockLoads().size(), 3u); // added, not emptied first
    EXPECT_EQ(m_pManager->GetDataFileName(), "");
    std::string strWritten;
    EXPECT_TRUE(qpath::ReadWholeFile(strTemp, strWritten));
    EXPECT_EQ(strWritten,
              StockLine("A1-01-02-01", "P2", 1) + "\n" + StockLine("A1-02-02-02", "P3", 1) + "\n");
    m_pManager->AfterStepUpdate(0.1f); // once only
    EXPECT_EQ(StockLoads().size(), 3u);

    // A line of a wrong field count stops the load; its file is still there to be looked at.
    send("StartSetZaiko");
    const std::string strBad = m_pManager->GetTempFileName();
    send("SetZaikoDate", "a,b");
    send("EndSetZaiko");
    m_pManager->AfterStepUpdate(0.1f);
    EXPECT_EQ(StockLoads().size(), 3u);
    EXPECT_EQ(m_pManager->GetDataFileName(), strBad);
    EXPECT_TRUE(std::filesystem::exists(strBad));
    std::filesystem::remove(strTemp);
    std::filesystem::remove(strBad);
}

// Lines added by the SetZaiko commands into a stacking stock's lanes (no emptying first): once
// stored, every lane takes the stock's default minimum again, set after the lanes were built.
TEST_F(StockPalletManagerTest, SetZaikoLinesIntoAStackingStockGiveEveryLaneTheDefaultMinimum)
{
    CModelBuilder b(m_doc);
    auto* pStacking = b.CreateAs<CGLDandumiStock>("CGLDandumiStock", "DANDUMI_STOCK_", 5.0f, 10.0f);
    ASSERT_NE(pStacking->Rename("LANES_S1", 1), 0);
    pStacking->SetRackBayCount(2);
    auto* pLanes = dynamic_cast<CGLDandumiVirtualRack*>(AddRackToStock(pStacking));
    ASSERT_NE(pLanes, nullptr);
    pLanes->SetBayCount(2);
    pLanes->ApplyParameterChanges();
    m_pManager->AddConnection(ControlConnectName(1), pStacking);
    pStacking->SetDefaultZaikoMin(2);
    const int nFirstBay = pLanes->GetStartBayNumber();
    ASSERT_EQ(pLanes->GetBayMinimum(nFirstBay), 0);
    auto send = [&](const char* pszCommand, const std::string& strLine = std::string())
    {
        auto* p = new CMessage;
        p->SetCommand(pszCommand);
        if (!strLine.empty())
            p->SetStringParam("SetZaiko", strLine);
        m_pManager->ExecuteCommand(p);
    };
    const std::string strBay = "0" + std::to_string(nFirstBay);
    send("StartSetZaiko");
    const std::string strTemp = m_pManager->GetTempFileName();
    send("SetZaikoDate", StockLine("S1-01-" + strBay + "-01", "L1", 4));
    send("SetZaikoDate", StockLine("S1-01-" + strBay + "-01", "L2", 5));
    send("EndSetZaiko");
    m_pManager->AfterStepUpdate(0.1f);
    std::filesystem::remove(strTemp);
    const CElementList* pLane = pLanes->GetCellList(nFirstBay, 1);
    ASSERT_NE(pLane, nullptr);
    std::vector<std::string> stored;
    for (CGLElement* p : *pLane)
        stored.push_back(p->m_strBarCode);
    EXPECT_EQ(stored, (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(pLanes->GetBayMinimum(nFirstBay), 2);
    EXPECT_EQ(pLanes->GetBayMinimum(nFirstBay + 1), 2);
}

// Commands that arrive while the run is stopped (a remote client, say) load their lines before
// the next frame: the stopped document's step only redraws, and the load comes first.
TEST_F(StockPalletManagerTest, SetZaikoCommandsLoadBeforeTheNextFrameWhileTheRunIsStopped)
{
    ASSERT_FALSE(m_doc.IsRunning());
    auto send = [&](const char* pszCommand, const std::string& strLine = std::string())
    {
        auto* p = new CMessage;
        p->SetCommand(pszCommand);
        if (!strLine.empty())
            p->SetStringParam("SetZaiko", strLine);
        m_pManager->ExecuteCommand(p);
    };
    send("StartSetZaiko");
    const std::string strTemp = m_pManager->GetTempFileName();
    ASSERT_FALSE(strTemp.empty());
    send("SetZaikoDate", StockLine("A1-01-02-01", "P2", 1));
    send("EndSetZaiko");
    EXPECT_TRUE(StockLoads().empty()); // not inside the command
    m_doc.SimulationStep();
    EXPECT_FALSE(m_pManager->IsLoadPending());
    ASSERT_EQ(StockLoads().size(), 1u);
    EXPECT_EQ(StockLoads().front()->m_strBarCode, "P2");
    EXPECT_EQ(m_pManager->GetDataFileName(), "");
    m_doc.SimulationStep(); // once only
    EXPECT_EQ(StockLoads().size(), 1u);
    std::filesystem::remove(strTemp);
}

// Without a temporary folder to write in, StartSetZaiko says so and opens nothing: the lines
// that follow and the end command change nothing.
TEST_F(StockPalletManagerTest, SetZaikoCommandsWithoutATemporaryFolderAreTracedAndDoNothing)
{
    const char* pszOld = std::getenv("TMPDIR");
    const std::string strOld = pszOld != nullptr ? pszOld : "";
    ASSERT_EQ(::setenv("TMPDIR", (m_strFolder + "/missing").c_str(), 1), 0);
    for (const char* pszCommand : {"StartSetZaiko", "SetZaikoDate", "EndSetZaiko"})
    {
        auto* p = new CMessage;
        p->SetCommand(pszCommand);
        p->SetStringParam("SetZaiko", StockLine("A1-01-02-01", "P2", 1));
        m_pManager->ExecuteCommand(p);
    }
    if (pszOld != nullptr)
        ::setenv("TMPDIR", strOld.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_TRUE(m_doc.Traced(" is not specified."));
    EXPECT_EQ(m_pManager->GetTempFileName(), "");
    EXPECT_FALSE(m_pManager->IsLoadPending());
    EXPECT_EQ(m_pManager->GetDataFileName(), "*.dat");
    m_doc.SimulationStep();
    EXPECT_TRUE(StockLoads().empty());
}

TEST_F(StockPalletManagerTest, AMissingFileIsTracedAndTouchesNothing)
{
    m_pManager->SetDataFile("DataFile", WriteFile({StockLine("A1-01-01-01", "P1", 3)}));
    m_pManager->SetDataFile("DataFile", m_strFolder + "/missing%s%n.dat");
    EXPECT_TRUE(m_doc.Traced("Open Error"));
    EXPECT_EQ(StockLoads().size(), 1u);
    m_pManager->SetDataFile("DataFile", m_strFolder); // a folder is not a data file
    EXPECT_EQ(StockLoads().size(), 1u);
}

TEST_F(StockPalletManagerTest, LocationAnswersGoThroughTheLinkedDevices)
{
    m_pManager->SetDataFile("DataFile", WriteFile({StockLine("A1-02-02-01", "FIND", 3)}));
    std::string strText;
    EXPECT_TRUE(FindStockPalletLocation(m_pStock, "STOCK_PALLET_MGR", "FIND", strText));
    EXPECT_EQ(strText, "A1-02-02-01");
    EXPECT_FALSE(FindStockPalletLocation(m_pStock, "STOCK_PALLET_MGR", "NONE", strText));
    EXPECT_FALSE(FindStockPalletLocation(m_pStock, "RACKS_A1", "FIND", strText));
    EXPECT_EQ(strText, "");
    EXPECT_EQ(m_pManager->FindStorageWithCell("A1", 2, 2, 1), m_pStock);
    std::vector<CGLStock*> stocks;
    m_pManager->CollectConnectedStocks(stocks);
    EXPECT_EQ(stocks, std::vector<CGLStock*>{m_pStock});
}

// The manager's popup is the tenth of the devices' menu 455.
TEST_F(StockPalletManagerTest, TheContextMenuIsTheDevicesPopupNine)
{
    CScopedMenuRecorder menus;
    m_pManager->ShowContextMenu();
    ASSERT_EQ(TrackElementMenu(9, 455, nullptr), 1);
    ASSERT_EQ(menus.GetTracked().size(), 2u);
    auto ids = [&menus](std::size_t k)
    {
        const CPopupMenu& popup = *menus.GetTracked()[k].m_pMenu;
        std::vector<unsigned int> v;
        for (int i = 0; i < popup.GetItemCount(); ++i)
            v.push_back(popup.GetItemId(i));
        return v;
    };
    EXPECT_FALSE(ids(0).empty());
    EXPECT_EQ(ids(0), ids(1));
}

TEST_F(StockPalletManagerTest, UnknownCommandsAreAnsweredAsErrors)
{
    auto* p = new CMessage;
    p->SetCommand("Whatever");
    m_pManager->ExecuteCommand(p); // no sender in the map: the answer is dropped, nothing leaks
    EXPECT_EQ(StockLoads().size(), 0u);

    // The element the message came from gets it back as the error, sent by the manager, with
    // the sender it had kept in the third name.
    CTestPartner partner("HOST");
    m_pManager->AddNeighbour("HOST", &partner);
    auto* pAsk = new CMessage;
    pAsk->SetCommand("Whatever");
    pAsk->SetOriginName("HOST");
    pAsk->SetSenderName("RELAY");
    m_pManager->ExecuteCommand(pAsk);
    ASSERT_EQ(partner.m_Received.size(), 1u);
    const CMessage& answer = *partner.m_Received[0];
    EXPECT_EQ(answer.GetCommand(), "Error(Whatever)");
    EXPECT_EQ(answer.GetStringParam("ErrorInfo"), "Unknown Command");
    EXPECT_EQ(answer.GetSenderName(), m_pManager->GetName());
    EXPECT_EQ(answer.GetText3(), "RELAY");
    m_pManager->RemoveNeighbour("HOST");
}

// ---- The stocked model written, read back, reloaded from a CP932 file and run ----

namespace
{
struct SHoldings
{
    std::vector<std::string> stock; // "barcode@bank-bay-level:carton quantities"
    std::vector<std::string> crane;
    std::vector<std::string> station;
    bool operator==(const SHoldings&) const = default;
};

std::string Describe(CGLElement* p)
{
    std::string str = p->m_strBarCode + "@" + std::to_string(p->GetBank()) + "-" +
                      std::to_string(p->GetBay()) + "-" + std::to_string(p->GetLevel()) + ":";
    for (CGLElement* pUnit : Units(p))
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pUnit))
            str += std::to_string(pCarton->GetQuantity()) + pCarton->GetProductCode() + " ";
        else
            str += pUnit->GetRuntimeClass()->m_lpszClassName + std::string(" ");
    return str;
}

SHoldings Holdings(CQoremuDoc& doc)
{
    SHoldings h;
    for (CGLElement* p : doc.GetElements())
    {
        if (auto* pStock = dynamic_cast<CGLStock*>(p))
            for (CGLElement* pRack : pStock->GetWorkList())
                for (CGLElement* pLoad : pRack->GetWorkList())
                    h.stock.push_back(Describe(pLoad));
        if (auto* pCrane = dynamic_cast<CGLCrane*>(p))
            for (CElementList* pList : {&pCrane->GetWorkList(), &pCrane->GetWorkList2()})
                for (CGLElement* pLoad : *pList)
                    h.crane.push_back(Describe(pLoad));
        if (auto* pStation = dynamic_cast<CGLKarioki*>(p))
            for (CGLElement* pLoad : pStation->GetWorkList())
                h.station.push_back(Describe(pLoad));
    }
    return h;
}

// The model's product master of the one product "ITEM1": a 0.1 m cube, 5 to a unit at each of
// its three packing levels.
void SetItem1ProductMaster(CQoremuDoc& doc)
{
    auto pMaster = std::make_unique<CProductMasterDB>();
    pMaster->SetDocument(&doc);
    auto* pItem = new CProductMaster;
    for (int nLevel = 0; nLevel < 3; ++nLevel)
    {
        pItem->SetUnitSize(nLevel, 0.1f, 0.1f, 0.1f);
        pItem->SetUnitCount(nLevel, 5);
    }
    pMaster->AddProduct("ITEM1", pItem);
    doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
}
} // namespace

// A location code of eight bytes as the data file holds it is the area, bank, bay and level, two
// bytes each: an area of one double-byte character is the first two.
TEST(StockedInventory, AnAreaOfOneDoubleByteCharacterTakesTheLinesOfItsLocations)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    ASSERT_NE(pManager, nullptr);
    CGLCrane* pCrane = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLCrane*>(p))
            pCrane = pFound;
    ASSERT_NE(pCrane, nullptr);
    pCrane->SetJobArea("東");
    std::string strFile; // the data file's bytes, in its code page
    Utf8ToCp932("東-01-01-01,PB0001,1,P,Q,R,S,T,U,0.4,0.3,0.25,6,2,0,0,0,0,0,0,2,12,,,\n", strFile);
    ASSERT_TRUE(pManager->ReadRecordText(strFile));
    ASSERT_TRUE(pManager->FillAllTargets(true));
    EXPECT_EQ(Holdings(doc).crane, (std::vector<std::string>{"PB0001@1-1-1:12PQRSTU "}));
}

// A stock's area is the last two code-page bytes of its name: a stock whose name ends in one
// double-byte character takes the lines of that area.
TEST(StockedInventory, AStockNamedForADoubleByteAreaTakesTheLinesOfItsLocations)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    ASSERT_NE(pManager, nullptr);
    CGLElement* pStock = doc.FindElement("RACKS_A1");
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pStock->Rename("RACKS_東", 1), 0);
    std::string strFile; // the data file's bytes, in its code page
    Utf8ToCp932("東-01-01-01,PA0001,1,A,B,C,D,E,F,10,,,,0,0,0\n", strFile);
    ASSERT_TRUE(pManager->ReadRecordText(strFile));
    ASSERT_TRUE(pManager->FillAllTargets(true));
    EXPECT_EQ(Holdings(doc).stock, (std::vector<std::string>{"PA0001@1-1-1:10ABCDEF "}));
}

TEST(StockedInventory, TheModelHoldsWhatTheFileListsAndKeepsItThroughTheArchiveAndARun)
{
    CQoremuDoc built;
    BuildStockedInventoryModel(built);
    const SHoldings expected = Holdings(built);
    ASSERT_EQ(expected.stock.size(), 4u);
    EXPECT_EQ(expected.stock[0], "PA0001@1-1-1:10ABCDEF ");
    ASSERT_EQ(expected.crane.size(), 2u);
    EXPECT_EQ(expected.crane[0], "PB0001@1-1-1:12PQRSTU ");
    ASSERT_EQ(expected.station.size(), 1u);

    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, MakeModelBytes(built), &strError)) << strError;
    EXPECT_EQ(Holdings(doc), expected);

    // The same stock from a CP932 data file, set as a device-parameter file sets it.
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    ASSERT_NE(pManager, nullptr);
    const std::string strFolder = qpath::CreateTempFolder("inventory");
    const std::string strPath = strFolder + "/在庫.dat";
    std::string strBytes;
    ASSERT_TRUE(Utf8ToCp932(std::string("// 初期在庫\n") + StockedInventoryText(), strBytes));
    std::ofstream(strPath, std::ios::binary) << strBytes;
    pManager->SetDataFile("DataFile", strPath);
    EXPECT_EQ(Holdings(doc), expected);
    pManager->SetDataFile("DataFile", strPath);
    EXPECT_EQ(Holdings(doc), expected);
    std::filesystem::remove_all(strFolder);

    // The station lets its old loads go at the end of the next step; then nothing is left over.
    PrepareRun(doc, 0.5, 0.1);
    for (int i = 0; i < 20; ++i)
        doc.SimulationStep();
    EXPECT_EQ(Holdings(doc), expected);
    EXPECT_EQ(doc.GetElementCount(), built.GetElementCount());
}

TEST(StockedInventory, TheManagerRecordRoundTrips)
{
    CQoremuDoc built;
    BuildInventoryModel(built);
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(built.FindElement("STOCK_PALLET_MGR"));
    ASSERT_NE(pManager, nullptr);
    pManager->SetDataFileName("inventory.dat");
    pManager->SetPalletLength(1.2f);
    pManager->SetPalletWidth(0.9f);
    pManager->SetPalletHeight(0.15f);
    pManager->SetAreaKubun(1);
    pManager->SetFitPalletToCell(1);
    pManager->SetSwitches(1, 2, 1);
    const float aOuter[3] = {0.1f, 0.2f, 0.3f}, aInner[3] = {0.4f, 0.5f, 0.6f},
                aLoose[3] = {0.7f, 0.8f, 0.9f};
    pManager->SetUnitColors(aOuter, aInner, aLoose);
    pManager->SetPalletAngle(45.0f);
    const std::vector<std::uint8_t> bytes = MakeModelBytes(built);
    CQoremuDoc doc;
    std::string strError;
    ASSERT_TRUE(ReadModelBytes(doc, bytes, &strError)) << strError;
    auto* pRead = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetDataFileName(), "inventory.dat");
    EXPECT_FLOAT_EQ(pRead->GetPalletLength(), 1.2f);
    EXPECT_FLOAT_EQ(pRead->GetPalletWidth(), 0.9f);
    EXPECT_FLOAT_EQ(pRead->GetPalletHeight(), 0.15f);
    EXPECT_EQ(pRead->GetAreaKubun(), 1);
    EXPECT_EQ(pRead->GetFitPalletToCell(), 1);
    EXPECT_FLOAT_EQ(pRead->GetPalletAngle(), 45.0f);
    EXPECT_EQ(pRead->GetConnectionList().size(), 3u);
    EXPECT_EQ(MakeModelBytes(doc), bytes);
}

TEST(StockedInventory, OrderLinesArePlacedIntoTheDeviceOfTheirLocation)
{
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    CScopedMessageRecorder messages;
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    auto* pStock = dynamic_cast<CGLStock*>(doc.FindElement("RACKS_A1"));
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(pStock, nullptr);
    auto line = [](const char* pszLocation, const char* pszOption, int nQuantity)
    {
        auto* p = new COrderData;
        p->m_strLocation = pszLocation;
        p->m_strOption = pszOption;
        p->m_strProductID = "ITEM1";
        p->m_nQuantity = nQuantity;
        p->m_strBarCode = "::SELF_LOCATION";
        return p;
    };
    CObList first, second;
    first.AddTail(line("A1-01-01-01", "", 0));
    first.AddTail(line("A1-01-02-01", "pallet_kago2", 3)); // no product master: passed over
    first.AddTail(line("A1-01-02-02", "normal", 12));      // no piece count: passed over
    first.AddTail(line("A1-02-02-01", "normal", -3));      // nor below -1: no cases, no crash
    second.AddTail(line("ZZ-01-01-01", "", 0));            // no device: 510, rest of the list
    second.AddTail(line("A1-02-01-01", "", 0));
    pManager->SetInventoryFromOrderLines({"L1", "L2", "L3"}, {{"L1", &first}, {"L2", &second}});
    std::vector<std::string> placed;
    for (CGLElement* pRack : pStock->GetWorkList())
        for (CGLElement* pLoad : pRack->GetWorkList())
            placed.push_back(pLoad->m_strBarCode);
    EXPECT_EQ(placed, std::vector<std::string>{"A1-01-01-01"});
    // One box for the line without a device, naming the manager and the location it read.
    ASSERT_EQ(messages.GetCount(), 1u);
    EXPECT_EQ(messages.GetMessages()[0].m_strText,
              "设备 STOCK_PALLET_MGR支配下的 有ZZ-1-1-1 位置的设备不存在。");
    EXPECT_EQ(messages.GetMessages()[0].m_nType, static_cast<unsigned>(MB_OK));
    for (CObList* pList : {&first, &second})
        for (CObject* p : *pList)
            delete p;
}

// An order scheduler that hands order files to the manager: a file the document's order-file
// database holds is taken and done at once, so the manager's next order goes out in the same
// step; a file it does not hold is refused.
TEST(StockedInventory, AnOrderSchedulerFinishesTheManagersKnownOrderFilesAtOnce)
{
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    ASSERT_NE(pManager, nullptr);
    auto& pFiles = doc.GetRecord().m_pOrderFileDB;
    if (pFiles == nullptr)
        pFiles = std::make_unique<COrderFileDB>();
    auto* pInfo = new COrderInfo("ORD1", CDateTime(2026, 1, 5, 8, 0, 0), "", "", "");
    pInfo->m_strFilePath = "orders\\stock.xml";
    ASSERT_TRUE(static_cast<COrderFileDB*>(pFiles.get())->RegisterOrderFile(pInfo));

    auto* pScheduler = new CGLOrderScheduler;
    pScheduler->m_strName = "ORDER_SCHEDULER";
    pScheduler->SetDocument(&doc);
    doc.AddElement(pScheduler, true);
    AddNamedConnectionPair("ControlConnect1", pScheduler, pManager);
    pScheduler->AddOrder("orders\\stock.xml", pManager->m_strName);
    pScheduler->AddOrder("orders\\other.xml", pManager->m_strName);
    pScheduler->AddOrder("orders\\stock.xml", pManager->m_strName);
    pScheduler->TransferStep(0.1f, 0, nullptr);
    std::vector<int> states;
    if (const auto* pEntries = pScheduler->GetEntries(pManager->m_strName))
        for (const auto& pEntry : *pEntries)
            states.push_back(pEntry->m_nNumber);
    EXPECT_EQ(states,
              (std::vector<int>{CGLOrderScheduler::ORDER_DONE, CGLOrderScheduler::ORDER_FAILED,
                                CGLOrderScheduler::ORDER_WAITING}));
}

// A linear track system linked to the manager takes the order lines of its area into the rack
// of the line's global bank, sized to its cells; a bank beyond its racks is no cell of it.
// Order lines of a known product: a loose-goods line with a colour keeps that colour when the
// run starts (the pallet does not colour itself from the product), and a "normal" line of -1
// pieces is one unlimited carton.
TEST(StockedInventory, OrderLinePalletsKeepTheLinesColourAndAnUnlimitedLineStaysUnlimited)
{
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    CScopedMessageRecorder messages;
    SetItem1ProductMaster(doc);
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    auto* pStock = dynamic_cast<CGLStock*>(doc.FindElement("RACKS_A1"));
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(pStock, nullptr);
    auto line = [](const char* pszLocation, const char* pszOption, int nQuantity, bool bColour)
    {
        auto* p = new COrderData;
        p->m_strLocation = pszLocation;
        p->m_strOption = pszOption;
        p->m_strProductID = "ITEM1";
        p->m_nQuantity = nQuantity;
        p->m_strBarCode = pszLocation;
        if (bColour)
            p->m_aValues = {0.9f, 0.1f, 0.2f};
        return p;
    };
    CObList lines;
    lines.AddTail(line("A1-01-01-01", "", 7, true));
    lines.AddTail(line("A1-01-02-01", "", 7, false));
    lines.AddTail(line("A1-01-01-02", "normal", -1, false));
    lines.AddTail(line("A1-01-02-02", "normal", 12, false));
    pManager->SetInventoryFromOrderLines({"L1"}, {{"L1", &lines}});
    for (CObject* p : lines)
        delete p;
    std::map<std::string, CGLElement*> placed;
    for (CGLElement* pRack : pStock->GetWorkList())
        for (CGLElement* pLoad : pRack->GetWorkList())
            placed[pLoad->m_strBarCode] = pLoad;
    ASSERT_EQ(placed.size(), 4u);

    CGLElement* pColoured = placed["A1-01-01-01"];
    CGLElement* pPlain = placed["A1-01-02-01"];
    const float fPlainRed = pPlain->GetColor3R();
    for (CGLElement* p : {pColoured, pPlain})
        p->InitializeDeviceLink();
    EXPECT_FLOAT_EQ(pColoured->GetColor3R(), 0.9f);
    EXPECT_FLOAT_EQ(pColoured->GetColor3G(), 0.1f);
    EXPECT_FLOAT_EQ(pColoured->GetColor3B(), 0.2f);
    EXPECT_FLOAT_EQ(pPlain->GetColor3R(), fPlainRed); // coloured from its product

    struct
    {
        const char* pszLocation;
        std::vector<int> quantities;
    } cases[] = {{"A1-01-01-02", {-1}}, {"A1-01-02-02", {5, 5, 2}}};
    for (const auto& c : cases)
    {
        std::vector<int> quantities;
        for (CGLElement* pUnit : Units(placed[c.pszLocation]))
            if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pUnit))
                quantities.push_back(pCarton->GetQuantity());
        EXPECT_EQ(quantities, c.quantities) << c.pszLocation;
    }
}

// Each kind of order line becomes its own unit in the cell of its location, carrying the line's
// fields: a pallet of loose goods (Form 1) with one carton of the line's quantity, a pallet of
// cartons (Form 0) of the piece count of the line's Style, one carton of the Style's pack unit,
// or a cage pallet (Form 3) of the product's loose size whose count bound is the line's quantity
// and whose Destination is the line's To. The Option is read without regard to case.
TEST(StockedInventory, OrderLineUnitsCarryTheFieldsOfTheirLines)
{
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    auto pMaster = std::make_unique<CProductMasterDB>();
    pMaster->SetDocument(&doc);
    auto* pItem = new CProductMaster;
    pItem->SetUnitSize(0, 0.3f, 0.2f, 0.25f);
    pItem->SetUnitSize(1, 0.4f, 0.3f, 0.35f);
    pItem->SetUnitSize(2, 0.5f, 0.4f, 0.45f);
    pItem->SetUnitCount(0, 1);
    pItem->SetUnitCount(1, 5);
    pItem->SetUnitCount(2, 20);
    pMaster->AddProduct("ITEM1", pItem);
    doc.GetRecord().m_pProductMasterDB = std::move(pMaster);
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    auto* pStock = dynamic_cast<CGLStock*>(doc.FindElement("RACKS_A1"));
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(pStock, nullptr);
    struct SLineCase
    {
        const char* pszLocation;
        const char* pszOption;
        int nStyle, nQuantity;
        int nForm;                   // of the unit placed
        std::vector<int> quantities; // of the cartons on it (or of the carton itself)
        const char* pszPackUnit;
    };
    const SLineCase cases[] = {
        {"A1-01-01-01", "", 0, 7, 1, {7}, ""},
        {"A1-01-02-01", "Normal", 1, 12, 0, {5, 5, 2}, "INNER"},
        {"A1-01-01-02", "DIRECT", 2, 4, -1, {4}, "OUTER"},
        {"A1-01-02-02", "Pallet_Kago2", 0, 6, 3, {}, ""},
    };
    CObList lines;
    for (const SLineCase& c : cases)
    {
        auto* p = new COrderData;
        p->m_strLocation = c.pszLocation;
        p->m_strOption = c.pszOption;
        p->m_strProductID = "ITEM1";
        p->m_strProductIDExt = "EXT";
        p->m_nStyle = c.nStyle;
        p->m_nQuantity = c.nQuantity;
        p->m_strBarCode = std::string("BC-") + c.pszLocation;
        p->m_strDestination = "DEST";
        p->m_strAssortCode = "ASSORT";
        p->m_strRoute = "ROUTE";
        p->m_strTo = "CAGE_TO";
        lines.AddTail(p);
    }
    pManager->SetInventoryFromOrderLines({"L1"}, {{"L1", &lines}});
    for (CObject* p : lines)
        delete p;
    std::map<std::string, CGLElement*> placed;
    for (CGLElement* pRack : pStock->GetWorkList())
        for (CGLElement* pLoad : pRack->GetWorkList())
            placed[std::to_string(pLoad->GetBay()) + "-" + std::to_string(pLoad->GetLevel())] =
                pLoad;
    ASSERT_EQ(placed.size(), std::size(cases));
    for (const SLineCase& c : cases)
    {
        SCOPED_TRACE(c.pszLocation);
        const std::string strLocation = c.pszLocation;
        CGLElement* pUnit = placed[std::to_string(std::stoi(strLocation.substr(6, 2))) + "-" +
                                   std::to_string(std::stoi(strLocation.substr(9, 2)))];
        ASSERT_NE(pUnit, nullptr);
        EXPECT_EQ(doc.FindElement(pUnit->GetName()), pUnit) << "in the model";
        if (c.nForm == 3)
        {
            auto* pCage = dynamic_cast<CGLPallet*>(pUnit);
            ASSERT_NE(pCage, nullptr);
            EXPECT_EQ(pCage->GetForm(), 3);
            EXPECT_EQ(pCage->GetMaxCount(), 6);
            EXPECT_EQ(pCage->GetDestination(), "CAGE_TO");
            EXPECT_FLOAT_EQ(pCage->GetLength(), 0.3f);
            EXPECT_FLOAT_EQ(pCage->GetWidth(), 0.2f);
            EXPECT_FLOAT_EQ(pCage->GetHeight(), 0.25f);
            continue;
        }
        EXPECT_EQ(pUnit->m_strBarCode, "BC-" + strLocation);
        EXPECT_EQ(pUnit->GetDestination(), "DEST");
        EXPECT_EQ(pUnit->GetShiwakeCode(), "ASSORT");
        EXPECT_EQ(pUnit->GetRoute(), "ROUTE");
        std::vector<CGLBoxOfCarton*> cartons;
        if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(pUnit))
            cartons.push_back(pCarton);
        else
        {
            EXPECT_EQ(pUnit->GetForm(), c.nForm);
            EXPECT_EQ(dynamic_cast<CGLPalletOfBara*>(pUnit) != nullptr, c.nForm == 1);
            for (CGLElement* p : Units(pUnit))
                if (auto* pCarton = dynamic_cast<CGLBoxOfCarton*>(p))
                    cartons.push_back(pCarton);
        }
        std::vector<int> quantities;
        for (CGLBoxOfCarton* pCarton : cartons)
        {
            quantities.push_back(pCarton->GetQuantity());
            EXPECT_EQ(pCarton->GetKeyText(), "EXT");
            EXPECT_EQ(pCarton->GetLocationCode(), strLocation);
            if (*c.pszPackUnit != '\0')
            {
                EXPECT_EQ(pCarton->GetPackUnit(), c.pszPackUnit);
            }
        }
        EXPECT_EQ(quantities, c.quantities);
    }
}

// The pallets of "normal" and loose-goods order lines are made as a placed pallet is: they take
// their kind's type defaults, and the line's own colour still wins over them.
TEST(StockedInventory, OrderLinePalletsTakeTheirKindsTypeDefaults)
{
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    SetItem1ProductMaster(doc);
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    auto* pStock = dynamic_cast<CGLStock*>(doc.FindElement("RACKS_A1"));
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(pStock, nullptr);

    const std::string strFile =
        (std::filesystem::temp_directory_path() /
         ("qoremu_order_pallet_profile_" + std::to_string(::getpid()) + ".ini"))
            .string();
    std::filesystem::remove(strFile);
    for (const char* pszKey : {"Color_1_Red", "Color_1_Green", "Color_1_Blue"})
        WriteProfileString(strFile, "Pallet", pszKey,
                           std::string(pszKey) == "Color_1_Red" ? "255" : "0");
    FlushProfileCache();
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strFile);

    struct SCase
    {
        const char* pszLocation;
        bool bColour;
        float aColor1[3];
    };
    const SCase cases[] = {
        {"A1-01-01-01", false, {1.0f, 0.0f, 0.0f}}, // the type default
        {"A1-01-02-01", true, {0.9f, 0.1f, 0.2f}},  // the line's colour
    };
    CObList lines;
    for (const SCase& c : cases)
    {
        auto* p = new COrderData;
        p->m_strLocation = c.pszLocation;
        p->m_strOption = "normal";
        p->m_strProductID = "ITEM1";
        p->m_nQuantity = 5;
        p->m_strBarCode = c.pszLocation;
        if (c.bColour)
            p->m_aValues = {0.9f, 0.1f, 0.2f};
        lines.AddTail(p);
    }
    pManager->SetInventoryFromOrderLines({"L1"}, {{"L1", &lines}});
    SetProfileFileName(strOld);
    std::filesystem::remove(strFile);
    for (CObject* p : lines)
        delete p;

    std::map<std::string, CGLElement*> placed;
    for (CGLElement* pRack : pStock->GetWorkList())
        for (CGLElement* pLoad : pRack->GetWorkList())
            placed[pLoad->m_strBarCode] = pLoad;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszLocation);
        ASSERT_EQ(placed.count(c.pszLocation), 1u);
        CGLElement* pPallet = placed[c.pszLocation];
        ASSERT_NE(dynamic_cast<CGLPallet*>(pPallet), nullptr);
        EXPECT_FLOAT_EQ(pPallet->GetColor1R(), c.aColor1[0]);
        EXPECT_FLOAT_EQ(pPallet->GetColor1G(), c.aColor1[1]);
        EXPECT_FLOAT_EQ(pPallet->GetColor1B(), c.aColor1[2]);
    }
}

// An order line's units turn by the manager's pallet angle as it is, a cage pallet by that angle
// plus 90 degrees, neither brought into -180..180 (a data file's pallets are, and a stock's cell
// brings a load it stores into that range itself).
TEST(StockedInventory, OrderLineUnitsTurnByThePalletAngleAsItIs)
{
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    SetItem1ProductMaster(doc);
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    ASSERT_NE(pManager, nullptr);
    CModelBuilder b(doc);
    auto* pSystem = dynamic_cast<CGLLinearTrackSystem*>(
        b.Create("CGLLinearTrackSystem", "SYSTEM_STREAMER_", 0.0f, 10.0f));
    ASSERT_NE(pSystem, nullptr);
    pSystem->SetJobArea("D1");
    pSystem->SetFirstBank(3);
    b.ConnectNamed(ControlConnectName(1), pManager, pSystem);
    pManager->SetPalletAngle(200.0f);
    struct SCase
    {
        const char* pszLocation;
        const char* pszOption;
        float fRotationZ;
    };
    const SCase cases[] = {
        {"D1-03-01-01", "", 200.0f},
        {"D1-03-02-01", "normal", 200.0f},
        {"D1-04-01-01", "direct", 200.0f},
        {"D1-04-02-01", "pallet_kago2", 290.0f},
    };
    CObList lines;
    for (const SCase& c : cases)
    {
        auto* p = new COrderData;
        p->m_strLocation = c.pszLocation;
        p->m_strOption = c.pszOption;
        p->m_strProductID = "ITEM1";
        p->m_nQuantity = 5;
        p->m_strDestination = c.pszLocation;
        p->m_strTo = c.pszLocation; // a cage pallet's destination
        lines.AddTail(p);
    }
    pManager->SetInventoryFromOrderLines({"L1"}, {{"L1", &lines}});
    for (CObject* p : lines)
        delete p;
    std::map<std::string, CGLElement*> placed;
    for (int nRack = 1; nRack <= 2; ++nRack)
        for (CGLElement* pLoad : pSystem->GetRackList(nRack))
            placed[pLoad->GetDestination()] = pLoad;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pszLocation);
        ASSERT_EQ(placed.count(c.pszLocation), 1u);
        EXPECT_FLOAT_EQ(placed[c.pszLocation]->GetRotationZ(), c.fRotationZ);
    }
}

TEST(StockedInventory, OrderLinesOfALinearTrackSystemsAreaGoIntoItsRacks)
{
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    CScopedMessageRecorder messages;
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    ASSERT_NE(pManager, nullptr);
    CModelBuilder b(doc);
    auto* pSystem = dynamic_cast<CGLLinearTrackSystem*>(
        b.Create("CGLLinearTrackSystem", "SYSTEM_STREAMER_", 0.0f, 10.0f));
    ASSERT_NE(pSystem, nullptr);
    pSystem->SetJobArea("D1");
    pSystem->SetFirstBank(3);
    pSystem->SetCellLength(1.5f);
    pSystem->SetCellWidth(1.2f);
    pSystem->SetCellHeight(1.0f);
    b.ConnectNamed(ControlConnectName(1), pManager, pSystem);
    pManager->SetFitPalletToCell(1);
    auto line = [](const char* pszLocation)
    {
        auto* p = new COrderData;
        p->m_strLocation = pszLocation;
        p->m_strProductID = "ITEM1";
        p->m_strBarCode = "::SELF_LOCATION";
        return p;
    };
    CObList first, second;
    first.AddTail(line("D1-03-02-01"));
    first.AddTail(line("D1-04-03-02"));
    second.AddTail(line("D1-05-01-01")); // the system has banks 3 and 4 only
    pManager->SetInventoryFromOrderLines({"L1", "L2"}, {{"L1", &first}, {"L2", &second}});
    for (CObList* pList : {&first, &second})
        for (CObject* p : *pList)
            delete p;

    struct SRack
    {
        int nRack;
        const char* pszBarCode;
        int nBay, nLevel;
    };
    for (const SRack& r : {SRack{1, "D1-03-02-01", 2, 1}, SRack{2, "D1-04-03-02", 3, 2}})
    {
        SCOPED_TRACE(r.pszBarCode);
        ASSERT_EQ(pSystem->GetRackList(r.nRack).size(), 1u);
        CGLElement* pLoad = pSystem->GetRackList(r.nRack).front();
        EXPECT_EQ(pLoad->m_strBarCode, r.pszBarCode);
        EXPECT_EQ(pLoad->GetBank(), r.nRack) << "the rack's own bank";
        EXPECT_EQ(pLoad->GetBay(), r.nBay);
        EXPECT_EQ(pLoad->GetLevel(), r.nLevel);
        EXPECT_EQ(pLoad->GetParentDevice(), pSystem);
        EXPECT_EQ(doc.FindElement(pLoad->GetName()), pLoad) << "in the model";
        // Fitted to the cell: across the rails a tenth of a metre short of the cell's width.
        EXPECT_FLOAT_EQ(pLoad->GetLength(), 1.2f - 0.1f);
        EXPECT_FLOAT_EQ(pLoad->GetWidth(), 1.5f * 0.95f);
        EXPECT_EQ(pSystem->GetLoadAtGlobal(r.nRack + 2, r.nBay, r.nLevel), pLoad);
    }
    EXPECT_TRUE(messages.Contains("D1-5-1-1"));
}

// Fitted to a stock's cell, an order line's pallet lies across it: the cell's width is the
// pallet's length and its length the pallet's width, each 95 % of the cell's. (The stock answers
// for its cells under the area its first fill gave it.)
TEST_F(StockPalletManagerTest, AnOrderLinePalletFittedToAStockCellLiesAcrossIt)
{
    for (CGLElement* p : m_pStock->GetWorkList())
        if (auto* pRack = dynamic_cast<CGLRack*>(p))
            pRack->SetCellWidth(1.4f);
    m_pManager->SetDataFile("DataFile", WriteFile({StockLine("A1-02-02-01", "FIRST", 3)}));
    m_pManager->SetFitPalletToCell(1);
    float fLength = 0, fWidth = 0, fHeight = 0;
    ASSERT_TRUE(m_pStock->GetCellSize("A1", 1, 2, 1, fLength, fWidth, fHeight));
    ASSERT_NE(fLength, fWidth);
    CObList lines;
    auto* pLine = new COrderData;
    pLine->m_strLocation = "A1-01-02-01";
    pLine->m_strBarCode = "::SELF_LOCATION";
    lines.AddTail(pLine);
    m_pManager->SetInventoryFromOrderLines({"L1"}, {{"L1", &lines}});
    delete pLine;
    CGLElement* pPallet = nullptr;
    for (CGLElement* p : StockLoads())
        if (p->m_strBarCode == "A1-01-02-01")
            pPallet = p;
    ASSERT_NE(pPallet, nullptr);
    EXPECT_FLOAT_EQ(pPallet->GetLength(), fWidth * 0.95f);
    EXPECT_FLOAT_EQ(pPallet->GetWidth(), fLength * 0.95f);
    EXPECT_FLOAT_EQ(pPallet->GetHeight(), fHeight * 0.95f);
}

// ---- Location route lists ----

TEST(LocationRouteList, OneLinePerCellWithTheLengthOfItsColumnAndEachStockOnce)
{
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    CScopedMessageRecorder messages;
    // A second manager listing the same stock.
    CModelBuilder b(doc);
    CGLElement* pSecond = b.Create("CGLStockPalletManager", "STOCK_PALLET_MANAGER_", 3.0f, -5.0f);
    pSecond->AddConnection(ControlConnectName(1), doc.FindElement("RACKS_A1"));
    std::vector<CGLStock*> targets;
    CLocationRouteMaker::CollectTargets(doc.GetElements(), targets);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(CLocationRouteMaker::CountColumns(targets), 4); // 2 banks x 2 bays

    CGLElement worker; // at the origin
    CLocationRouteMaker maker;
    const std::string strFolder = qpath::CreateTempFolder("routes");
    const std::string strPath = strFolder + "/LRO_ILM_1.csv";
    int nSteps = 0;
    auto plan = [](CGLStock&, int nBank, int nBay, std::vector<double>& planned)
    {
        if (nBank == 2 && nBay == 2)
            return;                                      // already there: no walk
        planned = {3.0, 0.0, 4.0, 3.0, 0.0, 4.0 + nBay}; // 5 m, then the bay number
        if (nBank == 1 && nBay == 1)
            planned.insert(planned.end(), {3.0, 2.0, 5.0}); // and 2 m up a stairway
    };
    ASSERT_TRUE(maker.WriteRouteFile(worker, targets, strPath, plan, [&] { ++nSteps; }));
    EXPECT_EQ(nSteps, 4);
    ASSERT_EQ(maker.GetRoutes().size(), 3u);
    // The route is drawn where it was walked: its last point is up the stairway.
    const std::vector<double>& climbed = maker.GetRoutes().front()->m_aPoints;
    ASSERT_EQ(climbed.size(), 4u * 3u);
    EXPECT_DOUBLE_EQ(climbed[10], 2.0);
    std::ifstream in(strPath);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);)
        lines.push_back(s);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "\"RACKS_A1-01-01-01\",8.000000", "\"RACKS_A1-01-01-02\",8.000000",
                         "\"RACKS_A1-01-02-01\",7.000000", "\"RACKS_A1-01-02-02\",7.000000",
                         "\"RACKS_A1-02-01-01\",6.000000", "\"RACKS_A1-02-01-02\",6.000000",
                         "\"RACKS_A1-02-02-01\",0.000000", "\"RACKS_A1-02-02-02\",0.000000"}));
    // A run reset clears the drawn routes, unless the tool keeps them.
    maker.SetKeep(1);
    maker.ClearRoutes();
    EXPECT_EQ(maker.GetRoutes().size(), 3u);
    maker.SetKeep(0);
    maker.ClearRoutes();
    EXPECT_TRUE(maker.GetRoutes().empty());
    std::filesystem::remove_all(strFolder);

    EXPECT_FALSE(maker.WriteRouteFile(worker, {}, strPath, plan));
    EXPECT_TRUE(messages.Contains(LoadResourceString(12375)));
    EXPECT_FALSE(std::filesystem::exists(strPath));
    EXPECT_EQ(CLocationRouteMaker::DefaultFileName("ILM_1", 1), "LRI_ILM_1.csv");
    EXPECT_EQ(CLocationRouteMaker::DefaultFileName("../../etc/x", 0).find('/'), std::string::npos);
}

// A user gives the stock's second rack the first rack's bank: the cells both racks hold are the
// first rack's and listed once, the second rack's other bays follow, and the list ends.
TEST(LocationRouteList, RacksGivenOneBankListEachCellOnce)
{
    const struct
    {
        int nStartBay;
        int nColumns;
        std::vector<std::string> lines;
    } aCases[] = {
        {1, 2, {"01-01-01", "01-01-02", "01-02-01", "01-02-02"}},
        {2, 3, {"01-01-01", "01-01-02", "01-02-01", "01-02-02", "01-03-01", "01-03-02"}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nStartBay);
        CQoremuDoc doc;
        BuildInventoryModel(doc);
        auto* pStock = dynamic_cast<CGLStock*>(doc.FindElement("RACKS_A1"));
        ASSERT_NE(pStock, nullptr);
        CGLRack* pSecond = pStock->FindRackOfBank(2, 1);
        ASSERT_NE(pSecond, nullptr);
        CModelBuilder b(doc);
        b.Set(pSecond, "Bank", 1.0);
        b.Set(pSecond, "StartBayNumber", c.nStartBay);
        EXPECT_EQ(CLocationRouteMaker::CountColumns({pStock}), c.nColumns);

        CGLElement worker;
        CLocationRouteMaker maker;
        const std::string strFolder = qpath::CreateTempFolder("routes");
        const std::string strPath = strFolder + "/LRO_ILM_1.csv";
        ASSERT_TRUE(maker.WriteRouteFile(worker, {pStock}, strPath, {}));
        std::ifstream in(strPath);
        std::vector<std::string> lines;
        for (std::string s; std::getline(in, s);)
            lines.push_back(s);
        std::vector<std::string> expected;
        for (const std::string& strCell : c.lines)
            expected.push_back("\"RACKS_A1-" + strCell + "\",0.000000");
        EXPECT_EQ(lines, expected);
        std::filesystem::remove_all(strFolder);
    }
}

TEST(LocationRouteList, TheToolPlansTheWorkersWalkToEachColumnAndLeavesItInPlace)
{
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    CScopedMessageRecorder messages;
    CRouteShell shell;
    doc.SetShell(&shell);
    CModelBuilder b(doc);
    auto* pWorker = static_cast<CGLInstructionListMan*>(
        b.Create("CGLInstructionListMan", "INSTRUCTION_LIST_MAN_", 0.0f, -8.0f));
    ASSERT_TRUE(pWorker->Rename("ILM_1", 1) != 0);
    const std::string strFolder = qpath::CreateTempFolder("routes");
    shell.m_strPath = strFolder + "/out.csv";

    // Cancelled: no file and no routes.
    shell.m_strPath.clear();
    pWorker->MakeRoutePreview(0);
    EXPECT_EQ(shell.m_strProposed, "LRO_ILM_1.csv");
    EXPECT_TRUE(pWorker->GetRouteMaker().GetRoutes().empty());

    // A file that cannot be made (its folder is missing) is told before any progress window
    // opens; nothing is written or kept.
    shell.m_strPath = strFolder + "/missing/out.csv";
    messages.Clear();
    pWorker->MakeRoutePreview(1);
    EXPECT_TRUE(messages.Contains(strFolder + "/missing/out.csv"));
    EXPECT_EQ(shell.m_nRange, 0) << "no progress window";
    EXPECT_FALSE(std::filesystem::exists(shell.m_strPath));
    EXPECT_TRUE(pWorker->GetRouteMaker().GetRoutes().empty());
    EXPECT_EQ(pWorker->GetRouteMaker().GetKeep(), 0);

    shell.m_strPath = strFolder + "/out.csv";
    pWorker->MakeRoutePreview(1);
    EXPECT_EQ(shell.m_strProposed, "LRI_ILM_1.csv");
    EXPECT_EQ(shell.m_nRange, 4); // 2 banks x 2 bays
    EXPECT_EQ(shell.m_nSteps, 4);
    EXPECT_EQ(shell.m_strTitle, LoadResourceString(12377));
    EXPECT_EQ(shell.m_strText, LoadResourceString(12378) + "LRI_ILM_1.csv");
    std::ifstream in(shell.m_strPath);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);)
        lines.push_back(s);
    ASSERT_EQ(lines.size(), 8u);
    // Both levels of a column are as far; a column further along the stock is further away.
    auto length = [&](std::size_t i) { return std::stod(lines[i].substr(lines[i].find(',') + 1)); };
    EXPECT_EQ(lines[0].substr(0, lines[0].find(',')), "\"RACKS_A1-01-01-01\"");
    EXPECT_GT(length(0), 1.0);
    EXPECT_EQ(length(0), length(1));
    EXPECT_NE(length(0), length(2));
    // The worker stays where it was; the routes stay drawn until the next run reset.
    EXPECT_FLOAT_EQ(pWorker->GetPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(pWorker->GetPositionY(), -8.0f);
    EXPECT_EQ(pWorker->GetRouteMaker().GetRoutes().size(), 4u);
    // Each route starts where the worker stands and goes on from there: the start once.
    for (const CLocationRoutePoint* pRoute : pWorker->GetRouteMaker().GetRoutes())
    {
        const std::vector<double>& v = pRoute->m_aPoints;
        ASSERT_GE(v.size(), 6u);
        EXPECT_DOUBLE_EQ(v[0], 0.0);
        EXPECT_DOUBLE_EQ(v[2], -8.0);
        EXPECT_FALSE(v[3] == v[0] && v[5] == v[2]) << "the start repeated";
    }
    EXPECT_EQ(pWorker->GetRouteMaker().GetKeep(), 0);
    // Saved and opened again, the worker still shows the same routes, point for point, until its
    // next run reset.
    {
        CQoremuDoc opened;
        std::string strError;
        ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
        auto* pOpened = dynamic_cast<CGLInstructionListMan*>(opened.FindElement("ILM_1"));
        ASSERT_NE(pOpened, nullptr);
        const auto& saved = pWorker->GetRouteMaker().GetRoutes();
        const auto& read = pOpened->GetRouteMaker().GetRoutes();
        ASSERT_EQ(read.size(), saved.size());
        for (std::size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i]->m_aPoints, saved[i]->m_aPoints) << "route " << i;
        pOpened->ResetForRun();
        EXPECT_TRUE(pOpened->GetRouteMaker().GetRoutes().empty());
    }
    pWorker->ResetForRun();
    EXPECT_TRUE(pWorker->GetRouteMaker().GetRoutes().empty());

    // A stock on a floor no stairway leads to is left out: here no cell remains.
    doc.FindElement("RACKS_A1")->SetFloorField(1);
    messages.Clear();
    pWorker->MakeRoutePreview(0);
    EXPECT_TRUE(messages.Contains(LoadResourceString(12375)));
    doc.SetShell(nullptr);
    std::filesystem::remove_all(strFolder);
}

// The list is read as comma-separated values: under a user's decimal-comma locale each length
// still has its decimal point, so a line keeps its two fields, the cell and its column's walk.
TEST(LocationRouteList, ALengthKeepsItsDecimalPointUnderADecimalCommaLocale)
{
    CDecimalCommaLocale locale;
    if (!locale.IsActive())
        QOREMU_END_TEST_MISSING(locale.GetReason());
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    CScopedMessageRecorder messages;
    CRouteShell shell;
    doc.SetShell(&shell);
    CModelBuilder b(doc);
    auto* pWorker = static_cast<CGLInstructionListMan*>(
        b.Create("CGLInstructionListMan", "INSTRUCTION_LIST_MAN_", 0.0f, -8.0f));
    const std::string strFolder = qpath::CreateTempFolder("routes");
    shell.m_strPath = strFolder + "/LRI_ILM_1.csv";
    pWorker->MakeRoutePreview(1);
    std::ifstream in(shell.m_strPath);
    std::vector<std::string> lines;
    for (std::string s; std::getline(in, s);)
        lines.push_back(s);
    const auto& routes = pWorker->GetRouteMaker().GetRoutes();
    ASSERT_EQ(routes.size(), 4u);
    const char* const apszCells[] = {"01-01-01", "01-01-02", "01-02-01", "01-02-02",
                                     "02-01-01", "02-01-02", "02-02-01", "02-02-02"};
    ASSERT_EQ(lines.size(), std::size(apszCells));
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        // Both levels of a column carry the length of the column's route.
        const std::vector<double>& v = routes[i / 2]->m_aPoints;
        double dLength = 0.0;
        for (std::size_t k = 3; k < v.size(); k += 3)
            dLength += std::sqrt((v[k] - v[k - 3]) * (v[k] - v[k - 3]) +
                                 (v[k + 1] - v[k - 2]) * (v[k + 1] - v[k - 2]) +
                                 (v[k + 2] - v[k - 1]) * (v[k + 2] - v[k - 1]));
        ASSERT_GT(dLength, 1.0);
        EXPECT_EQ(lines[i].substr(0, lines[i].find(',')),
                  std::string("\"RACKS_A1-") + apszCells[i] + "\"");
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 1) << lines[i];
        EXPECT_NEAR(qtext::Atof(lines[i].substr(lines[i].find(',') + 1)), dLength, 1e-6)
            << lines[i];
    }
    doc.SetShell(nullptr);
    std::filesystem::remove_all(strFolder);
}

// A flow rack is picked at its front and filled at its back: the retrieval list measures the walk
// to the front of each column and the storing list the walk to its back, where the worker's own
// cell walk goes on each side.
TEST(LocationRouteList, EachListWalksToTheSideItsWalkWorksAFlowRackFrom)
{
    CQoremuDoc doc;
    CScopedMessageRecorder messages;
    CRouteShell shell;
    doc.SetShell(&shell);
    CModelBuilder b(doc, 24.0, 16.0);
    std::string strName;
    const int nId = doc.NewElementName("PALLET_FLOW_RACK_", strName);
    auto* pStock = new CGLStockOfFlowRack(5.0f, 0.0f, 0.0f, strName, nId, &doc);
    doc.AddElement(pStock, true);
    pStock->SetRackDepthCount(3);
    pStock->SetFlowRackMode(1);
    pStock->SetRackBayCount(2);
    pStock->SetRackLevelCount(2);
    pStock->ValidateParameters();
    ASSERT_NE(AddFlowRackToStock(pStock), nullptr);
    CGLElement* pManager = b.Create("CGLStockPalletManager", "STOCK_PALLET_MANAGER_", 0.0f, -5.0f);
    pManager->AddConnection(ControlConnectName(1), pStock);
    auto* pWorker = static_cast<CGLInstructionListMan*>(
        b.Create("CGLInstructionListMan", "INSTRUCTION_LIST_MAN_", 0.0f, -8.0f));
    b.FinishModel();
    const std::string strFolder = qpath::CreateTempFolder("routes");

    std::map<int, std::vector<std::string>> files;
    for (const int nDirection : {0, 1})
    {
        shell.m_strPath = strFolder + "/list" + std::to_string(nDirection) + ".csv";
        pWorker->MakeRoutePreview(nDirection);
        std::vector<std::vector<double>> routes;
        for (const CLocationRoutePoint* p : pWorker->GetRouteMaker().GetRoutes())
            routes.push_back(p->m_aPoints);
        ASSERT_EQ(routes.size(), 2u); // one column per bay
        // The walk direction handed to the worker: 1 for the retrieval list, 0 for storing.
        const int nSide = nDirection == 1 ? 0 : 1;
        for (int nBay = 1; nBay <= 2; ++nBay)
        {
            const float fx = pWorker->GetPositionX(), fy = pWorker->GetPositionY();
            pWorker->GoToDeviceCell(nSide, pStock, nullptr, nullptr, 1, nBay, 1);
            CGotoAction& go = pWorker->GetGotoAction();
            const double gx = go.GetPath().empty() ? go.GetTargetX() : go.GetPath().back().x;
            const double gy = go.GetPath().empty() ? go.GetTargetY() : go.GetPath().back().y;
            pWorker->ResetForRun();
            pWorker->SetPositionXY(fx, fy);
            const std::vector<double>& v = routes[static_cast<std::size_t>(nBay - 1)];
            ASSERT_GE(v.size(), 6u);
            EXPECT_NEAR(v[v.size() - 3], gx, 1e-4) << "direction " << nDirection << " bay " << nBay;
            EXPECT_NEAR(v.back(), gy, 1e-4) << "direction " << nDirection << " bay " << nBay;
        }
        std::ifstream in(shell.m_strPath);
        for (std::string s; std::getline(in, s);)
            files[nDirection].push_back(s);
        pWorker->ResetForRun();
    }
    ASSERT_EQ(files[0].size(), 4u);
    ASSERT_EQ(files[1].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NE(files[0][i], files[1][i]);
    doc.SetShell(nullptr);
    std::filesystem::remove_all(strFolder);
}

TEST(StockedInventory, OrderLinesAdvanceTheProgressWindowOncePerPlacedLine)
{
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    CScopedMessageRecorder messages;
    CRouteShell shell;
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    ASSERT_NE(pManager, nullptr);
    CObList lines;
    for (const char* pszLocation : {"A1-01-01-01", "A1-01-02-01", "ZZ-01-01-01", "A1-02-01-01"})
    {
        auto* p = new COrderData;
        p->m_strLocation = pszLocation;
        p->m_strProductID = "ITEM1";
        lines.AddTail(p);
    }
    CRouteShell::CCountingProgress progress(shell);
    pManager->SetInventoryFromOrderLines({"L1"}, {{"L1", &lines}}, &progress);
    EXPECT_EQ(shell.m_nSteps, 2); // the missing device ends the list
    for (CObject* p : lines)
        delete p;
}

namespace
{
int LooseGoodsPallets(CQoremuDoc& doc)
{
    int n = 0;
    for (CGLElement* p : doc.GetElements())
        n += dynamic_cast<CGLPalletOfBara*>(p) != nullptr ? 1 : 0;
    return n;
}
} // namespace

// A line merged into the cell's pallet of loose goods (racks that keep one a cell) is placed and
// the next line follows; a line its cell refuses (its rack is switched off) ends the whole placing:
// what was placed stays, nothing of the refused pallet stays, and no later line or list is placed.
TEST(StockedInventory, AnOrderLineItsCellRefusesEndsThePlacing)
{
    CQoremuDoc doc;
    BuildInventoryModel(doc);
    CScopedMessageRecorder messages;
    CRouteShell shell;
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(doc.FindElement("STOCK_PALLET_MGR"));
    auto* pStock = dynamic_cast<CGLStock*>(doc.FindElement("RACKS_A1"));
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(pStock, nullptr);
    pStock->SetRackStockKubun(0);
    pStock->ApplyRackStockKubun();
    for (CGLElement* pRack : pStock->GetWorkList())
        if (pRack->GetBank() == 2)
            pRack->SetPower(0);
    auto orderLine = [](const char* pszLocation, const char* pszBarCode)
    {
        auto* p = new COrderData;
        p->m_strLocation = pszLocation;
        p->m_strProductID = "ITEM1";
        p->m_strBarCode = pszBarCode;
        return p;
    };
    CObList first, second;
    first.AddTail(orderLine("A1-01-01-01", "M1"));
    first.AddTail(orderLine("A1-01-01-01", "M2")); // merged into M1
    first.AddTail(orderLine("A1-01-02-01", "M3"));
    first.AddTail(orderLine("A1-02-01-01", "R4")); // refused
    first.AddTail(orderLine("A1-01-02-02", "N5"));
    second.AddTail(orderLine("A1-01-01-02", "N6"));
    const int nPalletsBefore = LooseGoodsPallets(doc);
    CRouteShell::CCountingProgress progress(shell);
    pManager->SetInventoryFromOrderLines({"L1", "L2"}, {{"L1", &first}, {"L2", &second}},
                                         &progress);
    doc.DrainRemovalQueue();
    std::vector<std::string> placed;
    for (CGLElement* pRack : pStock->GetWorkList())
        for (CGLElement* pLoad : pRack->GetWorkList())
            placed.push_back(pLoad->m_strBarCode);
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed, (std::vector<std::string>{"M1", "M3"}));
    // The refused pallet got no bar code (a stored unit takes the line's): count the pallets.
    EXPECT_EQ(LooseGoodsPallets(doc), nPalletsBefore + 2);
    EXPECT_EQ(shell.m_nSteps, 3);
    EXPECT_EQ(messages.GetCount(), 0u);
    for (CObList* pList : {&first, &second})
        for (CObject* p : *pList)
            delete p;
}

namespace
{
// The document's initialize file command, its file chosen in a folder of its own: the file's path.
std::string RunInitializeFileCommand(CQoremuDoc& doc)
{
    CRouteShell shell;
    shell.m_strPath = qpath::CreateTempFolder("initialize") + "/Initialize.xml";
    doc.SetShell(&shell);
    doc.OnSaveInitializeFile();
    doc.SetShell(nullptr);
    return shell.m_strPath;
}
} // namespace

TEST(StockedInventory, TheInitializeFileCommandWritesTheModelsStoredPallets)
{
    CScopedMessageRecorder messages;
    CQoremuDoc built;
    BuildStockedInventoryModel(built);
    const std::string strPath = RunInitializeFileCommand(built);
    std::ifstream in(strPath);
    const std::string strText{std::istreambuf_iterator<char>(in), {}};
    // The crane's two pallets and the stock's four pallets of loose goods, one list per area
    // under the manager. A pallet of loose goods is a line of its carton's product and pieces
    // with no option, the form its stock line is read back in.
    EXPECT_NE(strText.find("<OrderInfo OrderMasterDevice=\"STOCK_PALLET_MGR\" />"),
              std::string::npos);
    EXPECT_NE(strText.find("<OrderList ID=\"ID_B1\">"), std::string::npos);
    EXPECT_NE(strText.find("Quantity=\"12\" Location=\"B1-01-01-01\" BarCode=\"PB0001\""),
              std::string::npos);
    EXPECT_NE(strText.find("Location=\"B1-02-01-01\" BarCode=\"PB0002\""), std::string::npos);
    EXPECT_NE(strText.find("<OrderList ID=\"ID_A1\">"), std::string::npos) << strText;
    for (const char* psz : {"ProductID=\"ABCDEF\" Quantity=\"10\" Location=\"A1-01-01-01\" "
                            "BarCode=\"PA0001\"",
                            "ProductID=\"ABCDEG\" Quantity=\"20\" Location=\"A1-01-02-02\" "
                            "BarCode=\"PA0002\"",
                            "ProductID=\"ABCDEH\" Quantity=\"30\" Location=\"A1-02-01-02\" "
                            "BarCode=\"PA0003\"",
                            "ProductID=\"ABCDEI\" Quantity=\"40\" Location=\"A1-02-02-01\" "
                            "BarCode=\"PA0004\""})
    {
        const std::size_t nAt = strText.find(psz);
        if (nAt == std::string::npos)
        {
            ADD_FAILURE() << psz;
            continue;
        }
        const std::string strLine = strText.substr(nAt, strText.find('\n', nAt) - nAt);
        EXPECT_EQ(strLine.find("Option="), std::string::npos) << strLine;
    }
    std::filesystem::remove_all(std::filesystem::path(strPath).parent_path());
}

// Sections follow the managers' names in the byte order of the file's code page, not of the text
// in memory: "西" (0x90 0xBC) comes before "東" (0x93 0x8C), though its UTF-8 bytes sort after.
TEST(StockedInventory, TheInitializeFileOrdersItsSectionsByTheNamesAsTheFileHoldsThem)
{
    CScopedMessageRecorder messages;
    CQoremuDoc built;
    BuildStockedInventoryModel(built);
    CGLElement* pEast = built.FindElement("STOCK_PALLET_MGR");
    CGLElement* pStock = built.FindElement("RACKS_A1");
    ASSERT_NE(pEast, nullptr);
    ASSERT_NE(pStock, nullptr);
    ASSERT_NE(pEast->Rename("東", 1), 0);
    std::string strName;
    const int nId = built.NewElementName("STOCK_PALLET_MANAGER_", strName);
    auto* pWest = new CGLStockPalletManager;
    pWest->m_strName = strName;
    pWest->m_nId = nId;
    pWest->SetDocument(&built);
    built.AddElement(pWest, true);
    ASSERT_NE(pWest->Rename("西", 1), 0);
    pWest->AddConnection(ControlConnectName(1), pStock);
    const std::string strPath = RunInitializeFileCommand(built);
    COrderFileDB db;
    ASSERT_TRUE(db.ReadOrderFile(strPath));
    const COrderInfo* pInfo = db.FindOrderInfo(strPath);
    ASSERT_NE(pInfo, nullptr);
    const CObList& sections = pInfo->GetSectionList(COrderInfo::Initialize);
    std::vector<std::string> devices;
    for (const CObject* p : sections)
        devices.push_back(static_cast<const COrderSection*>(p)->m_strOrderMasterDevice);
    EXPECT_EQ(devices, (std::vector<std::string>{"西", "東"}));
    EXPECT_EQ(messages.GetCount(), 0u);
    std::filesystem::remove_all(std::filesystem::path(strPath).parent_path());
}

// The model's inventory is what its linked stocks, cranes and linear track systems hold: a rack
// linked to the manager on its own adds nothing, so the stock's pallets are written once.
TEST(StockedInventory, ARackLinkedOnItsOwnAddsNothingToTheInitializeFile)
{
    CScopedMessageRecorder messages;
    CQoremuDoc built;
    BuildStockedInventoryModel(built);
    SetItem1ProductMaster(built);
    auto* pManager = dynamic_cast<CGLStockPalletManager*>(built.FindElement("STOCK_PALLET_MGR"));
    auto* pStock = dynamic_cast<CGLStock*>(built.FindElement("RACKS_A1"));
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(pStock, nullptr);
    // A pallet of two cartons in the stock: one order row of 8 pieces.
    COrderData line;
    line.m_strLocation = "A1-02-02-01";
    line.m_strOption = "normal";
    line.m_strProductID = "ITEM1";
    line.m_nQuantity = 8;
    line.m_strBarCode = "PN0001";
    CObList lines;
    lines.AddTail(&line);
    pManager->SetInventoryFromOrderLines({"L1"}, {{"L1", &lines}});
    lines.RemoveAll();
    CRouteShell shell;
    const std::string strFolder = qpath::CreateTempFolder("initialize");
    shell.m_strPath = strFolder + "/Initialize.xml";
    auto save = [&]()
    {
        built.SetShell(&shell);
        built.OnSaveInitializeFile();
        built.SetShell(nullptr);
        std::ifstream in(shell.m_strPath);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    const std::string strStocks = save();
    std::size_t nRows = 0;
    for (std::size_t i = strStocks.find("BarCode=\"PN0001\""); i != std::string::npos;
         i = strStocks.find("BarCode=\"PN0001\"", i + 1))
        ++nRows;
    EXPECT_EQ(nRows, 1u) << strStocks;
    for (CGLElement* pRack : pStock->GetWorkList())
        pManager->AddConnection(ControlConnectName(1), pRack);
    EXPECT_EQ(save(), strStocks);
    std::filesystem::remove_all(strFolder);
}

// A new manager reads its type defaults from section "Stock Pallet Manager": an empty section is
// filled from the current values, in the order the keys are written; a present key sets its
// value (colours as 0..255).
TEST(StockPalletManagerDefaults, ANewManagerFillsItsSectionAndTakesTheValuesFound)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "[Stock Pallet Manager]\n");
    SetProfileFileName(strProfile);
    {
        CGLStockPalletManager manager;
        EXPECT_EQ(std::make_tuple(manager.GetLength(), manager.GetWidth(), manager.GetHeight()),
                  std::make_tuple(0.8f, 1.0f, 1.0f));
        EXPECT_EQ(manager.GetDataFileName(), "*.dat");
    }
    std::ifstream file(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    const std::vector<std::string> keys = {
        "\nLength=0.800000",       "\nHeight=1.000000",       "\nWidth=1.000000",
        "\nPalletLength=1.000000", "\nPalletHeight=1.000000", "\nPalletWidth=1.000000",
        "\nColor_1_Red=204",       "\nColor_1_Green=204",     "\nColor_1_Blue=0",
        "\nColor_2_Red=127",       "\nColor_2_Green=255",     "\nColor_2_Blue=0"};
    std::size_t nAt = 0;
    for (const std::string& strKey : keys)
    {
        const std::size_t nFound = strText.find(strKey, nAt);
        ASSERT_NE(nFound, std::string::npos) << strKey << " after " << nAt << " in\n" << strText;
        nAt = nFound + strKey.size();
    }

    folder.Write("qoremu.ini", "[Stock Pallet Manager]\nPalletLength=1.5\nColor_2_Red=255\n"
                               "Height=0.4\n");
    {
        CGLStockPalletManager manager;
        EXPECT_FLOAT_EQ(manager.GetPalletLength(), 1.5f);
        EXPECT_FLOAT_EQ(manager.GetHeight(), 0.4f);
        EXPECT_FLOAT_EQ(manager.GetColor2R(), 1.0f);
        EXPECT_FLOAT_EQ(manager.GetPalletWidth(), 1.0f);

        // The settings by their property names, as a parameter file or a remote client sets them.
        CMessageParam param;
        param.SetString("stock.dat");
        ASSERT_TRUE(SetClassPropertyValue(&manager, "DataFileName", param));
        EXPECT_EQ(manager.GetDataFileName(), "stock.dat");
        EXPECT_TRUE(manager.GetRecords().empty()); // the setter only stores the name
        param.SetInt(1);
        ASSERT_TRUE(SetClassPropertyValue(&manager, "AreaKubun", param));
        EXPECT_EQ(manager.GetAreaKubun(), 1);
        for (const auto& [pszName, pGet] :
             {std::pair{"PalletLength", &CGLStockPalletManager::GetPalletLength},
              std::pair{"PalletHeight", &CGLStockPalletManager::GetPalletHeight},
              std::pair{"PalletWidth", &CGLStockPalletManager::GetPalletWidth}})
        {
            param.SetFloat(0.7f);
            ASSERT_TRUE(SetClassPropertyValue(&manager, pszName, param)) << pszName;
            EXPECT_FLOAT_EQ((manager.*pGet)(), 0.7f) << pszName;
        }
    }
    SetProfileFileName("");
}

// A record of an older version holds only the groups of its version: the others keep the new
// manager's defaults, and the record is written again as version 5.
TEST(StockPalletManagerRecord, OlderVersionsReadTheirGroupsAndKeepTheDefaultsOfTheRest)
{
    SetProfileFileName("");
    const auto configure = [](CGLStockPalletManager& m, int nVersion)
    {
        m.SetDataFileName("inv.dat");
        m.SetPalletLength(1.2f);
        m.SetPalletWidth(0.9f);
        m.SetPalletHeight(0.15f);
        m.SetAreaKubun(1);
        m.SetFitPalletToCell(nVersion > 1 ? 1 : 0);
        m.SetSwitches(nVersion > 2 ? 1 : 0, nVersion > 2 ? 2 : 0, nVersion > 2 ? 1 : 0);
        const float aDefault[3] = {0.7f, 0.8f, 0.0f}, aOuter[3] = {0.1f, 0.2f, 0.3f},
                    aInner[3] = {0.4f, 0.5f, 0.6f}, aLoose[3] = {0.7f, 0.8f, 0.9f};
        if (nVersion > 3)
            m.SetUnitColors(aOuter, aInner, aLoose);
        else
            m.SetUnitColors(aDefault, aDefault, aDefault);
        m.SetPalletAngle(nVersion > 4 ? 45.0f : 0.0f);
    };
    const auto bytesOf = [](CGLStockPalletManager& m)
    {
        CArchive out;
        out.WriteObject(&m);
        return out.GetBuffer();
    };
    CGLStockPalletManager full;
    configure(full, 5);
    const std::vector<std::uint8_t> bytes = bytesOf(full);
    // The manager's own part: version, name (length byte and 7 characters), three sizes and
    // AreaKubun; then the fit (version 2), the switches (3), the colours (4) and the angle (5).
    const std::size_t nCore = 4 + 8 + 3 * 4 + 4;
    const std::size_t aGroup[] = {4, 3 * 4, 9 * 4, 4};
    const std::size_t nStart = bytes.size() - nCore - 4 - 12 - 36 - 4;
    for (const int nVersion : {1, 2, 3, 4})
    {
        SCOPED_TRACE(nVersion);
        std::vector<std::uint8_t> old(bytes.begin(), bytes.begin() + nStart);
        const std::int32_t nVer = nVersion;
        old.insert(old.end(), reinterpret_cast<const std::uint8_t*>(&nVer),
                   reinterpret_cast<const std::uint8_t*>(&nVer) + 4);
        std::size_t nAt = nStart + 4, nEnd = nStart + nCore;
        for (int g = 0; g < nVersion - 1; ++g)
            nEnd += aGroup[g];
        old.insert(old.end(), bytes.begin() + nAt, bytes.begin() + nEnd);
        CArchive in(old);
        std::unique_ptr<CGLStockPalletManager> pRead(static_cast<CGLStockPalletManager*>(
            in.ReadObject(RUNTIME_CLASS(CGLStockPalletManager))));
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        LeaveLoadedToTest(in, {pRead.get()});
        CGLStockPalletManager expected;
        configure(expected, nVersion);
        EXPECT_EQ(pRead->GetDataFileName(), "inv.dat");
        EXPECT_EQ(pRead->GetFitPalletToCell(), nVersion > 1 ? 1 : 0);
        EXPECT_EQ(bytesOf(*pRead), bytesOf(expected));
    }
}

// The manager's own settings follow the element's in its class list; its sheet drops the rows a
// manager has no use for and edits the size of the pallets it builds in a group of their own.
TEST(StockPalletManagerSheet, ItsSettingsAndThePalletGroupOfItsSheet)
{
    SetProfileFileName("");
    CGLStockPalletManager manager;
    std::vector<std::string> own;
    for (CGLElementParamProperty* p : GetClassProperties(&manager))
        own.push_back(p->GetName() + " " + PropertyKindName(p));
    ASSERT_GE(own.size(), 5u);
    const char* const aOwn[] = {"DataFileName text", "PalletLength length", "PalletHeight length",
                                "PalletWidth length", "AreaKubun int"};
    EXPECT_EQ(JoinLines(std::vector<std::string>(own.end() - 5, own.end())), JoinLines(aOwn));

    CPropertyList sheet;
    manager.GetStandardProperties(sheet);
    const std::vector<std::string> rows = SheetRowNames(sheet);
    for (const char* pszGone : {"Speed", "BarCode", "Color3", "Form"})
        EXPECT_EQ(std::count(rows.begin(), rows.end(), pszGone), 0) << pszGone;
    EXPECT_NE(FindSheetGroup(sheet, "Dimention"), nullptr); // the element's own rows stay
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), "Pallet");
    const CPropertyList* pPallet = FindSheetGroup(sheet, "Pallet");
    ASSERT_NE(pPallet, nullptr);
    EXPECT_EQ(JoinLines(SheetRowNames(*pPallet)), "Height\nLength\nWidth\n");
    const struct
    {
        const char* pszRow;
        float fValue;
        float (CGLStockPalletManager::*pGet)();
    } edits[] = {{"Height", 0.15f, &CGLStockPalletManager::GetPalletHeight},
                 {"Length", 1.3f, &CGLStockPalletManager::GetPalletLength},
                 {"Width", 1.1f, &CGLStockPalletManager::GetPalletWidth}};
    for (const auto& e : edits)
    {
        SCOPED_TRACE(e.pszRow);
        CGLElementParamProperty* pRow = nullptr;
        for (CGLElementParamProperty* p : *pPallet)
            if (p->GetName() == e.pszRow)
                pRow = p;
        ASSERT_NE(pRow, nullptr);
        ASSERT_TRUE(pRow->SetNumber(&manager, e.fValue));
        EXPECT_FLOAT_EQ((manager.*e.pGet)(), e.fValue);
    }
    // The manager's own box keeps its size.
    EXPECT_EQ(std::make_tuple(manager.GetLength(), manager.GetHeight(), manager.GetWidth()),
              std::make_tuple(0.8f, 1.0f, 1.0f));
}
