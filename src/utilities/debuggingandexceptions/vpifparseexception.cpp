// The exception of a job-ticket parse or write failure.
#include "utilities/debuggingandexceptions/vpifparseexception.h"

#include "utilities/utilitiesdll/velkorutilities.h"

#include <iterator>

namespace
{

/// Names of the parse codes, indexed by code.
constexpr const char16_t* s_apszCodeNames[] = {
    u"ILLEGAL_VPIFPARSE_EXCEPTION_CODE",
    u"XMLEXCEPTION_RAISED_DURING_PARSE",
    u"ERROR_REPORTED_DURING_PARSE",
    u"XMLEXCEPTION_RAISED_DURING_XML_GENERATION",
    u"HANDLEOUTPUT_METHOD_FAILED_IN_WRITECHARS",
    u"DOMEXCEPTION_DURING_NODE_CONVERSION",
    u"DOMEXCEPTION_DURING_NODE_CREATION",
    u"NO_CATEGORY_FOR_VPIF_ATTRIBUTE",
    u"NO_XML_SOURCE_BUFFER_SPECIFIED",
    u"NO_XML_OUTPUT_RECEIVER_SPECIFIED",
    u"REQUIRED_DTD_NOT_SPECIFIED",
    u"TYPE_OF_XML_DATA_NOT_SPECIFIED",
    u"READFILE_FAILED",
    u"FAILED_ALLOCATION_OF_XML_FILE_BUFFER",
    u"FAILED_GETFILESIZE_DURING_READ",
    u"FAILED_CREATFILE_DURING_READ",
    u"FILE_TO_READ_NOT_SPECIFIED",
    u"FAILED_CREATFILE_DURING_WRITE",
    u"FILE_TO_WRITE_NOT_SPECIFIED",
    u"WRITEFILE_FAILED",
    u"ATTEMPT_TO_INIT_VPXML_AFTER_TERMINATION",
    u"MULTIPLE_TERMINATION_OF_VPXML",
    u"XMLEXCEPTION_DURING_VPXML_INITIALIZATION",
    u"NULL_DOMDOC_OBJECT_RETURNED",
    u"COM_INITIALIZATION_FAILURE",
    u"PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT",
    u"NO_CATEGORY_FOR_VCAP_ATTRIBUTE",
};
static_assert(std::size(s_apszCodeNames) == VpifParseException::NO_CATEGORY_FOR_VCAP_ATTRIBUTE + 1);

}  // namespace

VpifParseException::VpifParseException(const CVString& sMessage, const CVString& sFile,
                                       std::int32_t iLine, const CVString& sFunction,
                                       const ExecutionContextStack* poStack, std::int16_t iCode)
    : VelkorException(sMessage, sFile, iLine, sFunction, poStack),
      m_eCode(static_cast<ExceptionCode>(static_cast<std::int32_t>(iCode)))
{
}

VpifParseException::VpifParseException(const VpifParseException& oOther)
    : VelkorException(oOther), m_eCode(oOther.m_eCode)
{
}

VpifParseException::~VpifParseException() = default;

CVString VpifParseException::GetCodeString() const
{
    const std::int32_t iCode = m_eCode;
    if (iCode < 0 || iCode >= static_cast<std::int32_t>(std::size(s_apszCodeNames)))
        return CVString(u"<Unknown code!!!>");
    return CVString(s_apszCodeNames[iCode]);
}

CVString VpifParseException::GetExceptionTypeByNumericCode() const
{
    return VelkorUtilities::SafeFormatString(u"001:%03d", static_cast<std::int32_t>(m_eCode));
}

VpifParseException GetVpifParseException(const CVString& sMessage, const CVString& sFile,
                                         std::int32_t iLine, const CVString& sFunction,
                                         const ExecutionContextStack* poStack, std::int16_t iCode)
{
    return VpifParseException(sMessage, sFile, iLine, sFunction, poStack, iCode);
}
