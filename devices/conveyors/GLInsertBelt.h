#pragma once

#include "elements/GLElement.h"

class CGLConveyer;

// A side entry onto a straight conveyor (its parent): an element whose line crosses the
// conveyor hands its loads to the belt, which puts each into the conveyor's load list where the
// feeder's line meets the conveyor. The belt has no transport of its own; other elements read
// its name as its conveyor's.
class CGLInsertBelt : public CGLElement
{
    DECLARE_SERIAL(CGLInsertBelt)
public:
    CGLInsertBelt();
    CGLInsertBelt(float x, float z, float y, const std::string& strName, int nNumber,
                  CElementDocServices* pDocument, CGLConveyer* pConveyor);
    ~CGLInsertBelt() override;

    void InitializeElement() override;
    void Serialize(CArchive& ar) override; // the element record, then the feeders by name
    void AddClassProperties(CPropertyList& list) override;
    // Its size is its conveyor's as the conveyor is now, also after the conveyor was resized.
    float GetLength() const override;
    float GetWidth() const override;
    float GetHeight() const override;
    bool IsPowerOff() override { return false; }
    std::string GetName() const override;
    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    int IsConcreteClass() override { return 1; }
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // places by the load
    void SetPreviousDevice(CGLElement* pValue) override;                  // also kept by name
    bool ClearPreviousLinksTo(CGLElement* pElement) override;
    void Draw(CQoremuView* pView) const override; // reads the model only
    // The access points: the conveyor's, moved to where the feeder's line meets it.
    void GetLabelPosition(float* pX, float* pZ, float* pY) override;
    void GetBoxMin(float* pX, float* pZ, float* pY) override; // nudged towards the feeder
    void GetBoxMax(float* pX, float* pZ, float* pY) override;
    // Feeders with 3; the second name map and the element lists with 4; 0 when off.
    void HighlightNeighbours(int bOn) override;
    // A belt copied from this one, named by the document with a bare number.
    CGLElement* Create() override;

    CGLConveyer* GetConveyor() const;
    // Where the feeder's line meets the conveyor: its local position along the conveyor from the
    // start and its lateral offset, and the world crossing (x, y in the floor plane); false when
    // there is no conveyor or the lines are parallel.
    bool ComputeCrossing(CGLElement* pFeeder, float& fAlong, float& fLateral, float& fWorldX,
                         float& fWorldY) const;
    // The insert position for a load of the feeder: 0 no crossing; 1 on the conveyor (or beyond
    // an end that has a neighbour); 2 clamped to an end without a neighbour. Mode 1 answers the
    // position along the conveyor and the lateral offset; mode 0 the world floor point (X, Y)
    // of the crossing, or of the conveyor's end beyond which it lies.
    int FindInsertPosition(CGLElement* pFeeder, float& fPosition, float& fLateral,
                           int nMode = 1) const;
};
