// The AES wrapper: loading and binding the cryptographic library, deriving
// key and IV, and the salted stream format.
#include "utilities/encryption/openssl.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"
#include "platform/modules/ownmodule.h"
#include "platform/paths/windowspath.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

// The library's functions, bound by name. The library is OpenSSL 3's
// libcrypto: where the 1.0 interface had functions that are macros now, the
// functions they stand for are bound (EVP_CIPHER_CTX_reset for init and
// cleanup, the "get" forms of the context queries, OPENSSL_init_crypto for
// loading the error strings, the default-properties FIPS switch).
//
// One line a function, X(member, function): the members and their binding by
// name are both expanded from these lists, and each member's type is the
// function's own declaration in the library's headers.
#define QD_OPENSSL_FIPS_FUNCTIONS(X)                       \
    X(pfnFipsMode, EVP_default_properties_is_fips_enabled) \
    X(pfnFipsModeSet, EVP_default_properties_enable_fips)
// InitializeLibrary must find every function in this list, or the library counts as not ready. The
// FIPS pair above is kept apart because it is bound only when a FIPS provider can be reached.
#define QD_OPENSSL_FUNCTIONS(X)                       \
    X(pfnAes256Cbc, EVP_aes_256_cbc)                  \
    X(pfnSha256, EVP_sha256)                          \
    X(pfnCtxNew, EVP_CIPHER_CTX_new)                  \
    X(pfnCtxFree, EVP_CIPHER_CTX_free)                \
    X(pfnCtxReset, EVP_CIPHER_CTX_reset)              \
    X(pfnEncryptInit, EVP_EncryptInit_ex)             \
    X(pfnEncryptUpdate, EVP_EncryptUpdate)            \
    X(pfnEncryptFinal, EVP_EncryptFinal_ex)           \
    X(pfnRandBytes, RAND_bytes)                       \
    X(pfnRandPseudoBytes, RAND_priv_bytes)            \
    X(pfnBytesToKey, EVP_BytesToKey)                  \
    X(pfnErrGetError, ERR_get_error)                  \
    X(pfnInitCrypto, OPENSSL_init_crypto)             \
    X(pfnErrErrorString, ERR_error_string_n)          \
    X(pfnDecryptInit, EVP_DecryptInit_ex)             \
    X(pfnDecryptUpdate, EVP_DecryptUpdate)            \
    X(pfnDecryptFinal, EVP_DecryptFinal_ex)           \
    X(pfnCtxBlockSize, EVP_CIPHER_CTX_get_block_size) \
    X(pfnCtxIvLength, EVP_CIPHER_CTX_get_iv_length)   \
    X(pfnCtxKeyLength, EVP_CIPHER_CTX_get_key_length)

// The pointers are null until InitializeLibrary binds them. The two FIPS ones stay null in a
// library without a FIPS provider, so m_fFipsCapable has to be tested before they are called.
struct OpenSSL::EntryPoints
{
// `member` is the name being declared: it takes no parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define QD_OPENSSL_MEMBER(member, function) decltype(&::function) member = nullptr;
    QD_OPENSSL_FIPS_FUNCTIONS(QD_OPENSSL_MEMBER)
    QD_OPENSSL_FUNCTIONS(QD_OPENSSL_MEMBER)
#undef QD_OPENSSL_MEMBER
};

