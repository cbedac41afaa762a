#pragma once

#include "platform/DateTime.h"
#include "platform/ObList.h"
#include "platform/Object.h"

#include <cstdint>
#include <vector>

class CArchive;
class CGLElement;

// One stored viewpoint of a view: an orbit pose or a camera, reached at a simulated time.
class CViewPoint : public CObject
{
    DECLARE_SERIAL(CViewPoint)
public:
    void Serialize(CArchive& ar) override;

    float m_fDistance = 20.0f;
    float m_fTargetX = 0.0f, m_fTargetY = 0.0f, m_fTargetZ = 0.0f;
    float m_fElevation = 0.0f, m_fAzimuth = 0.0f; // degrees
    CDateTime m_StartTime{0.0};
    CDateTime m_EndTime{0.0};
    int m_bHasEnd = 0;
    float m_fReserved1 = 0.0f, m_fReserved2 = 0.0f;
    std::int32_t m_nReserved3 = 0;
    int m_nLayers = 255;
    int m_nRepeat = 0;
    CDateTimeSpan m_Span;
    int m_nSpanStatus = 0; // 0 valid, 1 invalid, 2 null
    int m_nDifferenceMode = 0;
    CGLElement* m_pCamera = nullptr; // not owned
    int m_nVersion = 7;
};

// How one view looked when the model was written, kept until the views take it.
class CViewStateRecord
{
public:
    CViewStateRecord() = default;
    ~CViewStateRecord();
    CViewStateRecord(const CViewStateRecord&) = delete;
    CViewStateRecord& operator=(const CViewStateRecord&) = delete;

    // nShownFloor: the floor a record older than version 5 is given.
    void Serialize(CArchive& ar, int nShownFloor);

    int m_nVersion = 6; // as read: the view keeps its own values of the fields older ones lack
    int m_nLayerMask = 255;
    float m_fDistance = 20.0f;
    float m_fTargetX = 0.0f, m_fTargetY = 0.0f, m_fTargetZ = 0.0f;
    float m_fElevation = 0.0f, m_fAzimuth = 0.0f;
    CObList m_ViewPoints;               // owned CViewPoint objects
    CObList m_Track;                    // owned CViewPoint objects
    std::int32_t m_nPlacement[10] = {}; // flags, length, max x, y, min x, y, normal l, t, r, b
    int m_nShowCommand = 0;
    int m_bCameraView = 0;
    int m_nCameraNumber = 0;
    // step X, step Z, angle step, zoom, min distance, min near, near factor, near offset
    float m_fNavigation[8] = {0.05f, 0.05f, 1.5f, 0.98f, 2.0f, 0.3f, 0.15f, 0.0f};
    int m_nDisplayOptions = 0;
    int m_bOrthographic = 0;
    int m_nProjection = 0;
    int m_nFloor = 0;
    int m_bActive = 1;
    int m_bAutoViewPoint = 0;
};

// How one view of a saved view set looks: the view state without viewpoints, track and the
// step parameters of the navigation.
class CQoremuViewCatalogueValue : public CObject
{
    DECLARE_SERIAL(CQoremuViewCatalogueValue)
public:
    void Serialize(CArchive& ar) override;

    int m_nLayerMask = 255;
    float m_fDistance = 20.0f;
    float m_fTargetX = 0.0f, m_fTargetY = 0.0f, m_fTargetZ = 0.0f;
    float m_fElevation = 0.0f, m_fAzimuth = 0.0f;
    std::int32_t m_nPlacement[10] = {}; // as in CViewStateRecord
    int m_nShowCommand = 0;
    int m_bCameraView = 0;
    int m_nCameraNumber = 0;
    float m_fClip[4] = {2.0f, 0.3f, 0.15f, 0.0f}; // min distance, min near, near factor, offset
    int m_nDisplayOptions = 0;
    int m_bOrthographic = 0;
    int m_nProjection = 0;
    int m_nFloor = 0;
    int m_bActive = 0;
};

void RegisterViewRecordClasses(CRuntimeRegistry& reg);
