#pragma once

#include "elements/GLElement.h"
#include "platform/ObList.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class CMessageParam;

// Base of every load that travels through a model (box, carton, pallet, container, cart). The
// element that holds a load moves it; the load keeps its routing texts, memo values, trace
// codes, location history and typed named parameters, and stores them after the element record.
class CBASEWork : public CGLElement
{
    DECLARE_SERIAL(CBASEWork)
public:
    CBASEWork();
    ~CBASEWork() override;
    // A load's removal reads its work fields (its locations and texts) as well.
    void PrefetchRemoval() const override
    {
        // The element base's lines after the first, as CGLElement::PrefetchRemoval asks, and
        // the load's own, in one unrolled run: a fetch is one instruction, where a loop's count
        // and compare were three more for each line.
        _Pragma("GCC unroll 64") for (std::size_t n = 64; n < sizeof(CBASEWork); n += 64)
            qmem::PrefetchForWrite(reinterpret_cast<const char*>(this) + n);
    }

    // ---- Element interface ----
    void Serialize(CArchive& ar) override;
    CGLElement* GetWorkObject() override;
    int GetObstacleCount() override { return 1; }
    // The element's common set, then the routing texts: BatchID, Route, BranchCode, AssortCode.
    void AddClassProperties(CPropertyList& list) override;
    void SetPackCount(int nCount) override { m_nPurpose = nCount; }
    int GetPackCount() override { return m_nPurpose; }
    void CollectTexts(std::vector<std::string>& texts) override;
    void SetRoute(const std::string& strRoute) override { m_strRoute = strRoute; }
    std::string GetRoute() override { return m_strRoute; }
    int IsConnectable(int) override { return 0; }
    float GetVolume() override { return static_cast<float>(m_dVolume); }
    void SetCarrierPoint(double dVolume) override { m_dVolume = dVolume; }
    void CopyAttributesTo(const CInsertionOrderedMap<std::string>& codes) override;
    void CopyAttributesFrom(CInsertionOrderedMap<std::string>& codes) override;
    std::string GetAttributesText() override;
    void SetAttributeText(const std::string& strText) override;
    void SetLoadMark1(int bOn) override { SetRunFlag(1, bOn != 0); }
    int IsLoadMark1() override { return (m_nRunFlags & 1) != 0; }
    bool TakesSteps() override { return false; }
    int GetCarrierRef() override { return m_nMaxCount; }
    void SetCarrierRef(int nValue) override { m_nMaxCount = nValue; }
    // Whether the maximum count was given to this load (by a location command), not merely
    // the default; kept for the run, not saved.
    void MarkMaxCountSet() { m_bMaxCountSet = true; }
    bool IsMaxCountSet() const { return m_bMaxCountSet; }
    void SetLoadText2(const std::string& strText) override { m_strGroup = strText; }
    std::string GetLoadText2() override { return m_strGroup; }
    int IsLoadMark2() override { return (m_nRunFlags & 2) != 0; }
    void SetLoadMark2(int bOn) override { SetRunFlag(2, bOn != 0); }
    std::string GetLoadText1() override { return m_strDestBarCode; }
    void OnDoubleClick() override {}
    // A holder that shows its own menu for the load answers ContainsLoad with 1.
    void ShowContextMenu() override;
    // The load's shape: with one file name, a new shape element loads that 3DS file and takes
    // the shape's place, scale and rotation; any other count answers count - 1 and does nothing.
    int ReadDataFile(int nCount, const std::vector<std::string>& names) override;
    CGL3DSGraphic* GetShape() const { return m_pShape; }
    int HasShapeLoadFailed() const { return m_bShapeLoadFailed; }
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void InitializeElement() override;
    int ResetForRun() override;
    int IsMarkSet(int nIndex) override;
    int SetMark(int nIndex) override;
    bool AreMarksComplete(int nFrom, int nTo) override;
    void SetParentDevice(CGLElement* pParent) override;
    // SetParentDevice for a load going from the holder it is located at to the next one, where
    // neither answers for another element as its work object nor takes a control connection
    // (the element base's answers): only the current location and the link change.
    void MoveToNextHolder(CGLElement* pParent)
    {
        if (m_apLocationHolder[0] != pParent)
            LocateAt(pParent);
        CGLElement::SetParentDevice(pParent);
    }
    // SetParentDevice for a load just made, with no parent and no location yet, given to a
    // holder that answers for itself as its work object: no location is left, so no control
    // connection is asked for; the holder becomes the location unless it has no name.
    void TakeFirstHolder(CGLElement* pParent)
    {
        if (!pParent->m_strName.empty())
            LocateAt(pParent);
        CGLElement::SetParentDevice(pParent);
    }
    void SetBranchCode(const std::string& strCode) override { m_strBranchCode = strCode; }
    std::string GetBranchCode() override { return m_strBranchCode; }
    void SetBatchID(const std::string& strBatchID) override { m_strBatchID = strBatchID; }
    const std::string& GetBatchID() override { return m_strBatchID; }
    int InitializeDeviceLink() override { return 1; }
    // A load's texts are its own members, never computed: whoever tests many loads (the branch
    // rules) reads them in place.
    std::string GetBarCode() final { return m_strBarCode; }
    const std::string& GetDestination() final { return m_strDestination; }
    std::string GetShiwakeCode() final { return m_strAssortCode; }
    void SetShiwakeCode(const std::string& strCode) override { m_strAssortCode = strCode; }
    void SwapDrawingData(CDXFFileEntry* pFile, CDXFDataEntry* pData) override;
    void RestoreDrawingData() override;
    void Set3DSGraphic(CGL3DSGraphic* pValue) override { m_pShape = pValue; }
    // Memo values by key: mode 0 looks up, 1 stores (not under an empty key), 2 removes (an
    // empty key empties the memo); other modes do nothing. Only a failed look-up answers false.
    bool GetAttributeValue(int nMode, const std::string& strKey, std::string& strValue) override;

