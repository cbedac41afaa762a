#include "control/GLIOSection2.h"
#include "data/ParameterFile.h"
#include "devices/conveyors/GLConveyer2.h"
#include "devices/conveyors/InOutputSectionCommon.h"
#include "devices/cranes/GLCrane.h"
#include "devices/storage/GLCarrousel.h"
#include "devices/storage/GLFlowRack.h"
#include "devices/storage/GLMovableRack.h"
#include "devices/storage/GLMovableStock.h"
#include "devices/storage/GLRack.h"
#include "devices/vehicles/GLLinearTrack.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/ElementUnits.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/RecordBytes.h"
#include "tests/support/ServerFrame.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
// Every property value of every element, in model units, as text.
std::map<std::string, std::string> Values(CQoremuDoc& doc)
{
    std::map<std::string, std::string> values;
    CXmlParameterFile file;
    for (CGLElement* p : doc.GetElements())
        for (const CGLElementParamProperty* pProperty : file.GetPropertyList(p))
        {
            if (pProperty == nullptr)
                continue;
            if (!pProperty->IsPropertyGroup())
                values[p->m_strName + "." + pProperty->GetName()] = pProperty->ToString(p, -1);
            else
                for (const CGLElementParamProperty* pMember :
                     static_cast<const CGLElementParamPropertyGroup*>(pProperty)->GetChildren())
                    values[p->m_strName + "." + pProperty->GetName() + "." + pMember->GetName()] =
                        pMember->ToString(p, -1);
        }
    return values;
}

CGLElement* FirstConveyor(CQoremuDoc& doc)
{
    for (CGLElement* p : doc.GetElements())
        if (p->m_strName.find("CONV") != std::string::npos)
            return p;
    return nullptr;
}

std::string Folder()
{
    return qpath::CreateTempFolder("parameters");
}

// The Name of every Device of a saved file, in file order.
std::vector<std::string> DeviceNames(const std::string& strPath)
{
    std::vector<std::string> names;
    CXmlDocument saved;
    if (!LoadXmlDocument(strPath, saved))
        return names;
    for (const CXmlElement& device : saved.GetRoot().GetElementsByTagName("Device"))
    {
        std::string strName;
        device.GetAttribute("Name", strName);
        names.push_back(strName);
    }
    return names;
}

// The program's frame with the save dialog answered by a path (empty: cancelled).
class CParameterShell : public CServerFrame
{
public:
    bool ChooseSaveFile(const std::string&, const std::string& strName, const std::string&,
                        std::string& strPath) override
    {
        m_strOfferedSave = strName;
        strPath = m_strSavePath;
        return !m_strSavePath.empty();
    }
    std::string m_strSavePath, m_strOfferedSave;
};
} // namespace

// The two menu commands: saving offers DeviceParameter.xml and writes every element that has
// properties when nothing is selected, else the selected ones only; loading reads the chosen file
// into the model, and a cancelled choice changes nothing.
TEST(DeviceParameters, TheCommandsSaveTheSelectionOrEveryElementAndLoadTheChosenFile)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    BuildConveyorLineModel(doc, 1);
    CParameterShell shell;
    doc.SetShell(&shell);
    CGLElement* pConveyor = FirstConveyor(doc);
    ASSERT_NE(pConveyor, nullptr);
    std::vector<std::string> all;
    CXmlParameterFile lists;
    for (CGLElement* p : doc.GetElements())
        if (!lists.GetPropertyList(p).IsEmpty())
            all.push_back(p->m_strName);
    ASSERT_GT(all.size(), 1u);

    const std::string strFolder = Folder();
    shell.m_strSavePath = strFolder + "/all.xml";
    doc.OnSaveDeviceParameters();
    EXPECT_EQ(shell.m_strOfferedSave, "DeviceParameter.xml");
    EXPECT_EQ(DeviceNames(shell.m_strSavePath), all);

    doc.SelectElement(pConveyor);
    shell.m_strSavePath = strFolder + "/selected.xml";
    doc.OnSaveDeviceParameters();
    EXPECT_EQ(DeviceNames(shell.m_strSavePath), std::vector<std::string>{pConveyor->m_strName});
    // Two selected: those two, and no other.
    CGLElement* pOther =
        doc.FindElement(all.back() != pConveyor->m_strName ? all.back() : all.front());
    ASSERT_NE(pOther, nullptr);
    doc.SelectElement(pOther);
    shell.m_strSavePath = strFolder + "/two.xml";
    doc.OnSaveDeviceParameters();
    EXPECT_EQ(DeviceNames(shell.m_strSavePath),
              (std::vector<std::string>{pConveyor->m_strName, pOther->m_strName}));
    doc.ClearSelection();

    const float fLength = pConveyor->GetLength();
    pConveyor->SetSize(fLength + 1.0f, pConveyor->GetWidth(), pConveyor->GetHeight());
    doc.OnLoadDeviceParameters(); // cancelled
    EXPECT_FLOAT_EQ(pConveyor->GetLength(), fLength + 1.0f);
    EXPECT_EQ(shell.m_strOfferedFile, "DeviceParameter.xml");
    shell.m_strOpenFile = strFolder + "/selected.xml";
    doc.OnLoadDeviceParameters();
    EXPECT_FLOAT_EQ(pConveyor->GetLength(), fLength);
    EXPECT_EQ(messages.GetCount(), 0u);
}

// What a file does not name keeps its value, and what it names is set in the file's order, not
// in the order the element lists its properties: a Length given twice ends at the later value.
TEST(DeviceParameters, PropertiesApplyInFileOrderAndThoseNotInTheFileKeepTheirValues)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    BuildConveyorLineModel(doc, 1);
    CGLElement* pConveyor = FirstConveyor(doc);
    ASSERT_NE(pConveyor, nullptr);
    pConveyor->SetSpeed(0.5f);
    const float fHeight = pConveyor->GetHeight();
    const std::string strPath = Folder() + "/order.xml";
    std::ofstream(strPath) << "<Vemto_Device_Parameter Format_Version=\"1.0\"><Device Name=\""
                           << pConveyor->m_strName
                           << "\"><Dimention><Width Unit=\"mm\">900</Width>"
                              "<Length Unit=\"m\">3.5</Length></Dimention>"
                              "<Dimention><Length Unit=\"m\">4.5</Length></Dimention>"
                              "</Device></Vemto_Device_Parameter>";
    ASSERT_TRUE(LoadModelDeviceParameters(doc, strPath));
    EXPECT_FLOAT_EQ(pConveyor->GetLength(), 4.5f);
    EXPECT_FLOAT_EQ(pConveyor->GetWidth(), 0.9f);
    EXPECT_FLOAT_EQ(pConveyor->GetHeight(), fHeight);
    EXPECT_FLOAT_EQ(pConveyor->GetSpeed(), 0.5f);
    EXPECT_EQ(messages.GetCount(), 0u);
}

