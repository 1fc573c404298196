// AttributeBytesRawList: attribute-bytes items kept as their bytes.
#include "utilities/attributebytes/attributebytesrawlist.h"

#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebyteswire_internal.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstring>
#include <limits>
#include <utility>

namespace
{

// Keeps items back to back in one byte buffer and creates item objects only when an iterator
// reaches them. An exported state is this mark followed by those bytes; importing checks the mark,
// strips it and keeps the rest. Iterators are byte offsets, valid below `m_dwLength`, which
// therefore has to follow the buffer's size after each change. The appender writes items straight
// into a list's buffer or a caller's one, and what it wrote lasts only after `Commit`. Nested
// lists are opened with a provisional length that is set when they end.
constexpr DWORD kRawListMark = 0x4C524241;  // "ABRL"

/// The size of a counted string of `sText`; refuses a text longer than the
/// count can hold.
[[gnu::always_inline]] inline std::size_t CountedStringSize(const CVString& sText)
{
    AttributeBytesWire::CheckCountedStringLength(sText);
    // Two bytes of count, then two per UTF-16 unit: "AB" takes 2 + 2 * 2 = 6.
    return 2 + 2 * static_cast<std::size_t>(sText.GetLength());
}

// Checks nothing itself: the text must have passed `CountedStringSize` first, or the narrowing of
// the count to 16 bits could lose part of it.
BYTE* PutCountedString(BYTE* pbOut, const CVString& sText)
{
    const auto nUnits = static_cast<std::size_t>(sText.GetLength());
    pbOut = AttributeBytesWire::Put(pbOut, static_cast<std::int16_t>(nUnits));
    return AttributeBytesWire::PutUtf16Units(pbOut, sText.GetString(), nUnits);
}

/// The size of the identifier part of `oId`, as its identifier class writes
/// it (see AttributeBytesId). This and the writers below are inlined into
/// each item writer: a call per part would cost about as much as the part.
[[gnu::always_inline]] inline std::size_t IdPartSize(const AttributeBytesIdFields& oId)
{
    // Sizes include the type byte: 5 is type and a 4-byte number, 7 adds a 2-byte capability type.
    // A new value named "AB" takes 1 + 6 = 7. These cases must agree with `PutIdPart`, since the
    // space reserved is exactly what is measured here.
    switch (oId.eType)
    {
        case AttributeBytesId::ABIDE_FEATURE:
        case AttributeBytesId::ABIDE_VALUE:
        case AttributeBytesId::ABIDE_LISTOFVALUESITEM:
        case AttributeBytesId::ABIDE_NAMESPACE:
            return 5;
        case AttributeBytesId::ABIDE_CAPABILITY:
            return 7;
        case AttributeBytesId::ABIDE_NEWFEATURE:
        case AttributeBytesId::ABIDE_NEWVALUE:
            // Must come before the dereference below; `PutIdPart` then uses the name without
            // checking it again.
            AttributeBytesWire::CheckNotNull(oId.psName);
            return 1 + CountedStringSize(*oId.psName);
        case AttributeBytesId::ABIDE_NEWCAPABILITY:
            AttributeBytesWire::CheckNotNull(oId.psName);
            return 3 + CountedStringSize(*oId.psName);
        default:
            // Unknown types stop here, before space is reserved, which is why the default case of
            // `PutIdPart` can take the type to be one of the plain numbered kinds.
            QD_THROW(ExceptionInvalidArgument);
    }
}

/// Stores the identifier part measured by `IdPartSize` and returns the byte
/// after it.
[[gnu::always_inline]] inline BYTE* PutIdPart(BYTE* pbOut, const AttributeBytesIdFields& oId)
{
    *pbOut++ = static_cast<BYTE>(oId.eType);
    switch (oId.eType)
    {
        case AttributeBytesId::ABIDE_CAPABILITY:
            pbOut = AttributeBytesWire::Put(pbOut, oId.sCapabilityType);
            return AttributeBytesWire::Put(pbOut, oId.iNumber);
        case AttributeBytesId::ABIDE_NEWFEATURE:
        case AttributeBytesId::ABIDE_NEWVALUE:
            return PutCountedString(pbOut, *oId.psName);
        case AttributeBytesId::ABIDE_NEWCAPABILITY:
            pbOut = AttributeBytesWire::Put(pbOut, oId.sCapabilityType);
            return PutCountedString(pbOut, *oId.psName);
        default:
            return AttributeBytesWire::Put(pbOut, oId.iNumber);
    }
}

/// Stores a value part's type byte and flag byte (0 when `bSpecified`) and
/// returns the byte after them.
[[gnu::always_inline]] inline BYTE* PutValueHead(BYTE* pbOut, BYTE byType, bool bSpecified)
{
    pbOut[0] = byType;
    // The flag is inverted: 1 marks a value that is not specified.
    pbOut[1] = bSpecified ? 0 : 1;
    return pbOut + 2;
}

}  // namespace

