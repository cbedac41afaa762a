#pragma once

#include "document/ViewStateRecord.h"
#include "elements/ConnectionLabels.h"
#include "elements/NameLabel.h"
#include "views/FrameAccumulator.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CElementViewServices;
class CNameLabel;
class CDXFFloorDrawings;
class CGLFontCache;
class CGLCamera;
class CGLElement;
class CQoremuDoc;
class CViewPointTimeEditor;
struct SConnectChoice;
struct SLightRecord;
struct SNavigationParameters;

// What a model view needs of the window that shows it. The Qt widget implements it; a view
// without a window (benchmarks, gl tests) paints straight into the current GL context.
class CViewWindow
{
public:
    virtual ~CViewWindow() = default;

    virtual bool MakeCurrent() = 0;
    virtual void ReleaseCurrent() = 0;
    virtual void RequestRedraw() = 0; // a frame is painted soon through PaintFrame
    virtual void SetTitle(const std::string& strTitle) = 0;
    // The view's place among the windows of its document, from 1; 0 when the window cannot tell.
    virtual int GetViewNumber() const { return 0; }
    virtual void EnterFullScreen() = 0;
    virtual bool IsFullScreen() const = 0;
    // The navigation dialog; false on Cancel.
    virtual bool EditNavigation(SNavigationParameters& params, const std::string& strUnit) = 0;
    // A new name pop-up over the window (none: the window shows no labels).
    virtual std::unique_ptr<CNameLabel> CreateNameLabel() { return nullptr; }
    // The placement of the window's frame: flags, length, maximised x, y, minimised x, y,
    // normal left, top, right, bottom, and the show command.
    virtual void GetPlacement(std::int32_t /*anPlacement*/[10], int& /*nShow*/) const {}
    virtual void SetPlacement(const std::int32_t /*anPlacement*/[10], int /*nShow*/) {}
    // Shows the viewpoint time editor of the view (modeless), made at the first call.
    virtual void ShowViewPointEditor(CViewPointTimeEditor& /*editor*/) {}
    // The connection wizard for the two elements; false on Cancel (and without a window).
    virtual bool RunConnectWizard(CGLElement* /*pFirst*/, CGLElement* /*pSecond*/,
                                  SConnectChoice& /*choice*/)
    {
        return false;
    }
};

// Parameters of the eye navigation; edited in the navigation dialog, lengths in metres.
struct SNavigationParameters
{
    float m_fStepX = 0.05f;    // m per frame
    float m_fStepZ = 0.05f;    // m per frame
    float m_fAngleStep = 1.5f; // degrees per frame
    float m_fZoomFactor = 0.98f;
    float m_fMinDistance = 2.0f; // m
    float m_fMinNearClip = 0.3f; // m
    float m_fNearFactor = 0.15f;
    float m_fNearOffset = 0.0f; // m
};

// One recorded eye pose (track entries and the view's own viewpoints).
struct SEyePose
{
    float m_fDistance = 30.0f;
    float m_afTarget[3] = {0.0f, 0.0f, 0.0f};
    float m_fElevation = 0.0f;       // degrees
    float m_fAzimuth = 0.0f;         // degrees
    CGLElement* m_pCamera = nullptr; // a pose taken in camera view: its camera
};

// Writes the pose into a stored record (view state, view-set entry or viewpoint).
template <class TRecord> void PutPose(TRecord& r, const SEyePose& pose)
{
    r.m_fDistance = pose.m_fDistance;
    r.m_fTargetX = pose.m_afTarget[0];
    r.m_fTargetY = pose.m_afTarget[1];
    r.m_fTargetZ = pose.m_afTarget[2];
    r.m_fElevation = pose.m_fElevation;
    r.m_fAzimuth = pose.m_fAzimuth;
}

// The projection of a view for a given eye distance.
struct SProjection
{
    double m_dFovy = 45.0; // degrees
    double m_dNear = 5.0;
    double m_dFar = 150.0;
    double m_dAspect = 1.0;
};

