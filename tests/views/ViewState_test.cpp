// Saved view states and view sets: their records, applying them to views, and the document
// restoring its views after a model is read.
#include "devices/cameras/GLCamera.h"
#include "document/QoremuDoc.h"
#include "document/ViewHost.h"
#include "document/ViewStateRecord.h"
#include "platform/Archive.h"
#include "views/QoremuView.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The document's host over real views without windows, recording what it is asked.
class CViewsHost : public CDocViewHost
{
public:
    explicit CViewsHost(CQoremuDoc& doc, int nViews) : m_Doc(doc)
    {
        for (int i = 0; i < nViews; ++i)
            OpenNewView();
    }
    int GetViewCount() const override { return static_cast<int>(m_Views.size()); }
    void RenderAllViews() override {}
    void FocusActiveView() override {}
    void OnRunStateChanged(bool) override {}
    void OnSimulationReset() override {}
    void ForgetElement(CGLElement* p) override
    {
        for (auto& pView : m_Views)
            pView->ForgetElement(p);
    }
    void CloseView(int nView) override
    {
        m_Views.erase(m_Views.begin() + (nView - 1));
        m_Log.push_back("close " + std::to_string(nView));
    }
    void OpenNewView() override { m_Views.push_back(std::make_unique<CQoremuView>(&m_Doc)); }
    void ShowFloor(int nFloor) override { m_Log.push_back("floor " + std::to_string(nFloor)); }
    int GetActiveViewNumber() const override { return m_nActive; }
    void StoreViewState(int nView, CViewStateRecord& state) override
    {
        m_Views[nView - 1]->StoreViewState(state, nView == m_nActive);
    }
    void ApplyViewState(int nView, const CViewStateRecord& state) override
    {
        m_Views[nView - 1]->ApplyViewState(state);
        m_Log.push_back("apply " + std::to_string(nView));
    }
    void ApplyViewSetEntry(int nView, const CQoremuViewCatalogueValue& entry) override
    {
        m_Views[nView - 1]->ApplyViewSetEntry(entry);
    }
    CQoremuView& View(int nView) { return *m_Views[nView - 1]; }

    CQoremuDoc& m_Doc;
    std::vector<std::unique_ptr<CQoremuView>> m_Views;
    std::vector<std::string> m_Log;
    int m_nActive = 1;
};

CViewPoint* NewViewPoint(float fDistance)
{
    auto* p = new CViewPoint;
    p->m_fDistance = fDistance;
    return p;
}

// A record of the given version as older programs wrote it: every field it holds set apart
// from the defaults, no viewpoints and one track entry.
std::vector<std::uint8_t> OldState(int nVersion)
{
    CArchive out;
    out << std::int32_t(nVersion) << std::int32_t(3) << 40.0f << 1.0f << 2.0f << 3.0f << 30.0f
        << 45.0f;
    out.WriteCount(0);
    out.WriteCount(1);
    CViewPoint track;
    out.WriteObject(&track);
    for (int i = 0; i < 11; ++i)
        out << std::int32_t(0);
    out << std::int32_t(0) << std::int32_t(0);
    if (nVersion > 1)
        for (int i = 0; i < 8; ++i)
            out << 0.5f;
    if (nVersion > 2)
        out << std::int32_t(0x40);
    if (nVersion > 3)
        out << std::int32_t(1) << std::int32_t(CQoremuView::PROJ_LEFT);
    if (nVersion > 4)
        out << std::int32_t(2) << std::int32_t(0);
    if (nVersion > 5)
        out << std::int32_t(1);
    return out.GetBuffer();
}
} // namespace

