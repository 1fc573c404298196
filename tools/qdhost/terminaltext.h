// What a device says, made safe to print on a terminal: every control
// character (C0, DEL, C1), every character that turns the direction of the
// text, the line and paragraph separators and every half of a surrogate pair
// without its other half is shown escaped ("\x1b", "\x85", "\u202e"), and a
// backslash as "\\", so that a device can neither move the cursor, ring the
// bell, forge a line of output nor pass an escape off as its own text.
#pragma once

#include "platform/core/text.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace qdhost
{

/// True for a character that is shown escaped.
inline bool IsEscapedOnTerminal(char32_t ch)
{
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch == 0x061C || ch == 0x200E ||
           ch == 0x200F || ch == 0x2028 || ch == 0x2029 || (ch >= 0x202A && ch <= 0x202E) ||
           (ch >= 0x2066 && ch <= 0x2069) || (ch >= 0xD800 && ch <= 0xDFFF);
}

/// UTF-8 of UTF-16 text with the characters above escaped; with
/// `fEscapeBackslash` false a backslash stays as it is, for a whole line of
/// the host's own in which only the values it echoes could hold controls (a
/// Windows path keeps its form).
inline std::string TerminalText(std::u16string_view s, bool fEscapeBackslash = true)
{
    std::string sOut;
    sOut.reserve(s.size());
    const auto Append = [&sOut](char32_t ch)
    {
        if (ch < 0x80)
            sOut.push_back(static_cast<char>(ch));
        else if (ch < 0x800)
        {
            sOut.push_back(static_cast<char>(0xC0 | (ch >> 6)));
            sOut.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        }
        else if (ch < 0x10000)
        {
            sOut.push_back(static_cast<char>(0xE0 | (ch >> 12)));
            sOut.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
            sOut.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        }
        else
        {
            sOut.push_back(static_cast<char>(0xF0 | (ch >> 18)));
            sOut.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
            sOut.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
            sOut.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
        }
    };
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        char32_t ch = s[i];
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF)
        {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        if (ch == u'\\' && fEscapeBackslash)
            sOut += "\\\\";
        else if (IsEscapedOnTerminal(ch))
        {
            char ach[8];
            std::snprintf(ach, sizeof ach, ch <= 0xFF ? "\\x%02x" : "\\u%04x",
                          static_cast<unsigned>(ch));
            sOut += ach;
        }
        else
            Append(ch);
    }
    return sOut;
}

inline std::string TerminalText(const CVString& s)
{
    return TerminalText(s.GetView());
}

/// A line of UTF-8 text that echoes values a user, an application or a
/// stored DEVMODE gave: its controls escaped, its backslashes kept.
inline std::string TerminalLine(std::string_view sUtf8)
{
    return TerminalText(platform::Utf8ToUtf16(sUtf8), false);
}

}  // namespace qdhost
