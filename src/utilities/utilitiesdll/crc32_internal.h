// The two ways Crc32 updates its register, reachable from the tests so that
// each is checked on its own whatever the processor offers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crc32_internal
{

/// Advances the CRC register (not complemented) over the bytes, eight at a time
/// through eight 256-entry tables, then byte by byte. Any length.
std::uint32_t UpdateWithTables(std::uint32_t uiRegister, const std::uint8_t* pbData,
                               std::size_t cbData);

/// True when the processor has carry-less multiplication (PCLMULQDQ) and SSE4.1.
bool HasCarrylessMultiply();

/// Advances the register by folding 64-byte blocks with carry-less
/// multiplication and reducing the remainder by Barrett's method.
/// Requires: HasCarrylessMultiply(), cbData >= 64 and a multiple of 16.
std::uint32_t UpdateWithCarrylessMultiply(std::uint32_t uiRegister, const std::uint8_t* pbData,
                                          std::size_t cbData);

/// The shortest input for which the folding path pays off.
inline constexpr std::size_t kcbMinimumForFolding = 64;

}  // namespace crc32_internal
