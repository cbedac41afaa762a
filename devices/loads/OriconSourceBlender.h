#pragma once

#include "elements/GLElement.h"

#include <string>
#include <vector>

// Merges folding containers of one barcode: each arriving container's carton pieces are added
// into one carton that sits in a new folding container the blender makes, and the arriving
// container leaves the model. A container with the pallet-last mark closes the batch; after the
// hold time Interval the new container is offered to the next device, which must have room for
// its whole length. The carton being filled is held in the first held-load slot, the new
// container in the second, so a saved model keeps a batch in progress.
class CGLOriconSourceBlender : public CGLElement
{
    DECLARE_SERIAL(CGLOriconSourceBlender)
public:
    CGLOriconSourceBlender();
    ~CGLOriconSourceBlender() override;

    // Simulation: no GL
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    bool TakesSteps() override { return true; }
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // takes only an oricon
    int AddBox(CGLElement* pLoad) override;
    void LoadRunData() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }

    void Draw(CQoremuView* pView) const override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void ShowContextMenu() override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    int InitializeDeviceLink() override { return 1; } // nothing to link

    // ---- Settings ----
    float GetInterval() { return m_fInterval; }
    void SetInterval(float f) { m_fInterval = f; }
    int GetReady() { return m_bReady; }
    void SetReady(int b) { m_bReady = b != 0 ? 1 : 0; }
    int GetRandom() { return m_bRandom; }
    void SetRandom(int b) { m_bRandom = b != 0 ? 1 : 0; }
    int GetRandomGeneration() { return m_bRandomGeneration; }
    void SetRandomGeneration(int b) { m_bRandomGeneration = b != 0 ? 1 : 0; }
    int GetCurrentGenerationCount() { return m_nCurrentGenerationCount; }
    void SetCurrentGenerationCount(int n) { m_nCurrentGenerationCount = n; }
    float GetRandomGenerationMinTime() { return m_fRandomMinTime; }
    void SetRandomGenerationMinTime(float f) { m_fRandomMinTime = f; }
    float GetRandomGenerationMaxTime() { return m_fRandomMaxTime; }
    void SetRandomGenerationMaxTime(float f) { m_fRandomMaxTime = f; }
    int GetBarcodeFileEnabled() { return m_bBarcodeFileEnabled; }
    void SetBarcodeFileEnabled(int b) { m_bBarcodeFileEnabled = b != 0 ? 1 : 0; }
    std::string GetBarcodeFileName() { return m_strBarcodeFileName; }
    void SetBarcodeFileName(const std::string& s) { m_strBarcodeFileName = s; }

    // ---- State (tests) ----
    CGLElement* GetHeldCarton() const { return m_pHeldObject1; }
    CGLElement* GetHeldContainer() const { return m_pHeldObject2; }
    float GetElapsedTime() const { return m_fElapsed; }

private:
    bool IsAcceptable(CGLElement* pLoad) const;
    int AddPieces(int nPieces);
    int MakeContainer();
    int CloseContainer();
    // The columns after the barcode of the first barcode-file line of that barcode; false when
    // the file cannot be read or holds no such line.
    bool FindBarcodeRow(const std::string& strBarcode, std::vector<std::string>& aColumns);
    void ApplyBarcodeRow(CGLElement* pContainer, const std::string& strBarcode);
    void TraceFormatError(const std::string& strBarcode);

    int m_nVersion = 3;
    float m_fElapsed = 0.0f;
    float m_fInterval = 1.0f;
    int m_bReady = 0; // a closed container waits; nothing is taken meanwhile
    float m_fTransparency = 1.0f;
    int m_bRandomGeneration = 0;
    float m_fRandomMaxTime = 2.0f, m_fRandomMinTime = 0.5f;
    int m_nCurrentGenerationCount = 0;
    int m_bRandom = 0;
    int m_bBarcodeFileEnabled = 0;
    std::string m_strBarcodeFileName = "Barcode.dat";
    int m_bTimeColumn = 1, m_bDestinationColumn = 0, m_bFormColumn = 0, m_bColorColumn = 0,
        m_bDivisionColumn = 0;
};
