#pragma once

#include "elements/GLElement.h"
#include "elements/TimeCountRest.h"

#include <string>

// The end of a line: accepts every load, piles the loads on its plate and removes the newest one
// each time its Interval has passed.
class CGLPartSink : public CGLElement
{
    DECLARE_SERIAL(CGLPartSink)
public:
    CGLPartSink();
    ~CGLPartSink() override;

    // Simulation: no GL
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int ResetForRun() override;
    bool TakesSteps() override { return true; }
    bool TakesLoadsQuietly() const override;
    bool StepsQuietly() const override { return TakesLoadsQuietly(); }
    void EndRest() override { m_Rest.EndQuietSteps(m_pDocument, m_fElapsed); }

    // Drawing and reference points
    void Draw(CQoremuView* pView) const override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override; // reference point
    void GetBoxMin(float* pX, float* pZ, float* pY) override;        // approach point
    void GetBoxMax(float* pX, float* pZ, float* pY) override;        // exit point
    int IsIOMarkVisible() override { return m_bMarkVisible; }
    void SetIOMarkVisible(int b) override { m_bMarkVisible = b; }
    void OnDoubleClick() override {}
    void ShowContextMenu() override; // submenu 8 of menu 459

    // Archive, properties and type defaults
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    const std::string& GetJobRequestGroup() override { return m_strJobRequestGroup; }

    // Own operations
    virtual void CycleDirectionMark() { m_nDirectionMark = (m_nDirectionMark + 1) % 5; }
    virtual int GetLogChildElementCount() { return m_bLogChildCount; }
    virtual void SetLogChildElementCount(int b) { m_bLogChildCount = b != 0 ? 1 : 0; }
    virtual void SetJobRequestGroup(const std::string& str) { m_strJobRequestGroup = str; }
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);
    virtual void UpdateReferencePoints();

    float GetInterval() { return m_fInterval; }
    void SetInterval(float f) { m_fInterval = f; }
    int GetLimit() { return m_bLimit; }
    void SetLimit(int b) { m_bLimit = b != 0 ? 1 : 0; }
    int GetAcceptedCount() const { return m_nAcceptedCount; }
    int GetCountLimit() const { return m_nCountLimit; }
    void SetCountLimit(int n) { m_nCountLimit = n; }
    int GetDirectionMark() const { return m_nDirectionMark; }
    float GetPileHeight() const { return m_fPileHeight; }

private:
    void RemoveHeldLoads();
    void WakeFromRest() { m_Rest.Wake(m_pDocument, m_fElapsed); }

    float m_fElapsed = 0.0f;  // s, towards the next removal
    CTimeCountRest m_Rest;    // the sub-steps in which it only counts, skipped
    float m_fInterval = 5.0f; // s between two removals
    int m_nAcceptedCount = 0; // loads accepted in this run
    int m_nCountLimit = 0;    // the run stops when reached; 0: no limit
    int m_nDirectionMark = 0; // 0..4, chooses the approach point
    int m_bMarkVisible = 0;
    std::string m_strJobRequestGroup;
    int m_bLimit = 0;              // refuse loads once the pile reaches Height
    float m_fRemovedLength = 0.0f; // m, grows by each removed load's Length
    float m_fLayoutHeight = 0.0f;  // m, archived only
    float m_fLayoutWidth = 0.0f;   // m, archived only
    float m_fLastX = 0.0f;         // m, of the last removed load
    float m_fPileHeight = 0.0f;    // m, where the next load is placed
    float m_fLastY = 0.0f;         // m
    int m_nVersion = 4;
    int m_bLogChildCount = 0;      // not archived
    float m_aRefPoints[3][3] = {}; // world points P1, P2, P3 (x, height, y)
};
