// FeatureKeyword: a feature of the compiled-in vocabulary named in the source
// by its keyword and held as its number, the keyword looked up when the
// source is compiled.
#pragma once

#include "utilities/utilitiesdll/vocabularyids.h"

namespace featurekeyword
{

struct Row
{
    const char16_t* pszKeyword;
    DataModelIds::tagFeatureEnum eFeature;
};

/// The compiled-in features by keyword, as the build writes them from the
/// vocabulary's rows.
inline constexpr Row kRows[] = {
#define QD_FEATURE_NAME(name, number, keyword) {u"" keyword, DataModelIds::name},
#include "datamodel/vocabulary/featureids.inc"
#undef QD_FEATURE_NAME
};

consteval bool SameKeyword(const char16_t* psz1, const char16_t* psz2)
{
    while (*psz1 != u'\0' && *psz1 == *psz2)
    {
        ++psz1;
        ++psz2;
    }
    return *psz1 == *psz2;
}

/// The number of the compiled-in feature whose unique name is the keyword; a
/// keyword that no compiled-in feature has does not compile.
consteval DataModelIds::tagFeatureEnum CompiledInFeature(const char16_t* pszKeyword)
{
    for (const Row& o : kRows)
        if (SameKeyword(o.pszKeyword, pszKeyword))
            return o.eFeature;
    throw "no compiled-in feature has this keyword";
}

}  // namespace featurekeyword

/// A feature of the compiled-in vocabulary: written as its keyword (a
/// literal, resolved to the number when compiled) or as its number. A
/// compiled-in feature's keyword and number never change (the dictionaries
/// add run-time features under new names only and replace an entry's
/// contents only under the same names), so the number stands for the
/// keyword in every thread.
struct FeatureKeyword
{
    consteval FeatureKeyword(const char16_t* pszKeyword)  // NOLINT(google-explicit-constructor)
        : eFeature(featurekeyword::CompiledInFeature(pszKeyword))
    {
    }
    constexpr FeatureKeyword(DataModelIds::tagFeatureEnum e)  // NOLINT(google-explicit-constructor)
        : eFeature(e)
    {
    }

    DataModelIds::tagFeatureEnum eFeature;
};