    // ---- Operations of loads ----
    virtual CGLElement* TakeChildLoad() { return nullptr; }
    // Stores the element record and the load record; storing only (a reader reads through
    // Serialize, which knows the stored load version).
    virtual void WriteLoadRecord(CArchive& ar);
    virtual void CopyTo(CBASEWork* pTarget);
    // The six load texts: BatchID, the second and third texts, Route, BranchCode, AssortCode.
    void CopyLoadTexts(CBASEWork* pTarget) const;
    // The pieces a picked load stands for after a holder gathered several into it; a plain
    // load is one piece and keeps no count (a carton keeps it as its quantity).
    virtual void SetPickedCount(int /*nCount*/) {}
    virtual std::string GetSeqID() { return m_strSeqID; }
    virtual void SetSeqID(const std::string& str) { m_strSeqID = str; }
    virtual std::string GetDestBarCode() { return m_strDestBarCode; }
    virtual void SetDestBarCode(const std::string& str) { m_strDestBarCode = str; }
    virtual void SetDestBarCode2(const std::string& str) { m_strDestBarCode = str; }
    virtual std::string GetAssortCode() { return m_strAssortCode; }
    virtual void SetAssortCode(const std::string& str) { m_strAssortCode = str; }
    virtual double GetBaseHeight() { return m_dBaseHeight; }
    virtual void SetBaseHeight(double d) { m_dBaseHeight = d; }
    virtual int GetDepalletizeCount() { return m_nDepalletizeCount; }
    virtual void SetDepalletizeCount(int n) { m_nDepalletizeCount = n; }
    virtual int GetAuxNumber() { return m_nAuxNumber; }
    virtual void SetAuxNumber(int n) { m_nAuxNumber = n; }
    virtual void SetPurposeFlag2(int bOn) { SetPurpose(2, bOn != 0); }
    virtual bool HasPurposeFlag2() { return (m_nPurpose & 2) != 0; }
    virtual void SetPurposeFlag8(int bOn) { SetPurpose(8, bOn != 0); }
    virtual bool HasPurposeFlag8() { return (m_nPurpose & 8) != 0; }
    virtual void SetPurposeFlag4(int bOn) { SetPurpose(4, bOn != 0); }
    virtual bool HasPurposeFlag4() { return (m_nPurpose & 4) != 0; }
    virtual int CountChildLoads() { return 0; }
    // Stock rows of the load (product, extension, quantity, ..., kind text at 12), appended to
    // rows; false when the load has none.
    virtual bool CollectStockRecords(std::vector<std::vector<std::string>>& /*rows*/)
    {
        return false;
    }
    virtual void SetCurrentLocation(const std::string& strName);
    virtual void SetPreviousLocation(const std::string& strName);
    virtual void CopyLocations(const std::vector<std::string>& locations);
    virtual void SetCurrentLocationFrom(CGLElement* pElement);
    virtual std::string GetPreviousLocation() { return LocationText(1); }
    virtual bool GetParamBool(const std::string& strName, int& nOut);
    virtual bool GetParamString(const std::string& strName, std::string& strOut);
    virtual bool GetParamInt(const std::string& strName, int& nOut);
    virtual bool GetParamFloat(const std::string& strName, float& fOut);
    virtual bool GetParamDouble(const std::string& strName, double& dOut);
    virtual void SetParamBool(const std::string& strName, int bValue);
    virtual void SetParamString(const std::string& strName, const std::string& strValue);
    virtual void SetParamInt(const std::string& strName, int nValue);
    virtual void SetParamFloat(const std::string& strName, float fValue);
    virtual void SetParamDouble(const std::string& strName, double dValue);
    virtual bool RemoveParam(const std::string& strName);

