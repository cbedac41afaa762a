#pragma once

#include "elements/GLElement.h"

#include <string>

// The input section of a cage station (its owner, the parent device): a load offered here goes
// at once to the owner, which stacks it into its cage when it has room. Without an owner it
// takes nothing.
class CGLCageInput : public CGLElement
{
    DECLARE_SERIAL(CGLCageInput)
public:
    CGLCageInput();
    // x, z (height), y: the place in the owner's frame.
    CGLCageInput(float x, float z, float y, const std::string& strName, int nId,
                 CElementDocServices* pDocument, CGLElement* pOwner);

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    CGLElement* Create() override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    int AddBox(CGLElement* pLoad) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    // The entry point: the owner's base point moved by the point offset in world axes.
    void GetBoxMin(float* pX, float* pZ, float* pY) override;
    void MoveBy(float dx, float dz, float dy) override;
    void Draw(CQoremuView* pView) const override;

    // Kept in the element's entry-point member, so that the element record saves it.
    void SetPointOffset(float x, float z, float y);

private:
    int m_nClassVersion = 1;
};

// The output section of a cage station: an item the station takes out of its cage goes at once
// to the section's next element; without one, or without room for half the item, it is refused
// and stays in the cage.
class CGLCageOutput : public CGLElement
{
    DECLARE_SERIAL(CGLCageOutput)
public:
    CGLCageOutput();
    CGLCageOutput(float x, float z, float y, const std::string& strName, int nId,
                  CElementDocServices* pDocument, CGLElement* pOwner);
    ~CGLCageOutput() override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void ShowContextMenu() override;
    CGLElement* Create() override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement* pFrom) const override;
    float GetFreeRoomThrough(CGLElement* pFrom, CGLElement* pLoad) override;
    int AddBox(CGLElement* pLoad) override;
    void OnElementDeleted(CGLElement* pGone) override;
    bool HearsOfEveryDeletion() const override { return true; }
    void DeleteHeldObjects() override;
    // The place in the world, turned with the owner about the height axis.
    float GetPlacedPositionX() override;
    float GetPlacedPositionZ() override;
    float GetPlacedPositionY() override;
    void MoveBy(float dx, float dz, float dy) override;
    void Draw(CQoremuView* pView) const override;

private:
    int m_nClassVersion = 1;
};

// A cage station's worker points, worked out from its placement when asked (not kept from the
// last drawing, so a run without views has them right too): the entry point 0.25 Length along
// at its Height, the exit point at the same height on the side the way of working names (the
// other end when it is not 0), and the base point at its origin.
void CageStationPoint(CGLElement& station, double dAlong, double dHeight, float* pX, float* pZ,
                      float* pY);

// A cage station keeps its sections at a child place of their own kind (index 0 the input, 1 the
// output), so that an undone delete gives them back to the station.
constexpr int kCageSectionPlace = 6; // beyond the element's own kinds of place
// 1 with the place when pChild is one of the two sections, else 0 and nothing written.
int FindCageSectionPlace(const CGLElement* pChild, const CGLCageInput* pInput,
                         const CGLCageOutput* pOutput, int* pKind, int* pIndex);
// Puts a section back at its place; 0 when the child is not a section of that kind.
int PutBackCageSection(CGLElement* pChild, int nIndex, CGLCageInput*& pInput,
                       CGLCageOutput*& pOutput);
