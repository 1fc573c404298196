// The exception family: every class's code, bases and factory; the texts of
// the descriptions and identifiers; and what the throw macros record.
#include "utilities/debuggingandexceptions/velkorexception.h"

#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace
{

// Gives the UTF-8 form, so results compare with plain literals. It equals the ANSI text of `what`
// only while the text is ASCII.
std::string Narrow(const CVString& s)
{
    return s.ToUtf8();
}

/// Which intermediate class a class derives from.
enum class FamilyEnum
{
    // Such a class has neither intermediate class as a base, so it passes the two inner handlers
    // of `ThrowAndCatch` and reaches the outer one.
    Direct,          ///< from VelkorException itself
    // Includes ExceptionCommunicationsFailure itself, because a handler for a class also catches
    // that class.
    Communications,  ///< from ExceptionCommunicationsFailure
    File,            ///< from ExceptionFile
};

// One expected class, the data behind the two table tests. The throwing function has no captures,
// so a row is plain constant data and a lambda can fill it.
struct ClassRow
{
    // The expected type code, which must be unique in the table. It is also the front part of the
    // identifier shown to users.
    const char* pszCode;
    // The bare class name, as it stands after "class " in the run-time type name.
    const char* pszClass;
    FamilyEnum eFamily;
    /// Throws a new exception of the class made by its factory.
    void (*pfnThrow)(const CVString& sMessage, std::int32_t iLine,
                     const ExecutionContextStack* poStack);
};

// Builds a row from the class name: `#Class` makes the text and `Get##Class` the factory, so a
// class without a matching factory does not compile. The site path is fixed because the expected
// description spells out its folder and file. A class whose factory takes a further argument needs
// its row written by hand.
#define QD_ROW(Class, code, family)                                                                \
    {                                                                                              \
        code, #Class, FamilyEnum::family,                                                          \
            [](const CVString& sMessage, std::int32_t iLine, const ExecutionContextStack* poStack) \
        {                                                                                          \
            throw Get##Class(sMessage, u"src\\utilities\\x\\site.cpp", iLine, u"Site::Run",        \
                             poStack);                                                             \
        }                                                                                          \
    }