namespace
{

constexpr const char16_t* kLibraryName = u"qdfips.dll";
// Eight characters without a terminator: sizeof is used as the length when the magic is written
// and compared.
constexpr std::uint8_t kHeader[8] = {'S', 'a', 'l', 't', 'e', 'd', '_', '_'};
constexpr std::size_t kHeaderLength = 16;  // the magic and the salt

template <class Pointer>
bool Bind(HMODULE hLibrary, const char* pszName, Pointer& pfnOut)
{
    pfnOut = reinterpret_cast<Pointer>(platform::GetProcAddress(hLibrary, pszName));
    return pfnOut != nullptr;
}

// The text in the ANSI code page without its terminator.
ByteBuffer AnsiBytes(const CVString& sText)
{
    // The first call has no buffer and only measures. The size counts the terminator, so "abc"
    // gives 4, four bytes are written and the last is dropped again. A size of 1 or less is an
    // empty text or a failed conversion, and both give an empty buffer.
    const int cbNeeded = VelkorUtilities::WideCharStrToMultiByteStr(sText, nullptr, 0);
    if (cbNeeded <= 1)
        return ByteBuffer();
    ByteBuffer vbText(static_cast<std::size_t>(cbNeeded));
    VelkorUtilities::WideCharStrToMultiByteStr(sText, reinterpret_cast<char*>(vbText.data()),
                                               vbText.size());
    vbText.pop_back();
    return vbText;
}

void Wipe(void* pv, std::size_t cb)
{
    // Through a volatile pointer, so that the wipe is not optimised away.
    volatile auto* pb = static_cast<volatile std::uint8_t*>(pv);
    for (std::size_t i = 0; i < cb; ++i)
        pb[i] = 0;
}

/// Shows an exception raised inside an operation and lets the operation
/// answer its failure value: the operations report failure, never throw.
void ShowFailure(const std::exception* poException, const char16_t* pszOperation)
{
    VelkorException::DisplayExceptionMessage(
        false, false, poException, CVString::FromUtf8(__FILE__), __LINE__, CVString(pszOperation),
        nullptr, nullptr, CVString(), CVString());
}

// R is deduced from oFailure, so the failure value fixes the return type and the operation's
// result must convert to it. An exception that is not a std::exception is shown with a null
// pointer, as there is no message to read from it.
template <typename R, typename F>
R ShowingFailures(const char16_t* pszOperation, R oFailure, F&& fnOperation)
{
    try
    {
        return fnOperation();
    }
    catch (const std::exception& e)
    {
        ShowFailure(&e, pszOperation);
    }
    catch (...)
    {
        ShowFailure(nullptr, pszOperation);
    }
    return oFailure;
}

// The form for operations without a result; the missing failure value selects it.
template <typename F>
void ShowingFailures(const char16_t* pszOperation, F&& fnOperation)
{
    try
    {
        fnOperation();
    }
    catch (const std::exception& e)
    {
        ShowFailure(&e, pszOperation);
    }
    catch (...)
    {
        ShowFailure(nullptr, pszOperation);
    }
}

}  // namespace

// m_fResetSalt makes AES_Cleanup erase the salt and ask for a new draw, so a drawn salt lasts for
// one operation. The library is not loaded here but by the first operation that needs it.
OpenSSL::OpenSSL(bool fRandomSalt, int iIterationCount)
    : m_fDrawSalt(fRandomSalt), m_fResetSalt(true), m_iIterationCount(iIterationCount)
{
}

OpenSSL::OpenSSL(const void* pvSalt, int iLength, int iIterationCount)
    : m_fDrawSalt(false), m_fResetSalt(false), m_iIterationCount(iIterationCount)
{
    // For a null pointer or a length that is not positive, SetSalt leaves eight zeros but marks
    // the salt absent, so the flags have to be set after this call and not before it.
    SetSalt(pvSalt, iLength);
    // Eight zero bytes stand for a missing salt.
    m_fSaltPresent = true;
    m_fDrawSalt = false;
}

OpenSSL::OpenSSL(int iIterationCount)
    : m_fDrawSalt(true), m_fResetSalt(false), m_iIterationCount(iIterationCount)
{
    // The draw needs the bound random functions, so loading comes first. If loading fails,
    // m_fDrawSalt stays true and a later encryption tries again. With m_fResetSalt false,
    // AES_Cleanup leaves the drawn salt in place.
    InitializeLibrary();
    GetRandomSalt();
}

OpenSSL::OpenSSL(OpenSSL& oOther)
{
    CopyFrom(oOther);
}

OpenSSL& OpenSSL::operator=(OpenSSL& oOther)
{
    // Without this test, assigning an object to itself would destroy the context and key that are
    // about to be copied.
    if (this != &oOther)
    {
        // The old context and library reference are released while the old entry points can still
        // be called. The entry point table itself is kept, and CopyFrom binds it again if the
        // source's library was ready.
        AES_Cleanup();
        UnloadLibrary();
        CopyFrom(oOther);
    }
    return *this;
}

