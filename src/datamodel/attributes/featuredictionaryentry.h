// FeatureDictionaryEntry: what the data model knows of one feature.
#pragma once

#include "datamodel/attributes/attributevalueenum.h"
#include "datamodel/attributes/cpsssyntax.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/nestedattributeid.h"
#include "utilities/utilitiesdll/cvstring.h"

/// The sixteen policies of a feature, in entry order.
struct FeaturePolicyCodes
{
    DataModelIds::CapabilitySourceEnum eCapabilitySource;
    DataModelIds::CpssDefinedFlagEnum eCpssDefinedFlag;
    DataModelIds::RequiredPolicyEnum eRequired;
    DataModelIds::ImmutablePolicyEnum eImmutable;
    DataModelIds::StatusFlagEnum eStatus;
    DataModelIds::VpifParticipationEnum eVpif;
    DataModelIds::CodeDrivenFlagEnum eCodeDriven;
    DataModelIds::DevmodeParticipationEnum eDevmode;
    DataModelIds::SavedSettingsParticipationEnum eSavedSettings;
    DataModelIds::DefaultSettingsParticipationEnum eDefaultSettings;
    DataModelIds::DriverDefaultsParticipationEnum eDriverDefaults;
    DataModelIds::StockListParticipateEnum eStockList;
    DataModelIds::CapabilitiesValidationPolicyEnum eCapabilitiesValidation;
    DataModelIds::StateOnlyFlagEnum eStateOnly;
    DataModelIds::ParentTypeEnum eParentType;
    DataModelIds::XxxDefaultFlagEnum eDefaultNameFlag;
};

/// One feature: its path (the feature itself, or item 0 of a list feature with
/// the feature nested in it), value kind, mode, policies, syntax, the features
/// that share its values, and its names. Entries of the compiled-in vocabulary
/// are shared by all threads and never change; a thread changes an entry by
/// replacing it in its own dictionary.
class QDENGINE_API FeatureDictionaryEntry
{
public:
    /// Copies the path, the list and the name; the display string starts as the name.
    FeatureDictionaryEntry(const NestedAttributeId& oPath, AttributeValueEnum eSyntax,
                           DataModelIds::DataModelModeEnum eMode, const FeaturePolicyCodes& oCodes,
                           const FeatureIdList& oFeaturesWithSameValues, CpssSyntax oCpssSyntax,
                           const CVString& sName);
    FeatureDictionaryEntry(const FeatureDictionaryEntry& oOther);
    FeatureDictionaryEntry& operator=(const FeatureDictionaryEntry& oOther);
    ~FeatureDictionaryEntry();

    const NestedAttributeId& GetNestedAttributeId() const { return m_oPath; }
    /// The number of the path's setting id: the feature, also for a list entry.
    DataModelIds::tagFeatureEnum GetFeatureEnum() const { return m_eFeature; }
    AttributeValueEnum GetSyntax() const { return m_eSyntax; }
    DataModelIds::DataModelModeEnum GetMode() const { return m_eMode; }
    const FeaturePolicyCodes& GetPolicyCodes() const { return m_oCodes; }
    CpssSyntax GetCpssSyntax() const { return m_oCpssSyntax; }
    const FeatureIdList& GetFeaturesWithSameValues() const { return m_oFeaturesWithSameValues; }
    /// The entry's own name: the keyword, or "value" for a list entry.
    const CVString& GetLeafName() const { return m_sLeafName; }
    const CVString& GetDisplayString() const { return m_sDisplayString; }
    /// The path's name when it is not empty, else the leaf name.
    const CVString& GetUniqueName() const
    {
        return m_oPath.GetName().IsEmpty() ? m_sLeafName : m_oPath.GetName();
    }
    /// AVTE_LISTOFVALUES for a list entry, else the value kind.
    AttributeValueEnum GetUniqueSyntax() const
    {
        return m_oPath.HasNestedMember() ? AVTE_LISTOFVALUES : m_eSyntax;
    }
    /// The unique name for E_DOES_NOT_HAVE_XXX_DEFAULT; otherwise the unique
    /// name followed by "-default", made on the first call and kept.
    const CVString& GetUniqueNameForDefaults() const;

    void SetFeaturesWithSameValues(const FeatureIdList& oList)
    {
        m_oFeaturesWithSameValues = oList;
    }
    void SetDisplayString(const CVString& sDisplay) { m_sDisplayString = sDisplay; }

    /// Makes the entry safe to share between threads: the defaults name is
    /// made now, and the identifiers it holds stop caching their entries.
    void PrepareForSharing() const;

private:
    NestedAttributeId m_oPath;
    DataModelIds::tagFeatureEnum m_eFeature;
    AttributeValueEnum m_eSyntax;
    DataModelIds::DataModelModeEnum m_eMode;
    FeaturePolicyCodes m_oCodes;
    CpssSyntax m_oCpssSyntax;
    FeatureIdList m_oFeaturesWithSameValues;
    CVString m_sLeafName;
    mutable CVString m_sDefaultsName;  ///< empty until first asked for
    CVString m_sDisplayString;
};
