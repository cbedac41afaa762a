// The generation step of the part source and its data files.
#include "devices/loads/Box.h"
#include "devices/loads/GenerationFile.h"
#include "devices/loads/HeldLoad.h"
#include "devices/loads/PalletIDManager.h"
#include "devices/loads/PartSource.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementUnits.h"
#include "elements/GL3DSGraphic.h"
#include "elements/SharedFunctions.h"
#include "platform/Archive.h"
#include "platform/Paths.h"

#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/Safeguards.h"

namespace
{
enum : int
{
    FILE_MESH = 1,
};
} // namespace

// ---- The step ----

bool CGLPartSource::StepsQuietly() const
{
    return typeid(*this) == typeid(CGLPartSource) && HasNoLinks() &&
           (m_pNextDevice == nullptr || m_pNextDevice->TakesLoadsQuietly());
}

int CGLPartSource::TransferStep(float fDt, int nFlag, CGLElement* pOrigin)
{
    WakeFromRest(); // the walk steps it again: the rest is over
    if (CGLElement::TransferStep(fDt, nFlag, pOrigin) == 0)
        return 0;
    const ERule rule = GetRule();
    if (IsHeldBack(this, rule))
        return 0;
    if (m_bGenerationFile)
    {
        if (!m_bRecordValid)
            ReadNextGenerationRecord();
        if (!m_bRecordValid)
            return 0;
        if (m_bFormatTime && SecondsSinceStart(this) < m_fRecordTime)
            return 0;
    }
    if (rule == ERule::Distribution && !IsInWindow(this))
        return 0;

    if (!CountAndIsDue(fDt, rule))
    {
        TryRest(fDt);
        return 1;
    }
    if (m_pNextDevice == nullptr)
        return 1;
    if (m_pHeldBox == nullptr)
        CreateBox();
    if (m_pHeldBox == nullptr)
        return 1;

    if (m_pHeldBox->GetLength() * 0.5f > m_pNextDevice->GetFreeRoom(this, m_pHeldBox))
    {
        OnBlocked(fDt);
        return 0;
    }
    if (m_bGenerationFile)
        SetBarcodeFromRecord(m_pHeldBox);
    CGLElement* pBox = m_pHeldBox;
    if (m_pNextDevice->AddBox(pBox) != 0)
    {
        m_pHeldBox = nullptr;
        // In the model before its record is applied: a bar-code file that cannot be read stops
        // the run from inside the record, and the box the next device holds must not be lost.
        if (m_pDocument != nullptr)
        {
            m_pDocument->AddElement(pBox);
            // The next box of the model, made by this source or another, mostly comes soon, in
            // the block freed last: its storage and its entries in the document's lists are
            // fetched now, which in a large model lie mostly out of the caches.
            if (const void* pNext = CGLBox::PrefetchNextStorage())
                m_pDocument->PrefetchListing(pNext);
        }
        if (m_bGenerationFile)
            ApplyGenerationRecord(pBox);
        // The record belongs to the load that was accepted: a refused load keeps it for its
        // next offer, so no row of the file is lost.
        m_bRecordValid = 0;
    }
    // The limit counts offers: a refused box counts as well.
    ++m_nCurrentGenerationCount;
    StartNextCount(rule);
    TryRest(fDt);
    return 1;
}

void CGLPartSource::TryRest(float fDt)
{
    // Counting at a fixed pace, with no clock, file or limit to read, it only counts until the
    // next box is due.
    if (m_pDocument == nullptr || m_pDocument->GetRestSubSteps() == 0 || !IsPacedByCountAlone())
        return;
    m_Rest.TryBegin(*this, m_fElapsed, fDt, [this](float f) { return f > m_fInterval; });
}

// A source of this class answers for itself as a load's work object; the plain box keeps the
// load base's holder setter and the element base's setters below, and takes no handler name.
static_assert(
    std::is_same_v<decltype(&CGLPartSource::GetWorkObject), CGLElement* (CGLElement::*)()>);
static_assert(std::is_same_v<decltype(&CGLBox::SetParentDevice), void (CBASEWork::*)(CGLElement*)>);
static_assert(
    std::is_same_v<decltype(&CGLBox::SetHandlerName), void (CGLElement::*)(const std::string&)>);

void CGLPartSource::CreateBox()
{
    if (m_pDocument == nullptr)
        return;
    static const std::string s_strPrefix = "BOX_";
    // Made with no parent: the source becomes its first. The box's own setters are called
    // directly, not through the class table: it is a box of this class, just made. Its name is
    // written into its own text, which keeps its room.
    CGLBox* pBox =
        new CGLBox(0.0f, 0.0f, 0.0f, std::string(), m_strBarCode, 0, m_fBoxLength, m_fBoxHeight,
                   m_fBoxWidth, m_fBoxRed, m_fBoxGreen, m_fBoxBlue, nullptr);
    pBox->m_nId = m_pDocument->NewElementName(s_strPrefix, pBox->m_strName);
    pBox->CGLBox::SetDocument(m_pDocument);
    if (typeid(*this) == typeid(CGLPartSource))
        pBox->TakeFirstHolder(this);
    else
        pBox->CGLBox::SetParentDevice(this);
    // A new box's destination is mostly the one it was made with already: the text is not
    // copied over itself.
    if (pBox->m_strDestination != m_strDestination)
        pBox->CGLBox::SetDestination(m_strDestination);
    pBox->CGLBox::SetLocation(0, 0, 0);
    pBox->CGLBox::SetPlacedDevice(0);
    pBox->CGLBox::SetForm(m_nPartSourceForm);
    pBox->CGLBox::SetSegmentCount(m_nBoxSegmentCount);
    pBox->CGLBox::SetRotation(m_fRotationX, m_fRotationZ, m_fRotationY);
    if (m_fBoxTransparency < 1.0f)
        pBox->CGLBox::SetTranslucency(1, m_fBoxTransparency);
    else
        pBox->CGLBox::SetTranslucency(0, 1.0f);
    if (m_b3DSDraw && HasMeshTemplate())
    {
        CArchive ar(m_aMeshTemplate);
        auto* pMesh = static_cast<CGL3DSGraphic*>(ar.ReadObject(RUNTIME_CLASS(CGL3DSGraphic)));
        pMesh->m_pParentDevice = pBox;
        pMesh->SetDocument(m_pDocument);
        pBox->CGLBox::Set3DSGraphic(pMesh);
    }
    if (!m_ConnectionList.empty()) // a pallet id comes from a connected manager: mostly none
        AssignPalletID(this, pBox);
    pBox->CGLBox::SetLayer(GetLayer());
    if (m_bRandom)
        RandomizeBox(pBox, m_fMaxLength, m_fMinLength, m_fMaxWidth, m_fMinWidth, m_fMaxHeight,
                     m_fMinHeight);
    m_pHeldBox = pBox;
}

