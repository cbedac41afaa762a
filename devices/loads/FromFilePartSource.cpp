#include "devices/loads/FromFilePartSource.h"

#include "devices/loads/Box.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <GL/gl.h>
#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLFromFilePartSource, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : int
{
    FROMFILE_V1 = 1,         // frequency, interval, elapsed, box size and colours, data file
    FROMFILE_V2_BLOCKED = 2, // + AddBoxInterval
    FROMFILE_VERSION = FROMFILE_V2_BLOCKED,
};
constexpr int kMaxLine = 255; // characters of a barcode line
// A barcode file is read a line per box as the run goes; even a long run's boxes stay far below.
constexpr std::uint64_t kMaxBarcodeFileBytes = std::uint64_t{256} << 20;
} // namespace

CGLFromFilePartSource::CGLFromFilePartSource()
{
    CGLFromFilePartSource::InitializeElement();
}

CGLFromFilePartSource::~CGLFromFilePartSource()
{
    DropWaitingBox();
    CloseFile();
}

void CGLFromFilePartSource::InitializeElement()
{
    m_fLength = 0.5f;
    m_fWidth = 0.5f;
    m_fHeight = 0.7f;
    SetColor1(0.7f, 0.1f, 0.2f);
    m_strBarCode = "fromfile";
}

void CGLFromFilePartSource::SetBoxSize(float fLength, float fHeight, float fWidth)
{
    m_fBoxLength = fLength;
    m_fBoxHeight = fHeight;
    m_fBoxWidth = fWidth;
}

void CGLFromFilePartSource::CloseFile()
{
    if (m_pFile != nullptr)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    m_bFileOpen = 0;
}

void CGLFromFilePartSource::NameWaitingBox()
{
    CElementRegistryServices* pRegistry = RegistryOf(m_pWaitingBox);
    // Nothing was named since the box gave its number back: a new name would be the box's own
    // again (free, as the box is in no list), so it takes it back without a search.
    if (pRegistry != nullptr && pRegistry->GetElementIdCounter() == m_pWaitingBox->m_nId - 1)
    {
        pRegistry->SetElementIdCounter(m_pWaitingBox->m_nId);
        return;
    }
    int nId = 0;
    m_pWaitingBox->m_strName = m_pDocument->NewElementName("ORICON_", &nId);
    m_pWaitingBox->m_nId = nId;
}

void CGLFromFilePartSource::GiveBackWaitingName()
{
    // As the document gives a name back: the number is freed when it was the last one given.
    // The box is in no list, so neither its name nor its number is used by an element.
    CElementRegistryServices* pRegistry = RegistryOf(m_pWaitingBox);
    if (pRegistry != nullptr && pRegistry->GetElementIdCounter() == m_pWaitingBox->m_nId)
        pRegistry->SetElementIdCounter(m_pWaitingBox->m_nId - 1);
}

void CGLFromFilePartSource::DropWaitingBox()
{
    if (m_pWaitingBox == nullptr)
        return;
    CGLElement* pBox = m_pWaitingBox;
    m_pWaitingBox = nullptr;
    pBox->m_pDocument = nullptr; // never listed, its name given back: nothing knows it
    delete pBox;
}

// ---- Simulation ----