TEST(ViewState, AVersionSixRecordRoundTripsByteForByte)
{
    CViewStateRecord state;
    state.m_ViewPoints.AddTail(NewViewPoint(12.0f));
    state.m_Track.AddTail(NewViewPoint(13.0f));
    state.m_Track.AddTail(NewViewPoint(14.0f));
    state.m_nPlacement[6] = 10;
    state.m_nCameraNumber = 2;
    state.m_nFloor = 1;
    state.m_bAutoViewPoint = 1;
    CArchive out;
    state.Serialize(out, 0);
    CArchive in(out.GetBuffer());
    CViewStateRecord copy;
    copy.Serialize(in, 0);
    EXPECT_EQ(in.GetBytesLeft(), 0u);
    CArchive again;
    copy.Serialize(again, 0);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

TEST(ViewState, OlderRecordsLeaveTheViewsOwnValuesOfWhatTheyLack)
{
    for (int nVersion = 1; nVersion <= 6; ++nVersion)
    {
        CQoremuDoc doc;
        CQoremuView view(&doc);
        view.GetNavigation().m_fStepX = 0.25f;
        CArchive in(OldState(nVersion));
        CViewStateRecord state;
        state.Serialize(in, 3);
        ASSERT_EQ(in.GetBytesLeft(), 0u) << "version " << nVersion;
        view.ApplyViewState(state);
        EXPECT_FLOAT_EQ(view.GetDistance(), 40.0f);
        EXPECT_FLOAT_EQ(view.GetTargetCopy()[2], 3.0f);
        EXPECT_EQ(view.GetLayerMask(), 3u);
        EXPECT_EQ(view.GetTrackSize(), 1u);
        EXPECT_FLOAT_EQ(view.GetNavigation().m_fStepX, nVersion > 1 ? 0.5f : 0.25f)
            << "version " << nVersion;
        EXPECT_EQ(view.IsShowHiddenElements(), nVersion > 2);
        EXPECT_EQ(view.IsOrthographic(), nVersion > 3);
        EXPECT_EQ(view.GetProjectionKind(),
                  nVersion > 3 ? CQoremuView::PROJ_LEFT : CQoremuView::PROJ_PLAN);
        EXPECT_EQ(view.GetCurrentFloor(), nVersion > 4 ? 2 : 3) << "older: the shown floor";
        EXPECT_EQ(state.m_bActive, nVersion > 4 ? 0 : 1);
        EXPECT_EQ(view.IsAutoViewPoint(), nVersion > 5);
    }
}

TEST(ViewState, AStateTakesTheCameraItNamesAndAppendsItsTrack)
{
    CQoremuDoc doc;
    auto* pCamera = new CGLCamera;
    doc.AddElement(pCamera, true);
    CQoremuView source(&doc);
    source.SetDistance(17.0f);
    source.OnCommand(32903); // look through the camera
    CViewPoint point;
    point.m_fDistance = 9.0f;
    source.AddViewPoint(point);
    CViewStateRecord state;
    source.StoreViewState(state, true);
    ASSERT_EQ(state.m_bCameraView, 1);
    EXPECT_EQ(state.m_bActive, 1);
    state.m_Track.AddTail(NewViewPoint(5.0f));
    state.m_Track.AddTail(NewViewPoint(6.0f));

    CQoremuView view(&doc);
    view.ApplyViewState(state);
    EXPECT_EQ(view.GetLookCamera(), pCamera);
    ASSERT_EQ(view.GetViewPoints().size(), 1u);
    EXPECT_FLOAT_EQ(view.GetViewPoints().front().m_fDistance, 9.0f);
    EXPECT_EQ(view.GetTrackSize(), 2u);
    view.ApplyViewState(state);
    EXPECT_EQ(view.GetTrackSize(), 4u) << "applied twice, the track is there twice";
    EXPECT_EQ(view.GetViewPoints().size(), 1u) << "the viewpoints are replaced";

    // Without a camera in the model the view stays in orbit mode.
    source.ForgetElement(pCamera);
    view.ForgetElement(pCamera);
    doc.RemoveElement(pCamera, 1);
    CQoremuView orbit(&doc);
    orbit.ApplyViewState(state);
    EXPECT_EQ(orbit.GetLookCamera(), nullptr);
    EXPECT_FLOAT_EQ(orbit.GetDistance(), 17.0f);
}

// A view saved in orbit mode after following camera 2 keeps that number: saved again it writes
// it back, and the next camera after it is camera 3. A number whose camera is gone stays too.
TEST(ViewState, AStateInOrbitModeKeepsItsCameraNumber)
{
    CQoremuDoc doc;
    for (int i = 0; i < 3; ++i)
        doc.AddElement(new CGLCamera, true);
    struct
    {
        int bCameraView;
        int nStored;
        int nAfterApply;
        int nAfterNext;
    } const aCases[] = {
        {0, 2, 2, 3},
        {0, 3, 3, 1}, // the count wraps to the first camera
        {1, 2, 2, 3}, // looking through camera 2, the next one is 3
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.nStored);
        CViewStateRecord state;
        state.m_bCameraView = c.bCameraView;
        state.m_nCameraNumber = c.nStored;
        CQoremuView view(&doc);
        view.ApplyViewState(state);
        EXPECT_EQ(view.GetCameraNumber(), c.nAfterApply);
        CViewStateRecord again;
        view.StoreViewState(again, true);
        EXPECT_EQ(again.m_nCameraNumber, c.nStored) << "written back as read";
        view.OnCommand(33825); // next camera
        EXPECT_EQ(view.GetCameraNumber(), c.nAfterNext);
    }
}

