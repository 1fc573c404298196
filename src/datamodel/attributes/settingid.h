// SettingId: the identifier of anything with a setting of its own in the
// settings tree, a feature or one capability of a feature.
#pragma once

#include "datamodel/attributes/attributeid.h"
#include "datamodel/attributes/attributevalueenum.h"
#include "datamodel/attributes/cpsssyntax.h"
#include "datamodel/attributes/datamodelids.h"

#include <memory>

class NestedAttributeId;

/// Abstract; its properties come from the identifier's dictionary entry in
/// the calling thread's dictionaries. The getters raise
/// `ExceptionUnknownKeyRequest` for an identifier without an entry.
class QDENGINE_API SettingId : public AttributeId
{
public:
    /// The feature itself, or the feature a capability belongs to.
    virtual DataModelIds::tagFeatureEnum GetFeatureEnum() const = 0;
    /// The primary id of the entry's path.
    virtual const AttributeId& GetAttributeId() const = 0;
    /// The kind of the setting's value (of one element for a list entry).
    virtual AttributeValueEnum GetSyntax() const = 0;
    /// The entry's path.
    virtual const NestedAttributeId& GetNestedAttributeId() const = 0;
    /// The path's name when it is not empty, else the entry's name.
    virtual CVString GetUniqueName() const = 0;
    /// AVTE_LISTOFVALUES when the path has a nested member, else `GetSyntax`.
    virtual AttributeValueEnum GetUniqueSyntax() const = 0;
    virtual DataModelIds::CpssDefinedFlagEnum GetCpssDefinedFlagEnum() const = 0;
    virtual CpssSyntax GetCpssSyntax() const = 0;
    /// `Clone`, typed as a setting id.
    virtual std::unique_ptr<SettingId> CloneSettingId() const = 0;

    bool IsValidSyntax(AttributeValueEnum eSyntax) const { return eSyntax == GetSyntax(); }
    /// A nested list whose elements are lists of attributes.
    bool IsListOfValuesOfListOfAttributes() const
    {
        return GetUniqueSyntax() == AVTE_LISTOFVALUES && GetSyntax() == AVTE_LISTOFATTRIBUTES;
    }

protected:
    explicit SettingId(AttributeIdEnum eKind) noexcept : AttributeId(eKind) {}
    SettingId(const SettingId& oOther) = default;
    SettingId& operator=(const SettingId& oOther) = default;
    using AttributeId::operator==;
};
