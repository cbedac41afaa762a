// The view's add-camera command (32902) on the selected element, over the first element of every
// class of every seed model: the camera the element takes is undone and redone, the model runs
// with it, is written and read back with the same elements, runs and closes, and nothing is left
// pointing at an element that is gone (the sanitizer build reports any such use).
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "tests/support/OpenedModel.h"
#include "tests/support/TestEnvironment.h"
#include "views/QoremuView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr unsigned kAddCamera = 32902;

void RunCameraModel(CQoremuDoc& doc)
{
    // The same call starts and stops the run, hence the check below: a run that ended by itself
    // within the 20 steps would otherwise be started again.
    doc.OnSimulationStartStop();
    for (int i = 0; i < 20 && doc.IsRunning(); ++i)
        doc.SimulationStep();
    if (doc.IsRunning())
        doc.OnSimulationStartStop();
}

// Every element by name and class, the device it belongs to and what it holds; sorted.
std::vector<std::string> CameraMakeUp(CQoremuDoc& doc, bool bLinks)
{
    std::vector<std::string> makeUp;
    for (CGLElement* p : doc.GetElements())
    {
        std::string strLine = p->GetName() + " " + p->GetRuntimeClass()->m_lpszClassName;
        // With links, a line reads like "CAM CGLCamera of CRANE" followed by the names held, in
        // work list order; "-" stands for no parent device.
        if (bLinks)
        {
            const CGLElement* pParent = p->GetParentDevice();
            strLine += " of " + (pParent != nullptr ? pParent->GetName() : std::string("-"));
            for (CGLElement* pHeld : p->GetWorkList())
                strLine += " " + pHeld->GetName();
        }
        makeUp.push_back(strLine);
    }
    // Sorted, so that an undo or redo that puts an element back at another place in the list still
    // compares equal.
    std::sort(makeUp.begin(), makeUp.end());
    return makeUp;
}

void SweepCameras(const std::string& strFile)
{
    SCOPED_TRACE(strFile);
    const std::string strPath = TestDataDir() + "/fuzz/model/" + strFile;
    // The process id keeps test programs that run at the same time from writing the same file.
    const std::string strSaved = (std::filesystem::temp_directory_path() /
                                  ("qoremu-camera-" + std::to_string(::getpid()) + ".emu"))
                                     .string();
    std::unique_ptr<CQoremuDoc> pDoc = OpenModelForSteps(strPath);
    if (pDoc == nullptr)
        return;
    // Names are kept rather than pointers, because the document is replaced after each camera and
    // its elements go with it.
    std::vector<std::string> parents;
    std::set<std::string> classes;
    // insert reports true only for a class not seen before, so the first element of each class is
    // taken.
    for (CGLElement* p : pDoc->GetElements())
        if (classes.insert(p->GetRuntimeClass()->m_lpszClassName).second)
            parents.push_back(p->GetName());
    int nAdded = 0;
    for (const std::string& strParent : parents)
    {
        CGLElement* pParent = pDoc->FindElement(strParent);
        if (pParent == nullptr)
            continue;
        SCOPED_TRACE(strParent + " (" + pParent->GetRuntimeClass()->m_lpszClassName + ")");
        const std::vector<std::string> before = CameraMakeUp(*pDoc, true);
        {
            // The view lives only in this block: it holds a pointer to the document, which is
            // destroyed further down.
            CQoremuView view(pDoc.get());
            pDoc->ClearSelection();
            pDoc->SelectElement(pParent);
            ASSERT_TRUE(view.OnCommand(kAddCamera));
        }
        const std::vector<std::string> after = CameraMakeUp(*pDoc, true);
        // An unchanged make-up means that the element took no camera, so there is nothing to undo
        // and the same document serves the next parent.
        if (after == before)
            continue;
        ++nAdded;
        EXPECT_TRUE(pDoc->Undo());
        EXPECT_EQ(CameraMakeUp(*pDoc, true), before) << "after the undo";
        // The redo leaves the camera in the model for the run and the writing that follow.
        EXPECT_TRUE(pDoc->Redo());
        EXPECT_EQ(CameraMakeUp(*pDoc, true), after) << "after the redo";
        RunCameraModel(*pDoc);
        CArchive out;
        out.SetFilePath(strSaved);
        pDoc->WriteModel(out);
        {
            std::ofstream file(strSaved, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(out.GetBuffer().data()),
                       static_cast<std::streamsize>(out.GetBuffer().size()));
        }
        // Taken after the run, so that it describes the elements as they were written. Links are
        // left out, so only names and classes are compared with the model read back.
        const std::vector<std::string> saved = CameraMakeUp(*pDoc, false);
        // The old document goes before the written one is opened, so the two do not exist side by
        // side.
        pDoc.reset();
        pDoc = OpenModelForSteps(strSaved);
        // Removed before the checks, since a failed ASSERT leaves the function at once and would
        // leave the file behind.
        std::filesystem::remove(strSaved);
        ASSERT_NE(pDoc, nullptr) << "the written model does not open";
        EXPECT_EQ(CameraMakeUp(*pDoc, false), saved) << "read back";
        RunCameraModel(*pDoc);
        // Back to the seed model, so the next class starts without this camera or the changes of
        // the runs.
        pDoc = OpenModelForSteps(strPath);
        ASSERT_NE(pDoc, nullptr);
    }
    // Without this, a model in which every parent was passed over would pass with nothing tested.
    EXPECT_GT(nAdded, 0) << "no element took a camera";
}
} // namespace

class CameraAddSweep : public ::testing::TestWithParam<std::string>
{
};

TEST_P(CameraAddSweep, EveryClassTakesACameraThatIsUndoneRedoneRunWrittenAndReadBack)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    SweepCameras(GetParam());
}

// One test per seed model. The names must differ within the suite, so "A-1.emu" and "A_1.emu"
// could not both be seed models: each gives "A_1".
INSTANTIATE_TEST_SUITE_P(SeedModels, CameraAddSweep, ::testing::ValuesIn(SeedModelFiles()),
                         SeedModelTestName);
