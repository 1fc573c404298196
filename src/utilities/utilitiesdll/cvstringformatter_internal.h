// The printf-style formatting engine behind CVString::FormatV and the
// formatting functions of VelkorUtilities.
#pragma once

#include "utilities/utilitiesdll/cvstringformatarg.h"

#include <cstddef>
#include <memory>

/// Output of one formatting call: UTF-16 units in an inline area, moving to the
/// heap only for long output.
class CVStringFormatBuffer final
{
public:
    CVStringFormatBuffer() = default;
    CVStringFormatBuffer(const CVStringFormatBuffer&) = delete;
    CVStringFormatBuffer& operator=(const CVStringFormatBuffer&) = delete;

    void Append(char16_t ch)
    {
        if (m_nSize == m_nCapacity)
            Grow(1);
        m_pchData[m_nSize++] = ch;
    }
    void Append(const char16_t* pch, std::size_t n);
    void AppendFill(char16_t ch, std::size_t n);

    const char16_t* GetData() const { return m_pchData; }
    std::size_t GetSize() const { return m_nSize; }

private:
    void Grow(std::size_t nMore);

    static constexpr std::size_t s_nInline = 512;
    char16_t m_aInline[s_nInline];
    std::unique_ptr<char16_t[]> m_pHeap;
    char16_t* m_pchData = m_aInline;
    std::size_t m_nSize = 0;
    std::size_t m_nCapacity = s_nInline;
};

/// Formats `pszFormat` with `oArgs` and appends the output to `oOut`. A null
/// format gives no output. Never throws except `std::bad_alloc`.
void FormatWithArgs(CVStringFormatBuffer& oOut, const char16_t* pszFormat,
                    CVStringFormatArgs oArgs);
