// The sixteen generated capability tables: each adds the rows of its row file,
// in the file's order, through the adder object it is given.
#include "datamodel/attributes/capabilitydictionary.h"

// The seven arguments initialise a CapabilityRow by position, so their order here must follow that
// type. The empty u"" joins with name into one UTF-16 literal, which is why name has to be a
// string literal in the row file: "Abc" becomes u"Abc". The closing comma lets rows follow one
// another without separators.
#define QD_CAPABILITY_ROW(name, feature, type, vt, syntax, flag, list) \
    {u"" name, feature, type, vt, syntax, flag, list},

// The row file is expanded through QD_CAPABILITY_ROW into a local array, which is then walked from
// first to last. The functions below work the same way, each on its own row file.
void CapabilityDictionary::AddGeneratedEntries01(CapDictionary& oFiller)
{
    // Being constexpr, the array accepts constant expressions only, and a row that is not one
    // fails to compile. Its length comes from the rows, so adding a row to the .def file needs no
    // count changed here.
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows01.def"
    };
    // The rows have static storage, so the reference given to AddRow still points to a live row
    // after this function returns.
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries02(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows02.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries03(CapDictionary& oFiller)
{
    // The array name is local to its function, which lets the tables share it without a clash.
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows03.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries04(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows04.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries05(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows05.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries06(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows06.def"
    };
    // If AddRow throws, the rows before that one have already been handed over and nothing here
    // takes them back.
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries07(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows07.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries08(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows08.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries09(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows09.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries10(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows10.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries11(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows11.def"
    };
    // Repeated rows are not looked for: two rows with the same name both reach AddRow.
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries12(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows12.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries13(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows13.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries14(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows14.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

void CapabilityDictionary::AddGeneratedEntries15(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows15.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

// The last use of the row macro, which is undefined right after it; a further table has to be
// placed above that point.
void CapabilityDictionary::AddGeneratedEntries16(CapDictionary& oFiller)
{
    static constexpr CapabilityRow s_aRows[] = {
#include "datamodel/vocabulary/capabilityrows16.def"
    };
    for (const CapabilityRow& oRow : s_aRows)
        oFiller.AddRow(oRow);
}

#undef QD_CAPABILITY_ROW