// A file that is not a device parameter file of format 1.0 changes no element; only one that does
// not parse says so.
TEST(DeviceParameters, AFileOfAnotherKindOrFormatChangesNothing)
{
    CQoremuDoc doc;
    BuildConveyorLineModel(doc, 1);
    CGLElement* pConveyor = FirstConveyor(doc);
    ASSERT_NE(pConveyor, nullptr);
    const std::string strDevice = "<Device Name=\"" + pConveyor->m_strName +
                                  "\"><Dimention><Length Unit=\"m\">3.5</Length></Dimention>"
                                  "</Device>";
    struct SCase
    {
        const char* pszWhat;
        std::string strText;
        std::vector<std::string> messages;
    };
    const SCase aCases[] = {
        {"another root",
         "<Device_Parameter Format_Version=\"1.0\">" + strDevice + "</Device_Parameter>",
         {}},
        {"no version", "<Vemto_Device_Parameter>" + strDevice + "</Vemto_Device_Parameter>", {}},
        {"version 2",
         "<Vemto_Device_Parameter Format_Version=\"2.0\">" + strDevice +
             "</Vemto_Device_Parameter>",
         {}},
        {"not XML",
         "<Vemto_Device_Parameter Format_Version=\"1.0\">\n" + strDevice,
         {"XML Read Error!\n\nFileName: kind.xml\nLine: 2"}},
    };
    const auto before = Values(doc);
    for (const SCase& c : aCases)
    {
        CScopedMessageRecorder recorder;
        const std::string strPath = Folder() + "/kind.xml";
        std::ofstream(strPath) << c.strText;
        EXPECT_FALSE(LoadModelDeviceParameters(doc, strPath)) << c.pszWhat;
        EXPECT_EQ(Values(doc), before) << c.pszWhat;
        std::vector<std::string> texts;
        for (const auto& m : recorder.GetMessages())
            texts.push_back(m.m_strText);
        EXPECT_EQ(texts, c.messages) << c.pszWhat;
    }
}

TEST(DeviceParameters, SavedInMillimetresLoadIntoAMetreModelWithTheSameValues)
{
    CScopedMessageRecorder messages;
    CQoremuDoc source;
    BuildConveyorLineModel(source, 1);
    source.SetUnits(0, source.GetSpeedUnit(), source.GetTimeUnit()); // mm
    const std::string strPath = Folder() + "/DeviceParameter.xml";
    ASSERT_TRUE(SaveModelDeviceParameters(source, strPath)); // nothing selected: all
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(qpath::ReadWholeFile(strPath, bytes));
    const std::string strText(bytes.begin(), bytes.end());
    EXPECT_NE(strText.find("Unit=\"mm\""), std::string::npos);
    // One element a line: a line feed after the root's start, each Device and each element.
    EXPECT_NE(strText.find("<Vemto_Device_Parameter Format_Version=\"1.0\">\n<Device Name=\""),
              std::string::npos);
    EXPECT_NE(strText.find("</Device>\n</Vemto_Device_Parameter>"), std::string::npos);
    EXPECT_NE(strText.find("<Dimention>\n<Length Unit=\"mm\">"), std::string::npos);
    EXPECT_NE(strText.find("</Dimention>\n<"), std::string::npos);
    EXPECT_EQ(strText.find('\t'), std::string::npos);

    CQoremuDoc target;
    BuildConveyorLineModel(target, 1);
    target.SetUnits(2, target.GetSpeedUnit(), target.GetTimeUnit()); // m
    CGLElement* pConveyor = FirstConveyor(target);
    ASSERT_NE(pConveyor, nullptr);
    pConveyor->SetSize(pConveyor->GetLength() * 2.0f, pConveyor->GetWidth(),
                       pConveyor->GetHeight());
    EXPECT_NE(Values(target), Values(source));
    ASSERT_TRUE(LoadModelDeviceParameters(target, strPath));
    EXPECT_EQ(Values(target), Values(source));
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(DeviceParameters, SpeedsSavedInAnySpeedUnitLoadBackWithTheSameValues)
{
    // Every speed unit is named metres per minute in the file: whatever unit the model shows,
    // the speeds saved must come back as they were, in a model of any speed unit.
    for (int nSavedUnit : {0, 1, 2})
        for (int nLoadUnit : {0, 1})
        {
            SCOPED_TRACE(std::to_string(nSavedUnit) + " " + std::to_string(nLoadUnit));
            CScopedMessageRecorder messages;
            CQoremuDoc source;
            BuildConveyorLineModel(source, 1);
            source.SetUnits(2, nSavedUnit, 0);
            CGLElement* pSaved = FirstConveyor(source);
            ASSERT_NE(pSaved, nullptr);
            pSaved->SetSpeed(0.75f);
            const std::string strPath = Folder() + "/DeviceParameter.xml";
            ASSERT_TRUE(SaveModelDeviceParameters(source, strPath));
            std::vector<std::uint8_t> bytes;
            ASSERT_TRUE(qpath::ReadWholeFile(strPath, bytes));
            const std::string strText(bytes.begin(), bytes.end());
            // 0.75 m/s is 45 m/min; the file is in Shift-JIS, in which 分 is 95 AA.
            EXPECT_NE(strText.find("<Speed Unit=\"m/\x95\xAA\">45</Speed>"), std::string::npos);

            CQoremuDoc target;
            BuildConveyorLineModel(target, 1);
            target.SetUnits(2, nLoadUnit, 0);
            CGLElement* pLoaded = FirstConveyor(target);
            ASSERT_NE(pLoaded, nullptr);
            pLoaded->SetSpeed(0.2f);
            ASSERT_TRUE(LoadModelDeviceParameters(target, strPath));
            EXPECT_FLOAT_EQ(pLoaded->GetSpeed(), 0.75f);
            EXPECT_EQ(Values(target), Values(source));
            EXPECT_EQ(messages.GetCount(), 0u);
        }
}

TEST(DeviceParameters, SelectionVersionsAndUnknownNames)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    BuildConveyorLineModel(doc, 1);
    CGLElement* pConveyor = FirstConveyor(doc);
    ASSERT_NE(pConveyor, nullptr);
    doc.SelectElement(pConveyor);
    const std::string strFolder = Folder();
    ASSERT_TRUE(SaveModelDeviceParameters(doc, strFolder + "/selected.xml"));
    CXmlDocument saved;
    ASSERT_TRUE(LoadXmlDocument(strFolder + "/selected.xml", saved));
    ASSERT_EQ(saved.GetRoot().GetElementsByTagName("Device").size(), 1u);

    // Devices follow the selection as it was made, not the model's order of its elements.
    CGLElement* pLast = doc.GetElements().back();
    ASSERT_NE(pLast, pConveyor);
    doc.ClearSelection();
    doc.SelectElement(pLast);
    doc.SelectElement(pConveyor);
    ASSERT_TRUE(SaveModelDeviceParameters(doc, strFolder + "/two.xml"));
    CXmlDocument two;
    ASSERT_TRUE(LoadXmlDocument(strFolder + "/two.xml", two));
    std::vector<std::string> names;
    for (const CXmlElement& device : two.GetRoot().GetElementsByTagName("Device"))
    {
        std::string strName;
        device.GetAttribute("Name", strName);
        names.push_back(strName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{pLast->m_strName, pConveyor->m_strName}));
    doc.ClearSelection();

    const float fLength = pConveyor->GetLength();
    struct SCase
    {
        const char* pszVersion;
        const char* pszName;
        bool bResult;
        float fLength;
    };
    const SCase aCases[] = {
        {"1.00", pConveyor->m_strName.c_str(), true, 3.5f},
        {"1.1", pConveyor->m_strName.c_str(), false, fLength},
        {"1.0", "NO_SUCH_ELEMENT", true, fLength},
    };
    for (const SCase& c : aCases)
    {
        const std::string strPath = strFolder + "/case.xml";
        std::ofstream(strPath)
            << "<?xml version=\"1.0\"?><Vemto_Device_Parameter Format_Version=\"" << c.pszVersion
            << "\"><Device Name=\"" << c.pszName
            << "\"><Unknown>1</Unknown><Dimention><Length Unit=\"m\">3.5</Length>"
               "</Dimention>"
               "</Device></Vemto_Device_Parameter>";
        CXmlParameterFile file;
        EXPECT_EQ(file.LoadDeviceParameters(doc.GetElements(), strPath), c.bResult) << c.pszVersion;
        EXPECT_FLOAT_EQ(pConveyor->GetLength(), c.fLength) << c.pszVersion << c.pszName;
        pConveyor->SetSize(fLength, pConveyor->GetWidth(), pConveyor->GetHeight());
    }

    const std::string strPath = strFolder + "/noname.xml";
    std::ofstream(strPath) << "<Vemto_Device_Parameter Format_Version=\"1\"><Device/>"
                              "</Vemto_Device_Parameter>";
    CXmlParameterFile file;
    EXPECT_FALSE(file.LoadDeviceParameters(doc.GetElements(), strPath));
    EXPECT_EQ(messages.GetMessages().back().m_strText, "没有定义属性值[Name]。");
}

