// The seed model of every element class holds one element of the class, SEED_00001: the sweeps
// over all classes start from it and pass over a class whose seed lacks that element. A seed that
// no longer reads (a record's layout changed after it was written) would let them pass over its
// class without a word, so every seed is opened here as the user opens a model file.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/GLElement.h"
#include "platform/Messages.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/TestEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

TEST(ClassSeedModels, EveryClassSeedOpensWithoutAMessageAndHoldsAnElementOfItsClass)
{
    RegisterAllClasses();
    int nOpened = 0;
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        // The seed maker writes one for every class but the base of them all.
        if (pClass == RUNTIME_CLASS(CGLElement))
            continue;
        const std::string strClass = pClass->m_lpszClassName;
        SCOPED_TRACE(strClass);
        const std::string strPath = TestDataDir() + "/fuzz/model/Class_" + strClass + ".emu";
        if (!std::filesystem::exists(strPath))
        {
            ADD_FAILURE() << "no seed model";
            continue;
        }
        CScopedMessageRecorder messages;
        CQoremuDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(strPath));
        for (const SRecordedMessage& message : messages.GetMessages())
            ADD_FAILURE() << message.m_strText;
        const CGLElement* pSeed = doc.FindElement("SEED_00001");
        EXPECT_NE(pSeed, nullptr);
        if (pSeed != nullptr)
        {
            EXPECT_TRUE(pSeed->IsKindOf(pClass)) << pSeed->GetRuntimeClass()->m_lpszClassName;
            ++nOpened;
        }
        doc.CloseDocument();
    }
    EXPECT_GT(nOpened, 200);
}
