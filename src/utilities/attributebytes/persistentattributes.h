// PersistentAttributes: a whole settings state as it is stored and exchanged,
// a fixed header followed by the compressed name-spaces ("ABNS") state.
//
// Persistent-attributes state (integers little-endian):
//
//   offset  width  field
//   0       4      u32 header size, 16
//   4       4      u32 format version, 0x20070001
//   8       2      u16 driver version, first component (of the writer's build)
//   10      2      u16 driver version, second component
//   12      2      u16 driver version, third component
//   14      2      u16 driver version, fourth component
//   16      rest   the compressed-buffer state (CabCompressedBuffer: a cabinet
//                  followed by its 13-byte footer) of the "ABNS" state
//
// The default object's state begins 10 00 00 00 01 00 07 20 and the four
// version components; its compressed part holds the 20-byte empty "ABNS" state.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/driverversion.h"

#include <cstdint>
#include <memory>

/// The header of a persistent-attributes state, as stored.
struct PersistentAttributesHeaderType
{
    DWORD dwHeaderSize;       ///< 16
    DWORD dwFormatVersion;    ///< 0x20070001
    WORD awDriverVersion[4];  ///< the writer's build, in the order of DriverVersion's constructor
};

/// Keeps a state as stored and, from the first request on, the name spaces
/// decoded from it (copies share the items). Only a current header (size 16,
/// format version 0x20070001) is accepted. Used by one thread at a time: the
/// getters are const but fill the kept name spaces.
///
/// Throws (empty messages) ExceptionMissingOrBadPersistentAttributesFormat for
/// a state shorter than its header, another header, or a compressed part that
/// does not expand to its recorded size; the compressed buffer's exceptions for
/// a compressed part that is no valid state; the attribute-bytes exceptions
/// for an "ABNS" state that does not decode.
class QDSUPPORT_API PersistentAttributes final
{
public:
    /// The state of an empty name-spaces object; nothing decoded.
    PersistentAttributes();
    /// ImportPersistentAttributesState of `oState` with failures passed on;
    /// the header's driver version into `*poVersion` when it is not null.
    PersistentAttributes(const ByteBuffer& oState, bool fKeepUndecoded, DriverVersion* poVersion);
    /// SetAttributeBytesNameSpaces of `oNameSpaces`.
    explicit PersistentAttributes(const AttributeBytesNameSpaces& oNameSpaces);
    PersistentAttributes(const PersistentAttributes& oOther);
    PersistentAttributes& operator=(const PersistentAttributes& oOther);
    ~PersistentAttributes();

    ByteBuffer GetPersistentAttributesState() const { return m_oState; }
    DWORD GetPersistentAttributesStateSize() const { return static_cast<DWORD>(m_oState.size()); }

    /// The name spaces, decoded first when they are not kept yet.
    AttributeBytesNameSpaces GetAttributeBytesNameSpaces() const;
    /// A copy of that name space's list into `oList`; an empty list when the
    /// name space is absent.
    void GetAttributeBytesListForNameSpace(const AttributeBytesNameSpacesId& oId,
                                           AttributeBytesRawList& oList) const;
    /// Keeps a copy of `oNameSpaces` and builds the state anew from a header
    /// of the running build and their "ABNS" state.
    void SetAttributeBytesNameSpaces(const AttributeBytesNameSpaces& oNameSpaces);

    /// Takes `oState`: its header must be current; its version goes into
    /// `oVersion`. With `fKeepUndecoded` the state is kept as it is and
    /// decoded on the first request; otherwise it is expanded and decoded now.
    /// The failures of the header and of the compressed part (the format
    /// exceptions above and ExceptionMissingOrBadCompressedBufferFooter,
    /// ExceptionCompression, ExceptionIncompatibleCompressionFormat,
    /// ExceptionFileOperationCompression, ExceptionCabinetLibraryConstructionFailure)
    /// are thrown again with `fPassOn`, else answered false; the object keeps
    /// its earlier state and name spaces either way. Failures of decoding the
    /// "ABNS" state always pass on.
    bool ImportPersistentAttributesState(const ByteBuffer& oState, DriverVersion& oVersion,
                                         bool fKeepUndecoded, bool fPassOn);

    // The well-known name spaces.
    static AttributeBytesNameSpacesId GetDataModelDocPropNameSpaceId();      ///< 1
    static AttributeBytesNameSpacesId GetDataModelDevicePropNameSpaceId();   ///< 2
    static AttributeBytesNameSpacesId GetMsDeviceCapabilitiesNameSpaceId();  ///< 3

    /// Does nothing.
    void Dump(bool fFlag = false) const;
    /// With `fDecode`, decodes `oState` completely and discards the result, so
    /// that a damaged state shows up as an exception; no output.
    static void DumpStateData(const ByteBuffer& oState, bool fDecode);

    static constexpr DWORD kdwHeaderSize = 16;
    static constexpr DWORD kdwFormatVersion = 0x20070001;

private:
    static PersistentAttributesHeaderType InitializeHeaderStructure();
    static bool IsCurrentVersionHeader(const PersistentAttributesHeaderType& oHeader);
    static ByteBuffer UpgradeOldStateDataVersionIfNecessary(const ByteBuffer& oState);
    /// Splits a state into its header and its compressed part.
    static void GetMajorComponentsFromStateDataBuffer(const ByteBuffer& oState,
                                                      PersistentAttributesHeaderType& oHeader,
                                                      ByteBuffer& oCompressed);
    /// Expands a compressed part into the "ABNS" state.
    static void GetComponentsFromCompressedDataBuffer(const ByteBuffer& oCompressed,
                                                      ByteBuffer& oNameSpacesState);
    static void GetComponentsFromStateDataBuffer(const ByteBuffer& oState,
                                                 PersistentAttributesHeaderType& oHeader,
                                                 ByteBuffer& oNameSpacesState);
    static ByteBuffer CreateStateDataFromComponents(const PersistentAttributesHeaderType& oHeader,
                                                    const ByteBuffer& oNameSpacesState);
    /// The name spaces of an "ABNS" state (empty bytes: none).
    static std::unique_ptr<AttributeBytesNameSpaces> DecodeNameSpaces(
        const ByteBuffer& oNameSpacesState);

    void GetStateData(PersistentAttributesHeaderType& oHeader, ByteBuffer& oNameSpacesState) const;
    void SetStateData(const PersistentAttributesHeaderType& oHeader,
                      const ByteBuffer& oNameSpacesState);
    void DoDefaultConstruction();
    /// Throws unless `oCompressed` expands to the size its footer records.
    static void ValidateCompressedData(const ByteBuffer& oCompressed);
    /// The kept name spaces, decoded from the state when there are none.
    const AttributeBytesNameSpaces& GetDecodedNameSpaces() const;

    ByteBuffer m_oState;
    /// The name spaces decoded from the state (its indexed list), or null.
    mutable std::unique_ptr<AttributeBytesNameSpaces> m_poDecodedNameSpaces;
};
