// The fifteen generated feature tables: each adds the rows of its row file, in
// the file's order, through the adder object it is given.
#include "datamodel/attributes/featuredictionary.h"

// A row's features with the same values follow its sixteen policies; an empty
// tail gives an empty list.
#define QD_FEATURE_ROW(name, feature, list, vt, syn, mode, p1, p2, p3, p4, p5, p6, p7, p8, p9, \
                       p10, p11, p12, p13, p14, p15, p16, ...)                                 \
    {u"" name,                                                                                 \
     feature,                                                                                  \
     list,                                                                                     \
     vt,                                                                                       \
     syn,                                                                                      \
     mode,                                                                                     \
     {p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14, p15, p16},                  \
     {__VA_ARGS__}},

// The row macro has 22 named parameters, six fields and sixteen policies, and what follows goes
// into the braced tail: a row of 24 arguments gives a tail of two features, the 23rd and the 24th.
// If a policy is left out, the first feature of the tail slides into p16, so a row must spell out
// all sixteen.
void FeatureDictionary::AddGeneratedEntries01(FeatDictionary& oFiller)
{
    // The include stands inside the initialiser, so the row file can hold only macro rows and
    // comments, not declarations. The array is built at compile time and sized by its rows.
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows01.def"
    };
    // The loop binds each row by reference and so copies none of these wide records itself.
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void FeatureDictionary::AddGeneratedEntries02(FeatDictionary& oFiller)
{
    // The list field is a single macro argument. The preprocessor does not treat braces as
    // grouping, so a comma inside it would move the later arguments by one place unless it stands
    // in parentheses.
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows02.def"
    };
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void FeatureDictionary::AddGeneratedEntries03(FeatDictionary& oFiller)
{
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows03.def"
    };
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void FeatureDictionary::AddGeneratedEntries04(FeatDictionary& oFiller)
{
    // The name has to be a string literal, since the macro joins it with an empty u"" literal to
    // make it UTF-16.
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows04.def"
    };
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void FeatureDictionary::AddGeneratedEntries05(FeatDictionary& oFiller)
{
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows05.def"
    };
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void FeatureDictionary::AddGeneratedEntries06(FeatDictionary& oFiller)
{
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows06.def"
    };
    // A row goes to AddRow as it stands, with its policies and its tail of features together;
    // nothing is filtered or merged on the way.
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void FeatureDictionary::AddGeneratedEntries07(FeatDictionary& oFiller)
{
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows07.def"
    };
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void FeatureDictionary::AddGeneratedEntries08(FeatDictionary& oFiller)
{
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows08.def"
    };
    // The order inside a table is fixed by its row file, while the order between tables is that of
    // the calls to these functions.
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void FeatureDictionary::AddGeneratedEntries09(FeatDictionary& oFiller)
{
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows09.def"
    };
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void FeatureDictionary::AddGeneratedEntries10(FeatDictionary& oFiller)
{
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows10.def"
    };
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

// No table reads another, so this function can be called without the ones before it having run.
void FeatureDictionary::AddGeneratedEntries11(FeatDictionary& oFiller)
{
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows11.def"
    };
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void FeatureDictionary::AddGeneratedEntries12(FeatDictionary& oFiller)
{
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows12.def"
    };
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void FeatureDictionary::AddGeneratedEntries13(FeatDictionary& oFiller)
{
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows13.def"
    };
    // An exception from AddRow leaves the loop at once, with the earlier rows of this table
    // already added.
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void FeatureDictionary::AddGeneratedEntries14(FeatDictionary& oFiller)
{
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows14.def"
    };
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

// Must stay above the #undef, since the row file needs the macro defined at the place where it is
// included.
void FeatureDictionary::AddGeneratedEntries15(FeatDictionary& oFiller)
{
    static constexpr FeatureRow s_aRows[] = {
#include "datamodel/vocabulary/featurerows15.def"
    };
    for (const FeatureRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

#undef QD_FEATURE_ROW
