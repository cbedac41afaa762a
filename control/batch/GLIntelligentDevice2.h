#pragma once

#include "control/batch/BarcodeDataFile.h"
#include "control/batch/BatchDeviceExpr.h"
#include "control/batch/GLBatchDevice.h"

#include <string>
#include <vector>

class CGLBoxOfCarton;
class CGLOricon;

// A programmable batch device that models a quantity of work flowing through a network of like
// devices: it holds an amount, offers output to its next devices, takes what its previous ones
// offer, converts amounts by factors and limits them by capacities. A flow device moves amounts,
// a switch passes the flow of one selected neighbour, a divider splits one flow among outlets or
// merges several into one. Loads from ordinary elements are taken in as amounts; amounts leaving
// toward ordinary elements are packed into folding containers of cartons.
class CGLIntelligentDevice2 : public CGLBatchDevice, public CBatchSwitchOwner
{
    DECLARE_SERIAL(CGLIntelligentDevice2)
public:
    static constexpr int ARCHIVE_VERSION = 12;
    enum : int
    {
        TYPE_FLOW = 0,
        TYPE_SWITCH = 1,
        TYPE_DIVIDER = 2,
    };

    CGLIntelligentDevice2();
    ~CGLIntelligentDevice2() override;

    // ---- Element operations ----
    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void InitializeElement() override;
    int ResetForRun() override;
    void ShowContextMenu() override;
    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) const override;
    void SetNextDevice(CGLElement* pValue) override;
    void SetPreviousDevice(CGLElement* pValue) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int CanConnectTo(CGLElement* pTarget) override;
    int CanConnectFrom(CGLElement* pSource) override;
    void OnElementDeleted(CGLElement* pGone) override;

    // ---- Switch positions ----
    void MoveSwitch(int nSwitch, const std::string& strWord) override;
    bool IsSwitchAtHead(int nSwitch) override;
    bool IsSwitchAtTail(int nSwitch) override;
    void SwitchCommand(bool bPreviousSide, const std::string& strWord);
    // The intelligent device the side's switch points at, or null.
    CGLIntelligentDevice2* GetSwitchTarget(bool bPreviousSide);

    // ---- The flow ----
    // What this device offers to pNext now.
    double GetOfferTo(CGLIntelligentDevice2* pNext);
    // pNext takes from this device: what remains offered to it becomes dRemaining.
    void TakeOffer(CGLIntelligentDevice2* pNext, double dRemaining);
    double GetIntakeLimit(double dDt) const
    {
        return m_dHoldH != 0.0 ? m_dHoldH : m_dCapacity * dDt;
    }
    // Whether the link from pFrom to pTo may be made (the message is shown when not).
    static int CheckConnection(CGLElement* pFrom, CGLElement* pTo);
    // Sets the conversion factors and capacity for a barcode from the barcode file.
    void ApplyBarcodeValues(const std::string& strBarCode);
    // The file's row for the barcode (traced when the file or the row is not usable), or null.
    const CBarcodeDataFile::SRow* FindBarcodeRow(const std::string& strBarCode);
    // "Ungen_work" / "Prop_Convert_out" above the limit.
    bool UngenContainersAbove(double dLimit) const;
    static int CountLoadPieces(CGLElement* pLoad);

    // ---- Properties ----
    double GetOut() { return m_dOut; }
    void SetOut(double d) { m_dOut = d; }
    std::string GetPropBarCode() { return m_strPropBarCode; }
    void SetPropBarCode(std::string s) { m_strPropBarCode = std::move(s); }
    double GetPropCapacity() { return m_dPropCapacity; }
    void SetPropCapacity(double d) { m_dPropCapacity = d; }
    double GetCapacity() { return m_dCapacity; }
    void SetCapacity(double d) { m_dCapacity = d; }
    double GetHold() { return m_dHold; }
    void SetHold(double d) { m_dHold = d; }
    double GetHoldH() { return m_dHoldH; }
    void SetHoldH(double d) { m_dHoldH = d; }
    double GetHoldL() { return m_dHoldL; }
    void SetHoldL(double d) { m_dHoldL = d; }
    double GetNetHold() { return m_dNetHold; }
    void SetNetHold(double d) { m_dNetHold = d; }
    double GetSum() { return m_dSum; }
    void SetSum(double d) { m_dSum = d; }
    double GetPropConvertIn() { return m_dPropConvertIn; }
    void SetPropConvertIn(double d) { m_dPropConvertIn = d; }
    double GetPropConvertOut() { return m_dPropConvertOut; }
    void SetPropConvertOut(double d) { m_dPropConvertOut = d; }
    double GetConvertIn() { return m_dConvertIn; }
    void SetConvertIn(double d) { m_dConvertIn = d; }
    double GetConvertOut() { return m_dConvertOut; }
    void SetConvertOut(double d) { m_dConvertOut = d; }
    int GetPriorityIn() { return m_nPriorityIn; }
    void SetPriorityIn(int n);
    int GetPriorityOut() { return m_nPriorityOut; }
    void SetPriorityOut(int n);
    int GetUngenSum() { return m_nUngenSum; }
    void SetUngenSum(int n) { m_nUngenSum = n; }
    int GetInFlag() { return m_bInFlag; }
    void SetInFlag(int b) { m_bInFlag = b; }
    int GetOutFlag() { return m_bOutFlag; }
    void SetOutFlag(int b) { m_bOutFlag = b; }
    int GetSumFlag() { return m_bSumFlag; }
    void SetSumFlag(int b) { m_bSumFlag = b; }
    int GetUngenFlag() { return m_bUngenFlag; }
    void SetUngenFlag(int b) { m_bUngenFlag = b; }
    int GetSinkFlag() { return m_bSinkFlag; }
    void SetSinkFlag(int b) { m_bSinkFlag = b; }
    int GetDeviceType() { return m_nDeviceType; }
    int GetDeviceTypeValue() const { return m_nDeviceType; }
    void SetDeviceType(int n) { m_nDeviceType = n; }
    int GetSwitchType() { return m_nSwitchType; }
    void SetSwitchType(int n) { m_nSwitchType = n; }
    std::string GetBarCodeText() { return m_strBarCode; }
    void SetBarCodeText(std::string s) { m_strBarCode = std::move(s); }
    int GetPreviousSwitch() { return m_nPreviousSwitch; }
    void SetPreviousSwitch(int n) { m_nPreviousSwitch = n; }
    int GetNextSwitch() { return m_nNextSwitch; }
    void SetNextSwitch(int n) { m_nNextSwitch = n; }
    int GetUngenMax() { return m_nUngenMax; }
    void SetUngenMax(int n) { m_nUngenMax = n; }
    double GetUngenWork() { return m_dUngenWork; }
    void SetUngenWork(double d) { m_dUngenWork = d; }
    int GetInMax() { return m_nInMax; }
    void SetInMax(int n) { m_nInMax = n; }
    double GetInWork() { return m_dInWork; }
    void SetInWork(double d) { m_dInWork = d; }

    // ---- Further settings and state (public for the model builder and tests) ----
    std::string m_strLastBarCode;
    double m_dCountdown = 0.0;
    float m_fChangeoverTime = 0.0f;
    int m_bBarcodeCheck = 0;
    int m_nContainerSides = 24;
    float m_aContainerColor1[3] = {0.2f, 0.8f, 0.4f};
    float m_aContainerColor2[3] = {1.0f, 1.0f, 1.0f};
    float m_fContainerAlpha = 1.0f;
    int m_nContainerForm = 0;
    int m_nShapeIndex1 = 100;
    int m_nShapeIndex2 = 200;
    int m_bUseBarcodeFile = 0;
    double m_dWaitingOut = 0.0; // W: the amount held for output
    int m_bArrivalsInHold = 0;
    int m_bUngenInHold = 0;
    std::vector<CObject*> m_Shapes3DS; // owned shape records
    std::vector<CObject*> m_ShapesDXF; // owned shape records
    std::string m_strBarcodeFileName = "barcodefile.dat";
    int m_aColumns[CBarcodeDataFile::COLUMN_COUNT] = {1, 1, 1, 1, 1, 1, 1};
    int m_nReservedA = -1, m_nReservedB = -1;
    float m_fContainerLength = 0.3f, m_fContainerWidth = 0.3f, m_fContainerHeight = 0.3f;
    std::string m_strPropReadFile = "PropRead.csv";
    std::string m_strPropWriteFile = "PropWrite.csv";
    int m_bFillDisplay = 1;
    double m_dDt = 0.0;
    std::vector<std::vector<double>> m_ArrivalQueues; // per source, "In_max" slots
    std::vector<double> m_aArrival;                   // per source
    std::vector<std::string> m_aArrivalCode;          // per source
    std::vector<double> m_aOffer;                     // per next element, by its position
    std::vector<double> m_aUngen;                     // per next element: waiting to be packed
    std::vector<CGLIntelligentDevice2*> m_NextByPriority;
    std::vector<CGLIntelligentDevice2*> m_PreviousByPriority;
    CGLOricon* m_pContainer = nullptr; // being generated (owned until handed over)
    CGLBoxOfCarton* m_pBox = nullptr;
    std::string m_strFailedFile;

    // The intelligent devices among the next or previous elements, in map order.
    int CountIntelligent(bool bPreviousSide) const;
    CGLIntelligentDevice2* IntelligentAt(bool bPreviousSide, int nIndex) const;
    void RebuildPriorityList(bool bPreviousSide);
    // The side's priority list, rebuilt first when it no longer holds the side's devices.
    std::vector<CGLIntelligentDevice2*>& CurrentPriorityList(bool bPreviousSide);
    void InputStep();
    void OutputStep();
    void SinkStep();
    void DividerStep();
    void SwitchStep();
    void PackForOrdinaryElements();
    void UpdateHold();
    int SourceIndexOf(const CGLElement* pSource) const;

