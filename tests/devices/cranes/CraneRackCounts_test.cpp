#include "data/ParameterFile.h"
#include "devices/cranes/GLCrane.h"
#include "devices/cranes/GLMultiCrane.h"
#include "devices/cranes/GLZephMultiCrane.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "platform/Paths.h"
#include "tests/support/FindElements.h"
#include "tests/support/OpenedModel.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A document that keeps the crane's traced events as "severity kind text".
class CTracedDoc : public CQoremuDoc
{
public:
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        if (dynamic_cast<const CGLCrane*>(pElement) != nullptr)
            m_Events.push_back(std::to_string(nSeverity) + " " + std::to_string(nKind) + " " +
                               strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<std::string> m_Events;
};

// How the user changes a count by its name.
enum class EPath
{
    PropertyPage,  // the standard list's Location group, then the document's refresh
    ParameterFile, // a device parameter file loaded into the model
    Controller,    // a controller's write by name (the element refuses it, the property takes it)
};

struct SPallet
{
    const char* pszName;
    int nBank, nBay, nLevel;
};

// Both banks hold pallets, the top level and the last bay among them.
constexpr SPallet kPallets[] = {
    {"LOW_1", 1, 3, 2}, {"TOP_2", 2, 4, 5}, {"END_2", 2, 10, 1}, {"END_1", 1, 10, 3}};

CGLCrane* AddCrane(CQoremuDoc& doc, const std::function<CGLCrane*()>& make)
{
    CGLCrane* pCrane = make();
    int nId = 0;
    pCrane->m_strName = doc.NewElementName("CRANE_", &nId);
    pCrane->m_nId = nId;
    pCrane->SetDocument(&doc);
    doc.AddElement(pCrane, true);
    return pCrane;
}

CGLElement* StorePallet(CQoremuDoc& doc, CGLCrane& crane, const std::string& strName, int nBank,
                        int nBay, int nLevel)
{
    CGLElement* p = doc.CreatePallet();
    if (p == nullptr)
        return nullptr;
    p->Rename(strName, 0);
    return crane.AddRackPallet(p, nBank, nBay, nLevel) ? p : nullptr;
}

CGLElementParamProperty* LocationProperty(const CPropertyList& list, const std::string& strName)
{
    const int nGroup = list.Find("Location");
    if (nGroup < 0 || !list.GetAt(nGroup)->IsPropertyGroup())
        return nullptr;
    const CPropertyList& children =
        static_cast<CGLElementParamPropertyGroup*>(list.GetAt(nGroup))->GetChildren();
    const int i = children.Find(strName);
    return i >= 0 ? children.GetAt(i) : nullptr;
}

bool ChangeCount(CTracedDoc& doc, CGLCrane& crane, EPath path, const std::string& strCount,
                 int nValue)
{
    switch (path)
    {
    case EPath::PropertyPage:
    {
        CPropertyList list;
        crane.GetStandardProperties(list);
        CGLElementParamProperty* p = LocationProperty(list, strCount);
        if (p == nullptr)
            return false;
        p->FromString(&crane, std::to_string(nValue), "");
        doc.RefreshAllElements();
        return true;
    }
    case EPath::ParameterFile:
    {
        const std::string strPath = qpath::CreateTempFolder("crane-counts") + "/counts.xml";
        std::ofstream(strPath) << "<?xml version=\"1.0\"?><Vemto_Device_Parameter "
                                  "Format_Version=\"1.0\"><Device Name=\""
                               << crane.m_strName << "\"><Location><" << strCount << ">" << nValue
                               << "</" << strCount << "></Location></Device>"
                               << "</Vemto_Device_Parameter>";
        return LoadModelDeviceParameters(doc, strPath);
    }
    case EPath::Controller:
    {
        CMessageParam param;
        param.SetInt(nValue);
        if (crane.SetValue(strCount, param) != 0)
            return false;
        CGLElementParamProperty* p = FindPropertyByName(&crane, strCount);
        return p != nullptr && p->SetValueFromParam(&crane, strCount, param);
    }
    }
    return false;
}

// Every cell of the crane: the name of its pallet (or "-") and its flags.
std::vector<std::string> Cells(const CGLCrane& crane)
{
    std::vector<std::string> cells;
    for (int b = 1; b <= crane.GetBankCount(); ++b)
        for (int l = 1; l <= crane.GetLevelCount(); ++l)
            for (int y = 1; y <= crane.GetBayCount(); ++y)
            {
                const CGLElement* p = crane.GetCell(b, y, l);
                cells.push_back(std::to_string(b) + "-" + std::to_string(y) + "-" +
                                std::to_string(l) + " " + (p != nullptr ? p->m_strName : "-") +
                                " " + std::to_string(crane.GetCellFlags(b, y, l)));
            }
    return cells;
}
} // namespace