// Devices are applied as they are read: one of an unknown name is passed over and the rest still
// load; one without a name ends the load, keeping what the Devices before it set.
TEST(DeviceParameters, DevicesApplyInTurnUntilOneHasNoName)
{
    CQoremuDoc doc;
    BuildConveyorLineModel(doc, 1);
    std::vector<CGLElement*> conveyors;
    for (CGLElement* p : doc.GetElements())
        if (p->m_strName.find("CONV") != std::string::npos)
            conveyors.push_back(p);
    ASSERT_GE(conveyors.size(), 2u);
    CGLElement* pFirst = conveyors[0];
    CGLElement* pLast = conveyors.back();
    const float fFirst = pFirst->GetLength(), fLast = pLast->GetLength();
    auto device = [](const std::string& strNameAttribute, const char* pszLength)
    {
        return "<Device" + strNameAttribute + "><Dimention><Length Unit=\"m\">" + pszLength +
               "</Length></Dimention></Device>";
    };
    struct SCase
    {
        const char* pszWhat;
        std::string strMiddle;
        bool bResult;
        float fLast;
        std::size_t nMessages;
    };
    const SCase aCases[] = {
        {"unknown name", device(" Name=\"NO_SUCH_ELEMENT\"", "9"), true, 4.5f, 0},
        {"no name", device("", "9"), false, fLast, 1},
    };
    for (const SCase& c : aCases)
    {
        CScopedMessageRecorder messages;
        pFirst->SetSize(fFirst, pFirst->GetWidth(), pFirst->GetHeight());
        pLast->SetSize(fLast, pLast->GetWidth(), pLast->GetHeight());
        const std::string strPath = Folder() + "/devices.xml";
        std::ofstream(strPath) << "<Vemto_Device_Parameter Format_Version=\"1.0\">"
                               << device(" Name=\"" + pFirst->m_strName + "\"", "3.5")
                               << c.strMiddle << device(" Name=\"" + pLast->m_strName + "\"", "4.5")
                               << "</Vemto_Device_Parameter>";
        EXPECT_EQ(LoadModelDeviceParameters(doc, strPath), c.bResult) << c.pszWhat;
        EXPECT_FLOAT_EQ(pFirst->GetLength(), 3.5f) << c.pszWhat;
        EXPECT_FLOAT_EQ(pLast->GetLength(), c.fLast) << c.pszWhat;
        EXPECT_EQ(messages.GetCount(), c.nMessages) << c.pszWhat;
    }
}

