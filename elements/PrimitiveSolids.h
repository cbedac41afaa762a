#pragma once

#include "elements/GLElement.h"

#include <memory>
#include <string>

class CDib;

// The plain solids a user places for walls, pillars and obstacles: the cube, the prism (a
// many-sided column), the pyramid (a many-sided cone) and the sphere. They carry no loads and
// take no steps, but they are full elements: archived with the model, reached through named
// properties, with type defaults in the profile file. Each draws itself in its element frame.
// Its world position (the model-frame position of its origin, holders included) is recorded
// while it is selected and once after a refresh: a solid neither selected nor refreshed keeps
// the position of its last recording when its holder moves.

// The texture of the cube and the prism: a bitmap owned by the element and, for an 8-bit
// bitmap, its palette as three 256-entry colour maps.
struct CSolidTexture
{
    CSolidTexture();
    ~CSolidTexture();
    CSolidTexture(const CSolidTexture&) = delete;
    CSolidTexture& operator=(const CSolidTexture&) = delete;

    bool IsDrawn() const { return m_pDib != nullptr && m_bEnable != 0; }
    // Takes the bitmap (or none); an empty one is deleted and none is kept.
    void Attach(CDib* pDib);
    // Deletes the bitmap and the colour maps.
    void Release();
    // The bitmap loaded again from m_strBmpFilePath (none when the path is empty or the load
    // fails); the colour maps stay until a new 8-bit bitmap replaces them.
    void Reload();
    // A bitmap resource of the program replaces the texture and turns it on.
    void LoadResource(int nResourceId);
    void BuildColorMaps();
    // The archive's name, enable flag and bitmap object.
    void Serialize(CArchive& ar);

    CDib* m_pDib = nullptr;
    std::unique_ptr<float[]> m_pRedMap, m_pGreenMap, m_pBlueMap;
    std::string m_strTextureName = "texture.bmp"; // kept with the element; nothing loads it
    std::string m_strBmpFilePath;                 // the file the texture is reloaded from
    int m_bEnable = 0;
};

// Shared by the four placeable solids: the frame of their draw and their world position.
// A solid that goes tells no parent itself: the document's removal already tells every element
// (its parent too), and a solid the history drops after its parent would reach one long gone.
class CGLPrimitiveSolid : public CGLElement
{
public:
    // The recorded world position, recorded first when the solid is selected or refreshed.
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    int HasProfileDefaults() override { return 1; }

    // Records the model-frame position of the element's origin through its frame chain.
    void RecordWorldPosition();

protected:
    // Pushes the matrix, moves and turns to the element's frame, runs the common draw step and,
    // when the shape is drawn, loads the pick name, scales, draws the axes marker in the second
    // colour and calls DrawBody in the first.
    void DrawSolid(CQoremuView* pView) const;
    virtual void DrawBody() const = 0;
    // A class that draws its own shape (the edit locations) records no world position.
    virtual bool RecordsWorldPosition() const { return true; }
    // The section's keys are written by write and read by read; nothing without a profile file.
    // Numbers take the profile's shared forms ("%-f" written, atof read): no solid keeps a copy.
    template <class T>
    void ExchangeSection(int bWrite, const char* pszSection, T* pThis,
                         void (T::*write)(const std::string&, const std::string&),
                         void (T::*read)(const std::string&, const std::string&));
};

class CGLCube : public CGLPrimitiveSolid
{
    DECLARE_SERIAL(CGLCube)
public:
    CGLCube() { CGLCube::InitializeElement(); }

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    // The cube's own defaults without reading a profile section: a derived class with its own
    // section sets its values on top and then reads that section.
    void InitializeCubeDefaults();
    int IsConnectable(int) override { return 0; }
    int IsConnectable2(int) override { return 0; }
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    // The names of its value kinds, from its context menu.
    int GetPropertyPageTexts(std::vector<std::string>& texts) override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    // Operation 0 reads and 1 sets Length (kind 1), Width (2) or Height (3).
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;
    void ExchangeProfileDefaults(int bWrite) override;
    void OnParametersChanged() override; // the texture again from its file

    virtual int GetTextureEnable() { return m_texture.m_bEnable; }
    virtual void SetTextureEnable(int bEnable) { m_texture.m_bEnable = bEnable; }
    virtual int GetTextureType() { return m_nTextureType; }
    virtual void SetTextureType(int nType) { m_nTextureType = nType; }
    virtual std::string GetBmpFilePath() { return m_texture.m_strBmpFilePath; }
    virtual void SetBmpFilePath(const std::string& strPath)
    {
        m_texture.m_strBmpFilePath = strPath;
    }
    virtual void LoadTextureResource(int nResourceId) { m_texture.LoadResource(nResourceId); }
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);

    const CSolidTexture& GetTexture() const { return m_texture; }
    CSolidTexture& GetTexture() { return m_texture; }

