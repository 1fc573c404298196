// One argument of the printf-style formatter of CVString, captured with its
// type, so that the formatter never reads an argument as a type it is not.
#pragma once

#include "platform/exports.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

/// A formatting argument: an integer (with the width and signedness of the
/// value passed), a floating-point number, a UTF-16 or 8-bit text, a pointer,
/// or a null pointer. Built implicitly from the values passed to
/// `CVString::Format` and its relatives; it only refers to texts, so it lives
/// no longer than the call that formats with it.
class CVStringFormatArg
{
public:
    /// What the argument holds.
    enum class KindEnum : std::uint8_t
    {
        Integer,     ///< any integral or enumeration value, widened to 64 bits
        NarrowChar,  ///< a `char`: an 8-bit (ANSI) character, also usable as an integer
        Double,      ///< a floating-point value
        WideText,    ///< UTF-16 text, terminated or with a length
        NarrowText,  ///< 8-bit (ANSI) text, terminated or with a length
        Pointer,     ///< any other pointer
        Null,        ///< `nullptr`: a null text for %s, 0 for %p
    };

    /// Length of a terminated text.
    static constexpr std::size_t s_nTerminated = static_cast<std::size_t>(-1);

    template <typename T>
    CVStringFormatArg(const T& oValue)  // NOLINT(google-explicit-constructor)
    {
        using D = std::remove_cvref_t<T>;
        static_assert(
            !std::is_same_v<std::remove_cv_t<std::remove_pointer_t<std::decay_t<D>>>, wchar_t>,
            "wchar_t is 32 bits here; pass UTF-16 text (char16_t) instead");
        if constexpr (std::is_same_v<D, std::nullptr_t>)
        {
            m_eKind = KindEnum::Null;
        }
        else if constexpr (std::is_same_v<D, char>)
        {
            m_eKind = KindEnum::NarrowChar;
            // Sign-extended, as a variable argument list promotes a char;
            // the character conversions take the low byte again.
            m_iValue = static_cast<std::int64_t>(oValue);  // NOLINT(bugprone-signed-char-misuse)
        }
        else if constexpr (std::is_same_v<D, bool>)
        {
            m_eKind = KindEnum::Integer;
            m_iValue = oValue ? 1 : 0;
        }
        else if constexpr (std::is_enum_v<D>)
        {
            m_eKind = KindEnum::Integer;
            m_iValue = static_cast<std::int64_t>(static_cast<std::underlying_type_t<D>>(oValue));
        }
        else if constexpr (std::is_integral_v<D>)
        {
            m_eKind = KindEnum::Integer;
            // Signed values are sign-extended, unsigned ones zero-extended, so a
            // 64-bit conversion of a narrower argument shows the value passed.
            m_iValue = static_cast<std::int64_t>(oValue);
        }
        else if constexpr (std::is_floating_point_v<D>)
        {
            m_eKind = KindEnum::Double;
            m_dValue = static_cast<double>(oValue);
        }
        else if constexpr (std::is_convertible_v<const T&, const char16_t*>)
        {
            SetWide(static_cast<const char16_t*>(oValue), s_nTerminated);
        }
        else if constexpr (std::is_convertible_v<const T&, const char*>)
        {
            SetNarrow(static_cast<const char*>(oValue), s_nTerminated);
        }
        else if constexpr (std::is_convertible_v<const T&, std::u16string_view>)
        {
            const std::u16string_view sView(oValue);
            SetWide(sView.data(), sView.size());
        }
        else if constexpr (std::is_convertible_v<const T&, std::string_view>)
        {
            const std::string_view sView(oValue);
            SetNarrow(sView.data(), sView.size());
        }
        else if constexpr (std::is_pointer_v<D>)
        {
            m_eKind = KindEnum::Pointer;
            m_iValue = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(oValue));
        }
        else
        {
            static_assert(std::is_pointer_v<D>, "this type cannot be formatted");
        }
    }

    KindEnum GetKind() const { return m_eKind; }
    std::int64_t GetInteger() const { return m_iValue; }
    double GetDouble() const { return m_dValue; }
    const char16_t* GetWideText() const { return m_pWide; }
    const char* GetNarrowText() const { return m_pNarrow; }
    /// The text's length, or `s_nTerminated` for a terminated text.
    std::size_t GetTextLength() const { return m_nLength; }

private:
    void SetWide(const char16_t* p, std::size_t n)
    {
        m_eKind = p == nullptr ? KindEnum::Null : KindEnum::WideText;
        m_pWide = p;
        m_nLength = n;
    }
    void SetNarrow(const char* p, std::size_t n)
    {
        m_eKind = p == nullptr ? KindEnum::Null : KindEnum::NarrowText;
        m_pNarrow = p;
        m_nLength = n;
    }

    KindEnum m_eKind = KindEnum::Null;
    union
    {
        std::int64_t m_iValue = 0;
        double m_dValue;
        const char16_t* m_pWide;
        const char* m_pNarrow;
    };
    std::size_t m_nLength = 0;
};

/// The arguments of one formatting call, in order. Stands where a C variable
/// argument list stands in the formatting functions' signatures.
using CVStringFormatArgs = std::span<const CVStringFormatArg>;