// Elements derive what follows from their read-back parameters: a linear track system's bay count
// follows its span counts once the file is read.
TEST(DeviceParameters, ALinearTrackSystemCountsItsBaysFromTheSpansItReadBack)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    auto* pSystem = new CGLLinearTrackSystem(0.0f, 0.0f, 0.0f, "SYSTEM_STREAMER_1", 1, &doc);
    doc.AddElement(pSystem, true);
    ASSERT_EQ(pSystem->GetBayCount(), 12);
    const std::string strPath = Folder() + "/spans.xml";
    std::ofstream(strPath)
        << "<?xml version=\"1.0\"?><Vemto_Device_Parameter Format_Version=\"1.0\">"
           "<Device Name=\"SYSTEM_STREAMER_1\"><Location><SpanCount>5</SpanCount>"
           "<SpanCellCount>3</SpanCellCount></Location></Device>"
           "</Vemto_Device_Parameter>";
    ASSERT_TRUE(LoadModelDeviceParameters(doc, strPath));
    EXPECT_EQ(pSystem->GetSpanCount(), 5);
    EXPECT_EQ(pSystem->GetBayCount(), 15);
    EXPECT_EQ(messages.GetCount(), 0u);
}

// A shuttle read back fits its carriage to the cells it now has: the Height and CellHeight of the
// file are only stored as they are read, and the read-back's end makes a carriage taller than a
// cell a third of it; one switched to two platforms by the file, two thirds taller than a cell,
// and it serves the level above.
TEST(DeviceParameters, AShuttleFitsItsCarriageToTheCellsItReadBack)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    BuildLinearTrackSystemModel(doc, "CGLIOSection3");
    CGLLinearTrackSystem* pSystem = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (auto* pFound = dynamic_cast<CGLLinearTrackSystem*>(p))
            pSystem = pFound;
    ASSERT_NE(pSystem, nullptr);
    CGLLinearTrack* pFirst = pSystem->GetPlacedTrack(1);
    CGLLinearTrack* pThird = pSystem->GetPlacedTrack(3);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pThird, nullptr);
    const std::string strPath = Folder() + "/shuttles.xml";
    std::ofstream(strPath)
        << "<?xml version=\"1.0\"?><Vemto_Device_Parameter Format_Version=\"1.0\">"
           "<Device Name=\""
        << pFirst->m_strName
        << "\"><Dimention>"
           "<Height>0.7</Height><CellHeight>0.5</CellHeight></Dimention></Device>"
           "<Device Name=\""
        << pThird->m_strName
        << "\"><Dimention>"
           "<Height>0.2</Height><CellHeight>0.5</CellHeight></Dimention>"
           "<DoubleMode>1</DoubleMode></Device>"
           "</Vemto_Device_Parameter>";
    ASSERT_TRUE(LoadModelDeviceParameters(doc, strPath));
    EXPECT_NEAR(pFirst->GetDoryHeight(), 0.5f / 3.0f, 1e-5);
    EXPECT_NEAR(pThird->GetDoryHeight(), 0.5f * 4.0f / 3.0f, 1e-5);
    EXPECT_EQ(pThird->GetDoubleModeFlag(), 1);
    EXPECT_EQ(pSystem->GetServingTrack(4), pThird);
    EXPECT_EQ(messages.GetCount(), 0u);
}

// A crane's level table follows the cell height it reads back; a crane with its own level
// heights (table mode 1) keeps them through the same load.
TEST(DeviceParameters, ACraneRebuildsItsLevelTableFromTheCellHeightItReadBack)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    auto* pUniform = new CGLCrane;
    auto* pOwn = new CGLCrane;
    for (CGLCrane* p : {pUniform, pOwn})
    {
        int nId = 0;
        p->m_strName = doc.NewElementName("CRANE_", &nId);
        p->m_nId = nId;
        p->SetDocument(&doc);
        doc.AddElement(p, true);
    }
    pOwn->SetLevelTableMode(1);
    pOwn->ApplyLevelSpacing(1, {0.275f, 1.0f, 1.5f, 1.1f, 1.1f, 1.1f});
    const std::vector<float> own = pOwn->GetLevelPositions();
    const std::string strPath = Folder() + "/crane.xml";
    std::string strXml = "<?xml version=\"1.0\"?><Vemto_Device_Parameter Format_Version=\"1.0\">";
    for (CGLCrane* p : {pUniform, pOwn})
        strXml += "<Device Name=\"" + p->m_strName +
                  "\"><Dimention-RackCell><Height Unit=\"m\">1.5</Height></Dimention-RackCell>"
                  "</Device>";
    std::ofstream(strPath) << strXml << "</Vemto_Device_Parameter>";
    ASSERT_TRUE(LoadModelDeviceParameters(doc, strPath));
    EXPECT_EQ(messages.GetCount(), 0u);
    for (CGLCrane* p : {pUniform, pOwn})
        EXPECT_FLOAT_EQ(p->GetRackCellHeight(), 1.5f);
    // First level at 0.275, then 1.5 of cell and 0.1 of beam per level.
    const std::vector<float> expected = {0.275f, 1.875f, 3.475f, 5.075f, 6.675f, 8.275f};
    ASSERT_EQ(pUniform->GetLevelPositions().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(pUniform->GetLevelPositions()[i], expected[i], 1e-4) << i;
    EXPECT_NEAR(pUniform->GetHeight(), 8.275f, 1e-4);
    ASSERT_EQ(pOwn->GetLevelPositions().size(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i)
        EXPECT_NEAR(pOwn->GetLevelPositions()[i], own[i], 1e-5) << i;
}

// A crane with its own level heights that reads a larger level count keeps the heights of its
// levels and gives each new level the cell height.
TEST(DeviceParameters, ACraneWithItsOwnLevelHeightsGivesNewLevelsTheCellHeight)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    auto* pCrane = new CGLCrane;
    int nId = 0;
    pCrane->m_strName = doc.NewElementName("CRANE_", &nId);
    pCrane->m_nId = nId;
    pCrane->SetDocument(&doc);
    doc.AddElement(pCrane, true);
    pCrane->SetLevelTableMode(1);
    pCrane->ApplyLevelSpacing(1, {0.275f, 1.0f, 1.5f, 1.1f, 1.1f, 1.1f});
    const std::string strPath = Folder() + "/crane-levels.xml";
    std::ofstream(strPath)
        << "<?xml version=\"1.0\"?><Vemto_Device_Parameter Format_Version=\"1.0\">"
           "<Device Name=\"" +
               pCrane->m_strName +
               "\"><Location><LevelCount>7</LevelCount></Location></Device>"
               "</Vemto_Device_Parameter>";
    ASSERT_TRUE(LoadModelDeviceParameters(doc, strPath));
    EXPECT_EQ(messages.GetCount(), 0u);
    ASSERT_EQ(pCrane->GetLevelCount(), 7);
    ASSERT_EQ(pCrane->GetLevelPositions().size(), 8u);
    const float clear[7] = {1.0f, 1.5f, 1.1f, 1.1f, 1.1f, 1.1f, 1.1f};
    for (int n = 1; n <= 7; ++n)
        EXPECT_NEAR(pCrane->LevelHeight(n), clear[n - 1], 1e-5) << n;
    // 0.275 + 1.0 + 1.5 + 5 x 1.1 of levels and 7 beams of 0.1.
    EXPECT_NEAR(pCrane->GetLevelPositions().back(), 8.975f, 1e-4);
    EXPECT_NEAR(pCrane->GetHeight(), 8.975f, 1e-4);
    EXPECT_NEAR(pCrane->m_fCraneHeight, 8.975f, 1e-4);
}

