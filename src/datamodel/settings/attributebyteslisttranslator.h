// AttributeBytesListTranslator: the narrow view of the translator between a
// settings store and an attribute-bytes list that the default settings use.
#pragma once

#include "datamodel/settings/featureservicesenums.h"

class AttributeBytesIndexedList;

/// Made by the data model (`FeatureServices::CreateAttributeBytesListTranslator`)
/// over an owned filter and one store.
class AttributeBytesListTranslator
{
public:
    virtual ~AttributeBytesListTranslator() = default;
    /// Writes the filtered attributes of the list into the store.
    virtual void ImportSettings(AttributeBytesIndexedList& oList,
                                SourceOfTranslatorDataEnum eSource,
                                ImportListOfValuesActionEnum eAction) = 0;
};