// A count changed by name (property page, device parameter file, a controller's write) takes the
// cell and flag tables with it: every pallet still stands at its own bank, bay and level, a new
// level or bay stores a pallet, the disabled cell stays the one that was disabled, and a pallet
// the smaller rack no longer holds leaves the model with its trace. Saved and opened again the
// crane has the same cells. The tables kept their old size and layout until the model was read
// again: the second bank's pallets were looked up at other cells and new levels took no pallet.
TEST(CraneRackCounts, TheCellsFollowACountChangedByName)
{
    struct SCase
    {
        const char* pszCount;
        int nValue;
        int nCells;
        std::vector<std::string> gone;    // the pallets the rack no longer holds, as traced
        int nNewBank, nNewBay, nNewLevel; // a cell only the new counts have, or 0
    };
    const SCase aCases[] = {
        {"LevelCount", 7, 140, {}, 2, 6, 7},
        {"BayCount", 12, 120, {}, 2, 12, 5},
        {"LevelCount", 4, 80, {"TOP_2"}, 0, 0, 0},
        {"BayCount", 9, 90, {"END_1", "END_2"}, 0, 0, 0},
    };
    // The two-carriage cranes keep their cells in lists of their own.
    const std::function<CGLCrane*()> makers[] = {[] { return new CGLCrane; },
                                                 [] { return new CGLMultiCrane; },
                                                 [] { return new CGLZephMultiCrane; }};
    for (const auto& make : makers)
        for (EPath path : {EPath::PropertyPage, EPath::ParameterFile, EPath::Controller})
            for (const SCase& c : aCases)
            {
                CTracedDoc doc;
                CGLCrane* pCrane = AddCrane(doc, make);
                SCOPED_TRACE(testing::Message()
                             << pCrane->GetRuntimeClass()->m_lpszClassName << " path "
                             << static_cast<int>(path) << " " << c.pszCount << " " << c.nValue);
                for (const SPallet& p : kPallets)
                    ASSERT_NE(StorePallet(doc, *pCrane, p.pszName, p.nBank, p.nBay, p.nLevel),
                              nullptr);
                // The cell closed in the second bank, beyond the first bank's cells.
                pCrane->SetCellMarks(2, 7, 3, CRANE_CELL_DISABLED);
                doc.m_Events.clear();

                ASSERT_TRUE(ChangeCount(doc, *pCrane, path, c.pszCount, c.nValue));
                EXPECT_EQ(pCrane->GetCellCount(), c.nCells);
                // One entry a level and the top, a level's pitch apart (1.1 of cell and 0.1 of
                // beam).
                const std::vector<float>& levels = pCrane->GetLevelPositions();
                ASSERT_EQ(levels.size(), static_cast<std::size_t>(pCrane->GetLevelCount() + 1));
                EXPECT_NEAR(levels.back(), 0.275f + 1.2f * pCrane->GetLevelCount(), 1e-4);
                EXPECT_NEAR(pCrane->GetLength(), 1.1f * pCrane->GetBayCount(), 1e-4);
                std::vector<std::string> traced;
                for (const std::string& strName : c.gone)
                    traced.push_back("1 2 " + strName + " Not Add Element. ");
                EXPECT_EQ(doc.m_Events, traced);
                for (const SPallet& p : kPallets)
                {
                    SCOPED_TRACE(p.pszName);
                    CGLElement* pPallet = doc.FindElement(p.pszName);
                    if (std::find(c.gone.begin(), c.gone.end(), p.pszName) != c.gone.end())
                    {
                        EXPECT_EQ(pPallet, nullptr);
                        continue;
                    }
                    ASSERT_NE(pPallet, nullptr);
                    EXPECT_EQ(pCrane->GetCell(p.nBank, p.nBay, p.nLevel), pPallet);
                    int b = p.nBank, y = p.nBay, l = p.nLevel;
                    EXPECT_TRUE(pCrane->FindPalletCell(&b, &y, &l));
                }
                const int nPallets = static_cast<int>(std::size(kPallets) - c.gone.size());
                EXPECT_EQ(pCrane->GetWorkCount(), nPallets);
                EXPECT_EQ(pCrane->GetCellFlags(2, 7, 3), CRANE_CELL_DISABLED);
                // Every other cell is open: the disabled one alone is neither free nor held.
                EXPECT_EQ(pCrane->CountCellsInRange(0, 0, 0, 0), c.nCells - 1 - nPallets);
                EXPECT_EQ(pCrane->CountCellsInRange(0, 0, 0, 1), nPallets);
                if (c.nNewLevel != 0)
                {
                    CGLElement* pNew =
                        StorePallet(doc, *pCrane, "NEW", c.nNewBank, c.nNewBay, c.nNewLevel);
                    ASSERT_NE(pNew, nullptr);
                    EXPECT_EQ(pCrane->GetCell(c.nNewBank, c.nNewBay, c.nNewLevel), pNew);
                }

                CQoremuDoc opened;
                std::string strError;
                ASSERT_TRUE(ReadBackModel(doc, opened, strError)) << strError;
                auto* pRead = FirstElementOf<CGLCrane>(opened);
                ASSERT_NE(pRead, nullptr);
                EXPECT_EQ(Cells(*pRead), Cells(*pCrane));
            }
}

