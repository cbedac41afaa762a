#pragma once

#include "devices/conveyors/ConveyerMessaging.h"
#include "elements/GLElement.h"

#include <array>
#include <string>

// What the merging conveyor and the left/right merging conveyor hold and answer alike: the
// fields their records begin with, the loads a second branch hands in, and the commands, values
// and reports that pass through their messaging. No element is of this class alone.
class CGLMergeBase : public CGLElement
{
public:
    // ---- Element interface ----
    bool TakesSteps() override { return true; }
    float GetSpeed() override { return m_fSpeed; }
    float GetCurrentSpeed() override { return m_fSpeed; } // the transport speed
    int HasProfileDefaults() override { return 1; }
    CElementList* GetInletList() override { return &m_SecondBranchLoads; }
    bool HearsOfEveryDeletion() const override { return true; }
    // The loads of the inlets and the outlet, and the stoppers and sensors placed on it.
    void DeleteHeldObjects() override;
    // Also the feeders of its feeder lists: only the last of them is kept in its own link
    // fields, and a merge that leaves the model must leave none of them linked to it.
    bool DisconnectPrevious(CGLElement* pElement = nullptr) override;
    // One route node at the merge point: the previous devices lead to it over the main inlet,
    // the feeders over their branch inlet, and it leads on to the next device over the outlet.
    bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement, double dDistance,
                       int nTag, CPathFinderNode*& pNode) override;
    bool CanRouteThrough(CPathFinderNodeList& list) override;
    // That node, appended to list.
    virtual CPathFinderNode* AddRouteNode(CPathFinderNodeList& list, int nKind) = 0;

    // ---- Undo ----
    // The record keeps the three feeder lists beside the element's relations, so that an undone
    // link, unlink or deletion of a feeder leaves it feeding the inlet it fed before.
    CElementUndoState* CreateUndoState() override;
    void SaveUndoState(CElementUndoState& state) override;
    void RestoreUndoState(CElementUndoState& state) override; // swaps, as the element's does

    // ---- Connection points, in the reference frame ----
    // The view snaps and joins at them: the output point is the outlet's end, the input points
    // the starts of the main inlet (0) and of the branch inlets (1, 2). They are worked out when
    // asked from the element's place and sizes, which is what a draw would have stored.
    int GetPosition(int nIgnored, float* pX, float* pZ, float* pY) override; // the output point
    void GetBoxMax(float* pX, float* pZ, float* pY) override;                // the output point
    void GetBoxMin(float* pX, float* pZ, float* pY) override;                // main input point
    // Input point nIndex; 0 when the merge has no such inlet.
    int GetEndPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    // The start of inlet k in the element's own frame (x along, y up, z across); false for none.
    virtual bool GetInletStart(int k, float& x, float& y, float& z) const = 0;
    // An end as the outlet and inlet geometry queries answer it: the turn array holds the
    // rotation order, the tilt, the heading and the elevation, of which only the heading is set.
    static int PutEndGeometry(float x, float y, float z, float fHeading, float* pX, float* pZ,
                              float* pY, float* pTurn);

    // ---- Commands and values ----
    void ExecuteCommand(CMessage* pMessage) override; // takes the message over
    // The class list, then the room offered at an inlet (EntrySpace), the loads on the merge
    // (ChildCount) and Power.
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    int ReportEvent(const char* pszEvent, CGLElement* pLoad);

    // ---- Accessors the merges' shared property rows bind ----
    int GetLegs() { return m_bLegs; }
    void SetLegs(int b) { m_bLegs = b; }
    int GetMergePriority() { return m_nMergePriority; }
    void SetMergePriority(int n) { m_nMergePriority = n; }
    float GetMainStopPosition() { return m_fMainStop; }
    void SetMainStopPosition(float f) { m_fMainStop = f; }
    float GetBranchStopPosition() { return m_fBranchStop; }
    void SetBranchStopPosition(float f) { m_fBranchStop = f; }
    float GetMainSensorPosition() { return m_fMainSensor; }
    void SetMainSensorPosition(float f) { m_fMainSensor = f; }
    float GetBranchSensorPosition() { return m_fBranchSensor; }
    void SetBranchSensorPosition(float f) { m_fBranchSensor = f; }
    int GetForm2() { return m_nForm2; }
    void SetForm2(int n) { m_nForm2 = n; }
    int GetForm3() { return m_nForm3; }
    void SetForm3(int n) { m_nForm3 = n; }

protected:
    // The element's size, speed, cycle time, form and colours 1 and 2 as a new merge has them,
    // and the fields below (all but the loads and LogChildElementCount).
    void InitializeMergeFields();
    // The three feeder lists, in the order the undo record keeps them.
    virtual std::array<CElementList*, 3> FeederLists() = 0;
    CConveyerMessaging Messaging()
    {
        return CConveyerMessaging(*this, CConveyerMessaging::EArrivalReports::Every);
    }

    // ---- A queued load a worker takes off the main inlet ----
    // The worker's pick by bar code takes it off; a worker whose hand is full puts it back where
    // it stood, straight into the list. Taken, it leaves the queue (left at its head it would hold
    // every load behind it at its stop point) and its pass permission; put back, it has both again
    // at the next step or take, or when the merge is written. Not saved: the pointer is only
    // compared until the load is found on the inlet again.
    struct STakenLoad
    {
        CGLElement* pLoad = nullptr;
        float fX = 0.0f;
        std::size_t nQueueAt = 0;
        bool bMayPass = false;
        float fWaited = 0.0f; // the merge delay a head had waited
    };
    // The load of that bar code off the main inlet and out of queue, noted with fWaited; null when
    // the inlet holds none.
    CGLElement* TakeQueuedLoad(CElementList& queue, const std::string& strCode,
                               unsigned int nMayPass, float fWaited);
    // The noted load, when it is back on the main inlet where it stood, takes its queue place and
    // permission again; the record is spent either way.
    const STakenLoad* SettleTakenLoad(CElementList& queue, unsigned int nMayPass);
    STakenLoad m_Taken;

public:
    // ---- Data (units: m, degrees) ----
    CElementList m_SecondBranchLoads;
    int m_bInputRotation = 0;
    int m_bBranchInputRotation = 0;
    float m_fInputRotationAngle = 0.0f;
    float m_fBranchInputRotationAngle = 0.0f;
    float m_fBranchStop = 0.0f;
    float m_fMainStop = 0.0f;
    float m_fMainSensor = -0.2f;
    float m_fBranchSensor = -0.2f;
    int m_bMergePointRotation = 0;
    int m_bLegs = 1;
    float m_fOutletLength = 1.0f;
    int m_nMergePriority = 0;
    int m_nForm2 = 0;
    int m_nForm3 = 0;
    int m_bMergeDelay = 0;
    int m_bControlMode = 0;
    int m_bLogChildCount = 0;
};
