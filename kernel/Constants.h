#pragma once

#include <cstdint>

// Numeric constants that geometry, drawing and devices ask for by name.
double GetTwoPi();
double GetPi();
double GetHalfPi();
double GetDoubleMax();
float GetFloatMax();
float GetFloatMin(); // the smallest normalised float
std::int32_t GetIntMax();
double GetEpsilon(); // the global tolerance, fixed

// The same direction in degrees, between -180 and 180 inclusive: a positive angle comes back in
// (-180, 180], any other in [-180, 180). Not-finite angles come back unchanged.
double NormalizeAngle180(double dDegrees);

// A system library's version record: size (set to 20 before the query), major and minor
// version, build number and platform id.
struct DllVersionInfo
{
    std::uint32_t cbSize;
    std::uint32_t dwMajorVersion;
    std::uint32_t dwMinorVersion;
    std::uint32_t dwBuildNumber;
    std::uint32_t dwPlatformID;
};

// True when the named library could be loaded, exports the version query "DllGetVersion" and
// the query succeeded; the record is then filled. A library that cannot be loaded or has no such
// query leaves the record untouched.
bool GetDllVersion(const char* pszLibrary, DllVersionInfo* pInfo);
