#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFGraphics.h"
#include "dxf/GLDXFTranslater.h"
#include "elements/BASEWork.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"
#include "platform/Messages.h"
#include "tests/support/TestDocServices.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The next device of a translater: a fixed free length; it takes what it is given and notes the
// length of the load it was asked about.
class CRoomDevice : public CGLElement
{
public:
    explicit CRoomDevice(float fRoom) : m_fRoom(fRoom) {}
    float GetFreeRoom(CGLElement* /*pFrom*/, CGLElement* pLoad) override
    {
        m_fAskedLength = pLoad ? pLoad->GetLength() : -1.0f;
        return m_fRoom;
    }
    int AddBox(CGLElement* pLoad) override
    {
        m_pTaken = pLoad;
        return 1;
    }
    float m_fRoom;
    float m_fAskedLength = 0.0f;
    CGLElement* m_pTaken = nullptr;
};

void ReadDrawing(CGLDXFTranslater& gate)
{
    bool bFlat = true;
    ASSERT_TRUE(ReadDXFPairs("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n30\n0\n11\n300\n21\n"
                             "200\n31\n100\n0\nENDSEC\n0\nEOF\n",
                             *gate.m_pDXFFile, bFlat));
    BuildDXFDrawing(*gate.m_pDXFData, *gate.m_pDXFFile, bFlat);
    gate.m_pDXFData->m_bActive = 1; // as a drawing read from its file
    gate.SetDXFPositionX(0.3f);
    gate.SetDXFOffsetY(0.07f);
    gate.SetDXFRotationZ(90.0f);
}

void Size(CGLElement& load)
{
    load.SetLength(0.6f);
    load.SetWidth(0.4f);
    load.SetHeight(0.3f);
}
} // namespace

TEST(CGLDXFTranslater, LoadsPassResizedAndInTheDrawingsShapeWhenThereIsRoom)
{
    struct
    {
        const char* pszCase;
        bool bDrawing;
        int bPower;
        float fRoom;
        int nAccepted;
        float fAskedLength; // what the next device was asked about
        float fLengthAfter; // the load's length afterwards
        bool bShaped;       // the load shows the translater's drawing
    } const aCases[] = {
        {"no drawing: unchanged", false, 1, 1.0f, 1, 0.6f, 0.6f, false},
        {"no drawing, too little room for 0.6", false, 1, 0.3f, 0, 0.6f, 0.6f, false},
        {"drawing: offered as 0.3", true, 1, 1.0f, 1, 0.3f, 0.3f, true},
        {"drawing, room 0.15: refused, 0.6 again", true, 1, 0.15f, 0, 0.3f, 0.6f, false},
        {"unpowered", true, 0, 1.0f, 0, 0.0f, 0.6f, false},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        CTestDocServices doc; // outlives the translater, which it is told of
        CGLDXFTranslater gate;
        gate.SetPartLength(0.3f);
        gate.SetPartWidth(0.2f);
        gate.SetPartHeight(0.25f);
        if (c.bDrawing)
            ReadDrawing(gate);
        gate.SetPower(c.bPower);
        CRoomDevice next(c.fRoom);
        gate.m_pNextDevice = &next;
        gate.m_pDocument = &doc;
        CBASEWork load;
        Size(load);
        load.m_strName = "LOAD";

        const float fRoom = gate.GetFreeRoom(nullptr, &load);
        EXPECT_EQ(fRoom, c.bPower ? c.fRoom : 0.0f) << "the room query answers the next device's";
        EXPECT_FLOAT_EQ(load.GetLength(), 0.6f) << "the room query leaves the load as it was";
        next.m_fAskedLength = 0.0f;

        EXPECT_EQ(gate.AddBox(&load), c.nAccepted);
        EXPECT_FLOAT_EQ(next.m_fAskedLength, c.fAskedLength);
        EXPECT_FLOAT_EQ(load.GetLength(), c.fLengthAfter);
        EXPECT_EQ(next.m_pTaken, c.nAccepted ? &load : nullptr);
        // an accepted load is traced as arrived, a refused one not at all
        ASSERT_EQ(doc.m_Trace.size(), c.nAccepted ? 1u : 0u);
        if (c.nAccepted)
        {
            EXPECT_EQ(doc.m_Trace[0].m_strText, "LOAD arrived at here.");
            EXPECT_EQ(doc.m_Trace[0].m_pElement, &gate);
        }
        EXPECT_EQ(load.m_pDXFData == gate.m_pDXFData, c.bShaped);
        if (c.bShaped)
        {
            EXPECT_FLOAT_EQ(load.GetWidth(), 0.2f);
            EXPECT_FLOAT_EQ(load.GetHeight(), 0.25f);
            EXPECT_FLOAT_EQ(load.GetDXFPositionX(), 0.3f);
            EXPECT_FLOAT_EQ(load.GetDXFOffsetY(), 0.07f);
            EXPECT_FLOAT_EQ(load.GetDXFRotationZ(), 90.0f);
            EXPECT_EQ(load.IsDisplayListDirty(), 1);
        }
    }
    CGLDXFTranslater alone;
    CBASEWork load;
    Size(load);
    EXPECT_EQ(alone.AddBox(&load), 0) << "nothing to hand the load to";
    EXPECT_EQ(alone.GetFreeRoom(nullptr, &load), 0.0f);
}

