#include "data/JobRecords.h"
#include "devices/loads/Box.h"
#include "devices/loads/Oricon.h"
#include "document/QoremuDoc.h"
#include "elements/GL3DSGraphic.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "tests/support/TestEnvironment.h"
#include "workers/GLInstructionListMan.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using W = CGLInstructionListMan;

// A box that answers the load model's count and key-map questions with set values: the loads
// of the model leave them to their own kinds.
class CKeyedBox : public CGLBox
{
public:
    CKeyedBox(const std::string& strName, int nId, std::vector<std::string> keys1,
              std::vector<std::string> keys2)
        : CGLBox(0, 0, 0, strName, strName, nId, 0.3f, 0.2f, 0.3f, 1, 0, 0, nullptr),
          m_Keys1(std::move(keys1)), m_Keys2(std::move(keys2))
    {
    }
    void FillDataMaps(CTextCountMap& map1, CTextCountMap& map2, int /*nKind*/) override
    {
        for (const std::string& s : m_Keys1)
            ++map1[s];
        for (const std::string& s : m_Keys2)
            ++map2[s];
    }
    int CountUnits(const std::string& /*strKey*/) override { return 2; }
    int IsInnerPack() override { return 1; }
    int CountPieces() override { return 3; }

private:
    std::vector<std::string> m_Keys1, m_Keys2;
};

struct SCarrier
{
    SCarrier()
    {
        pWorker = new W;
        pWorker->m_strName = "MAN";
        pWorker->m_pDocument = &doc;
        doc.AddElement(pWorker, true);
        pWorker->SetForm(20); // no handling time: the phase ends in the tick it starts
    }
    template <class T> T* Carry(T* p)
    {
        p->SetDocument(&doc);
        doc.AddElement(p, true);
        pWorker->GetWorkList().push_back(p);
        p->SetParentDevice(pWorker);
        return p;
    }
    std::string Text(int nIndex) const { return pWorker->GetStatusText(nIndex); }
    CQoremuDoc doc;
    W* pWorker = nullptr;
};
} // namespace

// Ending a handling phase describes what the worker carries: pieces, the second and first count
// operations, the named values' keys and the two key maps, whose first map groups its keys by
// five.
TEST(WorkerWorkTexts, AHandlingPhaseDescribesTheCarriedLoads)
{
    struct SCase
    {
        std::vector<std::string> keys1, keys2;
        const char* pszMaps;
    };
    const SCase cases[] = {
        {{}, {}, ",,"},
        {{"a", "b"}, {"x"}, "a;b;,,x;"},
        {{"a", "b", "c", "d", "e"}, {}, "a;b;c;d;e;,,,"},
        {{"a", "b", "c", "d", "e", "f"}, {"x", "y"}, "a;b;c;d;e;,f;,,x;y;"},
    };
    for (const SCase& c : cases)
    {
        SCarrier s;
        CKeyedBox* pBox = s.Carry(new CKeyedBox("B1", 11, c.keys1, c.keys2));
        CInsertionOrderedMap<std::string> codes;
        codes.SetAt("LOT", "7");
        codes.SetAt("ZONE", "N");
        pBox->CopyAttributesTo(codes);
        EXPECT_EQ(s.pWorker->GetCarriedMapsText(), c.pszMaps);
        float fTime = 0.1f;
        EXPECT_EQ(s.pWorker->FinishHandlingPhase(fTime), 3);
        EXPECT_EQ(s.Text(W::TEXT_WORK_COUNTS), std::string("3,2,1,LOT;ZONE;,") + c.pszMaps);
        EXPECT_EQ(s.Text(W::TEXT_WORK_VALUES), s.pWorker->GetMapText());
        EXPECT_EQ(s.pWorker->GetHandledCount(), 3);
    }
    SCarrier empty;
    float fTime = 0.1f;
    EXPECT_EQ(empty.pWorker->FinishHandlingPhase(fTime), 0);
    EXPECT_EQ(empty.Text(W::TEXT_WORK_COUNTS), "0,0,0,,,,");
    EXPECT_EQ(empty.Text(W::TEXT_WORK_VALUES), "");
}

// FindWorkForLog takes the work out and writes its six-field text; a level below 1 searches
// inside the carried loads (level 2), and a key nobody has leaves the texts as they were.
TEST(WorkerWorkTexts, FindWorkForLogTakesTheWorkOutAndDescribesIt)
{
    SCarrier s;
    auto* pCase = s.Carry(new CGLOricon(0, 0, 0, "CASE_1", 20, &s.doc, nullptr));
    pCase->SetBarCode("CASE");
    auto* pInner = new CKeyedBox("INNER", 21, {"p1", "p2"}, {"m"});
    pInner->SetDocument(&s.doc);
    s.doc.AddElement(pInner, true);
    ASSERT_EQ(pCase->AddBox(pInner), 1);
    CInsertionOrderedMap<std::string> codes;
    codes.SetAt("LOT", "7");
    pInner->CopyAttributesTo(codes);

    s.pWorker->SetStatusText(W::TEXT_WORK_COUNTS, "before");
    EXPECT_EQ(s.pWorker->FindWorkForLog("NOBODY", 1), nullptr);
    EXPECT_EQ(s.Text(W::TEXT_WORK_COUNTS), "before");

    EXPECT_EQ(s.pWorker->FindWorkForLog("INNER", 0), pInner) << "level 0 searches level 2";
    EXPECT_EQ(s.Text(W::TEXT_WORK_COUNTS), "3,2,1,p1;p2;,,m;,LOT;");
    EXPECT_EQ(s.Text(W::TEXT_WORK_VALUES), pInner->GetMapText());
    EXPECT_EQ(s.pWorker->GetHandledCount(), 3);
    EXPECT_EQ(s.pWorker->FindWorkForLog("INNER", 0), nullptr) << "it was taken out";

    EXPECT_EQ(s.pWorker->FindWorkForLog("CASE", 1), pCase);
    EXPECT_TRUE(s.pWorker->GetWorkList().empty());
    EXPECT_EQ(s.pWorker->GetHandledCount(), pCase->CountPieces());
    pCase->SetParentDevice(nullptr);
}

