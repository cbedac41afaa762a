#pragma once

#include "elements/GLElement.h"

#include <string>

class CArchive;
class CGLCrane;
class CGLElement;
class CGLShootConveyer;
class CMessage;
class CQoremuView;

// The flow racks of a storage-system crane: the lowest levels of both racks hold chutes
// (CGLShootConveyer) instead of pallets. A chute is an entry of its rack-side list and of the
// cell table like a pallet; a load that arrives for it is put into it, a chute that hands a load
// on orders the rack pallet of its bar code to be carried to it. The settings and every rule that
// works on the chutes live here so that each storage-system crane, single or double carriage,
// keeps one of these and runs the same rules on its own rack.
class CFlowRacks
{
public:
    static constexpr int VERSION = 3;

    void SetDefaults();
    // The crane's own archive part; bUpgrade is set when an old record's chutes must be turned.
    void Serialize(CArchive& ar, bool& bUpgrade);

    // ---- Settings ----
    int IsReady() const;
    // 0 switches the flow racks off; 1..LevelCount is taken, more is cut to LevelCount.
    int SetLevelsClamped(const CGLCrane& crane, int n);
    // The change of the chutes' length from one level to the next; the places of a chute of
    // level i (1 first) and that length.
    float LevelStep() const;
    int LevelPlaces(int i, float fLength) const;

    // ---- Building ----
    int Build(CGLCrane& crane);
    void Remove(CGLCrane& crane);
    // Old records kept the chutes along the other axis.
    static void UpgradeChutes(CGLCrane& crane);

    // ---- Chutes ----
    static CGLShootConveyer* AsChute(CGLElement* p);
    // Free places of a chute; with bIgnorePending 0 a chute with boxes on order has none.
    static int FreePlaces(CGLElement* pChute, int bIgnorePending);
    // The first flow-rack chute of the bar code, with room or not, and its cell when asked.
    CGLShootConveyer* ChuteOfBarcode(const CGLCrane& crane, const std::string& strCode,
                                     int* pBank = nullptr, int* pBay = nullptr,
                                     int* pLevel = nullptr) const;
    // The first flow-rack chute of the bar code; its cell when it has a free place, else null.
    CGLShootConveyer* FindChuteForBarcode(const CGLCrane& crane, const std::string& strCode,
                                          int& nBank, int& nBay, int& nLevel,
                                          int bIgnorePending) const;
    // Puts the load into the chute of its cell: 1 when the chute took it.
    static int PutIntoChute(CGLCrane& crane, CGLElement* pLoad);
    // A pallet deleted while ordered to its chute (still in the rack, or carried there) is no
    // longer counted as pending there.
    void ForgetOrderedPallet(const CGLCrane& crane, const CGLElement* pGone) const;
    // Orders the rack pallet of the chute's bar code into it (a type-7 job).
    int RequestTransferForChute(CGLCrane& crane, CGLElement* pChute) const;
    static int MakeTransferMessage(CGLCrane& crane, CGLElement* pPallet, CGLElement* pChute);
    // The first rack pallet of the bar code that is not held; chutes only when flow racks are off.
    CGLElement* FindRackPalletByBarCode(const CGLCrane& crane, const std::string& strCode) const;
    static CGLElement* FindRandomPallet(const CGLCrane& crane);

    // ---- Cells ----
    // The cell test of the searches, after the flags (want 0 storing, 1 retrieval).
    bool TestCellContent(const CGLElement* pContent, int nWant) const;
    bool IsCellFreeAndEmpty(const CGLCrane& crane, int nBank, int nBay, int nLevel) const;

    // ---- Jobs ----
    static int MakeTransferStoring(CGLCrane& crane, const CMessage& message);
    static int MakeTransferRetrieval(CGLCrane& crane, const CMessage& message);
    static bool TakeOutputSectionName(CGLCrane& crane, std::string& strName);
    // The target of a type-3 retrieval: an empty output section or a chute with room.
    static CGLElement* ChooseRetrievalTarget(CGLCrane& crane);

    // ---- Rack ----
    static void ClearRack(CGLCrane& crane);
    static bool IsBusy(CGLCrane& crane);
    bool GetLocationText(const CGLCrane& crane, const std::string& strCode,
                         std::string& strOut) const;
    // Draws one rack side's pallets (by the crane's pallet draw mode) and chutes at their cells.
    static void DrawRackSide(const CGLCrane& crane, const CElementList& list, CQoremuView* pView);

    int m_nGyrdVersion = VERSION;
    int m_nFlowRackMode = 0;
    float m_fFlowRackEndLength = 2.0f;
    float m_fFlowRackFirstLength = 3.0f;
    int m_nFlowRackLevels = 4;
    float m_fFlowRackSlope = 5.0f; // degrees
    float m_fFlowRackSpeed = 0.5f;
    int m_nFlowRackCapacity = 10;
    int m_nGyrdOption = 0;
    int m_nChuteStoring = 1;
};