// Written from the published table of classes and codes, independently of
// the row file that declares the classes.
const ClassRow s_aoClasses[] = {
    QD_ROW(ExceptionRegistryRequest, "001:000", Direct),
    QD_ROW(ExceptionIndexOutOfBounds, "002:000", Direct),
    QD_ROW(ExceptionNotEnoughBytesForDesiredDataType, "003:000", Direct),
    QD_ROW(ExceptionNodeAccessOutOfBounds, "004:000", Direct),
    QD_ROW(ExceptionTabCreationFailure, "005:000", Direct),
    QD_ROW(ExceptionOperatingSystemFailure, "006:000", Direct),
    QD_ROW(ExceptionSpoolerFailure, "007:000", Direct),
    QD_ROW(ExceptionPrintJobFailure, "008:000", Direct),
    QD_ROW(ExceptionProcessSpawnFailure, "009:000", Direct),
    QD_ROW(ExceptionProcessWaitFailure, "010:000", Direct),
    QD_ROW(ExceptionProcessFailure, "011:000", Direct),
    QD_ROW(ExceptionPrintDriverFailure, "012:000", Direct),
    QD_ROW(ExceptionPrinterFailure, "013:000", Direct),
    QD_ROW(ExceptionUserFailure, "014:000", Direct),
    QD_ROW(ExceptionApplicationFailure, "015:000", Direct),
    QD_ROW(ExceptionUnknownKeyRequest, "016:000", Direct),
    QD_ROW(ExceptionDuplicateDictionaryIndexEntry, "017:000", Direct),
    QD_ROW(ExceptionDelayLoadDllLoadFailure, "018:000", Direct),
    QD_ROW(ExceptionFeatureNotFound, "019:000", Direct),
    QD_ROW(ExceptionFeatureIsOfADifferentType, "020:000", Direct),
    QD_ROW(ExceptionWatermarkFailure, "021:000", Direct),
    QD_ROW(ExceptionIteratorOutOfBounds, "022:000", Direct),
    QD_ROW(ExceptionInvalidHandle, "023:000", Direct),
    QD_ROW(ExceptionCommunicationsFailure, "024:000", Communications),
    QD_ROW(ExceptionAutoDiscovery, "024:001", Communications),
    QD_ROW(ExceptionBEACON, "024:002", Communications),
    QD_ROW(ExceptionDLP, "024:003", Communications),
    QD_ROW(ExceptionHTTP, "024:004", Communications),
    QD_ROW(ExceptionIPP, "024:005", Communications),
    QD_ROW(ExceptionNETBIOS, "024:006", Communications),
    QD_ROW(ExceptionSNMP, "024:007", Communications),
    QD_ROW(ExceptionSOCKET, "024:008", Communications),
    QD_ROW(ExceptionUSB, "024:009", Communications),
    QD_ROW(ExceptionWSD, "024:010", Communications),
    QD_ROW(ExceptionAttributeValueTypeMismatch, "025:000", Direct),
    QD_ROW(ExceptionUnhandledSyntax, "026:000", Direct),
    QD_ROW(ExceptionInappropriateAttributeId, "027:000", Direct),
    QD_ROW(ExceptionDuplicateAttributeId, "028:000", Direct),
    QD_ROW(ExceptionInvalidAttributeOperationParamter, "029:000", Direct),
    QD_ROW(ExceptionInvalidArgumentNullPointer, "030:000", Direct),
    QD_ROW(ExceptionMissingOrBadPersistentAttributesFormat, "031:000", Direct),
    QD_ROW(ExceptionIncompatibleCompressionFormat, "032:000", Direct),
    QD_ROW(ExceptionMissingOrBadCompressedBufferFooter, "033:000", Direct),
    QD_ROW(ExceptionCompression, "034:000", Direct),
    QD_ROW(ExceptionFileOperationCompression, "035:000", Direct),
    QD_ROW(ExceptionCabinetLibraryConstructionFailure, "036:000", Direct),
    QD_ROW(ExceptionMissingOrBadAttributeBytesFormat, "037:000", Direct),
    QD_ROW(ExceptionCpsuiOptitemNotFound, "038:000", Direct),
    QD_ROW(ExceptionCpsuiDrvUpdateUISettingFailed, "039:000", Direct),
    QD_ROW(ExceptionMicrosoftFeatureNotFound, "040:000", Direct),
    QD_ROW(ExceptionMicrosoftDevmodeValueMappingFailed, "041:000", Direct),
    QD_ROW(ExceptionMicrosoftPrivateDevmodeNotSafeForReverseEngineering, "042:000", Direct),
    QD_ROW(ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds, "043:000", Direct),
    QD_ROW(ExceptionIPrintCoreHelperReadFailure, "044:000", Direct),
    QD_ROW(ExceptionIPrintCoreHelperWriteFailure, "045:000", Direct),
    QD_ROW(ExceptionIPrintCoreHelperEnumerationFailure, "046:000", Direct),
    QD_ROW(ExceptionInvalidPaperSizeData, "047:000", Direct),
    QD_ROW(ExceptionAccessPriorToInitialization, "048:000", Direct),
    QD_ROW(ExceptionMicrosoftBugInVistaPreRelease, "049:000", Direct),
    QD_ROW(ExceptionFailedLockResource, "050:000", Direct),
    QD_ROW(ExceptionUnsupportedFeatureRequest, "051:000", Direct),
    QD_ROW(ExceptionDataCacheFailure, "052:000", Direct),
    QD_ROW(ExceptionOemDataNotFoundInDevmode, "053:000", Direct),
    QD_ROW(ExceptionDataEncrypterFailure, "054:000", Direct),
    QD_ROW(ExceptionAutoPtrNull, "055:000", Direct),
    QD_ROW(ExceptionClientJobDataFailure, "056:000", Direct),
    QD_ROW(ExceptionInvalidFormName, "057:000", Direct),
    QD_ROW(ExceptionNotAVlkCustomSize, "058:000", Direct),
    QD_ROW(ExceptionCustomSizeByTheSameNameExists, "059:000", Direct),
    QD_ROW(ExceptionFromGreaterThanToRange, "060:000", Direct),
    QD_ROW(ExceptionInvalidPrinterHandle, "061:000", Direct),
    QD_ROW(ExceptionPagesFormat, "062:000", Direct),
    QD_ROW(ExceptionPageNumberTooLarge, "063:000", Direct),
    QD_ROW(ExceptionPageNumberTooSmall, "064:000", Direct),
    QD_ROW(ExceptionCreateFileForReading, "065:001", File),
    QD_ROW(ExceptionCreateFileForWriting, "065:002", File),
    QD_ROW(ExceptionReadFile, "065:003", File),
    QD_ROW(ExceptionWriteFile, "065:004", File),
    QD_ROW(ExceptionGroupMembershipFailure, "066:000", Direct),
    QD_ROW(ExceptionMapInfModelNameToIniModelIdStringFailure, "067:000", Direct),
    QD_ROW(ExceptionPrinterModelIdQueriedBeforeInitialized, "068:000", Direct),
    QD_ROW(ExceptionRecursionDetectedInDevmodeHandler, "069:000", Direct),
    QD_ROW(ExceptionMaximumSpecialPageItemsExceeded, "070:000", Direct),
    {"071:000", "VelkorComException", FamilyEnum::Direct,
     [](const CVString& sMessage, std::int32_t iLine, const ExecutionContextStack* poStack)
     {
         // The HRESULT must stay the one used for the expected text in
         // EveryClassHasItsCodeBasesFactoryAndTexts, since the description ends with it.
         throw GetVelkorComException(sMessage, u"src\\utilities\\x\\site.cpp", iLine, u"Site::Run",
                                     poStack, E_FAIL);
     }},
    QD_ROW(ExceptionOutOfMemory, "072:000", Direct),
    QD_ROW(ExceptionInvalidArgument, "073:000", Direct),
    QD_ROW(ExceptionWorkflowObjectNotInitialized, "074:000", Direct),
    QD_ROW(ExceptionWorkflowObjectCreateMsFeatureMgrFailed, "075:000", Direct),
    QD_ROW(ExceptionXMLConfigurationFileParseFailed, "076:000", Direct),
    QD_ROW(ExceptionXMLConstraintFileParseFailed, "077:000", Direct),
    QD_ROW(ExceptionXMLConstraintVersionMismatch, "078:000", Direct),
    {"001:002", "VpifParseException", FamilyEnum::Direct,
     [](const CVString& sMessage, std::int32_t iLine, const ExecutionContextStack* poStack)
     {
         // The last argument decides the second half of the type code: 2 gives "001:002", the code
         // of this row.
         throw GetVpifParseException(sMessage, u"src\\utilities\\x\\site.cpp", iLine, u"Site::Run",
                                     poStack, 2);
     }},
};