// Mouse buttons and key modifiers as the view sees them.
enum : unsigned
{
    VIEW_LBUTTON = 0x1,
    VIEW_RBUTTON = 0x2,
    VIEW_MBUTTON = 0x10,
    VIEW_SHIFT = 0x4,
    VIEW_CONTROL = 0x8,
};

// Keys the view reacts to.
enum EViewKey
{
    VIEW_KEY_OTHER,
    VIEW_KEY_UP,
    VIEW_KEY_DOWN,
    VIEW_KEY_ESCAPE,
    VIEW_KEY_F2,
    VIEW_KEY_F3,
    VIEW_KEY_F4,
    VIEW_KEY_F5,
    VIEW_KEY_RETURN,
    VIEW_KEY_SPACE,
    VIEW_KEY_Q,
    VIEW_KEY_ADD,
    VIEW_KEY_DELETE,
    VIEW_KEY_LEFT,
    VIEW_KEY_RIGHT,
    VIEW_KEY_DECIMAL, // the keypad's decimal point or the full stop
    VIEW_KEY_PAD0,    // keypad digits 0 to 9 in order
    VIEW_KEY_PAD1,
    VIEW_KEY_PAD2,
    VIEW_KEY_PAD3,
    VIEW_KEY_PAD4,
    VIEW_KEY_PAD5,
    VIEW_KEY_PAD6,
    VIEW_KEY_PAD7,
    VIEW_KEY_PAD8,
    VIEW_KEY_PAD9,
};

// The state of a command for menus and tool bars.
struct SCommandState
{
    bool m_bHandled = false; // false: the command belongs to someone else
    bool m_bEnabled = true;
    int m_nCheck = 0; // 0 none, 1 checked
};

// The 3-D view of one document: the orbit model of the eye, the projection, navigation with
// keys, mouse and commands, and the frame that draws the floors, the grid and every element.
// It knows no window toolkit: the window that hosts it forwards input and paints through
// PaintFrame with the view's GL context current.
class CQoremuView
{
public:
    // Projection kinds
    enum : int
    {
        PROJ_FRONT = 0,
        PROJ_REAR = 1,
        PROJ_PLAN = 2,
        PROJ_BOTTOM = 3,
        PROJ_LEFT = 4,
        PROJ_RIGHT = 5,
    };

    explicit CQoremuView(CQoremuDoc* pDoc = nullptr);
    virtual ~CQoremuView();
    CQoremuView(const CQoremuView&) = delete;
    CQoremuView& operator=(const CQoremuView&) = delete;

    void SetWindow(CViewWindow* pWindow) { m_pWindow = pWindow; }
    CQoremuDoc* GetDocument() const { return m_pDoc; }
    void SetViewNumber(int nView) { m_nViewNumber = nView; }

    // ---- Frames ----
    // Asks for a frame: the window paints it, or without a window it is painted at once.
    int RenderScene(int nUnused = 1);
    // Whether a frame would show something new: a change since the last frame (the run, the
    // document's floor, a setting of the view) or a motion of the eye that goes on by itself.
    // While the run stands still, the tick draws only the views that answer yes.
    bool NeedsFrame() const;
    // Draws one frame into the current context (the window's paint calls it).
    void PaintFrame();
    void OnSize(int nWidth, int nHeight);
    void OnUpdate();          // takes the document's eye, lights and layers
    void InitializeContext(); // once, with the new context current
    std::string BuildTitle(const std::string& strDocTitle) const;
    // The title the last frame gave its window.
    const std::string& GetTitle() const { return m_strTitle; }

