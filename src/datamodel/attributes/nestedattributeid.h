// NestedAttributeId: the path that a dictionary entry carries: an identifier,
// and optionally the container attribute it sits in.
#pragma once

#include "datamodel/attributes/attributeid.h"
#include "datamodel/attributes/attributevalueenum.h"
#include "datamodel/attributes/datamodelids.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <memory>
#include <vector>

class Attribute;
class ListOfValuesItemId;
class ListValue;
class SettingId;
struct AttributeIdCompare;

/// Owns its primary id and, once set, a nested member {id, name}. The setting
/// id is the nested member's id when there is one, else the primary id when
/// that is a setting id, else the calling thread's constant wildcard feature.
/// The nested member is set once and never replaced. Copies are deep.
/// Failures are those of cloning (`std::bad_alloc`).
class QDENGINE_API NestedAttributeId
{
public:
    /// Clones `oId`; the setting id is found by a run-time type test.
    explicit NestedAttributeId(const AttributeId& oId);
    /// The primary id is a new `FeatureId` of `eFeature`; nothing is looked up.
    explicit NestedAttributeId(DataModelIds::tagFeatureEnum eFeature);
    NestedAttributeId(const NestedAttributeId& oOther);
    NestedAttributeId& operator=(const NestedAttributeId& oOther);
    ~NestedAttributeId();

    /// Installs the nested member {new FeatureId(`eFeature`), `sName`} unless
    /// one exists; then the setting id is the nested id and the name a copy of
    /// `sName`. With a nested member already set nothing changes.
    void SetNestedFeature(DataModelIds::tagFeatureEnum eFeature, const CVString& sName);
    /// The same with a clone of `oId`.
    void SetNestedSettingId(const SettingId& oId, const CVString& sName);

    /// Primary ids, setting ids, names and nested members all equal.
    bool IsEqual(const NestedAttributeId& oOther) const;

    // The list that holds the attribute of the primary id, inside a list of
    // attributes of the settings tree. Without a nested member it is `oList`
    // itself, and so it is when `fAlways` is false and `poItem` is empty.
    // Otherwise it is the list value of the container attribute, the one of
    // `oList` whose id is the nested member's id; `poContainerId` then shares
    // that attribute's id. `fUnspecified` accumulates: once true it stays,
    // else it becomes true when `oList` or the container's list is not
    // specified.
    /// Null when there is no container attribute (or its value is no list).
    ListValue* GetNestedList(ListValue& oList,
                             SharedPtr<ListOfValuesItemId, SharedPtrCompare>& poItem, bool fAlways,
                             bool& fUnspecified,
                             SharedPtr<AttributeId, AttributeIdCompare>& poContainerId) const;
    /// The same, when the caller needs no container id.
    ListValue* GetNestedList(ListValue& oList,
                             SharedPtr<ListOfValuesItemId, SharedPtrCompare>& poItem, bool fAlways,
                             bool& fUnspecified) const;
    /// The same; when `fCreate` is set, a missing container is added to
    /// `oList` with an empty list of values, and `fCreated` is set when
    /// `fUnspecified` is still false.
    ListValue* FindOrCreateNestedList(ListValue& oList,
                                      SharedPtr<ListOfValuesItemId, SharedPtrCompare>& poItem,
                                      bool fAlways, bool fCreate, bool& fCreated,
                                      SharedPtr<AttributeId, AttributeIdCompare>& poContainerId,
                                      bool& fUnspecified) const;
    /// The attribute of the primary id (resolved against `poItem`, which a
    /// list-item id consumes) in the nested list, found or created (the
    /// container and the attribute both, the attribute with a new value of
    /// `eKind`). The container's id and a new attribute's id are appended to
    /// `vpoPath`; `fCreated` is set for a new attribute when `fUnspecified`
    /// is still false, and whenever the nested list is a list of values.
    /// Raises what the value factory raises for `eKind`.
    Attribute* ResolveNestedAttribute(
        ListValue& oList, SharedPtr<ListOfValuesItemId, SharedPtrCompare>& poItem,
        AttributeValueEnum eKind, std::vector<SharedPtr<AttributeId, AttributeIdCompare>>& vpoPath,
        bool& fCreated, bool& fUnspecified) const;

    const AttributeId& GetPrimaryId() const { return *m_poPrimaryId; }
    /// Empty unless a nested member is set.
    const CVString& GetName() const { return m_sName; }
    bool HasNestedMember() const { return m_poNested != nullptr; }
    /// Requires: `HasNestedMember()`.
    const AttributeId& GetNestedId() const { return *m_poNested->poId; }
    const SettingId& GetSettingId() const { return *m_poSettingId; }

    void Dump() const {}

    /// Makes the path safe to share between threads: its identifiers stop
    /// caching their entries.
    void PrepareForSharing() const;

private:
    struct NestedMember
    {
        std::unique_ptr<AttributeId> poId;
        CVString sName;
    };

    /// The setting id of the current primary id and nested member.
    void RecomputeSettingId();

    /// `FindOrCreateNestedList`, with the container's id given only where
    /// `poContainerId` is not null: a read that needs no id makes no empty
    /// shared pointer for it.
    ListValue* FindOrCreateNestedListIn(ListValue& oList, bool fHasItem, bool fAlways, bool fCreate,
                                        bool& fCreated,
                                        SharedPtr<AttributeId, AttributeIdCompare>* poContainerId,
                                        bool& fUnspecified) const;

    std::unique_ptr<AttributeId> m_poPrimaryId;
    CVString m_sName;
    std::unique_ptr<NestedMember> m_poNested;
    const SettingId* m_poSettingId = nullptr;  ///< not owned
};