/// What a handler of each kind saw when the row's exception was thrown.
struct Caught
{
    // For a Direct row this is true when the outer handler caught the exception. It stays false
    // when nothing was thrown, so a row whose function returns normally fails too.
    bool fByIntermediate = false;  ///< caught by its intermediate class's handler
    std::string sCode;
    std::string sType;
    std::string sIdentifier;
    std::string sDescription;
    // A copy of the characters, because the buffer behind `what` is destroyed with the exception.
    std::string sWhat;
    std::string sStaticIdentifier;
};

// Throws the row's exception and records its texts while it is still alive. The inner handlers
// take the two intermediate classes and let the others pass to the outer handler; each one
// compares itself with the family the row names. A class moved to another base therefore lands in
// a different handler and leaves the flag false.
Caught ThrowAndCatch(const ClassRow& oRow, const CVString& sMessage, std::int32_t iLine,
                     const ExecutionContextStack* poStack)
{
    Caught oCaught;
    // Takes the base reference, so one function serves all three handlers and the type code is
    // reached by virtual dispatch. VelkorComException declares its override private, which makes
    // the base the way to call it.
    const auto fnRecord = [&](const VelkorException& e)
    {
        oCaught.sCode = Narrow(e.GetExceptionTypeByNumericCode());
        oCaught.sType = Narrow(e.GetExceptionType());
        oCaught.sIdentifier = Narrow(e.GetExceptionIdentifierForUserDisplay());
        oCaught.sDescription = Narrow(VelkorException::GetExceptionDescription(e));
        oCaught.sWhat = e.what();
        oCaught.sStaticIdentifier =
            Narrow(VelkorException::GetExceptionIdentifierForUserDisplay(e));
    };
    try
    {
        try
        {
            oRow.pfnThrow(sMessage, iLine, poStack);
        }
        catch (const ExceptionCommunicationsFailure& e)
        {
            oCaught.fByIntermediate = oRow.eFamily == FamilyEnum::Communications;
            fnRecord(e);
        }
        catch (const ExceptionFile& e)
        {
            oCaught.fByIntermediate = oRow.eFamily == FamilyEnum::File;
            fnRecord(e);
        }
    }
    catch (const VelkorException& e)
    {
        oCaught.fByIntermediate = oRow.eFamily == FamilyEnum::Direct;
        fnRecord(e);
        // Also reachable as the standard exception base.
        const std::exception& oStd = e;
        // IsVelkorException works by dynamic_cast from std::exception, so the check starts from
        // that base as a general handler would.
        EXPECT_TRUE(VelkorException::IsVelkorException(oStd));
    }
    return oCaught;
}

}  // namespace

