#pragma once

#include "elements/GLElement.h"

#include <string>

// An end point of the flow: a plate with a cage on three sides on which every load it takes
// stays, piled in rows along its length, rows side by side and layers upward, until something
// else takes it away. It can refuse loads once the pile has used its height and stop the run at
// a number of loads.
class CGLPartStore : public CGLElement
{
    DECLARE_SERIAL(CGLPartStore)
public:
    CGLPartStore();
    ~CGLPartStore() override;

    int AddBox(CGLElement* pLoad) override;
    int TransferStep(float, int, CGLElement*) override { return 1; }
    int ResetForRun() override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }

    void Draw(CQoremuView* pView) const override;
    void GetLabelPosition(float* pX, float* pZ, float* pY) override; // reference point
    void GetBoxMin(float* pX, float* pZ, float* pY) override;        // approach point
    void GetBoxMax(float* pX, float* pZ, float* pY) override;        // exit point
    const std::string& GetJobRequestGroup() override { return m_strJobRequestGroup; }
    void ShowContextMenu() override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }

    virtual void SetJobRequestGroup(const std::string& str) { m_strJobRequestGroup = str; }
    virtual int GetStopCount() { return m_nStopCount; }
    virtual void SetStopCount(int n) { m_nStopCount = n; }
    virtual void GetStorePoint(float* pX, float* pZ, float* pY);
    virtual void WriteProfile(const std::string& strSection, const std::string& strFile);
    virtual void ReadProfile(const std::string& strSection, const std::string& strFile);

    int GetLimit() { return m_bLimit; }
    void SetLimit(int b) { m_bLimit = b != 0 ? 1 : 0; }
    float GetLayerZ() const { return m_fLayerZ; }

private:
    void Place(CGLElement* pLoad, float fLength, float fWidth, float fHeight);
    void RemoveStoredLoads(bool bLater);
    // The four world points of the store's frame; computed when placed, read and reset, so
    // that drawing only reads.
    void UpdatePoints();

    int m_nStopCount = 0;
    std::string m_strJobRequestGroup;
    float m_fRowRoom = 0.0f;
    float m_fHeightRoom = 0.0f;
    float m_fWidthRoom = 0.0f;
    float m_fNextX = 0.0f;
    float m_fLayerZ = 0.0f;
    float m_fRowY = 0.0f;
    float m_fRowWidth = 0.0f;
    float m_fLayerHeight = 0.0f;
    float m_StorePoint[3] = {0.0f, 0.0f, 0.0f}; // x, height, y
    int m_bLimit = 0;
    int m_nVersion = 4;
    float m_aPoints[2][3] = {}; // reference and approach/exit points (x, height, y)
};
