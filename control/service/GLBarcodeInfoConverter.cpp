// The barcode information converter: rewriting a load's code field on the way through, reading
// its table file, its archive record, properties, type defaults and drawing.
#include "control/service/GLBarcodeInfoConverter.h"

#include "devices/loads/Oricon.h"
#include "devices/storage/DestinationTable.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementDrawFrame.h"
#include "elements/ElementMenu.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/SizeColorDefaults.h"
#include "elements/TypeDefaults.h"
#include "geometry/GLSolids.h"
#include "kernel/LogText.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/ObList.h"
#include "platform/Paths.h"

#include <GL/gl.h>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CGLBarcodeInfoConverter, CGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{
constexpr int CONVERTER_VERSION = 1;
const char* const SECTION = "Barcode Info Converter";

// Only a case (a folding container, or a kind of it) has a branch code; asked of every passing
// load, so by its class record, not its class name.
bool IsCase(const CGLElement* pLoad)
{
    return pLoad->IsKindOf(RUNTIME_CLASS(CGLOricon));
}
} // namespace

CGLBarcodeInfoConverter::CGLBarcodeInfoConverter()
{
    CGLBarcodeInfoConverter::InitializeElement();
}

void CGLBarcodeInfoConverter::InitializeElement()
{
    CGLElement::InitializeElement();
    m_nVersion = CONVERTER_VERSION;
    m_nSourceField = FIELD_BARCODE;
    m_nTargetField = FIELD_BARCODE;
    SetSize(0.3f, 0.3f, 0.3f);
    SetColor1(0.5f, 0.6f, 0.7f);
    LoadTypeDefaults(this);
}

void CGLBarcodeInfoConverter::Serialize(CArchive& ar)
{
    CGLElement::Serialize(ar);
    // The stored version word is read and not used: every version holds this layout.
    ar.SerializeVersion(CONVERTER_VERSION, CArchive::EVERY_VERSION, "CGLBarcodeInfoConverter");
    ar.Field(m_strTableFile);
    ar.Field(m_nSourceField);
    ar.Field(m_nTargetField);
    SerializeTextMap(ar, m_mapCodes);
    if (ar.IsLoading() && ar.m_pElementDocument)
        m_pDocument = ar.m_pElementDocument;
    m_nVersion = CONVERTER_VERSION;
}

void CGLBarcodeInfoConverter::AddClassProperties(CPropertyList& list)
{
    CGLElement::AddClassProperties(list);
    // The fields and the table file are the converter's settings; without these only a stored
    // model could choose them.
    using C = CGLBarcodeInfoConverter;
    AddStringProperty(list, "TableFileName", &C::GetTableFileName, &C::SetTableFileName);
    AddIntProperty(list, "SourceField", &C::GetSourceField, &C::SetSourceField);
    AddIntProperty(list, "TargetField", &C::GetTargetField, &C::SetTargetField);
}

void CGLBarcodeInfoConverter::ExchangeProfileDefaults(int bWrite)
{
    ExchangeSizeAndColorDefaults(bWrite, SECTION, this, 1);
}

// ---- Converting ----

bool CGLBarcodeInfoConverter::LookupCode(const std::string& strKey, std::string& strValue) const
{
    const auto it = m_mapCodes.find(strKey);
    if (it == m_mapCodes.end())
        return false;
    strValue = it->second;
    return true;
}

std::string CGLBarcodeInfoConverter::GetSourceCode(CGLElement* pLoad) const
{
    switch (m_nSourceField)
    {
    case FIELD_BARCODE:
        return pLoad->GetBarCode();
    case FIELD_ASSORT_CODE:
        return pLoad->GetShiwakeCode();
    case FIELD_DESTINATION:
        return pLoad->GetDestination();
    case FIELD_CODE_TEXT1:
    case FIELD_CODE_TEXT1 + 1:
    case FIELD_CODE_TEXT1 + 2:
        return pLoad->GetTextByKind(m_nSourceField - FIELD_CODE_TEXT1 + 1);
    case FIELD_BRANCH_CODE:
        return IsCase(pLoad) ? pLoad->GetBranchCode() : std::string();
    case FIELD_DEST_BARCODE:
        return pLoad->GetLoadText1();
    case FIELD_LOCATION:
    {
        char sz[48];
        std::snprintf(sz, sizeof sz, "%02d-%02d-%02d", pLoad->GetBank(), pLoad->GetBay(),
                      pLoad->GetLevel());
        return sz;
    }
    default:
        return {};
    }
}

