#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/NamedConnections.h"
#include "elements/TypeDefaults.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

TEST(CGLPalletIDManager, IssuesSixDigitIdsAndWraps)
{
    struct
    {
        const char* pszLast;
        int bPrefix;
        const char* pszNext;
    } const aCases[] = {
        {"0", 0, "000001"},       {"000001", 0, "000002"},  {"0", 1, "ID000001"},
        {"999999", 0, "000001"},  {"1500000", 0, "500002"}, {"junk", 0, "000001"},
        {"2500000", 0, "500002"}, // one wrap, then the last six digits
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszLast);
        CGLPalletIDManager manager;
        manager.SetLastPalletID(c.pszLast);
        manager.SetUsePrefix(c.bPrefix);
        std::string strId;
        manager.NextPalletID(strId);
        EXPECT_EQ(strId, c.pszNext);
    }
}

TEST(CGLPalletIDManager, PropertyRaiseResetAndConnections)
{
    CQoremuDoc doc;
    auto* pSource = AddTo<CRoomElement>(doc, "SOURCE_");
    auto* pManager = AddTo<CGLPalletIDManager>(doc, "ID_MANAGER_");
    std::string strId = "keep";
    EXPECT_FALSE(GetNextPalletID(pSource, strId));
    EXPECT_EQ(strId, "keep");
    AddNamedConnectionPair("IDManagerConnect", pSource, pManager);
    EXPECT_EQ(FindPalletIDManager(pSource), pManager);

    CMessageParam param;
    param.SetString("000100");
    ASSERT_TRUE(SetClassPropertyValue(pManager, "MaxPalletIDNumber", param));
    EXPECT_TRUE(RaisePalletID(pSource, "000120"));
    EXPECT_EQ(pManager->GetLastPalletID(), "000120");
    EXPECT_TRUE(RaisePalletID(pSource, "000090"));
    EXPECT_EQ(pManager->GetLastPalletID(), "000120");

    pManager->ResetForRun();
    ASSERT_TRUE(GetNextPalletID(pSource, strId));
    EXPECT_EQ(strId, "000001");
}

TEST(CGLPalletIDManager, NoDuplicatesAndArchive)
{
    CMessageRecorder recorder;
    IMessageHost* pOld = SetMessageHost(&recorder);
    CGLPalletIDManager manager;
    EXPECT_EQ(manager.Create(), nullptr);
    EXPECT_TRUE(recorder.Contains("CGLPalletIDManager::Create() not implemented!"));
    SetMessageHost(pOld);

    manager.SetLastPalletID("000042");
    manager.SetPrefix("PL");
    manager.SetUsePrefix(1);
    std::unique_ptr<CGLPalletIDManager> pCopy(RoundTrip<CGLPalletIDManager>(&manager));
    EXPECT_EQ(pCopy->GetLastPalletID(), "000042");
    EXPECT_EQ(pCopy->GetPrefix(), "PL");
    EXPECT_EQ(pCopy->GetUsePrefix(), 1);
}

namespace
{
// A document whose trace is listened to: it keeps every line with its severity, kind and element.
class CTracedDoc : public CQoremuDoc
{
public:
    struct SLine
    {
        std::string strText;
        int nSeverity, nKind;
        const CGLElement* pElement;
    };
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Lines.push_back({strText, nSeverity, nKind, pElement});
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<SLine> m_Lines;
};
} // namespace

// A source numbering its boxes from a manager whose counter the user typed in: the box gets the
// next six-digit number, a wrap is traced, and a counter that is out of the usual range (below
// zero, or past what a long holds) still gives six digits instead of stopping the run.
TEST(CGLPalletIDManager, SourceBoxesTakeTheNextNumberFromTheTypedCounter)
{
    struct
    {
        const char* pszCounter;
        const char* pszBarCode; // null: any six digits
        bool bWrapTraced;
    } const aCases[] = {
        {"0", "000001", false},       {"000041", "000042", false},
        {"999999", "000001", true},   {"1500000", "500002", true},
        {"-999999", "000002", false}, {"99999999999999999999999", nullptr, true},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCounter);
        CTracedDoc doc;
        PrepareRun(doc, 0.3, 0.3);
        auto* pSource = AddTo<CGLPartSource>(doc, "PART_SOURCE_");
        auto* pSink = AddTo<CGLPartSink>(doc, "PART_SINK_", 3.0f);
        auto* pManager = AddTo<CGLPalletIDManager>(doc, "ID_MANAGER_");
        pSink->SetInterval(1000.0f);
        pSource->SetNextDevice(pSink);
        AddNamedConnectionPair("IDManagerConnect", pSource, pManager);
        CMessageParam param;
        param.SetString(c.pszCounter);
        ASSERT_TRUE(SetClassPropertyValue(pManager, "MaxPalletIDNumber", param));

        for (int i = 0; i < 10 && pSink->m_WorkList.empty(); ++i)
            doc.SimulationStep();
        ASSERT_FALSE(pSink->m_WorkList.empty());
        const std::string strBarCode = pSink->m_WorkList.front()->GetBarCode();
        if (c.pszBarCode != nullptr)
        {
            EXPECT_EQ(strBarCode, c.pszBarCode);
        }
        EXPECT_EQ(strBarCode.size(), 6u);
        EXPECT_EQ(strBarCode.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_EQ(pManager->GetLastPalletID(), strBarCode);

        int nWraps = 0;
        for (const auto& line : doc.m_Lines)
            if (line.strText == "PalletID is over 1000000")
            {
                ++nWraps;
                EXPECT_EQ(line.nSeverity, 1);
                EXPECT_EQ(line.nKind, 12);
                EXPECT_EQ(line.pElement, pManager);
            }
        EXPECT_EQ(nWraps, c.bWrapTraced ? 1 : 0);
    }
}

