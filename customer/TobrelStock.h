#pragma once

#include "elements/GLElement.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CCellPositionCalculator;
class CSimpleRackLocationArray;
class CTobrelMovableStock;

// The customer's stock: a block of cells described by its layout values, addressed through a
// rack location array and laid out by a cell-layout object. Inside a movable stock it shares
// the movable stock's layout object.
class CTobrelStock : public CGLElement
{
    DECLARE_SERIAL(CTobrelStock)
public:
    // The layout values, in record order.
    enum EValue : int
    {
        VALUE_1,
        VALUE_2,
        SIDE_DEPTH,
        SPAN_EXTRA,
        VALUE_5,
        VALUE_6, // always VALUE_2 / 4
        SIDE_COUNT,
        VALUE_8, // stored after the flags
        VALUE_COUNT
    };
    enum ECount : int
    {
        COUNT_1,
        COUNT_2,
        COUNT_3,
        CELL_COUNT, // always COUNT_2 x COUNT_1
        COUNT_COUNT
    };
    // No count is taken above this, so a damaged record cannot size a huge location array.
    static constexpr int kMaxCount = 1000;
    static constexpr int kMaxSides = 64;
    static constexpr std::int64_t kMaxCells = 1 << 20;

    CTobrelStock();
    CTobrelStock(float x, float fHeight, float y, const std::string& strName, int nId,
                 CElementDocServices* pDocument, CGLElement* pParent);
    ~CTobrelStock() override;
    CTobrelStock(const CTobrelStock&) = delete;
    CTobrelStock& operator=(const CTobrelStock&) = delete;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;

    virtual void ApplyValueRules();
    virtual void RebuildLocations();
    virtual void RebuildLayout();
    virtual void SetLayoutValue(EValue e, float f) { m_afValues[e] = f; }
    virtual float GetLayoutValue(EValue e) { return m_afValues[e]; }
    virtual void SetCount(ECount e, int n) { m_anCounts[e] = n; }
    virtual int GetCount(ECount e) { return m_anCounts[e]; }
    virtual void SetOptionA(int n) { m_nOptionA = n; }
    virtual int GetOptionA() { return m_nOptionA; }
    virtual void SetOptionB(int n) { m_nOptionB = n; }
    virtual int GetOptionB() { return m_nOptionB; }
    virtual void SetOptionC(int n) { m_nOptionC = n; }
    virtual int GetOptionC() { return m_nOptionC; }
    virtual CCellPositionCalculator* GetLayoutObject() { return m_pLayout; }
    virtual void SetMode(int n) { m_nMode = n == 1 || n == 2 ? n : 0; }
    virtual int GetMode() { return m_nMode; }
    virtual void ClearRunFlag() { m_bRunFlag = 0; }
    virtual void SetRunFlag() { m_bRunFlag = 1; }

    float GetSideCount() const { return m_afValues[SIDE_COUNT]; }
    float GetSideDepth() const { return m_afValues[SIDE_DEPTH]; }
    int GetRunFlag() const { return m_bRunFlag; }
    float GetLastValue() const { return m_fLastValue; }
    void SetLastValue(float f) { m_fLastValue = f; }
    int GetStoredWord() const { return m_nStoredWord; }
    void SetStoredWord(int n) { m_nStoredWord = n; }
    CSimpleRackLocationArray* GetLocations() const { return m_pLocations.get(); }
    bool SharesLayout() const { return m_pLayout != nullptr && !m_bOwnsLayout; }

protected:
    void InitializeStock();
    CTobrelMovableStock* MovableParent() const;

    std::vector<CObject*> m_FirstList; // owned, stored
    CTobrelMovableStock* m_pMovable = nullptr;
    std::unique_ptr<CSimpleRackLocationArray> m_pLocations;
    CCellPositionCalculator* m_pLayout = nullptr;
    bool m_bOwnsLayout = false;
    int m_nVersion = 11;
    std::array<float, VALUE_COUNT> m_afValues = {1.1f, 1.1f, 1.1f, 2.5f, 0.05f, 0.275f, 2.0f, 0.0f};
    std::array<int, COUNT_COUNT> m_anCounts = {3, 4, 3, 12};
    int m_nOptionA = 0, m_nOptionB = 0;
    int m_nStoredWord = 0;
    int m_bFlag1 = 1, m_bFlag2 = 1;
    int m_nOptionC = 0;
    int m_nMode = 0;
    int m_bFlag3 = 1;
    int m_bRunFlag = 1;
    float m_fLastValue = 0.0f;
};

// A row of customer stocks that it makes and places itself, one per one or two sides, so that
// the row moves as one element.
class CTobrelMovableStock : public CTobrelStock
{
    DECLARE_SERIAL(CTobrelMovableStock)
public:
    CTobrelMovableStock();
    ~CTobrelMovableStock() override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;

    virtual void BuildChildren(int bCreate);
    virtual void DeleteChildRecords();
    virtual void SetState(int n) { m_nState = n; }
    virtual void SetDoubleSided(int b) { m_bDoubleSided = b != 0 ? 1 : 0; }
    virtual int GetDoubleSided() { return m_bDoubleSided; }
    // The sides (rounded up) times the side depth, plus the extra.
    virtual float GetSpan();
    virtual int GetChildCount() { return m_nChildCount; }
    virtual int GetState() { return m_nState; }
    // The sides before the child; -1 for an element that is not a child.
    virtual int GetChildOffset(CGLElement* pChild);
    // The first child whose running side total reaches n, with the total before it in *pBefore.
    virtual CTobrelStock* FindChildAt(int n, int* pBefore);
    virtual void DeleteChildren();

    std::vector<CTobrelStock*> Children() const;
    // The stocks it made: the model does not list them, so a read would let them go.
    void GetUnlistedParts(std::vector<CGLElement*>& parts) const override;

private:
    void InitializeMovable();

    int m_bDoubleSided = 1;
    int m_nChildCount = 1;
    std::vector<CObject*> m_ChildRecords; // owned
    float m_afPair[2] = {};
    int m_nMovableVersion = 2;
    int m_nState = 0;
};
