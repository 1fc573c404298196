// R27ColorPin: whether the user may print in colour on a Quorin printer that
// guards colour with an access PIN. The printer's page "permissions.xml" is
// read with the user's login name and colour access PIN as credentials once
// a PIN of four characters has been entered; the answer sets
// "vdrv-ui-display-color-access-pin".
#pragma once

#include "deviceinterface/threadedbidi.h"
#include "platform/exports.h"

/// Event 21045, data-model mode 2, cache "VR27ColorPin" (one 32-bit value:
/// 1 colour allowed), 600 s; refresh rate 100,000,000 ms. The login name,
/// address and PIN are kept under the lock "ThreadedBidi" and never logged.
class QDENGINE_API R27ColorPin final : public ThreadedBidi
{
public:
    static constexpr const char16_t* s_pszCacheValueName = u"VR27ColorPin";
    static constexpr const char16_t* s_pszPage = u"permissions.xml";
    /// The PIN sent while "vdrv-color-access" is empty, unless set otherwise.
    static constexpr const char16_t* s_pszDefaultPin = u"++++";

    R27ColorPin();
    ~R27ColorPin() override;

    /// Quorin printers of platform versions 3.5 to 3.6.
    bool ProceedWithBidi() override;
    /// Registers for the login name, the device address and the PIN.
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces* poObservers) override;
    /// Takes over login name, address and PIN, starts the first download once
    /// a four-character PIN is there, then the base's handling.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// The PIN used while "vdrv-color-access" is empty.
    void SetDefaultPin(const CVString& sPin);

    /// The permission of a page: false (nothing read) without the marker or
    /// the root; `bAllowed` as the page says, unchanged for another version.
    /// Throws the XML parser's exception for a malformed page.
    static bool ReadPage(const ByteBuffer& oPage, bool& bAllowed);

    bool IsPinEntered() const;
    bool IsAnswerReceived() const { return m_bAnswerReceived; }
    bool IsAllowed() const { return m_bAllowed; }

protected:
    std::shared_ptr<BidiDownload> RunDownloadThread() override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& oPayload) override;
    bool UnpackCachedDataBytes(const ByteBuffer& oPayload) override;

private:
    bool Download();
    void CreatePinOptions();
    bool IsBlackAndWhiteOnly();
    void ShowPermission(bool bAllowed);

    HANDLE m_hPinEvent = nullptr;
    CVString m_sAddress;                      ///< under the lock
    CVString m_sLoginName;                    ///< under the lock
    CVString m_sPin;                          ///< under the lock
    CVString m_sDefaultPin{s_pszDefaultPin};  ///< under the lock
    std::atomic<bool> m_bAnswerReceived{false};
    std::atomic<bool> m_bAllowed{false};
    std::atomic<bool> m_bCachedAllowed{true};
    bool m_bOptionsCreated = false;
    std::atomic<bool> m_bPinJustEntered{false};
    bool m_bProceedRefused = false;
};
