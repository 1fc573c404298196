// Reading the driver's settings out of a ticket's private DEVMODE block and
// committing changes back into it.
#include "filterpipeline/filterutilities/printticketattributebytesreaderwriter.h"

#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/globalcaches.h"

#include <algorithm>
#include <cstring>

namespace
{

namespace Block = PrivateDevmodeBlock;

using Block::ReadU16;
using Block::ReadU32;
using Block::WriteU16;
using Block::WriteU32;

}  // namespace

PrintTicketAttributeBytesReaderWriter::PrintTicketAttributeBytesReaderWriter() = default;

PrintTicketAttributeBytesReaderWriter::PrintTicketAttributeBytesReaderWriter(
    PrintTicketXmlDocument* poTicket, bool bBypassCache)
    : m_poTicket(poTicket), m_bBypassCache(bBypassCache)
{
}

PrintTicketAttributeBytesReaderWriter& PrintTicketAttributeBytesReaderWriter::operator=(
    PrintTicketAttributeBytesReaderWriter& oSource)
{
    if (this != &oSource)
    {
        m_poTicket = oSource.m_poTicket;
        m_bBypassCache = oSource.m_bBypassCache;
        m_iCachedNameSpace = oSource.m_iCachedNameSpace;
        m_oDevmode = oSource.m_oDevmode;
        m_poList = std::move(oSource.m_poList);
        m_poPersistentState = std::move(oSource.m_poPersistentState);
    }
    return *this;
}

PrintTicketAttributeBytesReaderWriter::~PrintTicketAttributeBytesReaderWriter() = default;

const AttributeBytesIndexedList&
PrintTicketAttributeBytesReaderWriter::GetAttributeBytesIndexedListRef() const
{
    return const_cast<PrintTicketAttributeBytesReaderWriter*>(this)
        ->GetAttributeBytesIndexedListRef();
}

AttributeBytesIndexedList& PrintTicketAttributeBytesReaderWriter::GetAttributeBytesIndexedListRef()
{
    return GetAttributeBytesIndexedListRef(PersistentAttributes::GetDataModelDocPropNameSpaceId());
}

void PrintTicketAttributeBytesReaderWriter::Dump() const {}

const AttributeBytesIndexedList&
PrintTicketAttributeBytesReaderWriter::GetAttributeBytesIndexedListRef(
    const AttributeBytesNameSpacesId& oNameSpace) const
{
    return const_cast<PrintTicketAttributeBytesReaderWriter*>(this)
        ->GetAttributeBytesIndexedListRef(oNameSpace);
}

AttributeBytesIndexedList& PrintTicketAttributeBytesReaderWriter::GetAttributeBytesIndexedListRef(
    const AttributeBytesNameSpacesId& oNameSpace)
{
    const std::int32_t iNameSpace = oNameSpace.GetNameSpaceId();
    if (m_poList && m_iCachedNameSpace == iNameSpace)
        return *m_poList;
    m_poList = std::make_unique<AttributeBytesIndexedList>();
    m_iCachedNameSpace = -1;
    m_poPersistentState.reset();

    if (m_oDevmode.empty() && m_poTicket != nullptr)
        m_poTicket->GetDevmodeFromPrintTicket(m_oDevmode);
    // The DEVMODE is checked whole before any field of its block is read.
    if (m_oDevmode.empty() || !IsAcceptableDevmode(m_oDevmode.data(), m_oDevmode.size()))
        return *m_poList;
    const BYTE* pbBlock = GetOemDevmodeFromDevmode(m_oDevmode.data(), m_oDevmode.size());
    const std::uint32_t uiCrc = Block::ComputePayloadCrc(pbBlock);
    if (uiCrc != ReadU32(pbBlock + Block::kCrcOffset))
        return *m_poList;

    if (!m_bBypassCache)
        GlobalCaches::CheckVDevmodeAttributeBytesIndexedListCache(
            oNameSpace, GlobalCaches::MakeVDevmodeBlockKey(pbBlock), *m_poList);

    if (m_poList->IsEmpty())
    {
        const std::size_t iCount = ReadU16(pbBlock + Block::kEntryCountOffset);
        std::size_t iPos = Block::kFirstEntryOffset;
        const BYTE* pbState = nullptr;
        std::size_t cbState = 0;
        for (std::size_t i = 0; i < iCount && iPos + 4 <= Block::kBlockSize; ++i)
        {
            const std::uint16_t wType = ReadU16(pbBlock + iPos);
            const std::size_t cbData = ReadU16(pbBlock + iPos + 2);
            if (wType == Block::kPersistedAttributes)
            {
                if (cbData <= Block::kMaxPersistentState && iPos + 4 + cbData <= Block::kBlockSize)
                {
                    pbState = pbBlock + iPos + 4;
                    cbState = cbData;
                }
                break;
            }
            iPos += 4 + cbData;
        }
        if (pbState != nullptr)
        {
            try
            {
                auto poState = std::make_unique<PersistentAttributes>(
                    ByteBuffer(pbState, static_cast<DWORD>(cbState)), false, nullptr);
                AttributeBytesRawList oRaw;
                poState->GetAttributeBytesListForNameSpace(oNameSpace, oRaw);
                m_poList->ImportFromRawList(oRaw);
                m_poPersistentState = std::move(poState);
            }
            catch (const VelkorException&)
            {
                // A state that does not decode reads as no settings.
                m_poList = std::make_unique<AttributeBytesIndexedList>();
            }
        }
    }
    if (!m_poList->IsEmpty())
        m_iCachedNameSpace = iNameSpace;
    return *m_poList;
}