AttributeBytesRawListIterator::~AttributeBytesRawListIterator() = default;

AttributeBytesRawList::AttributeBytesRawList() : m_dwLength(0), m_uiListNestingDepth(0) {}

AttributeBytesRawList::AttributeBytesRawList(const ByteBuffer& oState) : AttributeBytesRawList()
{
    ImportAttributeBytesRawListState(oState);
}

AttributeBytesRawList::AttributeBytesRawList(const AttributeBytesRawList& oOther)
    : AttributeBytesList(oOther),
      m_oBytes(oOther.m_oBytes),
      m_dwLength(oOther.m_dwLength),
      m_uiListNestingDepth(oOther.m_uiListNestingDepth)
{
}

AttributeBytesRawList::AttributeBytesRawList(AttributeBytesRawList&& oOther) noexcept
    : AttributeBytesList(oOther),
      m_oBytes(std::move(oOther.m_oBytes)),
      m_dwLength(oOther.m_dwLength),
      m_uiListNestingDepth(oOther.m_uiListNestingDepth)
{
    // A moved-from vector may hold anything, so it is emptied along with its length; the source is
    // left as a usable empty list whose length matches its bytes.
    oOther.m_oBytes.clear();
    oOther.m_dwLength = 0;
}

AttributeBytesRawList& AttributeBytesRawList::operator=(AttributeBytesRawList&& oOther) noexcept
{
    if (&oOther != this)
    {
        m_oBytes = std::move(oOther.m_oBytes);
        m_dwLength = oOther.m_dwLength;
        m_uiListNestingDepth = oOther.m_uiListNestingDepth;
        // As in the move constructor, the source must end with no bytes and length 0; its nesting
        // depth stays.
        oOther.m_oBytes.clear();
        oOther.m_dwLength = 0;
    }
    return *this;
}

AttributeBytesRawList& AttributeBytesRawList::operator=(const AttributeBytesRawList& oOther)
{
    if (&oOther != this)
    {
        m_oBytes = oOther.m_oBytes;
        m_dwLength = oOther.m_dwLength;
        m_uiListNestingDepth = oOther.m_uiListNestingDepth;
    }
    return *this;
}

AttributeBytesRawList::~AttributeBytesRawList() = default;

ByteBuffer AttributeBytesRawList::GetAttributeBytesRawListState() const
{
    ByteBuffer oState;
    AppendAttributeBytesRawListState(oState);
    return oState;
}

void AttributeBytesRawList::AppendAttributeBytesRawListState(ByteBuffer& oOut) const
{
    // The writer adds behind whatever `oOut` already holds, and cuts its bytes off again if an
    // exception prevents the `Commit` below.
    AttributeBytesWriter oWriter(oOut);
    WriteAttributeBytesRawListState(oWriter);
    oWriter.Commit();
}

void AttributeBytesRawList::WriteAttributeBytesRawListState(AttributeBytesWriter& oWriter) const
{
    BYTE* pbOut = oWriter.Reserve(4 + m_oBytes.size());
    pbOut = AttributeBytesWire::Put(pbOut, kRawListMark);
    // An empty vector may return a null `data()`, which must not be passed to `memcpy` even with a
    // size of 0.
    if (!m_oBytes.empty())
        std::memcpy(pbOut, m_oBytes.data(), m_oBytes.size());
}

void AttributeBytesRawList::ImportAttributeBytesRawListState(const ByteBuffer& oState)
{
    ImportState(oState.data(), oState.size(), 0);
}