// A state or view-set entry that looked through a camera, read into a model without cameras:
// the view stays in orbit mode with the number the camera search gave, none, and writes that
// back; one saved in orbit mode keeps its number.
TEST(ViewState, AStateLookingThroughACameraInAModelWithoutCamerasKeepsNoNumber)
{
    CQoremuDoc doc;
    struct
    {
        int bCameraView;
        int nExpected;
    } const aCases[] = {{1, 0}, {0, 2}};
    for (const auto& c : aCases)
        for (bool bViewSet : {false, true})
        {
            SCOPED_TRACE(testing::Message()
                         << "camera view " << c.bCameraView << " view set " << bViewSet);
            CQoremuView view(&doc);
            if (bViewSet)
            {
                CQoremuViewCatalogueValue entry;
                entry.m_bCameraView = c.bCameraView;
                entry.m_nCameraNumber = 2;
                view.ApplyViewSetEntry(entry);
            }
            else
            {
                CViewStateRecord state;
                state.m_bCameraView = c.bCameraView;
                state.m_nCameraNumber = 2;
                view.ApplyViewState(state);
            }
            EXPECT_EQ(view.GetCommandState(32903).m_nCheck, 0) << "orbit mode";
            CViewStateRecord again;
            view.StoreViewState(again, true);
            EXPECT_EQ(again.m_bCameraView, 0);
            EXPECT_EQ(again.m_nCameraNumber, c.nExpected);
        }
}

// The view that was active is opened last (so it is the active one again), and the floor shown
// is its floor.
TEST(ViewState, TheDocumentOpensAViewPerStoredStateAndAppliesTheActiveOneLast)
{
    CQoremuDoc written;
    CViewsHost writer(written, 3);
    writer.View(1).SetDistance(11.0f);
    writer.View(2).SetDistance(22.0f);
    writer.View(2).SetCurrentFloor(1);
    writer.View(3).SetDistance(33.0f);
    writer.m_nActive = 2;
    written.SetViewHost(&writer);
    CArchive out;
    written.WriteModel(out);
    written.SetViewHost(nullptr);

    CQoremuDoc doc;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(doc.ReadModel(in));
    CViewsHost host(doc, 1);
    doc.SetViewHost(&host);
    doc.RestoreStoredViews();
    ASSERT_EQ(host.GetViewCount(), 3);
    EXPECT_EQ(host.m_Log, (std::vector<std::string>{"apply 1", "apply 2", "apply 3", "floor 1"}));
    EXPECT_FLOAT_EQ(host.View(1).GetDistance(), 11.0f);
    EXPECT_FLOAT_EQ(host.View(2).GetDistance(), 33.0f);
    EXPECT_FLOAT_EQ(host.View(3).GetDistance(), 22.0f);
    EXPECT_EQ(host.View(3).GetCurrentFloor(), 1);
    EXPECT_TRUE(doc.GetRecord().m_ViewStates.empty());
    doc.SetViewHost(nullptr);
}

