#include "devices/storage/GLStockPalletManager.h"

#include "devices/cranes/GLCrane.h"
#include "devices/storage/GLRack.h"
#include "devices/storage/GLStock.h"
#include "elements/LinkInfo.h"
#include "elements/NamedConnections.h"

#include "platform/Safeguards.h"

// Calls f on each element linked under "ControlConnect1", in link order, until f answers true.
template <typename F> void CGLStockPalletManager::ForEachTarget(F&& f)
{
    const std::string& strLink = ControlConnectName(1);
    for (const CLinkInfo* pLink : m_ConnectionList)
        if (pLink != nullptr && pLink->m_pElement != nullptr && pLink->m_strName == strLink &&
            f(pLink->m_pElement))
            return;
}

CGLElement* CGLStockPalletManager::FindStorageWithCell(const std::string& strArea, int nBank,
                                                       int nBay, int nLevel)
{
    CGLElement* pFound = nullptr;
    ForEachTarget(
        [&](CGLElement* p)
        {
            if (p->GetJobArea() != strArea || !p->IsValidCell(nBank, nBay, nLevel))
                return false;
            pFound = p;
            return true;
        });
    return pFound;
}

CGLStock* CGLStockPalletManager::FindStockWithEmptyCell(std::string& strArea, int& nBank, int& nBay,
                                                        int& nLevel, int nMode)
{
    CGLStock* pFound = nullptr;
    ForEachTarget(
        [&](CGLElement* p)
        {
            auto* pStock = dynamic_cast<CGLStock*>(p);
            if (pStock == nullptr || (!strArea.empty() && pStock->GetJobArea() != strArea))
                return false;
            int nFoundBank = nBank, nFoundBay = nBay, nFoundLevel = nLevel;
            if (!pStock->FindEmptyCellInRacks(&nFoundBank, &nFoundBay, &nFoundLevel, nMode))
                return false;
            nBank = nFoundBank;
            nBay = nFoundBay;
            nLevel = nFoundLevel;
            if (strArea.empty())
                strArea = pStock->GetJobArea();
            pFound = pStock;
            return true;
        });
    return pFound;
}

bool CGLStockPalletManager::CancelStockReservation(const std::string& strArea, int nBank, int nBay,
                                                   int nLevel)
{
    bool bReleased = false;
    ForEachTarget(
        [&](CGLElement* p)
        {
            auto* pStock = dynamic_cast<CGLStock*>(p);
            bReleased = pStock != nullptr && pStock->GetJobArea() == strArea &&
                        pStock->ReleaseReservationAt(nBank, nBay, nLevel);
            return bReleased;
        });
    return bReleased;
}

bool CGLStockPalletManager::FindProductLocation(const std::string& strProduct,
                                                const std::string& strExtension, int nCount,
                                                std::string& strLocation)
{
    bool bFound = false;
    strLocation.clear();
    ForEachTarget(
        [&](CGLElement* p)
        {
            auto* pStock = dynamic_cast<CGLStock*>(p);
            if (pStock == nullptr)
                return false;
            // Racks only: a group child answers nothing.
            for (CGLElement* pChild : pStock->GetWorkList())
                if (auto* pRack = dynamic_cast<CGLRack*>(pChild);
                    pRack != nullptr &&
                    pRack->GetLocationName(strProduct, strExtension, nCount, strLocation))
                    return bFound = true;
            return false;
        });
    return bFound;
}

bool CGLStockPalletManager::CollectInventoryRows(std::vector<std::vector<std::string>>& rows)
{
    const std::size_t nBefore = rows.size();
    ForEachTarget(
        [&](CGLElement* p)
        {
            if (auto* pStock = dynamic_cast<CGLStock*>(p))
                pStock->CollectLoadRecords(rows);
            else if (auto* pRack = dynamic_cast<CGLRack*>(p))
                pRack->CollectLoadRecords(rows);
            else if (auto* pCrane = dynamic_cast<CGLCrane*>(p))
                pCrane->CollectLoadRecords(rows);
            return false;
        });
    return rows.size() > nBefore;
}

void CGLStockPalletManager::ApplyInitializeSection(const COrderSection& /*section*/)
{
    // Least declaration: placing the initial stock comes with the initial inventory.
}
