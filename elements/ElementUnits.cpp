/*
 * Converts lengths, speeds and times between numbered units and metres, metres per second or
 * seconds, draws random values, and tests flat shapes for overlap. Unit texts are first looked up
 * as an index; an unknown name gives one past the last index, which the converters treat as a
 * value that needs no conversion. The random functions share the one qrand sequence: the Random
 * functions reseed it before they draw, while the two ChooseByWeight functions take its next
 * number as it stands. RectanglesOverlap goes from cheap circle tests to corner and edge tests.
 * The remaining functions are small helpers for flags, footprints and elements.
 */
#include "elements/ElementUnits.h"

#include "elements/GLElement.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

namespace
{
// String-table ids of the unit names.
enum : unsigned
{
    // The five length ids must stay consecutive and in unit order, because GetLengthUnitName adds
    // the unit number to this one: unit 3 gives 117, the inch.
    IDS_UNIT_MM = 114,
    IDS_UNIT_CM = 115,
    IDS_UNIT_M = 116,
    IDS_UNIT_INCH = 117,
    IDS_UNIT_FEET = 118,
    IDS_UNIT_M_PER_MIN = 119,
    IDS_UNIT_SECOND = 380,
    IDS_UNIT_MINUTE = 386,
    IDS_UNIT_HOUR = 387,
};

// Names this program once gave speed units 1 and 2; texts that carry them still read as those
// units, so files written with them load as they were saved.
const char* const g_pszSpeedUnit1Earlier = "cm/分";
const char* const g_pszSpeedUnit2Earlier = "0.1mm/分";
const char* const g_pszSpeedUnit2First = "mm/分";

// Worked out in centimetres, so that values come out to the last digit as files and settings
// hold them.
constexpr double CENTIMETRES_PER_INCH = 2.54;
constexpr double INCHES_PER_CENTIMETRE = 1.0 / CENTIMETRES_PER_INCH;
// A foot counts as 30.5 cm here, not 30.48: lengths that files and settings hold in feet were
// written with that foot.
constexpr double CENTIMETRES_PER_FOOT = 30.5;
// This is 1 / 30.5 written out, so it has to change together with CENTIMETRES_PER_FOOT. A length
// of 3.05 m is 305 cm and comes out as 10 feet.
constexpr double FEET_PER_CENTIMETRE = 0.03278688524590164;

// Keeps the low 32 bits of the time in whole seconds, so the seed stays the same for all calls
// within one second.
unsigned int SeedFromTime()
{
    return static_cast<unsigned int>(static_cast<unsigned long long>(NowSeconds()));
}
} // namespace

// ---- Units ----

double ConvertLengthToMeters(int nUnit, double dValue)
{
    // Units 0 to 4 are millimetre, centimetre, metre, inch and foot; another number leaves the
    // value as metres. Ten inches are 10 * 2.54 * 0.01 = 0.254 m.
    switch (nUnit)
    {
    case 0:
        return dValue * 0.001;
    case 1:
        return dValue * 0.01;
    case 2:
        return dValue;
    case 3:
        return dValue * CENTIMETRES_PER_INCH * 0.01;
    case 4:
        return dValue * CENTIMETRES_PER_FOOT * 0.01;
    default:
        return dValue;
    }
}

double ConvertMetersToLength(int nUnit, double dValue)
{
    switch (nUnit)
    {
    case 0:
        return dValue * 1000.0;
    case 1:
        return dValue * 100.0;
    case 2:
        return dValue;
    case 3:
        return dValue * 100.0 * INCHES_PER_CENTIMETRE;
    case 4:
        return dValue * 100.0 * FEET_PER_CENTIMETRE;
    default:
        return dValue;
    }
}

double ConvertSpeedToMetersPerSecond(int nUnit, double dValue)
{
    // Unit 0 is metres per minute, unit 1 centimetres per minute and unit 2 tenths of a millimetre
    // per minute. So 30 in unit 0, 3000 in unit 1 and 300000 in unit 2 all give 0.5 m/s.
    switch (nUnit)
    {
    case 0:
        return dValue * (1.0 / 60.0);
    case 1:
        return dValue * (1.0 / 6000.0);
    case 2:
        return dValue * (1.0 / 600000.0);
    default:
        return dValue;
    }
}

double ConvertMetersPerSecondToSpeed(int nUnit, double dValue)
{
    switch (nUnit)
    {
    case 0:
        return dValue * 60.0;
    case 1:
        return dValue * 6000.0;
    case 2:
        return dValue * 600000.0;
    default:
        return dValue;
    }
}

