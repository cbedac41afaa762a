#pragma once

#include "devices/cranes/FlowRackCrane.h"
#include "devices/cranes/GLZephMultiCrane.h"

#include <string>

// The storage-system crane on the double-carriage crane: the double-carriage crane's planning,
// step and job intake, with the storage-system crane's flow racks of chutes, its transfer jobs
// (types 7 and 8) and its retrieval to an output section or a free chute, all on carriage 1's
// job. The rack is divided into SpanCount equal spans of SpanCellCount bays. It is not a kind of
// the storage-system crane: chutes never ask it for transfers.
class CGLGyrdCrane2 : public CFlowRackCrane<CGLZephMultiCrane>
{
    DECLARE_SERIAL(CGLGyrdCrane2)
public:
    CGLGyrdCrane2();

    // ---- Element and crane interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int ResetForRun() override;
    void GetStandardProperties(CPropertyList& list) override;
    void AddClassProperties(CPropertyList& list) override;
    bool SendFinishStoring() override;
    bool TakeFromRack() override;
    bool TakeLoad(CGLElement* pLoad) override;
    void RebuildBaySections() override;
    int ReceiveCarriageJob(CMessage* pMessage, int nCarriage) override;
    // Carriage 1: the storage-system crane's retrieval; carriage 2: the double-carriage crane's.
    int MakeRetrievalJobFor(CMessage* pMessage, int nCarriage) override;
    bool ServesChuteTransfers() const override { return true; } // its chutes take types 7, 8

    // ---- Own operations ----
    int GetSpanCount() const { return m_nSpanCount; }
    void SetSpanCount(int n) { m_nSpanCount = n; }
    int GetSpanCellCount() const { return m_nSpanCellCount; }
    void SetSpanCellCount(int n) { m_nSpanCellCount = n; }

    int m_nSpanCount = 3;
    int m_nSpanCellCount = 4;

protected:
    bool PickPalletForChute() override { return PickWithMark(0); }

private:
    // Carriage 1's drawn exit becomes the last one taken in turn (no exit: nothing changes).
    void TakeOutputTurnOf(const CGLElement* pSection);
    // The largest span counts a record may hold: the bay sections are built from them.
    static constexpr int MAX_SPANS = 10000;
};