// Runs each row twice: once with a stack and a message, for the full texts, and once with neither,
// for the parts that must then be absent.
TEST(VelkorExceptionTest, EveryClassHasItsCodeBasesFactoryAndTexts)
{
    // A stack local to the test, handed over explicitly, so the result does not depend on contexts
    // open on this thread. It is declared before `oContext` and so outlives it.
    ExecutionContextStack oStack;
    // Keeps one context open on the stack for the whole loop. The expected stack lines are read
    // from `oStack` for each row and must match the copy inside the exception.
    const ExecutionContextLifetime oContext(
        oStack, std::make_unique<BasicExecutionContext>(ECIE_OEMDM_MERGE, u"printer",
                                                        u"Printer::Open", 12, false, u"x"));
    std::set<std::string> oCodes;
    for (const ClassRow& oRow : s_aoClasses)
    {
        SCOPED_TRACE(oRow.pszClass);
        // `second` is false when the code is already in the set, so two classes sharing a code are
        // reported.
        EXPECT_TRUE(oCodes.insert(oRow.pszCode).second);

        const Caught oFull = ThrowAndCatch(oRow, u"the details", 7, &oStack);
        EXPECT_TRUE(oFull.fByIntermediate) << "caught by the wrong handler";
        EXPECT_EQ(oFull.sCode, oRow.pszCode);
        EXPECT_EQ(oFull.sType, std::string("class ") + oRow.pszClass);
        // The line is padded to at least four digits, so 7 becomes "0007".
        EXPECT_EQ(oFull.sIdentifier, std::string(oRow.pszCode) + ":0007");
        EXPECT_EQ(oFull.sStaticIdentifier, oFull.sIdentifier);
        std::string sExpected = std::string("Object of class ") + oRow.pszClass +
                                " thrown from:\r\n\r\n"
                                "Path:\tsrc\\utilities\\x\\\r\n"
                                "File:\tsite.cpp\r\n"
                                "Method:\tSite::Run()\r\n"
                                "Line:\t7\r\n" +
                                Narrow(oStack.GetMultiLineDisplayString(true)) +
                                "\r\nDetails:\r\n\tthe details\r\n";
        // GetExceptionDescription appends one more line for this class. It depends on the HRESULT
        // alone, so a separate exception with empty site data and the same E_FAIL can supply it.
        if (std::strcmp(oRow.pszClass, "VelkorComException") == 0)
        {
            const VelkorComException oCom(u"", u"", 0, u"", nullptr, E_FAIL);
            sExpected += "\n\t" +
                         Narrow(VelkorComException::GetAdditionalExceptionDescription(&oCom)) +
                         "\n\n";
        }
        EXPECT_EQ(oFull.sDescription, sExpected);
        // Holds while the description fits in 2047 bytes and is pure ASCII; a longer message here
        // would be cut by `what` and differ.
        EXPECT_EQ(oFull.sWhat, sExpected);

        // No stack, no message: neither stack lines nor details.
        const Caught oBare = ThrowAndCatch(oRow, u"", 12345, nullptr);
        // Four digits are a minimum width, so 12345 is neither cut nor padded.
        EXPECT_EQ(oBare.sIdentifier, std::string(oRow.pszCode) + ":12345");
        // A null stack leaves the exception's own stack empty, and the description treats an empty
        // stack as none.
        EXPECT_EQ(oBare.sDescription.find("Execution context"), std::string::npos);
        EXPECT_EQ(oBare.sDescription.find("Details"), std::string::npos);
        EXPECT_NE(oBare.sDescription.find("Line:\t12345\r\n"), std::string::npos);
    }
}

// Compares the table with the library's own class list, in both directions. A class added to the
// list without a row here fails, and so does a row whose class is gone or whose code differs.
TEST(VelkorExceptionTest, TheTableHereHoldsEveryDeclaredClassWithItsCode)
{
    // The classes as the library declares them, and those that carry one more
    // value and have headers of their own.
    std::set<std::pair<std::string, std::string>> oDeclared = {{"VelkorComException", "071:000"},
                                                               {"VpifParseException", "001:002"}};
// Turns each entry of the included list into an insertion into `oDeclared`. The base is ignored
// here, since ThrowAndCatch checks it through the handlers. The macro must be defined before the
// include and is undefined after it.
#define QD_EXCEPTION_CLASS(Class, Base, code) oDeclared.insert({#Class, code});
// Branch classes have codes of their own, so they are collected in the same way.
#define QD_EXCEPTION_BRANCH_CLASS(Class, Base, code) oDeclared.insert({#Class, code});
// Expands to nothing: an abstract class has no code and cannot be thrown, so it has no row to
// compare.
#define QD_EXCEPTION_ABSTRACT_CLASS(Class, Base)
#include "utilities/debuggingandexceptions/velkorexceptionclasses.def"
#undef QD_EXCEPTION_CLASS
#undef QD_EXCEPTION_BRANCH_CLASS
#undef QD_EXCEPTION_ABSTRACT_CLASS
    std::set<std::pair<std::string, std::string>> oTested;
    for (const ClassRow& oRow : s_aoClasses)
        oTested.insert({oRow.pszClass, oRow.pszCode});
    // Both sides are sets of name and code pairs, so the order of the rows does not matter.
    EXPECT_EQ(oTested, oDeclared);
}

