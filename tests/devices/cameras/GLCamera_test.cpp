#include "devices/cameras/GLCamera.h"
#include "devices/cameras/GLCameraGate.h"
#include "document/QoremuDoc.h"
#include "document/UndoCommands.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/GL3DDimension.h"
#include "elements/GL3DSGraphic.h"
#include "elements/NamedConnections.h"
#include "elements/SharedFunctions.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "tests/support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct SPose
{
    float afEye[3], afTarget[3], afUp[3], fDistance, fElevation, fAzimuth;
};

SPose PoseOf(CGLCamera& camera)
{
    SPose p{};
    camera.GetPose(p.afEye, p.afTarget, p.afUp, &p.fDistance, &p.fElevation, &p.fAzimuth);
    return p;
}

void ExpectPoint(const float* p, float x, float y, float z, const char* pszWhat)
{
    EXPECT_NEAR(p[0], x, 1e-4) << pszWhat;
    EXPECT_NEAR(p[1], y, 1e-4) << pszWhat;
    EXPECT_NEAR(p[2], z, 1e-4) << pszWhat;
}
} // namespace

TEST(GLCamera, NewCameraLooksAlongItsLocalXFromItsOriginWithoutADraw)
{
    CGLCamera camera;
    camera.SetLocalX(3.0f);
    camera.m_fPositionZ = 1.0f; // height
    camera.m_fPositionY = 2.0f;
    camera.m_fRotationZ = 90.0f; // about the height axis: local X turns to -Y
    const SPose p = PoseOf(camera);
    ExpectPoint(p.afEye, 3.0f, 1.0f, 2.0f, "eye");
    ExpectPoint(p.afTarget, 3.0f, 1.0f, -18.0f, "target");
    ExpectPoint(p.afUp, 0.0f, 1.0f, 0.0f, "up");
    EXPECT_FLOAT_EQ(p.fDistance, 20.0f);
    EXPECT_NEAR(p.fElevation, 0.0f, 1e-4);
    EXPECT_NEAR(p.fAzimuth, 0.0f, 1e-3); // the eye stands on the +Y side of the aim
    EXPECT_FLOAT_EQ(camera.GetNearClip(), 0.2f);
}

TEST(GLCamera, NearPlaneFollowsRatioConstantAndMinimum)
{
    struct SCase
    {
        float fDistance, fRatio, fConst, fMin, fNear;
    };
    for (const SCase& c :
         {SCase{100.0f, 0.01f, 0.2f, 0.5f, 1.2f}, SCase{10.0f, 0.01f, 0.2f, 0.5f, 0.5f},
          SCase{20.0f, 0.0f, 0.2f, 0.2f, 0.2f}})
    {
        CGLCamera camera;
        camera.SetViewDistance(c.fDistance);
        camera.SetNearClipRatio(c.fRatio);
        camera.SetNearClipConst(c.fConst);
        camera.SetMinClipDistance(c.fMin);
        EXPECT_NEAR(camera.GetNearClip(), c.fNear, 1e-6) << c.fDistance;
    }
}

TEST(GLCamera, ZoomMovesTheEyeAndStopsAtItsBounds)
{
    CGLCamera camera;
    camera.SetZoom(2.0f);
    SPose p = PoseOf(camera);
    ExpectPoint(p.afEye, 10.0f, 0.0f, 0.0f, "zoomed eye half-way");
    EXPECT_FLOAT_EQ(p.fDistance, 10.0f);

    camera.SetZoom(95.0f);
    camera.ZoomIn();
    EXPECT_EQ(camera.GetZoom(), 100.0f);
    camera.ZoomIn();
    EXPECT_EQ(camera.GetZoom(), 100.0f);
    camera.SetZoom(0.0105f);
    camera.ZoomOut();
    EXPECT_EQ(camera.GetZoom(), 0.01f);
}

