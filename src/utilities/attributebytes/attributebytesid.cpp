// AttributeBytesId: the identifier part's writers and reader, and the names of
// the identifier types.
#include "utilities/attributebytes/attributebytesid.h"

#include "utilities/attributebytes/attributebytesidfactory.h"
#include "utilities/attributebytes/attributebyteswire_internal.h"

#include <memory>

// Turns identifiers into bytes and back, and names their types. The calls that return or fill a
// buffer end in AppendTypeAndIdentifierState, which lets the concrete class write through
// WriteIdentifierPart. Reading goes the other way: the type byte chooses the class, and the new
// object then reads its own body.
AttributeBytesId::~AttributeBytesId() = default;

CVString AttributeBytesId::GetDumpDisplayString(bool /*bFlag*/) const
{
    return GetBaseDumpDisplayString();
}

void AttributeBytesId::Dump(bool /*bFlag*/) const {}

ByteBuffer AttributeBytesId::GetTypeAndIdentifierState() const
{
    ByteBuffer oState;
    AppendTypeAndIdentifierState(oState);
    return oState;
}

void AttributeBytesId::GetTypeAndIdentifierState(ByteBuffer& oOut) const
{
    // The state is built in full in a temporary first, so a throw leaves oOut with its old
    // content.
    oOut = GetTypeAndIdentifierState();
}

DWORD AttributeBytesId::GetTypeAndIdentifierState(BYTE* pbOut, DWORD dwCapacity) const
{
    return AttributeBytesWire::CopyStateToBlock(GetTypeAndIdentifierState(), pbOut, dwCapacity);
}

void AttributeBytesId::AppendTypeAndIdentifierState(ByteBuffer& oOut) const
{
    AttributeBytesWriter oWriter(oOut);
    WriteIdentifierPart(oWriter);
    // Reached only when WriteIdentifierPart has not thrown; a failed write is never committed.
    oWriter.Commit();
}

AttributeBytesId* AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(const BYTE*& pbCursor,
                                                                           DWORD& dwRemaining)
{
    const BYTE byType = ByteBuffer::WalkBufferToGetByte(pbCursor, dwRemaining);
    // The unique_ptr owns the new object while its body is read, because a body that is too short
    // throws; release hands it to the caller only after success.
    std::unique_ptr<AttributeBytesId> poId(AttributeBytesIdFactory().CreateAttributeBytesId(
        static_cast<AttributeBytesIdEnum>(byType)));
    poId->WalkBufferToSetIdentifier(pbCursor, dwRemaining);
    return poId.release();
}

AttributeBytesId* AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(BYTE*& pbCursor,
                                                                           DWORD& dwRemaining)
{
    const BYTE* pbConst = pbCursor;
    // The const overload advances pbConst, a separate variable, so the caller's pbCursor has to be
    // brought up to it, also when the read throws.
    const AttributeBytesWire::CursorSync oSync{pbCursor, pbConst};
    return WalkBufferToGetTypeAndCreateIdentifier(pbConst, dwRemaining);
}

CVString AttributeBytesId::GetDebugDisplayString(AttributeBytesIdEnum eType)
{
    switch (eType)
    {
        case ABIDE_UNSPECIFIED:
            return u"ABIDE_UNSPECIFIED";
        case ABIDE_FEATURE:
            return u"ABIDE_FEATURE";
        case ABIDE_NEWFEATURE:
            return u"ABIDE_NEWFEATURE";
        case ABIDE_VALUE:
            return u"ABIDE_VALUE";
        case ABIDE_NEWVALUE:
            return u"ABIDE_NEWVALUE";
        case ABIDE_LISTOFVALUESITEM:
            return u"ABIDE_LISTOFVALUESITEM";
        case ABIDE_CAPABILITY:
            return u"ABIDE_CAPABILITY";
        case ABIDE_NEWCAPABILITY:
            return u"ABIDE_NEWCAPABILITY";
        case ABIDE_NAMESPACE:
            return u"ABIDE_NAMESPACE";
    }
    // Outside the switch, so a number cast to the enum without an enumerator, such as 10, ends
    // here.
    return u"UNKNOWN!";
}

CVString AttributeBytesId::GetTypeDebugDisplayString() const
{
    return GetDebugDisplayString(GetAttributeBytesIdType());
}

ByteBuffer AttributeBytesId::GetIdentifierState() const
{
    ByteBuffer oBody = GetTypeAndIdentifierState();
    oBody.erase(oBody.begin());  // the type byte
    return oBody;
}

bool AttributeBytesId::operator==(const AttributeBytesId& oOther) const
{
    // Compares types only: features 1 and 2 are equal here, and only IsEqual tells them apart.
    return GetAttributeBytesIdType() == oOther.GetAttributeBytesIdType();
}

bool AttributeBytesId::operator<(const AttributeBytesId& oOther) const
{
    return GetAttributeBytesIdType() < oOther.GetAttributeBytesIdType();
}

CVString AttributeBytesId::GetBaseDumpDisplayString() const
{
    return CVString::Format(u"%s AttributeBytes Id", GetTypeDebugDisplayString());
}
