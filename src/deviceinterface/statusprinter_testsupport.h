// The printer the device readers' tests and benchmarks share: "Office" of
// the product "STAT" ("Velkor Status 1"), as the print system is seeded and
// where its product tables lie.
#pragma once

namespace deviceinterfacetest
{

/// The print system: the driver and the printer with its product data.
inline constexpr const char* s_pszStatusPrinterSeed = R"([driver "Velkor Test Driver"]
"Driver"="qdrender.dll"
"Data File"="qd.gpd"
"Configuration File"="qdui.dll"
[printer "Office"]
"Driver"="Velkor Test Driver"
"Port"="FILE:"
[printerdata "Office" "PrinterDriverData"]
"vProdUID"="STAT"
"vModelId"="Velkor Status 1"
)";

/// The product's models.map, and the lines every map of it begins with.
inline constexpr const char16_t* s_pszStatusProductMap =
    u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\Velkor\\Product "
    u"Data\\Public\\DCPs\\qdSTATTZ\\V5.0\\STAT\\models.map";
inline constexpr const char* s_pszStatusProductLines = "Model: Velkor Status 1\nFAMPATH: STAT\n";

}  // namespace deviceinterfacetest