TEST(GLCamera, TargetIsAimedAtAndUseViewDistanceKeepsTheEyeAtViewDistance)
{
    CGLElement target;
    target.SetLocalX(50.0f);
    CGLCamera camera;
    camera.SetTarget(&target);
    camera.SetViewDistance(20.0f);

    SPose p = PoseOf(camera);
    ExpectPoint(p.afTarget, 50.0f, 0.0f, 0.0f, "aimed point");
    ExpectPoint(p.afEye, 0.0f, 0.0f, 0.0f, "eye at the camera");
    EXPECT_FLOAT_EQ(p.fDistance, 50.0f);

    camera.SetUseViewDistance(1);
    p = PoseOf(camera);
    ExpectPoint(p.afEye, 30.0f, 0.0f, 0.0f, "eye 20 m before the target");
    EXPECT_FLOAT_EQ(p.fDistance, 20.0f);

    // A point in the target's kept frame: the frame turns with the target.
    target.m_fRotationZ = 90.0f;
    camera.SetTargetOffset(0.0f, 0.0f, 4.0f);
    camera.KeepTargetFrame();
    camera.SetUseViewDistance(0);
    p = PoseOf(camera);
    ExpectPoint(p.afTarget, 54.0f, 0.0f, 0.0f, "offset through the target's frame");
    camera.ReleaseTargetFrame();

    // The deleted target leaves the camera on its own axis again.
    camera.OnElementDeleted(&target);
    EXPECT_EQ(camera.GetTarget(), nullptr);
    p = PoseOf(camera);
    ExpectPoint(p.afTarget, 20.0f, 0.0f, 0.0f, "own axis");
}

TEST(GLCamera, UpWithoutHeightGivesElevationBySignOfEyeHeight)
{
    for (const float fHeight : {2.0f, -2.0f})
    {
        CGLCamera camera;
        camera.m_fPositionZ = fHeight;
        camera.m_fRotationY = 90.0f; // local up turns to -X: looks straight up
        const SPose p = PoseOf(camera);
        EXPECT_NEAR(p.afUp[1], 0.0f, 1e-6);
        EXPECT_EQ(p.fElevation, fHeight > 0.0f ? 90.0f : -90.0f);
        EXPECT_NEAR(p.fAzimuth, std::atan2(p.afUp[0], p.afUp[2]) * 180.0 / M_PI, 1e-3);
    }
}

TEST(GLCamera, ProfileSectionWritesItsDefaults)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_camera_");
    const std::string strFile = (dir / "types.ini").string();
    SetProfileFileName(strFile);
    CGLCamera camera;
    EXPECT_EQ(GetProfileString(strFile, "Camera", "UseViewDistance", "-"), "FALSE");
    EXPECT_EQ(GetProfileString(strFile, "Camera", "ViewDistance", "-"), "20.000000");
    EXPECT_EQ(GetProfileString(strFile, "Camera", "Color_1_Blue", "-"), "229");
    WriteProfileString(strFile, "Camera", "UseViewDistance", "TRUE");
    WriteProfileString(strFile, "Camera", "NearClipConst", "0.5");
    CGLCamera second;
    EXPECT_EQ(second.GetUseViewDistance(), 1);
    EXPECT_FLOAT_EQ(second.GetNearClipConst(), 0.5f);

    // A section that lacks the switch gets the switch's default TRUE written in, whatever the
    // reading camera's own value; that camera keeps its own, the next one takes the default.
    {
        std::ofstream(strFile, std::ios::trunc) << "[Camera]\nViewDistance=30\n";
    }
    CGLCamera third;
    EXPECT_FLOAT_EQ(third.GetViewDistance(), 30.0f);
    EXPECT_EQ(third.GetUseViewDistance(), 0);
    EXPECT_EQ(GetProfileString(strFile, "Camera", "UseViewDistance", "-"), "TRUE");
    CGLCamera fourth;
    EXPECT_EQ(fourth.GetUseViewDistance(), 1);
    SetProfileFileName({});
    std::filesystem::remove_all(dir);
}

namespace
{
// The keys of one section of a profile file, in the order the file holds them.
std::vector<std::pair<std::string, std::string>> SectionKeys(const std::string& strFile,
                                                             const std::string& strSection)
{
    FlushProfileCache();
    std::vector<std::pair<std::string, std::string>> keys;
    std::ifstream file(strFile);
    std::string strLine;
    bool bIn = false;
    while (std::getline(file, strLine))
    {
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (!strLine.empty() && strLine[0] == '[')
            bIn = strLine == "[" + strSection + "]";
        else if (const auto n = strLine.find('='); bIn && n != std::string::npos)
            keys.emplace_back(strLine.substr(0, n), strLine.substr(n + 1));
    }
    return keys;
}
} // namespace

