/*
 * Keeps an identifier and a value together and decides when the value reports its changes to this
 * node. A value passed to a constructor starts without an observer; it gains one when the node is
 * told its parent or when a value is set later. Changes of id or value run inside one bracket of
 * the transactor, whereas detaching the value opens none. The raw pointer to the value must be
 * updated together with the shared one.
 */
#include "datamodel/attributes/attribute.h"

namespace
{

/// One change of a transactor, closed whatever way the scope ends.
class TransactorChange
{
public:
    explicit TransactorChange(Transactor& oTransactor) : m_oTransactor(oTransactor)
    {
        m_oTransactor.BeginChange();
    }
    TransactorChange(const TransactorChange&) = delete;
    TransactorChange& operator=(const TransactorChange&) = delete;
    // Being a destructor, this closes the bracket on an exception too, so the depth returns to
    // what it was.
    ~TransactorChange() { m_oTransactor.EndChange(); }

private:
    Transactor& m_oTransactor;
};

}  // namespace

Attribute::Attribute(std::unique_ptr<AttributeId> poId, std::unique_ptr<AttributeValue> poValue)
    : Transactor(nullptr, nullptr, nullptr),
      m_poId(poId.release()),
      m_poValue(poValue.release()),
      m_poValueObject(m_poValue.Get())
{
    DetachArrivingValue();
}

Attribute::Attribute(const AttributeId& oId, std::unique_ptr<AttributeValue> poValue)
    : Transactor(nullptr, nullptr, nullptr),
      m_poId(oId.Clone().release()),
      m_poValue(poValue.release()),
      m_poValueObject(m_poValue.Get())
{
    DetachArrivingValue();
}

Attribute::Attribute(const AttributeId& oId, const AttributeValue& oValue)
    : Transactor(nullptr, nullptr, nullptr),
      m_poId(oId.Clone().release()),
      m_poValue(oValue.Clone().release()),
      m_poValueObject(m_poValue.Get())
{
}

Attribute::Attribute(const Attribute& oOther)
    : Transactor(oOther),
      m_poId(oOther.m_poId->Clone().release()),
      m_poValue(oOther.m_poValue.Get() != nullptr ? oOther.m_poValue->Clone().release() : nullptr),
      m_poValueObject(m_poValue.Get())
{
}

Attribute::~Attribute()
{
    // Shared owners can keep the value alive after this node, and it would then name a destroyed
    // observer. A value that meanwhile reports to another node is left alone.
    if (m_poValue.Get() != nullptr && m_poValue->GetTransactor() == this)
        m_poValue->ProcessTransactorChange(nullptr);
    // The members go in reverse order: the value, then the id.
}

void Attribute::DetachArrivingValue()
{
    if (m_poValue.Get() != nullptr && m_poValue->GetTransactor() != nullptr)
        m_poValue->ProcessTransactorChange(nullptr);
}

bool Attribute::ProcessParentTransactorChange(Transactor* poParent)
{
    const bool fChanged = Transactor::ProcessParentTransactorChange(poParent);
    // An unchanged parent stops the walk here, so the subtree below is not visited again.
    if (fChanged && m_poValue.Get() != nullptr)
        m_poValue->ProcessTransactorChange(this);
    return fChanged;
}

void Attribute::ProcessParentTransactorChangeOnNewTransaction(Transactor* poParent)
{
    Transactor::ProcessParentTransactorChangeOnNewTransaction(poParent);
    // Unlike the plain parent change, this passes on to the value whatever the base did.
    if (m_poValue.Get() != nullptr)
        m_poValue->ProcessTransactorChange(this);
}

void Attribute::SetAttributeId(std::unique_ptr<AttributeId> poId)
{
    // Opened before the replacement, so that BeginChange still finds the old id in place.
    const TransactorChange oChange(*this);
    m_poId.Reset(poId.release());
    // A value without an observer stays that way: a new id alone does not tie a free-standing node
    // to its value.
    if (m_poValue.Get() != nullptr && m_poValue->GetTransactor() != nullptr)
        m_poValue->ProcessTransactorChange(this);
}

void Attribute::SetAttributeValue(std::unique_ptr<AttributeValue> poValue)
{
    const TransactorChange oChange(*this);
    m_poValue.Reset(poValue.release());
    m_poValueObject = m_poValue.Get();
    if (m_poValue.Get() != nullptr)
        m_poValue->ProcessTransactorChange(this);
}

SharedPtr<AttributeValue> Attribute::DetachAttributeValue()
{
    // This second reference keeps the value alive when the member is reset below; the caller ends
    // up with the only one unless others share the value.
    SharedPtr<AttributeValue> poDetached = m_poValue;
    if (poDetached.Get() != nullptr)
        poDetached->ProcessTransactorChange(nullptr);
    m_poValue.Reset();
    m_poValueObject = nullptr;
    return poDetached;
}