    // ---- Services for elements and the document ----
    bool MakeCurrent();
    bool ReleaseCurrent();
    const double* GetModelViewMatrix() const { return m_adModelView; }
    const double* GetBillboardMatrix() const { return m_adBillboard; }
    // What the common element drawing asks of this view while an element draws.
    CElementViewServices* GetElementServices() const { return m_pServices.get(); }
    // The outline fonts of the document (a view without a document keeps its own).
    CGLFontCache& GetFontCache() const;
    // Installs the resolver that gives elements the services of the view drawing them.
    static void InstallElementViewServices();
    int IsOverlayPass() const { return m_nOverlayPass; }
    void BeginOverlayPass() { m_nOverlayPass = 1; }
    void EndOverlayPass() { m_nOverlayPass = 0; }
    int IsTranslucentPass() const { return m_nTranslucentPass; }
    void SetTranslucentPass(int n) { m_nTranslucentPass = n; }
    bool IsShowHiddenElements() const { return (m_nElementOptions & 0x40) != 0; }
    double GetFloorHeight() const;
    // The point (X, Y) of the current floor's plane under the last mouse position, seen through
    // the eye of the last frame; false when the eye looks along the plane. A straight-on
    // projection gives 0 for the axis it looks along (X in left and right, Y in front and rear).
    bool GetMouseFloorPoint(double& x, double& y) const;
    float GetTargetX() const { return m_afTarget[0]; }
    float GetTargetZ() const { return m_afTarget[2]; }
    void GetProjectionForDistance(double dDistance, double& dFovy, double& dNear, double& dFar,
                                  double& dAspect) const;
    void EnterFullScreen();
    bool IsFullScreen() const;
    void OnSimulationReset();
    void OnRunStateChanged(bool bRunning);
    void ForgetElement(CGLElement* pElement);
    // Looks through the camera element from the next frame on (null: back to the orbit); the
    // eye, aim, up and near plane are the camera's.
    void LookThroughCamera(CGLElement* pCamera);
    CGLElement* GetLookCamera() const { return m_pLookCamera; }
    void SetLights(const SLightRecord& light); // the light dialog's colours
    void GetLights(SLightRecord& light) const;
    // The light dialog's shading model: 0 flat, 1 smooth (from the next frame on).
    int GetShadeModel() const { return m_bSmoothShading != 0 ? 1 : 0; }
    void SetShadeModel(int nModel)
    {
        m_bSmoothShading = nModel != 0 ? 1 : 0;
        m_bChanged = true;
    }
    int OnDocumentText(CQoremuDoc*, const std::string&) { return 1; }

    // ---- Formulas (no GL): the projection and the fit-all distance ----
    static SProjection ProjectionForDistance(int nWidth, int nHeight, double dExtentX,
                                             double dExtentZ, double dDistance);
    static double VerticalFieldOfView(int nWidth);
    // Eye and up vector of the orbit model (angles in degrees).
    static void EyeFromOrbit(const float afTarget[3], double dDistance, double dElevation,
                             double dAzimuth, double adEye[3], double adUp[3]);
    // Distance that shows the extents of the positions; false when there is nothing to fit.
    static bool FitAllDistance(const std::vector<CGLElement*>& elements, double dAzimuth,
                               double dFitAngle, float afTarget[3], double& dDistance);

    // ---- Navigation: input from the window ----
    void OnLButtonDown(int x, int y, unsigned nFlags);
    void OnLButtonUp(int x, int y, unsigned nFlags);
    void OnMButtonDown(int x, int y, unsigned nFlags);
    void OnMButtonUp(int x, int y, unsigned nFlags);
    void OnRButtonDown(int x, int y, unsigned nFlags);
    void OnRButtonUp(int x, int y, unsigned nFlags);
    void OnRButtonDblClk(int x, int y, unsigned nFlags);
    // Opens the file of a text board when it is the only element selected.
    void OnLButtonDblClk(int x, int y, unsigned nFlags);
    void OnMouseMove(int x, int y, unsigned nFlags);
    void OnMouseWheel(int nDelta, unsigned nFlags);
    void OnKeyDown(EViewKey key, unsigned nFlags = 0);
    bool HasCapture() const { return m_bCapture; }

    // ---- Commands of the view ----
    bool OnCommand(unsigned nId);
    SCommandState GetCommandState(unsigned nId) const;

