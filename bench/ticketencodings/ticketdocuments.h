// The tickets of the refusal benchmarks: a ticket of N features whose
// internal subset defaults N namespace declarations onto each of them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ticketdocuments
{

inline const std::string kFramework =
    "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";

/// Made once for each N and kept for the program's life.
inline const std::string& NamespaceDefaultsOf(std::int64_t iCount)
{
    static std::map<std::int64_t, std::string> s_map;
    auto [it, fNew] = s_map.try_emplace(iCount);
    if (!fNew)
        return it->second;
    std::string& s = it->second;
    s = "<!DOCTYPE psf:PrintTicket [<!ATTLIST psf:Feature";
    for (std::int64_t i = 0; i < iCount; ++i)
        s += " xmlns:n" + std::to_string(i) + " CDATA #FIXED \"u\"";
    s += ">]><psf:PrintTicket version=\"1\" xmlns:psf=\"" + kFramework + "\">";
    for (std::int64_t i = 0; i < iCount; ++i)
        s += "<psf:Feature name=\"psf:F" + std::to_string(i) + "\"/>";
    s += "</psf:PrintTicket>";
    return s;
}

}  // namespace ticketdocuments
