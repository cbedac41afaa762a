// A model whose data files are not files it can read: each reader named in the table is given a
// device (/dev/zero, which never ends), a pipe (which no one writes) and a file past its limit (a
// sparse one, which costs no disk). The model, built with the generator, written and opened as
// the user opens a file, runs on: the reader says which file it could not read, nothing is read
// from it, nothing waits on it, and the run goes on.
#include "control/BatchFileReader.h"
#include "control/batch/GLBatchDeviceManager.h"
#include "control/batch/GLIntelligentDevice2.h"
#include "control/controllers/TobrelController.h"
#include "control/jobs/GLJobManager.h"
#include "control/jobs/GLPickingHojyuuJM.h"
#include "control/sorter/GLQUVSorterController.h"
#include "data/BatchDataFile.h"
#include "devices/RegisterAllClasses.h"
#include "devices/loads/SpecialPartSource.h"
#include "devices/storage/GLKarioki.h"
#include "devices/storage/GLStockPalletManager.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFGraphics.h"
#include "elements/GL3DSGraphic.h"
#include "elements/MessageValues.h"
#include "elements/PrimitiveSolids.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "geometry/Dib.h"
#include "kernel/LogText.h"
#include "kernel/Message.h"
#include "platform/Messages.h"
#include "platform/Profile.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/ModelTrace.h"
#include "tests/support/TestEnvironment.h"
#include "workers/walking/GLAnimateMan.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A document that keeps the texts of its event trace.
class CTraceDoc : public CQoremuDoc
{
public:
    bool IsTraceListening() const override { return true; }
    void TraceEvent(const std::string& strText, int nSeverity, int nKind,
                    const CGLElement* pElement) override
    {
        m_Traces.push_back(strText);
        CQoremuDoc::TraceEvent(strText, nSeverity, nKind, pElement);
    }
    std::vector<std::string> m_Traces;
};

enum class EHostile
{
    DEVICE,   // a name for /dev/zero
    PIPE,     // a pipe that no one writes
    TOO_LARGE // a regular file one byte past the reader's limit
};

const char* HostileName(EHostile e)
{
    return e == EHostile::DEVICE ? "device" : e == EHostile::PIPE ? "pipe" : "too large";
}

// Puts the hostile file at path: a link to /dev/zero, a pipe, or a sparse file of nBytes.
void PlaceHostileFile(const fs::path& path, EHostile e, std::uint64_t nBytes)
{
    std::error_code ec;
    fs::remove(path, ec);
    if (e == EHostile::DEVICE)
        fs::create_symlink("/dev/zero", path);
    else if (e == EHostile::PIPE)
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    else
    {
        std::ofstream(path).close();
        fs::resize_file(path, nBytes);
    }
}

// While a case runs, a reader left waiting on the pipe is set free after a few seconds: the
// test ends either way, and says that the reader waited.
class CPipeWatch
{
public:
    explicit CPipeWatch(const fs::path& pipe)
        : m_thread(
              [this, pipe]
              {
                  const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                  while (!m_bDone)
                  {
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                      if (std::chrono::steady_clock::now() < tGiveUp)
                          continue;
                      // Opens only when a reader has the pipe open; closing it gives that reader
                      // the end of the file.
                      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                      if (fd >= 0)
                      {
                          ::close(fd);
                          m_bWaitedOn = true;
                      }
                  }
              })
    {
    }
    ~CPipeWatch()
    {
        m_bDone = true;
        m_thread.join();
    }
    bool WaitedOn() const { return m_bWaitedOn; }

private:
    std::atomic<bool> m_bDone{false};
    std::atomic<bool> m_bWaitedOn{false};
    std::thread m_thread;
};

struct SNamedFile
{
    const char* pszReader;
    // Builds the model naming strFile in strFolder (the file's own name is the row's).
    std::function<void(CQoremuDoc&, const fs::path& folder, const fs::path& file)> fnBuild;
    const char* pszFileName; // the hostile file's name in the folder
    bool bNameDevice;        // the model names /dev/zero itself, not a link in the folder
    std::uint64_t nTooLarge; // one byte past the reader's limit
    std::string (*fnCannotOpen)(const std::string& strPath); // the trace of a file not opened
    std::string (*fnTooLarge)(const std::string& strPath);   // the trace of a file too large
    int nSteps;                                              // steps of 1 s the run goes on
    bool bStopsRun; // the reader stops the run, as it does for a file that is not there
    // What the user sets on the opened model, for a file the model does not keep.
    std::function<void(CQoremuDoc&, const fs::path& file)> fnAfterOpen = {};
    // Nothing is read from the file, only kept open: one of any size is taken without a trace.
    bool bAnySize = false;
};