void OpenSSL::CopyFrom(OpenSSL& oOther)
{
    m_fFipsOn = oOther.m_fFipsOn;
    m_fFipsCapable = oOther.m_fFipsCapable;
    // Not copied: InitializeLibrary sets it for the handle that this object loads itself.
    m_fLibraryReady = false;
    m_fCipherReady = oOther.m_fCipherReady;
    m_fDrawSalt = oOther.m_fDrawSalt;
    m_fSaltPresent = oOther.m_fSaltPresent;
    m_dwLastError = oOther.m_dwLastError;
    m_fWindowsError = oOther.m_fWindowsError;
    m_fPseudoRandom = oOther.m_fPseudoRandom;
    m_fResetSalt = oOther.m_fResetSalt;
    m_fNoHeader = oOther.m_fNoHeader;
    m_fErrorStringsLoaded = false;
    std::memcpy(m_abKey, oOther.m_abKey, sizeof m_abKey);
    std::memcpy(m_abIv, oOther.m_abIv, sizeof m_abIv);
    std::memcpy(m_abSalt, oOther.m_abSalt, sizeof m_abSalt);
    m_iBlockSize = oOther.m_iBlockSize;
    m_iIterationCount = oOther.m_iIterationCount;
    // The copy's own reference to the library; the context moves over.
    if (oOther.m_fLibraryReady)
        InitializeLibrary();
    // A context has one owner, since both destructors would otherwise free it. The source
    // therefore loses its context and its ready flag, and has to be initialised again before it
    // can go on with a cipher operation.
    m_pvContext = oOther.m_pvContext;
    oOther.m_pvContext = nullptr;
    m_vbStreamStart.swap(oOther.m_vbStreamStart);
    oOther.m_fCipherReady = false;
    // The copy can continue a stream only if the source was in one, the context came over and this
    // object's own library was bound.
    m_fCipherReady = m_fCipherReady && m_pvContext != nullptr && m_fLibraryReady;
}

OpenSSL::~OpenSSL()
{
    // The context is freed through the table and the library's code, so the library goes after it
    // and the table last.
    AES_Cleanup();
    UnloadLibrary();
    delete m_poEntryPoints;
}

void OpenSSL::SetSalt(const void* pvSalt, int iLength)
{
    // Erasing all eight bytes first pads a short salt with zeros: the bytes 1, 2, 3 become 1, 2,
    // 3, 0, 0, 0, 0, 0. Bytes after the eighth are ignored.
    Wipe(m_abSalt, sizeof m_abSalt);
    m_fSaltPresent = false;
    if (pvSalt != nullptr && iLength > 0)
    {
        std::memcpy(m_abSalt, pvSalt,
                    std::min<std::size_t>(sizeof m_abSalt, static_cast<std::size_t>(iLength)));
        m_fSaltPresent = true;
        m_fDrawSalt = false;
    }
}

void OpenSSL::GetSaltValueUsedForEncryption(ByteBuffer& vbSalt) const
{
    vbSalt.assign(m_abSalt, m_abSalt + sizeof m_abSalt);
}

bool OpenSSL::InitializeLibrary()
{
    return ShowingFailures(
        u"OpenSSL::InitializeLibrary", false,
        [&]() -> bool
        {
            // A handle that is already held is used again, so that the single FreeLibrary in
            // UnloadLibrary matches a single load. The functions are bound anew on each call.
            if (m_hLibrary == nullptr)
            {
                // The support library's own folder first, then the driver folder's "3".
                const std::u16string sOwnFile = platform::GetModuleFileName(platform::OwnModule());
                const std::size_t iCut = sOwnFile.find_last_of(u"\\/");
                // The separator is kept: for "C:\drv\a.dll" iCut is 6, and the first 7 characters,
                // "C:\drv\", go before the library name. A path without a separator skips this
                // attempt.
                if (iCut != std::u16string::npos)
                    m_hLibrary = platform::LoadLibrary(sOwnFile.substr(0, iCut + 1) + kLibraryName);
                if (m_hLibrary == nullptr)
                {
                    const std::u16string sFolder = platform::GetPrinterDriverDirectory();
                    if (sFolder.size() <= 130)
                        m_hLibrary = platform::LoadLibrary(sFolder + u"\\3\\" + kLibraryName);
                }
                if (m_hLibrary == nullptr)
                {
                    // The code is read right after the failed load, before another call can
                    // replace it. With a code of 0 there is no Windows error to format, and
                    // GetOpenSSLErrorString answers an empty text.
                    m_dwLastError = platform::GetLastError();
                    m_fWindowsError = m_dwLastError != 0;
                }
            }
            m_fLibraryReady = m_hLibrary != nullptr;
            if (!m_fLibraryReady)
                return false;

            if (m_poEntryPoints == nullptr)
                m_poEntryPoints = new EntryPoints();
            EntryPoints& o = *m_poEntryPoints;
            // FIPS-capable: the library can reach a FIPS provider.
            decltype(&::OSSL_PROVIDER_available) pfnProviderAvailable = nullptr;
            // The query is called only if it was found. A library that lacks it is treated as not
            // FIPS-capable, which does not make the initialisation fail.
            m_fFipsCapable = Bind(m_hLibrary, "OSSL_PROVIDER_available", pfnProviderAvailable) &&
                             pfnProviderAvailable(nullptr, "fips") == 1;
            // The flag is carried through both lists, and after the first missing name no further
            // function is looked up.
            bool fBound = true;
#define QD_OPENSSL_BIND(member, function) fBound = fBound && Bind(m_hLibrary, #function, o.member);
            if (m_fFipsCapable)
            {
                QD_OPENSSL_FIPS_FUNCTIONS(QD_OPENSSL_BIND)
            }
            QD_OPENSSL_FUNCTIONS(QD_OPENSSL_BIND)
#undef QD_OPENSSL_BIND
            // A missing entry point leaves the library loaded but not ready.
            m_fLibraryReady = fBound;
            return m_fLibraryReady;
        });
}

