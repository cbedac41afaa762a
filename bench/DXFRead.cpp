// DXF reader throughput: a generated drawing of about 50 MB (layers, a block, lines, arcs,
// polylines with their vertices, block references and texts in CP932, CR-LF lines) read from its
// file into a drawing entry, pairs and records both; and the time to compile that drawing into
// its display list in a real GL context (run under xvfb-run).
#include "bench/main/BenchGlContext.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFDrawing.h"
#include "dxf/DXFGraphics.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// Appends one DXF group: the code on its own line, then the value on the next, both ended by
// CR-LF. Put(str, 0, "LINE") adds "0\r\nLINE\r\n".
void Put(std::string& str, int nCode, const std::string& strValue)
{
    str += std::to_string(nCode);
    str += "\r\n";
    str += strValue;
    str += "\r\n";
}

// Formats a count of tenths as a decimal in integer arithmetic: 1234 becomes "123.4" and 5 becomes
// "0.5". It needs n >= 0, since a negative remainder would put a minus sign after the point.
std::string Number(int n)
{
    return std::to_string(n / 10) + "." + std::to_string(n % 10);
}

std::string GeneratedDrawing(std::size_t nBytes)
{
    std::string str;
    // The entity loop checks the size only between rounds, so the text ends a little above nBytes.
    // The extra 4096 bytes hold that last round and the closing groups without a reallocation.
    str.reserve(nBytes + 4096);
    Put(str, 0, "SECTION");
    Put(str, 2, "TABLES");
    Put(str, 0, "TABLE");
    Put(str, 2, "LAYER");
    for (const char* pszLayer : {"0", "WALL", "RACK", "TEXT"})
    {
        Put(str, 0, "LAYER");
        Put(str, 2, pszLayer);
        Put(str, 62, "7");
    }
    Put(str, 0, "ENDTAB");
    Put(str, 0, "ENDSEC");
    Put(str, 0, "SECTION");
    Put(str, 2, "BLOCKS");
    Put(str, 0, "BLOCK");
    // The INSERT entities below refer to this block by its name, so the two strings must stay the
    // same.
    Put(str, 2, "POST");
    for (int i = 0; i < 4; ++i)
    {
        Put(str, 0, "LINE");
        Put(str, 10, Number(i));
        Put(str, 20, "0");
        Put(str, 11, Number(i + 1));
        Put(str, 21, "100");
    }
    Put(str, 0, "ENDBLK");
    Put(str, 0, "ENDSEC");
    Put(str, 0, "SECTION");
    Put(str, 2, "ENTITIES");
    // One round writes one entity of each kind, with coordinates that move with i, so that the
    // number texts differ from round to round.
    for (int i = 0; str.size() < nBytes; ++i)
    {
        Put(str, 0, "LINE");
        Put(str, 8, "WALL");
        Put(str, 10, Number(i));
        Put(str, 20, Number(2 * i));
        Put(str, 11, Number(i + 1500));
        Put(str, 21, Number(2 * i + 700));
        Put(str, 0, "ARC");
        Put(str, 8, "RACK");
        Put(str, 10, Number(i));
        Put(str, 20, Number(i));
        Put(str, 40, "250.0");
        Put(str, 50, "0");
        Put(str, 51, "90");
        Put(str, 0, "POLYLINE");
        Put(str, 8, "WALL");
        // The vertices follow their POLYLINE as entities of their own until SEQEND closes the run.
        // For i = 10 they lie at (1.0, 0.0), (11.0, 1.0), (21.0, 2.0) and (31.0, 3.0).
        for (int v = 0; v < 4; ++v)
        {
            Put(str, 0, "VERTEX");
            Put(str, 10, Number(i + 100 * v));
            Put(str, 20, Number(i * v));
        }
        Put(str, 0, "SEQEND");
        Put(str, 0, "INSERT");
        Put(str, 2, "POST");
        Put(str, 8, "RACK");
        Put(str, 10, Number(i));
        Put(str, 20, Number(i));
        Put(str, 0, "TEXT");
        Put(str, 8, "TEXT");
        Put(str, 1, "\x93\xFA\x96\x7B " + std::to_string(i)); // two double-byte characters
        Put(str, 10, Number(i));
        Put(str, 20, Number(i));
        Put(str, 40, "250");
    }
    Put(str, 0, "ENDSEC");
    Put(str, 0, "EOF");
    return str;
}

void BM_ReadDXFDrawing(benchmark::State& state)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "qoremu_bench_drawing.dxf";
    const std::string strBytes = GeneratedDrawing(50u << 20);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read. Binary mode keeps the CR-LF pairs as generated.
    std::ofstream(path, std::ios::binary) << strBytes;
    std::size_t nGroups = 0;
    for (auto _ : state)
    {
        // Both entries are new in each pass, so no groups pile up from the pass before; making and
        // destroying them is part of the measured time.
        CDXFDataEntry data;
        CDXFFileEntry file;
        if (CDXFGraphics::LoadDXFFile(nullptr, path.string(), &data, &file) == 0)
        {
            state.SkipWithError("the drawing did not read");
            // Leaving the loop rather than the function lets the file still be removed below.
            break;
        }
        nGroups = data.m_listEntityGroups.GetCount();
    }
    std::filesystem::remove(path);
    // Passes times file size, from which the library reports bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(strBytes.size()));
    state.counters["groups"] = static_cast<double>(nGroups);
}
BENCHMARK(BM_ReadDXFDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildDXFDisplayList(benchmark::State& state)
{
    // Compiling a list needs a current GL context, so this is checked before the costly drawing is
    // generated.
    if (!MakeBenchGlContext())
    {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "qoremu_bench_drawing_list.dxf";
    std::ofstream(path, std::ios::binary) << GeneratedDrawing(50u << 20);
    CDXFDataEntry data;
    CDXFFileEntry file;
    const bool bRead = CDXFGraphics::LoadDXFFile(nullptr, path.string(), &data, &file) != 0;
    // Removed before the result is tested, so that a failed read leaves no file behind either.
    std::filesystem::remove(path);
    if (!bRead)
    {
        state.SkipWithError("the drawing did not read");
        return;
    }
    for (auto _ : state)
    {
        BuildDXFDisplayList(data, nullptr);
        // GL may queue its commands; waiting for them to finish keeps the driver's work inside the
        // measured pass.
        glFinish();
    }
    glDeleteLists(data.m_nDisplayList, 1);
    // The entry lives on until the function returns, so it must not go on naming a deleted list.
    data.m_nDisplayList = 0;
}
BENCHMARK(BM_BuildDXFDisplayList)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
