#pragma once

#include "devices/loads/SourceGeneration.h"
#include "elements/GLElement.h"
#include "elements/TimeCountRest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGL3DSGraphic;
class CGLBox;

// Feeds a line with boxes. Each sub-step it counts simulated time; when its rule says a box is
// due it makes one, asks the next device for room and hands the box over. The pace comes from a
// fixed or random interval, from time windows of a distribution file or from the records of a
// generation file (CSourceGeneration); a barcode file may give size and colour per barcode.
class CGLPartSource : public CGLElement, public CSourceGeneration
{
    DECLARE_SERIAL(CGLPartSource)
public:
    CGLPartSource();
    ~CGLPartSource() override;

    // Simulation: no GL
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    bool TakesSteps() override { return true; }
    bool StepsQuietly() const override;
    void EndRest() override { m_Rest.EndQuietSteps(m_pDocument, m_fElapsed); }
    // nKind 1 the box mesh, 101 distribution, 102 generation, 103 barcode file; names[0] is the
    // path (the source's own file name property when empty). Answers 1 when the mesh or the
    // table is loaded.
    int ReadDataFile(int nKind, const std::vector<std::string>& names) override;
    // The loaded mesh becomes the pattern that every new box copies while 3DSDraw is on.
    void StoreMeshTemplate();
    bool HasMeshTemplate() const { return !m_aMeshTemplate.empty(); }
    int IsConnectable(int) override { return 0; }
    int InitializeDeviceLink() override { return 1; }
    void GetCreatedNames(std::vector<std::string>& names) override; // after placement

    // The size and colour setters of the element reach the boxes the source makes.
    void SetLength(float f) override { m_fBoxLength = f; }
    void SetHeight(float f) override { m_fBoxHeight = f; }
    void SetWidth(float f) override { m_fBoxWidth = f; }
    void SetColor1R(float v) override;
    void SetColor1G(float v) override;
    void SetColor1B(float v) override;

    // Drawing and reference points
    void Draw(CQoremuView* pView) const override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override; // the source's origin
    void GetBoxMin(float* pX, float* pZ, float* pY) override;        // approach point
    void GetBoxMax(float* pX, float* pZ, float* pY) override;        // exit point
    void ShowContextMenu() override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // ---- Settings ----
    int GetRandom() { return m_bRandom; }
    void SetRandom(int b) { m_bRandom = b != 0 ? 1 : 0; }
    int GetPartSourceForm() { return m_nPartSourceForm; }
    void SetPartSourceForm(int n) { m_nPartSourceForm = n; }
    float GetMaxLength() { return m_fMaxLength; }
    void SetMaxLength(float f) { m_fMaxLength = f; }
    float GetMaxHeight() { return m_fMaxHeight; }
    void SetMaxHeight(float f) { m_fMaxHeight = f; }
    float GetMaxWidth() { return m_fMaxWidth; }
    void SetMaxWidth(float f) { m_fMaxWidth = f; }
    float GetMinLength() { return m_fMinLength; }
    void SetMinLength(float f) { m_fMinLength = f; }
    float GetMinHeight() { return m_fMinHeight; }
    void SetMinHeight(float f) { m_fMinHeight = f; }
    float GetMinWidth() { return m_fMinWidth; }
    void SetMinWidth(float f) { m_fMinWidth = f; }
    float GetBoxLength() { return m_fBoxLength; }
    float GetBoxHeight() { return m_fBoxHeight; }
    float GetBoxWidth() { return m_fBoxWidth; }
    void SetBoxLength(float f) { m_fBoxLength = f; }
    void SetBoxHeight(float f) { m_fBoxHeight = f; }
    void SetBoxWidth(float f) { m_fBoxWidth = f; }
    // The source's own size ("SourceLength", ...): the element's setters size the boxes.
    void SetSourceLength(float f) { m_fLength = f; }
    void SetSourceHeight(float f) { m_fHeight = f; }
    void SetSourceWidth(float f) { m_fWidth = f; }
    float GetSourceLength() { return m_fLength; }
    float GetSourceHeight() { return m_fHeight; }
    float GetSourceWidth() { return m_fWidth; }
    int GetBoxSegmentCount() const { return m_nBoxSegmentCount; }
    void SetBoxSegmentCount(int n) { m_nBoxSegmentCount = n; }
    float GetBoxTransparency() const { return m_fBoxTransparency; }
    void SetBoxTransparency(float f) { m_fBoxTransparency = f; }
    int Get3DSDraw() { return m_b3DSDraw; }
    void Set3DSDraw(int b) { m_b3DSDraw = b != 0 ? 1 : 0; }
    std::string GetMeshFilePath() { return m_strMeshFilePath; }
    void SetMeshFilePath(const std::string& s) { m_strMeshFilePath = s; }

    // ---- State (tests, benchmarks) ----
    float GetElapsedTime() // with the count of sub-steps it rested in
    {
        if (m_Rest.IsResting())
            m_Rest.MakeUp(*m_pDocument, m_fElapsed);
        return m_fElapsed;
    }
    CGLElement* GetHeldBox() const;

    // ---- Records of the data files ----
    void ReadNextGenerationRecord();
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);
    virtual void UpdateReferencePoints();

private:
    // After a sub-step of fDt: rests for the sub-steps in which it would only count.
    void TryRest(float fDt);
    void WakeFromRest() { m_Rest.Wake(m_pDocument, m_fElapsed); }
    void CreateBox();
    void SetBarcodeFromRecord(CGLElement* pBox);
    void ApplyGenerationRecord(CGLElement* pBox);
    void DiscardHeldBox();
    SGenerationLayout GenerationLayout() const;
    bool LoadMesh(const std::string& strPath);

    std::string m_strMeshFilePath;
    float m_fBoxTransparency = 1.0f; // alpha of new boxes (1 or more: opaque)
    int m_nBoxSegmentCount = 20;
    CGLBox* m_pHeldBox = nullptr; // made and not yet handed over; owned until then
    int m_nVersion = 12;
    int m_nReserved = 60;
    CTimeCountRest m_Rest; // the sub-steps in which it only counts, skipped
    float m_fBoxHeight = 0.2f, m_fBoxLength = 0.3f, m_fBoxWidth = 0.3f; // m
    float m_fBoxRed = 0.6f, m_fBoxGreen = 0.6f, m_fBoxBlue = 0.1f;
    int m_nPartSourceForm = 0;
    float m_fMaxLength = 0.6f, m_fMinLength = 0.4f;
    float m_fMaxWidth = 0.6f, m_fMinWidth = 0.4f;
    float m_fMaxHeight = 0.8f, m_fMinHeight = 0.6f;
    std::string m_strMeshName = "box.3ds";
    float m_fMeshScale[3] = {1.0f, 1.0f, 1.0f};
    float m_fMeshOrigin[3] = {0.0f, 0.0f, 0.0f};
    float m_fMeshRotation[3] = {0.0f, 0.0f, 0.0f};
    int m_b3DSDraw = 0;
    int m_bMeshLoaded = 0;
    std::unique_ptr<CGL3DSGraphic> m_pMesh;    // the mesh as loaded; no document, no parent
    std::vector<std::uint8_t> m_aMeshTemplate; // the mesh element archived once, for the boxes
    int m_bRandom = 0;
    float m_aRefPoints[2][3] = {}; // origin; exit point (x, height, y)
};