    // Reads the drawing pair of an older record (as objects, or in place after the records of
    // one version) into the load's own pair.
    void ReadOldDrawingPair(CArchive& ar, bool bAsObjects);

    // The load's input point (m_fBoxMin, half the width across), output point (m_fBoxMax, half
    // the length ahead) and world position in the model's frame, through the frame source
    // (the holder when null); the footprint and the base height follow.
    virtual void UpdateWorldPoints(CGLElement* pFrameSource);
    virtual void GetOwnPosition(double& x, double& z, double& y);

    const double (*GetFootprint() const)[2] { return m_Footprint; }
    // The name of the n-th (0-based) output section of the crane that holds the load; none
    // when the holder is no crane or has no such section (a section's name may be empty).
    std::optional<std::string> GetHolderCraneIOSectionName(int n);
    // The crane classes, of a later layer, answer it: they install the look-up when registered.
    using HolderSectionNameSource = std::optional<std::string> (*)(CGLElement* pHolder, int n);
    static void SetHolderSectionNameSource(HolderSectionNameSource pfn);
    std::string GetCurrentLocation() const { return LocationText(0); }
    // Called by every element's constructor and destructor: a load whose location names a
    // deleted element answers the name it had, and an element made in its place answers its own.
    static void OnElementMade(const CGLElement* pElement);
    static void OnElementGone(const CGLElement* pElement);
    // Called when an element's name changes: a load located at it (or that left it) keeps the
    // name it had at the hand-over; the next hand-over records the new one.
    static void OnHolderRenamed(const CGLElement* pElement, const std::string& strOldName);

