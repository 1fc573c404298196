/*
 * Builds a JSON document as one string, with commas and escapes put in by the writer. Each method
 * that adds a value first calls BeforeValue, which decides about the comma from two pieces of
 * shared state: a stack with one flag for each open object or array, and a flag that a key has
 * just been written. The order of calls is the caller's duty: a key before each value in an
 * object, and an end for each begin.
 */
#include "qdhost/json.h"

#include <cmath>
#include <cstdio>

namespace qdhost
{

// For {"a":1,"b":2} the key "a" finds the flag false, writes no comma and sets it; the value 1
// follows a key and returns early; the key "b" finds the flag true and writes the comma.
void JsonWriter::BeforeValue()
{
    if (m_fAfterKey)
    {
        m_fAfterKey = false;
        return;
    }
    if (!m_vfHasValue.empty())
    {
        if (m_vfHasValue.back())
            m_s += ',';
        m_vfHasValue.back() = true;
    }
}

JsonWriter& JsonWriter::BeginObject()
{
    // Must come before the push: the comma belongs to the enclosing container, whose flag is the
    // top one only until then.
    BeforeValue();
    m_s += '{';
    m_vfHasValue.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject()
{
    m_s += '}';
    // Uncovers the enclosing container's flag, already set when this object began, so the next
    // member there gets its comma.
    if (!m_vfHasValue.empty())
        m_vfHasValue.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray()
{
    BeforeValue();
    m_s += '[';
    m_vfHasValue.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray()
{
    m_s += ']';
    if (!m_vfHasValue.empty())
        m_vfHasValue.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view sKey)
{
    BeforeValue();
    m_s += Quote(sKey);
    m_s += ':';
    // Makes the next value skip the comma test, since a comma may not stand between a key and its
    // value.
    m_fAfterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view s)
{
    BeforeValue();
    m_s += Quote(s);
    return *this;
}

JsonWriter& JsonWriter::Number(long long ll)
{
    BeforeValue();
    m_s += std::to_string(ll);
    return *this;
}

JsonWriter& JsonWriter::Number(double d)
{
    BeforeValue();
    // JSON has no infinities and no NaN: those are written as null.
    if (!std::isfinite(d))
    {
        m_s += "null";
        return *this;
    }
    char ach[32];
    // 17 significant digits bring back the same double when read; 0.1 is written as
    // 0.10000000000000001. The longest results, about 24 characters, fit the buffer.
    std::snprintf(ach, sizeof ach, "%.17g", d);
    m_s += ach;
    return *this;
}

JsonWriter& JsonWriter::Boolean(bool f)
{
    BeforeValue();
    m_s += f ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null()
{
    BeforeValue();
    m_s += "null";
    return *this;
}

JsonWriter& JsonWriter::Raw(std::string_view sJson)
{
    // The text goes in unchecked and unescaped, so it must be exactly one complete JSON value.
    BeforeValue();
    m_s += sJson;
    return *this;
}

namespace
{

/// The length of the well-formed UTF-8 sequence at `s[i]`: 1 to 4, or 0
/// for a byte that begins none (a stray continuation byte, an overlong
/// form, a surrogate, a code point beyond U+10FFFF, a sequence cut short).
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char b0 = b(0);
    if (b0 < 0x80)
        return 1;
    std::size_t n = 0;
    unsigned char bLow = 0x80;
    unsigned char bHigh = 0xBF;
    // The second byte's range depends on the first: 0xA0 after E0 and 0x90 after F0 shut out
    // overlong forms, 0x9F after ED surrogates, and 0x8F after F4 what lies beyond U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        n = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
    {
        n = 3;
        bLow = b0 == 0xE0 ? 0xA0 : 0x80;
        bHigh = b0 == 0xED ? 0x9F : 0xBF;
    }
    else if (b0 >= 0xF0 && b0 <= 0xF4)
    {
        n = 4;
        bLow = b0 == 0xF0 ? 0x90 : 0x80;
        bHigh = b0 == 0xF4 ? 0x8F : 0xBF;
    }
    else
        return 0;
    // The length is tested first, so that b(1) is not read past the end of the view.
    if (i + n > s.size() || b(1) < bLow || b(1) > bHigh)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(k) < 0x80 || b(k) > 0xBF)
            return 0;
    return n;
}

}  // namespace

std::string JsonWriter::Quote(std::string_view s)
{
    std::string sOut = "\"";
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        const char c = s[i];
        // A document is UTF-8 whatever the text holds: a byte that is no
        // part of a well-formed sequence is written as U+FFFD.
        if (const std::size_t n = Utf8SequenceAt(s, i); n != 1)
        {
            // One replacement for each bad byte: E2 82 at the end of the text, a sequence cut
            // short, gives two.
            if (n == 0)
                sOut += "\\ufffd";
            else
            {
                sOut.append(s.substr(i, n));
                // The loop's own step adds the last one.
                i += n - 1;
            }
            continue;
        }
        switch (c)
        {
            case '"':
                sOut += "\\\"";
                break;
            case '\\':
                sOut += "\\\\";
                break;
            case '\n':
                sOut += "\\n";
                break;
            case '\r':
                sOut += "\\r";
                break;
            case '\t':
                sOut += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                {
                    char ach[8];
                    std::snprintf(ach, sizeof ach, "\\u%04x", static_cast<unsigned>(c));
                    sOut += ach;
                }
                else
                    sOut += c;
        }
    }
    return sOut + "\"";
}

}  // namespace qdhost