// These are compile-time checks. A violation stops the build of this test program, and the body
// does nothing at run time.
TEST(VelkorExceptionTest, OnlyTheBaseAndTheFileFamilyAreAbstract)
{
    static_assert(std::is_abstract_v<VelkorException>);
    static_assert(std::is_abstract_v<ExceptionFile>);
    // This class serves both as a base and as an exception of its own with code "024:000", so it
    // must be neither abstract nor final.
    static_assert(!std::is_abstract_v<ExceptionCommunicationsFailure>);
    static_assert(!std::is_final_v<ExceptionCommunicationsFailure>);
    static_assert(std::is_final_v<ExceptionWSD> && std::is_final_v<ExceptionReadFile>);
    static_assert(std::is_base_of_v<std::exception, VelkorException>);
    // Exceptions are thrown by value and copied by the run time.
    static_assert(std::is_copy_constructible_v<ExceptionFeatureNotFound>);
    // The base holds a unique_ptr, which rules out a defaulted copy there. Copying relies on the
    // base's handwritten, protected copy constructor, and the derived classes must still offer a
    // public one.
    static_assert(std::is_copy_constructible_v<VelkorComException>);
    static_assert(std::is_copy_constructible_v<VpifParseException>);
}

// Throws one class of each family with just the intermediate handler in place. An exception
// outside that family would leave the test body and be reported by GoogleTest as a failure.
TEST(VelkorExceptionTest, ClassesOfOneFamilyAreCaughtOnlyByTheirIntermediateClass)
{
    bool fCaught = false;
    try
    {
        throw GetExceptionWSD(u"", u"f", 1, u"F", nullptr);
    }
    catch (const ExceptionCommunicationsFailure& e)
    {
        fCaught = true;
        // Catching by reference keeps the dynamic type, so the code is that of ExceptionWSD and
        // not the "024:000" of its base.
        EXPECT_EQ(Narrow(e.GetExceptionTypeByNumericCode()), "024:010");
    }
    EXPECT_TRUE(fCaught);
    // Reset so that the second half cannot pass on the result of the first.
    fCaught = false;
    try
    {
        throw GetExceptionReadFile(u"", u"f", 1, u"F", nullptr);
    }
    catch (const ExceptionFile& e)
    {
        fCaught = true;
        EXPECT_EQ(Narrow(e.GetExceptionTypeByNumericCode()), "065:003");
    }
    EXPECT_TRUE(fCaught);
}

TEST(VelkorExceptionTest, CopyKeepsEverythingButTheNarrowText)
{
    ExecutionContextStack oStack;
    const ExecutionContextLifetime oContext(
        oStack, std::make_unique<BasicExecutionContext>(ECIE_OEMDM_MERGE, u"printer",
                                                        u"Printer::Open", 12, false, u""));
    const ExceptionIndexOutOfBounds oOriginal(u"m", u"src\\a\\b.cpp", 33, u"B::C", &oStack);
    // Called before copying, so the original already owns a narrow buffer that the copy must not
    // take over.
    const char* pszFirst = oOriginal.what();
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is tested
    const ExceptionIndexOutOfBounds oCopy(oOriginal);
    EXPECT_EQ(Narrow(oCopy.GetExceptionMesage()), "m");
    EXPECT_EQ(Narrow(oCopy.GetExceptionLocationFileName()), "src\\a\\b.cpp");
    EXPECT_EQ(Narrow(oCopy.GetExceptionLocationFunctionName()), "B::C");
    EXPECT_EQ(oCopy.GetExceptionLocationLineNumber(), 33u);
    // The one open context came along with the copied stack.
    EXPECT_EQ(oCopy.GetExecutionContextStack().GetSize(), 1u);
    // The copy starts without a buffer and makes its own on this call, hence a different address.
    // The original is still alive, so `pszFirst` remains valid for both comparisons.
    EXPECT_NE(oCopy.what(), pszFirst);  // its own buffer
    EXPECT_STREQ(oCopy.what(), pszFirst);
}