protected:
    double SumOf(const std::vector<double>& a) const;
    // Shares the room among the offering previous devices (and, with bArrivals, the sources
    // with an arrival) in rounds until it is used or nobody offers.
    void ShareRoom(double dRoom, bool bArrivals);
    bool AcceptsFrom(CGLElement* pRequester, CGLElement* pLoad);
    bool PrepareContainer();
    void DropContainer();
    // The shape record at the index of a list given to the container; an index outside the list
    // changes nothing.
    void ApplyShape3DS(int nIndex, CGLElement& container) const;
    void ApplyShapeDXF(int nIndex, CGLElement& container) const;

public:
    // Form numbers of the barcode file that take shape records: 3DS from 100, DXF from 200.
    static constexpr int BARCODE_FORM_3DS = 100;
    static constexpr int BARCODE_FORM_DXF = 200;
    // 3DS records without a shape, or whose shape holds no mesh, are removed and traced.
    void RemoveEmptyShapeRecords();

protected:
    int NextIndexOf(const CGLElement* pNext) const;

    double m_dOut = 0.0;
    std::string m_strPropBarCode = "UNKNOWN";
    double m_dPropCapacity = 1.0;
    double m_dCapacity = 1.0;
    double m_dHold = 0.0;
    double m_dHoldH = 0.0;
    double m_dHoldL = 0.0;
    double m_dNetHold = 0.0;
    double m_dSum = 0.0;
    double m_dPropConvertIn = 1.0;
    double m_dPropConvertOut = 1.0;
    double m_dConvertIn = 1.0;
    double m_dConvertOut = 1.0;
    int m_nPriorityIn = 0;
    int m_nPriorityOut = 0;
    int m_nUngenSum = 0;
    int m_bInFlag = 1;
    int m_bOutFlag = 1;
    int m_bSumFlag = 1;
    int m_bUngenFlag = 0;
    int m_bSinkFlag = 0;
    int m_nDeviceType = TYPE_FLOW;
    int m_nSwitchType = 0;
    int m_nPreviousSwitch = 0;
    int m_nNextSwitch = 0;
    int m_nUngenMax = 1;
    double m_dUngenWork = 0.0;
    int m_nInMax = 1;
    double m_dInWork = 0.0;
    CBarcodeDataFile m_BarcodeFile;
};
