#include "devices/loads/PalletSource.h"
#include "devices/loads/PartSource.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "tests/devices/loads/LoadsTestUtil.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
enum class EKind
{
    Time,
    Int,
    Bool
};

struct SSetting
{
    const char* pszName;
    float fValue;
    EKind kind;
};

// The steps (of one second each, from 1) in which the source's next device took a load.
template <class TSource>
std::vector<int> StepsOfLoads(const std::vector<SSetting>& settings, int nSteps)
{
    CQoremuDoc doc;
    PrepareRun(doc, 1.0, 1.0);
    auto* pSource = AddTo<TSource>(doc, "SOURCE_");
    auto* pNext = AddTo<CRoomElement>(doc, "ROOM_", 3.0f);
    pSource->SetNextDevice(pNext);
    for (const SSetting& s : settings)
    {
        CMessageParam param;
        if (s.kind == EKind::Bool)
            param.SetBool(s.fValue != 0.0f ? 1 : 0);
        else if (s.kind == EKind::Int)
            param.SetInt(static_cast<int>(s.fValue));
        else
            param.SetFloat(s.fValue);
        EXPECT_TRUE(SetClassPropertyValue(pSource, s.pszName, param)) << s.pszName;
    }
    std::vector<int> aSteps;
    for (int n = 1; n <= nSteps; ++n)
    {
        const std::size_t nBefore = pNext->m_WorkList.size();
        doc.SimulationStep();
        if (pNext->m_WorkList.size() > nBefore)
            aSteps.push_back(n);
    }
    return aSteps;
}
} // namespace

// The part source and the pallet source pace their loads by the same generation settings, set
// through the same property names: the same settings give loads in the same steps.
TEST(CSourceGeneration, BothSourcesPaceTheirLoadsAlikeBySettingsSetAsProperties)
{
    struct
    {
        const char* pszCase;
        std::vector<SSetting> settings;
        std::vector<int> aSteps;
    } const aCases[] = {
        {"interval",
         {{"Interval", 2.5f, EKind::Time}},
         {3, 6, 8, 11}}, // the time past an interval counts on
        {"start time",
         {{"Interval", 1.0f, EKind::Time},
          {"GenerationStartTimeFlag", 1, EKind::Bool},
          {"GenerationStartTime", 5.0f, EKind::Time}},
         {6, 7, 8, 9, 10, 11, 12}}, // counting from the fifth second, the clock at a step's end
        {"end time",
         {{"Interval", 1.0f, EKind::Time},
          {"GenerationEndTimeFlag", 1, EKind::Bool},
          {"GenerationEndTime", 6.0f, EKind::Time}},
         {2, 3, 4, 5}}, // the sixth second is the end
        {"end flag with no end time",
         {{"Interval", 1.0f, EKind::Time}, {"GenerationEndTimeFlag", 1, EKind::Bool}},
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}, // an end time of 0 alone opens no window
        {"end flag with no end time beside the start flag",
         {{"Interval", 1.0f, EKind::Time},
          {"GenerationStartTimeFlag", 1, EKind::Bool},
          {"GenerationEndTimeFlag", 1, EKind::Bool}},
         {}}, // the window of the start flag ends at 0
        {"count limit",
         {{"Interval", 0.5f, EKind::Time},
          {"GenerationLimitCountFlag", 1, EKind::Bool},
          {"GenerationLimitCount", 3, EKind::Int}},
         {1, 2, 3}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.pszCase);
        EXPECT_EQ(StepsOfLoads<CGLPartSource>(c.settings, 12), c.aSteps);
        EXPECT_EQ(StepsOfLoads<CGLPalletSource>(c.settings, 12), c.aSteps);
    }
}
