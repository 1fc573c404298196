// AttributeBytesNameSpaces: numbered name spaces of attribute lists.
#include "utilities/attributebytes/attributebytesnamespaces.h"

#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebyteswire_internal.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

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

void AttributeBytesNameSpaces::AppendNameSpacesStateHead(ByteBuffer& oOut)
{
    AttributeBytesWriter oWriter(oOut);
    WriteStateHead(oWriter);
    AttributeBytesIndexedList::WriteIndexedListMarks(oWriter);
    oWriter.Commit();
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
