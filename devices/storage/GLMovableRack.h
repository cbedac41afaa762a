#pragma once

#include "devices/storage/GLRack.h"

// A rack of a movable stock that slides sideways on rails. It has no motion logic of its own:
// its stock gives it a signed remaining move time (the sign is the direction along x), moves it
// step by step and reads the time back. Its stock creates and deletes it; it is not listed in
// the document by itself.
class CGLMovableRack : public CGLRack
{
    DECLARE_SERIAL(CGLMovableRack)
public:
    static constexpr int CLASS_VERSION = 2;

    CGLMovableRack();
    CGLMovableRack(float x, float fHeight, float y, const std::string& strName, int nNumber,
                   CElementDocServices* pDocument, CGLElement* pParent);

    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    void DeleteHeldObjects() override;
    void InitializeElement() override;
    int ResetForRun() override;
    void Draw(CQoremuView* pView) const override;
    // The stock moves its racks even when they are locked.
    void MoveBy(float dx, float dz, float dy) override;
    bool GetCellPosition(int nRow, int nBay, int nLevel, float* pX, float* pZ,
                         float* pY) const override;
    // The job managers connected to the stock; the rack's own connections are not asked.
    void GetJobManagerNames(std::vector<std::string>& names) override;
    float GetRackLength() const override { return static_cast<float>(m_nBayCount) * m_fCellLength; }
    float GetTopLevelHeight() const override;

    void SetMoveRestTime(float t) { m_fMoveRestTime = t; }
    float GetMoveRestTime() const { return m_fMoveRestTime; }
    void SetSpanCountValue(int n) { m_nSpanCount = n; }
    void SetSpanCellCountValue(int n) { m_nSpanCellCount = n; }
    void SetFormValue(int n) { m_nForm = n; }
    // Non-zero draws the rack's wall panels.
    void SetAuxValue(int n) { m_nAuxValue = n; }
    // Takes dt off the remaining time toward zero; the stock calls it while |time| >= dt.
    float ConsumeMoveRestTime(float fDt);

private:
    float m_fMoveRestTime = 0.0f;
    int m_nMovableRackVersion = CLASS_VERSION;
};

void RegisterMovableRackClasses(CRuntimeRegistry& reg);