std::string NotSpecified(const std::string& strPath)
{
    return strPath + LogTextNotSpecifiedOnly();
}

// The scripted figure traces the text alone, without the file's name.
std::string NotSpecifiedWithoutName(const std::string& /*strPath*/)
{
    return LogTextNotSpecifiedOnly();
}

std::string ReadError(const std::string& strPath)
{
    return strPath + " file read error occurred.";
}

// The sorter's plan files name only the file, not its folder.
std::string FileNameReadError(const std::string& strPath)
{
    return fs::path(strPath).filename().string() + " file read error occurred.";
}

std::string NotFileOpen(const std::string& strPath)
{
    return LogTextNotFileOpen(strPath);
}

// The batch-picking line's files: the batch list names the schedule, the chute's plans and
// the quantities; each row makes one of them hostile.
void WriteTobrelFiles(const fs::path& folder)
{
    auto write = [&folder](const char* pszName, const std::string& strText)
    { std::ofstream(folder / pszName, std::ios::binary) << strText; };
    write("list.txt", "sched.txt;\np2\np3\np4\nq.txt\nr.txt\n");
    write("sched.txt", "001\t0:00:02\n002\t0:00:10\n");
    write("held.txt", "");
    write("data.txt", "");
    write("q.txt", "6\t1\t1\t1\n");
    write("r.txt", "");
    for (const char* pszPlan : {"p2", "p3", "p4"})
        write(pszPlan, "");
}

void BuildTobrelLine(CQoremuDoc& doc, const fs::path& folder, const fs::path&)
{
    BuildTobrelLineModel(doc, folder.string());
}

constexpr std::uint64_t MiB = std::uint64_t{1} << 20;

const SNamedFile s_aReaders[] = {
    // The script is no part of the model: the user names it on the opened figure.
    {"walking script",
     [](CQoremuDoc& doc, const fs::path&, const fs::path&)
     { BuildScriptedFigureModel(doc, "script.dat"); },
     "script.dat", true, 16 * MiB + 1, NotSpecifiedWithoutName, ReadError, 20, false,
     [](CQoremuDoc& doc, const fs::path& file)
     {
         for (CGLElement* p : doc.GetElements())
             if (p->IsKindOf(RUNTIME_CLASS(CGLAnimateMan)))
                 CModelBuilder(doc).Set(p, "DataFileName", file.string());
     }},
    {"barcodes of a from-file source",
     [](CQoremuDoc& doc, const fs::path&, const fs::path& file)
     { BuildRecordingLineModel(doc, file.string()); },
     "partsource.dat", true, 256 * MiB + 1, NotSpecified, NotSpecified, 20, false},
    {"master's batch list", BuildTobrelLine, "list.txt", false, 16 * MiB + 1, NotFileOpen,
     ReadError, 20, false},
    {"master's schedule", BuildTobrelLine, "sched.txt", false, 16 * MiB + 1, NotFileOpen, ReadError,
     20, false},
    {"master's held-shipping file",
     BuildTobrelLine,
     "held.txt",
     false,
     16 * MiB + 1,
     NotFileOpen,
     NotFileOpen,
     20,
     false,
     {},
     true},
    // The shipping controller's retrievals: a name that is there but refused (a device, a pipe,
    // past the limit) is a read error; one that cannot be opened at all (a folder) is not
    // specified, as a missing one.
    {"shipping controller's generation file",
     [](CQoremuDoc& doc, const fs::path& folder, const fs::path&)
     { BuildShippingModel(doc, folder.string()); },
     "Generation.dat", false, 256 * MiB + 1, ReadError, ReadError, 90, true},
};

