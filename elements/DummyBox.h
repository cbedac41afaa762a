#pragma once

#include "elements/GLElement.h"

#include <cstdint>
#include <string>

// Stands for a number of boxes held by another device (a pallet, a placement store): counted,
// drawn inside its parent, never moved one by one.
class CDummyBox : public CGLElement
{
    DECLARE_SERIAL(CDummyBox)
public:
    CDummyBox() { CDummyBox::InitializeElement(); }
    ~CDummyBox() override { delete m_pTakenSlot; }

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    bool IsDummy() override { return true; }
    // Drawn inside its parent: form 1 a base plate under a slightly smaller box, else one box.
    void Draw(CQoremuView* pView) const override;

    int GetCount() const { return m_nCount; }
    void SetCount(int nCount) { m_nCount = nCount; }
    void SetCount2(int nCount) { m_nCount2 = nCount; }
    int GetCount2() const { return m_nCount2; }
    void SetKind(int nKind) { m_nKind2 = nKind; }
    int GetKind() const { return m_nKind2; }
    void SetExtra(int nExtra) { m_nExtra = nExtra; }
    // The open slot of a placement station that this placeholder took over; it holds the slot
    // (and deletes it with itself) until the station takes it back.
    void SetTakenSlot(CDummyBox* pSlot)
    {
        if (pSlot != m_pTakenSlot)
            delete m_pTakenSlot;
        m_pTakenSlot = pSlot;
    }
    CDummyBox* GetTakenSlot() const { return m_pTakenSlot; }

    int m_nVersion = 2;
    int m_nCount = 0;
    int m_nCount2 = 0;
    int m_nKind2 = 0;                  // kind of the boxes (the element base has its own m_nKind)
    int m_nExtra = 0;                  // not stored
    CDummyBox* m_pTakenSlot = nullptr; // not stored
};

// A shape kept without a full element: position, rotation, size, colour, visibility and name.
// Customer-specific placeholders derive from it and draw it.
class CGLDummyElement : public CObject
{
    DECLARE_SERIAL(CGLDummyElement)
public:
    CGLDummyElement() { CGLDummyElement::Initialize(); }

    void Serialize(CArchive& ar) override;
    virtual void Initialize();
    virtual void Draw(int, int, int) const {}
    virtual void SetPositionX(float f) { m_fPosition[0] = f; }
    virtual void SetPositionZ(float f) { m_fPosition[1] = f; }
    virtual void SetPositionY(float f) { m_fPosition[2] = f; }
    virtual void SetRotationX(float f) { m_fRotation[0] = f; }
    virtual void SetRotationZ(float f) { m_fRotation[1] = f; }
    virtual void SetRotationY(float f) { m_fRotation[2] = f; }
    virtual void SetName(const std::string& str) { m_strName = str; }
    virtual void SetText15(const std::string& str) { m_strText2 = str; }
    virtual void SetText16(const std::string& str) { m_strText3 = str; }
    virtual void SetLength(float f) { m_fLength = f; }
    virtual void SetHeight(float f) { m_fHeight = f; }
    virtual void SetWidth(float f) { m_fWidth = f; }
    virtual void SetColor(float r, float g, float b)
    {
        m_fColor[0] = r;
        m_fColor[1] = g;
        m_fColor[2] = b;
    }
    virtual void SetVisible(int bVisible) { m_bVisible = bVisible; }
    virtual int GetVisible() const { return m_bVisible; }
    virtual std::string GetText14() const { return m_strName; }
    virtual std::string GetText15() const { return m_strText2; }
    virtual std::string GetText16() const { return m_strText3; }
    virtual float GetWidth() const { return m_fWidth; }
    virtual float GetHeight() const { return m_fHeight; }
    virtual float GetLength() const { return m_fLength; }
    virtual void GetColor(float* pRGB) const;
    virtual void GetPosition(float* pXZY) const;
    virtual void GetRotation(float* pXZY) const;
    // Size, colour, position and rotation go to the other placeholder; its name, texts and
    // visibility stay.
    virtual void CopyTo(CGLDummyElement* pOther) const;
    virtual int Spare() { return 0; }

    float m_fPosition[3] = {0.0f, 0.0f, 0.0f};                 // X, height, Y (m)
    float m_fRotation[3] = {0.0f, 0.0f, 0.0f};                 // degrees about X, height, Y
    float m_fLength = 1.0f, m_fWidth = 1.0f, m_fHeight = 1.0f; // m
    float m_fColor[3] = {1.0f, 1.0f, 0.0f};
    int m_bVisible = 1;
    std::string m_strName = "UNKNOWN";
    std::string m_strText2, m_strText3; // not stored
    int m_nVersion = 1;
};
