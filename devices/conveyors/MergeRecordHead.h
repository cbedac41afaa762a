#pragma once

#include "devices/conveyors/ConveyerMessaging.h"
#include "platform/Archive.h"

#include <cstdint>

// The fields the records of both merges begin with, after the element's record and the version
// word: the speed and form code a first-version record held in their place (the code also coded
// the belt), the legs, the messages and the stop and sensor points of both inlets.
template <class TMerge>
void SerializeMergeRecordHead(CArchive& ar, TMerge& merge, CConveyerMessaging messaging,
                              bool bOldForms)
{
    if (ar.IsLoading() && bOldForms)
    {
        float fSpeed = 0.0f;
        std::int32_t nCode = 0;
        ar >> fSpeed >> nCode;
        merge.m_fSpeed = fSpeed;
        if (nCode >= 0 && nCode <= 3)
            merge.m_nForm = nCode;
        else if (nCode == 4 || nCode == 5)
        {
            merge.m_nForm = 0;
            merge.m_nForm2 = nCode - 3;
        }
    }
    ar.Field(merge.m_bLegs);
    messaging.Serialize(ar);
    ar.Field(merge.m_bInputRotation);
    ar.Field(merge.m_fInputRotationAngle);
    ar.Field(merge.m_bBranchInputRotation);
    ar.Field(merge.m_fBranchInputRotationAngle);
    ar.Field(merge.m_fBranchStop);
    ar.Field(merge.m_fMainStop);
    ar.Field(merge.m_fMainSensor);
    ar.Field(merge.m_fBranchSensor);
}
