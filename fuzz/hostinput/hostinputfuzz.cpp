// Fuzz target of the host's checks of a user's files: the input is a file
// named on the command line. Whatever it holds, the DEVMODE check says why it
// is no DEVMODE or that it is one only when it holds the fields that give the
// record's sizes; the XML check answers nothing or a line and a reason (or
// the root element found); and the JSON text of the bytes is one JSON string
// of UTF-8 alone.
#include "qdhost/inputfile.h"
#include "qdhost/json.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

/// Whether `s` is well-formed UTF-8 (no overlong forms, no surrogates,
/// nothing beyond U+10FFFF).
bool IsUtf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();)
    {
        const auto b0 = static_cast<unsigned char>(s[i]);
        std::size_t n = b0 < 0x80                  ? 1
                        : b0 >= 0xC2 && b0 <= 0xDF ? 2
                        : b0 >= 0xE0 && b0 <= 0xEF ? 3
                        : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                                   : 0;
        if (n == 0 || i + n > s.size())
            return false;
        std::uint32_t u = n == 1 ? b0 : b0 & (0xFF >> (n + 1));
        for (std::size_t k = 1; k < n; ++k)
        {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            u = (u << 6) | (b & 0x3F);
        }
        if ((n == 2 && u < 0x80) || (n == 3 && u < 0x800) || (n == 4 && u < 0x10000) ||
            u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pb, std::size_t cb)
{
    const std::vector<BYTE> vb(pb, pb + cb);
    const std::string sProblem = qdhost::DevmodeProblem(vb);
    if (sProblem.empty() && cb < 72)
        std::abort();

    const std::string sText(reinterpret_cast<const char*>(pb), cb);
    for (const char* pszRoot : {static_cast<const char*>(nullptr), "inter-attribute-relationships"})
    {
        const std::string sXml = qdhost::XmlDocumentProblem(sText, pszRoot);
        if (!sXml.empty() && sXml.rfind("line ", 0) != 0 &&
            sXml.rfind("its root element", 0) != 0 && sXml.rfind("it is too large", 0) != 0)
            std::abort();
    }

    const std::string sJson = qdhost::JsonWriter::Quote(sText);
    if (sJson.size() < 2 || sJson.front() != '"' || sJson.back() != '"' || !IsUtf8(sJson))
        std::abort();
    return 0;
}
