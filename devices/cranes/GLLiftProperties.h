#pragma once

#include "elements/ElementProperty.h"
#include "elements/GLElement.h"

#include <string>

// The property rows the lifts of this folder share. E is the lift class whose accessors a row
// binds (a row answers only for an element of exactly that class); the names that differ
// between the lifts are given.
namespace ElevatorParts
{
// The start of every lift's class list: the element's rows without Color2 and Form.
inline void AddLiftClassRows(CGLElement& lift, CPropertyList& list)
{
    lift.CGLElement::AddClassProperties(list);
    RemoveColor2Properties(list);
    RemoveFormProperty(list);
}

// Color1 and Color3 by component, as the lift's own fields.
template <class E> void AddOwnColourRows(CPropertyList& list)
{
    AddFloatProperty(list, "Color1R", &E::GetOwnColor1R, &E::SetOwnColor1R);
    AddFloatProperty(list, "Color1G", &E::GetOwnColor1G, &E::SetOwnColor1G);
    AddFloatProperty(list, "Color1B", &E::GetOwnColor1B, &E::SetOwnColor1B);
    AddFloatProperty(list, "Color3R", &E::GetOwnColor3R, &E::SetOwnColor3R);
    AddFloatProperty(list, "Color3G", &E::GetOwnColor3G, &E::SetOwnColor3G);
    AddFloatProperty(list, "Color3B", &E::GetOwnColor3B, &E::SetOwnColor3B);
}

// The platform's length, thickness and width, named strPrefix + "Length", "Height", "Width".
template <class E> void AddPlatformSizeRows(CPropertyList& list, const std::string& strPrefix)
{
    AddLengthProperty(list, strPrefix + "Length", &E::GetPlatformLength, &E::SetPlatformLength);
    AddLengthProperty(list, strPrefix + "Height", &E::GetPlatformHeight, &E::SetPlatformHeight);
    AddLengthProperty(list, strPrefix + "Width", &E::GetPlatformWidth, &E::SetPlatformWidth);
}

// The class list's platform and column rows: the platform's size, the column height (named
// strHeight), the column diameter and whether the loads are drawn.
template <class E> void AddPlatformAndColumnRows(CPropertyList& list, const std::string& strHeight)
{
    AddPlatformSizeRows<E>(list, "Platform");
    AddLengthProperty(list, strHeight, &E::GetCraneHeight, &E::SetCraneHeight);
    AddLengthProperty(list, "CraneColumnDiameter", &E::GetCraneColumnDiameter,
                      &E::SetCraneColumnDiameter);
    AddBoolProperty(list, "PalletsVisible", &CGLElement::GetShowMark1, &CGLElement::SetShowMark1);
}

// The crane base's size as Length, Height and Width.
template <class E> void AddCraneBaseRows(CPropertyList& list)
{
    AddLengthProperty(list, "Length", &E::GetCraneBaseLength, &E::SetCraneBaseLength);
    AddLengthProperty(list, "Height", &E::GetCraneBaseHeight, &E::SetCraneBaseHeight);
    AddLengthProperty(list, "Width", &E::GetCraneBaseWidth, &E::SetCraneBaseWidth);
}
} // namespace ElevatorParts
