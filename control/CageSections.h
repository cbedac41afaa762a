#pragma once

#include "elements/GLElement.h"

// The input section of a cage station (its parent): loads offered here are stacked into the
// station's cage when the station has room.
class CGLCageInput : public CGLElement
{
    DECLARE_SERIAL(CGLCageInput)
public:
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) override;
};

// The output section of a cage station: loads taken out of the cage leave through it to its
// next element.
class CGLCageOutput : public CGLElement
{
    DECLARE_SERIAL(CGLCageOutput)
public:
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    int AddBox(CGLElement* pLoad) override;
    void Draw(CQoremuView* pView) override;
};
