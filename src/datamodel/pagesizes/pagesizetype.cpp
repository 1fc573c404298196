/*
 * Names the kinds of page size for debugging and tests a kind against another kind or a group of
 * kinds. IsOfType is the general test: the PST_ANY values it handles stand for groups, and it
 * leaves the custom group to IsCustomType.
 */
#include "datamodel/pagesizes/pagesizetype.h"

namespace
{

using DataModelIds::PageSizeTypeEnum;

// Holds the group values as well as the single kinds, so a filter can be printed too. A kind
// without a row is shown as "UNKNOWN!".
constexpr struct
{
    PageSizeTypeEnum eType;
    const char16_t* pszKeyword;
} s_aKeywords[] = {
    {DataModelIds::PST_VELKOR_STANDARD, u"page-size-type-velkor-standard"},
    {DataModelIds::PST_VELKOR_ENVELOPE, u"page-size-type-velkor-envelope"},
    {DataModelIds::PST_VELKOR_CUSTOM, u"page-size-type-velkor-custom"},
    {DataModelIds::PST_MS_STANDARD, u"page-size-type-ms-standard"},
    {DataModelIds::PST_MS_CUSTOM, u"page-size-type-ms-custom"},
    {DataModelIds::PST_PRIVATE, u"page-size-type-private"},
    {DataModelIds::PST_TRANSIENT, u"page-size-type-transient"},
    {DataModelIds::PST_MS_DEVICE_CAPABILITIES, u"page-size-type-ms-device-capabilities"},
    {DataModelIds::PST_ANY_CUSTOM, u"page-size-type-any-custom"},
    {DataModelIds::PST_ANY_VELKOR_NAMED, u"page-size-type-any-velkor-named"},
    {DataModelIds::PST_ANY_VELKOR_OR_MS_NAMED, u"page-size-type-any-velkor-or-ms-named"},
    {DataModelIds::PST_ANY_STANDARD_SIZE, u"page-size-type-any-standard-size"},
};

}  // namespace

CVString PageSizeType::GetDebugDisplayString(PageSizeTypeEnum eType)
{
    for (const auto& oRow : s_aKeywords)
    {
        if (oRow.eType == eType)
            return CVString(oRow.pszKeyword);
    }
    return CVString(u"UNKNOWN!");
}

// Transient sizes count as custom here, and through IsOfType they also match PST_ANY_CUSTOM.
bool PageSizeType::IsCustomType(PageSizeTypeEnum eType)
{
    return eType == DataModelIds::PST_VELKOR_CUSTOM || eType == DataModelIds::PST_MS_CUSTOM ||
           eType == DataModelIds::PST_TRANSIENT;
}

// The arguments are not interchangeable: the first is an entry's single kind, and only the second
// may be a group. PST_ANY_CUSTOM passed as both gives false.
bool PageSizeType::IsOfType(PageSizeTypeEnum eEntryType, PageSizeTypeEnum eTested)
{
    switch (eTested)
    {
        case DataModelIds::PST_ANY_CUSTOM:
            return IsCustomType(eEntryType);
        case DataModelIds::PST_ANY_VELKOR_NAMED:
            return eEntryType == DataModelIds::PST_VELKOR_STANDARD ||
                   eEntryType == DataModelIds::PST_VELKOR_ENVELOPE;
        case DataModelIds::PST_ANY_VELKOR_OR_MS_NAMED:
            return eEntryType == DataModelIds::PST_VELKOR_STANDARD ||
                   eEntryType == DataModelIds::PST_VELKOR_ENVELOPE ||
                   eEntryType == DataModelIds::PST_MS_STANDARD;
        // Envelopes are left out here, though they belong to both named groups above.
        case DataModelIds::PST_ANY_STANDARD_SIZE:
            return eEntryType == DataModelIds::PST_VELKOR_STANDARD ||
                   eEntryType == DataModelIds::PST_MS_STANDARD;
        // Single kinds match only themselves. PST_PRIVATE and PST_MS_DEVICE_CAPABILITIES are in
        // none of the groups, so they are found only this way.
        default:
            return eEntryType == eTested;
    }
}
