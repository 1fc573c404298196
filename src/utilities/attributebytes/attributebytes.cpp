// AttributeBytes: one attribute-bytes item.
#include "utilities/attributebytes/attributebytes.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstddef>
#include <memory>

// Pairs one identifier with one value, owns both through raw pointers, and builds the pair from
// bytes or from existing parts. Reading a buffer advances a shared cursor and remaining count, so
// the identifier must be read before the value that follows it. While the second part is being
// made, the first is held in a unique_ptr, so an exception does not leak it. Comparison and dump
// text are put together from the results of the two parts.
AttributeBytes::AttributeBytes(const ByteBuffer& oState)
{
    const BYTE* pbCursor = oState.data();
    auto dwRemaining = static_cast<DWORD>(oState.size());
    std::unique_ptr<AttributeBytesId> poId(
        AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(pbCursor, dwRemaining));
    m_poValue = AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(pbCursor, dwRemaining);
    m_poId = poId.release();
}

AttributeBytes::AttributeBytes(AttributeBytesId* poId, AttributeBytesValue* poValue)
    : m_poId(poId), m_poValue(poValue)
{
    // The destructor does not run when a constructor throws, so after this exception both pointers
    // still belong to the caller. WalkBufferToCreateAttributeBytes relies on that.
    if (poId == nullptr || poValue == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
}

AttributeBytes::AttributeBytes(AttributeBytesId* poId, const AttributeBytesValue& oValue)
    : m_poId(poId), m_poValue(nullptr)
{
    if (poId == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    // From here the identifier belongs to this constructor: if Clone throws, it is deleted, and
    // the caller must not delete it again. The null test above has to come first, as the member is
    // dereferenced later without one.
    std::unique_ptr<AttributeBytesId> poOwnedId(poId);
    m_poValue = oValue.Clone();
    static_cast<void>(poOwnedId.release());
}

AttributeBytes::AttributeBytes(const AttributeBytesId& oId, const AttributeBytesValue& oValue)
    : m_poId(nullptr), m_poValue(nullptr)
{
    // Both arguments are cloned and stay with the caller. The member is set only once the second
    // clone exists.
    std::unique_ptr<AttributeBytesId> poId(oId.Clone());
    m_poValue = oValue.Clone();
    m_poId = poId.release();
}

AttributeBytes::AttributeBytes(const AttributeBytes& oOther)
    : AttributeBytes(*oOther.m_poId, *oOther.m_poValue)
{
}

AttributeBytes& AttributeBytes::operator=(const AttributeBytes& oOther)
{
    if (&oOther != this)
    {
        // Both clones are made before anything is deleted, so a failing Clone leaves this item
        // with its old parts, and the unique_ptr frees the new identifier if the value fails.
        std::unique_ptr<AttributeBytesId> poId(oOther.m_poId->Clone());
        AttributeBytesValue* poValue = oOther.m_poValue->Clone();
        delete m_poValue;
        m_poValue = poValue;
        delete m_poId;
        m_poId = poId.release();
    }
    return *this;
}

AttributeBytes::~AttributeBytes()
{
    delete m_poValue;
    delete m_poId;
}

void AttributeBytes::SetAttributeBytesId(AttributeBytesId* poId)
{
    AttributeBytesWire::ReplaceOwned(m_poId, poId);
}

void AttributeBytes::SetAttributeBytesValue(AttributeBytesValue* poValue)
{
    AttributeBytesWire::ReplaceOwned(m_poValue, poValue);
}

void AttributeBytes::SetAttributeBytesId(const AttributeBytesId& oId)
{
    AttributeBytesWire::ReplaceOwnedWithClone(m_poId, oId);
}

void AttributeBytes::SetAttributeBytesValue(const AttributeBytesValue& oValue)
{
    AttributeBytesWire::ReplaceOwnedWithClone(m_poValue, oValue);
}

ByteBuffer AttributeBytes::GetAttributeBytesState() const
{
    ByteBuffer oState;
    GetAttributeBytesState(oState);
    return oState;
}

void AttributeBytes::GetAttributeBytesState(ByteBuffer& oOut) const
{
    // The item is written after the old content, which goes only once the
    // item is whole: a failure leaves `oOut` as it was, and a buffer that is
    // reused keeps its room.
    const auto nOld = static_cast<std::ptrdiff_t>(oOut.size());
    {
        AttributeBytesWriter oWriter(oOut);
        WriteAttributeBytesState(oWriter);
        oWriter.Commit();
    }
    // With 10 old bytes and an item of 6, the buffer grows to 16 and the first 10 are then
    // removed. The block above ends the writer's life before the buffer is changed here.
    oOut.erase(oOut.begin(), oOut.begin() + nOld);
}

void AttributeBytes::ImportAttributeBytesState(const ByteBuffer& oState)
{
    const BYTE* pbCursor = oState.data();
    auto dwRemaining = static_cast<DWORD>(oState.size());
    AttributeBytesId* poId =
        AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(pbCursor, dwRemaining);
    SetAttributeBytesId(poId);
    SetAttributeBytesValue(
        AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(pbCursor, dwRemaining));
}

SharedPtr<AttributeBytes> AttributeBytes::WalkBufferToCreateAttributeBytes(const BYTE*& pbCursor,
                                                                           DWORD& dwRemaining)
{
    // A walk started from outside begins at list nesting depth 0; the depth is handed on to the
    // value reader.
    return WalkBufferToCreateAttributeBytes(pbCursor, dwRemaining, 0);
}

SharedPtr<AttributeBytes> AttributeBytes::WalkBufferToCreateAttributeBytes(BYTE*& pbCursor,
                                                                           DWORD& dwRemaining)
{
    // A BYTE* variable cannot bind to a reference to const BYTE*, so the walk runs on a const
    // copy. The sync object, bound to both cursors, is the only link between that copy and the
    // caller's pointer.
    const BYTE* pbConst = pbCursor;
    const AttributeBytesWire::CursorSync oSync{pbCursor, pbConst};
    return WalkBufferToCreateAttributeBytes(pbConst, dwRemaining, 0);
}

SharedPtr<AttributeBytes> AttributeBytes::WalkBufferToCreateAttributeBytes(
    const BYTE*& pbCursor, DWORD& dwRemaining, std::uint32_t uiListNestingDepth)
{
    std::unique_ptr<AttributeBytesId> poId(
        AttributeBytesId::WalkBufferToGetTypeAndCreateIdentifier(pbCursor, dwRemaining));
    std::unique_ptr<AttributeBytesValue> poValue(
        AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(pbCursor, dwRemaining,
                                                               uiListNestingDepth));
    // The constructor gets plain pointers, and the guards let go only after it has succeeded.
    // Releasing earlier would leak both parts if the allocation failed.
    std::unique_ptr<AttributeBytes> poItem(new AttributeBytes(poId.get(), poValue.get()));
    static_cast<void>(poId.release());
    static_cast<void>(poValue.release());
    // The same order applies here: the item is released only once the shared pointer has been
    // built.
    SharedPtr<AttributeBytes> poShared(poItem.get());
    static_cast<void>(poItem.release());
    return poShared;
}

bool AttributeBytes::operator==(const AttributeBytes& oOther) const
{
    return m_poId->IsEqual(*oOther.m_poId) && m_poValue->IsEqual(*oOther.m_poValue);
}

bool AttributeBytes::operator<(const AttributeBytes& oOther) const
{
    // Ordering looks at the identifier alone, while equality also compares the value. Two items
    // with the same identifier and different values are therefore unequal, yet neither is less,
    // and an ordered set would treat them as one key.
    return m_poId->LessThan(*oOther.m_poId);
}

CVString AttributeBytes::GetDumpDisplayString(bool bFlag) const
{
    return CVString::Format(u"ID=%s value=%s", m_poId->GetDumpDisplayString(bFlag),
                            m_poValue->GetDumpDisplayString(bFlag));
}

void AttributeBytes::Dump(bool /*bFlag*/) const {}
