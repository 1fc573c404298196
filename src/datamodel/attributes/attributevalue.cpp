/*
 * Implements what a value can do without knowing its payload: switching the specified flag,
 * bracketing changes for the observer, narrowing to a list and naming its kind. Flag changes run
 * inside a `ChangeScope`, which turns its lifetime into one begin/end pair on the observer.
 * Payload work goes through the virtual methods, so `IsEqualWithSpecified` only arranges the flag
 * and leaves the comparison to `IsEqual` of the derived class.
 */
#include "datamodel/attributes/attributevalue.h"

#include "datamodel/attributes/listvalue.h"
#include "datamodel/transactions/transactor.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

// Keeps its own copy of the observer pointer, so the destructor closes the transactor that was
// opened even if the value gets another observer in between.
AttributeValue::ChangeScope::ChangeScope(AttributeValue& oValue) : m_poObserver(oValue.m_poObserver)
{
    if (m_poObserver != nullptr)
        m_poObserver->BeginChange();
}

AttributeValue::ChangeScope::~ChangeScope()
{
    if (m_poObserver != nullptr)
        m_poObserver->EndChange();
}

void AttributeValue::BeginChange()
{
    if (m_poObserver != nullptr)
        m_poObserver->BeginChange();
}

void AttributeValue::EndChange()
{
    if (m_poObserver != nullptr)
        m_poObserver->EndChange();
}

void AttributeValue::SetIsSpecified(bool fSpecified)
{
    // Asked before the scope opens, so a refused request reaches no observer. Clearing the flag is
    // never refused.
    if (fSpecified && !OkToSetToSpecified())
        return;
    const ChangeScope oChange(*this);
    m_fSpecified = fSpecified;
}

bool AttributeValue::IsEqualWithSpecified(const AttributeValue& oOther, bool fSpecified) const
{
    if (fSpecified == m_fSpecified)
        return IsEqual(oOther);
    // The flag is lent for the comparison alone (the store is used by one
    // thread) and given back however the comparison ends.
    auto& oSelf = const_cast<AttributeValue&>(*this);
    struct Restore
    {
        AttributeValue& oValue;
        bool fFlag;
        ~Restore() { oValue.m_fSpecified = fFlag; }
    } oRestore{oSelf, m_fSpecified};
    // Written directly, because `SetIsSpecified` would open a change and could refuse true.
    oSelf.m_fSpecified = fSpecified;
    return IsEqual(oOther);
}

ListValue& AttributeValue::GetListValue()
{
    auto* poList = dynamic_cast<ListValue*>(this);
    if (poList == nullptr)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return *poList;
}

const ListValue& AttributeValue::GetListValue() const
{
    const auto* poList = dynamic_cast<const ListValue*>(this);
    if (poList == nullptr)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return *poList;
}

CVString AttributeValue::GetDebugDisplayString(AttributeValueEnum eKind)
{
    // Indexed by kind minus 1, so the order must follow the enum: AVTE_OPTION is 2 and reads entry
    // 1.
    static constexpr const char16_t* s_apszNames[] = {
        u"AVTE_UNSPECIFIED", u"AVTE_OPTION",     u"AVTE_INTEGER",        u"AVTE_DIMENSION",
        u"AVTE_STRING",      u"AVTE_BOOLEAN",    u"AVTE_RANGEOFINTEGER", u"AVTE_RANGEOFDIMENSION",
        u"AVTE_PAGESIZE",    u"AVTE_RESOLUTION", u"AVTE_LISTOFVALUES",   u"AVTE_LISTOFATTRIBUTES",
        u"AVTE_BYTES",       u"AVTE_DATETIME",
    };
    if (eKind < AVTE_UNSPECIFIED || eKind > AVTE_DATETIME)
        return CVString(u"UNKNOWN!");
    return CVString(s_apszNames[eKind - AVTE_UNSPECIFIED]);
}

CVString AttributeValue::GetDumpDisplayString(bool /*fVerbose*/) const
{
    return CVString::Format(u"%s is %s", GetTypeDebugDisplayString(),
                            m_fSpecified ? u"Specified" : u"Unspecified");
}
