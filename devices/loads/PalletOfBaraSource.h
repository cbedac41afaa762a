#pragma once

#include "elements/CachedConnection.h"
#include "elements/GLElement.h"
#include "platform/ObList.h"

#include <string>

// Feeds a line with empty pallets of loose goods at a fixed interval: each sub-step it counts
// time and, once the interval is over and the next device has room for half a pallet, hands the
// pending pallet over. Driven by an order scheduler it makes one pallet per order line and
// dresses it from the line. The element's own size is the size of the pallets; the source's
// drawn size is kept apart.
class CGLPalletOfBaraSource : public CGLElement
{
    DECLARE_SERIAL(CGLPalletOfBaraSource)
public:
    CGLPalletOfBaraSource();
    ~CGLPalletOfBaraSource() override;

    // Simulation: no GL
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    bool TakesSteps() override { return true; }
    // The order lines of the order file stored under strPath (its folder, "\" and its name);
    // always 1, also when the file is unknown or nothing in it is meant for this source.
    int GetBatchNo(const std::string& strPath) override;
    // A load of this source's kind for a worker, in the document; not the pending one.
    CGLElement* CreatePallet() override;
    // Whatever the code: the pending load (made when there is none) leaves into the document.
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    // The pending load (made when there is none) leaves with a new pallet ID into the document.
    virtual int TakePendingLoad(CGLElement** ppOut);
    virtual CGLElement* MakeLoad();

    std::string GetWorkArea() override { return m_strArea; }
    virtual void SetWorkArea(const std::string& s) { m_strArea = s; }
    const std::string& GetBatchID() override { return m_strBatchID; }
    void SetBatchID(const std::string& s) override { m_strBatchID = s; }
    const std::string& GetJobRequestGroup() override { return m_strJobRequestGrp; }
    void SetJobRequestGrp(const std::string& s) { m_strJobRequestGrp = s; }

    // Drawing and reference points
    void Draw(CQoremuView* pView) const override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override; // centre point
    void GetBoxMin(float* pX, float* pZ, float* pY) override;        // approach point
    void GetBoxMax(float* pX, float* pZ, float* pY) override;        // delivery point
    void ShowContextMenu() override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);

    // ---- Settings ----
    float GetSourceLength() { return m_fSourceLength; }
    float GetSourceHeight() { return m_fSourceHeight; }
    float GetSourceWidth() { return m_fSourceWidth; }
    void SetSourceLength(float f) { m_fSourceLength = f; }
    void SetSourceHeight(float f) { m_fSourceHeight = f; }
    void SetSourceWidth(float f) { m_fSourceWidth = f; }
    float GetInterval() { return m_fInterval; }
    void SetInterval(float f) { m_fInterval = f; }
    int GetForm2() { return m_nForm2; }
    void SetForm2(int n) { m_nForm2 = n; }
    int GetRandomColor() { return m_bRandomColor; }
    void SetRandomColor(int b) { m_bRandomColor = b != 0 ? 1 : 0; }
    int GetDrawChildOricon() { return m_bDrawChildOricon; }
    void SetDrawChildOricon(int b) { m_bDrawChildOricon = b != 0 ? 1 : 0; }
    void SetLoadMaxCount(int n) { m_nLoadMaxCount = n; }
    void SetLoadVolume(float f) { m_fLoadVolume = f; }
    void SetLoadTransparency(float f) { m_fLoadTransparency = f; }

    // ---- State (tests, benchmarks) ----
    float GetElapsedTime() const { return m_fElapsed; }
    CGLElement* GetPendingLoad() const { return m_pPending; }
    const CObList& GetOrderLines() const { return m_OrderLines; }

protected:
    // Whether an order scheduler holds the source now; sought again only once the source's
    // connections have changed, so a scheduler linked or removed while the model runs counts
    // from the next sub-step.
    bool IsOrderModeOn();
    // Gives the load the source's look, contents settings, pallet ID and layer.
    void DressLoad(CGLElement* pLoad);
    void DiscardPendingLoad() { DiscardUnheld(m_pPending); }
    // Deletes a load made for a hand-over that never joined the model, and clears the pointer.
    void DiscardUnheld(CGLElement*& pLoad);
    bool IsSourceSizeFromPallet() const;
    void UseTheLoadSizeForTheSource();
    // Hands the pending load (made now when none is) to *ppOut and adds it to the document, with
    // its pallet ID when bAssignID; 0 when none could be made.
    int HandOutPendingLoad(CGLElement** ppOut, bool bAssignID);
    // The source's own size and that of the loads it makes, each a group of its Length, Height
    // and Width, in the shown list.
    void AddSizeGroups(CPropertyList& list, const char* pszSourceGroup, const char* pszLoadGroup);
    // The same sizes as type defaults: "SourceLength" ... and pszLoad "Length" ...
    void WriteSizeDefaults(const std::string& strSection, const std::string& strFile,
                           const std::string& strLoad);
    void ReadSizeDefaults(const std::string& strSection, const std::string& strFile,
                          const std::string& strLoad);

    float m_fLoadTransparency = 1.0f;
    CObList m_OrderLines; // owned text arrays, one per load to make
    CCachedConnectionTest m_OrderMode;
    int m_bDrawChildOricon = 0;
    int m_nLoadMaxCount = 0;
    float m_fLoadVolume = 0.0f;
    CGLElement* m_pPending = nullptr; // made and not yet handed over; owned until then
    float m_fSourceHeight = 1.0f, m_fSourceLength = 1.0f, m_fSourceWidth = 1.0f;
    float m_fReservedA = 0.8f, m_fReservedB = 0.1f, m_fReservedC = 0.1f;
    int m_bRandomColor = 1;
    std::string m_strBatchID, m_strJobRequestGrp, m_strArea;
    float m_fElapsed = 0.0f;
    float m_fInterval = 1.0f;
    int m_nForm2 = 0;
};