TEST(DeviceParameters, ASimpleInputOutputSectionCarriesItsTimeDoubleModeAndArrow)
{
    CScopedMessageRecorder messages;
    auto firstSection = [](CQoremuDoc& doc) -> CGLElement*
    {
        for (CGLElement* p : doc.GetElements())
            if (std::string(p->GetRuntimeClass()->m_lpszClassName) == "CGLIOSection")
                return p;
        return nullptr;
    };
    CQoremuDoc source;
    BuildFloorStationLineModel(source);
    CGLElement* pSection = firstSection(source);
    ASSERT_NE(pSection, nullptr);
    pSection->SetCycleTime(7.5f);
    pSection->SetDoubleMode(1);
    pSection->SetShowMark1(1);
    const std::string strPath = Folder() + "/sections.xml";
    ASSERT_TRUE(SaveModelDeviceParameters(source, strPath));
    CXmlDocument saved;
    ASSERT_TRUE(LoadXmlDocument(strPath, saved));
    bool bFound = false;
    for (const CXmlElement& device : saved.GetRoot().GetElementsByTagName("Device"))
    {
        std::string strName;
        if (!device.GetAttribute("Name", strName) || strName != pSection->m_strName)
            continue;
        bFound = true;
        for (const char* psz : {"Arrow", "Time", "DoubleMode"})
            EXPECT_EQ(device.GetElementsByTagName(psz).size(), 1u) << psz;
        for (const char* psz : {"Speed", "BarCode", "Visible", "Layer", "Color3"})
            EXPECT_TRUE(device.GetElementsByTagName(psz).empty()) << psz;
    }
    EXPECT_TRUE(bFound);

    CQoremuDoc target;
    BuildFloorStationLineModel(target);
    CGLElement* pTarget = firstSection(target);
    ASSERT_NE(pTarget, nullptr);
    ASSERT_TRUE(LoadModelDeviceParameters(target, strPath));
    EXPECT_FLOAT_EQ(pTarget->GetCycleTime(), 7.5f);
    EXPECT_EQ(pTarget->GetDoubleMode(), 1);
    EXPECT_EQ(pTarget->GetShowMark1(), 1);
    EXPECT_EQ(messages.GetCount(), 0u);
}

// A lift section's Height goes into the file as its own height, not its raised top: saved and read
// back, a crane's section and a track system's multi-place section keep their height (read back,
// the raised top made each save and load taller by LiftUpMax).
TEST(DeviceParameters, ALiftSectionKeepsItsHeightThroughSaveAndLoad)
{
    CScopedMessageRecorder messages;
    auto firstOfClass = [](CQoremuDoc& doc, const std::string& strClass) -> CGLIOSection2*
    {
        for (CGLElement* p : doc.GetElements())
            if (strClass == p->GetRuntimeClass()->m_lpszClassName)
                return dynamic_cast<CGLIOSection2*>(p);
        return nullptr;
    };
    struct SCase
    {
        const char* pszClass;
        void (*pfnBuild)(CQoremuDoc&);
    };
    for (const SCase& c : {SCase{"CGLIOSection2", &BuildIOSectionCraneLineModel},
                           SCase{"CGLIOSection3", [](CQoremuDoc& d)
                                 { BuildLinearTrackSystemModel(d, "CGLIOSection3"); }}})
    {
        SCOPED_TRACE(c.pszClass);
        CQoremuDoc doc;
        c.pfnBuild(doc);
        CGLIOSection2* pSection = firstOfClass(doc, c.pszClass);
        ASSERT_NE(pSection, nullptr);
        pSection->SetForm(4);
        pSection->UpdateKindFromForm();
        pSection->SetOwnHeight(0.3f);
        pSection->SetLiftUpMax(0.5f);
        ASSERT_FLOAT_EQ(pSection->GetHeight(), 0.8f);
        const std::string strPath = Folder() + "/lift.xml";
        for (int nRound = 0; nRound < 2; ++nRound)
        {
            ASSERT_TRUE(SaveModelDeviceParameters(doc, strPath));
            ASSERT_TRUE(LoadModelDeviceParameters(doc, strPath));
            EXPECT_FLOAT_EQ(pSection->GetOwnHeight(), 0.3f) << nRound;
            EXPECT_FLOAT_EQ(pSection->GetHeight(), 0.8f) << nRound;
        }
    }
    EXPECT_EQ(messages.GetCount(), 0u);
}

