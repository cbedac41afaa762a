#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CArchive;
class CGLElement;
class CMessage;
class CQoremuView;

// What the lifts of this folder share: the placing of a new station beside the shaft, taking a
// load onto the platform and letting it go, heights of stations in the lift's frame, the
// archive of message lists, and the drawing of columns and platform.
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
// The load rides on the platform: parent the lift, position (0, 0, 0), placement flag 0.
void TakeLoad(CGLElement* pLift, CGLElement*& pCarried, CGLElement* pLoad);
// Platform travel at constant speed toward fTarget: true when it reached or passed it (the
// position is not set to the target here).
bool Travel(float& fPosition, float fTarget, bool bUp, float fDt, float fUpSpeed, float fDownSpeed);
// The platform height at which a lift hands a load to the element.
float DeliveryPosition(const CGLElement* pLift, const CGLElement* pTarget, float fPlatformHeight);
// A load's destination changed on its way: pNamed (none keeps the target) becomes the delivery
// target. When it stands at another height the lift goes on carrying to it (state nCarrying,
// trip traced) rather than handing the load across floors; true then.
bool Retarget(CGLElement* pLift, CGLElement* pNamed, CGLElement*& pTarget, float fPlatformPosition,
              float fPlatformHeight, float& fTargetPosition, int& bMovingUp, int& nState,
              int nCarrying, int& bMoving);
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
void SetColour(CGLElement* pElement, float r, float g, float b);
} // namespace ElevatorParts
