// Fuzz target of the remembered directory login as the print-time hook reads
// it (LDAPPrintVerticalFeature::LoadPersistedLogin). The first byte chooses
// the mode (bit 0: directory server) and whether the rest is the stored value
// as it stands (bit 1) or the plain block, enciphered as the driver stores it
// (so that the block's reader is reached); the configuration checksum asked
// for is the one the plain block holds where a valid block holds it. A login
// taken is marked authenticated and is for that checksum, and stored again it
// reads back the same; one refused leaves the reset state.
#include "complugins/verticalfeatures/ldapprintverticalfeature.h"
#include "environment/user.h"
#include "fuzzmachineroot.h"
#include "fuzzsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/encryption/dataencrypter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace
{

using qdfuzz::Check;
using State = LDAPPrintVerticalFeature::LoginState;

/// The checksum field of a plain block: 20 bytes after the name's terminator.
std::uint32_t ChecksumOf(const ByteBuffer& oPlain)
{
    std::size_t i = 0;
    while (i + 1 < oPlain.size() && (oPlain[i] != 0 || oPlain[i + 1] != 0))
        i += 2;
    const std::size_t iAt = i + 2 + 20;
    if (iAt + 4 > oPlain.size())
        return 0xFFFFFFFF;
    return static_cast<std::uint32_t>(oPlain[iAt]) |
           (static_cast<std::uint32_t>(oPlain[iAt + 1]) << 8) |
           (static_cast<std::uint32_t>(oPlain[iAt + 2]) << 16) |
           (static_cast<std::uint32_t>(oPlain[iAt + 3]) << 24);
}

bool SameState(const State& a, const State& b)
{
    return a.sUserName.Compare(b.sUserName) == 0 && a.uiLoginTime == b.uiLoginTime &&
           a.uiLogonTime == b.uiLogonTime && a.uiTickCount == b.uiTickCount &&
           a.uiChecksum == b.uiChecksum && a.uiResult == b.uiResult;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("ldaplogin");
    if (nSize == 0)
        return 0;
    const int iMode = (pbData[0] & 1) != 0 ? 1 : 2;
    const ByteBuffer oInput(pbData + 1, pbData + nSize);
    ByteBuffer oStored = oInput;
    std::uint32_t uiChecksum = 0xFFFFFFFF;
    if ((pbData[0] & 2) == 0)
    {
        uiChecksum = ChecksumOf(oInput);
        try
        {
            oStored = DataEncrypter::EncryptBytes(oInput);
        }
        catch (const VelkorException&)
        {
            return 0;  // an empty block is never stored
        }
    }
    const User oUser;
    oUser.DeleteUserDataInRegistry(CVString(LDAPPrintVerticalFeature::kStoreKey),
                                   CVString(LDAPPrintVerticalFeature::kStoreValue), true);
    if (!oStored.empty())
        oUser.StoreUserDataBytesInRegistry(CVString(LDAPPrintVerticalFeature::kStoreKey),
                                           CVString(LDAPPrintVerticalFeature::kStoreValue), false,
                                           oStored, true);

    LDAPPrintVerticalFeature oFeature;
    if (!oFeature.LoadPersistedLogin(iMode, uiChecksum))
    {
        const State& o = oFeature.GetLoginState();
        Check(o.uiResult == 0 && o.uiChecksum == 0xFFFFFFFF);
        Check(iMode != 1 || o.sUserName.IsEmpty());
        return 0;
    }
    const State oTaken = oFeature.GetLoginState();
    Check(oTaken.uiResult == 1 && oTaken.uiChecksum == uiChecksum);
    oFeature.PersistLogin();
    LDAPPrintVerticalFeature oAgain;
    Check(oAgain.LoadPersistedLogin(iMode, uiChecksum));
    Check(SameState(oAgain.GetLoginState(), oTaken));
    return 0;
}
