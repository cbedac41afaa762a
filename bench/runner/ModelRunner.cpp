// Headless model runner: opens an ".emu" model (the built-in one when no file is given), runs it
// for a simulated time in fixed-step mode without views and prints how fast it ran. A model that
// cannot be read ends it with the reason and exit code 1; the reader's messages are printed, and
// a model opened partly (a damaged element list) runs with what was read and says so. The run's
// messages are printed after it; a run that a device stopped ends with exit code 1.
//
//   qoremu_model_runner [MODEL.emu] [--seconds S | --hours H] [--step S] [--max-sub-step S]
//                       [--definition FILE.xml]
//
// Defaults: one simulated hour, steps of 1 s cut into sub-steps of at most 0.1 s. A simulation
// definition is read into the model before the run, as a batch run does (its messages printed);
// its step and start time stand unless --step is given. A definition that fails ends it (1).
#include "devices/RegisterAllClasses.h"
#include "devices/loads/PartSink.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "resources/generator/ModelBuilder.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>
void RegisterRunnerResources();

namespace
{
struct SCensus
{
    long long nCreated = 0;  // handed over by the sources
    long long nAbsorbed = 0; // taken by the sinks
    long long nOnLine = 0;   // loads in the model not yet at a sink
};

SCensus TakeCensus(CQoremuDoc& doc)
{
    SCensus c;
    for (CGLElement* p : doc.GetElements())
    {
        if (p->IsKindOf(RUNTIME_CLASS(CGLPartSource)))
            c.nCreated += static_cast<CGLPartSource*>(p)->GetCurrentGenerationCount();
        else if (p->IsKindOf(RUNTIME_CLASS(CGLPartSink)))
            c.nAbsorbed += static_cast<CGLPartSink*>(p)->GetAcceptedCount();
        else if (p->IsKindOf(RUNTIME_CLASS(CBASEWork)) &&
                 !(p->GetParentDevice() != nullptr &&
                   p->GetParentDevice()->IsKindOf(RUNTIME_CLASS(CGLPartSink))))
            ++c.nOnLine;
    }
    return c;
}

// Loads alive in the model: made by the sources and not yet taken by the sinks.
struct SLoadCounter
{
    std::vector<CGLPartSource*> sources;
    std::vector<CGLPartSink*> sinks;