TEST(CGLDXFTranslater, RecordKeepsSizesFlagReadsAsOneAndOldModelsRegisterTheDrawing)
{
    // A record as a file holds it: the base element, a flag word 0 and the three part sizes.
    CGLDXFTranslater written;
    CArchive out;
    written.CGLElement::Serialize(out);
    std::int32_t nFlag = 0;
    out.Field(nFlag);
    for (float f : {0.3f, 0.2f, 0.25f})
        out.Field(f);

    for (int nModelVersion : {19, 20})
    {
        SCOPED_TRACE(nModelVersion);
        CQoremuDoc doc;
        doc.SetLoadedVersion(nModelVersion);
        auto* pRead = new CGLDXFTranslater;
        CArchive in(out.GetBuffer());
        in.m_pElementDocument = &doc;
        pRead->Serialize(in);
        EXPECT_EQ(pRead->GetFlag(), 1);
        EXPECT_FLOAT_EQ(pRead->GetPartLength(), 0.3f);
        EXPECT_FLOAT_EQ(pRead->GetPartWidth(), 0.2f);
        EXPECT_FLOAT_EQ(pRead->GetPartHeight(), 0.25f);
        const auto& files = doc.GetDrawingSources();
        const auto& data = doc.GetDrawingTargets();
        const bool bRegistered = nModelVersion < 20;
        EXPECT_EQ(std::count(files.begin(), files.end(), pRead->m_pDXFFile), bRegistered ? 1 : 0);
        EXPECT_EQ(std::count(data.begin(), data.end(), pRead->m_pDXFData), bRegistered ? 1 : 0);
        doc.RegisterTranslation(pRead->m_pDXFFile, pRead->m_pDXFData);
        delete pRead; // a deleted translater leaves the lists
        EXPECT_TRUE(doc.GetDrawingSources().empty());
        EXPECT_TRUE(doc.GetDrawingTargets().empty());
    }

    // A part size that is not a number is a damaged record.
    CArchive bad;
    written.CGLElement::Serialize(bad);
    bad.Field(nFlag);
    for (float f : {0.3f, std::numeric_limits<float>::quiet_NaN(), 0.25f})
        bad.Field(f);
    CGLDXFTranslater reader;
    CArchive in(bad.GetBuffer());
    EXPECT_THROW(reader.Serialize(in), CArchiveException);
}

// Placed by its creation command, a translater's drawing joins the document's translation lists
// at once (the lists are not only for models read from older versions).
TEST(CGLDXFTranslater, PlacedByItsCommandItsDrawingJoinsTheTranslationLists)
{
    CQoremuDoc doc;
    ASSERT_TRUE(doc.OnCreationCommand(33731));
    doc.ExecutePlacement();
    ASSERT_EQ(doc.GetElementCount(), 1u);
    auto* pGate = dynamic_cast<CGLDXFTranslater*>(doc.GetElements().front());
    ASSERT_NE(pGate, nullptr);
    EXPECT_EQ(doc.GetDrawingSources(), std::vector<CDXFFileEntry*>{pGate->m_pDXFFile});
    EXPECT_EQ(doc.GetDrawingTargets(), std::vector<CDXFDataEntry*>{pGate->m_pDXFData});
}

