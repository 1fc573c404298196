// A language library of the driver package: the product's texts in one
// language, as string resources that the platform's module resources read, and
// the library's manifest as custom resource 2 of type 24. The same source is
// built once for each of the product lines' library names.
#include "platform/windows/moduleresources.h"

namespace
{

constexpr platform::ModuleStringResource s_aStrings[] = {
#define QD_LANGUAGE_STRING(id, text) {id, u"" text},
#include "driverpackage/qdlang/languagestrings.def"
#undef QD_LANGUAGE_STRING
};

constexpr char s_szManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
    "<assemblyIdentity type=\"win32\" name=\"Velkor.PrinterDriver.Language\" "
    "version=\"5.0.0.0\"/>\r\n"
    "</assembly>";

const platform::ModuleCustomResource s_aCustom[] = {
    {nullptr, 2, nullptr, 24, reinterpret_cast<const std::uint8_t*>(s_szManifest),
     sizeof s_szManifest - 1},
};

const platform::ModuleResourceTable s_oTable = {1, sizeof s_aStrings / sizeof s_aStrings[0],
                                                s_aStrings, sizeof s_aCustom / sizeof s_aCustom[0],
                                                s_aCustom};

}  // namespace

extern "C" __attribute__((visibility("default"))) const platform::ModuleResourceTable*
QdModuleResources()
{
    return &s_oTable;
}
