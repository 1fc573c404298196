// The twenty-four generated value tables: each adds the rows of its row file,
// in the file's order, through the adder object it is given.
#include "datamodel/attributes/valuedictionary.h"

// A row's features follow its number and keyword.
#define QD_VALUE_ROW(number, keyword, ...) {number, u"" keyword, {__VA_ARGS__}},

// A row of the file such as QD_VALUE_ROW(5, "Abc", x, y) expands to {5, u"Abc", {x, y}}, and the
// function then passes the rows on one at a time. The number and the keyword are required, while
// the features take as many arguments as the row gives.
void ValueDictionary::AddGeneratedEntries01(ValDictionary& oFiller)
{
    // The table is a compile-time constant with static storage: it is not rebuilt on a second
    // call, and the number, keyword and features of a row all have to be constant expressions.
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows01.def"
    };
    // AddRow receives a reference into the static table, not a temporary, so the row outlives the
    // call.
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries02(ValDictionary& oFiller)
{
    // The array is an ordinary local name, so this table and the one above do not collide even
    // though both are called s_aRows.
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows02.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries03(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows03.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries04(ValDictionary& oFiller)
{
    // The number written in the row is what AddRow gets; it is not derived from the position in
    // the table, so moving a row does not change its number.
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows04.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries05(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows05.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries06(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows06.def"
    };
    // A repeated number or keyword is not detected at this point; both rows are passed on, in the
    // order of the file.
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries07(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows07.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries08(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows08.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries09(ValDictionary& oFiller)
{
    // A row is one macro call with commas between its arguments, so a feature expression that
    // itself contains a comma needs parentheses to stay one feature.
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows09.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries10(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows10.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries11(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows11.def"
    };
    // Calling the function twice passes the same rows twice, because nothing records that the
    // table was already added.
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries12(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows12.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries13(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows13.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries14(ValDictionary& oFiller)
{
    // The keyword must be written as a literal in the row file; a named constant could not be
    // joined with the u"" in front of it.
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows14.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries15(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows15.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries16(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows16.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries17(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows17.def"
    };
    // Rows are added one by one, so an exception in the middle leaves the first part of the table
    // added.
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries18(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows18.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries19(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows19.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries20(ValDictionary& oFiller)
{
    // The length is counted from the included rows, so rows may be added or removed in the .def
    // file alone.
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows20.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries21(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows21.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries22(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows22.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void ValueDictionary::AddGeneratedEntries23(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows23.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

// Another table needs its own row file and a function like this one, placed before the macro is
// undefined, as well as a declaration in the class.
void ValueDictionary::AddGeneratedEntries24(ValDictionary& oFiller)
{
    static constexpr ValueRow s_aRows[] = {
#include "datamodel/vocabulary/valuerows24.def"
    };
    for (const ValueRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

#undef QD_VALUE_ROW
