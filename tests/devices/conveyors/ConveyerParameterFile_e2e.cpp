// The device-parameter file of the section conveyor and the curved conveyor: what it writes for
// each, in which order, and what a file written from one model does to another.
#include "data/ParameterFile.h"
#include "devices/conveyors/GLSectionConveyer.h"
#include "devices/conveyors/GLTurnCurveConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// The entries the file writes for the element, a group's members as "Group.Member", in order.
std::vector<std::string> ParameterFileEntries(CGLElement* pElement)
{
    CXmlParameterFile file;
    std::vector<std::string> entries;
    for (const CGLElementParamProperty* p : file.GetPropertyList(pElement))
    {
        if (p == nullptr)
            continue;
        if (!p->IsPropertyGroup())
        {
            entries.push_back(p->GetName());
            continue;
        }
        for (const CGLElementParamProperty* pMember :
             static_cast<const CGLElementParamPropertyGroup*>(p)->GetChildren())
            entries.push_back(p->GetName() + "." + pMember->GetName());
    }
    return entries;
}

// The place of str among the entries; entries.size() when absent.
std::size_t EntryPlace(const std::vector<std::string>& entries, const std::string& str)
{
    std::size_t i = 0;
    while (i < entries.size() && entries[i] != str)
        ++i;
    return i;
}

bool HasEntryStartingWith(const std::vector<std::string>& entries, const std::string& strPrefix)
{
    for (const std::string& s : entries)
        if (s.rfind(strPrefix, 0) == 0)
            return true;
    return false;
}

CGLSectionConveyer* AddSectionOfForm(CModelBuilder& b, float x, int nForm)
{
    auto* p = b.CreateAs<CGLSectionConveyer>("CGLSectionConveyer", "SECTION_CONVEYER_", x, 0.0f);
    p->SetForm(nForm);
    p->OnParametersChanged();
    return p;
}
} // namespace

// The section's entries are the standard ones without the bar code, its arm colours 4 and 5
// right behind colour 3 and its two style forms right behind Form. A file that turns a merge
// from both sides into a merge from the +Z side, with a Length below the Width, leaves the
// section validated: as long as it is wide, its -Z feeder cut off, its +Z feeder kept.
TEST(ConveyerParameterFile, ASectionFileCarriesItsArmColoursAndFormsAndTheReadSectionIsValidated)
{
    CScopedMessageRecorder messages;
    CQoremuDoc source;
    CModelBuilder bs(source);
    CGLSectionConveyer* pWritten = AddSectionOfForm(bs, 0.0f, 2);
    pWritten->m_fLength = 0.3f; // below the width 0.4, as a file may hold it
    pWritten->SetColor4G(0.25f);
    pWritten->SetColor5B(0.5f);
    pWritten->SetForm2(1);
    pWritten->SetForm3(2);
    pWritten->SetLegs(0);
    pWritten->SetShowMark1(0);

    const std::vector<std::string> entries = ParameterFileEntries(pWritten);
    EXPECT_FALSE(HasEntryStartingWith(entries, "BarCode"));
    const std::size_t nColor3 = EntryPlace(entries, "Color3.B");
    ASSERT_LT(nColor3, entries.size());
    const std::vector<std::string> arms(entries.begin() + static_cast<std::ptrdiff_t>(nColor3) + 1,
                                        entries.begin() + static_cast<std::ptrdiff_t>(nColor3) + 7);
    EXPECT_EQ(arms, (std::vector<std::string>{"Color4.R", "Color4.G", "Color4.B", "Color5.R",
                                              "Color5.G", "Color5.B"}));
    ASSERT_LT(EntryPlace(entries, "Form"), entries.size());
    EXPECT_EQ(EntryPlace(entries, "Form2"), EntryPlace(entries, "Form") + 1);
    EXPECT_EQ(EntryPlace(entries, "Form3"), EntryPlace(entries, "Form2") + 1);
    EXPECT_LT(EntryPlace(entries, "Arrow"), entries.size());
    EXPECT_LT(EntryPlace(entries, "Legs"), entries.size());

    const std::string strPath = qpath::CreateTempFolder("section-parameters") + "/Section.xml";
    ASSERT_TRUE(SaveModelDeviceParameters(source, strPath));

    CQoremuDoc target;
    CModelBuilder bt(target);
    CGLSectionConveyer* pRead = AddSectionOfForm(bt, 0.0f, 5);
    CGLElement* pPlus = AddStraightConveyor(bt, 0.0f, 3.0f, 2.0, 90.0);
    CGLElement* pMinus = AddStraightConveyor(bt, 0.0f, -3.0f, 2.0, -90.0);
    bt.Connect(pPlus, pRead, 1);
    bt.Connect(pMinus, pRead, 2);
    ASSERT_EQ(pRead->IsInputOf(pPlus), 1);
    ASSERT_EQ(pRead->IsInputOf(pMinus), 2);

    ASSERT_TRUE(LoadModelDeviceParameters(target, strPath));
    EXPECT_EQ(pRead->GetForm(), 2);
    EXPECT_FLOAT_EQ(pRead->GetWidth(), 0.4f);
    EXPECT_FLOAT_EQ(pRead->GetLength(), 0.4f);
    EXPECT_FLOAT_EQ(pRead->GetColor4G(), 0.25f);
    EXPECT_FLOAT_EQ(pRead->GetColor5B(), 0.5f);
    EXPECT_EQ(pRead->GetForm2(), 1);
    EXPECT_EQ(pRead->GetForm3(), 2);
    EXPECT_EQ(pRead->GetLegs(), 0);
    EXPECT_EQ(pRead->GetShowMark1(), 0);
    EXPECT_EQ(pMinus->GetNextDevice(), nullptr);
    EXPECT_TRUE(pRead->GetSideInlets(2).empty());
    EXPECT_EQ(pPlus->GetNextDevice(), pRead);
    EXPECT_EQ(pRead->IsInputOf(pPlus), 1);
    int nInlets = -1, nBranches = -1;
    pRead->GetConnectionCounts(&nInlets, &nBranches);
    EXPECT_EQ(nInlets, 1);
    EXPECT_EQ(nBranches, 0);
    EXPECT_EQ(messages.GetCount(), 0u);
}