void CGLPartSource::SetBarcodeFromRecord(CGLElement* pBox)
{
    if (m_bFormatBarcode)
        pBox->SetBarCode(m_strRecordBarcode);
}

void CGLPartSource::ApplyGenerationRecord(CGLElement* pBox)
{
    std::string strKey = "UNKNOWN";
    if (m_bFormatBarcode == 1)
    {
        pBox->SetBarCode(m_strRecordBarcode);
        strKey = m_strRecordBarcode;
    }
    if (m_bFormatDestination == 1)
        pBox->SetDestination(m_strRecordDestination);
    if (!m_bBarcodeFile)
        return;
    float L = 0.0f, H = 0.0f, W = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
    if (!LookUpBarcode(this, strKey, L, H, W, r, g, b))
        return;
    pBox->SetSize(L, W, H);
    if (m_bFormatRGB)
        pBox->SetColor1(r, g, b);
}

void CGLPartSource::DiscardHeldBox()
{
    DestroyHeldLoad(this, std::exchange(m_pHeldBox, nullptr));
}

CGLElement* CGLPartSource::GetHeldBox() const
{
    return m_pHeldBox;
}

int CGLPartSource::ResetForRun()
{
    WakeFromRest();
    DiscardHeldBox();
    ResetGenerationForRun();
    return 1;
}

// ---- Records ----

SGenerationLayout CGLPartSource::GenerationLayout() const
{
    // Barcode, due time, destination; a due time that is not a time makes the line malformed.
    return {{m_bFormatBarcode, m_bFormatTime, m_bFormatDestination, 0, 0, 0, 0, 0}, 1, true};
}

void CGLPartSource::ReadNextGenerationRecord()
{
    std::array<std::string, 8> aFields;
    switch (TakeGenerationRow(this, GenerationLayout(), aFields))
    {
    case EGenerationRow::Taken:
        if (m_bFormatBarcode)
            m_strRecordBarcode = aFields[0];
        if (m_bFormatDestination)
            m_strRecordDestination = aFields[2];
        m_bRecordValid = 1;
        return;
    case EGenerationRow::FormatError:
    case EGenerationRow::Skipped:
        ReportRecordError(this, m_strGenerationFileName, TakenGenerationRow());
        return;
    case EGenerationRow::NotLoaded:
    case EGenerationRow::End:
        return;
    }
}

// ---- Files ----

int CGLPartSource::ReadDataFile(int nKind, const std::vector<std::string>& names)
{
    std::string strPath = names.empty() ? std::string() : names.front();
    if (nKind == FILE_MESH)
        return LoadMesh(strPath.empty() ? m_strMeshFilePath : strPath) ? 1 : 0;
    if (!IsTableKind(nKind))
        return 0;
    // The barcode file is always the one the source names, whatever path is passed.
    if (strPath.empty() || nKind == FILE_BARCODE)
        strPath = TableFileName(nKind);
    return ReadTableFile(this, nKind, strPath, GenerationLayout()) ? 1 : 0;
}

bool CGLPartSource::LoadMesh(const std::string& strPath)
{
    m_pMesh = std::make_unique<CGL3DSGraphic>(m_fMeshOrigin[0], m_fMeshOrigin[1], m_fMeshOrigin[2],
                                              m_strName, m_nId, m_pDocument);
    m_pMesh->m_pParentDevice = this;
    const bool bLoaded = m_pMesh->LoadFromFile(qpath::ToNativePath(strPath)) == 0;
    m_pMesh->SetMeshScale(m_fMeshScale[0] * 0.001f, m_fMeshScale[1] * 0.001f,
                          m_fMeshScale[2] * 0.001f);
    m_pMesh->SetRotation(m_fMeshRotation[0], m_fMeshRotation[1], m_fMeshRotation[2]);
    // Only a pattern for the boxes' copies: it belongs to no document and no parent.
    m_pMesh->SetDocument(nullptr);
    m_pMesh->m_pParentDevice = nullptr;
    m_bMeshLoaded = 1;
    m_strMeshFilePath = strPath;
    return bLoaded;
}

void CGLPartSource::StoreMeshTemplate()
{
    m_aMeshTemplate.clear();
    if (m_pMesh != nullptr)
    {
        CArchive ar;
        ar.WriteObject(m_pMesh.get());
        m_aMeshTemplate = ar.GetBuffer();
    }
    m_bMeshLoaded = 0;
}
