// CustomMediaTypesSourceManager: the custom media types an administrator
// defines in a custom media types source, a small XML file of our own:
//
//     <?xml version="1.0" encoding="UTF-8"?>
//     <custom-media-types>
//       <type number="1" name="Blue heavy stock" visible="true" order="2"/>
//       <type number="7" name="Old stock" visible="false"/>
//     </custom-media-types>
//
// "number" is 1 to 150 (the type's keyword is "custom-media-type-<number>");
// "name" is the display text and must not be empty; "visible" is "true" or
// "false" (default true); "order" sorts the list (default the number). A
// type with a number out of range, a number already taken or no name is
// skipped. A file of more than 1 MiB, or one that does not parse, has no
// types.
//
// When to look at the file again, and the list last read, through the
// `User` given (component "PrinterDriver"):
//   machine, "Configuration": "CacheExpirationInMinutes" (default 1440)
//   user, "PrivateConfiguration" (versioned):
//     "CustomMediaTypesSource"                    the list last read, as the
//                                                 XML above with the attribute
//                                                 "source" on its root
//     "CustomMediaTypesSourceLastUpdateCheckTime" bytes, 64-bit seconds
//     "CustomMediaTypesSourceTimeStampLow"/"High" the file's last write time
//     "CustomMediaTypesSourceFileSizeLow"/"High"  the file's size
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <vector>

class User;

/// One custom media type.
struct QDSUPPORT_API _CustomMediaType
{
    int iNumber = 0;  ///< 1 to 150
    CVString sName;
    bool fVisible = true;
    int iOrder = 0;
    /// "custom-media-type-<number>".
    CVString GetKeyword() const;
};

/// The types of one source, read in the constructor: from the file when a
/// look is due (the expiration passed, or the list kept is of another
/// source) and the file's time or size changed, else from the list kept in
/// the user's registry data. Lists are sorted by order, then number. Never
/// throws for a missing, unreadable or malformed file or registry value. One
/// thread at a time.
class QDSUPPORT_API CustomMediaTypesSourceManager
{
public:
    /// The file size read at most.
    static constexpr DWORD s_dwMaximumFileSize = 1024 * 1024;

    /// `sSource` is the Windows-form path of the file; an empty one has no types.
    CustomMediaTypesSourceManager(User& oUser, const CVString& sSource);

    const CVString& GetSource() const { return m_sSource; }
    bool HasCustomMediaTypes() const { return !m_voTypes.empty(); }
    bool HasCustomMediaTypesVisible() const { return GetNumberOfCustomTypesVisible() > 0; }
    /// Whether the constructor found the file changed (or gone) and read it anew.
    bool HasCustomMediaTypesChanged() const { return m_fChanged; }
    int GetNumberOfCustomTypes() const { return static_cast<int>(m_voTypes.size()); }
    int GetNumberOfCustomTypesVisible() const;
    std::vector<_CustomMediaType> GetCustomMediaTypes() const { return m_voTypes; }
    std::vector<_CustomMediaType> GetCustomMediaTypesVisible() const;

    /// The types of a document in the form above, sorted; `sSource` gets the
    /// root's "source" attribute (empty when none).
    static std::vector<_CustomMediaType> ParseCustomMediaTypes(const ByteBuffer& oDocument,
                                                               CVString& sSource);
    /// The document of a list, with `sSource` on its root.
    static ByteBuffer SerialiseCustomMediaTypes(const std::vector<_CustomMediaType>& voTypes,
                                                const CVString& sSource);

private:
    void ReadFromFileOrCache(User& oUser);

    CVString m_sSource;
    std::vector<_CustomMediaType> m_voTypes;
    bool m_fChanged = false;
};
