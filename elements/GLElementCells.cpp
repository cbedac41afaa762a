// Storage cells of the element base: cell look-ups, cell positions and sizes, storing pallets
// and loads at a cell.
#include "elements/GLElement.h"

#include "platform/Safeguards.h"

CGLElement* CGLElement::FindCellObject(const std::string& /*strName*/, int /*nBank*/, int /*nBay*/,
                                       int /*nLevel*/, int /*nMask*/)
{
    return nullptr;
}

bool CGLElement::GetCellPosition(int /*nBank*/, int /*nBay*/, int /*nLevel*/, float* /*pX*/,
                                 float* /*pZ*/, float* /*pY*/) const
{
    return false;
}

bool CGLElement::CollectCellObjects(CElementList& /*out*/)
{
    return false;
}

CGLElement* CGLElement::CreatePallet()
{
    return nullptr;
}

std::string CGLElement::GetWorkArea()
{
    return {};
}

int CGLElement::FindStoredObject(const std::string& /*strKey*/, int /*nBank*/, int /*nBay*/,
                                 int /*nLevel*/)
{
    return 0;
}

bool CGLElement::QueryStoredObject(const std::string& /*strKey*/, CGLElement** /*ppOut*/)
{
    return false;
}

int CGLElement::AddPalletToRack1(CGLElement* /*pPallet*/)
{
    return 0;
}

int CGLElement::AddPalletToRack2(CGLElement* /*pPallet*/)
{
    return 0;
}

int CGLElement::StoreAtCell(CGLElement* /*pLoad*/, int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
    return 0;
}

std::string CGLElement::GetJobArea()
{
    return {};
}

bool CGLElement::IsValidCell(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
    return false;
}

int CGLElement::CanStore(CGLElement* /*pLoad*/)
{
    return 1;
}

int CGLElement::FindFreeCell(int* /*pBank*/, int* /*pBay*/, int* /*pLevel*/)
{
    return 0;
}

int CGLElement::ForwardCellQuery(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
    return 0;
}

int CGLElement::FindCellForLoad(CGLElement* /*pLoad*/, int* /*pBank*/, int* /*pBay*/,
                                int* /*pLevel*/)
{
    return 0;
}

void CGLElement::ForwardCellCommand(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
}

void CGLElement::ForwardCellCommand2(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
}

void CGLElement::ForwardCellCommand3(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
}

void CGLElement::ForwardCellCommand4(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
}

CGLElement* CGLElement::CreateInCell(CGLElement* /*pLoad*/, int /*nBank*/, int /*nBay*/,
                                     int /*nLevel*/)
{
    return nullptr;
}

CGLElement* CGLElement::QueryCellObject(int /*nBank*/, int /*nBay*/, int /*nLevel*/)
{
    return nullptr;
}

int CGLElement::AddPalletToRack3(CGLElement* /*pPallet*/)
{
    return 0;
}

int CGLElement::AddPalletToRack4(CGLElement* /*pPallet*/)
{
    return 0;
}

bool CGLElement::GetCellSize(const std::string& /*strArea*/, int /*nBank*/, int /*nBay*/,
                             int /*nLevel*/, float& /*fLength*/, float& /*fWidth*/,
                             float& /*fHeight*/)
{
    return false;
}
