#pragma once

#include "elements/GLElement.h"

#include <cstdint>
#include <string>
#include <vector>

class CGLBoxOfCarton;
class COrderData;
class COrderListAttr;
class CDenpyou;

// A source filled from outside with cartons: a truck information file (one comma-separated line
// per delivered product) or an order file of the document's order database becomes a queue of
// cartons, handed one per sub-step to the next device. While cartons wait, the elements named
// under "ControlConnect1" are shown (a receiving truck at the bay), and hidden once it is empty.
// Queued cartons are not in the model: each enters it when handed over.
class CGLSpecialPartSource : public CGLElement
{
    DECLARE_SERIAL(CGLSpecialPartSource)
public:
    CGLSpecialPartSource();
    ~CGLSpecialPartSource() override;
    CGLSpecialPartSource(const CGLSpecialPartSource&) = delete;
    CGLSpecialPartSource& operator=(const CGLSpecialPartSource&) = delete;

    // Simulation: no GL
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    bool TakesSteps() override { return true; }
    int ResetForRun() override; // the queue is emptied
    // Appends the cartons of a truck information file; false only when it cannot be opened.
    virtual bool ReadTruckFile(const std::string& strPath);
    // Takes an order file of the document's order database: 1 turned into cartons, 0 refused,
    // -1 taken with nothing left to hand over (finished at once).
    int GetBatchNo(const std::string& strKey) override;

    // Drawing
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    // The world point of the stand's origin, recomputed from the element's frame (never from
    // a drawing); the reference point answers it.
    virtual void UpdateReferencePoints();
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;

    // Archive, copy, properties, profile
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void Copy(CGLElement* pTarget) override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);

    // ---- Settings and state ----
    std::string GetSourceBarCode() { return m_strBarCode; }
    virtual void SetBarCodeText(const std::string& str) { SetBarCode(str); }
    float GetTransparency() const { return m_fTransparency; }
    void SetTransparency(float f) { m_fTransparency = f; }
    const std::string& GetCurrentDataFile() const { return m_strCurrentDataFile; }
    std::vector<CGLBoxOfCarton*>& GetCartonQueue() { return m_CartonQueue; }
    const std::vector<CGLBoxOfCarton*>& GetCartonQueue() const { return m_CartonQueue; }
    void GetCartonColor(float& r, float& g, float& b) const
    {
        r = m_fCartonColor[0];
        g = m_fCartonColor[1];
        b = m_fCartonColor[2];
    }

    // A truck information line made into cartons (appended to the queue); the title becomes
    // their BatchID.
    void ParseTruckLine(const std::string& strTitle, const std::string& strLine);
    // The part of the path between its last "\" (or "/") and its last "."; empty without a "."
    // behind the last separator.
    static std::string GetFileTitle(const std::string& strPath);

protected:
    bool HasPendingCartons() const { return !m_CartonQueue.empty(); }
    void ShowControlTargets(int bShow);
    // The first queued carton to the next device: 0 no room or no next device, 1 offered
    // (pbTaken tells whether it was taken; a taken carton is still first in the queue).
    int OfferFirstCarton(bool* pbTaken);
    // The taken first carton leaves the queue: its pallet ID, transparency and destination, and
    // it enters the model.
    void ReleaseFirstCarton();
    void DeleteQueue();

private:
    bool ReadTruckFileLines(const std::string& strPath);
    int BuildCartonsFromOrder(const std::string& strKey);
    void CopyOrderLineAttributes(CGLBoxOfCarton* pCarton, const COrderData& line);
    void AnnounceOrderToStocks(const std::string& strBatch, int n);

    float m_fTransparency = 1.0f;
    float m_aRefPoint[3] = {0.0f, 0.0f, 0.0f}; // x, height, model y
    float m_fCartonColor[3] = {0.6f, 0.2f, 0.2f};
    int m_nClassVersion = 4;
    std::vector<CGLBoxOfCarton*> m_CartonQueue; // owned, in hand-over order, not in the model
    int m_nReserved1 = 0, m_nReserved2 = 0, m_nReserved3 = 0;
    std::string m_strCurrentDataFile;
    std::string m_strReservedText;
    // The elements named under "ControlConnect1", kept between steps: sought again once the
    // source's connections changed (their change count moved; the deletion of a linked element
    // moves it too).
    CElementList m_ShownTargets;
    std::uint32_t m_nShownTargetsChanges = 0;
    bool m_bShownTargetsKnown = false;
};

// Unit counts of the document's product master as the measuring device's link uses them: the
// pieces in one unit of the style (0 loose, 1 inner, 2 outer) of the product, 0 when the master
// does not hold it.
int ProductUnitCount(CGLElement* pSource, const std::string& strProduct, int nStyle);