void AttributeBytesRawList::ImportState(const BYTE* pbState, std::size_t nSize,
                                        std::uint32_t uiListNestingDepth)
{
    // Anything beyond what the u32 length counts could not be walked.
    if (nSize > std::numeric_limits<DWORD>::max())
        QD_THROW(ExceptionInvalidArgument);
    const BYTE* pbCursor = pbState;
    auto dwRemaining = static_cast<DWORD>(nSize);
    // Reading the mark moves the cursor past it and lowers the remaining count by 4. The mark is
    // compared as signed because the read returns a signed number.
    if (ByteBuffer::WalkBufferToGetLong(pbCursor, dwRemaining) != static_cast<LONG>(kRawListMark))
        QD_THROW(ExceptionMissingOrBadAttributeBytesFormat);
    // Reached only once the size and mark are accepted, so a refused state leaves the list as it
    // was. The items are not parsed here: a malformed one shows up only when an iterator gets to
    // it. A state of 14 bytes leaves 10 bytes of items; one of just 4 gives an empty list.
    m_oBytes.assign(pbCursor, pbCursor + dwRemaining);
    m_dwLength = dwRemaining;
    m_uiListNestingDepth = uiListNestingDepth;
}

void AttributeBytesRawList::ImportFromIndexedList(const AttributeBytesIndexedList& oList)
{
    // The old items go first, so if an add throws part way, the list holds the items copied up to
    // then, not its former content.
    DeleteAllAttributeBytes();
    for (AttributeBytesIndexedListIterator oIterator = oList.GetIndexedListIterator();
         oList.IsValidIndexedListIterator(oIterator); oList.IncrementIndexedListIterator(oIterator))
    {
        AddAttributeBytes(oList.GetAttributeBytesRefFromIndexedListIterator(oIterator));
    }
}

AttributeBytesRawListIterator AttributeBytesRawList::GetRawListIterator() const
{
    return AttributeBytesRawListIterator(0);
}

bool AttributeBytesRawList::IsValidRawListIterator(
    const AttributeBytesRawListIterator& oIterator) const
{
    // Being an offset and not a pointer, an iterator survives growth of the buffer; one that had
    // reached the end becomes valid again once an item is appended.
    return oIterator.m_dwOffset < m_dwLength;
}

SharedPtr<AttributeBytes> AttributeBytesRawList::GetNextAttributeBytesFromRawListIterator(
    AttributeBytesRawListIterator& oIterator) const
{
    if (oIterator.m_dwOffset >= m_dwLength)
        QD_THROW(ExceptionIndexOutOfBounds);
    const BYTE* pbCursor = m_oBytes.data() + oIterator.m_dwOffset;
    // The walk may use everything up to the end of the list, as an item's size is known only by
    // parsing it.
    DWORD dwRemaining = m_dwLength - oIterator.m_dwOffset;
    SharedPtr<AttributeBytes> poItem = AttributeBytes::WalkBufferToCreateAttributeBytes(
        pbCursor, dwRemaining, m_uiListNestingDepth);
    // What is left after the walk gives the next offset. With length 30 and offset 10, the walk
    // starts with 20 bytes; an item of 8 leaves 12, so the next offset is 18. If the walk throws,
    // the offset stays on the same item.
    oIterator.m_dwOffset = m_dwLength - dwRemaining;
    return poItem;
}

bool AttributeBytesRawList::LengthIsExactlyOne() const
{
    AttributeBytesRawListIterator oIterator = GetRawListIterator();
    if (!IsValidRawListIterator(oIterator))
        return false;
    // Parses the first item only to find where it ends, so the cost does not grow with the number
    // of items, but a malformed first item throws here.
    GetNextAttributeBytesFromRawListIterator(oIterator);
    return oIterator.m_dwOffset == m_dwLength;
}

AttributeBytesListIterator* AttributeBytesRawList::GetIterator() const
{
    // Allocated with `new` and returned as a plain pointer: the caller has to delete it.
    return new AttributeBytesRawListIterator(0);
}

bool AttributeBytesRawList::IsValid(const AttributeBytesListIterator& oIterator) const
{
    return IsValidRawListIterator(GetRawListIteratorFromGenericIterator(oIterator));
}

AttributeBytes AttributeBytesRawList::GetNextAttributeBytes(
    AttributeBytesListIterator& oIterator) const
{
    return *GetNextAttributeBytesSharedPtr(oIterator);
}

SharedPtr<AttributeBytes> AttributeBytesRawList::GetNextAttributeBytesSharedPtr(
    AttributeBytesListIterator& oIterator) const
{
    // The cast yields a reference to the caller's own iterator, so that is the one that advances.
    return GetNextAttributeBytesFromRawListIterator(
        GetRawListIteratorFromGenericIterator(oIterator));
}

