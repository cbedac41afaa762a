#pragma once

#include "elements/GLElement.h"
#include "geometry/LocalMatrixCalculator.h"
#include "geometry/VisibilityGraph.h"

#include <vector>

// Rows of rack cells (bank, bay, level) served by forklifts from aisles: one load per cell. The
// rows stand as bank 1 | aisle | banks 2 and 3 back to back | aisle | banks 4 and 5 ... In the
// stock's frame X runs across the rows, Y along the bays (the element's z) and the height up.
// In the flow-rack form (Form 2) every cell holds an inclined flow-lane conveyor.
class CFelgramStock : public CGLElement
{
    DECLARE_SERIAL(CFelgramStock)
public:
    static constexpr int CLASS_VERSION = 6;
    static constexpr int FORM_FLOWRACK = 2;

    CFelgramStock() { CFelgramStock::InitializeElement(); }
    ~CFelgramStock() override;
    CFelgramStock(float x, float fHeight, float y, const std::string& strName, int nId,
                  CElementDocServices* pDocument);

    // ---- Element interface ----
    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    bool TakesSteps() override { return true; }
    int HasProfileDefaults() override { return 1; }
    void ExchangeProfileDefaults(int bWrite) override; // section "Shelf"
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void GetLabelPosition(float* pX, float* pZ, float* pY) override; // the centre point
    // A held element stands at its cell, as the stock draws it.
    bool GetHeldElementFrame(const CGLElement* pHeld, double* pMatrix) const override;
    int LocalToWorldFrom(CVect3f& point, CGLElement* pChild) override; // through the cell
    bool GetCellPosition(int nBank, int nBay, int nLevel, float* pX, float* pZ,
                         float* pY) const override;
    int FindFreeCell(int* pBank, int* pBay, int* pLevel) override;
    int GetObstacleCount() override { return 1; }
    void AddObstacles() override;
    void GetCreatedNames(std::vector<std::string>& names) override; // flow lanes of a new stock
    void OnParametersChanged() override;                            // rebuild
    // The frame follows the stock whenever it is placed, moved or turned.
    void SetPosition(float x, float z, float y) override;
    void SetPositionX(float f) override;
    void SetPositionZ(float f) override;
    void SetPositionY(float f) override;
    void SetRotation(float x, float z, float y) override;
    void SetRotationX(float f) override;
    void SetRotationZ(float f) override;
    void SetRotationY(float f) override;
    void MoveBy(float dx, float dz, float dy) override;
    void RotateBy(float rx, float rz, float ry) override;
    void RecaptureFrame() override { UpdateLocalMatrix(); }

    // ---- Cells ----
    int GetBankCount() const { return static_cast<int>(m_fBankCount); }
    int GetBayCount() const { return m_nBayCount; }
    int GetLevelCount() const { return m_nLevelCount; }
    int GetCellCount() const { return static_cast<int>(m_Cells.size()); }
    // -1 for a location outside the cells.
    int CellIndex(int nBank, int nBay, int nLevel) const;
    void DecodeCell(int nIndex, int* pBank, int* pBay, int* pLevel) const;
    CGLElement* GetCell(int nBank, int nBay, int nLevel) const;
    int GetFreeCellCursor() const { return m_nFreeCursor; }
    const std::vector<float>& GetLevelHeights() const { return m_LevelHeights; }
    const std::vector<float>& GetSpanLengths() const { return m_SpanLengths; }

    // ---- What the forklift uses ----
    // The model-frame point of the cell's centre at its level's height.
    void GetCellPoint(int nBank, int nBay, int nLevel, float* pX, float* pHeight, float* pY) const;
    // Where a truck at (x, y) enters the aisle of the bank to reach the bay.
    void GetAisleEntryPoint(float x, float y, int nBank, int nBay, float* pX, float* pY);
    // Where a truck at (x, y) leaves the aisle toward the destination (in, replaced by the
    // exit point).
    void GetAisleExitPoint(float x, float y, float* pDestX, float* pDestY, int nBay);
    // Appends the legs from (x, y) to the aisle point in front of the cell.
    void AddAislePath(float x, float y, int nBank, int nBay, CPoint2DList& points);
    // Stores the load at its own bank, bay and level; 0 when that cell holds a load.
    int StoreLoad(CGLElement* pLoad);
    // Removes and gives the load stored at the location; null when there is none.
    CGLElement* TakeLoad(int nBank, int nBay, int nLevel);
    CGLElement* GetFirstLoad() const { return m_WorkList.empty() ? nullptr : m_WorkList.front(); }

