// The Print Schema PageMediaType option of a media-type value of the data
// model, with the scored properties that describe it.
#pragma once

#include "filterpipeline/filterutilities/printschema.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// A value record: the display name and value, the option name and the
/// namespace it is written in (public keywords 1, framework 0), and the six
/// scored-property texts (empty: not written), which point to constant
/// texts. Value texts come from the installed `IValueTextSource`.
class QDTICKET_API MediaTypeDataEntry
{
public:
    MediaTypeDataEntry();
    MediaTypeDataEntry(const MediaTypeDataEntry& oOther) = default;
    MediaTypeDataEntry& operator=(const MediaTypeDataEntry& oOther) = default;
    virtual ~MediaTypeDataEntry();

    void SetScoredProperties(const char16_t* pszBackCoating, const char16_t* pszFrontCoating,
                             const char16_t* pszMaterial, const char16_t* pszPrePrinted,
                             const char16_t* pszPrePunched, const char16_t* pszRecycled,
                             std::int32_t iValue);

    /// The entry of the media-type value. Values above 11165 (the last of the
    /// vocabulary) are custom types named "CustomType_" and the decimal CRC-32
    /// of the display name's UTF-16 bytes.
    static MediaTypeDataEntry GetMediaTypeAndPrintSchemaMappings(const std::int32_t* piMediaType);

    CVString m_sDisplayName;
    std::int32_t m_iMediaType = 5001;
    CVString m_sOptionName;
    std::uint8_t m_byNamespace = PrintSchema::MS_PT_NAMESPACE_FRAMEWORK;
    const char16_t* m_pszBackCoating;
    const char16_t* m_pszFrontCoating;
    const char16_t* m_pszMaterial;
    const char16_t* m_pszPrePrinted;
    const char16_t* m_pszPrePunched;
    const char16_t* m_pszRecycled;
    std::int32_t m_iValue = -1;  ///< read by nothing here
};
