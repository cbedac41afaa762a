#pragma once

#include "elements/GLElement.h"
#include "geometry/LocalMatrixCalculator.h"

#include <string>

// Stands for one work process of the installation (receiving, picking, shipping...): it groups
// the task masters it names on "ControlConnect1", and managers chained on "ControlConnect2"
// share the work-process name of the chain's first manager.
class CGLNewManager : public CGLElement
{
    DECLARE_SERIAL(CGLNewManager)
public:
    enum : int
    {
        NEW_MANAGER_VERSION = 1,
    };

    CGLNewManager();

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    CGLElement* Create() override { return nullptr; } // not duplicated
    int IsConcreteClass() override { return 1; }
    void ShowContextMenu() override;
    void Draw(CQoremuView* pView) const override;

    virtual int GetSecondValue() { return m_nSecondValue; }
    virtual void SetSecondValue(int n) { m_nSecondValue = n; }
    virtual int GetThirdValue() { return m_nThirdValue; }
    virtual void SetThirdValue(int n) { m_nThirdValue = n; }
    virtual int GetProcessValue() { return m_nFirstValue; }
    virtual void SetProcessValue(int n) { m_nFirstValue = n; }
    // The work-process name of the chain's first manager; empty when the chain is a loop.
    virtual std::string GetChainWorkProcessName();
    // Gives every manager of the chain the name; nothing when the chain is a loop.
    virtual void SetChainWorkProcessName(const std::string& strName);
    virtual std::string GetWorkProcessName() { return m_strWorkProcessName; }
    virtual void SetWorkProcessName(const std::string& s) { m_strWorkProcessName = s; }
    virtual std::string FormatFloat(float fValue);
    virtual void WriteProfileDefaults(const std::string& strSection, const std::string& strFile);
    virtual void SyncProfileDefaults(const std::string& strSection, const std::string& strFile);

    // The first manager of the chain (walking "ControlConnect2" back); none, after message 475,
    // when the walk comes round to this manager.
    CGLNewManager* FindChainHead();
    CGLNewManager* NextInChain();

    // The twenty work processes with their codes (name, code), in their fixed order.
    static const std::pair<const char*, const char*>* WorkProcessTable(int& nCount);

private:
    CLocalMatrixCalculator m_LocalFrame;
    std::string m_strWorkProcessName;
    std::string m_strSecondText, m_strThirdText;
    int m_nFirstValue = 0, m_nSecondValue = 0, m_nThirdValue = 0;
    int m_nVersion = NEW_MANAGER_VERSION;
};

// True for a job manager (the add-worker command asks it of the task master it made).
bool IsJobManagerElement(const CObject* pObject);
