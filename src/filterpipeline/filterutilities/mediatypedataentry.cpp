// The media-type table of the filters' page media types.
#include "filterpipeline/filterutilities/mediatypedataentry.h"

#include "datamodel/attributes/datamodelids.h"
#include "filterpipeline/filterutilities/ivaluetextsource.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/crc32.h"

#include <vector>

namespace
{

// Maps a media-type value to its Print Schema option by trying three sources in order. Values
// above the vocabulary are named after a checksum of their display name, values in the public
// table take the table's keyword, and the rest take their name from the installed text source.
// Only the table's values are put in the keywords namespace. The scored properties start as the
// empty text and are filled in for a few values after the name is found. They point to literals,
// so entries can be copied freely.
constexpr const char16_t* kEmpty = u"";
// The test against this is strict: 11165 still gets its name from the text source, and 11166 is
// the first custom type.
constexpr std::int32_t kLastValue = DataModelIds::VAL_VDRV_PRIV_UI_BYPASS_TAB_MARGIN_CUSTOM;

struct PublicMediaType
{
    std::int32_t iValue;
    const char16_t* pszOptionName;
};

// Media types with a public Print Schema option.
constexpr PublicMediaType s_aPublicTypes[] = {
    {5001, u"AutoSelect"},     {6800, u"Plain"},        {6801, u"Transparency"},
    {6803, u"TabStockPreCut"}, {6804, u"TabStockFull"}, {6805, u"Label"},
    {6806, u"EnvelopePlain"},  {6808, u"Bond"},         {6822, u"CardStock"},
    {6825, u"Photographic"},   {9228, u"Archive"},
};

}  // namespace

MediaTypeDataEntry::MediaTypeDataEntry()
    : m_pszBackCoating(kEmpty),
      m_pszFrontCoating(kEmpty),
      m_pszMaterial(kEmpty),
      m_pszPrePrinted(kEmpty),
      m_pszPrePunched(kEmpty),
      m_pszRecycled(kEmpty)
{
}

MediaTypeDataEntry::~MediaTypeDataEntry() = default;

// Stores the pointers without copying the texts, so each text must outlive the entry and its
// copies. String literals do.
void MediaTypeDataEntry::SetScoredProperties(const char16_t* pszBackCoating,
                                             const char16_t* pszFrontCoating,
                                             const char16_t* pszMaterial,
                                             const char16_t* pszPrePrinted,
                                             const char16_t* pszPrePunched,
                                             const char16_t* pszRecycled, std::int32_t iValue)
{
    m_pszBackCoating = pszBackCoating;
    m_pszFrontCoating = pszFrontCoating;
    m_pszMaterial = pszMaterial;
    m_pszPrePrinted = pszPrePrinted;
    m_pszPrePunched = pszPrePunched;
    m_pszRecycled = pszRecycled;
    m_iValue = iValue;
}

MediaTypeDataEntry MediaTypeDataEntry::GetMediaTypeAndPrintSchemaMappings(
    const std::int32_t* piMediaType)
{
    if (piMediaType == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    MediaTypeDataEntry oEntry;
    const std::int32_t iValue = *piMediaType;
    IValueTextSource* poTexts = IValueTextSource::Get();
    oEntry.m_iMediaType = iValue;
    oEntry.m_sDisplayName = poTexts != nullptr ? poTexts->GetDisplayString(iValue) : CVString();
    // Handled before the table and the text source. A custom entry keeps the constructor's empty
    // properties and the default framework namespace.
    if (iValue > kLastValue)
    {
        // Custom types: named after the CRC-32 of the display name's UTF-16
        // little-endian bytes.
        std::vector<BYTE> vbName;
        for (int i = 0; i < oEntry.m_sDisplayName.GetLength(); ++i)
        {
            const char16_t ch = oEntry.m_sDisplayName[i];
            // Splitting each unit by hand, low byte first, gives the same bytes on any host:
            // U+00E9 becomes E9 00. Another order or encoding would change the name of every
            // custom type that has a display name.
            vbName.push_back(static_cast<BYTE>(ch & 0xFF));
            vbName.push_back(static_cast<BYTE>(ch >> 8));
        }
        // The name depends on the display name alone, not on the value, so renaming a custom type
        // changes its option name.
        const DWORD dwCrc = Crc32::GetCrc(vbName.data(), static_cast<DWORD>(vbName.size()));
        oEntry.m_sOptionName = CVString::Format(u"CustomType_%u", dwCrc);
        return oEntry;
    }
    for (const PublicMediaType& oType : s_aPublicTypes)
    {
        if (oType.iValue != iValue)
            continue;
        oEntry.m_sOptionName = oType.pszOptionName;
        oEntry.m_byNamespace = PrintSchema::MS_PT_NAMESPACE_KEYWORDS;
        switch (iValue)
        {
            case 6800:
                // The only type that fills all six properties. The text "None" is a stated
                // property, unlike the empty text, which means the property is not written.
                oEntry.SetScoredProperties(u"None", u"None", u"Paper", u"None", u"None", u"None",
                                           -1);
                break;
            case 6801:
                oEntry.m_pszMaterial = u"Transparency";
                break;
            case 6808:
            case 6822:
                oEntry.m_pszMaterial = u"Paper";
                break;
            // The other public types, such as 5001 and 6806, are described by their option name
            // alone.
            default:
                break;
        }
        return oEntry;
    }
    // Reached only by values that are neither custom nor in the table; 6821, for one, takes its
    // name here and its material and pre-printed texts below.
    oEntry.m_sOptionName = poTexts != nullptr ? poTexts->GetAsCpssString(iValue) : CVString();
    oEntry.m_byNamespace = PrintSchema::MS_PT_NAMESPACE_FRAMEWORK;
    switch (iValue)
    {
        case 6821:
            oEntry.m_pszMaterial = u"Paper";
            oEntry.m_pszPrePrinted = u"Letterhead";
            break;
        case 6833:
            oEntry.m_pszMaterial = u"Paper";
            oEntry.m_pszPrePunched = u"PrePunched";
            break;
        case 6834:
            oEntry.m_pszMaterial = u"Paper";
            oEntry.m_pszPrePrinted = u"PrePrinted";
            break;
        case 6839:
            oEntry.m_pszMaterial = u"Paper";
            oEntry.m_pszRecycled = u"Standard";
            break;
        default:
            break;
    }
    return oEntry;
}
