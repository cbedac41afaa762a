#pragma once

// The count input of the elements a timer counter drives (position movers, intelligent points;
// animated elements may take it too). The element slot of that name carries an element, not a
// value, so the count goes through this interface, in the element layer where every family can
// take it.
class CCountInput
{
public:
    virtual ~CCountInput() = default;
    virtual void SetCountInput(int nValue) = 0;
};
