#pragma once

#include <string>
#include <vector>

class CGLElement;
class CObject;
class CQoremuViewCatalogueValue;
class CViewStateRecord;

// What the document needs of its views and of the application's bars. The view layer and the
// shell implement it; a document without a host (headless runs, tests) draws nothing.
class CDocViewHost
{
public:
    virtual ~CDocViewHost() = default;

    // Views (counted from 1 in the framework's view order)
    virtual int GetViewCount() const = 0;
    virtual void RenderAllViews() = 0; // every model view renders its scene
    virtual void FocusActiveView() = 0;
    // The active model view enters the connect mode of the named connection; false without one.
    virtual bool StartNamedConnection(const std::string& /*strName*/) { return false; }
    virtual void OnRunStateChanged(bool bRunning) = 0;    // every model view is told
    virtual void OnSimulationReset() = 0;                 // every model view is told
    virtual void ForgetElement(CGLElement* pElement) = 0; // an element left the model
    virtual void CloseView(int nView) = 0;                // closes the view's frame window
    virtual void OpenNewView() = 0;                       // the main window's new-window command
    virtual void ShowFloor(int nFloor) = 0;               // floor combo and active view
    // The floor combo emptied and filled again with nCount floors, nFloor selected.
    virtual void FillFloorSelector(int /*nCount*/, int nFloor) { ShowFloor(nFloor); }
    virtual int GetActiveViewNumber() const { return 1; } // from 1
    // The floor the active model view shows; -1 without one.
    virtual int GetActiveViewFloor() const { return -1; }
    // Camera switching of view nView (from 1), asked by camera gates.
    virtual bool IsAutoViewPointControl(int /*nView*/) { return false; }
    virtual void SwitchCameraView(int /*nView*/, CGLElement* /*pCamera*/, bool /*bCameraMode*/,
                                  int /*nPriority*/, double /*dSeconds*/)
    {
    }
    virtual void SwitchToCamera(int /*nView*/, CGLElement* /*pCamera*/, int /*nPriority*/,
                                double /*dSeconds*/)
    {
    }
    // Saved views: view nView (from 1) writes its state for the model record, takes a state
    // read with the model, or takes one entry of a saved view set.
    virtual void StoreViewState(int /*nView*/, CViewStateRecord& /*state*/) {}
    virtual void ApplyViewState(int /*nView*/, const CViewStateRecord& /*state*/) {}
    virtual void ApplyViewSetEntry(int /*nView*/, const CQoremuViewCatalogueValue& /*entry*/) {}
    // The two view lists of an old model file (version 30 and lower): view nView appends the
    // viewpoints of the first given list to its viewpoint list and those of the second to its
    // track.
    virtual void AppendViewPointLists(int /*nView*/, const std::vector<CObject*>& /*points*/,
                                      const std::vector<CObject*>& /*track*/)
    {
    }
    // The first view's GL context: made current (false without a view) and released.
    virtual bool MakeFirstViewCurrent() { return false; }
    virtual void ReleaseFirstView() {}
    // The floor-plane point (X, Y) under the active model view's last mouse position; false
    // when no view knows one.
    virtual bool GetMouseFloorPoint(double& x, double& y)
    {
        x = y = 0.0;
        return false;
    }
    // Three reference coordinates of the first view for placing imported objects.
    virtual bool GetImportReference(double& x, double& z, double& y)
    {
        x = z = y = 0.0;
        return false;
    }
};

// The timing bar of the application: the run's end time and step are taken from it at start.
class CTimingBarHost
{
public:
    virtual ~CTimingBarHost() = default;
    virtual void UpdateTimingData() = 0; // the bar takes its control values
    virtual int GetEndTime() const = 0;  // whole seconds; 0 = no end
    virtual double GetStepTime() const = 0;
    virtual void ShowTimingData(double /*dStep*/, int /*nEndTime*/) {} // values to the controls
};