double ConvertTimeToSeconds(int nUnit, double dValue)
{
    // Unit 0 is seconds and shares the default branch with unknown units; 2 in unit 2 gives 7200
    // seconds.
    switch (nUnit)
    {
    case 1:
        return dValue * 60.0;
    case 2:
        return dValue * 3600.0;
    default:
        return dValue;
    }
}

double ConvertSecondsToTime(int nUnit, double dValue)
{
    switch (nUnit)
    {
    case 1:
        return dValue / 60.0;
    case 2:
        return dValue / 60.0 / 60.0;
    default:
        return dValue;
    }
}

std::string GetLengthUnitName(int nUnit)
{
    // The test must come before the cast: a negative unit would turn into a huge unsigned id.
    if (nUnit < 0 || nUnit > 4)
        return {};
    return LoadResourceString(IDS_UNIT_MM + static_cast<unsigned>(nUnit));
}

std::string GetSpeedUnitName(int nUnit)
{
    // Every speed unit the settings offer goes by the one name of metres per minute.
    if (nUnit < 0 || nUnit > 2)
        return {};
    return LoadResourceString(IDS_UNIT_M_PER_MIN);
}

// An unknown unit gives a single space here, not the empty text that the length and speed names
// give, so a test for an empty name does not catch it.
std::string GetTimeUnitName(int nUnit)
{
    switch (nUnit)
    {
    case 0:
        return LoadResourceString(IDS_UNIT_SECOND);
    case 1:
        return LoadResourceString(IDS_UNIT_MINUTE);
    case 2:
        return LoadResourceString(IDS_UNIT_HOUR);
    default:
        return " ";
    }
}

int GetLengthUnitIndex(const std::string& strName)
{
    for (int i = 0; i < 5; ++i)
        if (strName == GetLengthUnitName(i))
            return i;
    // One past the last unit, which ConvertLengthToMeters passes through unchanged: a value with
    // an unknown unit text counts as metres.
    return 5;
}

int GetSpeedUnitIndex(const std::string& strName)
{
    // The present name leads to unit 0 alone; units 1 and 2 are reached only through the earlier
    // names below.
    if (strName == LoadResourceString(IDS_UNIT_M_PER_MIN))
        return 0;
    if (strName == g_pszSpeedUnit1Earlier)
        return 1;
    if (strName == g_pszSpeedUnit2Earlier || strName == g_pszSpeedUnit2First)
        return 2;
    return 3;
}

int GetTimeUnitIndex(const std::string& strName)
{
    for (int i = 0; i < 3; ++i)
        if (strName == GetTimeUnitName(i))
            return i;
    return 3;
}

double LengthTextToMeters(const std::string& strUnit, double dValue)
{
    return ConvertLengthToMeters(GetLengthUnitIndex(strUnit), dValue);
}

double SpeedTextToMetersPerSecond(const std::string& strUnit, double dValue)
{
    return ConvertSpeedToMetersPerSecond(GetSpeedUnitIndex(strUnit), dValue);
}

double TimeTextToSeconds(const std::string& strUnit, double dValue)
{
    return ConvertTimeToSeconds(GetTimeUnitIndex(strUnit), dValue);
}

// ---- Random draws ----

long long NowSeconds()
{
    const std::uint64_t nFileTime = GetClock().GetSystemFileTime();
    // A file time counts steps of 100 nanoseconds from the start of 1601. Dividing by ten million
    // gives seconds, and the subtraction moves the zero point to the start of 1970.
    return static_cast<long long>(nFileTime / 10000000ull) - 11644473600ll;
}

// Draws one of a hundred even steps, and the high end is not among them: between 0 and 10 the
// results run from 0 to 9.9 in steps of 0.1. The seed depends on the time alone, so calls within
// one second draw the same step.
float RandomBetween(float fHigh, float fLow)
{
    const unsigned long long t = static_cast<unsigned long long>(NowSeconds());
    qrand::Seed(static_cast<unsigned int>(t * t));
    const int r = qrand::Next();
    return fLow + static_cast<float>(r % 100) * (fHigh - fLow) * 0.01f;
}

