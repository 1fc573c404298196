// ValueDictionaryEntry: what the data model knows of one value.
#pragma once

#include "datamodel/attributes/attributevalueenum.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/pools/coredllmemory.h"
#include "utilities/utilitiesdll/cvstring.h"

/// One value: its number, the features it belongs to (feature 1 makes it
/// usable with every feature), its kind (always AVTE_OPTION), its keyword and
/// display string. Blocks come from the per-thread "ValueDictionaryEntry"
/// pool. Entries of the compiled-in vocabulary are shared by all threads and
/// never change; a thread changes an entry by replacing it in its own dictionary.
class QDENGINE_API ValueDictionaryEntry final
{
    QD_CORE_DLL_POOLED_CLASS(ValueDictionaryEntry, ValueDictionaryEntry)

public:
    /// Stores AVTE_OPTION whatever `eSyntax` says; the display string starts
    /// as the keyword.
    ValueDictionaryEntry(DataModelIds::tagValueEnum eValue, const FeatureIdList& oFeatures,
                         AttributeValueEnum eSyntax, const CVString& sKeyword);
    ValueDictionaryEntry(const ValueDictionaryEntry& oOther);
    ValueDictionaryEntry& operator=(const ValueDictionaryEntry& oOther);
    ~ValueDictionaryEntry();

    DataModelIds::tagValueEnum GetValueEnum() const { return m_eValue; }
    const FeatureIdList& GetAssociatedFeatures() const { return m_oFeatures; }
    AttributeValueEnum GetSyntax() const { return m_eSyntax; }
    const CVString& GetKeyword() const { return m_sKeyword; }
    const CVString& GetDisplayString() const { return m_sDisplayString; }

    void AddAssociatedFeature(DataModelIds::tagFeatureEnum eFeature)
    {
        m_oFeatures.AddFeature(eFeature);
    }
    void SetDisplayString(const CVString& sDisplay) { m_sDisplayString = sDisplay; }

    /// Makes the entry safe to share between threads.
    void PrepareForSharing() const;

private:
    DataModelIds::tagValueEnum m_eValue;
    FeatureIdList m_oFeatures;
    AttributeValueEnum m_eSyntax;
    CVString m_sKeyword;
    CVString m_sDisplayString;
};