// The curve's entries give its arc, not its length: Height, Width, Climb, Angle and Radius under
// Dimention, the load gap right behind the rotation and the two elevation angles behind it, and
// no bar code or colour 3. A curve read from the file takes the arc and rides the helix length
// that it gives.
TEST(ConveyerParameterFile, ACurveFileCarriesItsArcAndTheReadCurveRidesTheHelixLength)
{
    CScopedMessageRecorder messages;
    auto addCurve = [](CModelBuilder& b) {
        return b.CreateAs<CGLTurnCurveConveyer>("CGLTurnCurveConveyer", "RIGHT_CURVE_", 0.0f, 0.0f);
    };
    CQoremuDoc source;
    CModelBuilder bs(source);
    CGLTurnCurveConveyer* pWritten = addCurve(bs);
    pWritten->SetClimb(1.0f);
    pWritten->SetAngle(60.0f);
    pWritten->SetRadius(2.5f);
    pWritten->SetLoadGap(0.05f);
    pWritten->SetInputElevationAngle(4.0f);

    const std::vector<std::string> entries = ParameterFileEntries(pWritten);
    std::vector<std::string> dimention;
    for (const std::string& s : entries)
        if (s.rfind("Dimention.", 0) == 0)
            dimention.push_back(s);
    EXPECT_EQ(dimention,
              (std::vector<std::string>{"Dimention.Height", "Dimention.Width", "Dimention.Climb",
                                        "Dimention.Angle", "Dimention.Radius"}));
    EXPECT_FALSE(HasEntryStartingWith(entries, "BarCode"));
    EXPECT_FALSE(HasEntryStartingWith(entries, "Color3"));
    ASSERT_LT(EntryPlace(entries, "Rotate.Z"), entries.size());
    EXPECT_EQ(EntryPlace(entries, "WorkMargin"), EntryPlace(entries, "Rotate.Z") + 1);
    EXPECT_EQ(EntryPlace(entries, "ElevationAngle.Input"), EntryPlace(entries, "WorkMargin") + 1);
    EXPECT_EQ(EntryPlace(entries, "ElevationAngle.Output"),
              EntryPlace(entries, "ElevationAngle.Input") + 1);
    EXPECT_LT(EntryPlace(entries, "Arrow"), entries.size());
    EXPECT_LT(EntryPlace(entries, "Legs"), entries.size());

    const std::string strPath = qpath::CreateTempFolder("curve-parameters") + "/Curve.xml";
    ASSERT_TRUE(SaveModelDeviceParameters(source, strPath));

    CQoremuDoc target;
    CModelBuilder bt(target);
    CGLTurnCurveConveyer* pRead = addCurve(bt);
    ASSERT_TRUE(LoadModelDeviceParameters(target, strPath));
    EXPECT_FLOAT_EQ(pRead->GetClimb(), 1.0f);
    EXPECT_FLOAT_EQ(pRead->GetAngle(), 60.0f);
    EXPECT_FLOAT_EQ(pRead->GetRadius(), 2.5f);
    EXPECT_FLOAT_EQ(pRead->GetWorkMargin(), 0.05f);
    EXPECT_FLOAT_EQ(pRead->GetInputElevationAngle(), 4.0f);
    const double dFlat = std::numbers::pi * 60.0 / 180.0 * 2.5;
    EXPECT_NEAR(pRead->GetLength(), std::sqrt(1.0 + dFlat * dFlat), 1e-5);
    EXPECT_EQ(messages.GetCount(), 0u);
}