    explicit SLoadCounter(CQoremuDoc& doc)
    {
        for (CGLElement* p : doc.GetElements())
            if (p->IsKindOf(RUNTIME_CLASS(CGLPartSource)))
                sources.push_back(static_cast<CGLPartSource*>(p));
            else if (p->IsKindOf(RUNTIME_CLASS(CGLPartSink)))
                sinks.push_back(static_cast<CGLPartSink*>(p));
    }
    long long Alive() const
    {
        long long n = 0;
        for (CGLPartSource* p : sources)
            n += p->GetCurrentGenerationCount();
        for (CGLPartSink* p : sinks)
            n -= p->GetAcceptedCount();
        return n;
    }
};

double PeakMemoryMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

int Usage(const char* pszProgram)
{
    std::fprintf(stderr,
                 "usage: %s [MODEL.emu] [--seconds S | --hours H] [--step S] [--max-sub-step S] "
                 "[--definition FILE.xml]\n",
                 pszProgram);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    std::string strModel, strDefinition;
    bool bStepGiven = false;
    double dSeconds = 3600.0, dStep = 1.0, dMaxSubStep = 0.1;
    for (int i = 1; i < argc; ++i)
    {
        const std::string strArg = argv[i];
        auto Value = [&](double& d)
        {
            if (i + 1 >= argc)
                return false;
            char* pEnd = nullptr;
            d = std::strtod(argv[++i], &pEnd);
            return pEnd != argv[i] && *pEnd == '\0' && d > 0.0 && std::isfinite(d);
        };
        double d = 0.0;
        if (strArg == "--seconds" && Value(d))
            dSeconds = d;
        else if (strArg == "--hours" && Value(d))
            dSeconds = d * 3600.0;
        else if (strArg == "--step" && Value(d))
        {
            dStep = d;
            bStepGiven = true;
        }
        else if (strArg == "--definition" && i + 1 < argc && strDefinition.empty())
            strDefinition = argv[++i];
        else if (strArg == "--max-sub-step" && Value(d))
            dMaxSubStep = d;
        else if (!strArg.empty() && strArg[0] != '-' && strModel.empty())
            strModel = strArg;
        else
            return Usage(argv[0]);
    }

    RegisterAllClasses();
    RegisterRunnerResources();
    std::vector<std::uint8_t> bytes;
    if (strModel.empty())
    {
        const auto res = FindResource(1000, "RCDATA");
        bytes.assign(res.begin(), res.end());
    }
    else
    {
        // Opened as the document opens a file: the header and the version are checked from the
        // first bytes before the whole file is read, and a refusal says why.
        std::string strReason;
        if (!CQoremuDoc::ReadModelFile(strModel, bytes, &strReason))
        {
            std::fprintf(stderr, "The model could not be read: %s\n", strReason.c_str());
            return 1;
        }
    }

    using Clock = std::chrono::steady_clock;
    CQoremuDoc doc;
    const auto tLoad0 = Clock::now();
    std::string strError;
    bool bRead = false;
    {
        // The reader's message boxes (a damaged element list, obsolete devices) are printed.
        CScopedMessageRecorder messages;
        bRead = ReadModelBytes(doc, bytes, &strError);
        for (const SRecordedMessage& message : messages.GetMessages())
            std::fprintf(stderr, "%s\n", message.m_strText.c_str());
    }
    if (!bRead)
    {
        std::fprintf(stderr, "The model could not be read: %s\n", strError.c_str());
        return 1;
    }
    const double dLoadSeconds = std::chrono::duration<double>(Clock::now() - tLoad0).count();
    const std::size_t nElements = doc.GetElementCount();

    if (!strDefinition.empty())
    {
        CScopedMessageRecorder messages;
        doc.SetFixedStepMode(false); // a definition's step switches fixed steps on
        doc.SetBatchRun(1);
        const bool bDefined = doc.ReadSimulationDefinition(strDefinition);
        doc.SetBatchRun(0);
        for (const SRecordedMessage& message : messages.GetMessages())
            std::fprintf(stderr, "%s\n", message.m_strText.c_str());
        if (!bDefined)
        {
            std::fprintf(stderr, "The definition %s could not be applied.\n",
                         strDefinition.c_str());
            return 1;
        }
        if (!bStepGiven && doc.IsFixedStepMode())
            dStep = doc.GetFixedStep();
    }
    doc.SetEndTime(0); // the runner decides how long the run lasts
    doc.SetFixedStep(dStep);
    doc.SetMaxSubStep(dMaxSubStep);
    doc.ResetClock();
    doc.StartSimulation();
    const long long nSteps = std::llround(dSeconds / dStep);
    const SLoadCounter loads(doc);
    const double dModelElements = static_cast<double>(doc.GetElementCount());
    long long nSubSteps = 0;
    double dLoadSubSteps = 0.0; // loads alive summed over the sub-steps
    long long nAlive = loads.Alive();
    const auto t0 = Clock::now();
    {
        // The run's message boxes (a device that stopped the run, and why) are printed after it.
        CScopedMessageRecorder messages;
        // Between the steps only counters are read: the steps run one after the other.
        doc.RunSteps(nSteps,
                     [&]
                     {
                         const long long nAliveAfter = loads.Alive();
                         nSubSteps += doc.GetLastSubStepCount();
                         dLoadSubSteps += 0.5 * static_cast<double>(nAlive + nAliveAfter) *
                                          static_cast<double>(doc.GetLastSubStepCount());
                         nAlive = nAliveAfter;
                     });
        for (const SRecordedMessage& message : messages.GetMessages())
            std::fprintf(stderr, "%s\n", message.m_strText.c_str());
    }
    const double dWall = std::chrono::duration<double>(Clock::now() - t0).count();
    // Elements (those of the model and the loads alive) and loads, each per sub-step.
    const double dElementSubSteps = dModelElements * static_cast<double>(nSubSteps) + dLoadSubSteps;
    auto NsPer = [dWall](double dCount) { return dCount > 0.0 ? dWall * 1e9 / dCount : 0.0; };
    const double dSimulated = doc.GetElapsedTime().GetTotalSeconds();
    const SCensus c = TakeCensus(doc);
    // A device that stops the run may say why only in the time log (a data file it cannot
    // read, such as one named beside the program that is not there): the early end is told.
    if (!doc.IsRunning())
        std::fprintf(stderr, "The run stopped after %.0f of %.0f simulated seconds.\n", dSimulated,
                     dSeconds);

    std::printf("model              %s%s\n", strModel.empty() ? "(built-in)" : strModel.c_str(),
                doc.IsPartlyRead() ? " (opened partly)" : "");
    std::printf("elements           %zu\n", nElements);
    std::printf("model load         %.3f s\n", dLoadSeconds);
    std::printf("simulated          %.0f s (step %g s, max sub-step %g s)\n", dSimulated, dStep,
                dMaxSubStep);
    std::printf("wall clock         %.3f s\n", dWall);
    std::printf("sim s per wall s   %.1f\n", dWall > 0.0 ? dSimulated / dWall : 0.0);
    std::printf("sub-steps          %lld\n", nSubSteps);
    std::printf("ns/element/sub-step %.1f\n", NsPer(dElementSubSteps));
    std::printf("ns/load/sub-step    %.1f\n", NsPer(dLoadSubSteps));
    std::printf("loads created      %lld\n", c.nCreated);
    std::printf("loads absorbed     %lld\n", c.nAbsorbed);
    std::printf("loads on the line  %lld\n", c.nOnLine);
    std::printf("peak memory        %.1f MiB\n", PeakMemoryMiB());
    return doc.IsRunning() ? 0 : 1;
}
