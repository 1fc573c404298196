// The calls of this folder into the smart-card service (pcsc-lite) and the
// PKCS#11 modules (p11-kit), kept apart from the code that includes the
// platform's Windows-style types, which the service's own headers define
// differently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace smartcardservice
{

/// The result of listing the readers as the Windows smart-card API answers
/// it: 0 when at least one reader is attached; the code of establishing a
/// user-scope context when that fails (SCARD_E_NO_SERVICE 0x8010001D when the
/// service is not running); else the code of the listing
/// (SCARD_E_NO_READERS_AVAILABLE 0x8010002E without a reader). The context is
/// released in every case.
std::uint32_t ListReaders();

/// The DER bytes of the first certificate object on the first token of the
/// PKCS#11 module at `sModulePath` (loaded through p11-kit), read in a
/// read-only session without a login; empty when the module cannot be
/// loaded, it has no token or the token has no certificate.
std::vector<std::uint8_t> ReadFirstCertificate(const std::string& sModulePath);

}  // namespace smartcardservice
