// Compile-time UTF-16 texts of a source site: the file path in the Windows form
// that diagnostics print, and the qualified name of the enclosing function.
// Throw sites and execution contexts record both without any work at run time
// beyond sharing the finished text.
#pragma once

#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>

/// A zero-terminated UTF-16 text made at compile time from a narrow literal.
template <std::size_t N>
struct SourceSiteText
{
    char16_t a[N] = {};
};

/// The source file path from its "src" folder on, with backslashes
/// ("src\utilities\registry\registrykey.cpp"); a path without a "src" folder
/// is kept whole, with backslashes.
template <std::size_t N>
consteval SourceSiteText<N> MakeSourceFileText(const char (&szPath)[N])
{
    std::size_t uStart = 0;
    for (std::size_t i = 0; i + 4 < N; ++i)
    {
        const bool fAtComponent = i == 0 || szPath[i - 1] == '/' || szPath[i - 1] == '\\';
        if (fAtComponent && szPath[i] == 's' && szPath[i + 1] == 'r' && szPath[i + 2] == 'c' &&
            (szPath[i + 3] == '/' || szPath[i + 3] == '\\'))
            uStart = i;  // the last "src" folder of the path wins
    }
    SourceSiteText<N> oText;
    std::size_t uOut = 0;
    for (std::size_t i = uStart; i < N && szPath[i] != '\0'; ++i)
        oText.a[uOut++] = szPath[i] == '/' ? u'\\' : static_cast<char16_t>(szPath[i]);
    return oText;
}

/// "Class::Method" (or "Function" for a free function) out of the compiler's
/// pretty function name ("static int Printer::Open(int) [with ...]"): the name
/// in front of the parameter list, without return type and qualifiers. A text
/// that does not have that shape is kept whole.
template <std::size_t N>
consteval SourceSiteText<N> MakeFunctionNameText(const char (&szPretty)[N])
{
    // The parameter list opens at the first '(' outside template brackets,
    // except for the "()" that belongs to the name "operator()".
    std::size_t uOpen = N;
    int iDepth = 0;
    for (std::size_t i = 0; i < N && szPretty[i] != '\0'; ++i)
    {
        const char c = szPretty[i];
        if (c == '<')
            ++iDepth;
        else if (c == '>' && iDepth > 0)
            --iDepth;
        else if (c == '(' && iDepth == 0)
        {
            const bool fCallOperator = i >= 8 && szPretty[i - 8] == 'o' && szPretty[i - 7] == 'p' &&
                                       szPretty[i - 6] == 'e' && szPretty[i - 5] == 'r' &&
                                       szPretty[i - 4] == 'a' && szPretty[i - 3] == 't' &&
                                       szPretty[i - 2] == 'o' && szPretty[i - 1] == 'r' &&
                                       i + 1 < N && szPretty[i + 1] == ')';
            if (!fCallOperator)
            {
                uOpen = i;
                break;
            }
            ++i;  // skip the ')' of "operator()"
        }
    }
    std::size_t uBegin = 0;
    std::size_t uEnd = 0;
    while (uEnd < N && szPretty[uEnd] != '\0')
        ++uEnd;
    if (uOpen < N)
    {
        uEnd = uOpen;
        // The name begins after the last blank outside template brackets.
        int iBack = 0;
        uBegin = uOpen;
        while (uBegin > 0)
        {
            const char c = szPretty[uBegin - 1];
            if (c == '>')
                ++iBack;
            else if (c == '<')
                --iBack;
            else if ((c == ' ' || c == '*' || c == '&') && iBack == 0)
                break;
            --uBegin;
        }
    }
    SourceSiteText<N> oText;
    std::size_t uOut = 0;
    for (std::size_t i = uBegin; i < uEnd; ++i)
        oText.a[uOut++] = static_cast<char16_t>(szPretty[i]);
    return oText;
}

/// Declares `static constexpr` texts of the current file and function under
/// the two given names; for use inside a function body.
// The names are declarators: they cannot be put in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QD_DECLARE_SOURCE_SITE_TEXTS(fileName, functionName)         \
    static constexpr auto fileName = ::MakeSourceFileText(__FILE__); \
    static constexpr auto functionName = ::MakeFunctionNameText(__PRETTY_FUNCTION__)

/// Declares `static const CVString`s of the current file and function under
/// the two given names, for use inside a function body. Contexts and
/// exceptions made at the site share their buffers instead of copying the
/// texts each time.
#define QD_DECLARE_SOURCE_SITE_STRINGS(fileName, functionName)          \
    QD_DECLARE_SOURCE_SITE_TEXTS(fileName##Text_, functionName##Text_); \
    static const CVString fileName(fileName##Text_.a);                  \
    static const CVString functionName(functionName##Text_.a)
// NOLINTEND(bugprone-macro-parentheses)