// The camera a new gate gets comes with the "Camera" type defaults: the gate has made the file,
// so the camera fills in each key its section lacks, the sizes and distances in "%-f" and the
// colours 0..255 from its own values, UseViewDistance with the switch's default word TRUE; a
// camera made later reads the values the user put there.
TEST(GLCamera, ANewGatesCameraWritesAndReadsTheCameraSection)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_camera_");
    const std::string strFile = (dir / "types.ini").string();
    SetProfileFileName(strFile);
    {
        CQoremuDoc doc;
        CGLElement* pGate = doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_");
        ASSERT_NE(pGate, nullptr);
        ASSERT_NE(dynamic_cast<CGLCamera*>(pGate->GetSlotObject(1)), nullptr);
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Length", "0.150000"},        {"Height", "0.400000"},
        {"Width", "0.600000"},         {"Color_1_Red", "102"},
        {"Color_1_Green", "102"},      {"Color_1_Blue", "229"},
        {"Color_2_Red", "229"},        {"Color_2_Green", "229"},
        {"Color_2_Blue", "102"},       {"Color_3_Red", "127"},
        {"Color_3_Green", "204"},      {"Color_3_Blue", "51"},
        {"ViewDistance", "20.000000"}, {"NearClipRatio", "0.000000"},
        {"NearClipConst", "0.200000"}, {"MinClipDistance", "0.200000"},
        {"UseViewDistance", "TRUE"}};
    EXPECT_EQ(SectionKeys(strFile, "Camera"), expected);

    WriteProfileString(strFile, "Camera", "ViewDistance", "35.5 m");
    WriteProfileString(strFile, "Camera", "NearClipRatio", "0.01");
    WriteProfileString(strFile, "Camera", "Color_3_Red", "255");
    WriteProfileString(strFile, "Camera", "UseViewDistance", "TRUE");
    {
        CQoremuDoc doc;
        CGLElement* pGate = doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_");
        ASSERT_NE(pGate, nullptr);
        auto* pCamera = dynamic_cast<CGLCamera*>(pGate->GetSlotObject(1));
        ASSERT_NE(pCamera, nullptr);
        EXPECT_FLOAT_EQ(pCamera->GetViewDistance(), 35.5f);
        EXPECT_FLOAT_EQ(pCamera->GetNearClipRatio(), 0.01f);
        EXPECT_FLOAT_EQ(pCamera->GetColor3R(), 1.0f);
        EXPECT_EQ(pCamera->GetUseViewDistance(), 1);
        // 35.5 x 0.01 + 0.2 m
        EXPECT_NEAR(pCamera->GetNearClip(), 0.555f, 1e-5);
        EXPECT_EQ(pCamera->FormatFloat(2.5f), "2.500000");
        EXPECT_FLOAT_EQ(pCamera->ParseFloat("1.25 m"), 1.25f);
    }
    SetProfileFileName({});
    std::filesystem::remove_all(dir);
}

// The save-defaults command on a selected camera writes its whole section, the switch too, from
// the camera's values; a camera made afterwards takes them.
TEST(GLCamera, SavingTypeDefaultsOfASelectedCameraWritesItsSwitch)
{
    const std::filesystem::path dir = qpath::CreateTempFolder("qoremu_camera_");
    const std::string strFile = (dir / "types.ini").string();
    SetProfileFileName(strFile);
    for (const int bUse : {1, 0})
    {
        SCOPED_TRACE(bUse);
        CQoremuDoc doc;
        CGLElement* pGate = doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_");
        ASSERT_NE(pGate, nullptr);
        auto* pCamera = dynamic_cast<CGLCamera*>(pGate->GetSlotObject(1));
        ASSERT_NE(pCamera, nullptr);
        pCamera->SetUseViewDistance(bUse);
        pCamera->SetViewDistance(42.0f);
        doc.ClearSelection();
        doc.SelectElement(pCamera);
        ASSERT_TRUE(CQoremuDoc::IsCreationCommand(32769));
        EXPECT_TRUE(doc.OnCreationCommand(32769));
        EXPECT_EQ(GetProfileString(strFile, "Camera", "UseViewDistance", "-"),
                  bUse ? "TRUE" : "FALSE");
        EXPECT_EQ(GetProfileString(strFile, "Camera", "ViewDistance", "-"), "42.000000");
        CGLCamera next;
        EXPECT_EQ(next.GetUseViewDistance(), bUse);
        EXPECT_FLOAT_EQ(next.GetViewDistance(), 42.0f);
    }
    SetProfileFileName({});
    std::filesystem::remove_all(dir);
}

