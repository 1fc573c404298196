// AttributeBytesOptionValue: a choice, held as the identifier of what was
// chosen.
#include "utilities/attributebytes/attributebytesoptionvalue.h"

#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/attributebyteswire_internal.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

// Keeps one heap-allocated identifier per value, never null, and deletes it with the value.
// Constructors either adopt a pointer or clone a reference, and copying always clones, so two
// values never share an identifier. Comparison and writing hand the work to that identifier; this
// class adds the type checks, the specified state and the value head around it. When read back
// from a buffer, the held identifier is replaced by a newly created one of whatever class the
// bytes call for.
AttributeBytesOptionValue::AttributeBytesOptionValue()
    : AttributeBytesValue(true), m_poValue(new AttributeBytesListOfValuesItemId(0))
{
}

AttributeBytesOptionValue::AttributeBytesOptionValue(AttributeBytesId* poValue, bool bSpecified)
    : AttributeBytesValue(bSpecified), m_poValue(poValue)
{
    // Throwing here skips the destructor, since construction has not finished; as the pointer is
    // null, there is nothing to release.
    if (m_poValue == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
}

AttributeBytesOptionValue::AttributeBytesOptionValue(const AttributeBytesId& oValue,
                                                     bool bSpecified)
    : AttributeBytesValue(bSpecified), m_poValue(oValue.Clone())
{
}

AttributeBytesOptionValue::AttributeBytesOptionValue(const AttributeBytesOptionValue& oOther)
    : AttributeBytesValue(oOther), m_poValue(oOther.m_poValue->Clone())
{
}

AttributeBytesOptionValue& AttributeBytesOptionValue::operator=(
    const AttributeBytesOptionValue& oOther)
{
    if (&oOther != this)
    {
        // Cloned before the old identifier is deleted, so that a throw while cloning leaves this
        // value as it was and still owning a live identifier.
        AttributeBytesId* poValue = oOther.m_poValue->Clone();
        delete m_poValue;
        m_poValue = poValue;
        AttributeBytesValue::operator=(oOther);
    }
    return *this;
}

AttributeBytesOptionValue::~AttributeBytesOptionValue()
{
    delete m_poValue;
}

AttributeBytesValue* AttributeBytesOptionValue::Clone() const
{
    return new AttributeBytesOptionValue(*this);
}

bool AttributeBytesOptionValue::IsEqual(const AttributeBytesValue& oOther) const
{
    return oOther.GetAttributeBytesValueType() == ABVTE_OPTION &&
           *this == static_cast<const AttributeBytesOptionValue&>(oOther);
}

bool AttributeBytesOptionValue::LessThan(const AttributeBytesValue& oOther) const
{
    const AttributeBytesValueEnum eOther = oOther.GetAttributeBytesValueType();
    // Values of different types are ordered by their type enumerators, which lets a mixed set be
    // sorted; the cast below is valid only once the types match.
    if (eOther != ABVTE_OPTION)
        return ABVTE_OPTION < eOther;
    return *this < static_cast<const AttributeBytesOptionValue&>(oOther);
}

CVString AttributeBytesOptionValue::GetDumpDisplayString(bool bFlag) const
{
    return CVString::Format(u"%s: Value=%s", GetBaseDumpDisplayString(),
                            m_poValue->GetDumpDisplayString(bFlag));
}

void AttributeBytesOptionValue::SetValue(AttributeBytesId* poValue)
{
    AttributeBytesWire::ReplaceOwned(m_poValue, poValue);
}

void AttributeBytesOptionValue::SetValue(const AttributeBytesId& oValue)
{
    AttributeBytesWire::ReplaceOwnedWithClone(m_poValue, oValue);
}

const AttributeBytesValueId& AttributeBytesOptionValue::GetValueIdValue() const
{
    // The type tag must be checked before the static cast, which checks nothing itself. Only
    // ABIDE_VALUE passes: a held identifier tagged ABIDE_NEWVALUE throws as well.
    if (m_poValue->GetAttributeBytesIdType() != AttributeBytesId::ABIDE_VALUE)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return static_cast<const AttributeBytesValueId&>(*m_poValue);
}

const AttributeBytesFeatureId& AttributeBytesOptionValue::GetFeatureIdValue() const
{
    if (m_poValue->GetAttributeBytesIdType() != AttributeBytesId::ABIDE_FEATURE)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return static_cast<const AttributeBytesFeatureId&>(*m_poValue);
}

bool AttributeBytesOptionValue::operator==(const AttributeBytesOptionValue& oOther) const
{
    return AttributeBytesValue::operator==(oOther) && m_poValue->IsEqual(*oOther.m_poValue);
}

bool AttributeBytesOptionValue::operator<(const AttributeBytesOptionValue& oOther) const
{
    // Orders by the held identifiers alone. The base part that `operator==` also compares has no
    // say here, so "neither is less" does not by itself mean equal.
    return m_poValue->LessThan(*oOther.m_poValue);
}

void AttributeBytesOptionValue::WriteValuePart(AttributeBytesWriter& oWriter) const
{
    WriteOptionValuePart(oWriter, *m_poValue, IsSpecified());
}

void AttributeBytesOptionValue::WriteOptionValuePart(AttributeBytesWriter& oWriter,
                                                     const AttributeBytesId& oValue,
                                                     bool bSpecified)
{
    // Reserves no body bytes (the 0), because an identifier part varies in length; the identifier
    // appends its own bytes right after the value head.
    AttributeBytesWire::ReserveValuePart(oWriter, ABVTE_OPTION, bSpecified, 0);
    oValue.WriteTypeAndIdentifierState(oWriter);
}

void AttributeBytesOptionValue::WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    // Created before the old identifier is deleted: if the bytes are refused with an exception,
    // the value keeps what it held.
    AttributeBytesId* poValue =
        AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(pbCursor, dwRemaining);
    delete m_poValue;
    m_poValue = poValue;
}