float RandomFloat(float fHigh, float fLow)
{
    // Equal or reversed bounds give the high value without a draw, and the random sequence is left
    // where it was.
    if (fHigh <= fLow)
        return fHigh;
    // The time alone would give the same seed for a whole second. Multiplying it by the next
    // number of the running sequence lets draws within that second differ.
    qrand::Seed(SeedFromTime() * static_cast<unsigned int>(qrand::Next()));
    const int r = qrand::Next();
    return fLow + static_cast<float>(r) * (fHigh - fLow) / 32767.0f;
}

int RandomInt(int nHigh, int nLow)
{
    if (nLow >= nHigh)
        return nHigh;
    qrand::Seed(SeedFromTime() * static_cast<unsigned int>(qrand::Next()));
    const int r = qrand::Next();
    // Scales the draw over high - low + 1 values so that both ends can come up. For 1 to 3, a draw
    // of 16383 gives 1 + int(1.49) = 2. The span is worked out in double because high - low can
    // exceed the range of int.
    const int n = nLow + static_cast<int>(static_cast<double>(r) / 32767.0 *
                                          (static_cast<double>(nHigh) - nLow + 1.0));
    return std::min(n, nHigh); // a draw of 32767 would otherwise give high + 1
}

int RandomIndex(int n, unsigned int nSeed)
{
    // Seeding comes before the test of n, so the sequence restarts even when the answer is 0
    // without a draw. A seed other than 0 makes the result repeatable; 0 means the time is used.
    qrand::Seed(nSeed != 0 ? nSeed : SeedFromTime());
    if (n < 2)
        return 0;
    return qrand::Next() % n;
}

bool ChooseByWeight2(double dWeightNo, double dWeightYes)
{
    // Must come before the division below, which would be 0 / 0 with both weights zero.
    if (dWeightNo == 0.0 && dWeightYes == 0.0)
        return false;
    const int r = qrand::Next();
    // The share of the yes weight is laid over the range of the draw. Weights 1 for no and 3 for
    // yes give a limit of 24575, so draws from 0 to 24575 answer yes.
    const int nLimit = static_cast<int>(dWeightYes / (dWeightNo + dWeightYes) * 32767.0);
    return nLimit >= r;
}

bool ChooseByWeight3(double dWeightNone, double dWeightFirst, double dWeightSecond, int* pFirst,
                     int* pSecond)
{
    if (dWeightNone == 0.0 && dWeightFirst == 0.0 && dWeightSecond == 0.0)
        return false;
    const double dTotal = dWeightNone + dWeightFirst + dWeightSecond;
    // One draw is compared with two rising limits, so the outcomes cannot overlap. Weights 2, 1
    // and 1 give the limits 8191 and 16383: draws up to 8191 choose the first, those from 8192 to
    // 16383 the second, and higher ones neither.
    const int r = qrand::Next();
    if (static_cast<int>(dWeightFirst / dTotal * 32767.0) >= r)
    {
        if (pFirst)
            *pFirst = 1;
        if (pSecond)
            *pSecond = 0;
        return true;
    }
    if (static_cast<int>((dWeightFirst + dWeightSecond) / dTotal * 32767.0) >= r)
    {
        if (pFirst)
            *pFirst = 0;
        if (pSecond)
            *pSecond = 1;
        return true;
    }
    // Neither was chosen, and the two outputs keep whatever the caller had in them: they are valid
    // only after true.
    return false;
}

void RandomizeBox(CGLElement* pBox, float fLengthHigh, float fLengthLow, float fWidthHigh,
                  float fWidthLow, float fHeightHigh, float fHeightLow)
{
    if (pBox == nullptr)
        return;
    // Equal bounds fix a dimension, since RandomFloat then returns the high one without drawing.
    pBox->SetLength(RandomFloat(fLengthHigh, fLengthLow));
    pBox->SetWidth(RandomFloat(fWidthHigh, fWidthLow));
    pBox->SetHeight(RandomFloat(fHeightHigh, fHeightLow));
    pBox->SetColor1R(RandomFloat(0.8f, 0.2f));
    pBox->SetColor1B(RandomFloat(0.8f, 0.2f));
    pBox->SetColor1G(RandomFloat(0.8f, 0.2f));
}

void RandomizeOricon(CGLElement* pContainer)
{
    if (pContainer == nullptr)
        return;
    qrand::Seed(SeedFromTime());
    // The factor spreads a draw of up to 32767 over about 0.41, so the length lies between 0.2 and
    // 0.61 and the width between 0.1 and 0.51. Length, width and the three colours take successive
    // numbers of one seeded sequence: changing the order of the calls changes which number each
    // gets.
    auto draw = [](float fBase) { return static_cast<float>(qrand::Next()) * 0.0000125f + fBase; };
    pContainer->SetLength(draw(0.2f));
    pContainer->SetHeight(0.3f);
    pContainer->SetWidth(draw(0.1f));
    pContainer->SetColor1R(draw(0.2f));
    pContainer->SetColor1B(draw(0.2f));
    pContainer->SetColor1G(draw(0.2f));
}