namespace
{
// A record of the given version as older programs wrote it, after the element base's record.
// bEarlierFlags: the flag word as an earlier version of this program left it with a frustum
// (the whole camera translucent), else as the frustum leaves it now (a translucent part).
std::vector<std::uint8_t> OldRecord(int nVersion, bool bEarlierFlags = true)
{
    CGLCamera source;
    source.SetFlagWord(0, source.GetFlagWord(0) | (bEarlierFlags ? ELEMENT_FLAG_TRANSLUCENT
                                                                 : CGLCamera::kTranslucentPartBit));
    CArchive out;
    source.CGLElement::Serialize(out);
    out << std::int32_t(nVersion);
    out.WriteObject(nullptr);
    out << std::string("TARGET") << std::int32_t(1) << std::int32_t(1);
    if (nVersion > 1)
        out << 35.0f << std::int32_t(3);
    if (nVersion > 2)
        out << std::int32_t(2) << 0.05f << 0.4f;
    if (nVersion > 3)
        out << std::string("OWNER");
    if (nVersion > 4)
        out << 1.5f << 0.3f;
    if (nVersion > 5)
    {
        out << std::int32_t(1);
        for (int i = 0; i < 12; ++i)
            out << float(i + 1);
    }
    if (nVersion > 6)
        out << std::int32_t(1);
    if (nVersion > 7)
    {
        CViewPoint pose;
        pose.m_fDistance = 7.0f;
        pose.Serialize(out);
    }
    return out.GetBuffer();
}
} // namespace

TEST(GLCamera, OldRecordsReadTheirFieldsAndAreWrittenAsVersionEight)
{
    for (int nVersion = 1; nVersion <= 8; ++nVersion)
    {
        CArchive in(OldRecord(nVersion));
        CGLCamera camera;
        camera.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u) << "version " << nVersion;
        EXPECT_EQ(camera.GetTargetName(), "TARGET");
        EXPECT_EQ(camera.GetShowFrustum(), 1);
        EXPECT_NE(camera.GetFlagWord(0) & CGLCamera::kTranslucentPartBit, 0u);
        // Written by an earlier version of this program, which marked the whole camera
        // translucent with its frustum: the body is opaque again.
        EXPECT_EQ(camera.GetFlagWord(0) & ELEMENT_FLAG_TRANSLUCENT, 0u);
        EXPECT_EQ(camera.GetViewDistance(), nVersion > 1 ? 35.0f : 20.0f);
        EXPECT_EQ(camera.GetLocalCameraNo(), nVersion > 2 ? 2 : 1);
        EXPECT_EQ(camera.GetOwnerName(), nVersion > 3 ? "OWNER" : "");
        EXPECT_EQ(camera.GetZoom(), nVersion > 4 ? 1.5f : 1.0f);
        EXPECT_EQ(camera.m_bUseModel, nVersion > 5 ? 1 : 0);
        EXPECT_EQ(camera.m_afTargetOffset[0], nVersion > 5 ? 1.0f : 0.0f);
        EXPECT_EQ(camera.m_afModelScale[2], nVersion > 5 ? 12.0f : 1.0f);
        EXPECT_EQ(camera.GetUseViewDistance(), nVersion > 6 ? 1 : 0);
        EXPECT_EQ(camera.GetStoredPose().m_fDistance, nVersion > 7 ? 7.0f : 20.0f);

        CArchive out;
        camera.Serialize(out);
        if (nVersion == 8)
        {
            EXPECT_EQ(out.GetBuffer(), OldRecord(8, false))
                << "version 8 written back byte for byte";
        }
        CArchive again(out.GetBuffer());
        CGLCamera copy;
        copy.Serialize(again);
        EXPECT_EQ(again.GetBytesLeft(), 0u);
        EXPECT_EQ(copy.GetZoom(), camera.GetZoom());
    }
}

TEST(GLCamera, AModelWithADamagedCameraNumberOpensWithTheCameraAtItsStoredPlace)
{
    std::vector<std::uint8_t> aModel;
    {
        CQoremuDoc doc;
        CGLElement* pGate = doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_");
        ASSERT_NE(pGate, nullptr);
        auto* pCamera = dynamic_cast<CGLCamera*>(pGate->GetSlotObject(1));
        ASSERT_NE(pCamera, nullptr);
        ASSERT_EQ(pCamera->GetCameraNo(), 1);
        // The number a damaged file may carry, far beyond any model's cameras.
        pCamera->SetCameraNo(10000000);
        CArchive out;
        doc.WriteModel(out);
        aModel = out.GetBuffer();
    }
    CQoremuDoc doc;
    CArchive in(aModel);
    ASSERT_TRUE(doc.ReadModel(in));
    ASSERT_EQ(doc.GetCameraArray().size(), 1u);
    auto* pCamera = dynamic_cast<CGLCamera*>(doc.GetCameraArray()[0]);
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pCamera->GetCameraNo(), 1);
    int nIndex = 0;
    EXPECT_EQ(doc.FindNextCamera(2, nIndex), pCamera);
    EXPECT_EQ(nIndex, 1);
}