DEVMODEW* PrintTicketAttributeBytesReaderWriter::GetPublicDevmodePtr()
{
    return m_oDevmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(m_oDevmode.data());
}

void PrintTicketAttributeBytesReaderWriter::SetDevmode(const ByteBuffer& oDevmode)
{
    m_oDevmode = oDevmode;
    ClearCachedIndexedList();
}

void PrintTicketAttributeBytesReaderWriter::ClearCachedIndexedList()
{
    m_poPersistentState.reset();
    m_poList.reset();
    m_iCachedNameSpace = -1;
}

void PrintTicketAttributeBytesReaderWriter::CommitChangesToPrintTicket()
{
    if (!m_poPersistentState || !m_poList)
        return;
    AttributeBytesRawList oDocumentProperties;
    oDocumentProperties.ImportFromIndexedList(*m_poList);
    AttributeBytesRawList oDeviceCapabilities;
    m_poPersistentState->GetAttributeBytesListForNameSpace(
        PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), oDeviceCapabilities);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oDocumentProperties);
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(),
                                       oDeviceCapabilities);
    m_poPersistentState->SetAttributeBytesNameSpaces(oNameSpaces);
    const ByteBuffer oState = m_poPersistentState->GetPersistentAttributesState();
    if (oState.size() > Block::kMaxPersistentState)
        return;
    WritePersistedAttributesToDevmodePropertyBag(oState);
    if (m_poTicket != nullptr)
        m_poTicket->AddOrReplacePageDevmodeSnapshotInPrintTicket(GetPublicDevmodePtr());
}

void PrintTicketAttributeBytesReaderWriter::WritePersistedAttributesToDevmodePropertyBag(
    ByteBuffer oState)
{
    if (m_oDevmode.empty())
        return;
    BYTE* pbBlock =
        const_cast<BYTE*>(GetOemDevmodeFromDevmode(m_oDevmode.data(), m_oDevmode.size()));
    if (pbBlock == nullptr)
        return;
    const std::size_t iCount = ReadU16(pbBlock + Block::kEntryCountOffset);
    std::size_t iPos = Block::kFirstEntryOffset;
    for (std::size_t i = 0; i < iCount && iPos + 4 <= Block::kBlockSize; ++i)
    {
        const std::uint16_t wType = ReadU16(pbBlock + iPos);
        const std::size_t cbData = ReadU16(pbBlock + iPos + 2);
        const std::size_t iData = iPos + 4;
        if (wType == Block::kPersistedAttributes && cbData <= Block::kMaxPersistentState &&
            iData + cbData <= Block::kBlockSize)
        {
            const std::size_t cbNew = oState.size();
            // A state that does not fit between its record's data and the
            // block's end is not stored: the record keeps its old data.
            if (iData + cbNew <= Block::kBlockSize)
            {
                const std::size_t iOldEnd = iData + cbData;
                const std::size_t iNewEnd = iData + cbNew;
                const std::size_t cbTail =
                    std::min(Block::kBlockSize - iOldEnd, Block::kBlockSize - iNewEnd);
                std::memmove(pbBlock + iNewEnd, pbBlock + iOldEnd, cbTail);
                if (iNewEnd < iOldEnd)
                    std::memset(pbBlock + iNewEnd + cbTail, 0, iOldEnd - iNewEnd);
                if (cbNew > 0)
                    std::memcpy(pbBlock + iData, oState.data(), cbNew);
                WriteU16(pbBlock + iPos + 2, static_cast<std::uint16_t>(cbNew));
                iPos = iNewEnd;
                continue;
            }
        }
        else if (wType == Block::kDocPropListHash)
        {
            const std::size_t cbClear = std::min<std::size_t>(
                {4, cbData, Block::kBlockSize > iData ? Block::kBlockSize - iData : 0});
            std::memset(pbBlock + iData, 0, cbClear);
        }
        iPos = iData + cbData;
    }
    WriteU32(pbBlock + Block::kCrcOffset, Block::ComputePayloadCrc(pbBlock));
}

BYTE* PrintTicketAttributeBytesReaderWriter::GetOemDevmodeFromDevmode(DEVMODEW* poDevmode,
                                                                      std::size_t cbDevmode)
{
    if (poDevmode == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    return Block::FindInDevmode(reinterpret_cast<BYTE*>(poDevmode), cbDevmode);
}

const BYTE* PrintTicketAttributeBytesReaderWriter::GetOemDevmodeFromDevmode(const BYTE* pbDevmode,
                                                                            std::size_t cbDevmode)
{
    if (pbDevmode == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    return Block::FindInDevmode(pbDevmode, cbDevmode);
}

bool PrintTicketAttributeBytesReaderWriter::IsAcceptableDevmode(const BYTE* pbDevmode,
                                                                std::size_t cbDevmode)
{
    if (pbDevmode == nullptr)
        return false;
    const BYTE* pbBlock = GetOemDevmodeFromDevmode(pbDevmode, cbDevmode);
    return pbBlock != nullptr && ReadU32(pbBlock) == Block::kBlockSize &&
           ReadU32(pbBlock + 4) == Block::kSignature && ReadU32(pbBlock + 8) == Block::kVersion &&
           ReadU32(pbBlock + 12) == Block::kPayloadSize;
}