void OpenSSL::UnloadLibrary()
{
    // The cipher context must be freed while the library is still loaded, because the function
    // that frees it lives there. The entry point table stays allocated afterwards; the cleared
    // handle and ready flag are what keep the other methods from calling through it.
    AES_Cleanup();
    if (m_hLibrary != nullptr)
        platform::FreeLibrary(m_hLibrary);
    m_hLibrary = nullptr;
    m_fLibraryReady = false;
    m_fCipherReady = false;
}

bool OpenSSL::EnableFIPS()
{
    return ShowingFailures(
        u"OpenSSL::EnableFIPS", false,
        [&]() -> bool
        {
            // The order of the tests matters: the table exists only once the library was bound,
            // and pfnFipsMode is set only for a capable library. If FIPS mode is already on,
            // m_fFipsOn is returned unchanged, so the answer is false when this object was not the
            // one that switched it on.
            if (!m_fLibraryReady || !m_fFipsCapable || m_poEntryPoints->pfnFipsMode(nullptr) != 0)
                return m_fFipsOn;
            if (m_poEntryPoints->pfnFipsModeSet(nullptr, 1) == 1)
            {
                m_fFipsOn = true;
            }
            else
            {
                // The error is taken from the queue before the next library call, which then sets
                // the switch back to off.
                RecordLibraryError();
                m_fFipsOn = false;
                m_poEntryPoints->pfnFipsModeSet(nullptr, 0);
            }
            return m_fFipsOn;
        });
}

DWORD OpenSSL::GetError(bool fClear)
{
    const DWORD dwError = m_dwLastError;
    // The code and its kind are cleared together, because m_fWindowsError decides how the code is
    // turned into text.
    if (fClear)
    {
        m_dwLastError = 0;
        m_fWindowsError = false;
    }
    return dwError;
}

CVString OpenSSL::GetOpenSSLErrorString()
{
    return ShowingFailures(
        u"OpenSSL::GetOpenSSLErrorString", CVString(),
        [&]() -> CVString
        {
            // Windows errors are handled before the readiness test, since a failed load leaves the
            // library not ready and its reason must still be reported.
            if (m_fWindowsError)
                return VelkorUtilities::FormatLastErrorDisplayString(m_dwLastError, false);
            if (!m_fLibraryReady)
                return CVString();
            if (!m_fErrorStringsLoaded)
            {
                m_poEntryPoints->pfnInitCrypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
                m_fErrorStringsLoaded = true;
            }
            char achText[256] = {};
            // The size passed includes the terminator, so a longer message is cut to fit the
            // array.
            m_poEntryPoints->pfnErrErrorString(m_dwLastError, achText, sizeof achText);
            return CVString(platform::Utf8ToUtf16(achText).c_str());
        });
}

void OpenSSL::RecordLibraryError()
{
    // ERR_get_error removes the oldest entry from the library's queue and returns it, or 0 for an
    // empty queue. Several queued errors therefore need several calls, and only one is kept here.
    m_dwLastError =
        m_poEntryPoints != nullptr ? static_cast<DWORD>(m_poEntryPoints->pfnErrGetError()) : 0;
    m_fWindowsError = false;
}

void OpenSSL::GetRandomSalt()
{
    ShowingFailures(u"OpenSSL::GetRandomSalt",
                    [&]() -> void
                    {
                        // A fixed salt, or one already drawn and still in use, is left alone.
                        if (!m_fDrawSalt)
                            return;
                        Wipe(m_abSalt, sizeof m_abSalt);
                        m_fSaltPresent = false;
                        if (!m_fLibraryReady)
                            return;
                        const int iDrawn =
                            m_fPseudoRandom
                                ? m_poEntryPoints->pfnRandPseudoBytes(m_abSalt, sizeof m_abSalt)
                                : m_poEntryPoints->pfnRandBytes(m_abSalt, sizeof m_abSalt);
                        // m_fDrawSalt is cleared only after a successful draw. When the library is
                        // not ready or the draw fails, the salt stays marked absent and the next
                        // call tries again.
                        if (iDrawn == 1)
                        {
                            m_fSaltPresent = true;
                            m_fDrawSalt = false;
                        }
                        else
                        {
                            RecordLibraryError();
                        }
                    });
}