// An output section with a lift answers its raised top as its height (where a load is put on
// it), but the file carries its own Height: saved and loaded back again and again, it keeps the
// height it has and its raised top stays where it was.
TEST(DeviceParameters, ALiftOutputSectionKeepsItsHeightThroughSaveAndLoad)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    BuildPalletizingLineModel(doc);
    CInOutputSectionCommon* pSection = nullptr;
    for (CGLElement* p : doc.GetElements())
        if (std::string(p->GetRuntimeClass()->m_lpszClassName) == "CGLOutputSection")
            pSection = dynamic_cast<CInOutputSectionCommon*>(p);
    ASSERT_NE(pSection, nullptr);
    pSection->SetAction(CInOutputSectionCommon::ACTION_LIFT); // as a model file may hold it
    pSection->SetHeight(0.3f);
    pSection->SetLiftUpMax(0.5f);
    ASSERT_FLOAT_EQ(pSection->GetHeight(), 0.8f);
    const std::string strPath = Folder() + "/lift-output.xml";
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        ASSERT_TRUE(SaveModelDeviceParameters(doc, strPath));
        ASSERT_TRUE(LoadModelDeviceParameters(doc, strPath));
        EXPECT_FLOAT_EQ(pSection->GetOwnHeight(), 0.3f) << nRound;
        EXPECT_FLOAT_EQ(pSection->GetHeight(), 0.8f) << nRound;
    }
    EXPECT_EQ(messages.GetCount(), 0u);
}

// The sections in front of a crane, the output one among them, face the way they did after a
// file the program wrote is loaded back, and after a file that gives only a width, however often.
TEST(DeviceParameters, SectionsInFrontOfACraneKeepTheirFacingThroughAFile)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    BuildIOSectionCraneLineModel(doc);
    std::vector<CGLIOSection2*> sections;
    for (CGLElement* p : doc.GetElements())
        if (auto* pSection = dynamic_cast<CGLIOSection2*>(p))
            sections.push_back(pSection);
    ASSERT_EQ(sections.size(), 2u);
    CGLIOSection2* pOutput = sections[0]->GetDirection() == 1 ? sections[0] : sections[1];
    ASSERT_EQ(pOutput->GetDirection(), 1);
    ASSERT_NE(dynamic_cast<CGLCrane*>(pOutput->GetParentDevice()), nullptr);
    std::vector<float> headings;
    for (CGLIOSection2* p : sections)
        headings.push_back(p->GetLocalRotationZ());

    const std::string strFolder = Folder();
    const std::string strSaved = strFolder + "/sections.xml";
    ASSERT_TRUE(SaveModelDeviceParameters(doc, strSaved));
    const std::string strWidthOnly = strFolder + "/width.xml";
    std::ofstream(strWidthOnly) << "<Vemto_Device_Parameter Format_Version=\"1.0\"><Device Name=\""
                                << pOutput->m_strName
                                << "\"><Dimention><Width Unit=\"m\">1.1</Width></Dimention>"
                                   "</Device></Vemto_Device_Parameter>";
    for (const std::string& strPath : {strSaved, strSaved, strWidthOnly, strWidthOnly})
    {
        SCOPED_TRACE(strPath);
        ASSERT_TRUE(LoadModelDeviceParameters(doc, strPath));
        for (std::size_t i = 0; i < sections.size(); ++i)
            EXPECT_FLOAT_EQ(sections[i]->GetLocalRotationZ(), headings[i]) << i;
    }
    EXPECT_FLOAT_EQ(pOutput->GetWidth(), 1.1f);
    EXPECT_EQ(messages.GetCount(), 0u);
}

// After a parameter file the document refreshes every element: a rack's spans and its length
// follow the counts and cell sizes the file gave; a flow rack and a carrousel keep the outline
// of their own geometry.
TEST(DeviceParameters, RacksFollowTheFileAfterTheRefresh)
{
    CScopedMessageRecorder messages;
    auto addRack = [](CQoremuDoc& doc)
    {
        auto* pRack = new CGLRack(0.0f, 0.0f, 0.0f, "RACK_1", 1, &doc, nullptr);
        doc.AddElement(pRack, true);
        return pRack;
    };
    CQoremuDoc source;
    CGLRack* pSource = addRack(source);
    pSource->SetBayCount(20);
    pSource->SetSpanCount(4);
    pSource->SetSpanCellCount(5);
    pSource->SetCellLength(1.0f);
    const std::string strPath = Folder() + "/racks.xml";
    ASSERT_TRUE(SaveModelDeviceParameters(source, strPath));

    CQoremuDoc target;
    CGLRack* pRack = addRack(target);
    auto* pFlow = new CGLFlowRack(10.0f, 0.0f, 0.0f, "FLOW_RACK_1", 2, &target, nullptr);
    target.AddElement(pFlow, true);
    auto* pCar = new CGLCarrousel(20.0f, 0.0f, 0.0f, "ROTATE_RACK_1", 3, &target, nullptr);
    target.AddElement(pCar, true);
    const float fFlowLength = pFlow->GetLength(), fFlowWidth = pFlow->GetWidth();
    const float fCarLength = pCar->GetLength(), fCarWidth = pCar->GetWidth();
    EXPECT_NEAR(pRack->GetLength(), 12 * 1.1f + 0.05f, 1e-4);
    ASSERT_TRUE(LoadModelDeviceParameters(target, strPath));
    EXPECT_NEAR(pRack->GetLength(), 20 * 1.0f + 0.05f, 1e-4);
    EXPECT_EQ(pRack->GetSpanLengths(), std::vector<float>(4, 5.0f));
    EXPECT_FLOAT_EQ(pFlow->GetLength(), fFlowLength);
    EXPECT_FLOAT_EQ(pFlow->GetWidth(), fFlowWidth);
    EXPECT_FLOAT_EQ(pCar->GetLength(), fCarLength);
    EXPECT_FLOAT_EQ(pCar->GetWidth(), fCarWidth);
}

