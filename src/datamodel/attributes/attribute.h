// Attribute: one node of the settings tree: an identifier, its value, and the
// transactor that leaves the node's previous state for undo.
#pragma once

#include "datamodel/attributes/attributeid.h"
#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/pools/coredllmemory.h"
#include "datamodel/transactions/transactor.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <memory>

/// Owns its identifier and its value through shared pointers (a backup or a
/// shallow clone of a list may share them). The value names the attribute as
/// its observer once the attribute is part of a tree (it was told its parent)
/// or after `SetAttributeValue`; a free-standing attribute does not observe
/// its value. Every element of a list is an attribute.
///
/// Objects come from the calling thread's "Attribute" pool. Nothing here
/// throws on its own account.
class QDENGINE_API Attribute final : public Transactor
{
    QD_CORE_DLL_POOLED_CLASS(Attribute, Attribute)

public:
    /// Takes both over; a value still observed by another node is detached from it.
    Attribute(std::unique_ptr<AttributeId> poId, std::unique_ptr<AttributeValue> poValue);
    /// A clone of the id; takes the value over.
    Attribute(const AttributeId& oId, std::unique_ptr<AttributeValue> poValue);
    /// Clones of both (the value deep).
    Attribute(const AttributeId& oId, const AttributeValue& oValue);
    /// Clones of the other's id and value: the copy shares nothing with it.
    Attribute(const Attribute& oOther);
    Attribute& operator=(const Attribute&) = delete;
    /// Detaches the value from this attribute, then releases value and id.
    ~Attribute() override;

    const AttributeId* GetAttributeIdPtr() const override { return m_poId.Get(); }
    /// The parent change of the transactor; when it changed anything, the
    /// value (and through a list its elements) follows this attribute.
    bool ProcessParentTransactorChange(Transactor* poParent) override;
    void ProcessParentTransactorChangeOnNewTransaction(Transactor* poParent) override;

    // Accessors.
    const AttributeId& GetAttributeId() const { return *m_poId; }
    const SharedAttributeIdPtr& GetAttributeIdSharedPtr() const { return m_poId; }
    /// Null after `DetachAttributeValue`.
    AttributeValue* GetAttributeValuePtr() const { return m_poValueObject; }
    const SharedPtr<AttributeValue>& GetAttributeValueSharedPtr() const { return m_poValue; }

    // Changes, each inside one change of this attribute.
    /// Gives the attribute a new id (lists use it to renumber their elements).
    void SetAttributeId(std::unique_ptr<AttributeId> poId);
    /// Replaces the value (null leaves none) and observes the new one.
    void SetAttributeValue(std::unique_ptr<AttributeValue> poValue);
    /// Hands the value out with no observer and keeps none; reports no change.
    SharedPtr<AttributeValue> DetachAttributeValue();

private:
    /// Clears the observer of a value that arrives still observed.
    void DetachArrivingValue();

    SharedAttributeIdPtr m_poId;
    SharedPtr<AttributeValue> m_poValue;
    /// The object of `m_poValue`, set with it: a read of the value reaches it
    /// without the count block.
    AttributeValue* m_poValueObject;
};
