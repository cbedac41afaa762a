// Meshes: 3DS reader throughput on a gently waved grid of 10,000 triangles in one material, read
// and built into mesh data (normals and vertex splits included); and the frame time of 1,000 mesh
// elements of 200 triangles each drawn into a real GL context (run under xvfb-run).
#include "bench/main/BenchGlContext.h"
#include "elements/GL3DSGraphic.h"
#include "geometry/Mesh3DS.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Appends the low nBytes bytes of n, lowest byte first, which is the byte order of 3DS files.
// Put(b, 300, 2) appends 0x2C, 0x01; higher bits are dropped without notice.
void Put(Bytes& b, std::uint32_t n, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        b.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}

// Wraps a body in a 3DS chunk header. The length counts the header's own 6 bytes (2 of id, 4 of
// length): Name("Paint") is 6 bytes, so its chunk says 12 and the chunk around that says 18.
// Nested chunks must be complete before the outer one is built, as the length is taken from the
// finished body.
Bytes Chunk(unsigned nId, const Bytes& body)
{
    Bytes b;
    Put(b, nId, 2);
    Put(b, static_cast<std::uint32_t>(body.size() + 6), 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 3DS names end with a zero byte, which is how a reader finds where the next field starts.
Bytes Name(const char* psz)
{
    Bytes b(psz, psz + std::char_traits<char>::length(psz));
    b.push_back(0);
    return b;
}

// nColumns x nRows cells, two triangles each.
Bytes WavedGrid(int nColumns, int nRows)
{
    // The material group names its material first, then lists the count and the indexes of the
    // faces painted with it.
    Bytes points, faces, group = Name("Paint");
    // Counts and indexes are written in 16 bits, so points and faces must each stay below 65,536.
    // A 100 x 50 grid has 101 * 51 = 5,151 points and 10,000 faces.
    const int nPoints = (nColumns + 1) * (nRows + 1);
    Put(points, static_cast<std::uint32_t>(nPoints), 2);
    for (int r = 0; r <= nRows; ++r)
        for (int c = 0; c <= nColumns; ++c)
            for (const float f : {static_cast<float>(c), static_cast<float>(r),
                                  0.2f * std::sin(0.3f * static_cast<float>(c + r))})
                Put(points, std::bit_cast<std::uint32_t>(f), 4);
    const int nFaces = 2 * nColumns * nRows;
    Put(faces, static_cast<std::uint32_t>(nFaces), 2);
    Put(group, static_cast<std::uint32_t>(nFaces), 2);
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nColumns; ++c)
        {
            // Points were written row by row, so p is the cell's first corner and q the one a row
            // further. With 100 columns, r = 1 and c = 2 give p = 103 and q = 204.
            const std::uint32_t p = static_cast<std::uint32_t>(r * (nColumns + 1) + c);
            const std::uint32_t q = p + static_cast<std::uint32_t>(nColumns + 1);
            // Two faces share the diagonal p to q + 1 and wind the same way, so their normals
            // agree. The 0 after each three corners is the face's flag word.
            for (const std::uint32_t n : {p, p + 1, q + 1, 0u, p, q + 1, q, 0u})
                Put(faces, n, 2);
        }
    for (int i = 0; i < nFaces; ++i)
        Put(group, static_cast<std::uint32_t>(i), 2);
    // The material group is a sub-chunk of the face chunk and follows the face records, so the
    // face chunk's length must cover both.
    const Bytes triangles =
        Chunk(0x4100, Chunk(0x4110, points) + Chunk(0x4120, faces + Chunk(0x4130, group)));
    const Bytes material = Chunk(0xAFFF, Chunk(0xA000, Name("Paint")));
    return Chunk(0x4D4D, Chunk(0x3D3D, Chunk(0x4000, Name("Grid") + triangles) + material));
}

void BM_Read3DSMesh(benchmark::State& state)
{
    const Bytes file = WavedGrid(100, 50);
    for (auto _ : state)
    {
        // The mesh is built and destroyed in each iteration, so freeing it is part of the time.
        S3DSMeshData mesh = Load3DSMesh(file);
        benchmark::DoNotOptimize(mesh.m_aVertices.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.size()));
    // 2 * 100 * 50, to be kept in step with the grid's size above.
    state.counters["triangles"] = 10000;
}
BENCHMARK(BM_Read3DSMesh)->Unit(benchmark::kMillisecond);

void BM_ThousandMeshElementsFrame(benchmark::State& state)
{
    if (!MakeBenchGlContext())
    {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "qoremu_bench_grid.3ds";
    {
        const Bytes file = WavedGrid(10, 10);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the first load.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()),
                   static_cast<std::streamsize>(file.size()));
    }
    std::vector<std::unique_ptr<CGL3DSGraphic>> aMeshes;
    for (int i = 0; i < 1000; ++i)
    {
        // 25 rows of 40: x runs from -10 to 9.5 and z from -6 to 6.
        auto pMesh = std::make_unique<CGL3DSGraphic>(
            (i % 40) * 0.5f - 10.0f, 0.0f, (i / 40) * 0.5f - 6.0f, "MESH", i + 1, nullptr);
        if (pMesh->LoadFromFile(path.string()) != 0)
        {
            state.SkipWithError("the grid mesh did not load");
            return;
        }
        // 10 cells at this scale are 0.4 wide, inside the 0.5 spacing, so neighbours do not
        // overlap.
        pMesh->SetMeshScale(0.04f, 0.04f, 0.04f);
        aMeshes.push_back(std::move(pMesh));
    }
    std::filesystem::remove(path);
    glViewport(0, 0, 640, 480);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The 2 by 1.5 opening has the viewport's 4:3 shape.
    glFrustum(-1, 1, -0.75, 0.75, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The rotation is applied to the vertices first, then the shift that puts the tilted field in
    // front of the eye.
    glTranslated(0, -3, -25);
    glRotated(30, 1, 0, 0);
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const auto& pMesh : aMeshes)
            pMesh->Draw(nullptr);
        // Waits for the drawing to end; without it an iteration could time only the queuing of
        // commands.
        glFinish();
    }
    state.counters["elements"] = static_cast<double>(aMeshes.size());
}
BENCHMARK(BM_ThousandMeshElementsFrame)->Unit(benchmark::kMillisecond);
} // namespace