// ---- Numbers and flag texts ----

double RoundFloatText(double dValue)
{
    // The way through text keeps six significant digits, which removes the tail a float gains when
    // widened to double: 0.30000001192 becomes 0.3. Larger values lose digits too: 1234567 becomes
    // 1234570.
    return qtext::Atof(qtext::Format("%g", dValue));
}

int ClampDivision(int n)
{
    return std::clamp(n, 3, 24);
}

void SetFlagBits(bool bOn, unsigned int& nWord, unsigned int nMask)
{
    if (bOn)
        nWord |= nMask;
    else
        nWord &= ~nMask;
}

// One common bit is enough, the whole mask need not be set: word 4 with mask 6 gives true.
bool TestFlagBits(unsigned int nWord, unsigned int nMask)
{
    return (nWord & nMask) != 0;
}

void UnpackFlags5(unsigned int nWord, int* p0, int* p1, int* p2, int* p3, int* p4)
{
    // Bit 0 goes to p0 and bit 4 to p4; a null pointer skips its bit. Word 18 sets p1 and p4 to 1
    // and the others to 0.
    int* const aOut[5] = {p0, p1, p2, p3, p4};
    for (int i = 0; i < 5; ++i)
        if (aOut[i])
            *aOut[i] = (nWord >> i) & 1u ? 1 : 0;
}

bool IsFlagSetAt(const std::string& strFlags, int i)
{
    return i >= 0 && i < static_cast<int>(strFlags.size()) &&
           strFlags[static_cast<size_t>(i)] == '1';
}

// Positions count from 0, as in IsFlagSetAt. The result tells whether the position exists, not
// whether the flag was set before.
bool ClearFlagAt(std::string& strFlags, int i)
{
    if (i < 0 || i >= static_cast<int>(strFlags.size()))
        return false;
    strFlags[static_cast<size_t>(i)] = '0';
    return true;
}

// Positions count from 1 here and both ends belong to the range, unlike the index from 0 in
// IsFlagSetAt. In "0100" the range 2 to 3 gives false and 3 to 4 gives true; an empty text gives
// true.
bool NoFlagInRange(const std::string& strFlags, int nFrom, int nTo)
{
    const int nLength = static_cast<int>(strFlags.size());
    int nFirst = nFrom;
    int nLast = nTo;
    // An end below 1 or a reversed range means the whole text: 0 to 0 on "0100" looks at all four
    // places and finds the flag.
    if (nFrom < 1 || nTo < 1 || nTo < nFrom)
    {
        nFirst = 1;
        nLast = nLength;
    }
    else if (nLength < nFrom)
        return true; // nothing of the range lies in the text
    nLast = std::min(nLast, nLength);
    for (int i = nFirst; i <= nLast; ++i)
        if (strFlags[static_cast<size_t>(i - 1)] == '1')
            return false;
    return true;
}

std::string FormatNowText()
{
    const CDateTime now(GetClock().GetLocalTime());
    return qtext::Format("%02d:%02d:%02d", now.GetHour(), now.GetMinute(), now.GetSecond()) + " " +
           now.Format("%Y/%m/%d");
}

// ---- Plane geometry ----

bool IsPointInTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3,
                       double y3)
{
    const double d = (y2 - y1) * (x3 - x1) - (x2 - x1) * (y3 - y1);
    if (d == 0.0)
        return false; // a degenerate triangle holds no point
    // Here u and v are the shares of the third and the second corner, seen from the first; the
    // point is inside when neither is negative and they add up to at most 1. For (0,0), (4,0),
    // (0,4) and the point (1,1), d is -16 and both shares are 0.25. Dividing by the signed d makes
    // the order of the corners irrelevant.
    const double u = ((px - x1) * (y2 - y1) - (py - y1) * (x2 - x1)) / d;
    const double v = ((x3 - x1) * (py - y1) - (y3 - y1) * (px - x1)) / d;
    return u >= 0.0 && v >= 0.0 && u + v <= 1.0;
}

