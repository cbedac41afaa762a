// The measuring-device link: parsing 10,000 measurement records as the serial line delivers
// them (each record its own read, cartons appended to the source's queue), and a poll of an
// open port with nothing queued. Figures: records per second, and heap allocations per empty
// poll (none are expected).
#include "bench/loop/AllocationCount.h"
#include "data/DimloSerialLink.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/CommSPPartSource.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/SerialPort.h"

#include <benchmark/benchmark.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kRecords = 10000;
constexpr int kBenchPort = 97; // "COM97": the pty of the empty-poll benchmark

// Makes a source with an id and a name from the document, both set before AddElement so that it is
// added under its final name.
CGLCommSPPartSource* AddSource(CQoremuDoc& doc)
{
    auto* pSource = new CGLCommSPPartSource;
    std::string strName;
    pSource->m_nId = doc.NewElementName("COMM_SOURCE_", strName);
    pSource->m_strName = strName;
    pSource->SetDocument(&doc);
    doc.AddElement(pSource, true);
    return pSource;
}

// Builds one framed record of fixed width. Record(1234) carries P100234, 001, 1, 1234, 0300 and
// 0250 between the \x02 and \x03 bytes.
std::string Record(int n)
{
    // The literal is split because a hex escape takes in all hex digits that follow it: "\x02A"
    // would be read as one character.
    std::string str = "\x02"
                      "A......";
    // Starting from 100000 and, below, from 1000 keeps these numbers at six and four digits for
    // any n >= 0, so the later fields do not shift.
    str += "P" + std::to_string(100000 + n % 1000);
    str += "001";
    str += "1";
    str += std::to_string(1000 + n % 500) + "0300" + "0250";
    str += "..\x03";
    return str;
}

void BM_DimloLinkParse(benchmark::State& state)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    std::vector<std::string> aRecords;
    for (int i = 0; i < kRecords; ++i)
        aRecords.push_back(Record(i));
    long long nRecords = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        CQoremuDoc doc;
        CGLCommSPPartSource* pSource = AddSource(doc);
        std::vector<CGLBoxOfCarton*> queue;
        // Reserved ahead so that growth of the vector is not timed along with the parsing.
        queue.reserve(kRecords);
        {
            // The link has a block of its own so that it is gone, with the timer stopped, before
            // the cartons it queued are deleted.
            CDimloSerialLink link(pSource);
            state.ResumeTiming();
            for (const std::string& str : aRecords)
                link.Receive(str, queue);
            state.PauseTiming();
        }
        // Counts the cartons that were queued, not the records sent, so a record that yields no
        // carton lowers the rate.
        nRecords += static_cast<long long>(queue.size());
        // The cartons in the queue belong to the caller, so they are deleted here.
        for (CGLBoxOfCarton* p : queue)
            delete p;
        state.ResumeTiming();
    }
    state.counters["records_per_s"] =
        benchmark::Counter(static_cast<double>(nRecords), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DimloLinkParse)->Unit(benchmark::kMillisecond);

void BM_DimloLinkEmptyPoll(benchmark::State& state)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    const std::string strFolder = qpath::CreateTempFolder("bench_dimlo_");
    // Set before the first poll, which opens the log, so that the log goes to the temporary
    // folder.
    qpath::SetLogFolder(strFolder);
    int nMaster = -1, nSlave = -1;
    char szName[256] = {};
    if (::openpty(&nMaster, &nSlave, szName, nullptr, nullptr) != 0)
    {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    // Maps the port number to the slave side of the pseudo-terminal, so the link opens it like a
    // real port. Nothing is written to the master, so the polls find no data.
    CSerialPort::SetPortDevice(kBenchPort, szName);
    {
        CQoremuDoc doc;
        CGLCommSPPartSource* pSource = AddSource(doc);
        CDimloSerialLink link(pSource);
        // The link's number is one below the COM number: 96 here for the port registered as 97.
        link.SetPortNumber(kBenchPort - 1);
        std::vector<CGLBoxOfCarton*> queue;
        link.Poll(queue); // opens the log and the port
        long long nPolls = 0;
        // Read after the first poll, so that the allocations made while opening are left out of
        // the figure.
        const long long nBefore = AllocationCount();
        for (auto _ : state)
        {
            link.Poll(queue);
            ++nPolls;
        }
        state.counters["allocs_per_poll"] =
            static_cast<double>(AllocationCount() - nBefore) / static_cast<double>(nPolls);
    }
    // The port mapping and the log folder are static settings that outlive this function, so both
    // are put back, after the block above has destroyed the link.
    CSerialPort::SetPortDevice(kBenchPort, "");
    ::close(nSlave);
    ::close(nMaster);
    qpath::SetLogFolder("");
}
BENCHMARK(BM_DimloLinkEmptyPoll);
} // namespace
