// VDevmode: typed access to the driver's private block of one DEVMODE, its
// property bag and the attribute-bytes lists of entry 1. The block's layout
// and entry ids are PrivateDevmodeBlock's.
#pragma once

#include "complugins/vdevmode/devmodefeatureservices.h"
#include "complugins/vdevmode/oemdevmode.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesreader.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

/// Attaches to a public DEVMODE, finds its private block, decodes the
/// property bag on first use, offers the entries typed, writes changes back
/// and reads entry 1 (the persisted attributes) as attribute-bytes lists
/// through the getters of `AttributeBytesReader`.
///
/// Everything in a DEVMODE is outside input: every function that takes one
/// also takes the bytes received, and nothing beyond min(received, dmSize +
/// dmDriverExtra) is read or written. A missing block, a wrong size or
/// signature, or a payload CRC that does not match leaves the bag empty; a
/// damaged entry 1 reads as no settings. Nothing is written into the block
/// that would not fit it.
///
/// Decoded bags and lists are shared with other objects of the calling
/// thread through its bounded caches (GlobalCaches), keyed by the verified
/// payload CRC; cached buffers are never changed (a new value replaces the
/// buffer). One object is used by one thread. The only exception of the
/// class is a null DEVMODE given to the attaching constructor (and to the
/// static block functions).
class QDUI_API VDevmode : public AttributeBytesReader
{
public:
    /// Strings set as entries are cut to this many UTF-16 code units.
    static constexpr DWORD kMaxStringEntryUnits = 260;

    /// Unattached; the per-thread caches are used.
    VDevmode();
    /// Attaches (AttachToDevmode); throws `ExceptionInvalidArgumentNullPointer`
    /// for a null DEVMODE.
    VDevmode(DEVMODEW* poDevmode, DWORD cbReceived, bool fAcceptWithoutEntries = false);
    ~VDevmode() override;
    VDevmode(const VDevmode&) = delete;
    VDevmode& operator=(const VDevmode&) = delete;

    /// The block inside the DEVMODE (PrivateDevmodeBlock::FindInDevmode), or
    /// null. Throws `ExceptionInvalidArgumentNullPointer` for null.
    static tagOEMDEV* GetOemDevmodeFromDevmode(DEVMODEW* poDevmode, DWORD cbReceived);
    /// Writes the empty block. Throws `ExceptionInvalidArgumentNullPointer`
    /// for null.
    static void ClearOemDevmode(tagOEMDEV* poBlock);

    /// Attaches to the DEVMODE, dropping unwritten changes: ends dmDeviceName
    /// and dmFormName with a zero (dmSize 220 or more), finds the block and
    /// empties the bag. True when the block holds entries to decode; with
    /// `fAcceptWithoutEntries` also for a usable DEVMODE without a block or
    /// with an empty bag. False, nothing changed, for null.
    bool AttachToDevmode(DEVMODEW* poDevmode, DWORD cbReceived, bool fAcceptWithoutEntries = false);
    /// Moves entry 19 of the DEVMODE attached until now into its public part,
    /// then attaches to the printer's user default DEVMODE, held in an own
    /// buffer; false when there is none.
    bool LoadUserDefaultDevmode(HANDLE hPrinter, bool fAcceptWithoutEntries = false);

    /// The entry's bytes, or null; valid until the entry changes or the next
    /// attach.
    const ByteBuffer* GetAttributeBytes(WORD wId);
    /// The entry as text (one trailing zero unit dropped); false, `sValue`
    /// untouched, when absent.
    bool GetAttributeString(WORD wId, CVString& sValue);
    /// The entry's first four bytes; false, `dwValue` untouched, when absent
    /// or shorter than four bytes.
    bool GetAttributeDword(WORD wId, DWORD& dwValue);
    bool HasAttribute(WORD wId);
    /// Entry 1 is present and not empty.
    bool HasAttributes();

