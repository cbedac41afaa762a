#pragma once

#include "devices/cranes/GLGyrdCrane.h"

#include <vector>

class CGLIOSection2;
class CGLReserver;

// A tier crane of the tiered storage system: the storage-system crane with its own geometry and
// motion defaults and a sliding platform; its IO sections (of the tiered class only) stand in one
// column at the end of rack side 1, and its rack sections along the aisle come from the system.
class CGLPlonCrane : public CGLGyrdCrane
{
    DECLARE_SERIAL(CGLPlonCrane)
public:
    CGLPlonCrane();
    CGLPlonCrane(float x, float z, float y, const std::string& strName, int nNumber,
                 CElementDocServices* pDocument, CGLElement* pParent);

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    int AttachIOSection(CGLElement* pSection) override;
    float GetIOSectionDestination(const CMessage& message, int nPlace) const override;
    // The system sets the rack sections along the aisle: the crane's own rule does nothing.
    void RebuildBaySections() override {}
    // The racks without their frames, which the system draws; the pallets of a side show while
    // its rack and PalletVisible are on. Reads the model only.
    void DrawRacks(CQoremuView* pView, int bBody, int bLoads, bool bAll) const override;
    void ShowContextMenu() override; // adding input and output sections

    void PlaceIOSection(CGLIOSection2* pSection, int nRackSide, int nIndex);
    void CopySettingsFrom(const CGLPlonCrane& source);
    void BuildBaySections(int nSections, int nBaysEach);
    void CopyBaySections(const std::vector<float>& sections);
    int GetSectionCellCount() const { return m_nSectionCellCount; }
    void SetSectionCellCount(int n) { m_nSectionCellCount = n; }

private:
    void SetPlonDefaults();

    int m_nPlonVersion = 1;
    int m_nSectionCellCount = 3;
};

// One automated storage system of tiers: a stack of tier cranes, bottom first in the work list,
// each standing on the one below; a reserver beside the stack can be linked to every tier.
class CGLPlonSystem : public CGLElement
{
    DECLARE_SERIAL(CGLPlonSystem)
public:
    CGLPlonSystem();
    ~CGLPlonSystem() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override;
    void OnElementDeleted(CGLElement* pGone) override;
    // A tier given back by the undo takes its place in the stack again, the tiers above it back
    // on top of it.
    int InsertChildAt(CGLElement* pChild, int nKind, int nIndex) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // The rack frames of every tier at its height, then every tier crane; reads only.
    void Draw(CQoremuView* pView) const override;
    void ShowContextMenu() override; // adding a tier, connecting a reserver

    // The new system's own set-up, after it is placed or made by class name: its three first
    // tiers, bottom to top (a system that has tiers makes none).
    void GetCreatedNames(std::vector<std::string>& names) override;
    void OnPlaced();
    // Puts a new crane on top of the stack (the first decides the rack layout).
    bool AddCrane(CGLPlonCrane* pCrane);
    // A new tier crane from the document, put on top; null when refused.
    CGLPlonCrane* CreateTier();
    bool PruneUnconnectedSections(int nIndex);
    bool ConnectReserver(CGLReserver* pReserver);
    CGLIOSection2* CreateReserverSection(CGLReserver* pReserver, int nSelector);
    // The reserver-connection command: at most one reserver per use; null when none was made.
    CGLReserver* ConnectNewReserver();

    int GetTierCount() const { return static_cast<int>(m_WorkList.size()); }
    CGLPlonCrane* GetTier(int i) const;

private:
    CGLIOSection2* NewSection(const char* pszClass, int nMode);
    void CloseUpStack();

    int m_nPlonSystemVersion = 1;
    int m_nBaySectionCount = 7;
    int m_nBaysPerSection = 5;
};

// Adding a tier (33865), connecting a reserver (33755), adding a section (33332, 33590).
void RegisterStorageSystemCommands();
