#pragma once

#include "platform/Object.h"

#include <array>
#include <string>
#include <vector>

// One line of an initial-inventory data file: where a pallet stands, what it is and what it
// holds. Column k of a stock line goes to text field k. The records live only while the stock
// pallet manager holds them; they are never written to the model file, so they are known by
// class but not created by name.
class CGLStockPalletInfo : public CObject
{
    DECLARE_DYNAMIC(CGLStockPalletInfo)
public:
    enum : int
    {
        TEXT_FIELD_COUNT = 16,
    };

    CGLStockPalletInfo() { Reset(); }
    ~CGLStockPalletInfo() override = default;

    // SetField(i, item i) over the list in order.
    virtual void SetFromList(const std::vector<std::string>& fields);
    // 0 the location (normalized), 1 to 15 the text field; other indexes are ignored.
    virtual void SetField(int nIndex, const std::string& strText);
    // Removes at most three "-": AA-BB-CC-DD -> AABBCCDD, A-B-C-D-E -> ABCD-E.
    virtual std::string NormalizeLocation(const std::string& strText) const;

    void SetLocation(const std::string& strText) { m_aText[0] = NormalizeLocation(strText); }
    void Reset();

    // Two characters each of an 8-character location; empty for any other length.
    std::string GetAreaCode() const { return LocationPart(0); }
    std::string GetBankCode() const { return LocationPart(1); }
    std::string GetBayCode() const { return LocationPart(2); }
    std::string GetLevelCode() const { return LocationPart(3); }
    // Fields 3 to 8 joined without separator.
    std::string GetProductCode() const;

    std::string GetText(int nIndex) const
    {
        return nIndex >= 0 && nIndex < TEXT_FIELD_COUNT ? m_aText[static_cast<std::size_t>(nIndex)]
                                                        : std::string();
    }
    std::string GetLocation() const { return m_aText[0]; }
    std::string GetPalletID() const { return m_aText[1]; }
    std::string GetPalletKind() const { return m_aText[2]; }
    void SetPalletKind(const std::string& str) { m_aText[2] = str; }
    std::string GetQuantityText() const { return m_aText[9]; }
    std::string GetReorderPointText() const { return m_aText[13]; }
    std::string GetPresentQuantityText() const { return m_aText[14]; }
    std::string GetCapacityText() const { return m_aText[15]; }

    // Numbers of the location code (0 when the code is not 8 characters long).
    int GetBank() const;
    int GetBay() const;
    int GetLevel() const;

private:
    std::string LocationPart(int n) const;

    std::array<std::string, TEXT_FIELD_COUNT> m_aText;
};

// A crane line: the stock line's texts plus twelve numbers describing how the pallet is built
// from outer units, inner units and loose pieces (columns 9 to 20). Columns 21 and above carry
// the stock line's fields 9 to 15.
class CGLCranePalletInfo : public CGLStockPalletInfo
{
    DECLARE_DYNAMIC(CGLCranePalletInfo)
public:
    CGLCranePalletInfo() = default;

    void SetField(int nIndex, const std::string& strText) override;

    virtual float GetOuterLength() const { return m_fOuterLength; }
    virtual void SetOuterLength(float f) { m_fOuterLength = f; }
    virtual float GetOuterWidth() const { return m_fOuterWidth; }
    virtual void SetOuterWidth(float f) { m_fOuterWidth = f; }
    virtual float GetOuterHeight() const { return m_fOuterHeight; }
    virtual void SetOuterHeight(float f) { m_fOuterHeight = f; }
    virtual int GetPiecesPerOuter() const { return m_nPiecesPerOuter; }
    virtual void SetPiecesPerOuter(int n) { m_nPiecesPerOuter = n; }
    virtual int GetOuterKind() const { return m_nOuterKind; }
    virtual void SetOuterKind(int n) { m_nOuterKind = n; }
    virtual float GetInnerLength() const { return m_fInnerLength; }
    virtual void SetInnerLength(float f) { m_fInnerLength = f; }
    virtual float GetInnerWidth() const { return m_fInnerWidth; }
    virtual void SetInnerWidth(float f) { m_fInnerWidth = f; }
    virtual float GetInnerHeight() const { return m_fInnerHeight; }
    virtual void SetInnerHeight(float f) { m_fInnerHeight = f; }
    virtual int GetPiecesPerInner() const { return m_nPiecesPerInner; }
    virtual void SetPiecesPerInner(int n) { m_nPiecesPerInner = n; }
    virtual int GetInnerKind() const { return m_nInnerKind; }
    virtual void SetInnerKind(int n) { m_nInnerKind = n; }
    virtual int GetLooseKind() const { return m_nLooseKind; }
    virtual void SetLooseKind(int n) { m_nLooseKind = n; }
    virtual int GetOuterCount() const { return m_nOuterCount; }
    virtual void SetOuterCount(int n) { m_nOuterCount = n; }

private:
    float m_fOuterLength = 0.0f, m_fOuterWidth = 0.0f, m_fOuterHeight = 0.0f;
    int m_nPiecesPerOuter = 0, m_nOuterKind = 0;
    float m_fInnerLength = 0.0f, m_fInnerWidth = 0.0f, m_fInnerHeight = 0.0f;
    int m_nPiecesPerInner = 0, m_nInnerKind = 0, m_nLooseKind = 0, m_nOuterCount = 0;
};
