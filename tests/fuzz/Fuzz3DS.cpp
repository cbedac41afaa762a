// Feeds arbitrary bytes to the 3DS mesh reader. Whatever the bytes, it either builds a mesh whose
// every index names a vertex, or throws C3DSFormatError.
#include "geometry/Mesh3DS.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    try
    {
        const S3DSMeshData mesh = Load3DSMesh({pData, nSize});
        for (const S3DSMaterial& material : mesh.m_aMaterials)
            for (const std::uint32_t nIndex : material.m_aIndices)
                if (nIndex >= static_cast<std::uint32_t>(mesh.GetVertexCount()))
                    std::abort();
    }
    catch (const C3DSFormatError&)
    {
    }
    return 0;
}
