#pragma once

#include "elements/GLElement.h"

#include <string>

// A marker along a tray conveyor (its parent) where a side line puts loads onto the tray that
// stands there. It remembers the product text of the last load it passed.
class CGLInsertSectionForConveyer : public CGLElement
{
    DECLARE_SERIAL(CGLInsertSectionForConveyer)
public:
    CGLInsertSectionForConveyer();
    CGLInsertSectionForConveyer(float x, float z, float y, const std::string& strName, int nNumber,
                                CElementDocServices* pDocument);
    ~CGLInsertSectionForConveyer() override;

    void Serialize(CArchive& ar) override;
    void AddClassProperties(CPropertyList& list) override;
    int ResetForRun() override; // forgets the product text
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int IsConcreteClass() override { return 1; }
    void MoveBy(float dx, float dz, float dy) override;
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override;
    // Its access points are all one: the corner of the marker, local (L / 2, 0, W / 2).
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void GetBoxMin(float* pX, float* pZ, float* pY) override { GetLabelPosition(pX, pZ, pY); }
    void GetBoxMax(float* pX, float* pZ, float* pY) override { GetLabelPosition(pX, pZ, pY); }

    std::string GetLastProduct() const { return m_strLastProduct; }
    int GetInsertSectionVersion() const { return m_nInsertSectionVersion; }
    // A carton's product text, or the first product of a folding container; other loads leave
    // the text as it is.
    void RecordProduct(CGLElement* pLoad);

private:
    void InitializeSection();

    std::string m_strLastProduct;
    int m_nInsertSectionVersion = 1;
};
