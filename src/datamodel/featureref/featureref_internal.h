// Helpers shared by the feature references of this folder.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/listofvalues.h"

#include <memory>

class FeatureIdWithContext;
class FeatureRef;
struct FeatureRefComponents;

/// A new reference to the setting at `oPath`, of the kind that serves values of
/// `eSyntax` (an option, a list of values, a list of features, ...).
/// Unspecified and page-size syntax give a list of features, whose constructor
/// refuses the kind.
std::unique_ptr<FeatureRef> MakeFeatureRefOfSyntax(AttributeValueEnum eSyntax,
                                                   const FeatureRefComponents& oComponents,
                                                   const FeatureIdWithContext& oPath);

/// The first element of a default that is a list of values whose elements
/// are of `eKind` (or not yet typed), with whether both the list and the
/// element are specified; null when the default is no such list or is empty.
inline const AttributeValue* GetFirstElementOfDefaultList(const AttributeValue* poDefault,
                                                          AttributeValueEnum eKind,
                                                          bool& fSpecified)
{
    fSpecified = false;
    if (poDefault == nullptr || poDefault->GetAttributeValueType() != AVTE_LISTOFVALUES)
        return nullptr;
    const auto& oList = static_cast<const ListOfValues&>(*poDefault);
    if (oList.GetElementKind() != eKind && oList.GetElementKind() != AVTE_UNSPECIFIED)
        return nullptr;
    if (oList.GetNumberOfAttributes() == 0)
        return nullptr;
    const AttributeValue* poElement = oList.GetAttributeValueByIndex(0);
    if (poElement == nullptr || poElement->GetAttributeValueType() != eKind)
        return nullptr;
    fSpecified = oList.IsSpecified() && poElement->IsSpecified();
    return poElement;
}