// A camera aimed at a point of its target's frame (as SET_CAMERA_TARGET leaves it) aims at the
// same point after the model is saved and opened again: the target still keeps its frame.
TEST(GLCamera, AModelSavedWithACameraAimedAtItsTargetsPointAimsThereWhenOpened)
{
    std::vector<std::uint8_t> aModel;
    float afAimed[3] = {};
    {
        CQoremuDoc doc;
        CGLElement* pGate = doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_");
        CGLElement* pTarget = doc.PlaceElementOfClass("CGLCube", "CUBE_");
        ASSERT_NE(pGate, nullptr);
        ASSERT_NE(pTarget, nullptr);
        auto* pCamera = dynamic_cast<CGLCamera*>(pGate->GetSlotObject(1));
        ASSERT_NE(pCamera, nullptr);
        pTarget->SetLocalX(50.0f);
        pTarget->m_fRotationZ = 90.0f;
        pCamera->SetTarget(pTarget);
        pCamera->KeepTargetFrame();
        pCamera->SetTargetOffset(0.0f, 0.0f, 4.0f);
        const SPose before = PoseOf(*pCamera);
        std::copy(before.afTarget, before.afTarget + 3, afAimed);
        ASSERT_NEAR(afAimed[0], 54.0f, 1e-3) << "the point 4 m along the turned target's depth";
        CArchive out;
        doc.WriteModel(out);
        aModel = out.GetBuffer();
    }
    CQoremuDoc doc;
    CArchive in(aModel);
    ASSERT_TRUE(doc.ReadModel(in));
    ASSERT_EQ(doc.GetCameraArray().size(), 1u);
    auto* pCamera = dynamic_cast<CGLCamera*>(doc.GetCameraArray()[0]);
    ASSERT_NE(pCamera, nullptr);
    ASSERT_NE(pCamera->GetTarget(), nullptr);
    const SPose after = PoseOf(*pCamera);
    ExpectPoint(after.afTarget, afAimed[0], afAimed[1], afAimed[2], "aimed point after opening");
    // Released, the camera aims at the target's origin.
    pCamera->ReleaseTargetFrame();
    ExpectPoint(PoseOf(*pCamera).afTarget, 50.0f, afAimed[1], 0.0f, "the target's origin");
}

// The target deleted from the model leaves the camera on its own line of sight: it looks 20 m
// along its local X again, and the model saved afterwards opens with a camera that has no target.
TEST(GLCamera, ATargetDeletedFromTheModelLeavesTheCameraOnItsOwnAxis)
{
    std::vector<std::uint8_t> aModel;
    {
        CQoremuDoc doc;
        CGLElement* pGate = doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_");
        CGLElement* pTarget = doc.PlaceElementOfClass("CGLCube", "CUBE_");
        ASSERT_NE(pGate, nullptr);
        ASSERT_NE(pTarget, nullptr);
        auto* pCamera = dynamic_cast<CGLCamera*>(pGate->GetSlotObject(1));
        ASSERT_NE(pCamera, nullptr);
        pTarget->SetLocalX(50.0f);
        pCamera->SetTarget(pTarget);
        const SPose aimed = PoseOf(*pCamera);
        ASSERT_NEAR(aimed.fDistance, std::sqrt(50.0f * 50.0f + aimed.afEye[1] * aimed.afEye[1]),
                    1e-3);
        doc.RemoveElement(pTarget, 1);
        EXPECT_EQ(pCamera->GetTarget(), nullptr);
        const SPose own = PoseOf(*pCamera);
        EXPECT_FLOAT_EQ(own.fDistance, 20.0f);
        const float fAlong = std::sqrt(std::pow(own.afTarget[0] - own.afEye[0], 2.0f) +
                                       std::pow(own.afTarget[1] - own.afEye[1], 2.0f) +
                                       std::pow(own.afTarget[2] - own.afEye[2], 2.0f));
        EXPECT_NEAR(fAlong, 20.0f, 1e-3) << "the aimed point 20 m along the camera's own axis";
        CArchive out;
        doc.WriteModel(out);
        aModel = out.GetBuffer();
    }
    CQoremuDoc doc;
    CArchive in(aModel);
    ASSERT_TRUE(doc.ReadModel(in));
    ASSERT_EQ(doc.GetCameraArray().size(), 1u);
    auto* pCamera = dynamic_cast<CGLCamera*>(doc.GetCameraArray()[0]);
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pCamera->GetTarget(), nullptr);
    EXPECT_FLOAT_EQ(PoseOf(*pCamera).fDistance, 20.0f);
}