void AttributeBytesRawList::AddAttributeBytes(const SharedPtr<AttributeBytes>& poItem)
{
    // Dereferenced unchecked, so `poItem` must not be null. The list keeps bytes, not a share in
    // the item.
    AddAttributeBytes(*poItem);
}

void AttributeBytesRawList::AddAttributeBytes(const AttributeBytes& oItem)
{
    // The item's state is made in a buffer that the thread keeps, so that
    // adding allocates only as the list grows; a large one is not kept.
    constexpr std::size_t kKeptStateBytes = 4096;
    thread_local ByteBuffer tl_oState;
    oItem.GetAttributeBytesState(tl_oState);
    // Remembered so that `SetLengthAfterAppend` can take the new bytes off again if the total
    // grows too large.
    const std::size_t nPreviousSize = m_oBytes.size();
    m_oBytes.insert(m_oBytes.end(), tl_oState.begin(), tl_oState.end());
    // Capacity is tested, not size, as it is the allocation that would stay with the thread.
    // Swapping with a temporary frees it, whereas `clear` keeps it for the next add.
    if (tl_oState.capacity() > kKeptStateBytes)
        ByteBuffer().swap(tl_oState);
    else
        tl_oState.clear();
    SetLengthAfterAppend(nPreviousSize);
}

void AttributeBytesRawList::DeleteAllAttributeBytes()
{
    // The nesting depth is left as it was, so items added later are still read at the depth the
    // list was imported with.
    m_oBytes.clear();
    m_dwLength = 0;
}

void AttributeBytesRawList::Dump(bool /*bFlag*/) const {}

const AttributeBytesRawListIterator& AttributeBytesRawList::GetRawListIteratorFromGenericIterator(
    const AttributeBytesListIterator& oIterator)
{
    // Refuses iterators of other list classes. It cannot tell which raw list an iterator came
    // from: the offset is simply applied to the list it is used with.
    const auto* poIterator = dynamic_cast<const AttributeBytesRawListIterator*>(&oIterator);
    if (poIterator == nullptr)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return *poIterator;
}

AttributeBytesRawListIterator& AttributeBytesRawList::GetRawListIteratorFromGenericIterator(
    AttributeBytesListIterator& oIterator)
{
    auto* poIterator = dynamic_cast<AttributeBytesRawListIterator*>(&oIterator);
    if (poIterator == nullptr)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return *poIterator;
}

void AttributeBytesRawList::SetLengthAfterAppend(std::size_t nPreviousSize)
{
    if (m_oBytes.size() > std::numeric_limits<DWORD>::max())
    {
        // Cut back before throwing, so that the buffer again matches `m_dwLength`, which has not
        // been changed yet.
        m_oBytes.resize(nPreviousSize);
        QD_THROW(ExceptionInvalidArgument);
    }
    m_dwLength = static_cast<DWORD>(m_oBytes.size());
}

// ---- Appender

AttributeBytesRawListAppender::AttributeBytesRawListAppender(AttributeBytesRawList& oList)
    : m_poList(&oList),
      m_nStart(oList.m_oBytes.size()),
      m_poWriter(std::make_unique<AttributeBytesWriter>(oList.m_oBytes))
{
}

// The null list tells `Commit` that only bytes are being written and no list length needs
// updating.
AttributeBytesRawListAppender::AttributeBytesRawListAppender(ByteBuffer& oBytes)
    : m_poList(nullptr),
      m_nStart(oBytes.size()),
      m_poWriter(std::make_unique<AttributeBytesWriter>(oBytes))
{
}

// Without `Commit` the writer cuts the bytes back to where they began.
AttributeBytesRawListAppender::~AttributeBytesRawListAppender() = default;

template <typename WriteValue>
void AttributeBytesRawListAppender::AddItem(const AttributeBytesId& oId, WriteValue&& fnWriteValue)
{
    // Identifier and value are written in separate steps, and the second can throw after the first
    // has succeeded. Rewinding to this point removes the half-written item and keeps the earlier
    // ones, so the caller may catch the exception and go on adding.
    const std::size_t nBefore = m_poWriter->GetWritten();
    try
    {
        oId.WriteTypeAndIdentifierState(*m_poWriter);
        fnWriteValue(*m_poWriter);
    }
    catch (...)
    {
        m_poWriter->Rewind(nBefore);
        throw;
    }
}

void AttributeBytesRawListAppender::Add(const AttributeBytesId& oId,
                                        const AttributeBytesValue& oValue)
{
    AddItem(oId, [&](AttributeBytesWriter& o) { oValue.WriteTypeAndValueState(o); });
}