// A track entry read with a model keeps everything it holds (its times, layers and reserved
// values as well as its pose): the model written again from its view is the model read.
TEST(ViewState, AModelsRecordedTrackIsWrittenBackAsItWasRead)
{
    CQoremuDoc written;
    auto* pState = new CViewStateRecord;
    CViewPoint* pEntry = NewViewPoint(12.0f);
    pEntry->m_StartTime = CDateTime(2007, 2, 2, 8, 0, 10);
    pEntry->m_EndTime = CDateTime(2007, 2, 2, 8, 0, 30);
    pEntry->m_bHasEnd = 1;
    pEntry->m_fReserved1 = 0.5f;
    pEntry->m_nReserved3 = 9;
    pEntry->m_nLayers = 7;
    pEntry->m_nRepeat = 1;
    pState->m_Track.AddTail(pEntry);
    pState->m_Track.AddTail(NewViewPoint(13.0f));
    written.GetRecord().m_ViewStates.push_back(pState);
    CArchive out;
    written.WriteModel(out); // without views the state read is written back

    CQoremuDoc doc;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(doc.ReadModel(in));
    CViewsHost host(doc, 1);
    doc.SetViewHost(&host);
    doc.RestoreStoredViews();
    ASSERT_EQ(host.View(1).GetTrackSize(), 2u);
    CArchive again;
    doc.WriteModel(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
    doc.SetViewHost(nullptr);
}

// A model of the current version carries no layer mask: a view opened on it shows layers 1 to 8.
TEST(ViewState, AViewOnAModelWithoutStoredViewsShowsAllEightLayers)
{
    CQoremuDoc written;
    CArchive out;
    written.WriteModel(out);
    CQoremuDoc doc;
    CArchive in(out.GetBuffer());
    ASSERT_TRUE(doc.ReadModel(in));
    EXPECT_EQ(doc.GetActiveLayers(), 255u);
    CQoremuView view(&doc);
    view.OnUpdate();
    EXPECT_EQ(view.GetLayerMask(), 255u);
}

TEST(ViewSet, SetsAreReadWithTheModelAndBringTheViewsToTheirCount)
{
    // Two entries of a set, the second active on floor 1.
    CQoremuDoc written;
    auto* pFirst = new CQoremuViewCatalogueValue;
    pFirst->m_fDistance = 15.0f;
    auto* pSecond = new CQoremuViewCatalogueValue;
    pSecond->m_fDistance = 25.0f;
    pSecond->m_nFloor = 1;
    pSecond->m_bActive = 1;
    written.GetRecord().m_NamedLists.emplace_back("TWO", std::vector<CObject*>{pFirst, pSecond});
    CArchive out;
    written.WriteModel(out);
    written.GetRecord().m_NamedLists.clear();
    delete pFirst;
    delete pSecond;

    CQoremuDoc doc;
    CArchive in(out.GetBuffer());
    std::string strError;
    ASSERT_TRUE(doc.ReadModel(in, &strError)) << strError;
    EXPECT_EQ(doc.GetViewSetNames(), std::vector<std::string>{"TWO"});
    CArchive again;
    doc.WriteModel(again);
    EXPECT_EQ(again.GetBuffer(), out.GetBuffer()) << "the set is written back as read";

    CViewsHost host(doc, 3);
    doc.SetViewHost(&host);
    EXPECT_FALSE(doc.ApplyViewSet("NONE"));
    ASSERT_TRUE(doc.ApplyViewSet("TWO"));
    EXPECT_EQ(host.GetViewCount(), 2) << "the third view is closed";
    EXPECT_EQ(host.m_Log, (std::vector<std::string>{"close 3", "floor 1"}));
    // The active view (the first) takes the entry marked active, the other view the rest.
    EXPECT_FLOAT_EQ(host.View(1).GetDistance(), 25.0f);
    EXPECT_FLOAT_EQ(host.View(2).GetDistance(), 15.0f);
    EXPECT_EQ(host.View(1).GetCurrentFloor(), 1);
    EXPECT_EQ(doc.GetCurrentFloor(), 1);
    host.m_nActive = 2;
    ASSERT_TRUE(doc.ApplyViewSet("TWO"));
    EXPECT_FLOAT_EQ(host.View(1).GetDistance(), 15.0f);
    EXPECT_FLOAT_EQ(host.View(2).GetDistance(), 25.0f);

    // A set chosen while a camera gate holds a view leaves the hold to the gate.
    auto* pCamera = new CGLCamera;
    doc.AddElement(pCamera, true);
    host.View(1).SwitchCameraView(pCamera, true, -2, 0.0);
    ASSERT_EQ(host.View(1).GetSwitchPriority(), -2);
    ASSERT_TRUE(doc.ApplyViewSet("TWO"));
    EXPECT_EQ(host.View(1).GetLookCamera(), nullptr);
    EXPECT_EQ(host.View(1).GetSwitchPriority(), -2);
    doc.SetViewHost(nullptr);
}

// A viewpoint record holds what its version held: an older one leaves the later fields at their
// defaults (layers 1 to 8 below version 4), and every viewpoint is written as version 7.
TEST(ViewPointRecord, OlderVersionsReadTheFieldsTheyHoldAndAreWrittenAsVersionSeven)
{
    const CDateTime start(2007, 2, 2, 8, 0, 10), end(2007, 2, 2, 8, 0, 30);
    for (int nVersion = 1; nVersion <= 7; ++nVersion)
    {
        CArchive out;
        out << std::int32_t(nVersion) << 12.0f << 1.0f << 2.0f << 3.0f << 30.0f << 45.0f;
        if (nVersion > 1)
            out << start << end << std::int32_t(1);
        if (nVersion > 2)
            out << 0.5f << 0.25f << std::int32_t(9);
        if (nVersion >= 4)
            out << std::int32_t(7) << std::int32_t(1);
        if (nVersion > 4)
            out << std::int32_t(0) << 0.75;
        if (nVersion > 5)
            out << std::int32_t(1);
        if (nVersion > 6)
            out.WriteObject(nullptr);

        CViewPoint point;
        CArchive in(out.GetBuffer());
        point.Serialize(in);
        EXPECT_FLOAT_EQ(point.m_fDistance, 12.0f) << nVersion;
        EXPECT_FLOAT_EQ(point.m_fAzimuth, 45.0f) << nVersion;
        EXPECT_EQ(point.m_bHasEnd, nVersion > 1 ? 1 : 0) << nVersion;
        EXPECT_EQ(point.m_EndTime, nVersion > 1 ? end : CDateTime(0.0)) << nVersion;
        EXPECT_EQ(point.m_nReserved3, nVersion > 2 ? 9 : 0) << nVersion;
        EXPECT_EQ(point.m_nLayers, nVersion >= 4 ? 7 : 255) << nVersion;
        EXPECT_EQ(point.m_nRepeat, nVersion >= 4 ? 1 : 0) << nVersion;
        EXPECT_DOUBLE_EQ(point.m_Span.GetTotalDays(), nVersion > 4 ? 0.75 : 0.0) << nVersion;
        EXPECT_EQ(point.m_nDifferenceMode, nVersion > 5 ? 1 : 0) << nVersion;

        CArchive again;
        point.Serialize(again);
        CArchive back(again.GetBuffer());
        std::int32_t nWritten = 0;
        back >> nWritten;
        EXPECT_EQ(nWritten, 7) << nVersion;
        if (nVersion == 7)
        {
            EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
        }
    }
}

// A view-set entry as a model holds it, field by field, is read in full whatever its version
// word says, and brings a view to what it holds: the clip and distance values, the display
// options, the projection and the floor, which the document then shows too.
TEST(ViewSet, AnEntryIsReadInItsFullFormAndAppliedToAView)
{
    for (const std::int32_t nVersionWord : {1, 2})
    {
        SCOPED_TRACE(nVersionWord);
        CArchive out;
        out << nVersionWord << std::int32_t(5) << 11.0f << 1.0f << 2.0f << 3.0f << 30.0f << 60.0f;
        // Placement: flags, length, maximised x, y, minimised x, y, normal rectangle.
        for (std::int32_t n : {1, 44, 7, 8, 9, 10, 11, 12, 13, 14})
            out << n;
        out << std::int32_t(3) << std::int32_t(0) << std::int32_t(2); // show, camera flag, number
        out << 4.0f << 0.6f << 0.7f << 0.8f;
        out << std::int32_t(0x40) << std::int32_t(1) << std::int32_t(CQoremuView::PROJ_LEFT)
            << std::int32_t(1) << std::int32_t(0);
        CArchive in(out.GetBuffer());
        CQoremuViewCatalogueValue entry;
        entry.Serialize(in);
        EXPECT_EQ(in.GetBytesLeft(), 0u);
        EXPECT_EQ(entry.m_nPlacement[1], 44);
        EXPECT_EQ(entry.m_nPlacement[9], 14);
        EXPECT_EQ(entry.m_nShowCommand, 3);
        EXPECT_EQ(entry.m_nCameraNumber, 2);

        CQoremuDoc doc;
        CQoremuView view(&doc);
        view.ApplyViewSetEntry(entry);
        EXPECT_EQ(view.GetLayerMask(), 5u);
        EXPECT_FLOAT_EQ(view.GetDistance(), 11.0f);
        EXPECT_FLOAT_EQ(view.GetTargetCopy()[2], 3.0f);
        EXPECT_FLOAT_EQ(view.GetNavigation().m_fMinDistance, 4.0f);
        EXPECT_FLOAT_EQ(view.GetNavigation().m_fMinNearClip, 0.6f);
        EXPECT_FLOAT_EQ(view.GetNavigation().m_fNearFactor, 0.7f);
        EXPECT_FLOAT_EQ(view.GetNavigation().m_fNearOffset, 0.8f);
        EXPECT_TRUE(view.IsShowHiddenElements());
        EXPECT_TRUE(view.IsOrthographic());
        EXPECT_EQ(view.GetProjectionKind(), CQoremuView::PROJ_LEFT);
        EXPECT_EQ(view.GetCurrentFloor(), 1);
        EXPECT_EQ(doc.GetCurrentFloor(), 1);

        CArchive again;
        entry.Serialize(again);
        std::vector<std::uint8_t> expected = out.GetBuffer();
        expected[0] = 2; // written with version word 2
        EXPECT_EQ(again.GetBuffer(), expected);
    }
}