// A damaged file's element list may leave out a camera that its camera array names: the cameras
// of the model keep the numbers they were saved with, and stepping through them finds each.
TEST(GLCamera, AModelWhoseElementListLeavesOutACameraKeepsTheOtherCamerasNumbers)
{
    std::vector<std::uint8_t> aModel;
    {
        CQoremuDoc doc;
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_"), nullptr);
        ASSERT_EQ(doc.GetCameraArray().size(), 3u);
        CArchive out;
        doc.WriteModel(out);
        aModel = out.GetBuffer();
    }
    // The camera array holds the cameras' records and through them their gates', so the element
    // list closing the file is its count and six back-references, a gate before its camera.
    const std::size_t nTail = 2 + 6 * 2;
    ASSERT_GT(aModel.size(), nTail);
    const std::size_t nList = aModel.size() - nTail;
    ASSERT_EQ(aModel[nList], 6);
    ASSERT_EQ(aModel[nList + 1], 0);
    // The second gate and its camera are left out.
    std::vector<std::uint8_t> aDamaged(aModel.begin(), aModel.begin() + nList);
    for (std::uint8_t b : {4, 0})
        aDamaged.push_back(b);
    for (std::size_t nEntry : {0, 1, 4, 5})
        for (std::size_t k = 0; k < 2; ++k)
            aDamaged.push_back(aModel[nList + 2 + 2 * nEntry + k]);

    CQoremuDoc doc;
    CArchive in(aDamaged);
    ASSERT_TRUE(doc.ReadModel(in));
    ASSERT_EQ(doc.GetElementCount(), 4u);
    const CElementList& cameras = doc.GetCameraArray();
    ASSERT_EQ(cameras.size(), 3u);
    EXPECT_EQ(cameras[1], nullptr);
    auto* pThird = dynamic_cast<CGLCamera*>(cameras[2]);
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(pThird->GetCameraNo(), 3);
    int nIndex = 0;
    EXPECT_EQ(doc.FindNextCamera(2, nIndex), pThird);
    EXPECT_EQ(nIndex, 3);
    EXPECT_EQ(doc.FindNextCamera(4, nIndex), cameras[0]);
    EXPECT_EQ(nIndex, 1);
}

TEST(GLCamera, ItsFourNumericParametersAnswerTheElementsAccessByIndexAndItsSizeUndo)
{
    CQoremuDoc doc;
    auto* pCamera = new CGLCamera;
    doc.AddElement(pCamera, true);
    CGLElement* pElement = pCamera;
    struct SCase
    {
        int nIndex;
        float fLower, fUpper, fNow;
    };
    // RotationY, RotationZ, ViewDistance (20 m) and zoom (1); index 7 is the element's own.
    const SCase aCases[] = {{10, -90.0f, 90.0f, 0.0f},
                            {16, -180.0f, 180.0f, 0.0f},
                            {17, 0.1f, 1000.0f, 20.0f},
                            {18, 0.01f, 100.0f, 1.0f},
                            {7, 0.0f, -1.0f, 0.0f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.nIndex);
        EXPECT_FLOAT_EQ(pElement->GetDimensionOffset(c.nIndex, 0), c.fLower);
        EXPECT_FLOAT_EQ(pElement->GetDimensionOffset(c.nIndex, 1), c.fUpper);
        EXPECT_FLOAT_EQ(GetSetShapeValue(0, c.nIndex, 0.0f, pCamera), c.fNow);
    }

    // A size edit of the four sets them (a set answers 0), and its undo takes them back.
    doc.BeginUndoGroup();
    doc.RecordUndoCommand(pCamera, UNDO_SIZE);
    EXPECT_FLOAT_EQ(GetSetShapeValue(1, 10, 30.0f, pCamera), 0.0f);
    GetSetShapeValue(1, 16, 45.0f, pCamera);
    GetSetShapeValue(1, 17, 50.0f, pCamera);
    GetSetShapeValue(1, 18, 4.0f, pCamera);
    doc.CommitUndoGroup();
    EXPECT_FLOAT_EQ(pCamera->m_fRotationY, 30.0f);
    EXPECT_FLOAT_EQ(pCamera->m_fRotationZ, 45.0f);
    EXPECT_FLOAT_EQ(pCamera->GetViewDistance(), 50.0f);
    EXPECT_FLOAT_EQ(pCamera->GetZoom(), 4.0f);
    ASSERT_TRUE(doc.Undo());
    EXPECT_FLOAT_EQ(pCamera->m_fRotationY, 0.0f);
    EXPECT_FLOAT_EQ(pCamera->m_fRotationZ, 0.0f);
    EXPECT_FLOAT_EQ(pCamera->GetViewDistance(), 20.0f);
    EXPECT_FLOAT_EQ(pCamera->GetZoom(), 1.0f);
}

