/*
 * Holds the data of one feature and derives the name its default value goes by. The constructor
 * reads the feature number out of the copied path and starts the display string as the leaf name.
 * The defaults name is made late, in a const method, so PrepareForSharing has to run before
 * several threads read the same entry.
 */
#include "datamodel/attributes/featuredictionaryentry.h"

#include "datamodel/attributes/settingid.h"

FeatureDictionaryEntry::FeatureDictionaryEntry(const NestedAttributeId& oPath,
                                               AttributeValueEnum eSyntax,
                                               DataModelIds::DataModelModeEnum eMode,
                                               const FeaturePolicyCodes& oCodes,
                                               const FeatureIdList& oFeaturesWithSameValues,
                                               CpssSyntax oCpssSyntax, const CVString& sName)
    : m_oPath(oPath),
      m_eFeature(m_oPath.GetSettingId().GetFeatureEnum()),
      m_eSyntax(eSyntax),
      m_eMode(eMode),
      m_oCodes(oCodes),
      m_oCpssSyntax(oCpssSyntax),
      m_oFeaturesWithSameValues(oFeaturesWithSameValues),
      m_sLeafName(sName),
      m_sDisplayString(sName)
{
}

FeatureDictionaryEntry::FeatureDictionaryEntry(const FeatureDictionaryEntry& oOther) = default;

FeatureDictionaryEntry& FeatureDictionaryEntry::operator=(const FeatureDictionaryEntry& oOther)
{
    // The defaults name is assigned with the names it was made from, so a cached name still fits
    // the unique name.
    if (&oOther == this)
        return *this;
    m_oPath = oOther.m_oPath;
    m_eFeature = oOther.m_eFeature;
    m_eSyntax = oOther.m_eSyntax;
    m_eMode = oOther.m_eMode;
    m_oCodes = oOther.m_oCodes;
    m_oCpssSyntax = oOther.m_oCpssSyntax;
    m_oFeaturesWithSameValues = oOther.m_oFeaturesWithSameValues;
    m_sLeafName = oOther.m_sLeafName;
    m_sDefaultsName = oOther.m_sDefaultsName;
    m_sDisplayString = oOther.m_sDisplayString;
    return *this;
}

FeatureDictionaryEntry::~FeatureDictionaryEntry() = default;

const CVString& FeatureDictionaryEntry::GetUniqueNameForDefaults() const
{
    if (m_oCodes.eDefaultNameFlag == DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT)
        return GetUniqueName();
    // An empty string means not made yet: for the unique name "media" the first call stores
    // "media-default", and later calls return that string.
    if (m_sDefaultsName.IsEmpty())
        m_sDefaultsName = GetUniqueName() + u"-default";
    return m_sDefaultsName;
}

// Does the late work up front: afterwards GetUniqueNameForDefaults writes no member, so concurrent
// readers do not race on m_sDefaultsName.
void FeatureDictionaryEntry::PrepareForSharing() const
{
    static_cast<void>(GetUniqueNameForDefaults());
    m_oPath.PrepareForSharing();
    m_oFeaturesWithSameValues.PrepareForSharing();
}