    // Projections and eye
    void SetProjection(int nKind);
    void ToggleOrthographic();
    void CenterOnOrigin();
    void FitAll();
    void ZoomStep(int nDelta, float fStep);
    // The camera looked through when the mouse may operate it (command 33822), else null.
    CGLCamera* GetMouseOperatedCamera() const;
    void OrbitStep(int dx, int dy);
    void PanTo(int x, int y);
    void PlayTrack(bool bForward);
    void NextViewPoint();
    void PreviousViewPoint();
    void AddViewPoint(const CViewPoint& point) { m_ViewPoints.push_front(point); }
    // The viewpoint time editor hands its list back: it replaces the view's schedule.
    void SetViewPointList(std::deque<CViewPoint>&& list);
    bool RequestZoomRectangle(int x1, int y1, int x2, int y2);
    // The next frame turns the eye to the element, 15 m away along the present line of sight.
    // Its caller, the document's go-to-element operation, is not built yet.
    void RequestFocus(const CGLElement* pElement);

    // ---- Viewpoints on the simulated clock and camera switching ----
    // The pose now: an orbit pose, or the camera looked through; starting now.
    virtual void GetViewPoint(CViewPoint& point) const;
    void ApplyViewPoint(const CViewPoint& point);
    void GoToViewPoint(const CViewPoint& point);
    void AddViewPointNow(); // command 32889
    // Follows the schedule of viewpoints (or the running transition) at the simulated time now
    // of a run that started at tStart.
    void PlayViewPointSchedule(const CDateTime& now, const CDateTime& tStart);
    // Called by camera gates: looks through the camera (or takes its pose without camera mode)
    // at once or blending over dSeconds of simulated time. Lower priorities win.
    void SwitchCameraView(CGLElement* pCamera, bool bCameraMode, int nPriority, double dSeconds);
    // Called by a camera gate that takes its camera back: returns to the orbit pose or the
    // schedule.
    void SwitchToCamera(CGLElement* pCamera, int nPriority, double dSeconds);
    void NextCamera();      // command 33825
    void LeaveCameraMode(); // command 32903
    bool IsMouseOperatingCamera() const { return m_bMouseOperatesCamera; }
    const std::deque<CViewPoint>& GetViewPoints() const { return m_ViewPoints; }
    int GetSwitchPriority() const { return m_nSwitchPriority; }
    int GetCameraNumber() const { return m_nCameraNumber; }
    bool IsAutoViewPoint() const { return m_bAutoViewPoint; }
    bool IsTransitionRunning() const { return m_pTransitionFrom != nullptr; }
    // ---- Saved view states and view sets (QoremuViewState.cpp) ----
    void StoreViewState(CViewStateRecord& state, bool bActive) const;
    // The record's viewpoints replace the view's; its track is appended. Fields a record of an
    // older version lacks keep the view's values.
    void ApplyViewState(const CViewStateRecord& state);
    void ApplyViewSetEntry(const CQoremuViewCatalogueValue& entry);
    // The view lists of an old model file: the viewpoints of the first list are appended to the
    // viewpoint list, those of the second to the track (other objects are passed over).
    void AppendViewPointLists(const std::vector<CObject*>& points,
                              const std::vector<CObject*>& track);
    unsigned GetLayerMask() const { return m_nLayerMask; }

