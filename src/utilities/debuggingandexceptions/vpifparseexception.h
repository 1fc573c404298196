// The exception of a failure while reading or writing a job ticket, carrying
// its parse code. Include velkorexception.h rather than this file.
#pragma once

#include "platform/exports.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstdint>

/// Parsing or writing a job ticket failed. The type code is "001:" and the
/// parse code in three digits ("001:002"), sharing the prefix 001 with
/// `ExceptionRegistryRequest`.
class QDSUPPORT_API VpifParseException final : public VelkorException
{
public:
    /// What went wrong; shown by name (`GetCodeString`). Stored in logs; never
    /// renumber.
    enum ExceptionCode : std::int32_t
    {
        ILLEGAL_VPIFPARSE_EXCEPTION_CODE = 0,
        XMLEXCEPTION_RAISED_DURING_PARSE = 1,
        ERROR_REPORTED_DURING_PARSE = 2,
        XMLEXCEPTION_RAISED_DURING_XML_GENERATION = 3,
        HANDLEOUTPUT_METHOD_FAILED_IN_WRITECHARS = 4,
        DOMEXCEPTION_DURING_NODE_CONVERSION = 5,
        DOMEXCEPTION_DURING_NODE_CREATION = 6,
        NO_CATEGORY_FOR_VPIF_ATTRIBUTE = 7,
        NO_XML_SOURCE_BUFFER_SPECIFIED = 8,
        NO_XML_OUTPUT_RECEIVER_SPECIFIED = 9,
        REQUIRED_DTD_NOT_SPECIFIED = 10,
        TYPE_OF_XML_DATA_NOT_SPECIFIED = 11,
        READFILE_FAILED = 12,
        FAILED_ALLOCATION_OF_XML_FILE_BUFFER = 13,
        FAILED_GETFILESIZE_DURING_READ = 14,
        FAILED_CREATFILE_DURING_READ = 15,
        FILE_TO_READ_NOT_SPECIFIED = 16,
        FAILED_CREATFILE_DURING_WRITE = 17,
        FILE_TO_WRITE_NOT_SPECIFIED = 18,
        WRITEFILE_FAILED = 19,
        ATTEMPT_TO_INIT_VPXML_AFTER_TERMINATION = 20,
        MULTIPLE_TERMINATION_OF_VPXML = 21,
        XMLEXCEPTION_DURING_VPXML_INITIALIZATION = 22,
        NULL_DOMDOC_OBJECT_RETURNED = 23,
        COM_INITIALIZATION_FAILURE = 24,
        PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT = 25,
        NO_CATEGORY_FOR_VCAP_ATTRIBUTE = 26,
    };

    /// The code is widened with its sign.
    VpifParseException(const CVString& sMessage, const CVString& sFile, std::int32_t iLine,
                       const CVString& sFunction, const ExecutionContextStack* poStack,
                       std::int16_t iCode);
    VpifParseException(const VpifParseException& oOther);
    VpifParseException& operator=(const VpifParseException&) = delete;
    ~VpifParseException() override;

    ExceptionCode GetCode() const { return m_eCode; }
    /// The code's name ("ERROR_REPORTED_DURING_PARSE"), "<Unknown code!!!>"
    /// outside the table.
    CVString GetCodeString() const;

protected:
    CVString GetExceptionTypeByNumericCode() const override;

private:
    ExceptionCode m_eCode;
};

QDSUPPORT_API VpifParseException GetVpifParseException(const CVString& sMessage,
                                                       const CVString& sFile, std::int32_t iLine,
                                                       const CVString& sFunction,
                                                       const ExecutionContextStack* poStack,
                                                       std::int16_t iCode);
