#pragma once

#include "devices/conveyors/ConveyerMessaging.h"
#include "devices/conveyors/InOutputSectionCommon.h"
#include "kernel/StateNode.h"

#include <string>

// The station at which loads enter a storage device or a palletizing station: it takes a load
// (two in double mode), sends its parent a storing job, lifts the load or carries it out on the
// bar when it has that mechanism, and gives it to the parent when the parent is ready and heading
// for this section.
class CGLInputSection : public CInOutputSectionCommon
{
    DECLARE_SERIAL(CGLInputSection)
public:
    enum : int
    {
        STATE_IDLE = 0,
        STATE_OUT = 1,  // moving out or up
        STATE_BACK = 2, // returning or down
        STATE_HANDOVER = 3,
    };

    CGLInputSection();
    CGLInputSection(float x, float z, float y, const std::string& strName, int nNumber,
                    CElementDocServices* pDocument, CGLElement* pParent);
    ~CGLInputSection() override;

    // Simulation
    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    // Whether GetFreeRoom answers by itself now, asking no other element for room.
    bool AnswersRoomByItself() const;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    bool TakesSteps() override { return true; }
    void ShowContextMenu() override;
    int IsOccupied() override { return m_pHeldObject1 != nullptr ? 1 : 0; }
    CGLElement* FindWorkByName(const std::string& strName) override;
    // Asked through the element for one of its elements by name: the held load of that name.
    CGLElement* GetControlConnectText(const std::string& strName) override
    {
        return FindWorkByName(strName);
    }
    float GetTrackPosition() override { return PositionOnParentTrack(); }
    // No outlet of its own: its loads go into its parent.
    int GetOutletGeometry(float*, float*, float*, float*) override { return 0; }
    int GetPosition(int, float*, float*, float*) override { return 0; }
    CGLElement* Create() override;

    // Commands and values
    void ExecuteCommand(CMessage* pMessage) override; // takes the message over
    int ReportEvent(const char* pszEvent, CGLElement* pLoad);
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    void GetValueList(std::vector<std::string>& list) override;
    void GetSetValueList(std::vector<std::string>& list) override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // The load of the first place, else of the second, taken out of the section.
    bool TakeOutLoad(CGLElement** ppLoad);
    bool TakeOutLoadByName(const std::string& strName, CGLElement** ppLoad);
    float GetLoadOffsetByName(const std::string& strName);
    int GetCurrentStateNumber() const { return m_pCurrentState->m_nStateNumber; }

    std::string GetGroupName() const { return m_strGroupName; }
    void SetGroupName(const std::string& str) { m_strGroupName = str; }
    int GetInputRotateFrom() const { return m_nInputRotateFrom; }
    void SetInputRotateFrom(int n) { m_nInputRotateFrom = n; }
    int GetRotateLoads() const { return m_bRotateLoads; }
    void SetRotateLoads(int b) { m_bRotateLoads = b; }
    float GetLoadRotation() const { return m_fLoadRotation; }
    void SetLoadRotation(float f) { m_fLoadRotation = f; }
    int GetEnhancementForm() const { return m_nEnhancementForm; }
    void SetEnhancementForm(int n) { m_nEnhancementForm = n; }
    std::string GetDefDestination() const { return m_strDefDestination; }
    void SetDefDestination(const std::string& str) { m_strDefDestination = str; }
    std::string GetEmptyDestination() const { return m_strEmptyDestination; }
    void SetEmptyDestination(const std::string& str) { m_strEmptyDestination = str; }
    std::string GetNextDestination() const { return m_strNextDestination; }
    void SetNextDestination(const std::string& str) { m_strNextDestination = str; }
    void SetUseLoadDestination(int b) { m_bUseLoadDestination = b; }
    int GetInputAction() const { return m_nAction; }
    void SetInputAction(int n) { m_nAction = n; }

protected:
    CConveyerMessaging Messaging()
    {
        return CConveyerMessaging(*this, CConveyerMessaging::EArrivalReports::Every);
    }
    // Whether the parent is ready for a load and heading for this section.
    bool ParentIsHeadingHere();
    // Loads go straight on to a palletizing parent (the model's direct hand-over setting is 1
    // and the section does not opt out).
    bool HandsOverDirectly() const;
    // The room for a load, unless the load goes straight on to the parent's single load: then
    // that load (pTaker), whose room decides, and no room of the section's own.
    float RoomOrTaker(CGLElement*& pTaker) const;
    // Runs the state machine's work over the time budget of one sub-step.
    void RunMechanism(float fDt);
    void Fire(int nInput);
    void SendStoringJob(CGLElement* pLoad);
    // Moves a load of the second place forward to an empty first place.
    void MoveForward();
    // Moves the first load from the section's top towards the car waiting for it, in the world,
    // by the part of the hand-over time that has run.
    void RideToWaitingCar();

    std::string m_strGroupName;
    CStateNode m_States[4];
    CStateNode* m_pCurrentState = &m_States[STATE_IDLE];
    int m_nInputRotateFrom = 0;
    int m_bRotateLoads = 0;
    int m_nEnhancementForm = 0; // not 0: the section keeps stepping with no load
    std::string m_strDefDestination;
    std::string m_strEmptyDestination;
    std::string m_strNextDestination;
    int m_bNoDirectHandOver = 0;
    int m_bUseLoadDestination = 0; // set by the crane that owns the section, not archived
};