bool Traced(const std::vector<std::string>& traces, const std::string& str)
{
    for (const std::string& s : traces)
        if (s.find(str) != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST(NamedDataFiles, ADeviceAPipeOrAFileTooLargeIsRefusedWithItsNameAndTheModelRunsOn)
{
    RegisterAllClasses();
    const fs::path folder =
        fs::temp_directory_path() / ("qoremu-named-files-" + std::to_string(::getpid()));
    for (const SNamedFile& r : s_aReaders)
    {
        for (EHostile e : {EHostile::DEVICE, EHostile::PIPE, EHostile::TOO_LARGE})
        {
            SCOPED_TRACE(std::string(r.pszReader) + ", " + HostileName(e));
            std::error_code ec;
            fs::remove_all(folder, ec);
            fs::create_directories(folder);
            WriteTobrelFiles(folder);
            CTobrelController::ResetSharedSettings();
            const fs::path file = folder / r.pszFileName;
            const bool bDirect = e == EHostile::DEVICE && r.bNameDevice;
            const fs::path named = bDirect ? fs::path("/dev/zero") : file;
            // Built first: a generator may write the file the model names.
            const fs::path model = folder / "model.emu";
            {
                CQoremuDoc built;
                r.fnBuild(built, folder, named);
                WriteModelFile(MakeModelBytes(built), model.string());
            }
            if (!bDirect)
                PlaceHostileFile(file, e, r.nTooLarge);
            ASSERT_FALSE(HasFatalFailure());
            GetDefaultMessageRecorder().Clear();
            CTraceDoc doc;
            ASSERT_TRUE(doc.OnOpenDocument(model.string()));
            if (r.fnAfterOpen)
                r.fnAfterOpen(doc, named);
            const auto tStart = std::chrono::steady_clock::now();
            bool bWaitedOn = false;
            {
                CPipeWatch watch(e == EHostile::PIPE ? file : fs::path("/nonexistent"));
                StartFixedStepRun(doc, 1.0, 0.5);
                for (int i = 0; i < r.nSteps; ++i)
                    doc.SimulationStep();
                bWaitedOn = watch.WaitedOn();
            }
            EXPECT_FALSE(bWaitedOn) << "the reader waited on the pipe";
            EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(3));
            const std::string strExpected = e == EHostile::TOO_LARGE
                                                ? r.fnTooLarge(named.string())
                                                : r.fnCannotOpen(named.string());
            if (e == EHostile::TOO_LARGE && r.bAnySize)
                EXPECT_FALSE(Traced(doc.m_Traces, strExpected)) << "a large file was refused";
            else
                EXPECT_TRUE(Traced(doc.m_Traces, strExpected))
                    << "no trace \"" << strExpected << "\"; traced: "
                    << (doc.m_Traces.empty() ? std::string("nothing") : doc.m_Traces.front());
            // The run went on past the refused file, or stopped at it as the reader stops
            // for a missing file.
            EXPECT_EQ(doc.IsRunning(), !r.bStopsRun);
            if (doc.IsRunning())
            {
                EXPECT_NEAR(doc.GetElapsedTime().GetTotalSeconds(), r.nSteps, 1e-3);
                doc.OnSimulationStartStop();
            }
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    CTobrelController::ResetSharedSettings();
}

namespace
{
// A reader the user starts on an element of an open model (its data-file command, its own
// command, a file its run asks for), given the path; it answers whether it read the file.
struct SReader
{
    const char* pszReader;
    const char* pszClass; // the element it works on, made by the model builder
    std::function<bool(CQoremuDoc&, CGLElement*, const std::string& strPath)> fnRead;
    std::uint64_t nTooLarge; // one byte past the reader's limit
    // The message (a trace or a message box) that names the file; none for a reader that is
    // silent by design about a file it cannot read.
    std::string (*fnCannotOpen)(const std::string& strPath);
    std::string (*fnTooLarge)(const std::string& strPath);
};

std::string OpenError(const std::string& strPath)
{
    return strPath + " Open Error. ";
}

std::string Refused(const std::string& strPath)
{
    return "Cannot read the file " + strPath + ": ";
}

std::string Silent(const std::string&)
{
    return {};
}

std::string TableNotOpened(const std::string& strPath)
{
    return ResourceMessage(440, strPath.c_str());
}

std::string MeshNotOpened(const std::string& strPath)
{
    return LoadResourceString(12154) + ":" + strPath;
}

// A mesh file beyond any mesh's size fails at its size step.
std::string MeshTooLarge(const std::string& strPath)
{
    return LoadResourceString(12156) + ":" + strPath;
}

std::string StockNotOpened(const std::string& strPath)
{
    return strPath + ".";
}

const SReader s_aElementReaders[] = {
    {"batch file", "CGLPartSink",
     [](CQoremuDoc& doc, CGLElement*, const std::string& strPath)
     {
         CBatchFileReader reader;
         return reader.ReadFile(strPath, 0, &doc) != 0;
     },
     64 * MiB + 1, Refused, Refused},
    {"sorter plan", "CGLQUVSorterController",
     [](CQoremuDoc&, CGLElement* p, const std::string& strPath)
     { return static_cast<CGLQUVSorterController*>(p)->ReadChuteFile(strPath) != 0; },
     128 * MiB + 1, OpenError, FileNameReadError},
    {"destination table", "CGLKarioki",
     [](CQoremuDoc&, CGLElement* p, const std::string& strPath)
     {
         p->GetDataFileName("", strPath);
         return false; // only the message tells
     },
     64 * MiB + 1, TableNotOpened, ReadError},
    {"linear track stock file", "CGLLinearTrackSystem",
     [](CQoremuDoc&, CGLElement* p, const std::string& strPath)
     { return static_cast<CGLLinearTrackSystem*>(p)->ReadStockFile(strPath) != 0; },
     64 * MiB + 1, StockNotOpened, ReadError},
    // A file too large opens: it is read as one failing at the limit, and makes no carton here.
    {"truck information", "CGLSpecialPartSource",
     [](CQoremuDoc&, CGLElement* p, const std::string& strPath)
     {
         auto* pSource = static_cast<CGLSpecialPartSource*>(p);
         return pSource->ReadTruckFile(strPath) && !pSource->GetCartonQueue().empty();
     },
     16 * MiB + 1, Refused, ReadError},
    {"barcode table", "CGLIntelligentDevice2",
     [](CQoremuDoc&, CGLElement* p, const std::string& strPath)
     {
         auto* pDevice = static_cast<CGLIntelligentDevice2*>(p);
         pDevice->m_strBarcodeFileName = strPath;
         return pDevice->FindBarcodeRow("4901234567894") != nullptr;
     },
     64 * MiB + 1, NotSpecified, ReadError},
    {"command file", "CGLJobManager",
     [](CQoremuDoc&, CGLElement* p, const std::string& strPath)
     {
         std::vector<std::string> commands, extra;
         CGLJobManager::CFileSet reading;
         return static_cast<CGLJobManager*>(p)->ReadCommandFile(strPath, commands, extra, 1,
                                                                reading);
     },
     64 * MiB + 1, NotSpecified, ReadError},
    {"job data file", "CGLJobManager",
     [](CQoremuDoc&, CGLElement* p, const std::string& strPath)
     { return static_cast<CGLJobManager*>(p)->ReadJobDataFile(strPath); },
     64 * MiB + 1, NotSpecified, ReadError},
    {"sectioned command file", "CGLPickingHojyuuJM",
     [](CQoremuDoc&, CGLElement* p, const std::string& strPath)
     {
         std::vector<std::string> commands, extra;
         return static_cast<CGLPickingHojyuuJM*>(p)->ReadSectionedCommandFile(strPath, commands,
                                                                              extra, 1);
     },
     64 * MiB + 1, NotSpecified, ReadError},
    {"batch schedule", "CGLBatchDeviceManager",
     [](CQoremuDoc& doc, CGLElement* p, const std::string& strPath)
     {
         CModelBuilder(doc).Set(p, "DataFileName", strPath);
         p->InitializeDeviceLink();
         return false; // only the message tells
     },
     16 * MiB + 1, Refused, ReadError},
    {"stock pallet data", "CGLStockPalletManager",
     [](CQoremuDoc&, CGLElement* p, const std::string& strPath)
     {
         auto* pManager = static_cast<CGLStockPalletManager*>(p);
         pManager->SetDataFileName(strPath);
         return pManager->LoadRecords();
     },
     256 * MiB + 1, OpenError, OpenError},
    {"message file", "CGLPartSink",
     [](CQoremuDoc&, CGLElement* p, const std::string& strPath)
     {
         std::vector<CMessage*> list;
         ReadMessageFile(p, strPath, list, true);
         const bool bRead = !list.empty();
         for (CMessage* pMessage : list)
             delete pMessage;
         return bRead;
     },
     16 * MiB + 1, NotSpecified, Refused},
    {"text lines", "CGLPartSink",
     [](CQoremuDoc&, CGLElement* p, const std::string& strPath)
     {
         std::vector<std::string> lines;
         return ReadTextLines(strPath, lines, p);
     },
     16 * MiB + 1, OpenError, OpenError},
    {"shipping batch data", "CGLPartSink",
     [](CQoremuDoc&, CGLElement*, const std::string& strPath)
     {
         CBatchDataFile file;
         return file.ReadFile(strPath) != 0;
     },
     64 * MiB + 1, Silent, Silent},
    {"floor drawing", "CGLPartSink",
     [](CQoremuDoc&, CGLElement*, const std::string& strPath)
     {
         CDXFDataEntry data;
         CDXFFileEntry file;
         return CDXFGraphics::LoadDXFFile(nullptr, strPath, &data, &file) != 0;
     },
     256 * MiB + 1, Refused, Refused},
    {"mesh", "CGL3DSGraphic",
     [](CQoremuDoc&, CGLElement* p, const std::string& strPath)
     { return static_cast<CGL3DSGraphic*>(p)->LoadFromFile(strPath) == 0; },
     64 * MiB + 1, MeshNotOpened, MeshTooLarge},
    {"bitmap", "CGLPartSink",
     [](CQoremuDoc&, CGLElement*, const std::string& strPath)
     {
         CDib dib;
         return dib.LoadBMPFile(strPath);
     },
     16 * MiB + 1, Refused, Refused},
    // The picture that the type defaults name for every new cube.
    {"cube texture of the type defaults", "CGLPartSink",
     [](CQoremuDoc& doc, CGLElement*, const std::string& strPath)
     {
         const std::string strProfile =
             (fs::temp_directory_path() /
              ("qoremu-reader-types-" + std::to_string(::getpid()) + ".ini"))
                 .string();
         WriteProfileString(strProfile, "Cube", "BmpFilePath", strPath);
         WriteProfileString(strProfile, "Cube", "Texture", "TRUE");
         SetProfileFileName(strProfile);
         const auto* pCube = static_cast<CGLCube*>(doc.PlaceElementOfClass("CGLCube", "CUBE_"));
         SetProfileFileName({});
         std::error_code ec;
         fs::remove(strProfile, ec);
         return pCube != nullptr && pCube->GetTexture().m_pDib != nullptr;
     },
     16 * MiB + 1, Refused, Refused},
};
} // namespace

TEST(NamedDataFiles, EveryReaderRefusesADeviceAPipeOrAFileTooLargeWithoutWaitingAndSaysWhich)
{
    RegisterAllClasses();
    const fs::path folder =
        fs::temp_directory_path() / ("qoremu-reader-files-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    for (const SReader& r : s_aElementReaders)
    {
        for (EHostile e : {EHostile::DEVICE, EHostile::PIPE, EHostile::TOO_LARGE})
        {
            SCOPED_TRACE(std::string(r.pszReader) + ", " + HostileName(e));
            const fs::path file = folder / "data.txt";
            std::string strPath = "/dev/zero";
            if (e != EHostile::DEVICE)
            {
                PlaceHostileFile(file, e, r.nTooLarge);
                ASSERT_FALSE(HasFatalFailure());
                strPath = file.string();
            }
            CTraceDoc doc;
            CModelBuilder b(doc, 10.0, 10.0);
            CGLElement* pElement = b.Create(r.pszClass, "READER_", 0.0f, 0.0f);
            GetDefaultMessageRecorder().Clear();
            const auto tStart = std::chrono::steady_clock::now();
            bool bRead = true, bWaitedOn = false;
            {
                CPipeWatch watch(e == EHostile::PIPE ? file : fs::path("/nonexistent"));
                bRead = r.fnRead(doc, pElement, strPath);
                bWaitedOn = watch.WaitedOn();
            }
            EXPECT_FALSE(bRead);
            EXPECT_FALSE(bWaitedOn) << "the reader waited on the pipe";
            EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(3));
            std::vector<std::string> texts = doc.m_Traces;
            for (const std::string& str : RecordedTexts(GetDefaultMessageRecorder()))
                texts.push_back(str);
            const std::string strExpected =
                e == EHostile::TOO_LARGE ? r.fnTooLarge(strPath) : r.fnCannotOpen(strPath);
            if (strExpected.empty())
                EXPECT_TRUE(texts.empty()) << texts.front();
            else
                EXPECT_TRUE(Traced(texts, strExpected))
                    << "no message \"" << strExpected
                    << "\"; got: " << (texts.empty() ? std::string("nothing") : texts.front());
            GetDefaultMessageRecorder().Clear();
        }
    }
    fs::remove_all(folder, ec);
}
