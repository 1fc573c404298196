// AttributeBytesNameSpaces: numbered name spaces of attribute lists.
#include "utilities/attributebytes/attributebytesnamespaces.h"

#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebyteswire_internal.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <limits>

namespace
{

constexpr DWORD kNameSpacesMark = 0x534E4241;  // "ABNS"

}  // namespace

AttributeBytesNameSpaces::AttributeBytesNameSpaces(const ByteBuffer& oState,
                                                   DriverVersion* poVersion)
{
    const DriverVersion oVersion = ImportAttributeBytesNameSpacesState(oState);
    if (poVersion != nullptr)
        *poVersion = oVersion;
}

AttributeBytesNameSpaces& AttributeBytesNameSpaces::operator=(
    const AttributeBytesNameSpaces& oOther)
{
    if (&oOther != this)
        m_oNameSpaces = oOther.m_oNameSpaces;
    return *this;
}

AttributeBytesNameSpaces::~AttributeBytesNameSpaces() = default;

void AttributeBytesNameSpaces::Dump(bool /*bFlag*/) const {}

bool AttributeBytesNameSpaces::Exists(const AttributeBytesNameSpacesId& oId) const
{
    return m_oNameSpaces.GetAttributeBytesPtr(oId) != nullptr;
}

void AttributeBytesNameSpaces::GetNameSpaceAttributes(const AttributeBytesNameSpacesId& oId,
                                                      AttributeBytesRawList& oList) const
{
    const AttributeBytes* poItem = m_oNameSpaces.GetAttributeBytesPtr(oId);
    if (poItem == nullptr)
        QD_THROW(ExceptionFeatureNotFound);
    GetAttributeBytesRawList(*poItem, oList);
}

void AttributeBytesNameSpaces::GetNameSpaceByIndex(std::uint32_t uiIndex,
                                                   AttributeBytesRawList& oList) const
{
    if (uiIndex >= GetNumberOfNameSpaces())
        QD_THROW(ExceptionIndexOutOfBounds);
    AttributeBytesIndexedListIterator oIterator = m_oNameSpaces.GetIndexedListIterator();
    for (std::uint32_t ui = 0; ui < uiIndex; ++ui)
        m_oNameSpaces.IncrementIndexedListIterator(oIterator);
    GetAttributeBytesRawList(m_oNameSpaces.GetAttributeBytesRefFromIndexedListIterator(oIterator),
                             oList);
}

void AttributeBytesNameSpaces::SetNameSpaceAttributes(const AttributeBytesNameSpacesId& oId,
                                                      const AttributeBytesRawList& oList)
{
    m_oNameSpaces.SetAttributeBytes(oId, AttributeBytesListValue(0, oList));
}

void AttributeBytesNameSpaces::DeleteNameSpaceAttributes(const AttributeBytesNameSpacesId& oId)
{
    m_oNameSpaces.DeleteAttributesBytes(oId);
}

void AttributeBytesNameSpaces::GetAttributeBytesNameSpacesState(ByteBuffer& oOut) const
{
    ByteBuffer oState;
    {
        AttributeBytesWriter oWriter(oState);
        WriteStateHead(oWriter);
        oWriter.Commit();
    }
    m_oNameSpaces.AppendAttributeBytesIndexedListState(oState);
    oOut.swap(oState);
}

void AttributeBytesNameSpaces::WriteStateHead(AttributeBytesWriter& oWriter)
{
    BYTE* pbOut = oWriter.Reserve(12);
    pbOut = AttributeBytesWire::Put(pbOut, kNameSpacesMark);
    WORD awVersion[4] = {};
    gkoCurrentBuildDriverVersion.GetWordComponents(awVersion[0], awVersion[1], awVersion[2],
                                                   awVersion[3]);
    for (WORD wComponent : awVersion)
        pbOut = AttributeBytesWire::Put(pbOut, wComponent);
}

void AttributeBytesNameSpaces::WriteNameSpacesState(std::vector<NameSpaceList> voNameSpaces,
                                                    ByteBuffer& oOut)
{
    // The order of the indexed list: ascending numbers, the last list of a
    // number given twice.
    std::stable_sort(voNameSpaces.begin(), voNameSpaces.end(),
                     [](const NameSpaceList& a, const NameSpaceList& b)
                     { return a.first < b.first; });
    std::size_t nSize = 20;
    for (const NameSpaceList& o : voNameSpaces)
        nSize += 16 + o.second->GetLength();
    ByteBuffer oState;
    oState.reserve(nSize);
    {
        AttributeBytesWriter oWriter(oState);
        WriteStateHead(oWriter);
        AttributeBytesIndexedList::WriteIndexedListMarks(oWriter);
        for (std::size_t u = 0; u < voNameSpaces.size(); ++u)
        {
            if (u + 1 < voNameSpaces.size() && voNameSpaces[u + 1].first == voNameSpaces[u].first)
                continue;
            const AttributeBytesRawList& oList = *voNameSpaces[u].second;
            AttributeBytesNameSpacesId(voNameSpaces[u].first).WriteTypeAndIdentifierState(oWriter);
            AttributeBytesListValue::WriteListValueHead(
                oWriter, 0, 4 + static_cast<std::size_t>(oList.GetLength()), true);
            oList.WriteAttributeBytesRawListState(oWriter);
        }
        // What a raw list's u32 length cannot count could not be read back.
        AttributeBytesWire::CheckFitsU32(oWriter.GetWritten() - 20);
        oWriter.Commit();
    }
    oOut.swap(oState);
}

DriverVersion AttributeBytesNameSpaces::ImportAttributeBytesNameSpacesState(
    const ByteBuffer& oState)
{
    if (oState.size() > std::numeric_limits<DWORD>::max())
        QD_THROW(ExceptionInvalidArgument);
    const BYTE* pbCursor = oState.data();
    auto dwRemaining = static_cast<DWORD>(oState.size());
    if (ByteBuffer::WalkBufferToGetLong(pbCursor, dwRemaining) !=
        static_cast<LONG>(kNameSpacesMark))
        QD_THROW(ExceptionMissingOrBadAttributeBytesFormat);
    const DriverVersion oVersion =
        DriverVersion::WalkBufferToGetDriverVersion(pbCursor, dwRemaining);
    m_oNameSpaces.ImportAttributeBytesIndexedListState(ByteBuffer(pbCursor, dwRemaining));
    return oVersion;
}

void AttributeBytesNameSpaces::GetAttributeBytesRawList(const AttributeBytes& oItem,
                                                        AttributeBytesRawList& oList)
{
    oItem.GetAttributeBytesValue().GetListValue().GetValue(oList);
}