TEST(GLCamera, PastedReferencesTakeTheNewNamesOfTheirElements)
{
    CGLCamera camera, carrier, target;
    carrier.m_strName = "CARRIER_2";
    target.m_strName = "BOX_9";
    camera.SetOwnerName("CARRIER_1");
    camera.SetTargetName("BOX_1");
    camera.RenameReferences({{"CARRIER_1", &carrier}, {"BOX_1", &target}});
    EXPECT_EQ(camera.GetOwnerName(), "CARRIER_2");
    EXPECT_EQ(camera.GetTargetName(), "BOX_9");
    camera.RenameReferences({{"OTHER", &carrier}});
    EXPECT_EQ(camera.GetOwnerName(), "CARRIER_2") << "a name not in the map stays";
}

TEST(GLCamera, PropertiesLeaveOutTheSecondAndThirdColoursFormAndPower)
{
    CGLCamera camera;
    CPropertyList list;
    camera.AddClassProperties(list);
    for (const char* psz : {"PositionX", "RotationZ", "Color1R", "Visible"})
        EXPECT_GE(list.Find(psz), 0) << psz;
    for (const char* psz : {"Color2R", "Color3B", "Form", "Power"})
        EXPECT_EQ(list.Find(psz), -1) << psz;
}

// A copy writes the target and the owner's name only when they are copied too; the camera's own
// fields stay as they were. Its popup is the camera popup of menu 432.
TEST(GLCamera, CopyKeepsTargetAndOwnerOnlyWhenCopiedWithItAndItsMenuActsOnTheCamera)
{
    CGLCamera camera, target, gate;
    target.m_strName = "T";
    gate.m_strName = "GATE";
    camera.SetTarget(&target);
    camera.SetTargetName("T");
    camera.SetOwnerName("GATE");
    struct
    {
        CElementList copied;
        bool bTarget;
        const char* pszTarget;
        const char* pszOwner;
    } const aCases[] = {
        {{&camera}, false, "", ""},
        {{&camera, &gate}, false, "", "GATE"},
        {{&camera, &target, &gate}, true, "T", "GATE"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.copied.size());
        camera.UpdateChildList(c.copied);
        CArchive out;
        camera.Serialize(out);
        camera.DeleteChildList();
        CGLCamera back;
        CArchive in(out.GetBuffer());
        back.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(back.m_pTarget != nullptr, c.bTarget);
        EXPECT_EQ(back.GetTargetName(), c.pszTarget);
        EXPECT_EQ(back.GetOwnerName(), c.pszOwner);
        delete back.m_pTarget;
    }
    EXPECT_EQ(camera.m_pTarget, &target);
    EXPECT_EQ(camera.GetTargetName(), "T");
    EXPECT_EQ(camera.GetOwnerName(), "GATE");

    CScopedMenuRecorder menus;
    camera.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    const CMemoryMenu& menu = *menus.GetTracked()[0].m_pMenu;
    std::vector<unsigned> ids;
    for (int i = 0; i < menu.GetItemCount(); ++i)
        ids.push_back(menu.GetItemId(i));
    for (unsigned nId : {33820u, 33821u, 33824u})
        EXPECT_NE(std::find(ids.begin(), ids.end(), nId), ids.end()) << nId;

    // The gate's popup is the one before it.
    CGLCameraGate cameraGate;
    cameraGate.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 2u);
    EXPECT_EQ(menus.GetTracked()[1].m_pMenu->GetItemCount(),
              LoadElementMenu(432)->GetSubMenu(1)->GetItemCount());
}

