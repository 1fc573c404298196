// DataEncrypter: short secrets (passcodes, account and user identifiers)
// protected for the current user, and the agreed obscuring of a passcode that
// travels inside the job settings.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

/// Callers construct one first and destroy it after the calls; the operations
/// are static and keep no state but the entropy, which is built once and
/// lives for the process. Protected data opens only for the same user with the
/// same entropy. Any thread may call.
class QDSUPPORT_API DataEncrypter
{
public:
    DataEncrypter();
    virtual ~DataEncrypter() = default;

    /// Raises ExceptionDataEncrypterFailure when the data cannot be protected.
    static ByteBuffer EncryptBytes(const ByteBuffer& vbData);
    /// Raises ExceptionDataEncrypterFailure for data of another user, damaged
    /// data or data protected with another entropy.
    static ByteBuffer DecryptBytes(const ByteBuffer& vbData);
    /// The UTF-16LE units without terminator, protected.
    static ByteBuffer EncryptString(const CVString& sText);
    static CVString DecryptString(const ByteBuffer& vbData);

    /// Byte i = low byte of unit i XOR key[i]; the same operation both ways.
    /// Texts longer than the 30-byte key table are obscured over their first
    /// 30 units only.
    static ByteBuffer EncryptStringWithVelkorSimple1(const CVString& sText);
    static ByteBuffer DecryptStringWithVelkorSimple1(const CVString& sText);

    /// How many units the simple obscuring takes.
    static constexpr std::size_t kSimpleKeyLength = 30;

private:
    ByteBuffer m_vbEntropy;
};

/// A self-inverse per-position mapping of characters that never produces 0 or
/// the double quote.
class QDSUPPORT_API DataObscurer
{
public:
    virtual ~DataObscurer() = default;

    static char ObscureUnobscureChar(char ch, std::int32_t iPosition);
    static char16_t ObscureUnobscureWchar(char16_t ch, std::int32_t iPosition);
    static CVString ObscureUnobscureCVString(const CVString& sText);
};
