#include "devices/loads/FromFilePartSource.h"
#include "elements/ElementProperty.h"
#include "elements/FlowLinks.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
class CTracingDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Trace.push_back(strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<std::string> m_Trace;
};

// A source with a next device of settable room, both in a running document, stepped by hand.
struct SSourceRig
{
    CTracingDoc doc;
    CGLFromFilePartSource* pSource = nullptr;
    CRoomElement* pNext = nullptr;
    CTempFolder folder;

    explicit SSourceRig(const std::string& strFileText)
    {
        PrepareRun(doc, 0.5, 0.5);
        pSource = AddTo<CGLFromFilePartSource>(doc, "FROM_FILE_PART_SOURCE_");
        pNext = AddTo<CRoomElement>(doc, "ROOM_", 2.0f);
        pSource->SetNextDevice(pNext);
        pSource->SetDataFile(folder.Write("partsource.dat", strFileText));
    }
    void Steps(int n, float fDt = 0.6f)
    {
        for (int i = 0; i < n; ++i)
            pSource->TransferStep(fDt, 0, nullptr);
    }
    std::vector<std::string> Barcodes() const
    {
        std::vector<std::string> out;
        for (CGLElement* p : pNext->m_WorkList)
            out.push_back(p->GetBarCode());
        return out;
    }
};
} // namespace

TEST(CGLFromFilePartSource, EveryLineGivesOneBoxInFileOrder)
{
    // The last line has no line end and keeps all its characters, a CR alone included; an empty
    // line is an empty barcode, and only a CR LF pair ends a line.
    SSourceRig rig("A001\r\n\nB\r2\nC003-last\r");
    rig.Steps(12);
    EXPECT_EQ(rig.Barcodes(), (std::vector<std::string>{"A001", "", "B\r2", "C003-last\r"}));
    for (CGLElement* p : rig.pNext->m_WorkList)
    {
        EXPECT_EQ(p->GetName().rfind("ORICON_", 0), 0u);
        EXPECT_EQ(rig.doc.FindElement(p->GetName()), p);
        EXPECT_FLOAT_EQ(p->GetLength(), 0.1f);
    }
    // At the end of the file no more boxes: the one made for the next line waits outside the
    // model, the same box at every later step (none is made and deleted again).
    const std::size_t nElements = rig.doc.GetElementCount();
    rig.Steps(2);
    CGLElement* pWaiting = rig.pSource->GetWaitingBox();
    rig.Steps(5);
    EXPECT_EQ(rig.pNext->m_WorkList.size(), 4u);
    EXPECT_EQ(rig.doc.GetElementCount(), nElements);
    ASSERT_NE(pWaiting, nullptr);
    EXPECT_EQ(rig.pSource->GetWaitingBox(), pWaiting);
    EXPECT_EQ(rig.doc.FindElement(pWaiting->GetName()), nullptr);
}

// A file saved with a byte-order mark in front gives its first barcode without it; a file that
// merely begins with some of those bytes keeps them.
TEST(CGLFromFilePartSource, AByteOrderMarkIsNoPartOfTheFirstBarcode)
{
    SSourceRig rig("\xEF\xBB\xBF"
                   "A001\r\nB002\n");
    rig.Steps(6);
    EXPECT_EQ(rig.Barcodes(), (std::vector<std::string>{"A001", "B002"}));
    SSourceRig rigShort("\xEF\xBB");
    rigShort.Steps(3);
    EXPECT_EQ(rigShort.Barcodes(), (std::vector<std::string>{"\xEF\xBB"}));
}

TEST(CGLFromFilePartSource, ABarcodeIsTheFirst255CharactersOfItsLine)
{
    // A line of exactly 255 characters keeps them all (its line end gives no extra box); a
    // longer one gives one box with its first 255.
    const std::string str255(255, 'x'), str300 = std::string(255, 'y') + std::string(45, 'z');
    SSourceRig rig(str255 + "\r\n" + str300 + "\nB\n" + str255);
    rig.Steps(12);
    EXPECT_EQ(rig.Barcodes(),
              (std::vector<std::string>{str255, std::string(255, 'y'), "B", str255}));
}

TEST(CGLFromFilePartSource, WithoutRoomTheClockStopsOrGrowsByAddBoxInterval)
{
    for (int nMode : {0, 1})
    {
        SCOPED_TRACE(nMode);
        SSourceRig rig("A\nB\n");
        rig.pSource->SetAddBoxInterval(nMode);
        rig.pNext->m_fRoom = 0.1f; // not more than the box length: no room
        rig.Steps(2);              // 1.2 s: past the interval
        const float fFirst = rig.pSource->GetElapsedTime();
        rig.Steps(4);
        if (nMode == 1)
            EXPECT_FLOAT_EQ(rig.pSource->GetElapsedTime(), fFirst);
        else
            EXPECT_FLOAT_EQ(rig.pSource->GetElapsedTime(), fFirst + 4 * 0.6f);
        EXPECT_TRUE(rig.pNext->m_WorkList.empty());
        EXPECT_FALSE(rig.pSource->IsFileOpen()); // the file opens at the first box with room
        // Room again: the waiting box goes with the first line.
        rig.pNext->m_fRoom = 5.0f;
        rig.Steps(1);
        EXPECT_EQ(rig.Barcodes(), std::vector<std::string>{"A"});
    }
}

