#pragma once

#include "devices/conveyors/GLConveyer.h"
#include "geometry/LocalMatrixCalculator.h"

#include <string>
#include <vector>

class CGLInsertSectionForConveyer;

// One tray of a tray conveyor's chain, owned by its conveyor (its parent device). It carries at
// most one load, held as its first held object; the load's parent device is the tray. Its
// PositionX is its rear edge, measured from the conveyor's entry end.
class CGLConveyerBlock : public CGLElement
{
    DECLARE_SERIAL(CGLConveyerBlock)
public:
    CGLConveyerBlock();

    void Serialize(CArchive& ar) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    void ApplyColor() const override;
    // Refuses while it carries a load; otherwise keeps it and becomes its parent device.
    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) const override;
    // Drops its load whichever element is named; clears that element's parent when it is this.
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // Its load's point through the tray's own place, then on along its conveyor's chain.
    int LocalToWorldFrom(CVect3f& point, CGLElement* pChild) override;
    // Where it is drawn on its conveyor (its own place is measured from the entry end).
    void GetPlacedPosition(float* pX, float* pZ, float* pY) override;

    CGLElement* GetLoad() const { return m_pHeldObject1; }
};

// A conveyor that carries its loads on an endless chain of flat trays moving together at Speed.
// A load is put onto the empty tray standing at the feeding point: the entry end for an
// ordinary feeder, or one of the insert sections along the conveyor. At the exit end the tray's
// load goes to the next element; while that has no room the whole chain stands.
class CGLConveyer2 : public CGLConveyer
{
    DECLARE_SERIAL(CGLConveyer2)
public:
    CGLConveyer2();
    CGLConveyer2(float x, float z, float y, const std::string& strName, int nNumber,
                 CElementDocServices* pDocument);
    ~CGLConveyer2() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void SetDocument(CElementDocServices* pDocument) override; // and every tray's
    void SetTranslucency(int bOn, float fAlpha) override;
    void SetAlphaValue(float fValue) override;
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    int FindChildPlace(CGLElement* pChild, int* pKind, int* pIndex) override;
    void AddClassProperties(CPropertyList& list) override;
    void ShowContextMenu() override;                                    // menu 433, submenu 5
    int GetPropertyPageTexts(std::vector<std::string>& texts) override; // the same submenu's
    // Parameter 9 is the tray length, bounded by the conveyor's length; 1 to 3 its size.
    float GetDimensionOffset(int nKind, int bUpper) override;
    float GetDimensionOffset2(int bWrite, int nKind, float fValue) override;
    // Its loads ride on trays, not on a belt of its own.
    int IsConveyorElement() override { return 0; }
    void GetStandardProperties(CPropertyList& list) override;
    void DeleteHeldObjects() override;
    int ResetForRun() override;
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    // A tray's point lies where the tray is drawn: in the chain's frame, which starts half a
    // tray from the entry end on the carrying surface.
    int LocalToWorldFrom(CVect3f& point, CGLElement* pChild) override;
    // The chain runs straight from end to end: the input and output points and the input turn
    // point stay at the ends and the origin whatever side forms are chosen.
    void UpdateEndPoints(CQoremuView* pView) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void GetUnlistedParts(std::vector<CGLElement*>& parts) const override
    {
        parts.insert(parts.end(), m_TrayList.begin(), m_TrayList.end());
    }
    void UpdateLoads() override;
    // Builds the trays (when there are none) and the insert sections, named by the document.
    void GetCreatedNames(std::vector<std::string>& names) override;
    // After the type defaults or a device-parameter file were read: the trays take the Width and
    // the chain is laid out again for the Length.
    void OnParametersChanged() override;
    void ExchangeProfileDefaults(int bWrite) override; // section "Conveyer2"
    void WriteProfile(const std::string& strSection, const std::string& strFile) override;
    void ReadProfile(const std::string& strSection, const std::string& strFile) override;
    // The conveyor, then in its own pass the insert sections and the trays, whatever its form:
    // the chain runs under every form.
    void Draw(CQoremuView* pView) const override;

    float GetTrayLength() { return m_fTrayLength; }
    void SetTrayLength(float f) { m_fTrayLength = f; } // the chain is rebuilt by the defaults
    // Puts the load onto the entry tray found by the last room query; pAsker is the insert
    // section that offers it, or null. False without an entry tray or when the tray refuses.
    int PlaceLoadOnEntryTray(CGLElement* pAsker, CGLElement* pLoad);
    // Sorts the trays, brings their number to the length's and lays them evenly from -tray
    // length, each resized to the tray sizes.
    void RebuildTrays();
    // Whether the tray waiting at the exit may move on.
    bool CanReleaseWaitingTray();
    // Offers the tray's load to the next element; false when the room there is too short.
    bool HandOverTrayLoad(CGLElement* pTray);

    // ⌈Length / tray length⌉ + 1.
    int GetTrayCountForLength() const;
    float GetChainLength() const { return static_cast<float>(m_TrayList.size()) * m_fTrayLength; }
    const std::vector<CGLConveyerBlock*>& GetTrays() const { return m_TrayList; }
    const std::vector<CGLInsertSectionForConveyer*>& GetInsertSections() const
    {
        return m_InsertSectionList;
    }
    CGLConveyerBlock* GetWaitingTray() const { return m_pWaitingTray; }
    CGLConveyerBlock* GetEntryTray() const { return m_pEntryTray; }

private:
    // The room at the entry pFrom feeds: the free tray there (pEntry), none while a tray waits.
    float EntryRoom(const CGLElement* pFrom, CGLConveyerBlock*& pEntry) const;
    void InitializeConveyer2();
    CGLConveyerBlock* NewTray();
    void DeleteTrays();

    CGLConveyerBlock* m_pEntryTray = nullptr; // not stored
    int m_nConveyer2Version = 6;
    std::vector<CGLConveyerBlock*> m_TrayList; // owned, ascending PositionX after a rebuild
    std::vector<CGLInsertSectionForConveyer*> m_InsertSectionList; // elements of the document
    float m_fTrayLength = 0.8f;
    float m_fTrayThickness = 0.001f;
    float m_fTrayWidth = 0.4f;
    float m_fTrayColorR = 0.4f;
    float m_fTrayColorB = 0.9f;
    float m_fTrayColorG = 0.4f;
    CGLConveyerBlock* m_pWaitingTray = nullptr;
    CLocalMatrixCalculator m_EndPointMatrices;
};
