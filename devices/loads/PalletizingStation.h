#pragma once

#include "devices/loads/PalletStation.h"
#include "kernel/TimerManager.h"

#include <string>

// A short roller deck on which an empty pallet arrives, stops at its loading position and takes
// loads one at a time (from an attached input section, edit arrows or other elements) until it
// is complete; the station then files a job request for the full pallet and lets it run on.
class CGLPalletizingStation : public CGLPalletStation
{
    DECLARE_SERIAL(CGLPalletizingStation)
public:
    CGLPalletizingStation();
    ~CGLPalletizingStation() override;

    // ---- Flow of loads ----
    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    // Puts a load onto the one pallet on the deck; 1 when it was taken.
    int AddLoad(CGLElement* pLoad) override;
    // Asked by an input section: a pallet is held on the deck.
    int IsReadyForLoad() const override { return IsHeld() ? 1 : 0; }
    const std::string& GetDestination() override;
    bool IsPalletizer() override { return true; }
    int ResetForRun() override;
    void DeleteHeldObjects() override;

    // ---- Values and commands ----
    int GetValue(const std::string& strName, CMessageParam& param) override;
    int SetValue(const std::string& strName, CMessageParam& param) override;
    void ExecuteCommand(CMessage* pMessage) override; // takes the message over

    // ---- Archive, drawing, properties and type defaults ----
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    void AddClassProperties(CPropertyList& list) override;
    void WriteProfile(const std::string& strSection, const std::string& strFile) override;
    void ReadProfile(const std::string& strSection, const std::string& strFile) override;

    // ---- Own operations ----
    // Completes the pallet on the deck at once (nothing with a count of -1 or an empty deck).
    virtual void FinishPallet();
    virtual void AnswerGetValue(CMessage* pMessage);
    // With exactly one load on the deck: whether that load has room for pLoad.
    bool HasPalletRoom(CGLElement* pFrom, CGLElement* pLoad);
    // Exactly one load on the deck and it is held.
    bool IsHeld() const;

    int GetPalletizeCount() { return m_nPalletizeCount; }
    void SetPalletizeCount(int n) { m_nPalletizeCount = n; }
    int GetPalletizedCount() const { return m_nPalletizedCount; }
    int GetOptionA() { return m_nOptionA; }
    void SetOptionA(int n) { m_nOptionA = n; }
    int GetOptionB() { return m_nOptionB; }
    void SetOptionB(int n) { m_nOptionB = n; }
    int GetForm2() { return m_nDeckStyle; }
    void SetForm2(int n) { m_nDeckStyle = n; }
    int GetBatchMarkMode() const { return m_nBatchMarkMode; }
    void SetBatchMarkMode(int n) { m_nBatchMarkMode = n; }
    int GetWaitRequest() const { return m_bWaitRequest; }
    void SetWaitRequest(int b) { m_bWaitRequest = b != 0 ? 1 : 0; }
    CTimer& GetWaitTimer() { return m_WaitTimer; }
    void SetSavedDestination(const std::string& str) { m_strSavedDestination = str; }
    const std::string& GetSavedDestination() const { return m_strSavedDestination; }

protected:
    // The station's field table, which binds the record to these fields.
    friend struct PalletizingStationFields;
    // For a derived station, which sets its own defaults and reads its own profile section.
    struct SDerived
    {
    };
    explicit CGLPalletizingStation(SDerived) { SetStationDefaults(); }
    // The defaults of the fields, without reading the type defaults.
    void SetStationDefaults();
    const char* GetProfileSection() const override;
    // The station's edit arrow (none in this class): the load of the wait-timeout request.
    virtual CGLElement* GetEditArrow() { return nullptr; }
    // Files the job request for a complete pallet and stops the wait timer.
    void RequestPalletJob(CGLElement* pPallet);
    // Counts the time since the last placed load; on its expiry the pallet is completed and a
    // second request goes out.
    void WaitStep(float fDt);
    void DrawStation(CQoremuView* pView, float fLoadLift, bool bSections) const;

    std::string m_strSavedDestination;
    int m_nPalletizedCount = 0;
    int m_nPalletizeCount = 5;
    int m_nBatchMarkMode = 1;
    int m_bWaitRequest = 0;
    float m_fWaitTime = 60.0f; // s, kept in the record only
    CTimer m_WaitTimer;
    int m_nVersion = 7;
    int m_nOptionA = 0;
    int m_nOptionB = 0;
    int m_nOptionC = 0;
};
