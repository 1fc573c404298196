// OpenSSL: AES-256-CBC encryption and decryption of strings and byte buffers
// in the salted format of the OpenSSL command-line tool, through the driver
// package's FIPS-capable cryptographic library loaded at run time.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// Encrypted data is "Salted__", the 8 salt bytes, then the AES-256-CBC cipher
/// text with the default block padding; key and IV come from EVP_BytesToKey
/// with SHA-256, the salt, the pass phrase in the ANSI code page and the
/// iteration count, so `openssl enc -aes-256-cbc -md sha256` reads it (with an
/// iteration count of 1). The library ("qdfips.dll") is loaded from the
/// support library's folder, else from the printer-driver directory's "3"
/// folder, and bound by name. One object is used by one thread at a time.
/// Failures answer false or an empty result; `GetError` tells why. Never throws
/// except on exhausted memory.
class QDSUPPORT_API OpenSSL
{
public:
    /// `fRandomSalt`: the next initialisation first draws a random salt (and a
    /// new one after each clean-up).
    explicit OpenSSL(bool fRandomSalt = true, int iIterationCount = 1);
    /// A fixed salt (eight zero bytes for a null pointer or a length that is
    /// not positive), kept for every operation.
    OpenSSL(const void* pvSalt, int iLength, int iIterationCount);
    /// Loads the library and draws one random salt for every operation.
    explicit OpenSSL(int iIterationCount);
    /// Copies every member; the cipher context moves to the copy, which holds
    /// its own reference to the library.
    OpenSSL(OpenSSL& oOther);
    OpenSSL& operator=(OpenSSL& oOther);
    ~OpenSSL();

    // Settings.
    void UsePseudoRandom(bool fPseudoRandom) { m_fPseudoRandom = fPseudoRandom; }
    /// Encryption writes no "Salted__" header.
    void SetToDiscardSaltAppendIfOptionalSaltSpecified(bool fNoHeader) { m_fNoHeader = fNoHeader; }
    /// At most 8 bytes; a non-null pointer with a positive length makes the
    /// salt present and stops random salts.
    void SetSalt(const void* pvSalt, int iLength);
    void GetSaltValueUsedForEncryption(ByteBuffer& vbSalt) const;

    // The library.
    bool InitializeLibrary();
    void UnloadLibrary();
    /// True when this object switched FIPS mode on.
    bool EnableFIPS();
    bool IsFipsCapable() const { return m_fFipsCapable; }

    // Errors.
    DWORD GetError(bool fClear);
    CVString GetOpenSSLErrorString();

    // Cipher steps.
    bool AES_Initialize(const std::uint8_t* pbPassPhrase, int iLength, bool fDecrypt, bool fFips);
    bool AES_Encrypt(const std::uint8_t* pbData, int iLength, ByteBuffer& vbOut, bool fFirst,
                     bool fLast);
    bool AES_Encrypt(const ByteBuffer& vbData, ByteBuffer& vbOut, bool fFirst, bool fLast);
    ByteBuffer AES_Encrypt(const ByteBuffer& vbData, bool fFirst, bool fLast);
    bool AES_Decrypt(const std::uint8_t* pbData, int iLength, ByteBuffer& vbOut, bool fFirst,
                     bool fLast);
    bool AES_Decrypt(const ByteBuffer& vbData, ByteBuffer& vbOut, bool fFirst, bool fLast);
    ByteBuffer AES_Decrypt(const ByteBuffer& vbData, bool fFirst, bool fLast);
    void AES_Cleanup();

    // Whole operations.
    ByteBuffer EncryptString(const CVString& sPassPhrase, const CVString& sText);
    /// The plain bytes.
    ByteBuffer DecryptString(const CVString& sPassPhrase, const ByteBuffer& vbData);
    /// One chunk of a stream; the caller joins the outputs of all chunks.
    /// Decryption answers true for a chunk that yields no bytes yet (the
    /// cipher holds its last block back until the final chunk, and the
    /// first bytes of a stream wait until it is clear whether they are a
    /// header, which may arrive over several chunks) and for an empty plain
    /// text; false only for a bad header, bad padding or a wrong key, after
    /// which the stream's state is gone.
    bool EncryptByteBuffer(const std::uint8_t* pbData, int iLength, ByteBuffer& vbOut,
                           const CVString& sPassPhrase, bool fLast);
    bool EncryptByteBuffer(const ByteBuffer& vbData, ByteBuffer& vbOut, const CVString& sPassPhrase,
                           bool fLast);
    bool DecryptByteBuffer(const std::uint8_t* pbData, int iLength, ByteBuffer& vbOut,
                           const CVString& sPassPhrase, bool fLast);
    bool DecryptByteBuffer(const ByteBuffer& vbData, ByteBuffer& vbOut, const CVString& sPassPhrase,
                           bool fLast);
    bool DecryptByteBuffer(const ByteBuffer& vbData, ByteBuffer& vbOut,
                           const ByteBuffer& vbPassPhrase, bool fLast);
    /// Encrypts and decrypts a fixed text and compares.
    bool SelfTest();

    struct EntryPoints;  ///< the bound library functions

private:
    void GetRandomSalt();
    void RecordLibraryError();
    bool DecryptChunk(const std::uint8_t* pbData, int iLength, ByteBuffer& vbOut,
                      const ByteBuffer& vbPassPhrase, bool fLast);
    void CopyFrom(OpenSSL& oOther);

    HMODULE m_hLibrary = nullptr;
    bool m_fFipsOn = false;
    bool m_fFipsCapable = false;
    bool m_fLibraryReady = false;
    bool m_fCipherReady = false;
    bool m_fDrawSalt = true;
    bool m_fSaltPresent = false;
    DWORD m_dwLastError = 0;
    bool m_fWindowsError = false;
    bool m_fPseudoRandom = false;
    bool m_fResetSalt = true;
    bool m_fNoHeader = false;
    EntryPoints* m_poEntryPoints = nullptr;  ///< owned; null until the library is bound
    bool m_fErrorStringsLoaded = false;
    void* m_pvContext = nullptr;  ///< the cipher context, owned
    std::uint8_t m_abKey[64] = {};
    std::uint8_t m_abIv[16] = {};
    std::uint8_t m_abSalt[8] = {};
    int m_iBlockSize = 0;
    int m_iIterationCount = 1;
    ByteBuffer m_vbStreamStart;  ///< a decrypted stream's first bytes, while they may be its header
};
