#pragma once

#include "control/controllers/TobrelController.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CTobrelBatchController;

// The controllers of the customer's installation that keep stored settings only: they are
// placed, connected, saved and loaded like any element and behave as the family's base. Each
// writes the element's record, its class version, its connections and its own fields.

// One entry of the warehouse controller's tables.
struct CTobrelTableEntry
{
    std::string m_strText;
    std::int32_t m_nNumber = 0;
};

// The automatic warehouse.
class CTobrelAutoWHController : public CTobrelController
{
    DECLARE_SERIAL(CTobrelAutoWHController)
public:
    static constexpr int kTableA = 32, kTableB = 128, kTableC = 32, kLists = 16;

    CTobrelAutoWHController();
    ~CTobrelAutoWHController() override;
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    // Every table entry emptied, the numbers 0, the lists and the load list emptied.
    void ResetTables();

    int GetModeWord() const { return m_nModeWord; }
    std::array<CTobrelTableEntry, kTableA>& TableA() { return m_TableA; }
    std::array<CTobrelTableEntry, kTableB>& TableB() { return m_TableB; }
    std::array<CTobrelTableEntry, kTableC>& TableC() { return m_TableC; }
    std::array<std::int32_t, 4>& Numbers() { return m_aNumbers; }
    std::size_t GetListSize(int i) const { return m_Lists[static_cast<std::size_t>(i)].size(); }

private:
    void InitializeWarehouse();
    void ClearLists();

    std::vector<CObject*> m_Loads; // owned, not stored
    int m_nVersion = 2;
    int m_nModeWord = 4;
    std::array<CTobrelTableEntry, kTableA> m_TableA;
    std::array<CTobrelTableEntry, kTableB> m_TableB;
    std::array<CTobrelTableEntry, kTableC> m_TableC;
    std::array<std::vector<CObject*>, kLists> m_Lists; // owned
    std::array<std::int32_t, 4> m_aNumbers = {};
};

// A plain element of the family, without data or behaviour of its own.
class CTobrelControllerBase : public CGLElement
{
    DECLARE_SERIAL(CTobrelControllerBase)
};

// The common form of the controllers whose record is the version and the connections.
class CTobrelConnectedController : public CTobrelController
{
    DECLARE_DYNAMIC(CTobrelConnectedController)
public:
    void Serialize(CArchive& ar) override;

protected:
    // The record's own fields after the connections, by the stored version; the family's base
    // record has none of its own (each controller class overrides it with its fields).
    virtual void SerializeOwn(CArchive& /*ar*/, int /*nVer*/) {}
    virtual int GetClassVersion() const { return 1; }
    virtual const char* GetRecordName() const = 0;
};

class CTobrelFactoryController : public CTobrelConnectedController
{
    DECLARE_SERIAL(CTobrelFactoryController)
public:
    CTobrelFactoryController() { InitializeFactory(); }
    void InitializeElement() override;
    int GetModeWord() const { return m_nModeWord; }
    int GetFlag() const { return m_bFlag; }

protected:
    const char* GetRecordName() const override { return "CTobrelFactoryController"; }

private:
    void InitializeFactory();
    int m_nModeWord = 3;
    int m_bFlag = 0;
};

class CTobrelFloorController : public CTobrelController
{
    DECLARE_SERIAL(CTobrelFloorController)
public:
    CTobrelFloorController() { InitializeFloor(); }
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    float GetCycleTime() override { return m_fCycleTime; }
    std::array<std::int32_t, 4>& Numbers() { return m_aNumbers; }

private:
    void InitializeFloor();
    int m_nVersion = 4;
    std::array<std::int32_t, 4> m_aNumbers = {1, 0, 12, 30};
};

class CTobrelHiraokiController : public CTobrelConnectedController
{
    DECLARE_SERIAL(CTobrelHiraokiController)

protected:
    const char* GetRecordName() const override { return "CTobrelHiraokiController"; }
};

class CTobrelPickingController : public CTobrelConnectedController
{
    DECLARE_SERIAL(CTobrelPickingController)
public:
    CTobrelPickingController() { InitializePicking(); }
    void InitializeElement() override;
    int GetPickingCount() const { return m_nCount; }
    void SetPickingCount(int n) { m_nCount = n; }
    float GetRate() const { return m_fRate; }
    void SetRate(float f) { m_fRate = f; }

protected:
    const char* GetRecordName() const override { return "CTobrelPickingController"; }
    int GetClassVersion() const override { return 3; }
    void SerializeOwn(CArchive& ar, int nVer) override;

private:
    void InitializePicking();
    int m_nCount = 40;
    float m_fRate = 0.7f;
};

// The picking controller that a batch controller tells the running batch (the element's batch
// text).
class CTobrelPickingController2 : public CTobrelConnectedController
{
    DECLARE_SERIAL(CTobrelPickingController2)
public:
    void SetBatchController(CTobrelBatchController* p) { m_pBatchController = p; }
    CTobrelBatchController* GetBatchController() const { return m_pBatchController; }
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // The batch its batch controller is running (the element's batch text; not stored).
    void SetLoadInfo4(const std::string& str) override { m_strBatch = str; }
    std::string GetLoadInfo4() override { return m_strBatch; }

protected:
    const char* GetRecordName() const override { return "CTobrelPickingController2"; }

private:
    CTobrelBatchController* m_pBatchController = nullptr;
    std::string m_strBatch;
};

class CTobrelStockController : public CTobrelConnectedController
{
    DECLARE_SERIAL(CTobrelStockController)

protected:
    const char* GetRecordName() const override { return "CTobrelStockController"; }
};

class CTobrelTrackController : public CTobrelController
{
    DECLARE_SERIAL(CTobrelTrackController)
public:
    CTobrelTrackController() { InitializeTrack(); }
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int GetFlag() const { return m_bFlag; }
    void SetFlag(int b) { m_bFlag = b; }
    float GetTime() const { return m_fTime; }
    void SetTime(float f) { m_fTime = f; }
    float GetLimit() const { return m_fLimit; }

private:
    void InitializeTrack();
    int m_nVersion = 3;
    int m_bFlag = 1;
    float m_fTime = 30.0f;
    float m_fLimit = 9999.0f; // not stored
};

class CTobrelTrackController2 : public CTobrelConnectedController
{
    DECLARE_SERIAL(CTobrelTrackController2)

protected:
    const char* GetRecordName() const override { return "CTobrelTrackController2"; }
};

void RegisterTobrelControllerClasses(CRuntimeRegistry& reg);
