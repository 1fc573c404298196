// The core library's custom resources: the finisher capabilities document
// (type "XMLFILE", identifier 100), made at build time from
// finishercapabilities.xml beside this file.
#include "deviceinterface/finishercapabilities.h"
#include "deviceinterface/finisherdatabase.h"
#include "platform/windows/moduleresources.h"

#include <cstdint>

namespace
{

const platform::ModuleCustomResource s_aCustom[] = {
    {nullptr, FinisherDatabase::s_uiResourceId, FinisherDatabase::s_pszResourceType, 0,
     reinterpret_cast<const std::uint8_t*>(kFinisherCapabilities),
     static_cast<std::uint32_t>(sizeof(kFinisherCapabilities) - 1)},
};

const platform::ModuleResourceTable s_oTable = {
    1,         0, nullptr, static_cast<std::uint32_t>(sizeof s_aCustom / sizeof s_aCustom[0]),
    s_aCustom, 0, nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) const platform::ModuleResourceTable*
QdModuleResources()
{
    return &s_oTable;
}
