// R27CustomType: the custom paper types defined on a Quorin printer (its page
// "device.xml?custompapertypes=1"), offered as values of "media-type" below
// "media-col", "vdrv-effective-col" / "media-col" and "input-trays-col" /
// "media-col".
#pragma once

#include "deviceinterface/threadedbidi.h"
#include "platform/exports.h"

#include <vector>

/// Event 21043, data-model mode 1, cache "VR27CustomTypes" (a 32-bit count,
/// then each name in stream form), never expiring.
class QDENGINE_API R27CustomType final : public ThreadedBidi
{
public:
    static constexpr const char16_t* s_pszCacheValueName = u"VR27CustomTypes";
    static constexpr const char16_t* s_pszPage = u"device.xml?custompapertypes=1";

    R27CustomType();
    ~R27CustomType() override;

    /// Quorin printers from platform version 3.5 on.
    bool ProceedWithBidi() override;

    /// The names of a page; false (nothing added) without the marker or the
    /// root. A version other than "0.1a" gives no names. Throws the XML
    /// parser's exception for a malformed page.
    static bool ReadPage(const ByteBuffer& oPage, std::vector<CVString>& vsNames);
    static ByteBuffer BuildCachePayload(const std::vector<CVString>& vsNames);
    static bool ReadCachePayload(const ByteBuffer& oPayload, std::vector<CVString>& vsNames);

    /// Replaces the custom values of the three "media-type" settings with
    /// the names ("Custom Type 1" to "Custom Type 7" are the fixed ones).
    void UpdateMediaTypes(const std::vector<CVString>& vsNames);

    std::vector<CVString> GetDownloadedNames();
    std::vector<CVString> GetCachedNames();

protected:
    std::shared_ptr<BidiDownload> RunDownloadThread() override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& oPayload) override;
    bool UnpackCachedDataBytes(const ByteBuffer& oPayload) override;

private:
    bool Download();

    std::vector<CVString> m_vsDownloaded;  ///< under the lock
    std::vector<CVString> m_vsCached;      ///< under the lock
    std::atomic<bool> m_bDownloaded{false};
};
