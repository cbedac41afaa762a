#pragma once

#include "elements/GLElement.h"

#include <string>
#include <vector>

// A round table in a conveyor line: it takes one load at a time from the element before it,
// moves it to the centre, turns it by the set angle, waits, announces it to the job managers on
// its first job-request connection, moves it off toward the next element, hands it over there
// and turns back empty. A step runs through as many phases as its time allows.
class CGLTurnTable : public CGLElement
{
    DECLARE_SERIAL(CGLTurnTable)
public:
    enum : int
    {
        PHASE_IDLE = 0,
        PHASE_LOAD_IN = 1,
        PHASE_TURN = 2,
        PHASE_WAIT = 3,
        PHASE_LOAD_OUT = 4,
        PHASE_HAND_OVER = 5, // then the turn back, once the load is gone
    };

    CGLTurnTable();
    CGLTurnTable(float x, float z, float y, const std::string& strName, int nNumber,
                 CElementDocServices* pDocument);
    ~CGLTurnTable() override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    CGLElement* Create() override;

    // Simulation
    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override
    {
        return m_bPower && m_nTurnState == PHASE_IDLE ? m_fRoomLength : 0.0f;
    }
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    // A load given back to the table (an undone delete) is worked on from where it stands.
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    bool HearsOfEveryDeletion() const override { return true; }
    bool TakesSteps() override { return true; }
    int GetWorkCount() const override { return m_pHeldObject1 != nullptr ? 1 : 0; }
    void ShowContextMenu() override;
    float GetDimensionOffset(int nKind, int bUpper) override;
    // Route search: loads pass through the table, entering and leaving at half its Length.
    bool FindRouteStep(int nKind, CPathFinder& finder, CRouteNodeOwner* pElement, double dDistance,
                       int nTag, CPathFinderNode*& pNode) override;
    bool CanRouteThrough(CPathFinderNodeList& list) override;
    float GetCurrentSpeed() override { return m_fSpeed; } // loads move on and off at Speed

    // Values from outside
    void GetValueList(std::vector<std::string>& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;

    // Work points, computed from the element's frame: the input point (where loads come on),
    // the output point (where they leave after a full turn) and the centre.
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    int GetPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    int GetEndPosition(int nIndex, float* pX, float* pZ, float* pY) override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    // Where a link to the next element starts: the output point (x, height, y).
    float GetPlacedPositionX() override;
    float GetPlacedPositionZ() override;
    float GetPlacedPositionY() override;

    void Draw(CQoremuView* pView) const override;

    // Accessors (TurnTime, WaitTime, TurnAngle and the two direction flags have no property:
    // the archive and these set them).
    float GetTurnTime() const { return m_fTurnTime; }
    void SetTurnTime(float f) { m_fTurnTime = f; }
    float GetWaitTime() const { return m_fWaitTime; }
    void SetWaitTime(float f) { m_fWaitTime = f; }
    float GetTurnAngle() const { return m_fTurnAngle; }
    void SetTurnAngle(float f) { m_fTurnAngle = f; }
    int GetTurnNegative() const { return m_bTurnNegative; }
    void SetTurnNegative(int b) { m_bTurnNegative = b ? 1 : 0; }
    int GetUnloadBackward() const { return m_bUnloadBackward; }
    void SetUnloadBackward(int b) { m_bUnloadBackward = b ? 1 : 0; }
    int GetSwapLoadSize() const { return m_bSwapLoadSize; }
    void SetSwapLoadSize(int b) { m_bSwapLoadSize = b ? 1 : 0; }
    int GetLegs() const { return m_bLegs; }
    void SetLegs(int b) { m_bLegs = b ? 1 : 0; }
    float GetLoadPos() const { return m_fLoadPos; }
    void SetLoadPos(float f) { m_fLoadPos = f; }
    float GetUnloadPos() const { return m_fUnloadPos; }
    void SetUnloadPos(float f) { m_fUnloadPos = f; }
    int GetArrow() { return GetShowMark1(); }
    void SetArrow(int b) { SetShowMark1(b ? 1 : 0); }
    const std::string& GetRequestText() const { return m_strRequestText; }
    void SetRequestText(const std::string& str) { m_strRequestText = str; }
    float GetTableAngle() const { return m_fAngle; }
    int GetTurnState() const { return m_nTurnState; }
    float GetPhaseTime() const { return m_fPhaseTime; }
    // The room offered to an arriving load: 2 x Length as of the last read.
    float GetOfferedRoom() const { return m_fRoomLength; }

private:
    void WriteProfile(const std::string& strSection, const std::string& strFile);
    void ReadProfile(const std::string& strSection, const std::string& strFile);
    // The three work points in world coordinates: 0 input, 1 centre, 2 output.
    void UpdateWorkPoints();
    void ReleaseHeldLoad();

    int m_bLegs = 1;
    std::string m_strRequestText;
    float m_fTurnAngle = 90.0f;
    int m_bUnloadBackward = 0;
    int m_nTurnTableVersion = 4;
    int m_bTurnNegative = 0;
    float m_fAngle = 0.0f;
    int m_nTurnState = PHASE_IDLE;
    float m_fLoadPos = 0.7f;
    float m_fUnloadPos = 0.7f;
    float m_fTurnTime = 4.0f;
    float m_fWaitTime = 1.0f;
    float m_fPhaseTime = 0.0f;
    int m_bSwapLoadSize = 0;
    float m_aWorkPoints[3][3] = {};
};
