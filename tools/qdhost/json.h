// A small writer of JSON documents for the host's --json output: objects,
// arrays, strings, numbers, Booleans and null, with the commas and the
// escapes of the format. Text is taken as UTF-8 and written as it is, apart
// from the quotes, the backslash and the control characters, which are
// escaped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qdhost
{

/// Builds one JSON document in memory. Keys are given before each member of
/// an object; the caller closes what it opens (`Text` does not check).
class JsonWriter final
{
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    /// The next member's name; only inside an object.
    JsonWriter& Key(std::string_view sKey);
    JsonWriter& String(std::string_view s);
    JsonWriter& Number(long long ll);
    JsonWriter& Number(double d);
    JsonWriter& Boolean(bool f);
    JsonWriter& Null();
    /// A document written elsewhere, taken as one value.
    JsonWriter& Raw(std::string_view sJson);

    /// Shorthands of a member: the key, then the value.
    JsonWriter& Member(std::string_view sKey, std::string_view s) { return Key(sKey).String(s); }
    JsonWriter& Member(std::string_view sKey, const char* psz) { return Key(sKey).String(psz); }
    JsonWriter& Member(std::string_view sKey, long long ll) { return Key(sKey).Number(ll); }
    JsonWriter& Member(std::string_view sKey, int i)
    {
        return Key(sKey).Number(static_cast<long long>(i));
    }
    JsonWriter& Member(std::string_view sKey, bool f) { return Key(sKey).Boolean(f); }

    const std::string& Text() const { return m_s; }

    /// `s` as a JSON string, quotes included.
    static std::string Quote(std::string_view s);

private:
    void BeforeValue();

    std::string m_s;
    /// For each open object or array: whether it holds a value yet.
    std::vector<bool> m_vfHasValue;
    bool m_fAfterKey = false;
};

}  // namespace qdhost
