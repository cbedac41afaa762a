#pragma once

#include "elements/GLElement.h"

#include <string>

// An element that only carries a drawing; its one value is kept for the files that hold it.
class CGLDXFElement : public CGLElement
{
    DECLARE_SERIAL(CGLDXFElement)
public:
    CGLDXFElement();
    ~CGLDXFElement() override;

    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    using CGLElement::GetValue;
    int GetValue() const { return m_nValue; }

private:
    int m_nValue = 1;
};

// A gate in the flow of loads that gives every passing load its own drawing as the load's shape
// and the part sizes as the load's sizes, then hands the load on to its next device. Without an
// active drawing loads pass unchanged.
class CGLDXFTranslater : public CGLElement
{
    DECLARE_SERIAL(CGLDXFTranslater)
public:
    CGLDXFTranslater();
    ~CGLDXFTranslater() override;

    // Flow of loads
    int AddBox(CGLElement* pLoad) override;
    float GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad) override;
    float PeekFreeRoom(const CGLElement*) const override { return 0.0f; } // sizes the load asked

    // Archive, properties, type defaults and menu
    void Serialize(CArchive& ar) override;
    // A translater placed in a document keeps its drawing in the document's translation lists,
    // as one read from an older model does.
    void SetDocument(CElementDocServices* pDocument) override;
    void InitializeElement() override;
    void AddClassProperties(CPropertyList& list) override;
    void GetStandardProperties(CPropertyList& list) override;
    void ExchangeProfileDefaults(int bWrite) override;
    int HasProfileDefaults() override { return 1; }
    void ShowContextMenu() override;

    void Draw(CQoremuView* pView) const override;

    float GetPartLength() const { return m_fPartLength; }
    void SetPartLength(float f) { m_fPartLength = f; }
    float GetPartWidth() const { return m_fPartWidth; }
    void SetPartWidth(float f) { m_fPartWidth = f; }
    float GetPartHeight() const { return m_fPartHeight; }
    void SetPartHeight(float f) { m_fPartHeight = f; }
    int GetFlag() const { return m_nFlag; }
    static std::string FloatToText(float f); // "%-f"
    void WriteProfile(const std::string& strSection, const std::string& strFile);
    void ReadProfile(const std::string& strSection, const std::string& strFile);

private:
    bool IsDrawingActive() const;

    int m_nFlag = 1;
    float m_fPartLength = 0.5f;
    float m_fPartWidth = 0.5f;
    float m_fPartHeight = 0.5f;
};
