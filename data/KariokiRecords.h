#pragma once

#include "elements/GLElement.h"
#include "platform/ObList.h"
#include "platform/Object.h"

#include <cstdint>
#include <string>

class CDummyBox;

// The placement cursor of a temporary-placement station: where the next load goes on the
// station, in lines and layers, given its size, margins, gaps and arrangement kind (0 to 7:
// the start corner and the directions in which a line fills and lines follow).
class CKariokiArrange : public CObject
{
    DECLARE_SERIAL(CKariokiArrange)
public:
    struct CState
    {
        float m_fRestLength = 0.0f, m_fRestHeight = 0.0f, m_fRestWidth = 0.0f;
        float m_fCursorX = 0.0f, m_fCursorZ = 0.0f, m_fCursorY = 0.0f;
        float m_fLineLength = 0.0f, m_fLineWidth = 0.0f, m_fLayerHeight = 0.0f;
        std::int32_t m_bFull = 0;
    };

    CKariokiArrange() { ResetPlacement(); }
    void Serialize(CArchive& ar) override;

    void ResetPlacement();
    void SetArea(CGLElement* pOwner, CElementList* pLoadList, float fLength, float fWidth,
                 float fHeight, float fGapX, float fGapLayer, float fGapY, int nKind,
                 float fMarginX, float fMarginY, int bHeightLimit);
    // 1 when the load was placed (or took a placeholder's place), 0 when it was refused.
    int PlaceLoad(CGLElement* pLoad, float fHeight);
    // Puts the load on the station, in the placeholder's place when one is given.
    virtual void AddToArea(CGLElement* pLoad, CDummyBox* pPlaceholder);
    CState GetState() const { return m_State; }
    void SetState(const CState& state) { m_State = state; }
    void ResetToOrigin();
    bool IsTooHigh(CGLElement* pLoad);
    // Whether a probe (a placeholder that takes no room) fits, neither too high nor refused,
    // tried on a copy so that this arrangement stays as it is.
    bool WouldPlace(CGLElement* pProbe) const;

    float m_fGapX = 0.0f, m_fGapLayer = 0.0f, m_fGapY = 0.0f;
    CState m_State;
    float m_fLength = 0.0f, m_fWidth = 0.0f, m_fHeight = 0.0f;
    float m_fMarginX = 0.0f, m_fMarginY = 0.0f;
    std::int32_t m_nKind = 0;
    CGLElement* m_pOwner = nullptr;
    std::int32_t m_bHeightLimit = 0;
    std::int32_t m_bHasList = 0;
    CElementList* m_pLoadList = nullptr; // the station's
    std::int32_t m_nVersion = 1;

private:
    bool LinesAlongLength() const;
    float SignX() const { return m_nKind < 4 ? 1.0f : -1.0f; }
    float SignY() const { return m_nKind <= 1 || m_nKind >= 6 ? 1.0f : -1.0f; }
    void ResetCursor();
    void ResetFree();
    bool FitsAlong(float fLength, float fWidth) const;
    bool FitsAcross(float fLength, float fWidth) const;
    bool HasRoomForLine(float fLength, float fWidth) const;
    void AdvanceAlong(float fLength, float fWidth);
    void NextLine();
    void Place(CGLElement* pLoad, float fLength, float fWidth) const;
    void UpdateMaxima(float fLength, float fWidth, float fHeight);
    bool MatchReservation(CGLElement* pLoad);
    bool MatchOpenSlot(CGLElement* pLoad);
    void TakePlaceOf(CGLElement* pLoad, CDummyBox* pPlaceholder);
};

// Two integers: request-kind bits (or a done flag) and a count.
class CJobRequestTypeInfo : public CObject
{
    DECLARE_SERIAL(CJobRequestTypeInfo)
public:
    void Serialize(CArchive& ar) override;

    std::int32_t m_nVersion = 1;
    std::int32_t m_nMask = 0;
    std::int32_t m_nCount = 0;
};

// The request kinds a station has issued, by load name and by pairs of names.
class CKariokiJobRequestTable : public CObject
{
    DECLARE_SERIAL(CKariokiJobRequestTable)
public:
    CKariokiJobRequestTable() = default;
    ~CKariokiJobRequestTable() override { Clear(); }
    CKariokiJobRequestTable(const CKariokiJobRequestTable&) = delete;
    CKariokiJobRequestTable& operator=(const CKariokiJobRequestTable&) = delete;

    void Serialize(CArchive& ar) override;

    void AddJobRequestType(const std::string& strName, int nBits);
    int RemoveJobRequestType(const std::string& strName, int nBits);
    bool HasJobRequestType(const std::string& strName, int nBits) const;
    int RemoveName(const std::string& strName);
    int AddPairType(const std::string& strFirst, const std::string& strSecond, int nBits,
                    int nCount);
    bool HasPairType(const std::string& strFirst, const std::string& strSecond, int nBits) const;
    int RemovePair(const std::string& strFirst, const std::string& strSecond);
    int RemoveGroup(const std::string& strSecond);
    void Clear();
    // Raised by every change of the table: a holder that keeps answers of the table per load
    // knows when to ask again.
    std::uint64_t GetChangeCount() const { return m_nChanges; }

    CMapStringToOb m_TypeMap; // load name -> owned CJobRequestTypeInfo
    CMapStringToOb m_PairMap; // second name -> owned map of first name -> owned CJobRequestTypeInfo
    std::int32_t m_nVersion = 2;

private:
    std::uint64_t m_nChanges = 0;
};

// Per owner key (a pallet's bar code), the children that must come back: done flag and count.
class CKariokiOriconReturnTable : public CObject
{
    DECLARE_SERIAL(CKariokiOriconReturnTable)
public:
    CKariokiOriconReturnTable() = default;
    ~CKariokiOriconReturnTable() override { Clear(); }
    CKariokiOriconReturnTable(const CKariokiOriconReturnTable&) = delete;
    CKariokiOriconReturnTable& operator=(const CKariokiOriconReturnTable&) = delete;

    void Serialize(CArchive& ar) override;

    void AddReturn(const std::string& strOwner, const std::string& strChild, int nCount);
    void SubtractReturn(const std::string& strOwner, const std::string& strChild, int nCount);
    void RemoveOwner(const std::string& strOwner);
    int IsAllReturned(const std::string& strOwner) const;
    std::string FindOwnerKey(const std::string& strChild) const;
    void Clear();
    // Grows with every change of the table (not stored): an answer read at the same count still
    // holds.
    std::uint64_t GetChangeCount() const { return m_nChanges; }

    CMapStringToOb m_ReturnMap; // owner key -> owned map of child key -> owned CJobRequestTypeInfo
    std::int32_t m_nVersion = 1;

private:
    std::uint64_t m_nChanges = 0;
};

void RegisterKariokiRecordClasses(CRuntimeRegistry& reg);