protected:
    void DrawBody() const override;

private:
    int m_nTextureType = 0; // face mode: 0 front, 1 top, 2 the upright faces, 3 all, else none
    CSolidTexture m_texture;
};

// Bare bases of the prism and the pyramid: plain elements that draw nothing, keep no type
// defaults and tell their placed position, as any element does.
class CGLColumn : public CGLPrimitiveSolid
{
    DECLARE_SERIAL(CGLColumn)
public:
    void GetLabelPosition(float* pX, float* pZ, float* pY) override
    {
        CGLElement::GetLabelPosition(pX, pZ, pY);
    }
    int HasProfileDefaults() override { return CGLElement::HasProfileDefaults(); }

protected:
    void DrawBody() const override {}
};

class CGLCone : public CGLPrimitiveSolid
{
    DECLARE_SERIAL(CGLCone)
public:
    void GetLabelPosition(float* pX, float* pZ, float* pY) override
    {
        CGLElement::GetLabelPosition(pX, pZ, pY);
    }
    int HasProfileDefaults() override { return CGLElement::HasProfileDefaults(); }

protected:
    void DrawBody() const override {}
};

// A column of m_nDivision flat sides on its base plane, axis upright: Length the radius, Height
// the height, Width the inner radius of a pipe (0 solid); m_nOpenSegments sides cut away.
class CGLPrism : public CGLColumn
{
    DECLARE_SERIAL(CGLPrism)
public:
    CGLPrism() { CGLPrism::InitializeElement(); }

    void GetLabelPosition(float* pX, float* pZ, float* pY) override
    {
        CGLPrimitiveSolid::GetLabelPosition(pX, pZ, pY);
    }
    int HasProfileDefaults() override { return 1; }
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    bool TakesSteps() override { return false; }
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    void ExchangeProfileDefaults(int bWrite) override;
    void OnParametersChanged() override { m_texture.Reload(); }

    virtual int GetTextureEnable() { return m_texture.m_bEnable; }
    virtual void SetTextureEnable(int bEnable) { m_texture.m_bEnable = bEnable; }
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);
    virtual int GetDivision() { return m_nDivision; }
    virtual int SetDivision(int nDivision); // kept within 3..24; returns what is stored
    virtual void LoadTextureResource(int nResourceId) { m_texture.LoadResource(nResourceId); }

    CSolidTexture& GetTexture() { return m_texture; }
    int m_nOpenSegments = 0; // archived only

protected:
    void DrawBody() const override;

private:
    CSolidTexture m_texture;
    int m_nDivision = 24;
};

// A cone of m_nDivision flat sides on its base plane: Length the base radius, Height the apex.
class CGLPyramid : public CGLCone
{
    DECLARE_SERIAL(CGLPyramid)
public:
    CGLPyramid() { CGLPyramid::InitializeElement(); }

    void GetLabelPosition(float* pX, float* pZ, float* pY) override
    {
        CGLPrimitiveSolid::GetLabelPosition(pX, pZ, pY);
    }
    int HasProfileDefaults() override { return 1; }
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    bool TakesSteps() override { return false; }
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    void ExchangeProfileDefaults(int bWrite) override;

    virtual int GetDivision() { return m_nDivision; }
    virtual int SetDivision(int nDivision); // kept within 3..24; returns what is stored
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);

protected:
    void DrawBody() const override;

private:
    int m_nDivision = 24;
};

// A ball centred on the element's origin, Length its radius; the scale factors make an
// ellipsoid. Spheres made before placement version 2 stand 0.3 higher than their origin.
class CGLSphere : public CGLPrimitiveSolid
{
    DECLARE_SERIAL(CGLSphere)
public:
    CGLSphere() { CGLSphere::InitializeElement(); }

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int IsConnectable(int) override { return 0; }
    int IsConnectable2(int) override { return 0; }
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;
    CGLElement* Create() override; // a sphere is not duplicated
    float GetDimensionOffset(int nKind, int bUpper) override;
    void ExchangeProfileDefaults(int bWrite) override;

    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);

    int GetPlacementVersion() const { return m_nPlacementVersion; }

protected:
    void DrawBody() const override;

private:
    int m_nPlacementVersion = 3;
};

void RegisterPrimitiveSolidClasses(CRuntimeRegistry& reg);