// A load showing a translater's drawing gets its own back when the translater leaves the model,
// and when the document is told of the drawing without its file record: then the file records
// stay listed as they were.
TEST(CGLDXFTranslater, ALoadShowingTheDrawingGetsItsOwnBackWhenTheTranslationEnds)
{
    for (const bool bGateRemoved : {true, false})
    {
        SCOPED_TRACE(bGateRemoved ? "translater removed" : "no file record");
        CQoremuDoc doc;
        auto* pGate = new CGLDXFTranslater; // no undo record keeps it once removed
        pGate->m_strName = "GATE_1";
        ReadDrawing(*pGate);
        doc.AddElement(pGate, true);
        CDXFFileEntry* const pGateFile = pGate->m_pDXFFile;
        CDXFDataEntry* const pGateData = pGate->m_pDXFData;
        auto* pLoad = new CBASEWork;
        pLoad->m_strName = "BOX_1";
        Size(*pLoad);
        auto* pOwnData = new CDXFDataEntry;
        pLoad->m_pDXFData = pOwnData;
        pLoad->m_pDXFFile = new CDXFFileEntry;
        pLoad->SwapDrawingData(pGateFile, pGateData);
        doc.AddElement(pLoad, true);
        ASSERT_EQ(pLoad->m_pDXFData, pGateData);
        if (bGateRemoved)
        {
            doc.RemoveElement(pGate, 1);
            EXPECT_TRUE(doc.GetDrawingSources().empty());
        }
        else
        {
            doc.UnregisterTranslation(nullptr, pGateData);
            EXPECT_EQ(doc.GetDrawingSources(), std::vector<CDXFFileEntry*>{pGateFile});
        }
        EXPECT_TRUE(doc.GetDrawingTargets().empty());
        EXPECT_EQ(pLoad->m_pDXFData, pOwnData);
    }
}

TEST(CGLDXFTranslater, TypeDefaultsComeFromItsProfileSectionUnlessCtrlIsHeld)
{
    const std::string strProfile = ::testing::TempDir() + "qoremu_translater_profile.ini";
    std::ofstream(strProfile) << "[DXF Translater]\nPartLength=0.9\nLength=0.8\n";
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strProfile);
    bool bCtrl = true;
    auto oldProvider = SetCtrlKeyStateProvider([&] { return bCtrl; });
    {
        CGLDXFTranslater kept;
        EXPECT_FLOAT_EQ(kept.GetPartLength(), 0.5f);
        EXPECT_FLOAT_EQ(kept.GetLength(), 0.4f);
        EXPECT_FLOAT_EQ(kept.GetWidth(), 1.4f);
        EXPECT_FLOAT_EQ(kept.GetHeight(), 2.0f);
    }
    bCtrl = false;
    {
        CGLDXFTranslater read;
        EXPECT_FLOAT_EQ(read.GetPartLength(), 0.9f);
        EXPECT_FLOAT_EQ(read.GetLength(), 0.8f);
        EXPECT_FLOAT_EQ(read.GetPartWidth(), 0.5f) << "missing keys keep the built-in value";
    }
    SetCtrlKeyStateProvider(oldProvider);
    SetProfileFileName(strOld);
    std::remove(strProfile.c_str());
}