TEST(VelkorExceptionTest, WhatReusesOneBufferAndCutsLongTexts)
{
    const ExceptionInvalidArgument oShort(u"m", u"f", 1, u"F", nullptr);
    const char* psz1 = oShort.what();
    // Saved as a string because the next call writes into the same buffer; comparing the two
    // pointers' texts would compare the buffer with itself.
    const std::string s1 = psz1;
    const char* psz2 = oShort.what();
    EXPECT_EQ(psz1, psz2);
    EXPECT_EQ(s1, psz2);

    // 5000 characters exceed the 2048-byte buffer, so the cut falls inside the message, after the
    // location lines.
    const ExceptionInvalidArgument oLong(CVString(u'\u00e9', 5000), u"f", 1, u"F", nullptr);
    const char* pszLong = oLong.what();
    // The buffer's 2048 bytes less the terminator. It is an ASSERT because the next check reads
    // index 2046, the last byte kept.
    ASSERT_EQ(std::strlen(pszLong), 2047u);
    // ANSI text: the e acute is one byte 0xE9.
    EXPECT_EQ(static_cast<unsigned char>(pszLong[2046]), 0xE9u);
}

// Covers the path for exceptions outside the family: the type name, then the exception's own
// `what` text, or a fixed sentence when that text is empty.
TEST(VelkorExceptionTest, OtherExceptionsAreDescribedByTheirOwnText)
{
    const std::runtime_error oRuntime("disk on fire");
    EXPECT_EQ(Narrow(VelkorException::GetExceptionDescription(oRuntime)),
              "Object of class std::runtime_error\r\n\r\n\tdisk on fire\r\n");
    // Such an exception carries no type code or line, so the identifier is a constant.
    EXPECT_EQ(Narrow(VelkorException::GetExceptionIdentifierForUserDisplay(oRuntime)),
              "000:000:000");
    EXPECT_FALSE(VelkorException::IsVelkorException(oRuntime));

    const std::runtime_error oEmpty("");
    EXPECT_EQ(Narrow(VelkorException::GetExceptionDescription(oEmpty)),
              "Object of class std::runtime_error\r\n\r\n\tNo additional information "
              "available.\r\n");
    const std::bad_alloc oBadAlloc;
    // The name appears twice: first as the demangled type, then as the text that the standard
    // library's `what` returns.
    EXPECT_EQ(Narrow(VelkorException::GetExceptionDescription(oBadAlloc)),
              "Object of class std::bad_alloc\r\n\r\n\tstd::bad_alloc\r\n");
}

// Walks codes with and without a name. 26 still has one and 27 does not, which pins the upper end
// of the named range.
TEST(VpifParseExceptionTest, CodeGivesTypeCodeAndName)
{
    static const struct
    {
        std::int16_t iCode;
        // The code fills at least three places after "001:". For -1 the minus sign takes one of
        // them, giving "-01".
        const char* pszTypeCode;
        const char* pszName;
    } s_aCases[] = {
        {0, "001:000", "ILLEGAL_VPIFPARSE_EXCEPTION_CODE"},
        {2, "001:002", "ERROR_REPORTED_DURING_PARSE"},
        {15, "001:015", "FAILED_CREATFILE_DURING_READ"},
        {26, "001:026", "NO_CATEGORY_FOR_VCAP_ATTRIBUTE"},
        {27, "001:027", "<Unknown code!!!>"},
        {-1, "001:-01", "<Unknown code!!!>"},  // widened with its sign
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iCode);
        const VpifParseException oException =
            GetVpifParseException(u"", u"f", 7, u"F", nullptr, oCase.iCode);
        // The code comes back unchanged even when no name belongs to it, as for 27 and -1.
        EXPECT_EQ(static_cast<std::int32_t>(oException.GetCode()), oCase.iCode);
        const VelkorException& oBase = oException;
        EXPECT_EQ(Narrow(oBase.GetExceptionTypeByNumericCode()), oCase.pszTypeCode);
        EXPECT_EQ(Narrow(oException.GetCodeString()), oCase.pszName);
        EXPECT_EQ(Narrow(oException.GetExceptionIdentifierForUserDisplay()),
                  std::string(oCase.pszTypeCode) + ":0007");
    }
}

TEST(VelkorComExceptionTest, DescriptionGivesTheSystemsTextWithoutItsLineBreak)
{
    const VelkorComException oException =
        GetVelkorComException(u"", u"f", 1, u"F", nullptr, E_ACCESSDENIED);
    const std::string sText =
        Narrow(VelkorComException::GetAdditionalExceptionDescription(&oException));
    const std::string sPrefix = "COM Error HRESULT = 0x80070005 (";
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    ASSERT_EQ(sText.rfind(sPrefix, 0), 0u) << sText;
    // Room for at least one character of system text and the closing ")." after the prefix.
    // Without it the length computed for `sSystem` could wrap below zero.
    ASSERT_GE(sText.size(), sPrefix.size() + 3);
    EXPECT_EQ(sText.substr(sText.size() - 2), ").");
    const std::string sSystem = sText.substr(sPrefix.size(), sText.size() - sPrefix.size() - 2);
    // System messages usually end with a line break, which would split the sentence before its
    // closing parenthesis.
    EXPECT_EQ(sSystem.find_first_of("\r\n"), std::string::npos);
    // The wording belongs to the system, so a single word is checked. It is an English word and
    // needs an English message text.
    EXPECT_NE(sSystem.find("denied"), std::string::npos) << sSystem;
}

