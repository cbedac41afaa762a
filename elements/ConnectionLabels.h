#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGLElement;
class CNameLabel;

// The name labels a view shows next to every element related to the picked one by a named
// connection: the kind of connection, its number, which side holds it and the partner's name.
class CConnectionLabels
{
public:
    // Where a partner shows in the view's window; false when it cannot be projected.
    using Projector = std::function<bool(CGLElement* pElement, int& x, int& y)>;
    // A new label window of the view.
    using LabelFactory = std::function<std::unique_ptr<CNameLabel>()>;

    CConnectionLabels();
    ~CConnectionLabels();
    CConnectionLabels(const CConnectionLabels&) = delete;
    CConnectionLabels& operator=(const CConnectionLabels&) = delete;

    void HideAll();
    bool IsShown() const { return m_bShown; }
    std::size_t GetCount() const { return m_Windows.size(); }
    void SetDisplay(bool bKeepShown, float fSeconds);
    // The labels of the element's named connections, one window per partner.
    void ShowFor(CGLElement* pElement, const Projector& project, const LabelFactory& create);

    // The label of one connection of E with partner P; empty when it gets no label.
    static std::string BuildConnectionLabel(CGLElement* pElement, const std::string& strName,
                                            bool bOutgoing, CGLElement* pPartner);

private:
    std::vector<std::unique_ptr<CNameLabel>> m_Windows;
    bool m_bShown = false;
    bool m_bKeepShown = false;
    float m_fDisplayTime = 5.0f; // s
};
