// The host's words for codes, its checked numbers and its JSON strings.
#include "qdhost/hostresult.h"

#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/json.h"
#include "qdhost/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

namespace qdhost
{
namespace
{

// Each result code of the settings API, by its value as the driver answers
// it, with the name and the exit class the host gives it.
TEST(HostResultTest, EverySettingsApiCodeHasItsNameMeaningAndClass)
{
    // The code is held unsigned because a value such as 0x80580003 does not fit the signed 32-bit
    // HRESULT; the loop casts it.
    struct Case
    {
        std::uint32_t u;
        const char* pszName;
        int iExit;
    };
    // The values are literals and not the SettingsApiResult constants, so a constant that changes
    // its value fails here: the literal would no longer find its row.
    constexpr Case kaoCases[] = {
        {0x80580003, "UnknownCaller", kExitInternal},
        {0x80580004, "Exception", kExitInternal},
        {0x80580005, "NoSession", kExitInternal},
        {0x80580006, "ReadOnly", kExitRefused},
        {0x80580007, "NoDataModel", kExitInternal},
        {0x80580008, "UnknownKeyword", kExitNotFound},
        {0x80580009, "NotSupported", kExitRefused},
        {0x8058000A, "UnknownValue", kExitRefused},
        {0x8058000B, "ValueNotSupported", kExitRefused},
        {0x8058000C, "OutOfRange", kExitRefused},
        {0x8058000D, "CustomColorOutput", kExitRefused},
        {0x8058000E, "TypeMismatch", kExitRefused},
        {0x80580010, "Protected", kExitRefused},
        {0x80580011, "RefusedDriver", kExitRefused},
        {0x80580012, "BadIdentifier", kExitNotFound},
        {0x80580013, "UnknownModel", kExitNotFound},
        {0x80580016, "NotPrinterProperties", kExitRefused},
        {0x80580018, "UnknownController", kExitNotFound},
        {0x80580019, "ChangedMeanwhile", kExitRefused},
    };
    for (const Case& o : kaoCases)
    {
        const auto hr = static_cast<HRESULT>(o.u);
        // Adds the name to a failure's output, which otherwise would not show which row of the
        // loop it came from.
        SCOPED_TRACE(o.pszName);
        const CodeWords oWords = DescribeHResult(hr);
        EXPECT_EQ(oWords.sName, o.pszName);
        EXPECT_FALSE(oWords.sMeaning.empty());
        EXPECT_EQ(ExitClassOfHResult(hr), o.iExit);
        char achHex[16];
        std::snprintf(achHex, sizeof achHex, "0x%08X", o.u);
        // The meaning is taken from DescribeHResult, so this checks how hex, name and meaning are
        // joined, not the wording of the meaning.
        EXPECT_EQ(HResultWords(hr),
                  std::string(achHex) + " " + o.pszName + " (" + oWords.sMeaning + ")");
    }
    // Pins one line in full, meaning included, which the loop leaves open. Rewording the
    // OutOfRange row has to be followed here.
    EXPECT_EQ(HResultWords(SettingsApiResult::kOutOfRange),
              "0x8058000C OutOfRange (an integer lies outside the feature's range)");
}

// The answers of the print system's ticket services, the print-ticket
// provider and the object model, by their values.
TEST(HostResultTest, EveryPrintTicketAndObjectModelCodeHasItsNameAndClass)
{
    struct Case
    {
        std::uint32_t u;
        const char* pszName;
        int iExit;
    };
    // The first two are success codes that have a meaning, unlike S_OK. The last two have no row
    // in the HRESULT table and are found by unwrapping: 0x0490 is 1168 and 0x001D is 29, and both
    // name and class then come from the Win32 table.
    constexpr Case kaoCases[] = {
        {0x00040001, "S_PT_NO_CONFLICT", kExitDone},
        {0x00040002, "S_PT_CONFLICT_RESOLVED", kExitDone},
        {0x80040003, "E_PRINTTICKET_FORMAT", kExitBadInput},
        {0x80010106, "RPC_E_CHANGED_MODE", kExitInternal},
        {0x800401F0, "CO_E_NOTINITIALIZED", kExitInternal},
        {0x80040110, "CLASS_E_NOAGGREGATION", kExitInternal},
        {0x80040111, "CLASS_E_CLASSNOTAVAILABLE", kExitInternal},
        {0x8000000A, "E_PENDING", kExitInternal},
        {0x80070490, "HRESULT_FROM_WIN32(ERROR_NOT_FOUND)", kExitNotFound},
        {0x8007001D, "HRESULT_FROM_WIN32(ERROR_WRITE_FAULT)", kExitInternal},
    };
    for (const Case& o : kaoCases)
    {
        const auto hr = static_cast<HRESULT>(o.u);
        SCOPED_TRACE(o.pszName);
        const CodeWords oWords = DescribeHResult(hr);
        EXPECT_EQ(oWords.sName, o.pszName);
        EXPECT_FALSE(oWords.sMeaning.empty());
        EXPECT_EQ(ExitClassOfHResult(hr), o.iExit);
    }
}

// Each Win32 error that a print-system, registry or loader call of the host
// can answer, and the same error wrapped in an HRESULT.
TEST(HostResultTest, EveryWin32ErrorOfThePrintSystemHasItsNameMeaningAndClass)
{
    using namespace platform;
    struct Case
    {
        DWORD dw;
        const char* pszName;
        int iExit;
    };
    // A row whose meaning is empty, such as ERROR_SUCCESS, cannot be listed here, because the loop
    // requires a meaning and expects it in parentheses.
    const Case kaoCases[] = {
        {2, "ERROR_FILE_NOT_FOUND", kExitNotFound},
        {29, "ERROR_WRITE_FAULT", kExitInternal},
        {1168, "ERROR_NOT_FOUND", kExitNotFound},
        {5, "ERROR_ACCESS_DENIED", kExitRefused},
        {6, "ERROR_INVALID_HANDLE", kExitInternal},
        {8, "ERROR_NOT_ENOUGH_MEMORY", kExitInternal},
        {13, "ERROR_INVALID_DATA", kExitBadInput},
        {30, "ERROR_READ_FAULT", kExitBadInput},
        {50, "ERROR_NOT_SUPPORTED", kExitRefused},
        {53, "ERROR_BAD_NETPATH", kExitNotFound},
        {80, "ERROR_FILE_EXISTS", kExitRefused},
        {87, "ERROR_INVALID_PARAMETER", kExitRefused},
        {122, "ERROR_INSUFFICIENT_BUFFER", kExitInternal},
        {123, "ERROR_INVALID_NAME", kExitRefused},
        {124, "ERROR_INVALID_LEVEL", kExitRefused},
        {126, "ERROR_MOD_NOT_FOUND", kExitInternal},
        {127, "ERROR_PROC_NOT_FOUND", kExitInternal},
        {183, "ERROR_ALREADY_EXISTS", kExitRefused},
        {193, "ERROR_BAD_EXE_FORMAT", kExitInternal},
        {234, "ERROR_MORE_DATA", kExitInternal},
        {997, "ERROR_IO_PENDING", kExitInternal},
        {1004, "ERROR_INVALID_FLAGS", kExitRefused},
        {1796, "ERROR_UNKNOWN_PORT", kExitNotFound},
        {1797, "ERROR_UNKNOWN_PRINTER_DRIVER", kExitNotFound},
        {1798, "ERROR_UNKNOWN_PRINTPROCESSOR", kExitNotFound},
        {1801, "ERROR_INVALID_PRINTER_NAME", kExitNotFound},
        {1802, "ERROR_PRINTER_ALREADY_EXISTS", kExitRefused},
        {1803, "ERROR_INVALID_PRINTER_COMMAND", kExitRefused},
        {1804, "ERROR_INVALID_DATATYPE", kExitRefused},
        {1805, "ERROR_INVALID_ENVIRONMENT", kExitRefused},
        {1813, "ERROR_RESOURCE_TYPE_NOT_FOUND", kExitNotFound},
        {1902, "ERROR_INVALID_FORM_NAME", kExitNotFound},
        {1906, "ERROR_INVALID_PRINTER_STATE", kExitRefused},
        {3001, "ERROR_PRINTER_DRIVER_IN_USE", kExitRefused},
        {0xE000020B, "ERROR_NO_SUCH_DEVINST", kExitNotFound},
    };
    for (const Case& o : kaoCases)
    {
        SCOPED_TRACE(o.pszName);
        const CodeWords oWords = DescribeWin32(o.dw);
        EXPECT_EQ(oWords.sName, o.pszName);
        EXPECT_FALSE(oWords.sMeaning.empty());
        EXPECT_EQ(ExitClassOfWin32(o.dw), o.iExit);
        // The number is expected in unsigned decimal, so 0xE000020B reads 3758096907.
        EXPECT_EQ(Win32Words(o.dw),
                  std::to_string(o.dw) + " " + o.pszName + " (" + oWords.sMeaning + ")");
        // A wrapped error has room for 16 bits only. 0xE000020B is wider and could not be
        // recovered from an HRESULT, so its wrapped form is not checked.
        if (o.dw <= 0xFFFF)
        {
            // Wrapping puts 0x8007 in the upper half: 1797 is 0x0705 and becomes 0x80070705, which
            // DescribeHResult has to take apart again.
            const HRESULT hr = HRESULT_FROM_WIN32(o.dw);
            // Two of them are COM codes of their own name.
            const std::string sHResultName =
                o.dw == 5    ? "E_ACCESSDENIED"
                : o.dw == 87 ? "E_INVALIDARG"
                             : std::string("HRESULT_FROM_WIN32(") + o.pszName + ")";
            EXPECT_EQ(DescribeHResult(hr).sName, sHResultName);
            // For 5 and 87 the class comes from the HRESULT table's own rows, so the two tables
            // have to agree on it; both say refused.
            EXPECT_EQ(ExitClassOfHResult(hr), o.iExit);
        }
    }
    EXPECT_EQ(Win32Words(ERROR_UNKNOWN_PRINTER_DRIVER),
              "1797 ERROR_UNKNOWN_PRINTER_DRIVER (the printer driver is not installed)");
}

// Covers the ends of the lookup: a code that is in no table and wraps no Win32 error, a Win32
// number without a row, and a code with a name but no meaning.
TEST(HostResultTest, CodesWithoutANameSaySo)
{
    EXPECT_EQ(HResultWords(static_cast<HRESULT>(0x80990001)), "0x80990001 (no name known)");
    EXPECT_EQ(Win32Words(4242), "4242 (no name known)");
    // The empty meaning must leave neither parentheses nor a trailing space.
    EXPECT_EQ(HResultWords(S_OK), "0x00000000 S_OK");
    // An unlisted code with the failure bit set falls through to the sign check and must not end
    // as done.
    EXPECT_EQ(ExitClassOfHResult(static_cast<HRESULT>(0x80990001)), kExitInternal);
}

// A class added to the exit codes has to be added to this list as well, or its name goes
// unchecked.
TEST(HostResultTest, EachExitClassHasItsOwnName)
{
    std::set<std::string> oNames;
    // The set refuses a text it already holds, so the second of two classes with the same name
    // fails; the status is printed to show which one.
    for (const int iExit : {kExitDone, kExitInternal, kExitUsage, kExitNotFound, kExitRefused,
                            kExitUnreachable, kExitBadInput})
        EXPECT_TRUE(oNames.insert(ExitClassName(iExit)).second) << iExit;
    // Holds as long as no exit class has the value 42, since the default branch has to answer.
    EXPECT_STREQ(ExitClassName(42), "unknown");
}

// Numbers are read whole and within the reader's range, or not at all.
TEST(WholeNumberTest, OnlyWholeNumbersOfTheRangeAreRead)
{
    // One text read with one range. The problem text is empty exactly in the rows where a number
    // is read, and the value of the other rows is a filler that is not compared.
    struct Case
    {
        const char* psz;
        long long llMinimum;
        long long llMaximum;
        bool fRead;
        long long llValue;
        const char* pszProblem;
    };
    // A minus sign counts as part of a number only where the range goes below zero: "-1" for 1 to
    // 999 is not a whole number, while "-11" for -10 to 10 is out of range. Digits too many for a
    // long long, as in the last row, are still reported as out of range and not as malformed.
    constexpr Case kaoCases[] = {
        {"7", 1, 999, true, 7, ""},
        {"999", 1, 999, true, 999, ""},
        {"-5", -10, 10, true, -5, ""},
        {"1-2", 1, 999, false, 0, "not a whole number (1 to 999)"},
        {"5-", 1, 999, false, 0, "not a whole number (1 to 999)"},
        {"", 1, 999, false, 0, "not a whole number (1 to 999)"},
        {"-", 1, 999, false, 0, "not a whole number (1 to 999)"},
        {"-", -9, 9, false, 0, "not a whole number (-9 to 9)"},
        {"+3", 1, 999, false, 0, "not a whole number (1 to 999)"},
        {" 3", 1, 999, false, 0, "not a whole number (1 to 999)"},
        {"3 ", 1, 999, false, 0, "not a whole number (1 to 999)"},
        {"0x10", 1, 999, false, 0, "not a whole number (1 to 999)"},
        {"1000", 1, 999, false, 0, "out of range 1 to 999"},
        {"0", 1, 999, false, 0, "out of range 1 to 999"},
        {"-1", 1, 999, false, 0, "not a whole number (1 to 999)"},
        {"-11", -10, 10, false, 0, "out of range -10 to 10"},
        {"99999999999", 1, 2147483647, false, 0, "out of range 1 to 2147483647"},
        {"123456789012345678901234567890", 1, 999, false, 0, "out of range 1 to 999"},
    };
    for (const Case& o : kaoCases)
    {
        SCOPED_TRACE(o.psz);
        const std::optional<long long> oll = ReadWholeNumber(o.psz, o.llMinimum, o.llMaximum);
        EXPECT_EQ(oll.has_value(), o.fRead);
        // Guards the dereference: reading an empty optional is undefined, and the expectation
        // above does not stop the test when it fails.
        if (oll)
        {
            EXPECT_EQ(*oll, o.llValue);
        }
        // The reader and the problem text get the same bounds and have to agree, so a text that
        // was read must yield an empty problem.
        EXPECT_EQ(WholeNumberProblem(o.psz, o.llMinimum, o.llMaximum), o.pszProblem);
    }
}

// Checks the commas along with the escapes: one between members and between array elements, none
// after an opening bracket or between a key and its value.
TEST(JsonWriterTest, EscapesWhatJsonEscapesAndSeparatesMembers)
{
    JsonWriter o;
    // The length 8 counts bytes after C++ has resolved its escapes: a, quote, b, backslash, c,
    // newline, d and 0x01. An empty object inside the array checks that nesting closes in order.
    o.BeginObject()
        .Member("text", std::string_view("a\"b\\c\nd\x01", 8))
        .Key("list")
        .BeginArray()
        .Number(1LL)
        .Boolean(false)
        .Null()
        .BeginObject()
        .EndObject()
        .EndArray()
        .Member("n", -3)
        .EndObject();
    EXPECT_EQ(o.Text(),
              "{\"text\":\"a\\\"b\\\\c\\nd\\u0001\",\"list\":[1,false,null,{}],\"n\":-3}");
}

// Each byte that belongs to no valid sequence is replaced by itself, so a broken three-byte
// sequence gives three replacements and not one.
TEST(JsonWriterTest, TextThatIsNoUtf8BecomesReplacementCharacters)
{
    static const struct
    {
        std::string_view sIn;
        const char* pszOut;
    } kaoCases[] = {
        {"\xFF\xFEprinter", "\"\\ufffd\\ufffdprinter\""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xA8",
         "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xA8\""},
        {"\xC3", "\"\\ufffd\""},                                   // cut short
        {"\xC0\xAF", "\"\\ufffd\\ufffd\""},                        // overlong '/'
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},             // a surrogate
        {"\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // beyond U+10FFFF
        {"\x80"
         "a",
         "\"\\ufffda\""},  // a stray continuation byte
    };
    // The row type has no name, so the loop variable has to be auto.
    for (const auto& o : kaoCases)
    {
        // Rows are labelled by the expected text, since the input's raw bytes need not be valid
        // text.
        SCOPED_TRACE(o.pszOut);
        // Quote adds the surrounding quotation marks itself, which is why they are part of each
        // expected string.
        EXPECT_EQ(JsonWriter::Quote(o.sIn), o.pszOut);
    }
}

}  // namespace
}  // namespace qdhost
