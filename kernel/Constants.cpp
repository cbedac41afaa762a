#include "kernel/Constants.h"

#include "platform/SystemLibrary.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/Safeguards.h"

double GetTwoPi()
{
    return 6.283185307179586;
}
double GetPi()
{
    return 3.141592653589793;
}
double GetHalfPi()
{
    return 1.5707963267948966;
}
double GetDoubleMax()
{
    return std::numeric_limits<double>::max();
}
float GetFloatMax()
{
    return std::numeric_limits<float>::max();
}
float GetFloatMin()
{
    return std::numeric_limits<float>::min();
}
std::int32_t GetIntMax()
{
    return std::numeric_limits<std::int32_t>::max();
}
double GetEpsilon()
{
    return 0.0001;
}

double NormalizeAngle180(double dDegrees)
{
    // The same result as subtracting (or adding) 360 until the angle is in range, computed with
    // one exact remainder so that huge angles cannot loop for ever.
    if (!std::isfinite(dDegrees))
        return dDegrees;
    if (dDegrees > 180.0)
    {
        double d = std::fmod(dDegrees, 360.0); // [0, 360)
        if (d > 180.0)
            d -= 360.0;
        return d;
    }
    if (dDegrees < -180.0)
    {
        double d = std::fmod(dDegrees, 360.0); // (-360, 0]
        if (d < -180.0)
            d += 360.0;
        return d + 0.0; // -0.0 becomes 0.0, as adding 360 would give
    }
    return dDegrees;
}

bool GetDllVersion(const char* pszLibrary, DllVersionInfo* pInfo)
{
    static_assert(sizeof(DllVersionInfo) == 20, "the version record is 20 bytes");
    if (pInfo == nullptr)
        return false;
    const CSystemLibrary library(pszLibrary);
    using PFN_DLL_GET_VERSION = std::int32_t (*)(DllVersionInfo*);
    const auto pfnGetVersion =
        reinterpret_cast<PFN_DLL_GET_VERSION>(library.FindEntry("DllGetVersion"));
    if (pfnGetVersion == nullptr)
        return false; // not loaded, or no version query: the record stays as it was
    std::memset(pInfo, 0, sizeof(*pInfo));
    pInfo->cbSize = sizeof(*pInfo);
    return pfnGetVersion(pInfo) >= 0; // a success code
}
