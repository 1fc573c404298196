// The page resources (fonts, images) a filter writes into its output: each
// written once, attached to every page that uses it.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <map>
#include <string>

class IResWriter;

/// Keys compare case-sensitively, unit by unit, rather than by the collation
/// of the user's locale: a key stands for one resource part of the package,
/// and a collation, which leaves some characters out of its comparison, could
/// make two different keys one entry, so that a page would be given another
/// resource's part; the order of the entries, the one thing a collation would
/// change besides, is never seen outside the cache. Each entry holds a
/// reference to its part. Copies share the parts (each copy holds its own
/// references). Used on the filter's thread.
class QDTICKET_API CFileResourceCache
{
public:
    CFileResourceCache() = default;
    CFileResourceCache(const CFileResourceCache& oOther);
    CFileResourceCache& operator=(const CFileResourceCache& oOther);
    virtual ~CFileResourceCache();

    /// Writes the resource into a new part the first time its key is seen,
    /// then attaches the key's part to the page: the attach result; E_POINTER
    /// for a null argument; E_INVALIDARG for a resource URI that names no part
    /// of the package; a failure of the resource writer; E_FAIL for an
    /// exception.
    HRESULT WriteResource(IXpsDocumentConsumer* poWriter, IFixedPage* poPage,
                          IResWriter* poResWriter);
    /// The URI cached under the key: S_OK; E_FAIL (and empty) when the key has
    /// none; E_POINTER, E_INVALIDARG for an empty key. A look-up leaves no
    /// entry behind for an unknown key.
    HRESULT GetURI(const CVString& sKey, CVString* psUri);

protected:
    /// Whether the key is cached.
    bool Cached(const CVString& sKey) const;

private:
    struct Entry
    {
        CVString sUri;
        IPartBase* poPart = nullptr;  ///< a reference
    };
    void Clear();

    std::map<std::u16string, Entry> m_oCache;
};
