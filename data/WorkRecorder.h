#pragma once

#include "elements/GLElement.h"
#include "platform/DateTime.h"
#include "platform/Object.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Records the loads that pass through it in one run and replays them in another. Recording
// appends every arriving load as an archived object to a data file (".wrk") and notes it with its
// simulated time of day in a text time log (".dat"); the load goes on to the next device.
// Replaying reads both files back and, when the simulated time of day reaches a record's time,
// puts that load into the model and hands it to the next device (or to the element named by
// its "RecorderTargetDeviceConnect" connection). The files sit beside the model.
class CGLWorkRecorder : public CGLElement
{
    DECLARE_SERIAL(CGLWorkRecorder)
public:
    enum EMode : int
    {
        MODE_OFF = 0,
        MODE_RECORD = 1,
        MODE_REPLAY = 2,
    };

    CGLWorkRecorder();
    ~CGLWorkRecorder() override;
    CGLWorkRecorder(const CGLWorkRecorder&) = delete;
    CGLWorkRecorder& operator=(const CGLWorkRecorder&) = delete;

    // Simulation: no GL
    int AddBox(CGLElement* pLoad) override { return RecordLoad(pLoad) ? 1 : 0; }
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    bool TakesSteps() override { return true; }
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // A load arrives: recorded with "ADD_BOX" and passed on. False unless powered and
    // recording.
    bool RecordLoad(CGLElement* pLoad);
    // A station reports a change of a load that stays where it is ("UPDATE_BOX").
    bool RecordUpdate(CGLElement* pLoad);
    // 0 off, 1 recording into new files, 2 replaying the "_000000" pair. Closes what the
    // current mode has open first; false (and mode 0) when the files cannot be opened, false
    // and no change for any other value.
    bool SetMode(int nMode);
    int GetMode() const { return m_nMode; }
    // The three default names from the model's path and the recorder's name.
    void UpdateFileNames();

    // Drawing
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    // ---- Files and state (tests, benchmarks) ----
    const std::string& GetDataFilePath() const { return m_strDataFileName; }
    const std::string& GetTimeLogPath() const { return m_strTimeLogName; }
    const std::string& GetRecordingDataName() const { return m_strRecordData; }
    const std::string& GetRecordingTimeLogName() const { return m_strRecordTimeLog; }
    int GetRecordCount() const { return m_nRecordCounter; }
    CGLElement* GetPendingLoad() const { return m_pPendingLoad; }
    int GetPendingSecondOfDay() const { return m_nRecordSecond; }
    // The recorded name's latest replayed name (the first name map), or empty.
    std::string GetReplayedName(const std::string& strRecorded) const;
    // The text of the last inconsistency warning of the replay (empty: none yet).
    const std::string& GetLastWarning() const { return m_strLastWarning; }

private:
    bool WriteRecord(CGLElement* pLoad, bool bUpdate);
    bool PassOn(CGLElement* pLoad); // false: the load stays with its sender
    bool OpenRecording();
    void CloseRecording();
    bool OpenReplay();
    void CloseReplay();
    bool ReadNextRecord(); // false: the replay ended
    CGLElement* ReadRecordObject(int nWanted, bool& bEnd);
    void AttachLoad(CGLElement* pLoad);
    bool Deliver();
    void DropPendingLoad();
    std::string RecordingStamp() const;
    std::string GetModelPath() const; // the model file the recorder's files sit beside

    int m_nMode = MODE_OFF;
    std::string m_strDataFileName, m_strTimeLogName, m_strBaseName;
    std::string m_strRecordData, m_strRecordTimeLog; // the pair being written
    std::FILE* m_pDataFile = nullptr;                // recording: the data file
    std::FILE* m_pTimeLog = nullptr;                 // both modes: the time log
    int m_nRecordCounter = 0;
    CGLElement* m_pRefusedLoad = nullptr; // recorded, refused onward, to be offered again
    std::string m_strReadPath; // the file the recorder was read from (before the model has one)

    // Replay
    std::vector<std::uint8_t> m_aData; // the data file, read whole at opening
    std::size_t m_nDataPos = 0;
    int m_nRecordSecond = 0; // time of day of the pending record, in seconds
    CGLElement* m_pPendingLoad = nullptr;
    std::string m_strPendingName;
    bool m_bPendingUpdate = false;
    std::map<std::string, std::string> m_LastNames, m_NewNames; // the two name maps
    bool m_bResetFlag = false;
    bool m_bReplayAfterReset = false;     // a reset closed the replay: the next step reopens it
    CGLElement* m_pHandingOver = nullptr; // the load being handed to the target, while it is
    std::string m_strLastWarning;
    std::vector<std::unique_ptr<CObject>> m_UnownedRecords; // read without a document
};

// A time, a text and a number as a stored model may hold them; nothing else uses it.
class WorkProcRecord : public CObject
{
    DECLARE_SERIAL(WorkProcRecord)
public:
    void Serialize(CArchive& ar) override;

    CDateTime m_Time;
    std::string m_strText;
    std::int32_t m_nValue = 0;
};

void RegisterWorkRecorderClasses(CRuntimeRegistry& reg);