bool OpenSSL::AES_Initialize(const std::uint8_t* pbPassPhrase, int iLength, bool fDecrypt,
                             bool fFips)
{
    if (!m_fLibraryReady)
        return false;
    EntryPoints& o = *m_poEntryPoints;
    const EVP_CIPHER* poCipher = o.pfnAes256Cbc();
    const EVP_MD* poDigest = o.pfnSha256();
    if (poCipher == nullptr || poDigest == nullptr)
    {
        RecordLibraryError();
        return false;
    }
    // This runs before the key is derived. The answer is not tested, so initialisation goes on
    // when FIPS mode cannot be switched on.
    if (fFips)
        EnableFIPS();
    Wipe(m_abKey, sizeof m_abKey);
    Wipe(m_abIv, sizeof m_abIv);
    m_iBlockSize = 0;
    // AES-256-CBC takes 32 key bytes and 16 IV bytes, and one SHA-256 digest gives 32. So the
    // first digest, over pass phrase and salt, becomes the key, and the first half of a second
    // one, which also covers the first digest, becomes the IV. The same pass phrase, salt and
    // iteration count must be used for decryption. Without a salt the library gets a null pointer.
    if (o.pfnBytesToKey(poCipher, poDigest, m_fSaltPresent ? m_abSalt : nullptr, pbPassPhrase,
                        iLength, m_iIterationCount, m_abKey, m_abIv) == 0)
    {
        RecordLibraryError();
        return false;
    }
    // The context is created once and reused until AES_Cleanup frees it; the reset below removes
    // what an earlier initialisation left in it.
    if (m_pvContext == nullptr)
        m_pvContext = o.pfnCtxNew();
    auto* poContext = static_cast<EVP_CIPHER_CTX*>(m_pvContext);
    if (poContext == nullptr)
    {
        RecordLibraryError();
        return false;
    }
    o.pfnCtxReset(poContext);
    const int iInit = fDecrypt ? o.pfnDecryptInit(poContext, poCipher, nullptr, m_abKey, m_abIv)
                               : o.pfnEncryptInit(poContext, poCipher, nullptr, m_abKey, m_abIv);
    if (iInit != 1)
    {
        RecordLibraryError();
        return false;
    }
    m_iBlockSize = o.pfnCtxBlockSize(poContext);
    // Set only after every step has succeeded. The chunk methods also read this flag to tell the
    // start of a stream from its continuation.
    m_fCipherReady = true;
    return true;
}

bool OpenSSL::AES_Encrypt(const std::uint8_t* pbData, int iLength, ByteBuffer& vbOut, bool fFirst,
                          bool fLast)
{
    return ShowingFailures(
        u"OpenSSL::AES_Encrypt", false,
        [&]() -> bool
        {
            // The output is emptied before the input is read, so pbData must not point into vbOut.
            vbOut.clear();
            if (!m_fLibraryReady || !m_fCipherReady || pbData == nullptr || iLength < 0 ||
                m_iBlockSize <= 0)
                return false;
            EntryPoints& o = *m_poEntryPoints;
            auto* poContext = static_cast<EVP_CIPHER_CTX*>(m_pvContext);
            // Room for the input rounded up to whole blocks, plus one block for padding or bytes
            // held from an earlier chunk. With blocks of 16 and 20 bytes of input this is (20 +
            // 15) / 16 + 1 = 3 blocks, or 48 bytes.
            const std::size_t cbRoom =
                static_cast<std::size_t>(m_iBlockSize) *
                ((static_cast<std::size_t>(iLength) + m_iBlockSize - 1) / m_iBlockSize + 1);
            std::size_t cbHeader = 0;
            // Only the first chunk carries the header, so joined chunks form one stream. The
            // cipher text is written behind it, at offset 16.
            if (fFirst && m_fSaltPresent && !m_fNoHeader)
            {
                vbOut.insert(vbOut.end(), kHeader, kHeader + sizeof kHeader);
                vbOut.insert(vbOut.end(), m_abSalt, m_abSalt + sizeof m_abSalt);
                cbHeader = kHeaderLength;
            }
            vbOut.resize(cbHeader + cbRoom);
            // Null arguments keep the cipher, key and IV from AES_Initialize and begin a new
            // message with them. Later chunks skip this, as it would break the chaining.
            bool fDone =
                !fFirst || o.pfnEncryptInit(poContext, nullptr, nullptr, nullptr, nullptr) == 1;
            int cbUpdate = 0;
            int cbFinal = 0;
            fDone = fDone && o.pfnEncryptUpdate(poContext, vbOut.data() + cbHeader, &cbUpdate,
                                                pbData, iLength) == 1;
            // The final step writes the padded last block, even after input that fills whole
            // blocks: 16 bytes give 16 from the update and 16 more here.
            if (fDone && fLast)
                fDone =
                    o.pfnEncryptFinal(poContext, vbOut.data() + cbHeader + cbUpdate, &cbFinal) == 1;
            if (!fDone)
            {
                RecordLibraryError();
                vbOut.clear();
                return false;
            }
            vbOut.resize(cbHeader + static_cast<std::size_t>(cbUpdate) +
                         static_cast<std::size_t>(cbFinal));
            return true;
        });
}

