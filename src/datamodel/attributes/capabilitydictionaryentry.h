// CapabilityDictionaryEntry: what the data model knows of one capability of a feature.
#pragma once

#include "datamodel/attributes/attributevalueenum.h"
#include "datamodel/attributes/cpsssyntax.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/nestedattributeid.h"
#include "utilities/utilitiesdll/cvstring.h"

/// One capability: its path (the capability itself, or for the list types item
/// 0 with the capability nested in it), its name ("value" for the list types),
/// value kind, syntax and CPSS-defined flag. Entries of the compiled-in
/// vocabulary are shared by all threads and never change.
class QDENGINE_API CapabilityDictionaryEntry
{
public:
    /// Copies the path and the name.
    CapabilityDictionaryEntry(const NestedAttributeId& oPath, const CVString& sName,
                              AttributeValueEnum eSyntax, CpssSyntax oCpssSyntax,
                              DataModelIds::CpssDefinedFlagEnum eCpssDefinedFlag);
    CapabilityDictionaryEntry(const CapabilityDictionaryEntry& oOther);
    CapabilityDictionaryEntry& operator=(const CapabilityDictionaryEntry& oOther);
    ~CapabilityDictionaryEntry();

    const NestedAttributeId& GetNestedAttributeId() const { return m_oPath; }
    const CVString& GetName() const { return m_sName; }
    AttributeValueEnum GetSyntax() const { return m_eSyntax; }
    CpssSyntax GetCpssSyntax() const { return m_oCpssSyntax; }
    DataModelIds::CpssDefinedFlagEnum GetCpssDefinedFlagEnum() const { return m_eCpssDefinedFlag; }
    /// The feature and type of the path's capability id.
    DataModelIds::tagFeatureEnum GetFeatureEnum() const { return m_eFeature; }
    DataModelIds::CapabilityTypeEnum GetCapabilityTypeEnum() const { return m_eType; }
    /// The path's name when it is not empty, else the entry's name.
    const CVString& GetUniqueName() const
    {
        return m_oPath.GetName().IsEmpty() ? m_sName : m_oPath.GetName();
    }
    AttributeValueEnum GetUniqueSyntax() const
    {
        return m_oPath.HasNestedMember() ? AVTE_LISTOFVALUES : m_eSyntax;
    }

    /// Makes the entry safe to share between threads.
    void PrepareForSharing() const;

private:
    void TakeKeyFromPath();

    NestedAttributeId m_oPath;
    CVString m_sName;
    AttributeValueEnum m_eSyntax;
    CpssSyntax m_oCpssSyntax;
    DataModelIds::CpssDefinedFlagEnum m_eCpssDefinedFlag;
    DataModelIds::tagFeatureEnum m_eFeature = DataModelIds::FEAT_ANY;
    DataModelIds::CapabilityTypeEnum m_eType = DataModelIds::CAPTYPE_ANY;
};