void CGLBarcodeInfoConverter::SetTargetCode(CGLElement* pLoad, const std::string& strValue) const
{
    switch (m_nTargetField)
    {
    case FIELD_BARCODE:
        pLoad->SetBarCode(strValue);
        break;
    case FIELD_ASSORT_CODE:
        pLoad->SetShiwakeCode(strValue);
        break;
    case FIELD_DESTINATION:
        pLoad->SetDestination(strValue);
        break;
    case FIELD_CODE_TEXT1:
    case FIELD_CODE_TEXT1 + 1:
    case FIELD_CODE_TEXT1 + 2:
        pLoad->SetTextByKind(m_nTargetField - FIELD_CODE_TEXT1 + 1, strValue);
        break;
    case FIELD_BRANCH_CODE:
        if (IsCase(pLoad))
            pLoad->SetBranchCode(strValue);
        break;
    case FIELD_LOCATION:
    {
        int nBank = 0, nBay = 0, nLevel = 0;
        ParseLocationNumbers(strValue, nBank, nBay, nLevel);
        pLoad->SetLocation(nBank, nBay, nLevel);
        break;
    }
    default: // the destination barcode and unknown fields are never written
        break;
    }
}

int CGLBarcodeInfoConverter::AddBox(CGLElement* pLoad)
{
    if (m_pNextDevice == nullptr || pLoad == nullptr)
        return 0;
    std::string strValue;
    if (LookupCode(GetSourceCode(pLoad), strValue))
        SetTargetCode(pLoad, strValue);
    return m_pNextDevice->AddBox(pLoad);
}

float CGLBarcodeInfoConverter::GetFreeRoom(CGLElement* pFrom, CGLElement* pLoad)
{
    // Nothing behind it: no room, so nothing is handed to it.
    if (m_pNextDevice == nullptr)
        return 0.0f;
    return m_pNextDevice->GetFreeRoom(pFrom, pLoad);
}

float CGLBarcodeInfoConverter::PeekFreeRoom(const CGLElement* pFrom) const
{
    return m_pNextDevice != nullptr ? m_pNextDevice->PeekFreeRoom(pFrom) : 0.0f;
}

int CGLBarcodeInfoConverter::LoadTable()
{
    // The same form as a sorting table: "key,value[,ignored]"; a line without a comma ends it.
    return destinations::ReadTableFile(this, m_strTableFile, m_mapCodes);
}

void CGLBarcodeInfoConverter::LoadRunData()
{
    m_strTableFile = DEFAULT_TABLE_FILE;
    m_mapCodes.clear();
}

// ---- Drawing ----

void CGLBarcodeInfoConverter::ShowContextMenu()
{
    TrackElementMenu(1, 446, this);
}

void CGLBarcodeInfoConverter::Draw(CQoremuView* pView) const
{
    glPushMatrix();
    ApplyElementPlacement(this);
    int bChildren = 0, bShape = 0;
    DrawElementCommon(this, pView, 0, 1, &bChildren, &bShape);
    if (bShape)
    {
        glLoadName(static_cast<GLuint>(m_nId));
        SetGLColor(m_fColor1R, m_fColor1G, m_fColor1B);
        ApplyStateColor(m_fColor1R, m_fColor1G, m_fColor1B);
        DrawBoxOnBase(m_fLength, m_fHeight, m_fWidth, 1);
    }
    glPopMatrix();
}