// The translater writes its type defaults as "%-f" texts in its own order, its colour as whole
// 255ths; the three original sizes are written but never read back.
TEST(CGLDXFTranslater, WritesItsTypeDefaultsInOrderAndReadsBackAllButTheOriginalSizes)
{
    const std::string strProfile = ::testing::TempDir() + "qoremu_translater_written.ini";
    std::ofstream(strProfile) << "";
    const std::string strOld = GetProfileFileName();
    SetProfileFileName(strProfile);
    auto oldProvider = SetCtrlKeyStateProvider([] { return true; });
    CGLDXFTranslater gate;
    gate.SetPartLength(0.3f);
    gate.SetDXFOffsetZ(0.125f);
    gate.SetDXFPositionX(0.75f); // its original length
    gate.ExchangeProfileDefaults(1);
    std::ifstream in(strProfile);
    const std::string strText((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    std::size_t nAt = 0;
    for (const char* psz :
         {"[DXF Translater]", "Length=0.400000", "Height=2.000000", "Width=1.400000",
          "PartLength=0.300000", "PartHeight=0.500000", "PartWidth=0.500000", "DXFOffsetX=0.000000",
          "DXFOffsetZ=0.125000", "DXFOffsetY=0.000000", "DXFRotationX=0.000000",
          "DXFRotationZ=0.000000", "DXFRotationY=0.000000", "OriginalLength=0.750000",
          "OriginalHeight=0.000000", "OriginalWidth=0.000000", "Color_1_Red=153",
          "Color_1_Green=102", "Color_1_Blue=51"})
    {
        const std::size_t nFound = strText.find(psz, nAt);
        ASSERT_NE(nFound, std::string::npos) << psz << " after " << nAt << " in\n" << strText;
        nAt = nFound + 1;
    }
    EXPECT_EQ(strText.find("=153."), std::string::npos) << "the colour is cut before its point";

    CGLDXFTranslater read; // Ctrl held: the built-in defaults
    read.ExchangeProfileDefaults(0);
    EXPECT_FLOAT_EQ(read.GetPartLength(), 0.3f);
    EXPECT_FLOAT_EQ(read.GetDXFOffsetZ(), 0.125f);
    EXPECT_FLOAT_EQ(read.GetDXFPositionX(), 0.0f) << "the original length is not read";
    SetCtrlKeyStateProvider(oldProvider);
    SetProfileFileName(strOld);
    std::remove(strProfile.c_str());
}

// Its standard properties leave out speed, bar code, form and the second and third colours, and
// end in a group "Part" whose length, height and width are the part sizes.
TEST(CGLDXFTranslater, StandardPropertiesEndInThePartSizes)
{
    CGLDXFTranslater gate;
    gate.SetPartLength(0.3f);
    gate.SetPartHeight(0.25f);
    gate.SetPartWidth(0.2f);
    CPropertyList list;
    gate.GetStandardProperties(list);
    for (const char* psz : {"Speed", "BarCode", "Form", "Color2", "Color3"})
        EXPECT_EQ(list.Find(psz), -1) << psz;
    ASSERT_GT(list.GetCount(), 0);
    CGLElementParamProperty* pLast = list.GetAt(list.GetCount() - 1);
    ASSERT_TRUE(pLast->IsPropertyGroup());
    EXPECT_EQ(pLast->GetName(), "Part");
    const CPropertyList& part = static_cast<CGLElementParamPropertyGroup*>(pLast)->GetChildren();
    ASSERT_EQ(part.GetCount(), 3);
    const std::pair<const char*, double> aSizes[] = {
        {"Length", 0.3}, {"Height", 0.25}, {"Width", 0.2}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(part.GetAt(i)->GetName(), aSizes[i].first);
        double d = 0.0;
        ASSERT_TRUE(part.GetAt(i)->GetNumber(&gate, d)) << aSizes[i].first;
        EXPECT_NEAR(d, aSizes[i].second, 1e-6) << aSizes[i].first;
    }
    ASSERT_TRUE(part.GetAt(0)->SetNumber(&gate, 0.45));
    EXPECT_FLOAT_EQ(gate.GetPartLength(), 0.45f);
    EXPECT_FLOAT_EQ(gate.GetLength(), 0.4f) << "the gate's own length stays";
}

TEST(CGLDXFElement, KeepsItsValueOneThroughItsRecord)
{
    CGLDXFElement written;
    CArchive out;
    written.CGLElement::Serialize(out);
    std::int32_t nStored = 7;
    out.Field(nStored);
    CGLDXFElement read;
    CArchive in(out.GetBuffer());
    read.Serialize(in);
    EXPECT_EQ(read.GetValue(), 1);
}

// A model's stored drawing translation lists hold drawing entries, not elements: a model that
// carries entries no element owns opens and writes them back as stored.
TEST(CGLDXFTranslater, StoredTranslationListsOpenAndWriteBackAsStored)
{
    CDXFFileEntry file; // no element's
    CDXFDataEntry data;
    data.m_strFileName = "gate.dxf";
    CQoremuDoc written;
    written.RegisterTranslation(&file, &data);
    CArchive out;
    written.WriteModel(out);

    CQoremuDoc read;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(read.ReadModel(in));
    ASSERT_EQ(read.GetDrawingSources().size(), 1u);
    ASSERT_EQ(read.GetDrawingTargets().size(), 1u);
    const CDXFDataEntry* pReadData = read.GetDrawingTargets()[0];
    ASSERT_NE(pReadData, nullptr);
    EXPECT_EQ(pReadData->m_strFileName, "gate.dxf");
    CArchive again;
    read.WriteModel(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

// The translation lists are saved with the model ahead of the elements, so a translater's own
// drawing entries are stored in them and the translater's record refers back to them: such a
// model opens whole, the translater keeping its drawing and the lists naming it, and is written
// back as it was read. Deleting the translater takes its entries out of the lists.
TEST(CGLDXFTranslater, AModelListingATranslatersEntriesOpensWholeAndWritesThemBack)
{
    CScopedMessageRecorder messages;
    CQoremuDoc written;
    auto* pGate = new CGLDXFTranslater;
    pGate->m_strName = "DXF_TRANSLATER_1";
    pGate->m_pDXFData->m_strFileName = "gate.dxf";
    written.AddElement(pGate, true);
    ASSERT_EQ(written.GetDrawingSources(), std::vector<CDXFFileEntry*>{pGate->m_pDXFFile});
    ASSERT_EQ(written.GetDrawingTargets(), std::vector<CDXFDataEntry*>{pGate->m_pDXFData});
    CArchive out;
    written.WriteModel(out);

    CQoremuDoc read;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(read.ReadModel(in));
    EXPECT_TRUE(messages.GetMessages().empty());
    EXPECT_FALSE(read.IsPartlyRead());
    ASSERT_EQ(read.GetElementCount(), 1u);
    auto* pRead = dynamic_cast<CGLDXFTranslater*>(read.GetElements().front());
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pRead->m_pDXFData, nullptr);
    EXPECT_EQ(pRead->m_pDXFData->m_strFileName, "gate.dxf");
    EXPECT_EQ(read.GetDrawingSources(), std::vector<CDXFFileEntry*>{pRead->m_pDXFFile});
    EXPECT_EQ(read.GetDrawingTargets(), std::vector<CDXFDataEntry*>{pRead->m_pDXFData});
    CArchive again;
    read.WriteModel(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());

    read.RemoveElement(pRead, 0);
    EXPECT_TRUE(read.GetDrawingSources().empty());
    EXPECT_TRUE(read.GetDrawingTargets().empty());
}

// A model saved while a load shows the drawing a translater lent it opens whole, whichever of
// the two was stored first: the load still shows the lent drawing, keeps its own to show again,
// and the model is written back as it was read.
TEST(CGLDXFTranslater, AModelSavedWhileALoadShowsTheLentDrawingOpensWithIt)
{
    for (const bool bTranslaterFirst : {true, false})
    {
        SCOPED_TRACE(bTranslaterFirst ? "translater stored first" : "load stored first");
        CQoremuDoc written;
        auto* pGate = new CGLDXFTranslater;
        pGate->m_strName = "GATE_1";
        ReadDrawing(*pGate);
        auto* pLoad = new CBASEWork;
        pLoad->m_strName = "BOX_1";
        Size(*pLoad);
        pLoad->m_pDXFData = new CDXFDataEntry;
        pLoad->m_pDXFFile = new CDXFFileEntry;
        pLoad->SwapDrawingData(pGate->m_pDXFFile, pGate->m_pDXFData);
        ASSERT_EQ(pLoad->m_pDXFData, pGate->m_pDXFData);
        for (CGLElement* p : bTranslaterFirst ? std::vector<CGLElement*>{pGate, pLoad}
                                              : std::vector<CGLElement*>{pLoad, pGate})
            written.AddElement(p, true);
        CArchive out;
        written.WriteModel(out);

        CScopedMessageRecorder messages;
        {
            CQoremuDoc read;
            CArchive in(out.GetBuffer());
            EXPECT_TRUE(read.ReadModel(in));
            auto* pReadLoad = dynamic_cast<CBASEWork*>(read.FindElement("BOX_1"));
            CGLElement* pReadGate = read.FindElement("GATE_1");
            ASSERT_NE(pReadLoad, nullptr);
            ASSERT_NE(pReadGate, nullptr);
            EXPECT_EQ(pReadLoad->m_pDXFData, pReadGate->m_pDXFData);
            EXPECT_EQ(pReadLoad->m_pDXFFile, pReadGate->m_pDXFFile);
            ASSERT_NE(pReadLoad->m_pSavedDXFData, nullptr);
            EXPECT_NE(pReadLoad->m_pSavedDXFData, pReadGate->m_pDXFData);
            CArchive again;
            read.WriteModel(again);
            EXPECT_TRUE(again.GetBuffer() == out.GetBuffer());
            pReadLoad->RestoreDrawingData(); // given back: its own drawing shows again
            EXPECT_NE(pReadLoad->m_pDXFData, pReadGate->m_pDXFData);
            EXPECT_NE(pReadLoad->m_pDXFData, nullptr);
        }
        EXPECT_EQ(messages.GetCount(), 0u);
    }
}
