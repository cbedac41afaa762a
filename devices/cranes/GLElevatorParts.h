#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CArchive;
class CGLElement;
class CMessage;
class CQoremuView;

// What the lifts of this folder share besides their platforms (CGLLift): the placing of a new
// station beside the shaft, heights of stations in the lift's frame, trace texts, the archive
// of message lists and colours, and the drawing of columns and platform.
namespace ElevatorParts
{
constexpr int MAX_PLACES = 20;
// Largest message list a record may hold.
constexpr std::uint32_t MAX_MESSAGES = 10000;

// Height of building floor nPlace of the lift's document (the last floor's height at or beyond
// the floor count, 0 without a document or floors).
float FloorHeightForPlace(const CGLElement* pLift, int nPlace);
// Makes pSection a child of pLift placed beside the shaft: x +-1.3 (input side +), height of
// floor nPlace, y 0.8, turned by -90 degrees.
void PlaceSection(CGLElement* pLift, CGLElement* pSection, int nPlace, bool bInputSide);
// Height of an element above the lift's base: its own height above its carrier summed up the
// carrier chain up to the lift (an element outside the lift: its height minus the lift's).
float HeightInLift(const CGLElement* pLift, const CGLElement* pElement);
// The trace texts of a trip's start and stop ("Elevator" start and stop), made once.
const std::string& StartText();
const std::string& StopText();
// True when a message of the list carries that event name.
bool HasEvent(const std::vector<CMessage*>& list, const std::string& strEvent);
// A colour triple stored blue, green, red.
void OldColour(CArchive& ar, CGLElement* pElement);
// Four columns of fDiameter x fHeight standing at the corners of an fLength (x) by fWidth (y)
// rectangle centred at y = fCentreY, and the platform of fLength x fThickness x fWidth at
// height fPlatform.
void DrawShaft(float fLength, float fWidth, float fCentreY, float fDiameter, float fHeight,
               float fPlatform, float fThickness, int bColumns);
// Sets colour and material of the parts drawn next.
void SetColour(const CGLElement* pElement, float r, float g, float b);
} // namespace ElevatorParts
