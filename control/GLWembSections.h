#pragma once

#include "control/GLIOSection2.h"

// The two sections of the shuttle storage system (devices/cranes/GLWemb.h).
// The shuttle's output section: retrieved loads enter at X = Length and run toward X = 0, one
// load gap apart; the front one is handed to the next device when its room allows.
class CGLWembDoryOutput : public CGLIOSection2
{
    DECLARE_SERIAL(CGLWembDoryOutput)
public:
    static constexpr int CLASS_VERSION = 1;

    CGLWembDoryOutput();
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    CGLElement* Create() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int AddBox(CGLElement* pLoad) override;
    int AddBoxFrom(CGLElement* pLoad, CGLElement*) override { return AddBox(pLoad); }
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    float GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad) override
    {
        return GetFreeRoom(pFrom, pLoad);
    }
    void Draw(CQoremuView* pView) const override;

    // Moves the loads by dt; the time left over (0 when no load needed any).
    float Convey(float fDt);
    float GetLoadGap() const { return m_fLoadGap; }
    void SetLoadGap(float f) { m_fLoadGap = f >= 0.0f ? f : 0.15f; }
    float GetLastLeftOver() const { return m_fLeftOver; }

private:
    int m_nOutputVersion = CLASS_VERSION;
    float m_fLoadGap = 0.15f; // m
    float m_fLeftOver = 0.0f; // not saved
};

// Loads arrive here and queue; a full batch of five goes to the parent lift (or shuttle).
class CGLWembReserverInput : public CGLIOSection2
{
    DECLARE_SERIAL(CGLWembReserverInput)
public:
    static constexpr int CLASS_VERSION = 1;
    static constexpr float END_MARGIN = 0.2f; // m before the far end where the head load stops

    CGLWembReserverInput();
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    CGLElement* Create() override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int AddBox(CGLElement* pLoad) override;
    int AddBoxFrom(CGLElement* pLoad, CGLElement*) override { return AddBox(pLoad); }
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    float GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad) override
    {
        return GetFreeRoom(pFrom, pLoad);
    }
    int ResetForRun() override;
    void Draw(CQoremuView* pView) const override;

    float Convey(float fDt);
    void HandOver();
    bool IsCarAtSection() const;
    float GetLoadGap() const { return m_fLoadGap; }
    void SetLoadGap(float f) { m_fLoadGap = f >= 0.0f ? f : 0.2f; }
    int HasRequestedCar() const { return m_bCarRequested; }

private:
    int m_nInputVersion = CLASS_VERSION;
    float m_fLoadGap = 0.2f; // m
    int m_bCarRequested = 0; // not saved: one request per batch
    float m_fCycleClock = 0.0f;
};