    // ---- Picking and editing (QoremuViewEditing.cpp) ----
    // Bits of the edit mode word.
    enum : unsigned
    {
        EDIT_ANTIALIAS = 0x1, // eight jittered passes averaged; off while the run goes
        EDIT_CONNECT = 0x2,
        EDIT_CONNECT_BITS = 0xFFE,  // 0x2 to 0x800
        EDIT_CONNECT_MODES = 0xFC2, // 0x2 and the link kinds 0x40 to 0x800
        EDIT_MODE_BITS = 0x1FC2,    // those and a pending pick
        EDIT_GROUP_CONNECT = 0x20,
        EDIT_PICK = 0x1000,
        EDIT_STATE_A = 0x2000,
        EDIT_STATE_B = 0x4000,
        EDIT_WAITING = 0x8000,
        EDIT_PARAMETERS = 0x10000,
        EDIT_HEIGHT = 0x100000,
        EDIT_SNAP_COPY = 0x200000,
        EDIT_RECTANGLE = 0x800000, // a left drag spans a rectangle (32829, 33716)
    };
    unsigned GetEditMode() const { return m_nEditMode; }
    // Ends a pending pick and the edit states: pick point (0, 0); the edit-state, waiting and
    // parameter-edit bits and 0x1000000 off.
    void ResetPick();
    void SetEditMode(unsigned n) { m_nEditMode = n; }
    CGLElement* GetHitObject() const { return m_pHitObject; }
    float GetPickHeight() const { return m_fPickHeight; }
    int GetRangeState() const { return m_nRangeState; }
    // The name pop-up the window provides (none: names are not shown).
    void SetNameLabel(CNameLabel* pLabel) { m_pNameLabel = pLabel; }
    // Shows the hit object's name at the point (with its connections' labels when they are
    // shown), or hides what is shown.
    void ShowNameLabel(bool bShow, int x, int y);
    const CConnectionLabels& GetConnectionLabels() const { return m_ConnectionLabels; }
    // ---- Wiring (QoremuViewWiring.cpp) ----
    // Links the source to the target by the connect bits of the mode word; the group check
    // compares their job-request groups first.
    void ConnectPair(CGLElement* pSource, CGLElement* pTarget, int nInlet, bool bGroupCheck);
    // Every range source to every selected element the range filter accepts, in one undo step,
    // then the range state is cancelled (command 33715).
    void ConnectRange();
    bool AcceptsAsTarget(CGLElement* pElement) const;
    // Runs the command of ControlConnect1 .. ControlConnect8; other indexes do nothing.
    void SelectControlConnect(int nIndex);
    // Runs the named-connection command of the connection name; false for a name without one.
    bool StartNamedConnection(const std::string& strName);
    const std::string& GetConnectionName() const { return m_strConnectionName; }
    // The grid line that the value snaps to: the nearer of the lines below and above within half
    // a spacing, else the value itself.
    static double SnapToGrid(double dValue, double dSpacing);