// A crane whose model keeps its own level heights (level-table mode 1: clear heights 1.0, 1.5,
// 1.1, 1.1, 1.1) keeps them when its level count is changed by name: raised to 7 the two new
// levels get the cell height, lowered to 4 the first four stay as they were.
TEST(CraneRackCounts, OwnLevelHeightsOutlastALevelCountChangedByName)
{
    const float aOwn[] = {1.0f, 1.5f, 1.1f, 1.1f, 1.1f};
    for (EPath path : {EPath::PropertyPage, EPath::ParameterFile, EPath::Controller})
        for (const int nLevels : {7, 4})
        {
            SCOPED_TRACE(testing::Message()
                         << "path " << static_cast<int>(path) << " levels " << nLevels);
            CTracedDoc built;
            CGLCrane* pBuilt = AddCrane(built, [] { return new CGLCrane; });
            pBuilt->SetRackCellHeight(0.8f);
            pBuilt->SetLevelTableMode(1);
            pBuilt->ApplyLevelSpacing(1, {0.275f, aOwn[0], aOwn[1], aOwn[2], aOwn[3], aOwn[4]});
            CTracedDoc doc;
            std::string strError;
            ASSERT_TRUE(ReadBackModel(built, doc, strError)) << strError;
            auto* pCrane = FirstElementOf<CGLCrane>(doc);
            ASSERT_NE(pCrane, nullptr);
            ASSERT_NEAR(pCrane->LevelHeight(2), 1.5f, 1e-5);

            ASSERT_TRUE(ChangeCount(doc, *pCrane, path, "LevelCount", nLevels));
            ASSERT_EQ(pCrane->GetLevelPositions().size(), static_cast<std::size_t>(nLevels + 1));
            EXPECT_NEAR(pCrane->LevelPosition(1), 0.275f, 1e-5);
            float fTop = 0.275f;
            for (int l = 1; l <= nLevels; ++l)
            {
                const float fHeight = l <= 5 ? aOwn[l - 1] : 0.8f;
                EXPECT_NEAR(pCrane->LevelHeight(l), fHeight, 1e-4) << "level " << l;
                fTop += fHeight + 0.1f;
            }
            EXPECT_NEAR(pCrane->m_fCraneHeight, fTop, 1e-4);
            EXPECT_NEAR(pCrane->GetHeight(), fTop, 1e-4);
        }
}
