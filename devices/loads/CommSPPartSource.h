#pragma once

#include "devices/loads/SpecialPartSource.h"

#include <memory>

class CDimloSerialLink;

// A special part source whose carton queue is also fed by a measuring device on a serial port:
// each size record of the device becomes cartons at the back of the queue, and the device is
// told when a record's case has left and when the source has run empty. Truck information files
// and order files still work. The link exists while link off is 0; a source placed in a model
// gets it when it is read from an archive or through UpdateSerialLink.
class CGLCommSPPartSource : public CGLSpecialPartSource
{
    DECLARE_SERIAL(CGLCommSPPartSource)
public:
    CGLCommSPPartSource();
    ~CGLCommSPPartSource() override;

    int TransferStep(float fDt, int nFlag, CGLElement* pOrigin) override;
    void Serialize(CArchive& ar) override;
    void InitializeElement() override;
    int InitializeDeviceLink() override { return 1; } // settings applied: nothing to redo

    // Creates the link (port "COM<index + 1>") while link off is 0; deletes it otherwise.
    void UpdateSerialLink();
    // A random size within the bounds and a random Color1 for a carton of an unknown product;
    // the size comes back through the out values.
    void MakeRandomSize(CGLElement* pCarton, float& fLength, float& fWidth, float& fHeight);

    // ---- Settings ----
    int GetLinkOff() const { return m_bLinkOff; }
    void SetLinkOff(int b) { m_bLinkOff = b != 0 ? 1 : 0; }
    int GetPortIndex() const { return m_nPortIndex; }
    void SetPortIndex(int n) { m_nPortIndex = n; }
    // Maximum and minimum length, width, height in metres.
    void SetSizeBounds(float fMaxL, float fMinL, float fMaxW, float fMinW, float fMaxH,
                       float fMinH);
    CDimloSerialLink* GetSerialLink() const { return m_pLink.get(); }

private:
    int m_bLinkOff = 0;
    int m_nPortIndex = 0;
    float m_fMaxLength = 0.6f, m_fMinLength = 0.3f;
    float m_fMaxWidth = 0.6f, m_fMinWidth = 0.3f;
    float m_fMaxHeight = 0.4f, m_fMinHeight = 0.2f;
    std::unique_ptr<CDimloSerialLink> m_pLink;
    int m_nCommVersion = 1;
};