TEST(VelkorComExceptionTest, DescriptionNamesTheHresultWithoutASystemText)
{
    static const struct
    {
        // Unsigned, because the failure codes have the top bit set and do not fit a signed 32-bit
        // literal; they are cast to HRESULT when used.
        std::uint32_t uiHr;
        // The numbers follow from subtracting 0x80040200: 0x80040205 gives 5, and 0x8004FFFF gives
        // 0xFDFF, which is 65023. 0x80040200 itself lies just below the range and falls to the
        // unknown text. The leading number is in lower-case hex, the one in the unknown text in
        // upper case, and neither is zero-padded.
        const char* pszExpected;
    } s_aCases[] = {
        {0x80040205u, "COM Error HRESULT = 0x80040205 (IDispatch error #5)."},
        {0x8004FFFFu, "COM Error HRESULT = 0x8004ffff (IDispatch error #65023)."},
        {0x80040200u, "COM Error HRESULT = 0x80040200 (Unknown error 0x80040200)."},
        {0x0001ABCDu, "COM Error HRESULT = 0x1abcd (Unknown error 0x1ABCD)."},
        {0x8123ABCDu, "COM Error HRESULT = 0x8123abcd (Unknown error 0x8123ABCD)."},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszExpected);
        const VelkorComException oException =
            GetVelkorComException(u"", u"f", 1, u"F", nullptr, static_cast<HRESULT>(oCase.uiHr));
        EXPECT_EQ(static_cast<std::uint32_t>(oException.GetHresult()), oCase.uiHr);
        EXPECT_EQ(Narrow(VelkorComException::GetAdditionalExceptionDescription(&oException)),
                  oCase.pszExpected);
    }
}

namespace throwsitetest
{

// One method for each form of the throw macros. The recorded function name includes namespace,
// class and method, so renaming ThrowPlain or its scopes changes what
// RecordsMessageSiteAndTheThreadsStack must expect.
struct ThrowSiteProbe
{
    static void ThrowWithFormat(int iIndex)
    {
        QD_THROW(ExceptionIndexOutOfBounds, u"index %d of %s", iIndex, u"ten");
    }
    // A lone literal selects the format overload, so a percent sign in it would be read as a
    // format specifier.
    static void ThrowPlain() { QD_THROW(ExceptionAutoPtrNull, u"no object"); }
    // With no message argument the macro calls the parameterless MakeThrowMessage, which gives an
    // empty message.
    static void ThrowEmpty() { QD_THROW(ExceptionAccessPriorToInitialization); }
    static void ThrowWithoutStack() { QD_THROW_WITHOUT_STACK(ExceptionOutOfMemory, u""); }
    static void ThrowCom() { QD_THROW_COM(E_ACCESSDENIED, u"denied"); }
    static void ThrowParse() { QD_THROW_VPIF_PARSE(VpifParseException::READFILE_FAILED, u""); }
    // Declared to return a CVString so that it can stand as a message argument. The exception it
    // throws is swallowed inside EvaluateThrowMessage and does not reach the caller of the macro.
    static CVString Explode() { throw std::runtime_error("argument evaluation failed"); }
    static void ThrowWithExplodingArgument() { QD_THROW(ExceptionCompression, Explode()); }
    // No return follows the macro: it ends in a throw, so control cannot reach the closing brace.
    static int ReturnsOrThrows(bool fThrow)
    {
        if (!fThrow)
            return 1;
        QD_THROW(ExceptionRegistryRequest, u"");
    }
};

// Runs the function and returns a copy of the exception, which callers can inspect after the
// handler has ended. An exception that is not an `E` passes through to the test. One derived from
// `E` would be sliced to `E` by the return.
template <typename E>
E CatchFrom(void (*pfn)())
{
    try
    {
        pfn();
    }
    catch (const E& e)
    {
        return e;
    }
    ADD_FAILURE() << "nothing thrown";
    // Needed after the recorded failure because there is no `E` to return.
    throw std::logic_error("nothing thrown");
}

}  // namespace throwsitetest

using throwsitetest::CatchFrom;
using throwsitetest::ThrowSiteProbe;

