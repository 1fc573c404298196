#include "platform/com/unknown.h"
#include "platform/core/text.h"
#include "qdhost/qdhost.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdio>
#include <string>

namespace qdhost
{

std::string Text(const CVString& s)
{
    return platform::Utf16ToUtf8(s.GetView());
}

std::string Hex(HRESULT hr)
{
    char ach[16];
    std::snprintf(ach, sizeof ach, "0x%08X", static_cast<unsigned>(hr));
    return ach;
}

std::string HResultText(HRESULT hr)
{
    const std::string sName = platform::GetHResultName(hr);
    return sName.empty() ? Hex(hr) : Hex(hr) + " " + sName;
}

std::string JsonString(const std::string& s)
{
    std::string sOut = "\"";
    for (const char c : s)
    {
        if (c == '"' || c == '\\')
        {
            sOut += '\\';
            sOut += c;
        }
        else if (static_cast<unsigned char>(c) < 0x20)
        {
            char ach[8];
            std::snprintf(ach, sizeof ach, "\\u%04x", static_cast<unsigned>(c));
            sOut += ach;
        }
        else
            sOut += c;
    }
    return sOut + "\"";
}

}  // namespace qdhost
