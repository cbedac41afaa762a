// The stand and face points of a worker at a temporary placement station: the station answers
// them for the load the command is about, chosen by the command's keyword.
#include "devices/storage/GLKarioki.h"
#include "kernel/Message.h"
#include "workers/GLInstructionListMan.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Safeguards.h"

namespace
{
using W = CGLInstructionListMan;

// The groups of keywords that ask the station the same question.
enum EStationQuery
{
    STATION_QUERY_GENERAL,          // any other: the line's barcode
    STATION_QUERY_CASE_DESTINATION, // the case the carried loads go to (PalletID)
    STATION_QUERY_PRODUCT_DELIVERY, // where the carried product goes
    STATION_QUERY_MISSING,          // the container of the destination barcode
    STATION_QUERY_CARRIED_WORK,     // where the carried load goes
    STATION_QUERY_PRODUCT_PICKUP,   // the source of the product
    STATION_QUERY_BY_NAME,          // the load chosen by name
    STATION_QUERY_CONTENTS,         // the container of the contents barcode
    STATION_QUERY_BY_BARCODE,       // the load of the line's barcode (text 52)
};

const std::unordered_map<std::string_view, EStationQuery>& StationQueryTable()
{
    static const std::unordered_map<std::string_view, EStationQuery> table = {
        {"DELIVER_BY_CASE_DESTINATION", STATION_QUERY_CASE_DESTINATION},
        {"DELIVER_BY_SYOUHIN_CODE", STATION_QUERY_PRODUCT_DELIVERY},
        {"DELIVER_MISSING_BY_DESTINATION_BARCODE", STATION_QUERY_MISSING},
        {"UNLOAD", STATION_QUERY_CARRIED_WORK},
        {"UNLOAD_SP", STATION_QUERY_CARRIED_WORK},
        {"DELIVER", STATION_QUERY_CARRIED_WORK},
        {"DELIVER_BARA", STATION_QUERY_CARRIED_WORK},
        {"DELIVER_CHILD", STATION_QUERY_CARRIED_WORK},
        {"DELIVER_CHILD2", STATION_QUERY_CARRIED_WORK},
        {"DELIVER_CHILDREN", STATION_QUERY_CARRIED_WORK},
        {"PICKUP_BY_SYOUHIN_CODE", STATION_QUERY_PRODUCT_PICKUP},
        {"PICKUP_BY_SYOUHIN_CODE2", STATION_QUERY_PRODUCT_PICKUP},
        {"PICKUP_BY_SYOUHIN_CODE3", STATION_QUERY_PRODUCT_PICKUP},
        {"PICKUP_BY_NAME", STATION_QUERY_BY_NAME},
        {"LOAD_BY_NAME", STATION_QUERY_BY_NAME},
        {"DELIVER_CONTENTS_BY_CONTENTS_BARCODE", STATION_QUERY_CONTENTS},
        {"UNLOAD_BY_BARCODE", STATION_QUERY_BY_BARCODE},
        {"DELIVER_BY_BARCODE", STATION_QUERY_BY_BARCODE},
        {"LOAD_BY_BARCODE", STATION_QUERY_BY_BARCODE},
        {"PICKUP_BY_BARCODE", STATION_QUERY_BY_BARCODE},
        {"PICKUP_CONTENTS_BY_SYOUHIN_CODE", STATION_QUERY_BY_BARCODE},
    };
    return table;
}

EStationQuery StationQueryOf(std::string_view strKeyword)
{
    constexpr std::string_view kTimeLog = "_WITH_TIME_LOG";
    if (strKeyword.ends_with(kTimeLog))
        strKeyword.remove_suffix(kTimeLog.size());
    const auto it = StationQueryTable().find(strKeyword);
    return it != StationQueryTable().end() ? it->second : STATION_QUERY_GENERAL;
}

void CopyStationPoint(const float* pFrom, float* pTo)
{
    for (int i = 0; i < 3; ++i)
        pTo[i] = pFrom[i];
}
} // namespace

void CGLInstructionListMan::KariokiStandQuery(CGLKarioki* pStation, bool bOutput, float afStand[3],
                                              float afFace[3])
{
    CGLKarioki::SPickPoints points;
    bool bPoints = true; // the three-point answer holds the stand and face points
    CGLElement* pWork = GetCurrentWork();
    switch (StationQueryOf(m_aStatusTexts[TEXT_KEYWORD]))
    {
    case STATION_QUERY_CASE_DESTINATION:
        pStation->GetPickPointsByKey(m_aStatusTexts[43], points);
        break;
    case STATION_QUERY_MISSING:
    case STATION_QUERY_CONTENTS:
    case STATION_QUERY_BY_BARCODE:
        pStation->GetPickPointsByKey(m_aStatusTexts[52], points);
        break;
    case STATION_QUERY_PRODUCT_PICKUP:
        pStation->GetProductPickPoints(m_aStatusTexts[TEXT_PICKING_TYPE], GetFromChildLevel(),
                                       m_aStatusTexts[TEXT_PRODUCT_CODE], points);
        break;
    case STATION_QUERY_BY_NAME:
        pStation->GetPickPointsOfHolder(GetChosenElement(), points);
        break;
    case STATION_QUERY_PRODUCT_DELIVERY:
    case STATION_QUERY_CARRIED_WORK:
    {
        // A spot reserved for the carried load, else where the grid would put it.
        const std::string strCode = pWork != nullptr ? pWork->m_strBarCode : std::string();
        pStation->GetInputPointByDummy(strCode, &afStand[0], &afStand[1], &afStand[2], pWork);
        pStation->GetPlacePointByDummy(strCode, &afFace[0], &afFace[1], &afFace[2], pWork);
        bPoints = false;
        break;
    }
    case STATION_QUERY_GENERAL:
    {
        const std::string strCode =
            m_pCurrentLine != nullptr ? GetArgString(*m_pCurrentLine, "Barcode", 0) : std::string();
        if (bOutput)
        {
            pStation->GetOutputPointByLoad(strCode, &afStand[0], &afStand[1], &afStand[2]);
            pStation->GetReachPointByLoad(strCode, &afFace[0], &afFace[1], &afFace[2]);
        }
        else
        {
            pStation->GetInputPointByDummy(strCode, &afStand[0], &afStand[1], &afStand[2], pWork);
            pStation->GetPlacePointByDummy(strCode, &afFace[0], &afFace[1], &afFace[2], pWork);
        }
        bPoints = false;
        break;
    }
    }
    if (!bPoints)
        return;
    CopyStationPoint(bOutput ? points.afOutput : points.afInput, afStand);
    CopyStationPoint(points.afReach, afFace);
}