bool OpenSSL::AES_Encrypt(const ByteBuffer& vbData, ByteBuffer& vbOut, bool fFirst, bool fLast)
{
    static const std::uint8_t s_bEmpty = 0;
    return AES_Encrypt(vbData.empty() ? &s_bEmpty : vbData.data(), static_cast<int>(vbData.size()),
                       vbOut, fFirst, fLast);
}

ByteBuffer OpenSSL::AES_Encrypt(const ByteBuffer& vbData, bool fFirst, bool fLast)
{
    ByteBuffer vbOut;
    AES_Encrypt(vbData, vbOut, fFirst, fLast);
    return vbOut;
}

bool OpenSSL::AES_Decrypt(const std::uint8_t* pbData, int iLength, ByteBuffer& vbOut, bool fFirst,
                          bool fLast)
{
    return ShowingFailures(
        u"OpenSSL::AES_Decrypt", false,
        [&]() -> bool
        {
            vbOut.clear();
            if (!m_fLibraryReady || !m_fCipherReady || pbData == nullptr || iLength < 0 ||
                m_iBlockSize <= 0)
                return false;
            EntryPoints& o = *m_poEntryPoints;
            auto* poContext = static_cast<EVP_CIPHER_CTX*>(m_pvContext);
            // The update can return a block held back from the previous chunk along with the new
            // data, hence one block more than the input.
            vbOut.resize(static_cast<std::size_t>(iLength) +
                         static_cast<std::size_t>(m_iBlockSize));
            bool fDone =
                !fFirst || o.pfnDecryptInit(poContext, nullptr, nullptr, nullptr, nullptr) == 1;
            int cbUpdate = 0;
            int cbFinal = 0;
            fDone = fDone &&
                    o.pfnDecryptUpdate(poContext, vbOut.data(), &cbUpdate, pbData, iLength) == 1;
            // The final step checks the padding.
            if (fDone && fLast)
                fDone = o.pfnDecryptFinal(poContext, vbOut.data() + cbUpdate, &cbFinal) == 1;
            // After a failure, blocks that were already decrypted are dropped as well, so the
            // caller gets no partial text.
            if (!fDone)
            {
                RecordLibraryError();
                vbOut.clear();
                return false;
            }
            // No bytes out is a success: a chunk whose last block the cipher holds
            // back, or an empty plain text.
            vbOut.resize(static_cast<std::size_t>(cbUpdate) + static_cast<std::size_t>(cbFinal));
            return true;
        });
}

bool OpenSSL::AES_Decrypt(const ByteBuffer& vbData, ByteBuffer& vbOut, bool fFirst, bool fLast)
{
    static const std::uint8_t s_bEmpty = 0;
    return AES_Decrypt(vbData.empty() ? &s_bEmpty : vbData.data(), static_cast<int>(vbData.size()),
                       vbOut, fFirst, fLast);
}

// An empty result may be a failure or an empty plain text. A caller that has to tell them apart
// needs a form that returns bool.
ByteBuffer OpenSSL::AES_Decrypt(const ByteBuffer& vbData, bool fFirst, bool fLast)
{
    ByteBuffer vbOut;
    AES_Decrypt(vbData, vbOut, fFirst, fLast);
    return vbOut;
}

void OpenSSL::AES_Cleanup()
{
    m_fErrorStringsLoaded = false;
    // Freeing needs the context, its bound function and the loaded library. Since the pointer is
    // set to null afterwards, a second call frees nothing.
    if (m_pvContext != nullptr && m_poEntryPoints != nullptr && m_hLibrary != nullptr)
    {
        // Freeing the context also clears what it held.
        m_poEntryPoints->pfnCtxFree(static_cast<EVP_CIPHER_CTX*>(m_pvContext));
    }
    m_pvContext = nullptr;
    m_fCipherReady = false;
    // The bytes are overwritten before clear, which only sets the size to 0 and leaves the memory
    // as it was.
    if (!m_vbStreamStart.empty())
        Wipe(m_vbStreamStart.data(), m_vbStreamStart.size());
    m_vbStreamStart.clear();
    Wipe(m_abKey, sizeof m_abKey);
    Wipe(m_abIv, sizeof m_abIv);
    // A fixed salt survives the clean-up. Otherwise the next encryption draws a new salt, and the
    // next decryption may take the one in its header.
    if (m_fResetSalt)
    {
        Wipe(m_abSalt, sizeof m_abSalt);
        m_fSaltPresent = false;
        m_fDrawSalt = true;
    }
}