void AttributeBytesRawListAppender::AddOption(const AttributeBytesId& oId,
                                              const AttributeBytesId& oOption, bool bSpecified)
{
    AddItem(oId, [&](AttributeBytesWriter& o)
            { AttributeBytesOptionValue::WriteOptionValuePart(o, oOption, bSpecified); });
}

void AttributeBytesRawListAppender::AddString(const AttributeBytesId& oId, const CVString& sValue,
                                              bool bSpecified)
{
    AddItem(oId, [&](AttributeBytesWriter& o)
            { AttributeBytesStringValue::WriteStringValuePart(o, sValue, bSpecified); });
}

void AttributeBytesRawListAppender::AddInteger(const AttributeBytesId& oId, std::int32_t iValue,
                                               bool bSpecified)
{
    AddItem(oId, [&](AttributeBytesWriter& o)
            { AttributeBytesIntegerValue::WriteIntegerValuePart(o, iValue, bSpecified); });
}

void AttributeBytesRawListAppender::AddBoolean(const AttributeBytesId& oId, bool bValue,
                                               bool bSpecified)
{
    AddItem(oId, [&](AttributeBytesWriter& o)
            { AttributeBytesBooleanValue::WriteBooleanValuePart(o, bValue, bSpecified); });
}

// Each item below is measured first (which is where a refused name throws),
// then written into one reservation, so that a throw leaves nothing behind.

void AttributeBytesRawListAppender::AddOption(const AttributeBytesIdFields& oId,
                                              const AttributeBytesIdFields& oOption,
                                              bool bSpecified)
{
    const std::size_t nId = IdPartSize(oId);
    // The 2 is the value head. The option is measured while the argument is evaluated, hence
    // before `Reserve` runs; a feature with a plain value as its option takes 5 + 2 + 5 = 12
    // bytes.
    BYTE* pbOut = m_poWriter->Reserve(nId + 2 + IdPartSize(oOption));
    pbOut = PutValueHead(PutIdPart(pbOut, oId), AttributeBytesValue::ABVTE_OPTION, bSpecified);
    PutIdPart(pbOut, oOption);
}

void AttributeBytesRawListAppender::AddString(const AttributeBytesIdFields& oId,
                                              const CVString& sValue, bool bSpecified)
{
    const std::size_t nId = IdPartSize(oId);
    // For a feature identifier and the text "AB" this is 5 + 2 + 6 = 13 bytes. The size check on
    // the text also covers the later `PutCountedString`.
    BYTE* pbOut = m_poWriter->Reserve(nId + 2 + CountedStringSize(sValue));
    pbOut = PutValueHead(PutIdPart(pbOut, oId), AttributeBytesValue::ABVTE_STRING, bSpecified);
    PutCountedString(pbOut, sValue);
}

void AttributeBytesRawListAppender::AddInteger(const AttributeBytesIdFields& oId,
                                               std::int32_t iValue, bool bSpecified)
{
    // The 6 is the 2-byte value head and the 4-byte number.
    BYTE* pbOut = m_poWriter->Reserve(IdPartSize(oId) + 6);
    pbOut = PutValueHead(PutIdPart(pbOut, oId), AttributeBytesValue::ABVTE_INTEGER, bSpecified);
    AttributeBytesWire::Put(pbOut, iValue);
}

void AttributeBytesRawListAppender::AddBoolean(const AttributeBytesIdFields& oId, bool bValue,
                                               bool bSpecified)
{
    // The 3 is the value head and a single byte for the boolean.
    BYTE* pbOut = m_poWriter->Reserve(IdPartSize(oId) + 3);
    pbOut = PutValueHead(PutIdPart(pbOut, oId), AttributeBytesValue::ABVTE_BOOLEAN, bSpecified);
    *pbOut = bValue ? 1 : 0;
}

void AttributeBytesRawListAppender::Add(const AttributeBytesIdFields& oId,
                                        const AttributeBytesValue& oValue)
{
    const std::size_t nBefore = m_poWriter->GetWritten();
    // The identifier is measured before space is reserved, so a refusal here needs no rewind. The
    // value writes itself and may throw later, which is why only that step is guarded.
    PutIdPart(m_poWriter->Reserve(IdPartSize(oId)), oId);
    try
    {
        oValue.WriteTypeAndValueState(*m_poWriter);
    }
    catch (...)
    {
        m_poWriter->Rewind(nBefore);
        throw;
    }
}

