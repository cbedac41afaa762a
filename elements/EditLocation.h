#pragma once

#include "elements/PrimitiveSolids.h"
#include "geometry/LocalMatrixCalculator.h"

#include <string>

// What a stacker crane that shows its rack locations as edit boxes is told when a box's edit
// flags change. Device classes implement it; the boxes know their crane only through it.
class CEditLocationCrane
{
public:
    virtual ~CEditLocationCrane() = default;
    virtual void SetLocationEditFlags(int nBank, int nBay, int nLevel, int nFlags) = 0;
};

// What the owner of input and output arrows (a carrousel, a palletizing or depalletizing
// station, a multi-function section conveyor) answers for them.
class CEditArrowOwner
{
public:
    enum : int
    {
        ARROW_OWNER_CARROUSEL = 0,  // its arrows show the carrousel menu and take no loads
        ARROW_OWNER_LOAD_TAKER = 1, // takes the loads handed to its arrows and answers for room
        ARROW_OWNER_OTHER = 2,
    };
    virtual ~CEditArrowOwner() = default;
    virtual int GetArrowOwnerKind() const = 0;
    virtual int AcceptArrowLoad(CGLElement* pArrow, CGLElement* pLoad) = 0;
    virtual float GetArrowRoom(CGLElement* pArrow, CGLElement* pFrom, CGLElement* pLoad) = 0;
    // GetArrowRoom without a load and without changing anything (CGLElement::PeekFreeRoom).
    virtual float PeekArrowRoom(const CGLElement* pArrow, const CGLElement* pFrom) const = 0;
};

// A block standing for one rack location of its crane (bank, bay, level); bit 0 of its edit
// flags marks the location, drawn in the second colour.
class CGLEditLocationBox : public CGLCube
{
    DECLARE_SERIAL(CGLEditLocationBox)
public:
    CGLEditLocationBox() { SetColor2(0.4f, 0.1f, 0.1f); }
    CGLEditLocationBox(float x, float fHeight, float y, const std::string& strName,
                       const std::string& strBarCode, int nId, float fLength, float fBoxHeight,
                       float fWidth, float r, float g, float b, CGLElement* pParent,
                       CElementDocServices* pDocument);

    void Serialize(CArchive& ar) override;
    void Draw(CQoremuView* pView) const override;
    bool RecordsWorldPosition() const override { return false; } // drawn by its own Draw
    void ShowContextMenu() override;

    // Non-zero clears the mark, zero sets it; a crane parent is told the new flags.
    void SetEditFlag(int bFlag);
    int GetEditFlags() const { return m_nEditFlags; }
    void SetEditFlags(int nFlags) { m_nEditFlags = nFlags; }

private:
    int m_nEditFlags = 0;
};

// An arrow at a device's input or output: loads handed to it and room queries go to its owner;
// it moves only along its owner.
class CGLEditLocationArrow : public CGLEditLocationBox
{
    DECLARE_SERIAL(CGLEditLocationArrow)
public:
    CGLEditLocationArrow() { CGLEditLocationArrow::InitializeElement(); }
    CGLEditLocationArrow(float x, float fHeight, float y, const std::string& strName, int nId,
                         CElementDocServices* pDocument, CGLElement* pParent);

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void GetStandardProperties(CPropertyList& list) override;
    // A linked arrow brings the active model view forward; others do nothing.
    void OnDoubleClick() override;
    void ShowContextMenu() override;
    int AddBox(CGLElement* pLoad) override;
    void MoveBy(float dx, float dz, float dy) override;
    void Draw(CQoremuView* pView) const override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;

    // Non-zero: the output arrow, red, flag 1; zero: the input arrow, blue, flag 0.
    void SetInOut(int bOut);
    int GetArrowKind() const { return m_nArrowKind; }
    int IsArrowEnabled() const { return m_bArrowEnabled; }
    void SetArrowLink(int nLink) { m_nArrowLink = nLink; }
    void SetArrowEnabled(int bEnabled) { m_bArrowEnabled = bEnabled ? 1 : 0; }
    void SetArrowKind(int nKind) { m_nArrowKind = nKind; }

private:
    CEditArrowOwner* GetOwner() const;

    std::string m_strArrowText;
    int m_nArrowLink = 0;
    int m_nArrowVersion = 5;
    int m_nArrowValue1 = 0;
    float m_fArrowValue2 = 0.0f; // the height at initialisation
    int m_bArrowEnabled = 1;
    int m_nArrowValue3 = 0, m_nArrowValue4 = 0;
    CLocalMatrixCalculator m_LocalMatrix;
    int m_nArrowKind = 0; // the arrow's context menu: 0, 1 (carrousel) or 2
};

void RegisterEditLocationClasses(CRuntimeRegistry& reg);
