#pragma once

#include "devices/loads/TurnedFootprint.h"
#include "elements/BASEWork.h"

#include <string>
#include <vector>

// A number of pieces of one product, packed loose (BARA), in inner cases (INNER) or in outer
// cases (OUTER). Each pack unit keeps its own size, form, division, colour and piece count; the
// carton shows the entry of its current unit. Pallets, containers and carts merge, split and
// re-pack cartons through the operations below.
class CProductMaster;

class CGLBoxOfCarton : public CBASEWork
{
    DECLARE_SERIAL(CGLBoxOfCarton)
public:
    CGLBoxOfCarton();
    CGLBoxOfCarton(float x, float fHeight, float y, const std::string& strName,
                   const std::string& strBarCode, int nId, float fLength, float fBoxHeight,
                   float fWidth, float r, float g, float b, CGLElement* pParent);
    ~CGLBoxOfCarton() override;

    // Archive, life cycle and drawing
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int ResetForRun() override;
    void Draw(CQoremuView* pView) const override;
    void AddClassProperties(CPropertyList& list) override;
    int GetReleaseMark() override { return m_nReleaseMark; }
    void SetReleaseMark(int nMark) override { m_nReleaseMark = nMark; }
    // The footprint along and across the holder under RotationZ (the plain size when not turned
    // or when the carton keeps its own axes): a turned carton takes the room it covers.
    float GetLength() const override;
    float GetWidth() const override;

    // Pack units
    virtual int GetPackUnitIndex() { return m_nPackUnitIndex; }
    virtual void SetPackUnitIndex(int n) { m_nPackUnitIndex = n; }
    virtual std::string GetPackUnit() { return m_strPackUnit; }
    // Upper-cases the text; anything but "OUTER" and "INNER" stores "BARA". The carton then
    // shows the entry of that unit.
    virtual void SetPackUnit(const std::string& strUnit);
    // 0 BARA, 1 INNER, 2 OUTER: the unit text, size, form and division of that entry; any other
    // index changes nothing.
    virtual void SetPackUnitKind(int nIndex);
    virtual int GetPackUnitKind() { return m_nPackUnitIndex; }
    virtual int GetBaraPieces() { return m_aUnitPieces[0]; }
    virtual void SetBaraPieces(int n) { m_aUnitPieces[0] = n; }
    virtual int GetInnerPieces() { return m_aUnitPieces[1]; }
    virtual void SetInnerPieces(int n) { m_aUnitPieces[1] = n; }
    virtual int GetOuterPieces() { return m_aUnitPieces[2]; }
    virtual void SetOuterPieces(int n) { m_aUnitPieces[2] = n; }
    virtual int GetInnersPerOuter() { return m_nInnersPerOuter; }
    virtual void SetInnersPerOuter(int n) { m_nInnersPerOuter = n; }
    virtual void GetBaraSize(float& l, float& w, float& h) { GetUnitSize(0, l, w, h); }
    virtual void GetInnerSize(float& l, float& w, float& h) { GetUnitSize(1, l, w, h); }
    virtual void GetOuterSize(float& l, float& w, float& h) { GetUnitSize(2, l, w, h); }
    virtual void SetBaraSize(float l, float w, float h) { SetUnitSize(0, l, w, h); }
    virtual void SetInnerSize(float l, float w, float h) { SetUnitSize(1, l, w, h); }
    virtual void SetOuterSize(float l, float w, float h) { SetUnitSize(2, l, w, h); }
    // Form and division of one unit entry (0 BARA, 1 INNER, 2 OUTER).
    void SetUnitForm(int nUnit, int nForm, int nDivision);

    // Texts
    virtual std::string GetProductCode() { return m_strProductCode; }
    // The same code without a copy, for a conveyor that keeps its head load's code each arrival.
    const std::string& ProductCodeRef() const { return m_strProductCode; }
    virtual void SetProductCode(const std::string& str) { m_strProductCode = str; }
    virtual std::string GetKeyText() { return m_strProductExt; }
    virtual void SetKeyText(const std::string& str) { m_strProductExt = str; }
    virtual std::string GetSubCode() { return m_strSubCode; }
    virtual void SetSubCode(const std::string& str) { m_strSubCode = str; }
    using CBASEWork::SetAttributeText;
    virtual std::string GetAttributeText(int n);
    virtual void SetAttributeText(int n, const std::string& str);
    virtual std::string GetRecordID() { return m_strRecordID; }
    virtual void SetRecordID(const std::string& str) { m_strRecordID = str; }
    virtual std::string GetPackKubun() { return m_strPackKubun; }
    virtual void SetPackKubun(const std::string& str) { m_strPackKubun = str; }
    virtual std::string GetHandlingCode() { return m_strHandlingCode; }
    virtual void SetHandlingCode(const std::string& str) { m_strHandlingCode = str; }
    virtual std::string GetLocationCode() { return m_strLocationCode; }
    // Stores the code and sets Bank, Bay and Level from it.
    virtual void SetLocationCode(const std::string& str);
    virtual std::string GetKubun(int nType);
    virtual void SetKubun(int nType, const std::string& str);
    // The code texts by kind that devices read and write on any load are the carton's Kubun.
    std::string GetTextByKind(int nKind) override { return GetKubun(nKind); }
    void SetTextByKind(int nKind, const std::string& str) override { SetKubun(nKind, str); }
    virtual void GetSourceNumber(int& n) { n = m_nSourceNumber; }
    virtual void SetSourceNumber(int n) { m_nSourceNumber = n; }
    virtual int GetSpareValue() { return m_nSpareValue; }
    virtual void SetSpareValue(int n) { m_nSpareValue = n; }
    virtual int GetDivision() { return m_nDivision; }
    virtual void SetDivision(int n); // 3..24