ByteBuffer OpenSSL::EncryptString(const CVString& sPassPhrase, const CVString& sText)
{
    return ShowingFailures(
        u"OpenSSL::EncryptString", ByteBuffer(),
        [&]() -> ByteBuffer
        {
            if (!m_fLibraryReady && !InitializeLibrary())
                return ByteBuffer();
            const ByteBuffer vbPassPhrase = AnsiBytes(sPassPhrase);
            const ByteBuffer vbText = AnsiBytes(sText);
            // The salt goes into the key, so it has to be drawn before AES_Initialize.
            if (m_fDrawSalt)
                GetRandomSalt();
            ByteBuffer vbOut;
            if (AES_Initialize(vbPassPhrase.data(), static_cast<int>(vbPassPhrase.size()), false,
                               true))
                AES_Encrypt(vbText, vbOut, true, true);
            // Runs after a failed initialisation too. The salt may be erased now because the
            // output already holds it in its header, unless headers are switched off. A text of 5
            // bytes gives 16 bytes of header and 16 of cipher text.
            AES_Cleanup();
            return vbOut;
        });
}

ByteBuffer OpenSSL::DecryptString(const CVString& sPassPhrase, const ByteBuffer& vbData)
{
    return ShowingFailures(u"OpenSSL::DecryptString", ByteBuffer(),
                           [&]() -> ByteBuffer
                           {
                               if (!m_fLibraryReady && !InitializeLibrary())
                                   return ByteBuffer();
                               ByteBuffer vbOut;
                               // The whole data is passed as one final chunk, so nothing waits for
                               // more input and DecryptChunk cleans up at its end.
                               DecryptChunk(vbData.data(), static_cast<int>(vbData.size()), vbOut,
                                            AnsiBytes(sPassPhrase), true);
                               return vbOut;
                           });
}

bool OpenSSL::DecryptChunk(const std::uint8_t* pbData, int iLength, ByteBuffer& vbOut,
                           const ByteBuffer& vbPassPhrase, bool fLast)
{
    vbOut.clear();
    if (pbData == nullptr || iLength < 0)
        return false;
    bool fFirst = false;
    ByteBuffer vbStart;
    if (!m_fCipherReady)
    {
        // A new stream. Its header may be split over several chunks: the
        // first bytes wait while they are shorter than a header and could
        // still begin one, then go to the cipher as one chunk.
        m_vbStreamStart.insert(m_vbStreamStart.end(), pbData, pbData + iLength);
        const std::size_t cbStart = m_vbStreamStart.size();
        // Four bytes "Salt" match as far as they go and wait, and so do 12 bytes that begin with
        // the full magic, since the salt is incomplete. Bytes that differ from the magic go
        // straight to the cipher as a stream without a header. A final chunk does not wait.
        if (!fLast && cbStart < kHeaderLength &&
            std::memcmp(m_vbStreamStart.data(), kHeader, std::min(cbStart, sizeof kHeader)) == 0)
            return true;
        // The swap empties the member for the next stream. From here pbData points into vbStart,
        // which must live until AES_Decrypt has returned.
        vbStart.swap(m_vbStreamStart);
        pbData = vbStart.data();
        iLength = static_cast<int>(vbStart.size());
        fFirst = true;
        if (static_cast<std::size_t>(iLength) >= kHeaderLength &&
            std::memcmp(pbData, kHeader, sizeof kHeader) == 0)
        {
            // An object with a salt of its own skips the header but keeps that salt. This must
            // come before AES_Initialize, which derives the key from m_abSalt.
            if (m_fDrawSalt)
            {
                std::memcpy(m_abSalt, pbData + sizeof kHeader, sizeof m_abSalt);
                m_fSaltPresent = true;
            }
            pbData += kHeaderLength;
            iLength -= static_cast<int>(kHeaderLength);
        }
        if (!AES_Initialize(vbPassPhrase.data(), static_cast<int>(vbPassPhrase.size()), true, true))
        {
            Wipe(vbStart.data(), vbStart.size());
            AES_Cleanup();
            return false;
        }
    }
    static const std::uint8_t s_bEmpty = 0;
    // A first chunk of exactly 16 header bytes leaves a length of 0; the cipher then gets no data,
    // and a chunk that is not the last succeeds without output.
    const bool fDone = AES_Decrypt(iLength > 0 ? pbData : &s_bEmpty, iLength, vbOut, fFirst, fLast);
    if (!vbStart.empty())
        Wipe(vbStart.data(), vbStart.size());
    // After the last chunk or a failure the next call starts a new stream.
    if (fLast || !fDone)
        AES_Cleanup();
    return fDone;
}

