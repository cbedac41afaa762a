#pragma once

#include "control/controllers/ControllerFiles.h"
#include "elements/CountInput.h"
#include "elements/GLElement.h"

#include <array>
#include <string>
#include <vector>

// A worker figure that plays a fixed script, one command a line ("GOTO,name", "PICKUP,source",
// "DELIVER,target", "POWER_ON,name", "POWER_OFF,name"): it walks to the named elements, takes
// the loads a source hands it and carries them stacked in its arms to a target, and switches
// elements on and off. It needs no job manager: the script alone drives it, once per run. The
// carried loads are the base's work list, first taken first.
class CGLAnimateMan : public CGLElement, public CCountInput
{
    DECLARE_SERIAL(CGLAnimateMan)
public:
    CGLAnimateMan();
    ~CGLAnimateMan() override;

    // Motion states (5, 7 and 8 are not used).
    enum : int
    {
        STATE_IDLE = 0,
        STATE_WALKING_TO_SOURCE = 1,
        STATE_READY_TO_TAKE = 2,
        STATE_REACHING = 3,
        STATE_LIFTING = 4,
        STATE_WALKING_TO_TARGET = 6,
        STATE_HANDING_OVER = 9,
        STATE_REACHING_TO_PUT = 10,
        STATE_LOWERING = 11,
    };
    struct SPose
    {
        float fShoulder = 0.0f;
        float fElbow = 0.0f;
    };
    // One line of a script: the command word (everything before the first comma) and its
    // argument (up to the next comma).
    struct SScriptLine
    {
        std::string strCommand;
        std::string strArgument;
    };
    static SScriptLine ParseScriptLine(const std::string& strLine);
    // Appends the script lines of one line of the file: it is read at most 255 characters at a
    // time, so the rest of a longer line is read as the next line.
    static void AppendScriptLines(const std::string& strFileLine, std::vector<SScriptLine>& script);
    // The arms' pose for taking from the named source: boxes from above, lids from below,
    // everything else at chest height.
    static SPose PickupPoseFor(const std::string& strSource);
    // Reads a whole script file. A file that is there but refuses to be opened (no right to
    // read it) counts as not opened, as a missing one does: only a file opened and failing to be
    // read is a read error.
    static EControllerFile ReadScriptFile(const std::string& strPath,
                                          std::vector<std::string>& lines);

    // Simulation: no GL, no Qt
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int AddBox(CGLElement* pLoad) override;
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    int IsWorker() override { return 1; }
    // A timer counter's count: kept in the record, read by nothing else.
    void SetCountInput(int nValue) override { m_nCounterValue = nValue; }
    // Where the carried stack's anchor sits relative to the figure's position, turned with it.
    void GetLoadAnchorOffset(float* pX, float* pHeight, float* pY);

    // Drawing: reads state only
    void Draw(CQoremuView* pView) const override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    void Copy(CGLElement* pTarget) override;
    // The duplicate that the document's copy in place fills with this figure's settings.
    CGLElement* Create() override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    // The numbers of the type defaults: standard decimal text, written "%-f". The reading goes
    // through the shared sync operations, which read the number themselves.
    float ParseFloat(const std::string& strText);
    std::string FormatFloat(float fValue);
    void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    void ReadProfileDefaults(const std::string& strSection, const std::string& strFile);

    std::string GetScriptFileName() { return m_strScriptFile; }
    void SetScriptFileName(const std::string& strName) { m_strScriptFile = strName; }
    float GetBoxXPosn() { return m_afBoxOffset[0]; }
    void SetBoxXPosn(float fValue) { m_afBoxOffset[0] = fValue; }
    float GetBoxYPosn() { return m_afBoxOffset[1]; }
    void SetBoxYPosn(float fValue) { m_afBoxOffset[1] = fValue; }
    float GetBoxZPosn() { return m_afBoxOffset[2]; }
    void SetBoxZPosn(float fValue) { m_afBoxOffset[2] = fValue; }
    int GetFormWord() { return m_nForm; }
    void SetFormWord(int nValue) { m_nForm = nValue; }

    int GetState() const { return m_nState; }
    bool IsBusy() const { return m_bBusy; }
    float GetStackHeight() override { return m_fStackHeight; }
    int GetCounterValue() const { return m_nCounterValue; }
    SPose GetArmPose() const { return m_Arms; }
    SPose GetPickupPose() const { return m_PickupPose; }
    SPose GetRestPose() const { return m_RestPose; }
    SPose GetDeliverPose() const { return m_DeliverPose; }

private:
    // Reads the script on the first call of a run; false (traced) when it cannot be read.
    bool OpenScript();
    // Carries out the next line; false when the step ends here (end of script, unknown word).
    bool RunNextLine();
    // Turns the figure toward a point of the floor.
    void Face(float px, float py);
    // Starts a walk to a point at Speed, in state nState.
    void StartWalk(float px, float py, int nState);
    // The heading of a walk to a target.
    void HeadToward(float px, float py);
    // Moves by dt; true on arrival (the figure then stands on the target).
    bool Walk(float fDt);
    // One arm step toward the pose; true when it is reached.
    bool StepArms(const SPose& target);
    // The run under way: the place in the script, the command's flags, the arms, the walk.
    void SerializeRunState(CArchive& ar);

    std::string m_strScriptFile = ".\\animate_man1.dat";
    std::vector<SScriptLine> m_Script; // read when the run first needs it
    std::size_t m_nNextLine = 0;
    bool m_bFileOpen = false;
    bool m_bReloadScript = false; // read with a run under way: the lines are read again
    bool m_bBusy = false;
    bool m_bDeliverPending = false;
    bool m_bGoTo = false;
    SPose m_RestPose{150.0f, -70.0f};
    SPose m_PickupPose{180.0f, -20.0f};
    SPose m_DeliverPose{140.0f, -20.0f};
    SPose m_Arms{150.0f, -70.0f};
    std::array<float, 2> m_afVelocity{};                  // m/s along X and Y
    std::array<float, 3> m_afBoxOffset{0.0f, 0.0f, 0.5f}; // BoxXPosn, BoxYPosn, BoxZPosn
    int m_nCounterValue = 0;
    int m_nState = STATE_IDLE;
    float m_fStackHeight = 0.0f;
    std::array<float, 2> m_afWalkTarget{};
};
