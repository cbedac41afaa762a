#pragma once

#include "devices/conveyors/GLLRMergeConveyer.h"
#include "devices/conveyors/MergeRequestQueue.h"

#include <string>

// The Y-shaped left/right merging conveyor: both inlets meet the merge point (the origin) at
// Angle from either side and the outlet leaves straight ahead along -X. It runs the left/right
// merge with these differences: both inlets have the clearance -W / (2 sin Angle); a load at its
// stop point passes only as the head of the merge queue; an empty outlet leaves L1 of room ahead
// of the merge point; in the control mode feeders get room in turn (a request queue whose head's
// load may stand still for four queries before the turn passes on); and an accepted load is
// announced as a job request through "JobRequestConnect1". Its route node is the left/right
// merge's (previous devices over the main inlet, the next over the outlet): read through the
// merging conveyor's length fields it would count a route from a branch feeder over the main
// inlet's length instead of the outlet's. It links the feeders of all three output kinds, as
// their loads do come in, where the merging conveyor's node links only the kind-0 ones.
class CGLLRMergeConveyer2 : public CGLLRMergeConveyer
{
    DECLARE_SERIAL(CGLLRMergeConveyer2)
public:
    CGLLRMergeConveyer2();

    // The left/right merge's initial values and what a new merging conveyor stores beside them,
    // the merging conveyor's type defaults, this class's own initial values, then its type
    // defaults read by this class's key names.
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void UpdateChildList(const CElementList& elements) override; // the request queue too
    int GetShapeKind() override { return 12; }
    // The merging conveyor's length setter: the outlet and the main inlet each get half of it.
    // The derived inlet lengths follow at once: stale ones would run loads past the merge point.
    void SetLength(float fValue) override;
    // The merging conveyor's remaining length: Length - X for the main inlet's head, else Length.
    float GetDistanceToEnd(CGLElement* pLoad) override;
    void AddClassProperties(CPropertyList& list) override;
    int GetOutletGeometry(float* pX, float* pZ, float* pY, float* pTurn) override;
    void Draw(CQoremuView* pView) const override; // the Y shape; reads the model only
    void ShowContextMenu() override;
    void ShowConnectionMenu(const std::vector<std::string>& names) override; // the base's
    // The start of inlet k (0 main, 1 branch) in the local frame (x along the outlet, y up, z
    // across) with the turn of its port; false for no such inlet. The outlet's end is
    // GetOutletGeometry's.
    bool GetInputPort(int k, float& x, float& y, float& z, float& fTurn) const override;
    // Unlike the left/right merge, keeps no asked inlet index.
    int GetEndPosition(int nIndex, float* pX, float* pZ, float* pY) override
    {
        return CGLMergeBase::GetEndPosition(nIndex, pX, pZ, pY);
    }
    const std::string& GetJobRequestGroup() override { return m_strJobRequestGroup; }
    // The merging conveyor's side, kept by the record; nothing in the Y merge's run reads it.
    int GetRightLeft() override { return m_nSide; }
    int IsBothSidesMerge(int /*nSide*/) override { return m_nSide == 3 ? 1 : 0; }
    void SetJobRequestGrp(const std::string& str) { m_strJobRequestGroup = str; }

    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    const CElementList& GetRequestQueue() const { return m_Requests.m_Queue; }
    // A load announced before it arrives (a shipment on its way): it takes its turn in the merge
    // queue now, so loads pass the merge point in the order they were announced. Once only.
    void AppendToWaitingQueue(CGLElement* pLoad);

protected:
    float InletClearance(int k, double a, double b) const override;
    float* DimensionField(int nKind) override; // 7 outlet, 8 main inlet, 9 branch inlet
    float RoomAheadOfMergePoint(bool bOneAtATime) const override;
    float EmptyInletRoom() const override { return m_fLength / 2.0f + m_fBranchInletLength; }
    bool HoldsUnqueuedLoads() const override { return true; }
    bool NamesLengthsByPorts() const override { return true; }
    void OnAccepting(CGLElement* pSender) override;
    void OnAccepted(CGLElement* pLoad) override;
    // Turns the drawing frame at the merge point so that +X runs along inlet k (0 main,
    // 1 branch) towards the merge point.
    void TurnToInlet(int k) const;
    void DrawYLoads(CQoremuView* pView) const;
    void DrawYLegs(float T, float E) const;
    bool QueuesAtSensor() const override { return m_bNoSensorQueueing == 0; }
    // The merging conveyor's record after its version word nVer.
    void SerializeMergeRecordItems(CArchive& ar, int nVer);
    // Version 5 on: the elapsed delays and the derived geometry.
    void SerializeOwnItems(CArchive& ar);
    // The record of the first schema: the element's base record, then this block.
    void ReadFirstSchemaRecord(CArchive& ar, int nVer);
    // The key pass of the merging conveyor's type-defaults section, read when the merge is made.
    void ExchangeMergingConveyerKeys(const std::string& strSection, const std::string& strFile,
                                     bool bWrite);

public:
    CMergeRequestQueue m_Requests;
    std::string m_strJobRequestGroup;
    int m_bNoSensorQueueing = 0; // when set, no load joins the merge queue at a sensor point
    // The merging conveyor's side and fourth colour, as a new one has them until a record sets
    // them; kept so that a model read and saved again holds what it held.
    int m_nSide = 1;
    float m_afColor4[3] = {0.9f, 0.4f, 0.4f};
};
