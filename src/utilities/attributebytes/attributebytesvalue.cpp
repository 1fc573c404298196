// AttributeBytesValue: the value part's writers and reader, the specified
// flag and the names of the value types.
#include "utilities/attributebytes/attributebytesvalue.h"

#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesvaluefactory.h"
#include "utilities/attributebytes/attributebyteswire_internal.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <memory>

// Turns one typed value into its value part and back, leaving the body to the concrete class. The
// functions that hand out bytes lead to AppendTypeAndValueState, which runs the virtual
// WriteValuePart through a writer and then commits. Reading goes the other way: the walk takes the
// type byte, makes an object of the matching class, sets its flag and passes the cursor to that
// object's WalkBufferToSetValue. The list depth travels along as a parameter, so a nested list
// knows its level before its body is read.
AttributeBytesValue::~AttributeBytesValue() = default;

bool AttributeBytesValue::IsList() const
{
    return false;
}

CVString AttributeBytesValue::GetDumpDisplayString(bool /*bFlag*/) const
{
    return GetBaseDumpDisplayString();
}

void AttributeBytesValue::Dump(bool /*bFlag*/) const {}

ByteBuffer AttributeBytesValue::GetTypeAndValueState() const
{
    ByteBuffer oState;
    AppendTypeAndValueState(oState);
    return oState;
}

void AttributeBytesValue::GetTypeAndValueState(ByteBuffer& oOut) const
{
    // The whole state is built before the assignment, so a writer that throws leaves the old
    // content of oOut in place.
    oOut = GetTypeAndValueState();
}

DWORD AttributeBytesValue::GetTypeAndValueState(BYTE* pbOut, DWORD dwCapacity) const
{
    return AttributeBytesWire::CopyStateToBlock(GetTypeAndValueState(), pbOut, dwCapacity);
}

void AttributeBytesValue::AppendTypeAndValueState(ByteBuffer& oOut) const
{
    AttributeBytesWriter oWriter(oOut);
    WriteValuePart(oWriter);
    // Reached only when WriteValuePart has returned; an exception skips the commit, and the
    // promise of an unchanged oOut on failure depends on that.
    oWriter.Commit();
}

AttributeBytesValue* AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(const BYTE*& pbCursor,
                                                                            DWORD& dwRemaining)
{
    return WalkBufferToGetTypeAndCreateValue(pbCursor, dwRemaining, 0);
}

AttributeBytesValue* AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(BYTE*& pbCursor,
                                                                            DWORD& dwRemaining)
{
    const BYTE* pbConst = pbCursor;
    // The walk advances the local pbConst, not the caller's pointer. oSync is tied to both and
    // lives until the function is left, by return or by exception.
    const AttributeBytesWire::CursorSync oSync{pbCursor, pbConst};
    return WalkBufferToGetTypeAndCreateValue(pbConst, dwRemaining, 0);
}

AttributeBytesValue* AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(
    const BYTE*& pbCursor, DWORD& dwRemaining, std::uint32_t uiListNestingDepth)
{
    const BYTE byType = ByteBuffer::WalkBufferToGetByte(pbCursor, dwRemaining);
    if (byType == ABVTE_OPTION)
    {
        // Made around the identifier read, sparing the default identifier
        // that reading would replace at once.
        const bool bSpecified = ByteBuffer::WalkBufferToGetByte(pbCursor, dwRemaining) == 0;
        std::unique_ptr<AttributeBytesId> poChoice(
            AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(pbCursor, dwRemaining));
        // poChoice keeps the identifier until the constructor has returned, so a failed allocation
        // still deletes it. After that the option value owns it, and the release must follow to
        // avoid a second delete.
        auto* poOption = new AttributeBytesOptionValue(poChoice.get(), bSpecified);
        static_cast<void>(poChoice.release());
        return poOption;
    }
    // The byte is cast unchecked because the factory refuses numbers outside 2 to 12 with
    // ExceptionUnhandledSyntax. This happens before the flag byte is read.
    std::unique_ptr<AttributeBytesValue> poValue(
        AttributeBytesValueFactory().CreateAttributeBytesValue(
            static_cast<AttributeBytesValueEnum>(byType)));
    poValue->m_bSpecified = ByteBuffer::WalkBufferToGetByte(pbCursor, dwRemaining) == 0;
    if (byType == ABVTE_LIST)
    {
        // A hostile state could nest lists until a recursive walk runs out of
        // stack; the depth is capped where the nested list is read.
        if (uiListNestingDepth >= AttributeBytesWire::kMaxListNestingDepth)
            QD_THROW(ExceptionMissingOrBadAttributeBytesFormat);
        // Depth 31 passes the check and gives the new list depth 32, the deepest allowed. The
        // depth must be set before WalkBufferToSetValue, so that the object knows its level while
        // reading.
        static_cast<AttributeBytesListValue&>(*poValue).SetNestedListDepth(uiListNestingDepth + 1);
    }
    poValue->WalkBufferToSetValue(pbCursor, dwRemaining);
    return poValue.release();
}

