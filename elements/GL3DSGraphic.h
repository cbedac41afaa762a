#pragma once

#include "elements/GLElement.h"
#include "geometry/Mesh3DS.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Shows a 3DS mesh. A model element in its own right and the part from which cameras, cars,
// workers, robots and loads build their looks: they load meshes from files or the program's
// resources, colour their materials and draw them inside their own drawing. The mesh is archived
// with the element, so a model needs no 3DS file to open. A parent device's colour, highlight
// and translucency govern how the mesh is coloured.
class CGL3DSGraphic : public CGLElement
{
    DECLARE_SERIAL(CGL3DSGraphic)
public:
    CGL3DSGraphic();
    CGL3DSGraphic(float x, float y, float z, const std::string& strName, int nId,
                  CElementDocServices* pDocument);

    // Drawing: reads the mesh only
    void Draw(CQoremuView* pView) const override;
    // Draws under the holder's pick name; the mesh's own id is left as it is, since drawing
    // changes nothing of the model and a part mesh is saved with its own id.
    void DrawWithPickName(CQoremuView* pView, int nPickName) const;

    // Archive
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    // The element's properties without the second and third colours, form, power and size:
    // the mesh brings its own colours and size.
    void AddClassProperties(CPropertyList& list) override;

    // The mesh: 0 on success, 1 on failure. A file that cannot be read or parsed is told to the
    // user with its path; a resource that is missing or does not parse is not. Either way a
    // failed load leaves no mesh.
    int LoadFromFile(const std::string& strPath);
    int LoadFromResource(unsigned nId, std::string_view strType);
    // The mesh from the bytes of a 3DS file, silently: 0 on success, 1 when they do not parse
    // (no mesh is left then).
    int LoadFromBytes(std::span<const std::uint8_t> aBytes);
    // Imports the chosen shape file by its extension (compared in lower case): "3ds" loads the
    // mesh, "dxf" reads the DXF drawing for the view; any other shows "Invalid file name.".
    // Non-zero when a file was loaded.
    int ImportShapeFile(const std::string& strPath, CQoremuView* pView);

    bool HasMesh() const { return !m_mesh.m_aMaterials.empty(); }
    const S3DSMeshData& GetMesh() const { return m_mesh; }
    // The scale on the three drawing axes: across, up, along the depth.
    void SetMeshScale(float x, float y, float z);
    void GetMeshScale(float& x, float& y, float& z) const
    {
        x = m_fXScale;
        y = m_fYScale;
        z = m_fZScale;
    }
    // Ambient and diffuse colour of the materials first <= i < end; alpha and specular stay.
    void SetMaterialColor(int nFirst, int nEnd, float r, float g, float b);
    // The drawing is compiled again when it is in use, and a drawing not in use is dropped; the
    // scale factors follow the mesh size again (0.001 x mesh size). Returns 1.
    int InitializeDeviceLink() override;

    float m_aMeshSize[3] = {1.0f, 1.0f, 1.0f}; // the mesh is drawn at 0.001 x these

private:
    void DrawMesh(CQoremuView* pView, int nPickName) const;
    S3DSMeshData m_mesh;
};

// Reads a DXF file into an element's drawing for a view; non-zero when the drawing was read. The
// DXF layer installs it; without one every DXF import fails.
using PFN_ELEMENT_DXF_LOADER = int (*)(CQoremuView* pView, const std::string& strPath,
                                       CGLElement* pElement);
void SetElementDXFLoader(PFN_ELEMENT_DXF_LOADER pfnLoader);
// Empties an element's two drawing entries when its drawing entry holds records but is not in use.
// The DXF layer installs it; without one nothing is dropped.
using PFN_ELEMENT_DXF_DROPPER = void (*)(CGLElement* pElement);
void SetElementDXFDropper(PFN_ELEMENT_DXF_DROPPER pfnDropper);
