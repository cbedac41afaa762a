#pragma once

#include "kernel/RunContext.h"
#include "kernel/SimError.h"
#include "platform/DateTime.h"

#include <map>
#include <string>
#include <vector>

// A stand-in for the document and the element model, which sit above the kernel: elements are
// plain records, and the document side records what the kernel asked of it.
struct STestElement
{
    std::string m_strName;
    std::string m_strBarCode;
    int m_bSelected = 0;
};

class CTestRunContext : public CRunContext
{
public:
    bool IsBatchRun() const override { return m_bBatchRun != 0; }
    CDateTime GetStartDate() const override { return m_start; }
    void RecordDeviceMessage(const std::string& strText) override
    {
        m_aRecorded.push_back(strText);
    }
    void ShowElementFloor(CGLElement* pElement) override { m_aFloorShown.push_back(pElement); }
    void StopSimulation(int bContinue, int nResult) override
    {
        m_bRunning = 0;
        if (m_bBatchRun)
        {
            m_bFinished = 1;
            m_nResult = nResult;
        }
        if (!bContinue)
            throw SIM_ERR{};
    }

    int m_bBatchRun = 0;
    int m_bRunning = 1;
    int m_bFinished = 0;
    int m_nResult = 0;
    CDateTime m_start;
    std::vector<std::string> m_aRecorded;
    std::vector<CGLElement*> m_aFloorShown;
};

// Element access over STestElement records (a CGLElement* here points at one of them).
class CTestElementAccess : public CElementAccess
{
public:
    // Stands in for the installed access while it lives, then gives it back.
    explicit CTestElementAccess(CRunContext* pDoc = nullptr)
        : m_pDoc(pDoc), m_pInstalled(GetElementAccess())
    {
        SetElementAccess(this);
    }
    ~CTestElementAccess() override { SetElementAccess(m_pInstalled); }

    static CGLElement* AsElement(STestElement& el) { return reinterpret_cast<CGLElement*>(&el); }
    static const STestElement& Of(const CGLElement* p)
    {
        return *reinterpret_cast<const STestElement*>(p);
    }

    std::string GetName(const CGLElement* p) const override { return Of(p).m_strName; }
    std::string GetBarCode(const CGLElement* p) const override { return Of(p).m_strBarCode; }
    void SetSelected(CGLElement* p, int bSelected) const override
    {
        reinterpret_cast<STestElement*>(p)->m_bSelected = bSelected;
    }
    CRunContext* GetRunContext(const CGLElement*) const override { return m_pDoc; }
    // The records have no values, power, parent, timers or archive form: neutral answers.
    int GetValue(CGLElement*, const std::string&, CMessageParam&) const override { return 0; }
    int GetPower(CGLElement*) const override { return 1; }
    CGLElement* GetParentDevice(CGLElement*) const override { return nullptr; }
    void OnTimerExpired(CGLElement*, int, double) const override {}
    void WriteElement(CArchive&, const CGLElement*) const override {}
    CGLElement* ReadElement(CArchive&) const override { return nullptr; }

private:
    CRunContext* m_pDoc;
    const CElementAccess* m_pInstalled;
};