bool CirclesMayOverlap(double x1, double y1, double r1, double x2, double y2, double r2)
{
    // Compares the squared distance with 2 * (r1² + r2²), which is never less than (r1 + r2)², so
    // touching or overlapping circles are not missed. The two are equal for equal radii; radii 3
    // and 1 still pass at a distance of 4.4, though the circles meet only up to 4.
    return !((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) - 2.0 * (r1 * r1 + r2 * r2) > 0.0);
}

namespace
{
struct SPoint
{
    double x, y;
};

// The angle is in degrees. The corners come out in turn around the rectangle, which InsideConvex
// and the edge loop of RectanglesOverlap rely on when they join corner i to corner i + 1. With
// half sides 2 and 1 around the origin, a turn of 90 degrees takes the first corner from (2, 1) to
// about (-1, 2).
void RectangleCorners(double x, double y, double dHalfLength, double dHalfWidth, double dAngle,
                      SPoint aOut[4])
{
    const double a = dAngle * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double aU[4] = {dHalfLength, -dHalfLength, -dHalfLength, dHalfLength};
    const double aV[4] = {dHalfWidth, dHalfWidth, -dHalfWidth, -dHalfWidth};
    for (int i = 0; i < 4; ++i)
        aOut[i] = {x + aU[i] * c - aV[i] * s, y + aU[i] * s + aV[i] * c};
}

// Twice the signed area of the triangle o, a, b: the sign tells on which side of the line from o
// to a the point b lies, and 0 means all three are on one line.
double Cross(const SPoint& o, const SPoint& a, const SPoint& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Looks only at the box around a and b, so it is meaningful just for a point already known to lie
// on their line, as when Cross gave 0.
bool OnSegment(const SPoint& p, const SPoint& a, const SPoint& b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

bool SegmentsCross(const SPoint& a, const SPoint& b, const SPoint& c, const SPoint& d)
{
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b);
    const double d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    // A proper crossing: the ends of each segment lie strictly on opposite sides of the other.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    // What is left are touching ends and segments on one line. For (0,0)-(2,0) and (1,0)-(3,0) all
    // four values are 0, and the end (2,0) lying within the second segment gives true.
    return (d1 == 0 && OnSegment(a, c, d)) || (d2 == 0 && OnSegment(b, c, d)) ||
           (d3 == 0 && OnSegment(c, a, b)) || (d4 == 0 && OnSegment(d, a, b));
}

// A point inside a convex polygon given corner by corner (edges included).
bool InsideConvex(const SPoint& p, const SPoint aPoly[4])
{
    // The corners may run either way round: a point is outside only when some edges have it on one
    // side and others on the other. A point on an edge line gives 0 and counts for neither side.
    bool bPositive = false, bNegative = false;
    for (int i = 0; i < 4; ++i)
    {
        const double c = Cross(aPoly[i], aPoly[(i + 1) % 4], p);
        bPositive = bPositive || c > 0;
        bNegative = bNegative || c < 0;
    }
    return !(bPositive && bNegative);
}
} // namespace

bool RectanglesOverlap(double x1, double y1, double dHalfLength1, double dHalfWidth1,
                       double dAngle1, double x2, double y2, double dHalfLength2,
                       double dHalfWidth2, double dAngle2)
{
    // Half the diagonal is the radius of the circle through the corners. If even these circles
    // stay apart, the rectangles cannot meet, and the corners need not be worked out.
    const double r1 = std::sqrt(dHalfLength1 * dHalfLength1 + dHalfWidth1 * dHalfWidth1);
    const double r2 = std::sqrt(dHalfLength2 * dHalfLength2 + dHalfWidth2 * dHalfWidth2);
    if (!CirclesMayOverlap(x1, y1, r1, x2, y2, r2))
        return false;
    // When the circles inside the two rectangles meet, so do the rectangles. The "may" test
    // above also says yes for circles of different sizes some way apart: it cannot decide this.
    const double dInner = std::min(dHalfLength1, dHalfWidth1) + std::min(dHalfLength2, dHalfWidth2);
    if ((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) <= dInner * dInner)
        return true;
    SPoint aFirst[4], aSecond[4];
    RectangleCorners(x1, y1, dHalfLength1, dHalfWidth1, dAngle1, aFirst);
    RectangleCorners(x2, y2, dHalfLength2, dHalfWidth2, dAngle2, aSecond);
    for (const SPoint& p : aSecond)
        if (InsideConvex(p, aFirst))
            return true;
    // A first rectangle wholly inside the second has neither a corner of the second inside it
    // nor an edge of the second across it: its own corners tell.
    for (const SPoint& p : aFirst)
        if (InsideConvex(p, aSecond))
            return true;
    // Catches rectangles that cross without a corner of one inside the other, such as a long flat
    // one at (0, 0) with half sides 10 and 1 and an upright one at (5, 0) with half sides 1 and
    // 10.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (SegmentsCross(aSecond[i], aSecond[(i + 1) % 4], aFirst[j], aFirst[(j + 1) % 4]))
                return true;
    return false;
}

namespace
{
// The extent along an axis of a rectangle whose side a lies at the angle t to it and side b
// across it. Each side adds its own share: the absolute value of a signed sum would let the
// sides cancel in the second and fourth quarter (a square turned by 135 degrees would span 0).
double RotatedExtent(double t, double a, double b)
{
    return std::fabs(std::cos(t) * a) + std::fabs(std::sin(t) * b);
}
} // namespace

float FootprintExtentX(CGLElement* pElement)
{
    if (pElement == nullptr)
        return 0.0f;
    const double t = pElement->GetRotationZ() * M_PI / 180.0;
    // A placed device gives its plain length whatever its rotation; other elements do so only when
    // not turned.
    if (pElement->IsPlacedDevice() || t == 0.0)
        return pElement->GetLength();
    return static_cast<float>(RotatedExtent(t, pElement->GetLength(), pElement->GetWidth()));
}

float FootprintExtentY(CGLElement* pElement)
{
    if (pElement == nullptr)
        return 0.0f;
    const double t = pElement->GetRotationZ() * M_PI / 180.0;
    if (pElement->IsPlacedDevice() || t == 0.0)
        return pElement->GetWidth();
    // Width and length change places compared with the X extent. An element 2 long and 1 wide,
    // turned by 90 degrees, measures about 1 along X and 2 along Y.
    return static_cast<float>(RotatedExtent(t, pElement->GetWidth(), pElement->GetLength()));
}

// Adds the extra angle, in degrees, to the element's own and has no exception for placed devices.
// An extra angle of 90 gives the extent across the direction that 0 measures.
float FootprintExtentAt(CGLElement* pElement, float fExtraAngle)
{
    if (pElement == nullptr)
        return 0.0f;
    const double t = (fExtraAngle + pElement->GetRotationZ()) * M_PI / 180.0;
    return static_cast<float>(RotatedExtent(t, pElement->GetLength(), pElement->GetWidth()));
}

// ---- Element helpers ----

bool SetCameraView(CGLElement* pElement, CGLElement* pCamera, float x, float z, float y,
                   float fRotX, float fRotZ, float fRotY, int nPlace)
{
    if (pElement == nullptr || pCamera == nullptr)
        return false;
    // Attaching comes first, so a camera that is refused keeps its position and rotation. The
    // address passed is that of the local nPlace: a place number written back does not reach the
    // caller.
    if (!pElement->AttachToSlot(pCamera, &nPlace))
        return false;
    pCamera->SetPosition(x, z, y);
    pCamera->SetRotation(fRotX, fRotZ, fRotY);
    return true;
}

void SetTransparency(CGLElement* pElement, float fAlpha)
{
    if (pElement == nullptr)
        return;
    // Values above 1 are cut to 1 here, and translucency is switched off. Below 1 the value goes
    // to SetTranslucency alone.
    if (fAlpha >= 1.0f)
    {
        pElement->SetTranslucency(0, 1.0f);
        pElement->SetAlphaValue(1.0f);
    }
    else
        pElement->SetTranslucency(1, fAlpha);
}

void ComputeLevelPositions(CGLElement* pCrane, std::vector<float>& positions, int nCount,
                           float fFirst, float fStep, float fGap)
{
    positions.clear();
    // The first entry and positions.back() below need at least one level. Without one the list
    // comes back empty and the crane keeps its height.
    if (nCount <= 0)
        return;
    positions.resize(static_cast<size_t>(nCount));
    positions[0] = fFirst;
    // Each level lies one step plus one gap above the level before it. Three levels from 0.5 with
    // step 1 and gap 0.2 give 0.5, 1.7 and 2.9, and the crane's height becomes 2.9, the last
    // position without a further step on top.
    for (size_t i = 1; i < positions.size(); ++i)
        positions[i] = positions[i - 1] + fStep + fGap;
    if (pCrane)
        pCrane->SetHeight(positions.back());
}