TEST(CGLFromFilePartSource, MissingFileIsTracedAndMakesNoBox)
{
    SSourceRig rig("");
    rig.pSource->SetDataFile(rig.pSource->GetDataFile() + ".absent");
    const std::size_t nElements = rig.doc.GetElementCount();
    rig.Steps(2);
    ASSERT_FALSE(rig.doc.m_Trace.empty());
    EXPECT_EQ(rig.doc.m_Trace.back(), rig.pSource->GetDataFile() + " is not specified.");
    EXPECT_TRUE(rig.pNext->m_WorkList.empty());
    EXPECT_EQ(rig.doc.GetElementCount(), nElements);
    // Every step past the interval tries again, with the same box waiting outside the model.
    const std::size_t nTraces = rig.doc.m_Trace.size();
    CGLElement* pWaiting = rig.pSource->GetWaitingBox();
    ASSERT_NE(pWaiting, nullptr);
    rig.Steps(2);
    EXPECT_EQ(rig.doc.m_Trace.size(), nTraces + 2);
    EXPECT_EQ(rig.pSource->GetWaitingBox(), pWaiting);
    // Once the file is there the waiting box takes its first line.
    rig.pSource->SetDataFile(rig.folder.Write("present.dat", "P1\n"));
    rig.Steps(1);
    EXPECT_EQ(rig.Barcodes(), std::vector<std::string>{"P1"});
}

TEST(CGLFromFilePartSource, RecordsOfBothVersionsReadBack)
{
    CGLFromFilePartSource source;
    source.SetDataFile("lines.txt");
    source.SetAddBoxInterval(1);
    source.SetPartFrequency(12.0f);
    source.SetBoxSize(0.3f, 0.2f, 0.25f);
    CArchive out;
    out.WriteObject(&source);
    std::unique_ptr<CGLFromFilePartSource> pCopy(RoundTrip<CGLFromFilePartSource>(&source));
    EXPECT_EQ(pCopy->GetDataFile(), "lines.txt");
    EXPECT_EQ(pCopy->GetAddBoxInterval(), 1);
    EXPECT_FLOAT_EQ(pCopy->GetPartFrequency(), 12.0f);
    EXPECT_FLOAT_EQ(pCopy->GetBoxHeight(), 0.2f);
    CArchive again;
    again.WriteObject(pCopy.get());
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());

    // Version 1 ends before AddBoxInterval: the version word 2 is rewritten as 1 and the last
    // four bytes dropped.
    std::vector<std::uint8_t> v1 = out.GetBuffer();
    v1.resize(v1.size() - 4);
    const std::string strName = "lines.txt";
    // version word: just before the 12 floats, the flag, the name (count byte + text)
    const std::size_t nVersionAt = v1.size() - (1 + strName.size()) - 4 - 12 * 4 - 4;
    ASSERT_EQ(v1[nVersionAt], 2);
    v1[nVersionAt] = 1;
    CArchive in(v1);
    std::unique_ptr<CGLFromFilePartSource> pOld(
        static_cast<CGLFromFilePartSource*>(in.ReadObject(RUNTIME_CLASS(CGLFromFilePartSource))));
    EXPECT_EQ(pOld->GetAddBoxInterval(), 0);
    EXPECT_EQ(pOld->GetDataFile(), "lines.txt");
}

TEST(CGLFromFilePartSource, PropertiesEndWithTheSourceSettingsInOrder)
{
    CGLFromFilePartSource source;
    CPropertyList props;
    source.AddClassProperties(props);
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : props)
        names.push_back(p->GetName());
    DeletePropertyList(props);
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 5, names.end()),
              (std::vector<std::string>{"DataFileName", "PartFrequency", "AddBoxInterval", "Random",
                                        "BarCode"}));
    for (const char* psz : {"Color2R", "Color3B", "Form"})
        EXPECT_EQ(std::count(names.begin(), names.end(), psz), 0) << psz;
    EXPECT_EQ(source.GetBarCode(), "fromfile");
    EXPECT_FLOAT_EQ(source.GetHeight(), 0.7f);
}

namespace
{
// A next device that notes which holder each box it is handed names.
class CHolderNotingElement : public CRoomElement
{
public:
    int AddBox(CGLElement* pLoad) override
    {
        m_aHolders.push_back(pLoad->GetParentDevice());
        return CRoomElement::AddBox(pLoad);
    }
    std::vector<CGLElement*> m_aHolders;
};
} // namespace