// A movable stock whose file gives it another rack count makes its racks anew, numbered from its
// first bank, and the old racks take the pallets stored in them out of the model; the elements
// after the stock in the model are refreshed as well.
TEST(DeviceParameters, AMovableStockGivenAnotherRackCountMakesItsRacksAnew)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    CParameterShell shell;
    doc.SetShell(&shell);
    int nId = 0;
    const std::string strName = doc.NewElementName("MOVABLE_STOCK_", &nId);
    auto* pStock = new CGLMovableStock(0.0f, 0.0f, 0.0f, strName, nId, &doc);
    doc.AddElement(pStock, true);
    const auto rackCountFile = [&](const char* pszCount)
    {
        const std::string strPath = Folder() + "/movable_" + pszCount + ".xml";
        std::ofstream(strPath) << "<Vemto_Device_Parameter Format_Version=\"1.0\"><Device Name=\""
                               << strName << "\"><Dimention><RackCount>" << pszCount
                               << "</RackCount></Dimention></Device></Vemto_Device_Parameter>";
        return strPath;
    };
    // The load command with the file chosen.
    const auto load = [&](const std::string& strPath)
    {
        shell.m_strOpenFile = strPath;
        doc.OnLoadDeviceParameters();
    };
    load(rackCountFile("3"));
    ASSERT_EQ(pStock->GetWorkList().size(), 3u);
    std::vector<std::string> pallets;
    for (CGLElement* p : {pStock->GetWorkList().front(), pStock->GetWorkList().back()})
    {
        CGLElement* pPallet = doc.CreatePallet();
        ASSERT_NE(pPallet, nullptr);
        int bMerged = 0;
        ASSERT_EQ(static_cast<CGLRack*>(p)->AddBoxToCell(pPallet, 2, 1, &bMerged), 1);
        pallets.push_back(pPallet->m_strName);
    }
    // Listed after the stock: the refresh reaches it after the racks were made anew.
    auto* pAfter = new CGLRack(10.0f, 0.0f, 0.0f, "RACK_1", 99, &doc, nullptr);
    doc.AddElement(pAfter, true);
    pAfter->SetBayCount(20);
    pAfter->SetSpanCount(4);
    pAfter->SetSpanCellCount(5);

    load(rackCountFile("2"));
    EXPECT_FLOAT_EQ(pStock->GetRackCount(), 2.0f);
    EXPECT_EQ(pStock->GetBuiltRackCount(), 2);
    ASSERT_EQ(pStock->GetWorkList().size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        auto* pRack = dynamic_cast<CGLMovableRack*>(pStock->GetWorkList()[i]);
        ASSERT_NE(pRack, nullptr);
        EXPECT_EQ(pRack->m_strName, strName + "_" + std::to_string(i));
        EXPECT_EQ(pRack->GetBank(), i + 1);
        const CElementList* pCell = pRack->GetCellList(2, 1);
        EXPECT_TRUE(pCell == nullptr || pCell->empty());
    }
    for (const std::string& strPallet : pallets)
        EXPECT_EQ(doc.FindElement(strPallet), nullptr) << strPallet;
    ASSERT_EQ(pAfter->GetSpanLengths().size(), 4u);
    for (float f : pAfter->GetSpanLengths())
        EXPECT_NEAR(f, 5 * 1.1f, 1e-5);
    EXPECT_EQ(messages.GetCount(), 0u);
}

// After the device parameters are read back, a tray conveyor lays its chain out for its new
// Length and gives its trays its Width: ceil(Length / tray length) + 1 trays from -tray length.
TEST(DeviceParameters, ATrayConveyorRebuildsItsChainForTheLengthItReadBack)
{
    CScopedMessageRecorder messages;
    auto addTrays = [](CQoremuDoc& doc)
    {
        auto* p = new CGLConveyer2(0.0f, 0.0f, 0.0f, "CONVEYER2_1", 1, &doc);
        doc.AddElement(p, true);
        std::vector<std::string> names;
        p->GetCreatedNames(names);
        return p;
    };
    CQoremuDoc source;
    CGLConveyer2* pSource = addTrays(source);
    pSource->SetLength(4.0f);
    pSource->SetWidth(0.6f);
    const std::string strPath = Folder() + "/trays.xml";
    ASSERT_TRUE(SaveModelDeviceParameters(source, strPath));

    CQoremuDoc target;
    CGLConveyer2* p = addTrays(target);
    ASSERT_EQ(p->GetTrays().size(), 14u); // 10 / 0.8 = 12.5: 13 + 1
    ASSERT_TRUE(LoadModelDeviceParameters(target, strPath));
    EXPECT_EQ(messages.GetCount(), 0u);
    EXPECT_FLOAT_EQ(p->GetLength(), 4.0f);
    ASSERT_EQ(p->GetTrays().size(), 6u); // 4 / 0.8 = 5: 5 + 1
    for (std::size_t i = 0; i < p->GetTrays().size(); ++i)
    {
        const CGLConveyerBlock* pTray = p->GetTrays()[i];
        EXPECT_NEAR(pTray->GetLocalX(), -0.8f + 0.8f * static_cast<float>(i), 1e-5f) << i;
        EXPECT_FLOAT_EQ(pTray->m_fWidth, 0.6f) << i;
    }
}

// Saved and loaded back, a device parameter file leaves every element as it was: once its six-digit
// numbers have rounded the values to what they show, a second save and load changes no record,
// for every element class placed by the user.
TEST(DeviceParameters, EveryPlacedClassSavedAndLoadedBackKeepsItsRecord)
{
    const std::string strFolder = Folder();
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CQoremuDoc doc;
        if (doc.PlaceElementOfClass(strClass, "ELEMENT_") == nullptr)
            continue;
        doc.ClearSelection();
        const std::string strPath = strFolder + "/" + strClass + ".xml";
        auto roundTrip = [&]
        {
            EXPECT_TRUE(SaveModelDeviceParameters(doc, strPath));
            EXPECT_TRUE(LoadModelDeviceParameters(doc, strPath));
            std::map<std::string, std::vector<std::uint8_t>> records;
            for (CGLElement* p : doc.GetElements())
                records[p->m_strName] = WriteRecordBytes(p, &doc);
            return records;
        };
        const auto once = roundTrip();
        const auto twice = roundTrip();
        for (const auto& [strName, bytes] : once)
            EXPECT_TRUE(twice.at(strName) == bytes) << strName;
        doc.CloseDocument();
    }
}

