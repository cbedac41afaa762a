// Feeds arbitrary bytes, as the script file, to the scripted figure of a small line (a part
// source, the figure, a conveyor and a sink) and runs the line for two simulated minutes.
// Whatever the bytes, the run ends, the figure never carries more boxes than the source made, and
// every box made is in the source, in the figure's arms, on the conveyor or in the sink. The same
// bytes then drive the self-directed figure's line as its script, with the same count.
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "resources/generator/ModelBuilder.h"
#include "workers/walking/GLAnimateMan.h"
#include "workers/walking/GLAnimateMan2.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const bool bRegistered = []
    {
        RegisterAllClasses();
        return true;
    }();
    (void)bRegistered;
    char szPath[] = "/tmp/fuzz-walkscript-XXXXXX";
    const int fd = ::mkstemp(szPath);
    if (fd < 0)
        return 0;
    const bool bWritten = ::write(fd, pData, nSize) == static_cast<ssize_t>(nSize);
    ::close(fd);
    if (bWritten)
    {
        CQoremuDoc doc;
        BuildScriptedFigureModel(doc, szPath);
        CGLAnimateMan* pMan = nullptr;
        CGLPartSource* pSource = nullptr;
        CGLPartSink* pSink = nullptr;
        CGLElement* pConveyor = nullptr;
        for (CGLElement* p : doc.GetElements())
        {
            if (auto* pM = dynamic_cast<CGLAnimateMan*>(p))
                pMan = pM;
            else if (auto* pS = dynamic_cast<CGLPartSource*>(p))
                pSource = pS;
            else if (auto* pK = dynamic_cast<CGLPartSink*>(p))
                pSink = pK;
            else
                pConveyor = p;
        }
        if (pMan == nullptr || pSource == nullptr || pSink == nullptr || pConveyor == nullptr)
            std::abort();
        doc.SetEndTime(0);
        doc.SetFixedStep(1.0);
        doc.SetMaxSubStep(0.1);
        doc.ResetClock();
        doc.StartSimulation();
        for (int i = 0; i < 120; ++i)
            doc.SimulationStep();
        const long long nMade = pSource->GetCurrentGenerationCount();
        const long long nCarried = static_cast<long long>(pMan->m_WorkList.size());
        if (nCarried > nMade)
            std::abort();
        long long nOnConveyor = 0;
        for (CGLElement* p : doc.GetElements())
            if (p != pSink && p != pSource && p != pMan)
                for (CGLElement* pLoad : p->m_WorkList)
                    nOnConveyor += pLoad->GetParentDevice() == p ? 1 : 0;
        if (pSource->GetWorkCount() + nCarried + nOnConveyor + pSink->GetAcceptedCount() != nMade)
            std::abort();

        // The same bytes as the script of the self-directed figure: its words move one load at
        // a time, and none is lost or doubled.
        CQoremuDoc doc2;
        BuildSelfDirectedFigureModel(doc2);
        CGLAnimateMan2* pMan2 = nullptr;
        pSource = nullptr;
        pSink = nullptr;
        for (CGLElement* p : doc2.GetElements())
        {
            if (auto* pM = dynamic_cast<CGLAnimateMan2*>(p))
                pMan2 = pM;
            else if (auto* pS = dynamic_cast<CGLPartSource*>(p))
                pSource = pS;
            else if (auto* pK = dynamic_cast<CGLPartSink*>(p))
                pSink = pK;
        }
        if (pMan2 == nullptr || pSource == nullptr || pSink == nullptr)
            std::abort();
        pMan2->SetScriptFileName(szPath);
        doc2.SetEndTime(0);
        doc2.SetFixedStep(1.0);
        doc2.SetMaxSubStep(0.1);
        doc2.ResetClock();
        doc2.StartSimulation();
        for (int i = 0; i < 120; ++i)
            doc2.SimulationStep();
        long long nElsewhere = pMan2->GetHeldLoad() != nullptr ? 1 : 0;
        for (CGLElement* p : doc2.GetElements())
            if (p != pSink && p != pSource)
                for (CGLElement* pLoad : p->m_WorkList)
                    nElsewhere += pLoad->GetParentDevice() == p ? 1 : 0;
        if (pSource->GetWorkCount() + nElsewhere + pSink->GetAcceptedCount() !=
            pSource->GetCurrentGenerationCount())
            std::abort();
    }
    std::remove(szPath);
    return 0;
}
