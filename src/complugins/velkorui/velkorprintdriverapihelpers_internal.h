// The keyword tables of the settings API, shared by the helper operations
// and the support queries.
#pragma once

#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <exception>
#include <new>
#include <span>

class FeatureIdWithContext;
class FeatureServices;

namespace settingsapi
{

/// Runs an operation's body, turning every exception into 0x80580004 after
/// reporting it under the operation's name.
template <typename Body>
HRESULT Guarded(const char16_t* pszFunction, int iLine, Body&& fnBody,
                void (*fnReport)(const std::exception*, const char16_t*, int) noexcept) noexcept
{
    try
    {
        return fnBody();
    }
    catch (const std::bad_alloc& e)
    {
        fnReport(&e, pszFunction, iLine);
    }
    catch (const std::exception& e)
    {
        fnReport(&e, pszFunction, iLine);
    }
    catch (...)
    {
        fnReport(nullptr, pszFunction, iLine);
    }
    return SettingsApiResult::kException;
}

#define QD_GUARDED(name, ...)                                             \
    settingsapi::Guarded(u##name, __LINE__, [&]() -> HRESULT __VA_ARGS__, \
                         &VelkorPrintDriverApiHandler::Report)

/// What a helper or alias keyword stands for.
enum class HelperKind
{
    Unknown,
    Feature,    ///< the feature path of the row
    NoneRule,   ///< the path; unspecified reads as "none", "none" unspecifies
    WriteOnly,  ///< the path, never read back
    BwSync,     ///< the printer's or the job's black-and-white setting
    Stapling,
    OutputColor,
    AccountingSystem,
    SecurePrintOverride,
    NUp,
    Banner,
};

struct KeywordRow
{
    const char16_t* pszKeyword;
    HelperKind eKind;
    const char16_t* pszPath;
};

struct InstallableAliasRow
{
    const char16_t* pszAlias;
    const char16_t* pszActual;
};

struct WordRow
{
    const char16_t* pszWord;
    int iValue;
};

struct NUpRow
{
    const char16_t* pszWord;
    int iLayout;
    int iOutlines;
};

std::span<const KeywordRow> KeywordRows();
std::span<const InstallableAliasRow> InstallableAliases();
std::span<const WordRow> AccountingWords();
std::span<const NUpRow> NUpWords();
std::span<const int> StapleFeatures();
/// The reported keywords, the installable-option aliases last.
std::span<const char16_t* const> ReportedKeywords();

/// The actual installable option an alias stands for; null for none.
const char16_t* FindActualInstallableOption(const CVString& sAlias);
/// A keyword or keyword path as a feature path; false for an unknown one.
bool PathOf(const CVString& sKeyword, FeatureIdWithContext& roPath);
FeatureIdWithContext FeaturePath(int iFeature);
/// The stapling word of a value; null for a value with none.
const char16_t* StapleWordOf(int iValue, bool fPendrix);
const char16_t* ColorWordOf(int iValue);
/// 673 when supported, else 115 when supported, else 0.
int OutputColorFeature(FeatureServices& rServices);

}  // namespace settingsapi

struct VelkorPrintDriverApiHandler::HelperKeyword
{
    settingsapi::HelperKind eKind = settingsapi::HelperKind::Unknown;
    CVString sPath;  ///< the feature path of the kinds that stand for one feature
};
