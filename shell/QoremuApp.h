#pragma once

#include "document/ViewHost.h"
#include "views/QoremuView.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CChildFrame;
class CMainFrame;
class CQoremuDoc;
class CQtDocumentShell;
class CQtMessageHost;
class CQtRecipeIndicatorHost;

// The views of one document as the document sees them.
class CDocumentViews : public CDocViewHost
{
public:
    CDocumentViews(CQoremuDoc* pDoc, CMainFrame* pFrame) : m_pDoc(pDoc), m_pFrame(pFrame) {}

    int GetViewCount() const override;
    void RenderAllViews() override;
    void FocusActiveView() override;
    bool StartNamedConnection(const std::string& strName) override;
    void OnRunStateChanged(bool bRunning) override;
    void OnSimulationReset() override;
    int GetActiveViewFloor() const override;
    void ForgetElement(CGLElement* pElement) override;
    bool IsAutoViewPointControl(int nView) override;
    void SwitchCameraView(int nView, CGLElement* pCamera, bool bCameraMode, int nPriority,
                          double dSeconds) override;
    void SwitchToCamera(int nView, CGLElement* pCamera, int nPriority, double dSeconds) override;
    void CloseView(int nView) override;
    void OpenNewView() override;
    void ShowFloor(int nFloor) override;
    void FillFloorSelector(int nCount, int nFloor) override;
    int GetActiveViewNumber() const override;
    void StoreViewState(int nView, CViewStateRecord& state) override;
    void ApplyViewState(int nView, const CViewStateRecord& state) override;
    void AppendViewPointLists(int nView, const std::vector<CObject*>& points,
                              const std::vector<CObject*>& track) override;
    void ApplyViewSetEntry(int nView, const CQoremuViewCatalogueValue& entry) override;
    bool MakeFirstViewCurrent() override;
    void ReleaseFirstView() override;
    bool GetMouseFloorPoint(double& x, double& y) override;
    bool GetImportReference(double& x, double& z, double& y) override;

    std::vector<CChildFrame*> GetFrames() const;

private:
    CQoremuDoc* m_pDoc;
    CMainFrame* m_pFrame;
};

// The application: start-up with the built-in model, the documents, the tick that steps them
// and the application's own commands.
class CQoremuApp : public QObject
{
    Q_OBJECT
public:
    // What start-up does when the program carries no built-in model: end with message 12322,
    // or open an empty document in its place (a build without the model).
    enum EMissingModel
    {
        missingModelEnds,
        missingModelOpensEmpty,
    };

    explicit CQoremuApp(EMissingModel missing = missingModelEnds);
    ~CQoremuApp() override;

    bool InitInstance(bool bShowSplash = true);
    int ExitInstance();
    void OnTick();

    // Documents
    CQoremuDoc* OpenDocumentFile(const std::string& strPath);
    // Reads a model from bytes through the document's archive reader; null (with a message)
    // when it cannot be read.
    CQoremuDoc* OpenDocumentFromBytes(std::span<const std::uint8_t> bytes,
                                      const std::string& strPathName);
    CQoremuDoc* OpenDocumentFromBytes(std::vector<std::uint8_t>&& bytes,
                                      const std::string& strPathName);
    bool LoadBuiltInModel();
    CQoremuDoc* OpenEmptyDocument(const std::string& strPathName);
    // Opens through the document's open (the file at the path, or the built-in model's bytes
    // while they are held); null when the document refuses it.
    CQoremuDoc* OpenThroughDocument(const std::string& strPath, const std::string& strPathName);
    void CloseDocument(CQoremuDoc* pDoc);
    std::vector<CQoremuDoc*> GetDocuments() const;
    CDocumentViews* FindViews(const CQoremuDoc* pDoc) const;
    CQtDocumentShell* FindShell(const CQoremuDoc* pDoc) const;
    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    std::string GetBuiltInPathName() const;
    std::string GetHelpFilePath() const { return m_strHelpPath; }

    // Commands of the application
    bool OnCommand(unsigned nId);
    SCommandState GetCommandState(unsigned nId) const;

    // The counter text of the timing bar: b alone, or "a/b" when several sub-steps ran and
    // the frame took longer than one sub-step.
    static std::string FormatCounterText(int nFrameTime, int nSubStepTime, int nSubSteps);

private:
    // A command's handler, empty for a command the application does not take: OnCommand runs
    // it, the state query only asks for it.
    std::function<void()> FindCommand(unsigned nId) const;

    struct SDocument
    {
        std::unique_ptr<CQoremuDoc> m_pDoc;
        std::unique_ptr<CDocumentViews> m_pViews;
        std::unique_ptr<CQtDocumentShell> m_pShell;
    };
    CQoremuDoc* AddDocument(std::unique_ptr<CQoremuDoc> pDoc, const std::string& strPathName);
    void OnAbout();
    void OpenHelpPath(const std::string& strPath);

    EMissingModel m_missingModel;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<CQtMessageHost> m_pMessageHost;
    std::unique_ptr<CQtRecipeIndicatorHost> m_pIndicatorHost; // the recipe managers' windows
    std::vector<SDocument> m_Documents;                       // the template's order
    std::string m_strHelpPath;
};

// The one application object (null before it is built and after it is gone).
CQoremuApp* GetQoremuApp();
