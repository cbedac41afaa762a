#pragma once

#include <string>
#include <vector>

class CGLElement;

// Units, random draws and small numeric helpers shared by the element classes. Inside the model
// lengths are metres, speeds metres per second and times seconds; property pages and the
// document convert to and from the user's units here. Unknown unit indexes convert with factor 1.

// ---- Units ----
double ConvertLengthToMeters(int nUnit, double dValue);
double ConvertMetersToLength(int nUnit, double dValue);
double ConvertSpeedToMetersPerSecond(int nUnit, double dValue);
double ConvertMetersPerSecondToSpeed(int nUnit, double dValue);
double ConvertTimeToSeconds(int nUnit, double dValue);
double ConvertSecondsToTime(int nUnit, double dValue);

std::string GetLengthUnitName(int nUnit); // empty for unknown units
std::string GetSpeedUnitName(int nUnit);  // empty for unknown units
std::string GetTimeUnitName(int nUnit);   // one blank for unknown units

int GetLengthUnitIndex(const std::string& strName); // 0..4, 5 when unknown
int GetSpeedUnitIndex(const std::string& strName);  // 0..2, 3 when unknown
int GetTimeUnitIndex(const std::string& strName);   // 0..2, 3 when unknown

double LengthTextToMeters(const std::string& strUnit, double dValue);
double SpeedTextToMetersPerSecond(const std::string& strUnit, double dValue);
double TimeTextToSeconds(const std::string& strUnit, double dValue);

// ---- Random draws (the shared classic generator; the clock comes from platform/Clock.h) ----
// The wall clock in whole seconds since 1 January 1970 UTC, as the reseeding draws use it.
long long NowSeconds();
float RandomBetween(float fHigh, float fLow);
float RandomFloat(float fHigh, float fLow);
int RandomInt(int nHigh, int nLow);
int RandomIndex(int n, unsigned int nSeed);
bool ChooseByWeight2(double dWeightNo, double dWeightYes);
bool ChooseByWeight3(double dWeightNone, double dWeightFirst, double dWeightSecond, int* pFirst,
                     int* pSecond);
void RandomizeBox(CGLElement* pBox, float fLengthHigh, float fLengthLow, float fWidthHigh,
                  float fWidthLow, float fHeightHigh, float fHeightLow);
// Seeds the shared generator with the clock's calendar second, then draws the container's Length
// (0.2 up), Width (0.1 up) and Color1 red, blue, green (0.2 up each); Height is 0.3. Containers
// given a look within one second look alike.
void RandomizeOricon(CGLElement* pContainer);

// ---- Numbers and flag texts ----
double RoundFloatText(double dValue); // six significant digits, as "%g" shows them
int ClampDivision(int n);             // sides of round primitives: 3..24
void SetFlagBits(bool bOn, unsigned int& nWord, unsigned int nMask);
bool TestFlagBits(unsigned int nWord, unsigned int nMask);
void UnpackFlags5(unsigned int nWord, int* p0, int* p1, int* p2, int* p3, int* p4);
bool IsFlagSetAt(const std::string& strFlags, int i);
bool ClearFlagAt(std::string& strFlags, int i);
bool NoFlagInRange(const std::string& strFlags, int nFrom, int nTo); // 1-based, inclusive
std::string FormatNowText(); // "hh:mm:ss yyyy/mm/dd", local time

// ---- Plane geometry ----
bool IsPointInTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3,
                       double y3);
bool CirclesMayOverlap(double x1, double y1, double r1, double x2, double y2, double r2);
bool RectanglesOverlap(double x1, double y1, double dHalfLength1, double dHalfWidth1,
                       double dAngle1, double x2, double y2, double dHalfLength2,
                       double dHalfWidth2, double dAngle2); // angles in degrees
float FootprintExtentX(CGLElement* pElement);
float FootprintExtentY(CGLElement* pElement);
float FootprintExtentAt(CGLElement* pElement, float fExtraAngle);

// ---- Element helpers ----
// The camera takes place nPlace of the element's numbered slots (0: the first free one), then
// gets the position and rotation, in the order SetPosition and SetRotation take them.
bool SetCameraView(CGLElement* pElement, CGLElement* pCamera, float x, float z, float y,
                   float fRotX, float fRotZ, float fRotY, int nPlace);
void SetTransparency(CGLElement* pElement, float fAlpha);
void ComputeLevelPositions(CGLElement* pCrane, std::vector<float>& positions, int nCount,
                           float fFirst, float fStep, float fGap);
