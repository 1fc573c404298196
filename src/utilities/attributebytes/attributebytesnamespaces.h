// AttributeBytesNameSpaces: several attribute lists kept apart as numbered
// name spaces, and the name-spaces ("ABNS") state that carries them together.
//
// Name-spaces state (integers little-endian):
//
//   offset  width  field
//   0       4      mark: 41 42 4E 53 ("ABNS"; the little-endian u32 0x534E4241)
//   4       2      driver version, first component, u16
//   6       2      driver version, second component, u16
//   8       2      driver version, third component, u16
//   10      2      driver version, fourth component, u16
//   12      rest   the indexed-list state of the name spaces (see
//                  AttributeBytesIndexedList): "ABIL", "ABRL", then one item per
//                  name space in ascending number
//
// Each name-space item:
//
//   09            identifier type 9, name space
//   nn nn nn nn   i32 name-space number
//   0B            value type 11, list
//   00            specified
//   00            kind of list 0
//   LL LL LL LL   u32 length L of the nested raw-list state
//   ...           L bytes: "ABRL" and the name space's items
//
// A writer always stamps the running build's version (gkoCurrentBuildDriverVersion).
// An empty object is 20 bytes: 41 42 4E 53, the eight version bytes,
// 41 42 49 4C 41 42 52 4C; name space 1 holding an empty list adds the 16
// bytes 09 01 00 00 00 0B 00 00 04 00 00 00 41 42 52 4C.
#pragma once

#include "platform/exports.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/driverversion.h"

#include <cstdint>

/// The name spaces of a persisted settings state, each a raw list filed under
/// a name-space number, kept in an indexed list of list values (kind 0,
/// specified), so ordered by number with each number at most once. Copies
/// share the indexed list's items. A plain object, used by one thread at a
/// time.
///
/// Failures: an absent name space asked for throws `ExceptionFeatureNotFound`;
/// a name space whose item is not a list value (accepted by the import)
/// throws `ExceptionAttributeValueTypeMismatch` when asked for; an index out
/// of range throws `ExceptionIndexOutOfBounds`; states as described at the
/// import.
class QDSUPPORT_API AttributeBytesNameSpaces final
{
public:
    /// No name space.
    AttributeBytesNameSpaces() = default;
    /// Imports `oState`; when `poVersion` is not null the version read from
    /// the state is stored there.
    AttributeBytesNameSpaces(const ByteBuffer& oState, DriverVersion* poVersion);
    AttributeBytesNameSpaces(const AttributeBytesNameSpaces& oOther) = default;
    AttributeBytesNameSpaces& operator=(const AttributeBytesNameSpaces& oOther);
    ~AttributeBytesNameSpaces();

    bool IsEmpty() const { return m_oNameSpaces.IsEmpty(); }
    std::uint32_t GetNumberOfNameSpaces() const
    {
        return m_oNameSpaces.GetNumberOfAttributeBytes();
    }
    /// Does nothing.
    void Dump(bool bFlag = false) const;

    /// A name space with that number is present.
    bool Exists(const AttributeBytesNameSpacesId& oId) const;
    /// Assigns a copy of that name space's list to `oList`.
    void GetNameSpaceAttributes(const AttributeBytesNameSpacesId& oId,
                                AttributeBytesRawList& oList) const;
    /// Assigns the list of the name space at `uiIndex` in ascending number
    /// order (0 is the smallest number).
    void GetNameSpaceByIndex(std::uint32_t uiIndex, AttributeBytesRawList& oList) const;
    /// Stores a copy of the list as that name space, replacing a present one.
    void SetNameSpaceAttributes(const AttributeBytesNameSpacesId& oId,
                                const AttributeBytesRawList& oList);
    /// Removes that name space; an absent one is no error.
    void DeleteNameSpaceAttributes(const AttributeBytesNameSpacesId& oId);

    /// Replaces the content of `oOut` with the "ABNS" state, stamped with
    /// gkoCurrentBuildDriverVersion.
    void GetAttributeBytesNameSpacesState(ByteBuffer& oOut) const;
    /// Appends to `oOut` the start of a name-spaces state: the mark, the
    /// running build's version and the indexed list's marks. A writer of the
    /// state itself then appends the name-space items in ascending number,
    /// each a list value of kind 0, specified (see AttributeBytesRawListAppender).
    static void AppendNameSpacesStateHead(ByteBuffer& oOut);
    /// Reads an "ABNS" state and returns the version it carries, which is not
    /// compared with anything. Fewer than four bytes, or fewer than eight
    /// after the mark: `ExceptionNotEnoughBytesForDesiredDataType`; another
    /// mark: `ExceptionMissingOrBadAttributeBytesFormat`; the object is then
    /// unchanged. The rest is imported as the indexed list's state (which
    /// fails as described there).
    DriverVersion ImportAttributeBytesNameSpacesState(const ByteBuffer& oState);

private:
    /// Writes the mark and the running build's version.
    static void WriteStateHead(AttributeBytesWriter& oWriter);
    /// Assigns the list of the item's list value to `oList`.
    static void GetAttributeBytesRawList(const AttributeBytes& oItem, AttributeBytesRawList& oList);

    AttributeBytesIndexedList m_oNameSpaces;
};