namespace
{
// Writes a manager record as older versions did: the element record, then the fields the test
// gives.
class COldPalletIDManagerWriter : public CGLPalletIDManager
{
public:
    const CRuntimeClass* GetRuntimeClass() const override
    {
        return RUNTIME_CLASS(CGLPalletIDManager);
    }
    void Serialize(CArchive& ar) override
    {
        CGLElement::Serialize(ar);
        m_fields(ar);
    }
    std::function<void(CArchive&)> m_fields;
};
} // namespace

// A model saved by older versions opens with the manager's size, colour, counter and prefix as
// they were saved, and numbering goes on from the saved counter.
TEST(CGLPalletIDManager, OldRecordsOpenWithTheirSizeColourAndCounter)
{
    struct
    {
        std::int32_t nVersion;
        const char* pszNext;
    } const aCases[] = {{1, "000043"}, {2, "PL000043"}};
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nVersion);
        COldPalletIDManagerWriter w;
        w.m_fields = [&c](CArchive& ar)
        {
            ar << c.nVersion;
            // height, length, width, blue, green, red
            for (float f : {2.0f, 3.0f, 4.0f, 0.25f, 0.5f, 0.75f})
                ar << f;
            ar << std::string("000042");
            if (c.nVersion >= 2)
            {
                ar << std::string("PL");
                ar << std::int32_t{1};
            }
        };
        CArchive out;
        out.WriteObject(&w);
        CArchive in(out.GetBuffer());
        std::unique_ptr<CObject> pObject(in.ReadObject(RUNTIME_CLASS(CGLPalletIDManager)));
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        auto* pRead = dynamic_cast<CGLPalletIDManager*>(pObject.get());
        ASSERT_NE(pRead, nullptr);
        EXPECT_FLOAT_EQ(pRead->GetHeight(), 2.0f);
        EXPECT_FLOAT_EQ(pRead->GetLength(), 3.0f);
        EXPECT_FLOAT_EQ(pRead->GetWidth(), 4.0f);
        EXPECT_FLOAT_EQ(pRead->m_fColor1B, 0.25f);
        EXPECT_FLOAT_EQ(pRead->m_fColor1G, 0.5f);
        EXPECT_FLOAT_EQ(pRead->m_fColor1R, 0.75f);
        EXPECT_EQ(pRead->GetLastPalletID(), "000042");
        std::string strId;
        pRead->NextPalletID(strId);
        EXPECT_EQ(strId, c.pszNext);
    }
}

// The manager's type defaults: a missing profile file is created with its size and its green in
// whole colour components, and a manager made later takes the size written there.
TEST(CGLPalletIDManager, ProfileSectionWritesItsSizeAndColourAndReadsThemBack)
{
    CTempFolder folder;
    const std::string strProfile = folder.Write("qoremu.ini", "");
    std::filesystem::remove(strProfile);
    SetProfileFileName(strProfile);
    {
        CGLPalletIDManager manager;
    }
    std::ifstream file(strProfile);
    std::string strText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    std::erase(strText, '\r'); // the line ends of the profile file
    for (const char* psz :
         {"[PalletIDManager]", "Length=1.000000", "Height=1.000000", "Width=1.000000",
          "Color_1_Red=51\n", "Color_1_Green=153\n", "Color_1_Blue=51\n"})
        EXPECT_NE(strText.find(psz), std::string::npos) << psz << " in\n" << strText;
    EXPECT_LT(strText.find("Length="), strText.find("Height="));
    EXPECT_LT(strText.find("Height="), strText.find("Width="));
    folder.Write("qoremu.ini", "[PalletIDManager]\nLength=2.500000\nColor_1_Red=255\n");
    CGLPalletIDManager manager;
    EXPECT_FLOAT_EQ(manager.GetLength(), 2.5f);
    EXPECT_FLOAT_EQ(manager.m_fColor1R, 1.0f);
    EXPECT_FLOAT_EQ(manager.GetWidth(), 1.0f);
    SetProfileFileName("");
}
