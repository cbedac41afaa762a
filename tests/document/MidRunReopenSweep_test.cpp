// A model saved during a run opens as it was saved: for every element class placed by the user
// and run for a while, the model written, read back and written again gives the same bytes, and
// every element the same record.
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"
#include "platform/Clock.h"
#include "tests/support/ElementClasses.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

TEST(MidRunReopenSweep, EveryPlacedClassSavedDuringARunReadsBackToTheSameModel)
{
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        CScopedTestClock clock;
        CQoremuDoc doc;
        if (doc.PlaceElementOfClass(strClass, "ELEMENT_") == nullptr)
            continue;
        doc.ClearSelection();
        doc.SetFixedStepMode(true);
        doc.SetFixedStep(0.5);
        doc.OnSimulationStartStop();
        for (int i = 0; i < 20; ++i)
        {
            clock.Advance(0.5);
            doc.SimulationStep();
        }
        doc.OnSimulationStartStop();
        CArchive first;
        doc.WriteModel(first);
        CQoremuDoc opened;
        CArchive in(first.GetBuffer());
        std::string strError;
        if (!opened.ReadModel(in, &strError))
        {
            ADD_FAILURE() << "does not read back: " << strError;
            doc.CloseDocument();
            continue;
        }
        const auto before = RecordsOfElements(doc);
        const auto after = RecordsOfElements(opened);
        for (const auto& [strName, bytes] : before)
        {
            const auto it = after.find(strName);
            if (it == after.end())
                ADD_FAILURE() << strName << " is not in the reopened model";
            else if (it->second != bytes)
            {
                std::size_t nAt = 0;
                while (nAt < bytes.size() && nAt < it->second.size() &&
                       bytes[nAt] == it->second[nAt])
                    ++nAt;
                ADD_FAILURE() << strName << " reads back otherwise from byte " << nAt << " of "
                              << bytes.size();
            }
        }
        EXPECT_EQ(after.size(), before.size());
        CArchive second;
        opened.WriteModel(second);
        EXPECT_TRUE(second.GetBuffer() == first.GetBuffer()) << "the model file differs";
        opened.CloseDocument();
        doc.CloseDocument();
    }
}