AttributeBytesListValue& AttributeBytesValue::GetListValue()
{
    // The static_cast relies on this check: only AttributeBytesListValue may report ABVTE_LIST.
    if (GetAttributeBytesValueType() != ABVTE_LIST)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return static_cast<AttributeBytesListValue&>(*this);
}

const AttributeBytesListValue& AttributeBytesValue::GetListValue() const
{
    if (GetAttributeBytesValueType() != ABVTE_LIST)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return static_cast<const AttributeBytesListValue&>(*this);
}

CVString AttributeBytesValue::GetDebugDisplayString(AttributeBytesValueEnum eType)
{
    switch (eType)
    {
        case ABVTE_UNSPECIFIED:
            return u"ABVTE_UNSPECIFIED";
        case ABVTE_OPTION:
            return u"ABVTE_OPTION";
        case ABVTE_INTEGER:
            return u"ABVTE_INTEGER";
        case ABVTE_STRING:
            return u"ABVTE_STRING";
        case ABVTE_BOOLEAN:
            return u"ABVTE_BOOLEAN";
        case ABVTE_RANGE:
            return u"ABVTE_RANGE";
        case ABVTE_RANGEOFDIMENSION:
            return u"ABVTE_RANGEOFDIMENSION";
        case ABVTE_DIMENSION:
            return u"ABVTE_DIMENSION";
        case ABVTE_RESOLUTION:
            return u"ABVTE_RESOLUTION";
        case ABVTE_DATABLOB:
            return u"ABVTE_DATABLOB";
        case ABVTE_LIST:
            return u"ABVTE_LIST";
        case ABVTE_DATETIME:
            return u"ABVTE_DATETIME";
    }
    // The switch has no default, so numbers without an enumerator, such as 0 or 13, end here.
    return u"UNKNOWN!";
}

CVString AttributeBytesValue::GetTypeDebugDisplayString() const
{
    return GetDebugDisplayString(GetAttributeBytesValueType());
}

ByteBuffer AttributeBytesValue::GetValueState() const
{
    ByteBuffer oBody = GetTypeAndValueState();
    // Every WriteValuePart must therefore write at least these two bytes. Integer 5 gives 03 00 05
    // 00 00 00, of which 05 00 00 00 remains.
    oBody.erase(oBody.begin(), oBody.begin() + 2);  // the type and flag bytes
    return oBody;
}

bool AttributeBytesValue::operator==(const AttributeBytesValue& oOther) const
{
    // Content is not looked at: the integers 5 and 6 with equal flags are equal here, so a
    // concrete class has to compare its own content as well.
    return GetAttributeBytesValueType() == oOther.GetAttributeBytesValueType() &&
           m_bSpecified == oOther.m_bSpecified;
}

bool AttributeBytesValue::operator<(const AttributeBytesValue& oOther) const
{
    return GetAttributeBytesValueType() < oOther.GetAttributeBytesValueType();
}

CVString AttributeBytesValue::GetBaseDumpDisplayString() const
{
    return CVString::Format(u"%s value %s", GetTypeDebugDisplayString(),
                            m_bSpecified ? u"<specified>" : u"<unspecified>");
}