bool OpenSSL::EncryptByteBuffer(const std::uint8_t* pbData, int iLength, ByteBuffer& vbOut,
                                const CVString& sPassPhrase, bool fLast)
{
    vbOut.clear();
    if (pbData == nullptr)
        return false;
    if (!m_fLibraryReady && !InitializeLibrary())
        return false;
    bool fFirst = false;
    // The pass phrase is used only for the first chunk of a stream. For 10 bytes and then a final
    // 10, the first call returns just the 16-byte header, because the cipher holds an incomplete
    // block, and the second returns 32 bytes.
    if (!m_fCipherReady)
    {
        fFirst = true;
        const ByteBuffer vbPassPhrase = AnsiBytes(sPassPhrase);
        if (m_fDrawSalt)
            GetRandomSalt();
        if (!AES_Initialize(vbPassPhrase.data(), static_cast<int>(vbPassPhrase.size()), false,
                            true))
            return false;
    }
    const bool fDone = AES_Encrypt(pbData, iLength, vbOut, fFirst, fLast);
    if (fLast)
        AES_Cleanup();
    return fDone;
}

bool OpenSSL::EncryptByteBuffer(const ByteBuffer& vbData, ByteBuffer& vbOut,
                                const CVString& sPassPhrase, bool fLast)
{
    static const std::uint8_t s_bEmpty = 0;
    return EncryptByteBuffer(vbData.empty() ? &s_bEmpty : vbData.data(),
                             static_cast<int>(vbData.size()), vbOut, sPassPhrase, fLast);
}

bool OpenSSL::DecryptByteBuffer(const std::uint8_t* pbData, int iLength, ByteBuffer& vbOut,
                                const CVString& sPassPhrase, bool fLast)
{
    return ShowingFailures(u"OpenSSL::DecryptByteBuffer", false,
                           [&]() -> bool
                           {
                               vbOut.clear();
                               if (pbData == nullptr || (!m_fLibraryReady && !InitializeLibrary()))
                                   return false;
                               return DecryptChunk(pbData, iLength, vbOut, AnsiBytes(sPassPhrase),
                                                   fLast);
                           });
}

bool OpenSSL::DecryptByteBuffer(const ByteBuffer& vbData, ByteBuffer& vbOut,
                                const CVString& sPassPhrase, bool fLast)
{
    static const std::uint8_t s_bEmpty = 0;
    return DecryptByteBuffer(vbData.empty() ? &s_bEmpty : vbData.data(),
                             static_cast<int>(vbData.size()), vbOut, sPassPhrase, fLast);
}

// Takes the pass phrase as ready bytes, without conversion to the ANSI code page, so they must
// equal the bytes used for encryption.
bool OpenSSL::DecryptByteBuffer(const ByteBuffer& vbData, ByteBuffer& vbOut,
                                const ByteBuffer& vbPassPhrase, bool fLast)
{
    return ShowingFailures(u"OpenSSL::DecryptByteBuffer", false,
                           [&]() -> bool
                           {
                               vbOut.clear();
                               if (!m_fLibraryReady && !InitializeLibrary())
                                   return false;
                               static const std::uint8_t s_bEmpty = 0;
                               return DecryptChunk(vbData.empty() ? &s_bEmpty : vbData.data(),
                                                   static_cast<int>(vbData.size()), vbOut,
                                                   vbPassPhrase, fLast);
                           });
}

bool OpenSSL::SelfTest()
{
    const CVString sPassPhrase(u"QuinceLatch7");
    const CVString sText(
        u"%abcdefghijklmnopqrstuvwxys@#$^&*()-_+=? ABC1DEF2GHI4JKL6MNO6PQR7STU8VWY9XZ0\r\n");
    // The text is not empty, so an empty result from either step can only mean a failure. It is
    // plain ASCII, so the conversion to the code page loses nothing and the decrypted bytes can be
    // compared with AnsiBytes of the same text.
    const ByteBuffer vbEncrypted = EncryptString(sPassPhrase, sText);
    if (vbEncrypted.empty())
        return false;
    const ByteBuffer vbDecrypted = DecryptString(sPassPhrase, vbEncrypted);
    return !vbDecrypted.empty() && vbDecrypted == AnsiBytes(sText);
}
