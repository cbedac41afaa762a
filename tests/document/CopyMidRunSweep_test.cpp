// Copies made in place during a run leave the run as it was. Every seed model is run a while, then
// every element the view's copy-in-place command takes (each top-level one) is copied in place,
// as the command does, and the model runs on beside a twin that was not edited: the elements of
// the model reach the records the twin's reach, no copy holds a load of the model's, the model
// saved with its copies and opened again runs on to the records of the unsaved one, and the
// model whose copies are deleted at once runs on as the twin.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/GLElement.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace copymidrun
{
// The names of the elements whose records differ between a and b or that one of them lacks,
// leaving out the named ones.
std::string Differing(CQoremuDoc& a, CQoremuDoc& b, const std::set<std::string>& leftOut)
{
    const ElementRecords ra = RecordsOfElements(a), rb = RecordsOfElements(b);
    std::string strDiffer;
    for (const auto& [strName, bytes] : ra)
        if (leftOut.count(strName) == 0)
            if (const auto it = rb.find(strName); it == rb.end() || it->second != bytes)
                strDiffer += strName + " ";
    for (const auto& [strName, bytes] : rb)
        if (leftOut.count(strName) == 0 && ra.find(strName) == ra.end())
            strDiffer += strName + " ";
    return strDiffer;
}

// Copies every top-level element in place, as the view's command does, and answers the copies.
std::vector<CGLElement*> CopyInPlace(CQoremuDoc& doc)
{
    const CElementList before = doc.GetElements();
    const std::set<CGLElement*> had(before.begin(), before.end());
    std::vector<CGLElement*> copies;
    for (CGLElement* p : before)
    {
        if (p->IsAttached() != 0 || p->GetParentDevice() != nullptr)
            continue;
        doc.ClearSelection();
        doc.SelectElement(p);
        doc.ReplaceByCopy(p);
        for (CGLElement* q : doc.GetSelectionList())
            if (had.count(q) == 0)
                copies.push_back(q);
    }
    doc.ClearSelection();
    return copies;
}

// The loads of the model that a copy holds.
std::string HeldByCopies(CQoremuDoc& doc, const std::vector<CGLElement*>& copies)
{
    std::string strHeld;
    for (CGLElement* pCopy : copies)
        for (CGLElement* p : doc.GetElements())
        {
            int nKind = -1, nIndex = -1;
            if (dynamic_cast<CBASEWork*>(p) != nullptr &&
                (p->GetParentDevice() == pCopy || pCopy->FindChildPlace(p, &nKind, &nIndex) == 1))
                strHeld += pCopy->GetName() + " holds " + p->GetName() + "; ";
        }
    return strHeld;
}

// Seed models that run on otherwise once opened again, copies or none (the reopening sweep says
// why): their reopened run is not compared.
bool RunsOtherwiseReopened(const std::string& strFile)
{
    return strFile == "PassingGates.emu" || strFile == "ScheduleLine.emu";
}
} // namespace copymidrun
} // namespace

TEST(CopyMidRunSweep, EverySeedModelRunsOnAsItsTwinWithItsElementsCopiedInPlace)
{
    using namespace copymidrun;
    RegisterAllClasses();
    CScopedMessageRecorder messages; // the classes that make no copy say so in a box
    int nCopied = 0;
    for (const std::string& strFile : SeedModelFiles())
    {
        const std::string strPath = TestDataDir() + "/fuzz/model/" + strFile;
        for (const int nAt : {4, 40})
        {
            SCOPED_TRACE(strFile + " copied at step " + std::to_string(nAt));
            CScopedTestClock clock;
            CQoremuDoc twin, doc, deleted;
            if (!twin.OnOpenDocument(strPath) || !doc.OnOpenDocument(strPath) ||
                !deleted.OnOpenDocument(strPath))
                break; // a damaged seed
            CQoremuDoc* const runs[] = {&twin, &doc, &deleted};
            for (CQoremuDoc* p : runs)
                StartFixedStepRun(*p, kShiftStep, 0.1);
            int i = 0;
            const auto stepAll = [&](CQoremuDoc* pReopened)
            {
                return [&, pReopened](int n)
                {
                    for (CQoremuDoc* p : runs)
                        StepShift(*p, n);
                    if (pReopened != nullptr)
                        StepShift(*pReopened, n);
                };
            };
            RunShift(clock, i, nAt, stepAll(nullptr));
            for (CQoremuDoc* p : runs)
                p->ClearSelection();
            const std::vector<CGLElement*> copies = CopyInPlace(doc);
            const std::vector<CGLElement*> deletedCopies = CopyInPlace(deleted);
            if (copies.empty())
                break; // nothing here copies
            ++nCopied;
            std::set<std::string> copyNames;
            for (CGLElement* p : copies)
                copyNames.insert(p->GetName());
            // The copies took numbers the twin did not give: it skips them too, so that the loads
            // made later have the same names in both.
            twin.SetElementIdCounter(doc.GetElementIdCounter());
            EXPECT_EQ(HeldByCopies(doc, copies), "");
            for (CGLElement* p : deletedCopies)
                deleted.SelectElement(p);
            deleted.OnDelete();
            CQoremuDoc reopened;
            std::string strError;
            ASSERT_TRUE(ReadBackModel(doc, reopened, strError)) << strError;
            StartFixedStepRun(reopened, kShiftStep, 0.1);
            RunShift(clock, i, nAt + 100, stepAll(&reopened));
            EXPECT_EQ(Differing(twin, doc, copyNames), "") << "run otherwise beside the copies";
            EXPECT_EQ(HeldByCopies(doc, copies), "");
            EXPECT_EQ(Differing(twin, deleted, {}), "") << "run otherwise with the copies deleted";
            if (!RunsOtherwiseReopened(strFile))
            {
                EXPECT_EQ(Differing(doc, reopened, {}), "") << "run otherwise saved and reopened";
            }
            reopened.CloseDocument();
            for (CQoremuDoc* p : runs)
                p->CloseDocument();
        }
    }
    EXPECT_GT(nCopied, 10);
}
