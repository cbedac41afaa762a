#pragma once

#include "../../support/LoadedObjects.h"
#include "ConveyerTestKit.h"
#include "devices/conveyors/GLConveyer.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "geometry/Vect3f.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// Helpers shared by the tests of the curved, turn and accumulation conveyors.

// A profile file of its own for the test's lifetime.
class CCurveTestProfile
{
public:
    CCurveTestProfile()
    {
        m_strPath = (std::filesystem::temp_directory_path() /
                     ("curve_profile_" + std::to_string(::getpid()) + ".ini"))
                        .string();
        std::filesystem::remove(m_strPath);
        SetProfileFileName(m_strPath);
    }
    ~CCurveTestProfile()
    {
        SetProfileFileName("");
        std::filesystem::remove(m_strPath);
    }
    // The "key=value" lines of one section, in file order.
    std::vector<std::string> Section(const std::string& strSection) const
    {
        std::ifstream in(m_strPath);
        std::vector<std::string> lines;
        std::string line;
        bool bIn = false;
        while (std::getline(in, line))
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line.front() == '[')
                bIn = line == "[" + strSection + "]";
            else if (bIn && !line.empty())
                lines.push_back(line);
        }
        return lines;
    }
    void Write(const std::string& strText) const
    {
        std::ofstream out(m_strPath);
        out << strText;
    }
    std::string m_strPath;
};

inline std::vector<std::uint8_t> StoreRecord(CObject& object)
{
    CArchive ar;
    object.Serialize(ar);
    return ar.GetBuffer();
}

// Reads a record into the object; answers the bytes left over. With bLeaveLoaded what the
// archive made along with it (neighbours, loads) is the test's until it ends, else the object's.
inline std::size_t LoadRecord(CObject& object, const std::vector<std::uint8_t>& aBytes,
                              bool bLeaveLoaded = false)
{
    CArchive in(aBytes);
    object.Serialize(in);
    if (bLeaveLoaded)
        LeaveLoadedToTest(in);
    return in.GetBytesLeft();
}

// The world point of a point of a carried load's own frame (x along its transport coordinate).
inline CVect3f CarriedPoint(CGLElement& carrier, CGLElement& load, double dx, double dy = 0.0,
                            double dz = 0.0)
{
    CVect3f p(load.GetLocalX() + dx, load.m_fPositionZ + dy, load.m_fPositionY + dz);
    carrier.LocalToWorldFrom(p, &load);
    return p;
}

inline std::vector<std::string> PropertyNames(const CPropertyList& list)
{
    std::vector<std::string> names;
    for (CGLElementParamProperty* p : list)
        names.push_back(p->GetName());
    return names;
}

// Sets a float property of the element as the property sheet does; false when it is refused.
inline bool SetFloatProperty(CGLElement* pElement, const std::string& strName, float fValue)
{
    CMessageParam param;
    param.SetFloat(fValue);
    return SetClassPropertyValue(pElement, strName, param);
}

// Hands the curve a load as a climbing curve left it (tilted 7 degrees), checks that it rides
// level on the flat curve, and then gives the curve a climb of 1 through its properties.
inline CTestLoad* HandTiltedLoadThenClimbOne(CConveyerModel& model, CGLConveyer* pCurve)
{
    CTestLoad* pLoad = model.Add(new CTestLoad("A"));
    pLoad->SetLocalRotationY(7.0f);
    EXPECT_TRUE(pCurve->AddBox(pLoad));
    EXPECT_FLOAT_EQ(pLoad->m_fRotationY, 0.0f) << "level on a flat curve";
    EXPECT_TRUE(SetFloatProperty(pCurve, "Climb", 1.0f));
    return pLoad;
}