TEST(QdThrowTest, RecordsMessageSiteAndTheThreadsStack)
{
    std::size_t nDepth = 0;
    // The lambda runs at once and closes both contexts as it returns, so all checks below look at
    // the exception's copy of the stack after the originals were closed.
    const ExceptionAutoPtrNull oException = [&]
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_PROCESS_CONSTRAINTS, u"outer");
        QD_OPEN_EXECUTION_CONTEXT(ECIE_EXECUTE_CONSTRAINT);
        // Measured inside the lambda because the thread may already have contexts open; the two
        // opened here are then the topmost, at `nDepth - 2` and `nDepth - 1`.
        nDepth = UtilitiesDllPerThreadStorage::GetExecutionContextStack().GetSize();
        return CatchFrom<ExceptionAutoPtrNull>(&ThrowSiteProbe::ThrowPlain);
    }();
    EXPECT_EQ(Narrow(oException.GetExceptionMesage()), "no object");
    EXPECT_EQ(Narrow(oException.GetExceptionLocationFunctionName()),
              "throwsitetest::ThrowSiteProbe::ThrowPlain");
    // The recorded path starts at the source root and uses backslashes, so moving or renaming this
    // file changes the expected text.
    EXPECT_EQ(Narrow(oException.GetExceptionLocationFileName()),
              "src\\utilities\\debuggingandexceptions\\velkorexception_test.cpp");
    // The copy outlives the contexts that were open at the throw.
    const ExecutionContextStack& oStack = oException.GetExecutionContextStack();
    // Must hold before the indexed reads below, which count down from `nDepth`.
    ASSERT_EQ(oStack.GetSize(), nDepth);
    EXPECT_EQ(oStack.GetContextAt(nDepth - 2).GetExecutionContextIdType(),
              ECIE_PROCESS_CONSTRAINTS);
    EXPECT_EQ(Narrow(oStack.GetContextAt(nDepth - 2).GetMessageW()), "outer");
    EXPECT_EQ(oStack.GetContextAt(nDepth - 1).GetExecutionContextIdType(), ECIE_EXECUTE_CONSTRAINT);
}

TEST(QdThrowTest, MessageIsFormattedOrReplacedWhenItsArgumentsThrow)
{
    // CatchFrom takes a function without parameters, so a lambda without captures supplies the
    // index.
    EXPECT_EQ(
        Narrow(CatchFrom<ExceptionIndexOutOfBounds>([] { ThrowSiteProbe::ThrowWithFormat(3); })
                   .GetExceptionMesage()),
        "index 3 of ten");
    EXPECT_TRUE(CatchFrom<ExceptionAccessPriorToInitialization>(&ThrowSiteProbe::ThrowEmpty)
                    .GetExceptionMesage()
                    .IsEmpty());
    // The class named at the throw site still arrives, not the std::runtime_error from the
    // argument; just the message is replaced.
    EXPECT_EQ(CatchFrom<ExceptionCompression>(&ThrowSiteProbe::ThrowWithExplodingArgument)
                  .GetExceptionMesage(),
              CVString(VelkorException::s_pszUnevaluableMessage));
}

TEST(QdThrowTest, VariantsCarryTheirValuesAndWithoutStackHasNone)
{
    // Puts a context on the thread's stack, so that the empty stack below shows the macro skipped
    // it and not that there was nothing to copy.
    QD_OPEN_EXECUTION_CONTEXT(ECIE_PROCESS_NOTIFICATION);
    EXPECT_TRUE(CatchFrom<ExceptionOutOfMemory>(&ThrowSiteProbe::ThrowWithoutStack)
                    .GetExecutionContextStack()
                    .IsEmpty());
    const VelkorComException oCom = CatchFrom<VelkorComException>(&ThrowSiteProbe::ThrowCom);
    EXPECT_EQ(oCom.GetHresult(), E_ACCESSDENIED);
    // The counterpart: under the same open context, an ordinary macro does record the stack.
    EXPECT_FALSE(oCom.GetExecutionContextStack().IsEmpty());
    EXPECT_EQ(CatchFrom<VpifParseException>(&ThrowSiteProbe::ThrowParse).GetCode(),
              VpifParseException::READFILE_FAILED);
    // The path without a throw must return normally from a function that contains the macro.
    EXPECT_EQ(ThrowSiteProbe::ReturnsOrThrows(false), 1);
    EXPECT_THROW(ThrowSiteProbe::ReturnsOrThrows(true), ExceptionRegistryRequest);
}

// Calls the overload without categories, the one PrepareThrow uses. It ignores its arguments, so
// placeholder texts and a null stack are enough.
TEST(QdThrowTest, HooksNeverAskForTheDebugger)
{
    EXPECT_FALSE(VelkorException::AllowForExceptionDebug(u"C", u"t", u"f", 1, u"F", true, nullptr));
}