// One file name replaces the worker's figure by that mesh, sized to the worker; another count
// changes nothing, and a file that cannot be read is told and keeps the figure the worker had.
TEST(WorkerWorkTexts, ADataFileReplacesTheFigureByItsMesh)
{
    CScopedMessageRecorder messages;
    SCarrier s;
    W& w = *s.pWorker;
    EXPECT_EQ(w.ReadDataFile(2, {"a.3ds", "b.3ds"}), 1);
    EXPECT_EQ(w.ReadDataFile(0, {}), -1);
    EXPECT_EQ(w.GetModel(), nullptr);

    const std::string strData = TestDataDir();
    const std::string strCube = strData + "/fuzz/3ds/cube.3ds";
    ASSERT_EQ(w.ReadDataFile(1, {strCube}), 0);
    CGL3DSGraphic* pModel = w.GetModel();
    ASSERT_NE(pModel, nullptr);
    EXPECT_TRUE(pModel->HasMesh());
    EXPECT_EQ(pModel->m_pParentDevice, &w);
    EXPECT_EQ(w.GetUseModel(), 1);
    EXPECT_EQ(w.GetModelFileName(), strCube);
    EXPECT_FLOAT_EQ(pModel->GetXScale(), w.GetWidth() * 0.001f);
    EXPECT_FLOAT_EQ(pModel->GetYScale(), w.GetHeight() * 0.001f);
    EXPECT_FLOAT_EQ(pModel->GetZScale(), w.GetLength() * 0.001f);
    EXPECT_EQ(messages.GetCount(), 0u);

    ASSERT_EQ(w.ReadDataFile(1, {strData + "/fuzz/3ds/no-such-shape.3ds"}), 0);
    EXPECT_EQ(w.GetModel(), pModel) << "the figure stays";
    EXPECT_EQ(w.GetModelFileName(), strCube);
    EXPECT_EQ(messages.GetCount(), 1u);
}

// A worker given its own model by a data file keeps it through a save and reopen: the model
// file only names the mesh, which is read again and placed by the worker's scales (ScaleZ,
// ScaleY, ScaleX on the drawing axes, x 0.001); a mesh file gone meanwhile is told, and the
// reopened worker is drawn as its plain figure.
TEST(WorkerWorkTexts, AWorkersOwnModelIsReadAgainFromItsFileWhenTheModelIsReopened)
{
    const std::string strData = TestDataDir();
    for (const std::string& strFile :
         {strData + "/fuzz/3ds/cube.3ds", strData + "/fuzz/3ds/no-such-shape.3ds"})
    {
        CScopedMessageRecorder messages;
        CQoremuDoc doc;
        auto* pWorker = new W;
        pWorker->m_strName = "MAN";
        doc.AddElement(pWorker, true);
        ASSERT_EQ(pWorker->ReadDataFile(1, {strData + "/fuzz/3ds/cube.3ds"}), 0);
        pWorker->SetModel(pWorker->ReleaseModel(), strFile, 1,
                          {0.1f, 0.2f, 0.3f, 0.0f, 90.0f, 0.0f});
        pWorker->SetScaleZ(2.0f);
        pWorker->SetScaleY(3.0f);
        pWorker->SetScaleX(4.0f);
        CArchive out;
        doc.WriteModel(out);

        CQoremuDoc read;
        CArchive in(out.GetBuffer());
        std::string strError;
        ASSERT_TRUE(read.ReadModel(in, &strError)) << strError;
        W* pMan = nullptr;
        for (CGLElement* p : read.GetElements())
            if (auto* pW = dynamic_cast<W*>(p))
                pMan = pW;
        ASSERT_NE(pMan, nullptr);
        EXPECT_EQ(pMan->GetUseModel(), 1);
        EXPECT_EQ(pMan->GetModelFileName(), strFile);
        const bool bReadable = strFile.ends_with("cube.3ds");
        EXPECT_EQ(messages.GetCount(), bReadable ? 0u : 1u) << strFile;
        CGL3DSGraphic* pModel = pMan->GetModel();
        if (!bReadable)
        {
            EXPECT_EQ(pModel, nullptr);
            continue;
        }
        ASSERT_NE(pModel, nullptr);
        EXPECT_TRUE(pModel->HasMesh());
        EXPECT_EQ(pModel->m_pParentDevice, pMan);
        float x = 0.0f, up = 0.0f, depth = 0.0f;
        pModel->GetMeshScale(x, up, depth);
        EXPECT_FLOAT_EQ(x, 0.002f);
        EXPECT_FLOAT_EQ(up, 0.003f);
        EXPECT_FLOAT_EQ(depth, 0.004f);
        EXPECT_FLOAT_EQ(pModel->GetRotationZ(), 90.0f);
    }
}

// The jobs the worker keeps for later go with the run reset.
TEST(WorkerWorkTexts, TheRunResetDeletesTheKeptJobs)
{
    SCarrier s;
    for (const char* pszTag : {"J1", "J2"})
    {
        auto* pJob = new CJobInfo;
        pJob->m_strTag = pszTag;
        s.pWorker->PushJob(pJob);
    }
    EXPECT_EQ(s.pWorker->GetKeptJobCount(), 2u);
    s.pWorker->ResetForRun();
    EXPECT_EQ(s.pWorker->GetKeptJobCount(), 0u);
    EXPECT_EQ(s.pWorker->PopJob(), nullptr);
}
