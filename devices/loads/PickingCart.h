#pragma once

#include "devices/loads/Oricon.h"

#include <string>

// The cart a picker pushes through a picking area: two shelves on which boxes, containers and
// pallets stand side by side in rows (the lower shelf in the work list, the upper one in the
// second list). Once a container stands on it, arriving cartons go into the container whose bar
// code is their destination.
class CGLPickingCart : public CGLOricon
{
    DECLARE_SERIAL(CGLPickingCart)
public:
    CGLPickingCart();
    CGLPickingCart(float x, float fHeight, float y, const std::string& strName, int nId,
                   CElementDocServices* pDocument, CGLElement* pParent);

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int ResetForRun() override;
    void Draw(CQoremuView* pView) const override;
    CGLPickingCart* Create() override;
    // Unlike the container, the cart refreshes its automatic colour and marks itself moved.
    int InitializeDeviceLink() override { return CGLPalletOfBara::InitializeDeviceLink(); }

    int AddBox(CGLElement* pLoad) override;
    // The first load of the lower, then the upper shelf with that bar code (the first load for
    // an empty code).
    CGLElement* FindContainerForDestination(const std::string& strDestination);
    int PlaceBox(CGLElement* pLoad);
    int PlaceContainer(CGLElement* pLoad);
    int PlaceOnLowerShelf(CGLElement* pLoad);
    int PlaceOnUpperShelf(CGLElement* pLoad);
    // The first load of the shelf with that bar code (the first for an empty code) leaves it;
    // pOut is the load last looked at.
    int TakeFromLowerShelf(CGLElement*& pOut, const std::string& strCode);
    int TakeFromUpperShelf(CGLElement*& pOut, const std::string& strCode);
    CGLElement* FindOnLowerShelf(const std::string& strCode);
    CGLElement* FindOnUpperShelf(const std::string& strCode);

    CGLElement* FindLoadByBarCode(const std::string& strCode) override;
    CGLElement* TakeLoadByBarCode(const std::string& strCode) override;
    int FindWorkByBarCode(CGLElement** ppOut, const std::string& strCode) override;
    CGLElement* FindLocationByBarCode(const std::string& strCode, int nWhich) override;
    CGLElement* FindWork(int nDepth, const std::string& strKey, int nRemove, int nKeyKind) override;
    int GetWorkCount() const override { return CGLElement::GetWorkCount(); }

    // The cart hands out no pieces: its cartons are sorted into its containers.
    int GetProductQuantity(const std::string&) override { return 0; }
    CGLElement* TakeCartonOfProduct(const std::string&, const std::string&, int,
                                    int& nTaken) override
    {
        nTaken = 0;
        return nullptr;
    }
    bool BreakDownProduct(const std::string&, int, int&, int&, int&, int&, int&) override
    {
        return false;
    }
    bool GetAvailableQuantity(const std::string&, int, int& nCount) override
    {
        nCount = 0;
        return false;
    }
    int UnloadAll() override { return 0; }

private:
    // One shelf's list and layout fields.
    struct CShelf
    {
        CElementList& list;
        float &rowRemain, &heightRemain, &widthRemain, &x, &base, &z, &layerHeight, &rowDepth;
    };
    CShelf Lower();
    CShelf Upper();
    int PlaceOnShelf(CShelf shelf, CGLElement* pLoad, bool bLayers);
    void PlaceAt(CShelf shelf, CGLElement* pLoad);
    int TakeFromShelf(CShelf shelf, CGLElement*& pOut, const std::string& strCode);
    void ResetEmptyShelves();
    void DrawShelf(CQoremuView* pView, const CElementList& list) const;

    float m_fUpperRowRemain = 1.0f;
    float m_fUpperHeightRemain = 1.0f;
    float m_fUpperWidthRemain = 1.0f;
    float m_fUpperX = 0.0f;
    float m_fUpperBase = 0.0f;
    float m_fUpperZ = 0.0f;
    float m_fUpperLayerHeight = 0.0f;
    float m_fUpperRowDepth = 0.0f;
};