int CGLFromFilePartSource::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0 || GetPower() == 0)
        return 0;
    m_fElapsed += fDt;
    if (m_fElapsed <= m_fInterval || m_pNextDevice == nullptr || m_pDocument == nullptr)
        return 1;

    // Every try takes a name, and a try that makes no box gives it back: the numbers the other
    // elements get meanwhile are those they would get without this source.
    if (m_pWaitingBox == nullptr)
    {
        int nId = 0;
        const std::string strName = m_pDocument->NewElementName("ORICON_", &nId);
        auto* pBox =
            new CGLBox(0.0f, 0.0f, 0.0f, strName, m_strBarCode, nId, m_fBoxLength, m_fBoxHeight,
                       m_fBoxWidth, m_fBoxColor[0], m_fBoxColor[1], m_fBoxColor[2], m_pNextDevice);
        pBox->SetDocument(m_pDocument);
        m_pWaitingBox = pBox;
    }
    else
        NameWaitingBox();
    CGLElement* pBox = m_pWaitingBox;
    // A box is made for the next device: one linked while the box waited (the device it was made
    // for may be gone) is its holder now. Only compared, never followed.
    if (pBox->m_pParentDevice != m_pNextDevice)
        pBox->SetParentLink(m_pNextDevice);
    if (m_pNextDevice->GetFreeRoom(this, pBox) <= m_fBoxLength)
    {
        // The box waits here for the next try, so that a blocked source makes and deletes no
        // box at every step; its name goes back, as the box had not been made.
        if (m_nAddBoxInterval == 1)
            m_fElapsed -= fDt;
        GiveBackWaitingName();
        return 0;
    }

    if (m_bFileOpen == 0)
    {
        // Only a regular file within the limit is opened: a pipe would never open, a device
        // never end.
        m_pFile =
            qpath::OpenRegularFile(qpath::ToNativePath(m_strDataFileName), kMaxBarcodeFileBytes);
        if (m_pFile == nullptr)
        {
            GiveBackWaitingName(); // first: a trace may stop the run
            if (LoadResourceString(11572).empty())
                ShowMessageBox("Error Loading String: IDS_NO_DATAFILE_SPECIFIED");
            m_pDocument->TraceEvent(LogTextNotSpecified(m_strDataFileName), 1, 5, this);
            return 0; // the box waits (outside the model) for the next try, as for room
        }
        m_bFileOpen = 1;
        // A byte-order mark that an editor put in front of the text is no part of the first
        // barcode.
        char aMark[3] = {};
        if (std::fread(aMark, 1, 3, m_pFile) != 3 || aMark[0] != '\xEF' || aMark[1] != '\xBB' ||
            aMark[2] != '\xBF')
            std::rewind(m_pFile);
    }

    // A barcode is the first 255 characters of its line; the rest of a longer line is passed
    // over, so that one line never gives two boxes (nor a line end an extra empty one).
    char szLine[kMaxLine + 1];
    std::size_t n = 0;
    bool bLine = false, bLineEnd = false;
    for (int c = std::fgetc(m_pFile); c != EOF; c = std::fgetc(m_pFile))
    {
        bLine = true;
        if (c == '\n')
        {
            bLineEnd = true;
            break;
        }
        if (n < sizeof szLine)
            szLine[n++] = static_cast<char>(c);
    }
    if (!bLine || std::ferror(m_pFile))
    {
        GiveBackWaitingName();
        if (std::ferror(m_pFile))
        {
            m_pDocument->TraceEvent(m_strDataFileName + " file read error occurred.", 1, 7, this);
            std::clearerr(m_pFile);
        }
        // No line: the box made for it waits, so that a source whose file ran out makes and
        // deletes no box at every step for the rest of the run.
        return 0;
    }
    // As a file read in text mode: a CR LF pair ends the line, a CR alone stays in it.
    if (bLineEnd && n > 0 && szLine[n - 1] == '\r')
        --n;
    if (n > static_cast<std::size_t>(kMaxLine))
        n = static_cast<std::size_t>(kMaxLine);
    m_pWaitingBox = nullptr;
    pBox->SetPlacedDevice(0);
    pBox->SetBarCode(std::string(szLine, n));
    m_pDocument->AddElement(pBox);
    m_pNextDevice->AddBox(pBox);
    m_fElapsed = 0.0f;
    return 1;
}

// ---- Drawing ----

void CGLFromFilePartSource::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    glLoadName(static_cast<GLuint>(m_nId));
    glTranslatef(0.0f, 0.1f * m_fHeight, 0.0f);
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        for (int i = 0; i < 4; ++i)
        {
            glPushMatrix();
            // Centred on the source's position along its length and width.
            glTranslatef(0.0f, 0.4f * m_fHeight * static_cast<float>(i), 0.0f);
            DrawBoxOnBase(m_fLength, 0.2 * m_fHeight, m_fWidth, 1);
            glPopMatrix();
        }
    }
    glPopMatrix();
}

// ---- Archive, copy and properties ----

void CGLFromFilePartSource::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // A newer record is refused: fields it adds after AddBoxInterval would be read as the next
    // record's.
    const int nVer = ar.SerializeVersion(FROMFILE_VERSION, "CGLFromFilePartSource");
    m_nVersion = ar.IsStoring() ? FROMFILE_VERSION : nVer;
    for (float* pf :
         {&m_fPartFrequency, &m_fInterval, &m_fElapsed, &m_fBoxHeight, &m_fBoxLength, &m_fBoxWidth,
          &m_fBoxColor[0], &m_fBoxColor[1], &m_fBoxColor[2], &m_fColor1R, &m_fColor1G, &m_fColor1B})
        ar.Field(*pf);
    ar.Field<std::int32_t>(m_bRandom);
    ar.Field(m_strDataFileName);
    ar.Field<std::int32_t>(nVer, FROMFILE_V2_BLOCKED, m_nAddBoxInterval, 0);
    if (ar.IsLoading() && ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
}

void CGLFromFilePartSource::Copy(CGLElement* pTarget)
{
    CGLElement::Copy(pTarget);
    auto* pSource = dynamic_cast<CGLFromFilePartSource*>(pTarget);
    if (pSource == nullptr)
        return;
    pSource->SetBoxSize(m_fBoxLength, m_fBoxHeight, m_fBoxWidth);
    pSource->m_fPartFrequency = m_fPartFrequency;
}

void CGLFromFilePartSource::AddClassProperties(CPropertyList& list)
{
    BuildCommonProperties(list);
    RemoveColor2Properties(list);
    RemoveColor3Properties(list);
    RemoveFormProperty(list);
    using S = CGLFromFilePartSource;
    AddStringProperty(list, "DataFileName", &S::GetDataFile, &S::SetDataFile);
    AddSpeedProperty(list, "PartFrequency", &S::GetPartFrequency, &S::SetPartFrequency);
    AddIntProperty(list, "AddBoxInterval", &S::GetAddBoxInterval, &S::SetAddBoxInterval);
    AddBoolProperty(list, "Random", &S::GetRandom, &S::SetRandom);
    AddStringProperty(list, "BarCode", &S::GetSourceBarCode, &S::SetSourceBarCode);
}

void CGLFromFilePartSource::GetStandardProperties(CPropertyList& list)
{
    AddClassProperties(list);
}