TEST(CGLFromFilePartSource, ABoxThatWaitedGoesToTheDeviceLinkedSinceAsItsHolder)
{
    // The first next device never has room and is deleted while the box waits; the one linked
    // after it gets the box with itself as the holder, never the device that is gone.
    SSourceRig rig("A\nB\n");
    rig.pSource->SetNextDevice(nullptr);
    ASSERT_TRUE(ConnectElementsSimple(rig.pSource, rig.pNext, 0, 0));
    rig.pNext->m_fRoom = 0.0f;
    rig.Steps(2);
    ASSERT_NE(rig.pSource->GetWaitingBox(), nullptr);
    rig.doc.RemoveElement(rig.pNext, 1);
    ASSERT_EQ(rig.pSource->GetNextDevice(), nullptr);
    rig.Steps(1);
    auto* pOther = AddTo<CHolderNotingElement>(rig.doc, "ROOM_", 2.0f);
    ASSERT_TRUE(ConnectElementsSimple(rig.pSource, pOther, 0, 0));
    rig.Steps(3);
    ASSERT_EQ(pOther->m_WorkList.size(), 2u);
    EXPECT_EQ(pOther->m_aHolders, (std::vector<CGLElement*>{pOther, pOther}));
    EXPECT_EQ(pOther->m_WorkList.front()->GetBarCode(), "A");
}

// A try that makes no box gives its name back: another source making boxes meanwhile takes the
// numbers in turn, and the blocked source's box is named when it finally goes.
TEST(CGLFromFilePartSource, ABlockedSourceHoldsNoNameWhileItWaits)
{
    for (const bool bMissingFile : {false, true})
    {
        SCOPED_TRACE(bMissingFile);
        SSourceRig rig("A\n");
        rig.pNext->m_fRoom = 0.1f; // blocked: no more room than the box length
        if (bMissingFile)
        {
            rig.pNext->m_fRoom = 5.0f; // room, but no data file yet
            rig.pSource->SetDataFile(rig.pSource->GetDataFile() + ".absent");
        }
        auto* pOther = AddTo<CGLFromFilePartSource>(rig.doc, "FROM_FILE_PART_SOURCE_");
        auto* pOtherNext = AddTo<CRoomElement>(rig.doc, "ROOM_", 2.0f);
        pOther->SetNextDevice(pOtherNext);
        pOther->SetDataFile(rig.folder.Write("other.dat", "B1\nB2\n"));
        const int nFirst = rig.doc.GetElementIdCounter() + 1;
        for (int i = 0; i < 4; ++i)
        {
            rig.pSource->TransferStep(0.6f, 0, nullptr);
            pOther->TransferStep(0.6f, 0, nullptr);
        }
        ASSERT_EQ(pOtherNext->m_WorkList.size(), 2u);
        EXPECT_EQ(pOtherNext->m_WorkList[0]->m_nId, nFirst);
        EXPECT_EQ(pOtherNext->m_WorkList[1]->m_nId, nFirst + 1);
        rig.pNext->m_fRoom = 5.0f;
        rig.pSource->SetDataFile(rig.folder.Write("partsource2.dat", "A\n"));
        rig.pSource->TransferStep(0.6f, 0, nullptr);
        ASSERT_EQ(rig.pNext->m_WorkList.size(), 1u);
        CGLElement* pBox = rig.pNext->m_WorkList[0];
        EXPECT_EQ(pBox->m_nId, nFirst + 2);
        EXPECT_EQ(rig.doc.FindElement(pBox->GetName()), pBox);
        for (CGLElement* p : pOtherNext->m_WorkList)
            EXPECT_EQ(rig.doc.FindElement(p->GetName()), p);
    }
}

// A source saved between two boxes goes on with its clock: the next box comes when it would have
// come without the save. The file is not part of the model, so the reopened source reads it
// again from its first line.
TEST(CGLFromFilePartSource, ASourceSavedBetweenBoxesKeepsItsClockAndReadsItsFileAgain)
{
    SSourceRig rig("A\nB\nC\n");
    rig.Steps(3); // a box at 1.2 s, then 0.6 s towards the next one
    ASSERT_EQ(rig.Barcodes(), std::vector<std::string>{"A"});
    rig.pSource->SetNextDevice(nullptr); // the neighbour stays out of the record
    std::unique_ptr<CGLFromFilePartSource> pCopy(
        RoundTrip<CGLFromFilePartSource>(rig.pSource, &rig.doc));
    rig.pSource->SetNextDevice(rig.pNext);
    EXPECT_FLOAT_EQ(pCopy->GetElapsedTime(), 0.6f);
    EXPECT_FALSE(pCopy->IsFileOpen());
    auto* pCopyNext = AddTo<CRoomElement>(rig.doc, "ROOM_", 2.0f);
    pCopy->SetNextDevice(pCopyNext);
    for (const std::size_t nBoxes : {1u, 2u})
    {
        rig.pSource->TransferStep(0.3f, 0, nullptr);
        pCopy->TransferStep(0.3f, 0, nullptr);
        EXPECT_EQ(rig.pNext->m_WorkList.size(), nBoxes);
        EXPECT_EQ(pCopyNext->m_WorkList.size(), nBoxes - 1);
    }
    EXPECT_EQ(rig.Barcodes(), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(pCopyNext->m_WorkList.size(), 1u);
    EXPECT_EQ(pCopyNext->m_WorkList.front()->GetBarCode(), "A");
}