    // ---- Saved fields ----
    // Current and previous location. An entry whose holder is kept below is that holder's name,
    // produced when read: a hand-over writes a pointer, not a text. Held in the load itself, so
    // that making one allocates nothing for them; the entries past these two that a read record
    // carried are kept apart and saved again after them.
    std::array<std::string, 2> m_Locations;
    std::vector<std::string> m_LaterLocations;
    double m_dVolume = 0.0;
    int m_nMaxCount = 0;
    bool m_bMaxCountSet = false; // not saved
    std::string m_strBatchID, m_strSeqID, m_strDestBarCode, m_strRoute, m_strBranchCode,
        m_strAssortCode;
    std::string m_strGroup;
    int m_nAuxNumber = 0;
    CInsertionOrderedMap<std::string> m_Memo;
    CInsertionOrderedMap<std::string> m_TraceCodes; // keys with empty values
    int m_nRunFlags = 0;
    int m_nPurpose = 0;
    int m_nDepalletizeCount = 0;
    CDXFFileEntry* m_pSavedDXFFile = nullptr; // the load's own drawing while a borrowed one shows
    CDXFDataEntry* m_pSavedDXFData = nullptr;
    std::string m_strShapeFile = "object.3ds"; // not saved
    CGL3DSGraphic* m_pShape = nullptr;         // owned
    float m_fShapeX = 0.0f, m_fShapeZ = 0.0f, m_fShapeY = 0.0f;
    float m_fShapeRotX = 0.0f, m_fShapeRotZ = 0.0f, m_fShapeRotY = 0.0f;
    float m_fShapeScaleX = 1.0f, m_fShapeScaleZ = 1.0f, m_fShapeScaleY = 1.0f; // thousandths
    int m_bShapeLoadFailed = 0;
    double m_Footprint[4][2] = {};                      // not saved
    double m_dBaseHeight = 0.0;                         // not saved
    CInsertionOrderedMap<CMessageParam*> m_NamedParams; // owned parameters
    int m_nRecordVersion = 6;                           // not saved
    // The drawing entries in use that a read record shares with the element that lent them (its
    // record came first): the lender's, never deleted by the load. Not saved.
    const CObject* m_apLentDrawing[2] = {nullptr, nullptr}; // data, file
    bool IsLentDrawing(const CObject* p) const
    {
        return p != nullptr && (p == m_apLentDrawing[0] || p == m_apLentDrawing[1]);
    }

private:
    // Every live load, so that a holder's rename reaches the loads located at it.
    CBASEWork* m_pPrevLive = nullptr;
    CBASEWork* m_pNextLive = nullptr;
    // The holders whose names are the current and previous location are the element's
    // m_apLocationHolder (null: the text in m_Locations is the location). A holder's name is read
    // through HolderName, which answers the last name of a holder deleted since.
    std::string LocationText(int n) const;
    static std::string HolderName(const CGLElement* pHolder);
    static bool HolderIsNamed(const CGLElement* pHolder, const std::string& strName);
    // Every live load located at pHolder (current or previous) is located at strName instead.
    static void LocateByName(const CGLElement* pHolder, const std::string& strName);
    void SetLocationHolder(int n, const CGLElement* pHolder);
    // The current location, of a load that carries none in place, of one that does through
    // SetLocationHolder, which moves what it carries along.
    void LocateAt(const CGLElement* pHolder)
    {
        if (m_WorkList.empty() && m_WorkList2.empty()) // mostly: a load that carries none
            m_apLocationHolder[0] = pHolder;
        else
            SetLocationHolder(0, pHolder);
    }
    void SetRunFlag(int nBit, bool bOn)
    {
        m_nRunFlags = bOn ? (m_nRunFlags | nBit) : (m_nRunFlags & ~nBit);
    }
    void SetPurpose(int nBit, bool bOn)
    {
        m_nPurpose = bOn ? (m_nPurpose | nBit) : (m_nPurpose & ~nBit);
    }
    // A point the holder answers for the load (or the load's own world position without one).
    using HolderQuery = void (CGLElement::*)(CGLElement*, double*, double*, double*);
    void HolderPoint(HolderQuery pfnQuery, float* pX, float* pZ, float* pY);
    CMessageParam* FindParam(const std::string& strName) const;
    CMessageParam& ParamFor(const std::string& strName);
    void SerializeLoadRecord(CArchive& ar);
};
