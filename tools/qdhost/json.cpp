#include "qdhost/json.h"

#include <cmath>
#include <cstdio>

namespace qdhost
{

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
    BeforeValue();
    m_s += '{';
    m_vfHasValue.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject()
{
    m_s += '}';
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
    BeforeValue();
    m_s += sJson;
    return *this;
}

std::string JsonWriter::Quote(std::string_view s)
{
    std::string sOut = "\"";
    for (const char c : s)
    {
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
