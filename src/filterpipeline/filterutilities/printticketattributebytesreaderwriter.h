// The driver's settings of a print ticket as attribute-bytes lists: read from
// the private block of the DEVMODE snapshot, changed, and committed back.
#pragma once

#include "filterpipeline/filterutilities/attributebytesreaderwriter.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class PersistentAttributes;
class PrintTicketXmlDocument;

// The private block's layout and the rule that finds it are the support
// library's (PrivateDevmodeBlock). This side reads the entry count and walks
// the records from offset 62; record type 1 holds the persistent-attributes
// state (5400 bytes at most), type 23 has its first four data bytes set to 0
// on every write, others are passed over; the CRC at offset 56 is compared
// before reading and rewritten after every write.

/// Gives code that holds only a print ticket the driver's settings. Filled
/// lazily: the DEVMODE bytes come from the ticket's snapshot on the first
/// read (or from `SetDevmode`), the list on the first read of a name space;
/// reading the same name space again answers the list already built.
///
/// Reading never fails: no ticket, no snapshot, a DEVMODE that fails the
/// acceptance test (sizes, signature, version, payload size), a CRC
/// mismatch, a missing, oversized or undecodable type-1 record all give an
/// empty list. A list served from the per-thread cache cannot be committed.
/// One object is used on one thread; no lock is taken.
class QDTICKET_API PrintTicketAttributeBytesReaderWriter : public AttributeBytesReaderWriter
{
public:
    PrintTicketAttributeBytesReaderWriter();
    /// `poTicket` is not owned and must outlive the object.
    PrintTicketAttributeBytesReaderWriter(PrintTicketXmlDocument* poTicket, bool bBypassCache);
    PrintTicketAttributeBytesReaderWriter(const PrintTicketAttributeBytesReaderWriter&) = delete;
    /// Copies the ticket, the flag, the name space and the DEVMODE bytes and
    /// takes the source's list and persistent state over.
    PrintTicketAttributeBytesReaderWriter& operator=(
        PrintTicketAttributeBytesReaderWriter& oSource);
    ~PrintTicketAttributeBytesReaderWriter() override;

    // The list of a name space; the reference stays owned by the object.

    /// The document-properties name space's list.
    const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const override;
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override;
    /// Does nothing.
    void Dump() const override;
    virtual const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef(
        const AttributeBytesNameSpacesId& oNameSpace) const;
    virtual AttributeBytesIndexedList& GetAttributeBytesIndexedListRef(
        const AttributeBytesNameSpacesId& oNameSpace);

    /// The DEVMODE bytes as a DEVMODE; null when there are none.
    DEVMODEW* GetPublicDevmodePtr();
    /// The DEVMODE bytes as they are held (empty when there are none).
    const ByteBuffer& GetDevmodeBytes() const { return m_oDevmode; }
    /// Replaces the DEVMODE bytes and drops what was read from them.
    void SetDevmode(const ByteBuffer& oDevmode);
    /// Drops the persistent state and the list.
    void ClearCachedIndexedList();
    /// Writes the list back as the document-properties name space of the
    /// type-1 record and the DEVMODE back into the ticket as its snapshot.
    /// Nothing happens without a parsed state or for a state over 5400 bytes.
    void CommitChangesToPrintTicket();

    /// The private block of the DEVMODE within the `cbDevmode` bytes received
    /// (PrivateDevmodeBlock::FindInDevmode), or null. Raises
    /// `ExceptionInvalidArgumentNullPointer` for null.
    static BYTE* GetOemDevmodeFromDevmode(DEVMODEW* poDevmode, std::size_t cbDevmode);
    static const BYTE* GetOemDevmodeFromDevmode(const BYTE* pbDevmode, std::size_t cbDevmode);
    /// Whether the bytes pass the acceptance test of a DEVMODE taken from a
    /// ticket: the sizes above and a private block with size, signature,
    /// version and payload size as expected. No field is read beyond the
    /// bytes given.
    static bool IsAcceptableDevmode(const BYTE* pbDevmode, std::size_t cbDevmode);

protected:
    /// Replaces the data of the type-1 record by `oState` and rewrites the
    /// block's CRC (see the class comment for what moves).
    void WritePersistedAttributesToDevmodePropertyBag(ByteBuffer oState);

private:
    PrintTicketXmlDocument* m_poTicket = nullptr;
    std::unique_ptr<AttributeBytesIndexedList> m_poList;  ///< the list last built
    bool m_bBypassCache = false;  ///< false: the per-thread cache is asked first
    std::int32_t m_iCachedNameSpace = -1;
    ByteBuffer m_oDevmode;
    std::unique_ptr<PersistentAttributes> m_poPersistentState;  ///< when parsed from the block
};