// Each value of a device takes the text form of its type, in the file and back: a layer mask as
// its eight low bits written and a base-2 number read, a switch as TRUE or FALSE written and
// only TRUE, true, FALSE, false or a number read, a speed in the unit the file names beside it.
TEST(DeviceParameters, EachValueTakesTheTextFormOfItsType)
{
    CScopedMessageRecorder messages;
    CQoremuDoc doc;
    BuildConveyorLineModel(doc, 1);
    CGLElement* pConveyor = FirstConveyor(doc);
    ASSERT_NE(pConveyor, nullptr);
    pConveyor->SetLayer(0x105u);
    pConveyor->SetLock(1);
    pConveyor->SetSpeed(0.5f);
    const std::string strSaved = Folder() + "/forms.xml";
    ASSERT_TRUE(SaveModelDeviceParameters(doc, strSaved));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(qpath::ReadWholeFile(strSaved, bytes));
    const std::string strText(bytes.begin(), bytes.end());
    for (const char* psz :
         {"<Layer>00000101</Layer>", "<Lock>TRUE</Lock>", "<Speed Unit=\"m/\x95\xAA\">30</Speed>"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz;

    // The lock before the file is read is the other value than the one a Lock text gives.
    struct
    {
        const char* pszElement;
        int nLockBefore;
        unsigned nLayer;
        int nLock;
        float fSpeed;
    } const aCases[] = {
        {"<Layer>101</Layer>", 1, 5u, 1, 0.5f},
        {"<Layer>10a1</Layer>", 1, 9u, 1, 0.5f}, // a character other than 1 adds nothing
        {"<Layer>100000000</Layer>", 1, 256u, 1, 0.5f},
        {"<Lock>FALSE</Lock>", 1, 0x105u, 0, 0.5f},
        {"<Lock>true</Lock>", 0, 0x105u, 1, 0.5f},
        {"<Lock>True</Lock>", 1, 0x105u, 0, 0.5f}, // neither text: its number, 0
        {"<Lock>2</Lock>", 0, 0x105u, 1, 0.5f},
        {"<Speed Unit=\"m/\x95\xAA\">45</Speed>", 1, 0x105u, 1, 0.75f},
        {"<Speed Unit=\"knots\">2.5</Speed>", 1, 0x105u, 1, 2.5f}, // no such unit: unchanged
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszElement);
        pConveyor->SetLayer(0x105u);
        pConveyor->SetLock(c.nLockBefore);
        pConveyor->SetSpeed(0.5f);
        const std::string strPath = Folder() + "/form.xml";
        std::ofstream(strPath) << "<?xml version=\"1.0\" encoding=\"Shift-JIS\"?>"
                                  "<Vemto_Device_Parameter Format_Version=\"1.0\"><Device Name=\""
                               << pConveyor->m_strName << "\">" << c.pszElement
                               << "</Device></Vemto_Device_Parameter>";
        ASSERT_TRUE(LoadModelDeviceParameters(doc, strPath));
        EXPECT_EQ(pConveyor->GetLayer(), c.nLayer);
        EXPECT_EQ(pConveyor->GetLock(), c.nLock);
        EXPECT_FLOAT_EQ(pConveyor->GetSpeed(), c.fSpeed);
    }
    EXPECT_EQ(messages.GetCount(), 0u);
}

// A time is written in the model's time unit with that unit's name beside it, and read back
// from the unit the file names: a 90 s time saved in seconds, minutes or hours comes back as 90 s
// in a model that shows seconds, and stands as 1.5 in the file of a model in minutes.
TEST(DeviceParameters, TimesSavedInAnyTimeUnitLoadBackWithTheSameValues)
{
    // The first element of the model whose list has a time of its own, and that time.
    const auto findTime = [](CQoremuDoc& doc, CXmlParameterFile& file)
    {
        for (CGLElement* p : doc.GetElements())
            for (const CGLElementParamProperty* pProperty : file.GetPropertyList(p))
                if (pProperty != nullptr && !pProperty->IsPropertyGroup() &&
                    pProperty->GetUnitKind() == CGLElementParamProperty::UNIT_TIME)
                    return std::make_pair(p, pProperty);
        return std::make_pair(static_cast<CGLElement*>(nullptr),
                              static_cast<const CGLElementParamProperty*>(nullptr));
    };
    const struct
    {
        int nUnit;
        double dWritten;
    } aCases[] = {{0, 90.0}, {1, 1.5}, {2, 0.025}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nUnit);
        CScopedMessageRecorder messages;
        CQoremuDoc source;
        BuildStorageSystemModel(source);
        source.SetUnits(2, 0, c.nUnit);
        CXmlParameterFile sourceLists;
        const auto [pSaved, pTime] = findTime(source, sourceLists);
        ASSERT_NE(pSaved, nullptr);
        pTime->FromString(pSaved, "90", GetTimeUnitName(0));
        ASSERT_EQ(std::stod(pTime->ToString(pSaved, -1)), 90.0);
        const std::string strPath = Folder() + "/times.xml";
        ASSERT_TRUE(SaveModelDeviceParameters(source, strPath));

        CXmlDocument saved;
        ASSERT_TRUE(LoadXmlDocument(strPath, saved));
        int nFound = 0;
        for (const CXmlElement& device : saved.GetRoot().GetElementsByTagName("Device"))
        {
            std::string strName, strUnit;
            device.GetAttribute("Name", strName);
            if (strName != pSaved->m_strName)
                continue;
            const CXmlElement time = device.FindFirst(pTime->GetName());
            ASSERT_FALSE(time.IsNull());
            ASSERT_TRUE(time.GetAttribute("Unit", strUnit));
            EXPECT_EQ(strUnit, GetTimeUnitName(c.nUnit));
            EXPECT_NEAR(std::stod(time.GetText()), c.dWritten, 1e-6);
            ++nFound;
        }
        EXPECT_EQ(nFound, 1);

        CQoremuDoc target;
        BuildStorageSystemModel(target);
        target.SetUnits(2, 0, 0);
        CGLElement* pLoaded = target.FindElement(pSaved->m_strName);
        ASSERT_NE(pLoaded, nullptr);
        pTime->FromString(pLoaded, "5", GetTimeUnitName(0));
        ASSERT_TRUE(LoadModelDeviceParameters(target, strPath));
        EXPECT_EQ(std::stod(pTime->ToString(pLoaded, -1)), 90.0);
        // Six digits of an hour hold a time to a tenth of a millisecond.
        const std::map<std::string, std::string> loaded = Values(target), kept = Values(source);
        ASSERT_EQ(loaded.size(), kept.size());
        for (const auto& [strKey, strValue] : loaded)
            if (c.nUnit != 2 || strValue == kept.at(strKey))
                EXPECT_EQ(strValue, kept.at(strKey)) << strKey;
            else
                EXPECT_NEAR(std::stod(strValue), std::stod(kept.at(strKey)), 1e-3) << strKey;
        EXPECT_EQ(messages.GetCount(), 0u);
    }
}
