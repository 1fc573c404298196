// A library whose only content is its version information: custom resource 1
// of type 16, the fixed version block (signature, the two version double
// words, the first translation), as the platform's module resources carry it.
#include "platform/windows/moduleresources.h"

#include <cstdint>

namespace
{

constexpr std::uint32_t s_uiMostSignificant = (QD_PROBE_MAJOR << 16) | QD_PROBE_MINOR;
constexpr std::uint32_t s_uiLeastSignificant = (QD_PROBE_BUILD << 16) | QD_PROBE_REVISION;

// Little-endian: signature 0xFEEF04BD, most and least significant version
// double words, translation 0x04B00409 (English, Unicode).
constexpr std::uint8_t s_abVersion[16] = {
    0xBD,
    0x04,
    0xEF,
    0xFE,
    s_uiMostSignificant & 0xFF,
    (s_uiMostSignificant >> 8) & 0xFF,
    (s_uiMostSignificant >> 16) & 0xFF,
    s_uiMostSignificant >> 24,
    s_uiLeastSignificant & 0xFF,
    (s_uiLeastSignificant >> 8) & 0xFF,
    (s_uiLeastSignificant >> 16) & 0xFF,
    s_uiLeastSignificant >> 24,
    0x09,
    0x04,
    0xB0,
    0x04,
};

const platform::ModuleCustomResource s_aCustom[] = {
    {nullptr, 1, nullptr, 16, s_abVersion, sizeof s_abVersion},
};

const platform::ModuleResourceTable s_oTable = {1, 0, nullptr, 1, s_aCustom};

}  // namespace

extern "C" __attribute__((visibility("default"))) const platform::ModuleResourceTable*
QdModuleResources()
{
    return &s_oTable;
}
