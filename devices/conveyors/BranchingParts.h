#pragma once

#include "elements/ElementProperty.h"
#include "elements/GLElement.h"

#include <optional>
#include <string>

// What the merges and the decision point of this folder share: property rows and the dimension
// handles. E is the class whose accessors a row binds, also where they are inherited, so that a
// row finds an element of exactly that class without a search.
namespace BranchingParts
{
// Legs, Arrow and Speed, the first rows of a branching conveyor's own.
template <class E> void AddLegsArrowSpeedRows(CPropertyList& list)
{
    using C = CGLElement;
    AddBoolProperty<int (E::*)(), void (E::*)(int)>(list, "Legs", &E::GetLegs, &E::SetLegs);
    AddBoolProperty(list, "Arrow", &C::GetShowMark1, &C::SetShowMark1);
    AddSpeedProperty(list, "Speed", &C::GetConveyerSpeed, &C::SetConveyerSpeed);
}

// MergePriority and the stop and sensor points of the main and the branch inlet; the points
// are lengths, or plain numbers with bLengths false (as the left/right merge lists them).
template <class E> void AddMergePointRows(CPropertyList& list, bool bLengths)
{
    using G = float (E::*)();
    using S = void (E::*)(float);
    const auto add = bLengths ? &AddLengthProperty<G, S> : &AddFloatProperty<G, S>;
    AddIntProperty<int (E::*)(), void (E::*)(int)>(list, "MergePriority", &E::GetMergePriority,
                                                   &E::SetMergePriority);
    add(list, "MergeMainStopPointPosition", &E::GetMainStopPosition, &E::SetMainStopPosition, {});
    add(list, "MergeBranchStopPointPosition", &E::GetBranchStopPosition, &E::SetBranchStopPosition,
        {});
    add(list, "MergeMainSensorPointPosition", &E::GetMainSensorPosition, &E::SetMainSensorPosition,
        {});
    add(list, "MergeBranchSensorPointPosition", &E::GetBranchSensorPosition,
        &E::SetBranchSensorPosition, {});
}

// The limits of the dimension handles: the width (1) up to 50, the length (2) up to the
// element's own, the height (3) up to 10, the two lengths along the main line (7, 8) from the
// width up to 25, the branch (9) and, with bSecondBranch, the second branch (15) from the width
// up to 50, and the angle (10) from fMinAngle to fMaxAngle. None for other kinds.
inline std::optional<float> DimensionLimit(const CGLElement& element, int nKind, int bUpper,
                                           bool bSecondBranch, float fMinAngle, float fMaxAngle)
{
    const float fWidth = element.m_fWidth;
    switch (nKind)
    {
    case 1:
    case 9:
        return bUpper ? 50.0f : fWidth;
    case 15:
        if (!bSecondBranch)
            return std::nullopt;
        return bUpper ? 50.0f : fWidth;
    case 2:
        return bUpper ? element.m_fLength : 0.1f;
    case 3:
        return bUpper ? 10.0f : 0.1f;
    case 7:
    case 8:
        return bUpper ? 25.0f : fWidth;
    case 10:
        return bUpper ? fMaxAngle : fMinAngle;
    default:
        return std::nullopt;
    }
}

// The field a dimension handle 7 to 10 or 15 edits, of the element's fields for them in that
// order (null where it has none); null for other kinds.
inline float* DimensionHandleField(int nKind, float* p7, float* p8, float* p9, float* p10,
                                   float* p15)
{
    float* const fields[] = {p7, p8, p9, p10};
    if (nKind >= 7 && nKind <= 10)
        return fields[nKind - 7];
    return nKind == 15 ? p15 : nullptr;
}
} // namespace BranchingParts