    /// Sets the entry in the bag only (EncodePropertyBag writes it). Setting
    /// entry 1 also sets entry 23 to GetDocPropAttributesHash of the bytes and
    /// drops the list read so far. An entry 1 over 5400 bytes is refused: the
    /// old entry 1 and 23 stay whole and the answer is false.
    bool SetAttributeBytes(WORD wId, const ByteBuffer& oValue);
    /// Set the entry (a text cut to kMaxStringEntryUnits) and write the bag
    /// back at once; false when it could not be written.
    bool SetAttributeString(WORD wId, const CVString& sValue);
    bool SetAttributeDword(WORD wId, DWORD dwValue);

    /// Writes the bag into the block when it holds changes: the payload is
    /// zeroed, then the entry count, the entries in id order and the payload
    /// CRC are written. False when changes exist and no block is attached, or
    /// when the entries would not fit the block (62 + the sum of 4 + length
    /// over 5956): then the block stays exactly as it was and the changes
    /// stay in the bag.
    bool EncodePropertyBag();

    /// When entry 19 is present: writes it into dmICMMethod, removes it and
    /// writes the bag back. False, nothing changed, when it is absent or the
    /// DEVMODE does not hold dmICMMethod.
    bool ApplyIcmMethodAttribute();

    /// The bytes of the block in use: 0 without a block; 62 plus 4 + length
    /// for each entry, at most 5956.
    DWORD GetUsedPrivateBlockSize();

    /// Hash32 of the raw document-property list state of a persisted
    /// attributes state; bytes that are no state count as an empty list.
    static DWORD GetDocPropAttributesHash(const ByteBuffer& oPersistedAttributes);

    /// The attached public DEVMODE (null when unattached) and the bytes of it
    /// that may be read and written.
    DEVMODEW* GetPublicDevmode() const { return m_poDevmode; }
    DWORD GetPublicDevmodeSize() const { return m_cbDevmode; }
    tagOEMDEV* GetOemDevmode() const { return m_poOemDevmode; }
    /// Whether decoded bags and lists are shared through the per-thread caches.
    void SetUsePerThreadCaches(bool fUse) { m_fUsePerThreadCaches = fUse; }

    // The lists of entry 1, valid until the next attach, the next setting of
    // entry 1 or a request for another name space; an empty list when there
    // are no settings.
    const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const override;
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override;
    void Dump() const override {}
    virtual const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef(
        const AttributeBytesNameSpacesId& oNameSpace) const;
    virtual AttributeBytesIndexedList& GetAttributeBytesIndexedListRef(
        const AttributeBytesNameSpacesId& oNameSpace);

private:
    /// Decodes the bag when a decode is pending.
    void Decode();
    /// 62 plus 4 + length of every entry of the bag.
    std::size_t GetBagSize() const;
    /// The bag's entries in ascending id order, pointing into the bag.
    std::vector<PrivateDevmodeBlock::Entry> BagEntries() const;
    void DropCachedList();

    std::map<WORD, SharedPtr<ByteBuffer>> m_oBag;
    tagOEMDEV* m_poOemDevmode = nullptr;
    DEVMODEW* m_poDevmode = nullptr;
    DWORD m_cbDevmode = 0;  ///< min(bytes received, dmSize + dmDriverExtra)
    ByteBuffer m_oOwnDevmode;
    std::unique_ptr<AttributeBytesIndexedList> m_poList;
    std::int32_t m_iListNameSpace = -1;
    bool m_fChanged = false;
    bool m_fAttached = false;
    bool m_fDecodePending = false;
    bool m_fUsePerThreadCaches = true;
};

/// Fills dmPaperSize, dmPaperWidth, dmPaperLength and dmFormName of the public
/// DEVMODE from one page size of the services (null: none). False, nothing
/// written, when the DEVMODE (within `cbReceived` and dmSize) does not hold
/// those fields; false when no page size was found without services.
QDUI_API bool ResolveDevmodePaperSize(HANDLE hPrinter, DEVMODEW* poDevmode, DWORD cbReceived,
                                      DevmodeFeatureServices* poServices);

/// Keeps the resolution of the attached DEVMODE among the supported ones of
/// the services (null: nothing to do). Always true.
QDUI_API bool ApplyResolutionFromAttributes(VDevmode& oDevmode, DevmodeFeatureServices* poServices);
