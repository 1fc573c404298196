/*
 * Ties an item to one path in the settings, together with an index and a processing status. The
 * constructors take the index as given, while setting a new path derives it again from the path's
 * leaf. Paper size checks extend copies of that path and go to the settings object the item was
 * built with, so that object must outlive the item.
 */
#include "datamodel/specialpages/specialpageitem.h"

#include "datamodel/attributes/attributeid.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/settings/settings.h"

namespace
{

using DataModelIds::FEAT_MEDIA;
using DataModelIds::FEAT_MEDIA_SIZE;
using DataModelIds::FEAT_X_DIMENSION;
using DataModelIds::FEAT_Y_DIMENSION;

// Extends a copy, so the item's own path stays as it is; the steps are pushed from the collection
// down to the single dimension.
FeatureIdWithContext MediaSizeDimension(const FeatureIdWithContext& oItem,
                                        DataModelIds::tagFeatureEnum eDimension)
{
    FeatureIdWithContext oPath(oItem);
    oPath.PushSetting(FeatureId(DataModelIds::FEAT_MEDIA_COL));
    oPath.PushSetting(FeatureId(FEAT_MEDIA_SIZE));
    oPath.PushSetting(FeatureId(eDimension));
    return oPath;
}

const char16_t* StatusText(SpecialPageItem::ProcessingStatus eStatus)
{
    switch (eStatus)
    {
        case SpecialPageItem::PROCESSING_UNCHANGED:
            return u" [UNCHANGED]";
        case SpecialPageItem::PROCESSING_NEW:
            return u" [NEW]";
        case SpecialPageItem::PROCESSING_MODIFIED:
            return u" [MODIFIED]";
        case SpecialPageItem::PROCESSING_TO_BE_DELETED:
            return u" [TO BE DELETED]";
    }
    // Reached only for a value outside the enumerators above; the dump then shows no status.
    return u"";
}

}  // namespace

SpecialPageItem::SpecialPageItem(Settings& oSettings, const FeatureIdWithContext& oPath)
    : SpecialPageItem(oSettings, oPath, 0)
{
}

SpecialPageItem::SpecialPageItem(Settings& oSettings, const FeatureIdWithContext& oPath,
                                 std::uint32_t uIndex)
    : m_poSettings(&oSettings),
      m_oPath(oPath),
      m_uIndexInSettings(uIndex),
      m_eStatus(PROCESSING_UNCHANGED)
{
}

SpecialPageItem::~SpecialPageItem() = default;

// Member by member: assigning to itself copies each member onto itself.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
SpecialPageItem& SpecialPageItem::operator=(const SpecialPageItem& oOther)
{
    // The settings pointer is not assigned: the item takes over path, index and status but goes on
    // using its own settings.
    m_oPath = oOther.m_oPath;
    m_uIndexInSettings = oOther.m_uIndexInSettings;
    m_eStatus = oOther.m_eStatus;
    return *this;
}

CVString SpecialPageItem::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"Settings Index: %ld, %s%s", m_uIndexInSettings,
                            m_oPath.GetDumpDisplayString(fVerbose), StatusText(m_eStatus));
}

void SpecialPageItem::SetFeatureIdWithContext(const FeatureIdWithContext& oPath)
{
    m_oPath = oPath;
    m_uIndexInSettings = DeriveIndexInSettingsFromFeatureIdWithContext(oPath);
}

std::uint32_t SpecialPageItem::DeriveIndexInSettingsFromFeatureIdWithContext(
    const FeatureIdWithContext& oPath)
{
    // An empty path has no leaf to read, so this test must come first.
    if (oPath.GetNumberOfElements() == 0)
        return 0;
    const AttributeId& oLeaf = oPath.GetLeafAttributeId();
    // Only a list item leaf carries an index, and this test is what makes the downcast below
    // valid.
    if (oLeaf.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        return 0;
    return static_cast<const ListOfValuesItemId&>(oLeaf).GetItemIndex();
}

// Answers true when a size was already there and false when the given one had to be written.
bool SpecialPageItem::EnsurePaperSizeIsSpecified(const Dimension& oWidth, const Dimension& oHeight)
{
    FeatureIdWithContext oMedia(m_oPath);
    oMedia.PushSetting(FeatureId(FEAT_MEDIA));
    ValueId oValue;
    // Only the status counts here; the value read is not used.
    if (m_poSettings->GetOptionValue(oMedia, oValue) == SETTING_SPECIFIED)
        return true;
    const FeatureIdWithContext oX = MediaSizeDimension(m_oPath, FEAT_X_DIMENSION);
    const FeatureIdWithContext oY = MediaSizeDimension(m_oPath, FEAT_Y_DIMENSION);
    // One dimension alone is not enough: if only the width is specified, both are written and that
    // width is replaced.
    if (m_poSettings->IsSettingSpecified(oX) && m_poSettings->IsSettingSpecified(oY))
        return true;
    m_poSettings->SetDimensionValue(oX, oWidth);
    m_poSettings->SetDimensionValue(oY, oHeight);
    return false;
}

bool SpecialPageItem::operator==(const SpecialPageItem& oOther) const
{
    // Index and status are ignored, so an item marked as modified still equals an unchanged one
    // with the same path.
    return m_oPath.IsEqual(oOther.m_oPath);
}