// A 3-D dimension on a camera reads the camera's values by index under the names the camera's
// popup gives them: RotationY as value 10, RotationZ (about the height axis) as value 16; its
// own menu offers the camera's sizes and those two angles.
TEST(GLCamera, ADimensionOnACameraShowsItsTurnsByTheCamerasNames)
{
    CGLCamera camera;
    camera.m_fRotationY = 20.0f;
    camera.m_fRotationZ = 30.0f;
    CGL3DDimension dim;
    AddNamedConnectionPair("DimensionConnect", &dim, &camera);
    dim.SetValueKind(16);
    EXPECT_FLOAT_EQ(dim.GetAngle(), 30.0f);
    EXPECT_EQ(dim.GetValueKindName(), "方位角");
    dim.SetValueKind(10);
    EXPECT_FLOAT_EQ(dim.GetAngle(), 20.0f) << "RotationY, not the element's angle";
    EXPECT_EQ(dim.GetValueKindName(), "俯仰角");

    CScopedMenuRecorder menus;
    dim.ShowContextMenu();
    ASSERT_EQ(menus.GetTracked().size(), 1u);
    CPopupMenu* pKinds = menus.GetTracked()[0].m_pMenu->GetSubMenu(12);
    ASSERT_NE(pKinds, nullptr);
    ASSERT_EQ(pKinds->GetItemCount(), 5) << "three sizes and the two turns";
    EXPECT_EQ(pKinds->GetItemText(3), "俯仰角");
    EXPECT_EQ(pKinds->GetItemText(4), "方位角");
}

// The camera's data file is its 3DS model: one file name loads it at the model position, under
// the camera, at the model scale times 0.001 (mesh units are millimetres) and the model
// rotation; any other count does nothing and answers count - 1.
TEST(GLCamera, ItsDataFileIsItsModelAtAThousandthOfTheModelScale)
{
    CGLCamera camera;
    camera.m_afModelScale[0] = 2.0f;
    camera.m_afModelScale[1] = 3.0f;
    camera.m_afModelScale[2] = 4.0f;
    camera.m_afModelRotation[1] = 90.0f;
    camera.m_afModelPosition[0] = 0.5f;
    CGLElement& element = camera;
    EXPECT_EQ(element.ReadDataFile(2, {"a.3ds", "b.3ds"}), 1);
    EXPECT_EQ(camera.m_pModel, nullptr);
    EXPECT_EQ(element.ReadDataFile(1, {TestDataDir() + "/fuzz/3ds/cube.3ds"}), 0);
    ASSERT_NE(camera.m_pModel, nullptr);
    EXPECT_TRUE(camera.m_pModel->HasMesh());
    EXPECT_EQ(camera.m_pModel->GetParentDevice(), &camera);
    EXPECT_FLOAT_EQ(camera.m_pModel->m_fXScale, 0.002f);
    EXPECT_FLOAT_EQ(camera.m_pModel->m_fYScale, 0.003f);
    EXPECT_FLOAT_EQ(camera.m_pModel->m_fZScale, 0.004f);
    EXPECT_FLOAT_EQ(camera.m_pModel->m_fRotationZ, 90.0f);
    EXPECT_FLOAT_EQ(camera.m_pModel->GetLocalX(), 0.5f);
}

// Stepping through the cameras starts at the asked number and wraps round past empty places: of
// five numbered cameras only 2 and 5 are left.
TEST(GLCamera, TheNextCameraWrapsRoundPastTheNumbersOfRemovedCameras)
{
    CQoremuDoc doc;
    std::vector<CGLElement*> cameras;
    for (int i = 0; i < 5; ++i)
    {
        CGLElement* pGate = doc.PlaceElementOfClass("CGLCameraGate", "CAMERA_GATE_");
        ASSERT_NE(pGate, nullptr);
        cameras.push_back(pGate->GetSlotObject(1));
        ASSERT_NE(cameras.back(), nullptr);
    }
    for (int nGone : {0, 2, 3})
        doc.RemoveElement(cameras[static_cast<std::size_t>(nGone)], 1);
    ASSERT_EQ(doc.GetCameraArray().size(), 5u);
    struct SCase
    {
        int nStart, nIndex;
        CGLElement* pCamera;
    };
    for (const SCase& c :
         {SCase{3, 5, cameras[4]}, SCase{6, 2, cameras[1]}, SCase{2, 2, cameras[1]},
          SCase{5, 5, cameras[4]}, SCase{0, 2, cameras[1]}})
    {
        int nIndex = -1;
        EXPECT_EQ(doc.FindNextCamera(c.nStart, nIndex), c.pCamera) << "from " << c.nStart;
        EXPECT_EQ(nIndex, c.nIndex) << "from " << c.nStart;
    }
    for (int nLeft : {1, 4})
        doc.RemoveElement(cameras[static_cast<std::size_t>(nLeft)], 1);
    int nIndex = -1;
    EXPECT_EQ(doc.FindNextCamera(1, nIndex), nullptr);
    EXPECT_EQ(nIndex, 0);
}
