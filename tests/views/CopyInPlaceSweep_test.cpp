// Copy in place (command 32792 of the view) over every registered element class, each placed as
// the creation commands place it: a class that copies gives an element of its own class whose
// record equals the original's but for name and number; a class without a copy of its own
// leaves the model as it was. A new class joins the sweep by being registered.
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "tests/support/RecordBytes.h"
#include "views/QoremuView.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
std::vector<const CRuntimeClass*> RegisteredElementClasses()
{
    std::vector<const CRuntimeClass*> aClasses;
    for (const CRuntimeClass* pClass : CRuntimeRegistry::Global().GetClasses())
        if (pClass->m_pfnCreateObject != nullptr &&
            pClass->IsDerivedFrom(RUNTIME_CLASS(CGLElement)))
            aClasses.push_back(pClass);
    return aClasses;
}

// The element's record with another name and number for the time of writing.
std::vector<std::uint8_t> RecordAs(CGLElement* p, const std::string& strName, int nId,
                                   CQoremuDoc& doc)
{
    const std::string strOwn = p->m_strName;
    const int nOwn = p->m_nId;
    p->m_strName = strName;
    p->m_nId = nId;
    std::vector<std::uint8_t> bytes = WriteRecordBytes(p, &doc);
    p->m_strName = strOwn;
    p->m_nId = nOwn;
    return bytes;
}
} // namespace

TEST(CopyInPlaceSweep, EveryElementClassCopiesToItsOwnClassWithAnEqualRecordOrNotAtAll)
{
    CScopedMessageRecorder messages;
    // Classes whose copies once came out as another class or not at all: each must copy.
    const std::set<std::string> mustCopy = {
        "CGLPartTurn",          "CGLBoxOfCarton", "CGLPalletOfBara",       "CGLOricon",
        "CGLPickingCart",       "CGLInsertBelt",  "CGLAccumCurveConveyer", "CGLInputSection",
        "CGLSorterInputSection"};
    const std::vector<const CRuntimeClass*> aClasses = RegisteredElementClasses();
    ASSERT_GT(aClasses.size(), 100u);
    std::size_t nCopied = 0;
    std::set<std::string> copied;
    for (const CRuntimeClass* pClass : aClasses)
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CQoremuDoc doc;
        CQoremuView view(&doc);
        CGLElement* pOriginal = doc.PlaceElementOfClass(strClass, "ORIGINAL_");
        ASSERT_NE(pOriginal, nullptr);
        doc.ClearSelection();
        doc.SelectElement(pOriginal);
        const std::size_t nBefore = doc.GetElementCount();

        ASSERT_TRUE(view.OnCommand(32792));
        CGLElement* pCopy = doc.GetFirstSelected();
        if (pCopy == pOriginal)
        {
            EXPECT_EQ(doc.GetElementCount(), nBefore) << "nothing made, nothing left behind";
            doc.CloseDocument();
            continue;
        }
        ++nCopied;
        copied.insert(strClass);
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(doc.GetElementCount(), nBefore + 1);
        EXPECT_EQ(pCopy->GetRuntimeClass(), pClass) << pCopy->GetRuntimeClass()->m_lpszClassName;
        EXPECT_NE(pCopy->m_strName, pOriginal->m_strName);
        EXPECT_FALSE(pOriginal->IsSelected());
        // Compared unselected (the mark is in the record) and reset for a run: a copy takes
        // the settings, not the run state (a crane's copy starts at its home).
        doc.ClearSelection();
        pOriginal->ResetForRun();
        pCopy->ResetForRun();
        EXPECT_EQ(RecordAs(pCopy, "SAME", 1, doc), RecordAs(pOriginal, "SAME", 1, doc));
        doc.CloseDocument();
    }
    for (const std::string& strClass : mustCopy)
        EXPECT_EQ(copied.count(strClass), 1u) << strClass << " made no copy";
    EXPECT_GE(nCopied, 35u);
}