    // ---- Settings ----
    float GetRackCellLength() const { return m_fRackCellLength; }
    void SetRackCellLength(float f) { m_fRackCellLength = f; }
    float GetRackCellHeight() const { return m_fRackCellHeight; }
    void SetRackCellHeight(float f) { m_fRackCellHeight = f; }
    float GetRackCellWidth() const { return m_fRackCellWidth; }
    void SetRackCellWidth(float f) { m_fRackCellWidth = f; }
    float GetRackSeperation() const { return m_fRackSeperation; }
    void SetRackSeperation(float f) { m_fRackSeperation = f; }
    float GetRackBarDiameter() const { return m_fRackBarDiameter; }
    void SetRackBarDiameter(float f) { m_fRackBarDiameter = f; }
    float GetRack1stLevelHeight() const { return m_fRack1stLevelHeight; }
    void SetRack1stLevelHeight(float f) { m_fRack1stLevelHeight = f; }
    float GetBankCountValue() const { return m_fBankCount; }
    void SetBankCountValue(float f) { m_fBankCount = f; }
    int GetSpanCount() const { return m_nSpanCount; }
    void SetSpanCount(int n) { m_nSpanCount = n; }
    int GetSpanCellCount() const { return m_nSpanCellCount; }
    void SetSpanCellCount(int n) { m_nSpanCellCount = n; }
    int GetLevelCountValue() const { return m_nLevelCount; }
    void SetLevelCountValue(int n) { m_nLevelCount = n; }
    // Corrects the sizes, then rebuilds the cell array (from the held loads), spans and levels.
    void RebuildTables();
    // Drops the held flow lanes and builds the cells again; in the flow-rack form the lanes are
    // made again.
    void Rebuild();
    // The flow lanes of the flow-rack form, one in each cell, named "FLOWRACK" + its code.
    void GenerateFlowRacks();

    // The captured frame: from the position and rotations, never from a drawing.
    const CLocalMatrixCalculator& GetLocalFrameOfStock() const { return m_LocalMatrix; }

private:
    void SetDefaults();
    void CorrectSizes();
    void UpdateLocalMatrix();
    void PlaceInCell(CGLElement* pLoad);
    void DropHeld(CGLElement* pGone);
    float LevelHeightOf(int nLevel) const;
    // Where in the stock's frame a held element is drawn: its cell's centre (a flow lane raised
    // by a tenth of the cell width), turned about the height axis in even banks of a plain rack.
    void HeldPlace(const CGLElement* p, float* pX, float* pH, float* pY, bool* pTurned) const;
    float BankCentreX(int nBank) const;
    float AisleStartX(int nBank) const;
    float AisleEndY(float y) const;
    float RowLength() const { return static_cast<float>(m_nBayCount) * m_fRackCellLength; }
    float RackWidthAcross() const;
    void ToLocal(float x, float y, float* pX, float* pY) const;
    void ToModel(float x, float y, float* pX, float* pY) const;
    bool IsFlowRackForm() const { return m_nForm == FORM_FLOWRACK; }

    std::vector<CGLElement*> m_Cells;
    CLocalMatrixCalculator m_LocalMatrix;
    int m_nFreeCursor = 0;
    std::vector<CObject*> m_SpareObjects; // archived, owned; the stock itself adds none
    std::vector<float> m_LevelHeights;
    std::vector<float> m_SpanLengths;
    int m_nClassVersion = CLASS_VERSION;
    float m_fRackCellLength = 1.1f;
    float m_fRackCellHeight = 1.1f;
    float m_fRackCellWidth = 1.1f;
    float m_fRackSeperation = 2.2f;
    float m_fRackBarDiameter = 0.05f;
    float m_fRack1stLevelHeight = 0.275f;
    float m_fBankCount = 1.0f;
    int m_nSpanCount = 3;
    int m_nSpanCellCount = 4;
    int m_nLevelCount = 3;
    int m_nBayCount = 12;
    int m_nRebuiltForm = 0;
    int m_nRebuiltLevelCount = 3, m_nRebuiltSpanCount = 3, m_nRebuiltSpanCellCount = 4;
    int m_bRebuiltChanged = 0;
    float m_fRebuiltCellLength = 1.1f, m_fRebuiltCellHeight = 1.1f, m_fRebuiltCellWidth = 1.1f;
    float m_fCycleClock = 0.0f;
};