    // Quantities (-1 is an unlimited carton)
    virtual int GetQuantity() { return m_nQuantity; }
    virtual void SetQuantity(int n) { m_nQuantity = n; }
    virtual void AddQuantity(int n) { m_nQuantity += n; }
    virtual int GetPieceCount() { return m_nQuantity; }
    int CountPieces() override { return m_nQuantity; } // the carton's pieces count as a load's
    // Pieces of the product held: an empty product code matches any carton, an empty extension
    // any extension.
    virtual int CountProduct(const std::string& strProduct, const std::string& strExt);
    int CountItems(const std::string& strProduct, const std::string& strExt) override
    {
        return CountProduct(strProduct, strExt);
    }
    // Takes up to n pieces of exactly this product (the extension may be empty); answers what
    // was taken. An unlimited carton gives n and stays unlimited.
    virtual int TakeProductQuantity(const std::string& strProduct, const std::string& strExt,
                                    int n);
    virtual int CountInnerPacks() { return m_strPackUnit == "INNER" ? 1 : 0; }
    virtual int CountPackPieces(int bAll);
    // What the carton fills of a pallet's capacity: its own size in the document's alternate
    // mode, else the product master's volume of one unit of its pack unit times its pieces (0
    // without a master).
    float GetContentVolume() override;
    // The product's key ("code:extension" for kind 0, the code for kind 1, empty otherwise) and
    // the product master's text of it, each once; nothing when the master does not know it.
    void FillDataMaps(CTextCountMap& keys, CTextCountMap& texts, int nKind) override;
    virtual bool IsEmpty();
    bool IsSameCarton(CGLElement* pOther);

    // Copies the load attributes and every carton entry onto the target; the target shows the
    // copied pack unit.
    virtual void CopyCarton(CGLBoxOfCarton* pTarget);
    // n pieces as a carton of their own: the carton itself when n covers the quantity, none for
    // n of 0 or less, else a new carton of the document.
    virtual CGLElement* SplitOff(int n);
    // Up to n pieces of the product as a new carton the product master makes (null when the
    // carton does not hold the product or the master does not know it).
    CGLElement* SplitOffCarton(const std::string& strProduct, const std::string& strExt,
                               int nUnitIndex, int n, int& nTaken) override;
    void SetPickedCount(int nCount) override { SetQuantity(nCount); }
    // Where the carton's mesh sits: offset x, y, z, rotation x, y, z and scale x, y, z (in
    // thousandths); a mesh read afterwards takes it.
    void SetMeshPlacement(const float aPlacement[9]);
    // Takes each pack level's size, piece count, form, division and colour (BARA in Color1, INNER
    // in Color2, OUTER in Color3) from the product, and the mesh of the level it shows when the
    // product names an existing file.
    void ApplyProductMaster(const CProductMaster& product);
    // Gives the target a copy of this carton's own drawing with its size and placement.
    void CopyOwnDrawing(CGLBoxOfCarton& target) const;
    // New cartons of the document holding this carton's pieces in units of the given pack unit
    // ("bara", "inner" or "outer"), appended to the list. The carton itself is not changed.
    void RepackByUnit(const std::string& strUnit, std::vector<CGLElement*>& out);
    // The new carton of a copy in place: size, Color1 and pack-unit table of this carton, a name
    // of the document, no holder.
    CGLBoxOfCarton* Create() override;

    bool CollectStockRecords(std::vector<std::vector<std::string>>& rows) override;
    virtual void CollectRoutes(std::vector<std::string>& routes);
    // Asked for its route texts by what carries it, a carton answers as CollectRoutes does.
    void CollectTexts(std::vector<std::string>& texts) override { CollectRoutes(texts); }

    // The sum of the quantities of the cartons in the list; other loads are skipped.
    static int SumCartonQuantities(const std::vector<CGLElement*>& list);

private:
    void GetUnitSize(int nUnit, float& l, float& w, float& h);
    void SetUnitSize(int nUnit, float l, float w, float h);
    void DrawPackForm() const;
    void SerializeUnitForms(CArchive& ar, int v);
    void ReadOldDrawing(CArchive& ar, int v);

    std::string m_strProductExt, m_strSubCode;
    std::string m_aAttributeTexts[3];
    std::string m_strKubun1, m_strKubun3;
    int m_nReserved = 0;
    static constexpr int kDefaultDivision = 6; // facets of the cylinder forms
    int m_nDivision = kDefaultDivision;
    std::string m_strRecordID, m_strPackKubun;
    std::string m_strProductCode = "none";
    std::string m_strPackUnit = "BARA";
    int m_nPackUnitIndex = 0;
    int m_nQuantity = 0;
    int m_nInnersPerOuter = 0;
    int m_nSourceNumber = 0;
    float m_aUnitSize[3][3] = {}; // BARA, INNER, OUTER: length, width, height
    int m_aUnitPieces[3] = {};
    int m_aUnitForm[3] = {};
    int m_aUnitDivision[3] = {};
    std::string m_strLocationCode, m_strHandlingCode;
    int m_nSpareValue = 0;
    int m_nReleaseMark = 0;
    CTurnedFootprint m_Footprint;
};

// The carton a holder splits off for a product: a new carton from the document's product master
// with the extension, the holder's load texts, the pieces (n, or what the holder has when that is
// less; nAvailable -1 is unlimited) and the pack unit index, added to the document. Null, and
// nothing taken, when the holder has none of the product or the master does not know it; the
// caller then takes nTaken pieces off the holder.
CGLBoxOfCarton* MakeSplitCarton(CBASEWork* pHolder, const std::string& strProduct,
                                const std::string& strExt, int nUnitIndex, int nAvailable, int n,
                                int& nTaken);
