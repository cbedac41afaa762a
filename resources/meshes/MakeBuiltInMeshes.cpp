// Writes the program's built-in meshes (resources of type "CAD3DS") as 3DS files: the six parts
// of the articulated robot (426 to 430 and 432) and the five parts of each of the two mesh-built
// worker figures (472, 475 to 478 and 488 to 492). Every part is put together from boxes and
// cylinders, one material per piece, in the material order the drawing code colours them by.
// Run by the build.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

void PutU16(Bytes& b, unsigned n)
{
    b.push_back(static_cast<std::uint8_t>(n));
    b.push_back(static_cast<std::uint8_t>(n >> 8));
}

void PutU32(Bytes& b, std::uint32_t n)
{
    PutU16(b, n & 0xFFFFu);
    PutU16(b, n >> 16);
}

void PutFloat(Bytes& b, float f)
{
    PutU32(b, std::bit_cast<std::uint32_t>(f));
}

void PutName(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

Bytes Chunk(unsigned nId, const std::vector<Bytes>& aParts)
{
    Bytes b;
    PutU16(b, nId);
    std::size_t nLength = 6;
    for (const Bytes& part : aParts)
        nLength += part.size();
    PutU32(b, static_cast<std::uint32_t>(nLength));
    for (const Bytes& part : aParts)
        b.insert(b.end(), part.begin(), part.end());
    return b;
}

struct SColor
{
    unsigned char r, g, b;
};

// A part under construction: points and triangles, each triangle with its material's index.
struct SPart
{
    struct SMaterial
    {
        std::string m_strName;
        SColor m_color;
    };
    std::vector<SMaterial> m_aMaterials;
    std::vector<float> m_aPoints;
    std::vector<unsigned> m_aTriangles; // a, b, c, material
    // Lengths are given in metres and stored in mesh units.
    float m_fUnit = 1.0f;

    unsigned AddMaterial(const SColor& color)
    {
        m_aMaterials.push_back({"MAT" + std::to_string(m_aMaterials.size()), color});
        return static_cast<unsigned>(m_aMaterials.size() - 1);
    }
    unsigned AddPoint(float x, float y, float z)
    {
        for (float f : {x, y, z})
            m_aPoints.push_back(f / m_fUnit);
        return static_cast<unsigned>(m_aPoints.size() / 3 - 1);
    }
    void AddTriangle(unsigned a, unsigned b, unsigned c, unsigned nMaterial)
    {
        m_aTriangles.insert(m_aTriangles.end(), {a, b, c, nMaterial});
    }
    void AddQuad(unsigned a, unsigned b, unsigned c, unsigned d, unsigned nMaterial)
    {
        AddTriangle(a, b, c, nMaterial);
        AddTriangle(a, c, d, nMaterial);
    }

    // A box centred at (x, y, z) with the sizes (sx, sy, sz), in a new material.
    void Box(float x, float y, float z, float sx, float sy, float sz, const SColor& color)
    {
        const unsigned m = AddMaterial(color);
        unsigned p[8];
        for (unsigned i = 0; i < 8; ++i)
            p[i] = AddPoint(x + ((i & 1) ? sx : -sx) / 2, y + ((i & 2) ? sy : -sy) / 2,
                            z + ((i & 4) ? sz : -sz) / 2);
        AddQuad(p[0], p[2], p[3], p[1], m); // -z
        AddQuad(p[4], p[5], p[7], p[6], m); // +z
        AddQuad(p[0], p[1], p[5], p[4], m); // -y
        AddQuad(p[2], p[6], p[7], p[3], m); // +y
        AddQuad(p[0], p[4], p[6], p[2], m); // -x
        AddQuad(p[1], p[3], p[7], p[5], m); // +x
    }

    // A closed cylinder of radius r and length h centred at (x, y, z), along axis 0 (x), 1 (y)
    // or 2 (z), with 16 sides, in a new material.
    void Cylinder(float x, float y, float z, float r, float h, int nAxis, const SColor& color)
    {
        constexpr unsigned SIDES = 16;
        const unsigned m = AddMaterial(color);
        const float c[3] = {x, y, z};
        auto point = [&](float fAlong, float fAngle)
        {
            float p[3];
            p[nAxis] = c[nAxis] + fAlong;
            p[(nAxis + 1) % 3] = c[(nAxis + 1) % 3] + r * std::cos(fAngle);
            p[(nAxis + 2) % 3] = c[(nAxis + 2) % 3] + r * std::sin(fAngle);
            return AddPoint(p[0], p[1], p[2]);
        };
        std::vector<unsigned> aLow, aHigh;
        for (unsigned i = 0; i < SIDES; ++i)
        {
            const float fAngle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / SIDES;
            aLow.push_back(point(-h / 2, fAngle));
            aHigh.push_back(point(h / 2, fAngle));
        }
        float aLowCentre[3] = {x, y, z}, aHighCentre[3] = {x, y, z};
        aLowCentre[nAxis] -= h / 2;
        aHighCentre[nAxis] += h / 2;
        const unsigned nLow = AddPoint(aLowCentre[0], aLowCentre[1], aLowCentre[2]);
        const unsigned nHigh = AddPoint(aHighCentre[0], aHighCentre[1], aHighCentre[2]);
        for (unsigned i = 0; i < SIDES; ++i)
        {
            const unsigned j = (i + 1) % SIDES;
            AddQuad(aLow[i], aLow[j], aHigh[j], aHigh[i], m);
            AddTriangle(nHigh, aHigh[i], aHigh[j], m);
            AddTriangle(nLow, aLow[j], aLow[i], m);
        }
    }

    // The part as a 3DS file: one object, one face group per material, two-sided materials.
    Bytes ToFile(const std::string& strObject) const
    {
        Bytes points, faces;
        PutU16(points, static_cast<unsigned>(m_aPoints.size() / 3));
        for (float f : m_aPoints)
            PutFloat(points, f);
        const unsigned nFaces = static_cast<unsigned>(m_aTriangles.size() / 4);
        PutU16(faces, nFaces);
        for (unsigned i = 0; i < nFaces; ++i)
        {
            for (unsigned k = 0; k < 3; ++k)
                PutU16(faces, m_aTriangles[4 * i + k]);
            PutU16(faces, 7); // all edges visible
        }
        std::vector<Bytes> aFaceParts = {faces};
        std::vector<Bytes> aMaterials;
        for (unsigned m = 0; m < m_aMaterials.size(); ++m)
        {
            Bytes group;
            PutName(group, m_aMaterials[m].m_strName);
            std::vector<unsigned> aOwn;
            for (unsigned i = 0; i < nFaces; ++i)
                if (m_aTriangles[4 * i + 3] == m)
                    aOwn.push_back(i);
            PutU16(group, static_cast<unsigned>(aOwn.size()));
            for (unsigned i : aOwn)
                PutU16(group, i);
            aFaceParts.push_back(Chunk(0x4130, {group}));

            const SColor& c = m_aMaterials[m].m_color;
            const Bytes rgb = {c.r, c.g, c.b};
            const Bytes grey = {40, 40, 40};
            Bytes name;
            PutName(name, m_aMaterials[m].m_strName);
            aMaterials.push_back(
                Chunk(0xAFFF, {Chunk(0xA000, {name}), Chunk(0xA010, {Chunk(0x0011, {rgb})}),
                               Chunk(0xA020, {Chunk(0x0011, {rgb})}),
                               Chunk(0xA030, {Chunk(0x0011, {grey})}), Chunk(0xA081, {})}));
        }
        Bytes objectName;
        PutName(objectName, strObject);
        const Bytes triangles = Chunk(0x4100, {Chunk(0x4110, {points}), Chunk(0x4120, aFaceParts)});
        std::vector<Bytes> aEditor = {Chunk(0x4000, {objectName, triangles})};
        aEditor.insert(aEditor.end(), aMaterials.begin(), aMaterials.end());
        Bytes version;
        PutU32(version, 3);
        return Chunk(0x4D4D, {Chunk(0x0002, {version}), Chunk(0x3D3D, aEditor)});
    }
};

const SColor BLUE = {100, 100, 230}, PALE = {255, 230, 230}, DARK = {50, 50, 50};

// The robot's parts: the robot scales them by 0.02184 (one mesh unit), lengths here in metres.
constexpr float ROBOT_UNIT = 0.02184f;

SPart RobotPart()
{
    SPart part;
    part.m_fUnit = ROBOT_UNIT;
    return part;
}

SPart RobotBase() // 1 material
{
    SPart p = RobotPart();
    p.Cylinder(0, 0, 0, 0.32f, 0.22f, 1, PALE);
    return p;
}

SPart RobotColumn() // 13 materials
{
    SPart p = RobotPart();
    p.Cylinder(0, -0.22f, 0, 0.3f, 0.06f, 1, BLUE); // turntable
    p.Box(0, -0.08f, 0, 0.42f, 0.22f, 0.4f, BLUE);  // lower body
    p.Box(0, 0.1f, 0, 0.36f, 0.14f, 0.34f, BLUE);   // upper body
    p.Box(0, -0.02f, 0.22f, 0.3f, 0.3f, 0.04f, PALE);
    p.Box(0, -0.02f, -0.22f, 0.3f, 0.3f, 0.04f, PALE);
    p.Cylinder(0, -0.18f, 0, 0.24f, 0.03f, 1, DARK); // bolt ring
    p.Box(-0.12f, 0.22f, 0.18f, 0.16f, 0.16f, 0.06f, BLUE);
    p.Box(-0.12f, 0.22f, -0.18f, 0.16f, 0.16f, 0.06f, BLUE);
    p.Box(0, 0.19f, 0, 0.2f, 0.04f, 0.3f, BLUE);
    p.Cylinder(0.16f, 0.04f, 0, 0.07f, 0.16f, 0, PALE); // motor
    p.Cylinder(0.26f, 0.04f, 0, 0.05f, 0.04f, 0, PALE);
    p.Box(-0.2f, -0.1f, 0, 0.06f, 0.12f, 0.12f, DARK); // cable box
    p.Box(0, 0.3f, 0, 0.12f, 0.02f, 0.12f, BLUE);
    return p;
}

SPart RobotLowerArm() // 4 materials
{
    SPart p = RobotPart();
    p.Cylinder(0, -0.45f, 0, 0.12f, 0.3f, 2, PALE);
    p.Cylinder(0, 0.45f, 0, 0.1f, 0.28f, 2, DARK);
    p.Box(0, 0, 0.1f, 0.14f, 0.9f, 0.04f, DARK);
    p.Box(0, 0, -0.02f, 0.18f, 0.86f, 0.16f, BLUE);
    return p;
}

SPart RobotUpperArm() // 7 materials
{
    SPart p = RobotPart();
    p.Box(0.45f, 0, 0, 0.3f, 0.26f, 0.26f, BLUE);
    p.Box(-0.1f, 0, 0, 0.8f, 0.14f, 0.14f, PALE);
    p.Cylinder(0.62f, 0, 0, 0.09f, 0.1f, 0, BLUE);
    p.Cylinder(0.7f, 0, 0, 0.07f, 0.08f, 0, PALE);
    p.Box(0.45f, 0.15f, 0, 0.2f, 0.04f, 0.2f, BLUE);
    p.Box(0.45f, -0.15f, 0, 0.2f, 0.04f, 0.2f, PALE);
    p.Cylinder(-0.52f, 0, 0, 0.08f, 0.06f, 0, PALE);
    return p;
}

SPart RobotWrist() // 2 materials
{
    SPart p = RobotPart();
    p.Cylinder(0, 0, 0, 0.08f, 0.2f, 0, PALE);
    p.Cylinder(-0.11f, 0, 0, 0.09f, 0.03f, 0, BLUE);
    return p;
}

SPart RobotHand() // 4 materials
{
    SPart p = RobotPart();
    p.Cylinder(0.08f, 0, 0, 0.07f, 0.03f, 0, PALE);
    p.Box(0, 0, 0, 0.06f, 0.08f, 0.22f, PALE);
    p.Box(-0.08f, 0, 0.08f, 0.12f, 0.05f, 0.03f, PALE);
    p.Box(-0.08f, 0, -0.08f, 0.12f, 0.05f, 0.03f, PALE);
    return p;
}

// The worker figures: the worker draws its meshes at 0.001 and scales the figure by 19, so one
// mesh unit is 0.019 m.
constexpr float FIGURE_UNIT = 0.019f;

struct SFigureLook
{
    SColor m_trousers, m_shirt, m_skin, m_hat;
    float m_fHat; // height of the hat (a cap or a helmet)
};

SPart FigurePart()
{
    SPart part;
    part.m_fUnit = FIGURE_UNIT;
    return part;
}

SPart FigureBody(const SFigureLook& look) // legs, torso, head, hat
{
    SPart p = FigurePart();
    p.Box(0, -0.42f, 0, 0.34f, 0.82f, 0.2f, look.m_trousers);
    p.Box(0, 0.22f, 0, 0.4f, 0.5f, 0.22f, look.m_shirt);
    p.Box(0, 0.6f, 0, 0.18f, 0.22f, 0.2f, look.m_skin);
    p.Box(0, 0.71f + look.m_fHat / 2, 0, 0.2f, look.m_fHat, 0.22f, look.m_hat);
    return p;
}

// The sleeve is the second material: the worker wears its second colour there, as it wears its
// first on the body's trousers and shirt. The shoulder seam keeps the shirt's colour.
SPart FigureUpperArm(const SFigureLook& look) // shoulder seam, sleeve
{
    SPart p = FigurePart();
    p.Box(0, 0.125f, 0, 0.09f, 0.05f, 0.09f, look.m_shirt);
    p.Box(0, -0.025f, 0, 0.09f, 0.25f, 0.09f, look.m_shirt);
    return p;
}

SPart FigureForearm(const SFigureLook& look) // sleeve, hand
{
    SPart p = FigurePart();
    p.Box(0, 0.04f, 0, 0.08f, 0.24f, 0.08f, look.m_shirt);
    p.Box(0, -0.14f, 0, 0.07f, 0.1f, 0.05f, look.m_skin);
    return p;
}

struct SOutput
{
    unsigned m_nId;
    SPart m_part;
};

std::vector<SOutput> BuiltInMeshes()
{
    const SFigureLook a = {{40, 50, 90}, {90, 140, 200}, {230, 190, 160}, {30, 30, 30}, 0.04f};
    const SFigureLook b = {{70, 70, 60}, {220, 120, 40}, {230, 190, 160}, {240, 220, 40}, 0.08f};
    return {
        {426, RobotBase()},       {427, RobotColumn()},     {428, RobotLowerArm()},
        {429, RobotUpperArm()},   {430, RobotWrist()},      {432, RobotHand()},
        {472, FigureBody(a)},     {475, FigureUpperArm(a)}, {476, FigureForearm(a)},
        {477, FigureUpperArm(a)}, {478, FigureForearm(a)},  {488, FigureBody(b)},
        {489, FigureUpperArm(b)}, {490, FigureForearm(b)},  {491, FigureUpperArm(b)},
        {492, FigureForearm(b)},
    };
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " OUTPUT-FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    for (const SOutput& output : BuiltInMeshes())
    {
        const std::string strName = "mesh-" + std::to_string(output.m_nId) + ".3ds";
        const Bytes bytes = output.m_part.ToFile("PART" + std::to_string(output.m_nId));
        // Written under a temporary name first: a failed run leaves no file the build would
        // take as up to date.
        const std::filesystem::path temp = folder / (strName + ".part");
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            if (!out)
            {
                std::cerr << "The mesh " << strName << " could not be written.\n";
                return 1;
            }
        }
        std::error_code ec;
        std::filesystem::rename(temp, folder / strName, ec);
        if (ec)
        {
            std::cerr << "The mesh " << strName << " could not be written: " << ec.message()
                      << "\n";
            return 1;
        }
    }
    return 0;
}