AttributeBytesRawListAppender::NestedListMark AttributeBytesRawListAppender::BeginNestedList(
    const AttributeBytesIdFields& oId, std::uint8_t byKindOfList, bool bSpecified)
{
    // Taken ahead of the identifier, so that dropping the list removes the whole item and not just
    // its content.
    const std::size_t nBefore = m_poWriter->GetWritten();
    // The length is set when the list ends.
    BYTE* pbOut = m_poWriter->Reserve(IdPartSize(oId) + 11);
    // The 11 bytes after the identifier are the value head (2), the kind of list (1), the state
    // length (4) and the raw list mark (4).
    pbOut = PutValueHead(PutIdPart(pbOut, oId), AttributeBytesValue::ABVTE_LIST, bSpecified);
    *pbOut = byKindOfList;
    // The provisional length 4 counts just the mark, which is already right for a list that stays
    // empty.
    pbOut = AttributeBytesWire::Put(pbOut + 1, static_cast<std::uint32_t>(4));
    AttributeBytesWire::Put(pbOut, kRawListMark);
    // The second position lies just behind the mark, where the first nested item will go; the
    // emptiness test and the final length are both worked out from it.
    return NestedListMark{nBefore, m_poWriter->GetWritten()};
}

AttributeBytesRawListAppender::NestedListMark AttributeBytesRawListAppender::BeginNestedList(
    const AttributeBytesId& oId, std::uint8_t byKindOfList, bool bSpecified)
{
    const std::size_t nBefore = m_poWriter->GetWritten();
    try
    {
        // Here the identifier and the list head write themselves in steps, so a throw between them
        // has to be undone by the rewind below.
        oId.WriteTypeAndIdentifierState(*m_poWriter);
        // The length is set when the list ends.
        AttributeBytesListValue::WriteListValueHead(*m_poWriter, byKindOfList, 4, bSpecified);
        m_poWriter->WriteU32(kRawListMark);
    }
    catch (...)
    {
        m_poWriter->Rewind(nBefore);
        throw;
    }
    return NestedListMark{nBefore, m_poWriter->GetWritten()};
}

bool AttributeBytesRawListAppender::IsNestedListEmpty(const NestedListMark& oMark) const
{
    // Compares positions only, so it answers for the innermost list still open; items added and
    // then rewound do not count.
    return m_poWriter->GetWritten() == oMark.nItemsStart;
}

void AttributeBytesRawListAppender::EndNestedList(const NestedListMark& oMark)
{
    // The nested state is the mark and the items; its u32 length stands
    // just before the mark.
    const std::size_t nStateSize = 4 + (m_poWriter->GetWritten() - oMark.nItemsStart);
    if (nStateSize > std::numeric_limits<std::uint32_t>::max())
    {
        // The whole item is removed before throwing, so no list with a wrong length stays in the
        // output.
        DropNestedList(oMark);
        QD_THROW(ExceptionInvalidArgument);
    }
    // Four bytes of length and four of mark precede the items, hence the 8. If items start at 100
    // and writing has reached 124, the state size 4 + 24 = 28 goes to bytes 92 to 95. Only what
    // has been written by now is counted, so inner lists must be finished or dropped first.
    AttributeBytesWire::Put(m_poWriter->WrittenAt(oMark.nItemsStart - 8),
                            static_cast<std::uint32_t>(nStateSize));
}

void AttributeBytesRawListAppender::DropNestedList(const NestedListMark& oMark)
{
    // Goes back to before the list's identifier, discarding everything written since; marks taken
    // after that point must not be used again.
    m_poWriter->Rewind(oMark.nItemStart);
}

void AttributeBytesRawListAppender::Commit()
{
    if (m_poList == nullptr)
    {
        // What a raw list's u32 length cannot count could not be read back.
        AttributeBytesWire::CheckFitsU32(m_poWriter->GetWritten());
        // Runs after the size check, so that a refused size leaves the bytes uncommitted for the
        // writer's destructor to cut off.
        m_poWriter->Commit();
        m_poWriter.reset();
        return;
    }
    m_poWriter->Commit();
    // The writer is released before the list adjusts its own buffer, which the next call may
    // shrink back to `m_nStart`. The appender is spent from here on: its other methods use the
    // writer without a null check.
    m_poWriter.reset();
    // Only now does the list's length take in the new items; until this call, its iterators stop
    // where the old content ended.
    m_poList->SetLengthAfterAppend(m_nStart);
}
