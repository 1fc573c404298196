// ContextBasedRestrictions: the printer's context-based restrictions for the
// current user, an XML document fetched from the printer's web server, kept
// and cached under "VContextBasedRestrictions" (two minutes), which the
// device interface hands to the data model.
#pragma once

#include "deviceinterface/threadedbidi.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"

/// A device-data object apart from the data model. It runs only for printers
/// whose product data give "CBR_SUPPORT" 0.9 or more, or that are of the
/// "vdrv-quorin" family on platform 3.7 or later. An answer counts only
/// when it names "context-based-restrictions"; anything else is dropped and
/// the cached document stays.
class QDENGINE_API ContextBasedRestrictions final : public ThreadedBidi
{
public:
    static constexpr const char16_t* s_pszCacheValueName = u"VContextBasedRestrictions";
    /// The longest a download may take, in milliseconds.
    static constexpr DWORD s_dwTimeout = 3000;
    /// The job tracker of the driver package, which asks without naming
    /// applications.
    static constexpr const char16_t* s_pszJobTracker = u"qdtracker";

    ContextBasedRestrictions();
    ~ContextBasedRestrictions() override;

    /// The support test.
    bool ProceedWithBidi() override;

    /// The downloaded document when there is one, else the cached one; true
    /// when `oDocument` is not empty.
    bool GetRestrictions(ByteBuffer& oDocument);

    /// The query of the restrictions for `sUser` (encoded), asked by the
    /// application `sApplication` (encoded; empty: the printer has no device
    /// status service and is asked for its device page).
    static CVString BuildQuery(const CVString& sUser, const CVString& sApplication,
                               bool bStatusService);
    /// True when the answer names the restrictions (read as ANSI text).
    static bool IsRestrictionsAnswer(const ByteBuffer& oAnswer);

protected:
    std::shared_ptr<BidiDownload> RunDownloadThread() override;
    bool UpdateDataModelWithBidiInfo() override { return false; }
    bool UpdateDataModelWithCachedBidiInfo() override { return false; }
    bool ProvideCacheDataBytes(ByteBuffer& oPayload) override;
    bool UnpackCachedDataBytes(const ByteBuffer& oPayload) override;

private:
    bool Download();
    bool UsesStatusService();

    bool m_bHasDocument = false;  ///< guarded by the lock
    ByteBuffer m_oDocument;       ///< guarded by the lock
    ByteBuffer m_oCachedDocument;
};