    // Read access for the window, tests and the view state
    int GetProjectionKind() const { return m_nProjection; }
    bool IsOrthographic() const { return m_bOrthographic; }
    float GetDistance() const { return m_fDistance; }
    void SetDistance(float f) { m_fDistance = f; }
    float GetElevation() const { return m_fElevation; }
    float GetAzimuth() const { return m_fAzimuth; }
    void SetAngles(float fElevation, float fAzimuth)
    {
        m_fElevation = fElevation;
        m_fAzimuth = fAzimuth;
    }
    const float* GetTargetCopy() const { return m_afTargetCopy; }
    void SetTargetCopy(float x, float y, float z);
    SNavigationParameters& GetNavigation() { return m_Nav; }
    const SNavigationParameters& GetNavigation() const { return m_Nav; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    bool IsRubberBandShown() const { return (m_nEditMode & EDIT_RECTANGLE) != 0 && m_bLeftDrag; }
    void GetRubberBand(int& x1, int& y1, int& x2, int& y2) const;
    std::size_t GetTrackSize() const { return m_Track.size(); }
    bool IsRecordingTrack() const { return m_bRecordTrack; }
    bool IsShowingGrid() const;
    // The model's background when the view shows a document, else the view's own.
    void SetBackground(float r, float g, float b);
    // Extent of the current floor; the next frame takes it again from the document's floors.
    void SetFloorExtent(double dX, double dZ)
    {
        m_adFloorExtent[0] = dX;
        m_adFloorExtent[1] = dZ;
    }
    const double* GetFloorExtent() const { return m_adFloorExtent; }
    const double* GetFloorOrigin() const { return m_adFloorOrigin; }
    int GetCurrentFloor() const { return m_nFloor; }
    void SetCurrentFloor(int nFloor);

    // ---- Stereo: a mono view has none; the stereo view overrides these ----
    // Flips stereo on or off and answers the new state; the caller redraws.
    virtual int ToggleStereo() { return 0; }
    virtual void UpdateStereoCommand(SCommandState& state) const { state.m_nCheck = 0; }
    virtual void SwapStereoEyes() {}
    virtual void SelectStereoPreset(int /*nIndex*/) {}
    bool IsAntiAliasing() const { return (m_nEditMode & EDIT_ANTIALIAS) != 0; }

protected:
    virtual void DrawFromEye(float fOffset);
    virtual void DrawScene(float fOffset);
    // Called at the start of every pass of a frame; the mono view prepares nothing.
    virtual void PrepareStencil() {}
    // Whether the scene is drawn for the pick pass (no matrices kept, no track recorded).
    bool IsPickPass() const { return m_bPickPass; }
    void RecordTrack();
    const double* GetEye() const { return m_adEye; }
    const float* GetTarget() const { return m_afTarget; }
    const double* GetUp() const { return m_adUp; }
    // Keeps the matrices of the centre eye for the mouse (unprojecting between frames).
    void KeepEyeMatrices();
    void Redraw();

private:
    void TakeNavigationStep();
    void TakeSmoothMoveStep();
    void TakeTrackStep();
    // The frame's target from the target copy; true when the eye looks at the view's floor
    // (the target's height then 0 and the scene lowered by the floor's height).
    bool TakeTargetFromCopy();
    void ApplyPose(const SEyePose& pose);
    SEyePose CurrentPose() const;
    static SEyePose EyePoseOf(const CViewPoint& point);
    // Viewpoint schedule
    void EvaluateViewPoints();
    void StepCameraTransition(const CDateTime& now);
    void InterpolateViewPoints(const CDateTime& now, const CDateTime& tA, const CDateTime& tB,
                               CViewPoint& a, CViewPoint& b);
    bool FindScheduledViewPoint(CViewPoint& point, double dSeconds);
    void SaveOrbitPose(); // outside camera mode: the pose to return to
    void EnterCameraMode(CGLElement* pCamera);
    void TakeCameraPose(CGLElement* pCamera);
    void ForgetCamera(CGLElement* pCamera);
    // The layers and eye of a stored state, the target at once and for the next frame.
    void TakeRecordPose(int nLayerMask, const SEyePose& pose);
    // Camera mode on the document's camera of that number (or the next one there is); off when
    // there is none.
    void LookThroughCameraNumber(bool bCameraView, int nNumber);
    void ToggleAutoViewPoint();
    void ToggleCameraView(); // command 32903
    void TakeFloorFromDocument();
    // Gives the window the title of the frame about to be drawn, when it changed.
    void UpdateTitle();
    void DrawGrid();
    void DrawFloors();
    // A floor's drawing in place of its plate; false when the floor shows none.
    bool DrawFloorUnderlay(int nFloor);
    void DrawTranslucentPass(const std::vector<CGLElement*>& listA,
                             const std::vector<CGLElement*>& listB);
    void DrawOverlayPass();
    void SetupLights();
    void SetupProjection(int nPass, int nPasses, CGLCamera* pCamera);
    void ComputeEye(CGLCamera* pCamera);
    void ComputeBillboard();
    bool Unproject(double wx, double wy, double wz, double adOut[3]) const;
    bool GroundPoint(int x, int y, double dPlaneY, double adOut[3]) const;
    double PixelWorldSize() const;
    void HandleZoomRectangle();
    void HandleFocus();
    bool IsRunning() const;
    // Whether a redraw waits for the next step of the run.
    bool IsRedrawDeferred() const;
    void ToggleMotion(int nFlag, int nOpposite);
    void PickPass(float fOffset);
    void ProcessHits(int nHits);
    void SnapCopyToGrid(unsigned nFlags);
    bool OnEditCommand(unsigned nId);
    bool GetEditCommandState(unsigned nId, SCommandState& state) const;
    // The commands on the selected camera and the camera looked through (33820-33822, 33824),
    // and the new camera on the selected element (32902).
    bool OnCameraCommand(unsigned nId);
    bool GetCameraCommandState(unsigned nId, SCommandState& state) const;
    // A command's handler in one of the view's command groups, empty when the group has none:
    // the command runs it, the state query only asks for it.
    using CommandHandler = std::function<void()>;
    CommandHandler FindCameraCommand(unsigned nId);
    CommandHandler FindConnectCommand(unsigned nId);
    CommandHandler FindElementCommand(unsigned nId); // QoremuViewElementCommands.cpp
    // Whether a command of those groups, or a dimension's value kind, has a handler here.
    bool HasGroupCommandHandler(unsigned nId) const;
    void TurnSelection(float fDegrees);
    void MoveSelectionHeight(int nDelta, float fStep);
    void StepSelectionOnGrid(EViewKey key);
    bool IsEditable(CGLElement* pElement) const;
    bool OnConnectCommand(unsigned nId);
    bool OnElementCommand(unsigned nId); // QoremuViewElementCommands.cpp
    void CancelRange();                  // command 33718
    void ConnectNamed(CGLElement* pSource, CGLElement* pTarget);
    bool Disconnect(CGLElement* pSource, CGLElement* pTarget);
    bool ConnectFlow(CGLElement* pSource, CGLElement* pTarget, int nInlet);
    void TouchTarget(CGLElement* pSource, CGLElement* pTarget, int nOutlet, int nInlet);
    void ConnectByWizard(CGLElement* pSource, CGLElement* pTarget);

    CQoremuDoc* m_pDoc = nullptr;
    CViewWindow* m_pWindow = nullptr;
    int m_nViewNumber = 1;
    std::string m_strTitle;

    // Window
    int m_nWidth = 0, m_nHeight = 0; // pixels
    double m_dAspect = 1.0;
    bool m_bContextReady = false;
    bool m_bChanged = true; // something to show since the last frame

    // Orbit model
    float m_afTarget[3] = {0.0f, 0.0f, 0.0f};     // m
    float m_afTargetCopy[3] = {0.0f, 0.0f, 0.0f}; // written by navigation, taken each frame
    float m_fDistance = 25.0f;                    // m
    float m_fElevation = 90.0f;                   // degrees
    float m_fAzimuth = 0.0f;                      // degrees
    double m_adEye[3] = {0.0, 25.0, 0.0};
    double m_adUp[3] = {0.0, 0.0, -1.0};
    int m_nProjection = PROJ_PLAN;
    bool m_bOrthographic = false;
    double m_dOrthoHeight = 0.0; // target height in the side projections
    double m_dFitAngle = 45.0;   // degrees
    double m_dNear = 5.0, m_dFar = 150.0;
    int m_nFloor = 0;
    int m_nDocFloorSeen = 0;
    double m_adFloorExtent[2] = {20.0, 20.0}; // m
    double m_adFloorOrigin[2] = {0.0, 0.0};   // m
    SNavigationParameters m_Nav;

    // Lights and display
    float m_afAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float m_afDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float m_afSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int m_bSmoothShading = 1;
    float m_afBackground[3] = {0.0f, 0.0f, 0.25f};
    float m_afGridColor[3] = {0.2f, 0.3f, 0.2f};
    double m_dGridSpacing = 1.0; // m
    bool m_bShowGrid = true;     // command 32804 in a view without a document
    unsigned m_nLayerMask = 0xFFFFFFFFu;
    unsigned m_nElementOptions = 0; // 0x40 show hidden, 0x80 frames only
    int m_nOverlayPass = 0;
    int m_nTranslucentPass = 0;

    // Matrices of the last frame (model-view after the eye and the floor offset)
    double m_adModelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double m_adBillboard[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double m_adEyeModelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double m_adProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int m_anViewport[4] = {0, 0, 1, 1};

    // Navigation state
    enum : int
    {
        MOTION_PLUS_X = 0x1,
        MOTION_MINUS_X = 0x2,
        MOTION_PLUS_Z = 0x4,
        MOTION_MINUS_Z = 0x8,
        MOTION_AZIMUTH_UP = 0x10,
        MOTION_AZIMUTH_DOWN = 0x20,
        MOTION_ZOOM_IN = 0x40,
        MOTION_ZOOM_OUT = 0x80,
    };
    int m_nMotion = 0;
    bool m_bFlyThrough = false;
    CGLElement* m_pLookCamera = nullptr; // camera mode: the camera looked through, not owned
    bool m_bSmoothOption = false;
    bool m_bSmoothMove = false;
    SEyePose m_SmoothGoal;
    bool m_bZoomRectOption = false;
    bool m_bZoomRequest = false;
    bool m_bFocusRequest = false;
    int m_nFocusId = 0; // looked up when the frame comes: the element may be gone by then
    int m_anZoomRect[4] = {0, 0, 0, 0};
    std::deque<CViewPoint> m_ViewPoints; // index 0 (head) = newest
    int m_nViewPoint = -1;               // -1: no position
    // Index 0 (head) = newest. Whole viewpoints: entries read with a model are written back as
    // they were read.
    std::deque<CViewPoint> m_Track;
    int m_nTrackPos = -1;
    bool m_bRecordTrack = false;
    int m_nPlayTrack = 0; // 1 forward, -1 backward
    bool m_bLeftDrag = false, m_bMiddleDrag = false, m_bRightDrag = false;
    bool m_bCapture = false;
    int m_anLeftPress[2] = {0, 0};
    int m_anMiddlePress[2] = {0, 0};
    int m_anRightPress[2] = {0, 0};
    int m_anMouse[2] = {0, 0};
    int m_nPassCounter = 0;

    // Picking and editing
    unsigned m_nEditMode = EDIT_PARAMETERS;
    CGLElement* m_pHitObject = nullptr; // not owned
    float m_fPickHeight = 0.0f;         // m
    int m_anPick[2] = {0, 0};
    int m_nRangeState = 0;
    bool m_bSubElements = false;
    bool m_bGroupDirect = false;         // 33714: members of groups are picked one by one
    bool m_bDrawAll = false;             // 32932: a check mark only
    CNameLabel* m_pNameLabel = nullptr;  // the window's, not owned
    bool m_bShowNames = true;            // 33641
    bool m_bShowConnectionNames = false; // 33643
    CConnectionLabels m_ConnectionLabels;
    std::string m_strConnectionName; // of the named connection mode
    bool m_bReplaceOnce = false;     // the next named link first drops the source's earlier ones
    std::vector<unsigned> m_PickBuffer = std::vector<unsigned>(2048);
    bool m_bPickPass = false;
    CFrameAccumulator m_Accumulator; // the anti-aliasing passes

    std::unique_ptr<CElementViewServices> m_pServices;
    std::unique_ptr<CViewPointTimeEditor> m_pTimeEditor; // command 33271, made at its first use
    mutable std::unique_ptr<CGLFontCache> m_pOwnFontCache;
    // The floor drawings of the document, shared by its views (the last one uninstalls them).
    std::shared_ptr<CDXFFloorDrawings> m_pFloorDrawings;
    // Lists of the translucent pass, kept between frames so that a frame allocates nothing.
    std::vector<CGLElement*> m_TranslucentA, m_TranslucentB;

    // Viewpoint schedule and camera switching
    CGLElement* m_pCurrentCamera = nullptr; // not owned; looked through in camera mode
    int m_nCameraNumber = 0;
    std::unique_ptr<CViewPoint> m_pTransitionFrom, m_pTransitionTo;
    const CViewPoint* m_pLastBlendTo = nullptr; // identity only
    const CViewPoint* m_pLastApplied = nullptr; // identity only
    CViewPoint m_Blend;                         // the pose a blend applied last
    CViewPoint m_SavedOrbit;                    // taken when camera mode is entered
    int m_nSwitchPriority = 0;                  // 0 free, -1 schedule, -2 gate under control
    bool m_bAutoViewPoint = false;              // command 33273
    bool m_bMouseOperatesCamera = false;        // command 33822
};
