// The concrete classes of the exception family, defined from the class table.
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"

#define QD_EXCEPTION_MEMBERS_(Class, Base)                                            \
    Class::Class(const CVString& sMessage, const CVString& sFile, std::int32_t iLine, \
                 const CVString& sFunction, const ExecutionContextStack* poStack)     \
        : Base(sMessage, sFile, iLine, sFunction, poStack)                            \
    {                                                                                 \
    }                                                                                 \
    Class::Class(const Class& oOther) : Base(oOther) {}                               \
    Class::~Class() = default;

#define QD_EXCEPTION_CLASS(Class, Base, code)                                             \
    QD_EXCEPTION_MEMBERS_(Class, Base)                                                    \
    CVString Class::GetExceptionTypeByNumericCode() const                                 \
    {                                                                                     \
        return CVString(u"" code);                                                        \
    }                                                                                     \
    Class Get##Class(const CVString& sMessage, const CVString& sFile, std::int32_t iLine, \
                     const CVString& sFunction, const ExecutionContextStack* poStack)     \
    {                                                                                     \
        return Class(sMessage, sFile, iLine, sFunction, poStack);                         \
    }

#define QD_EXCEPTION_BRANCH_CLASS(Class, Base, code) QD_EXCEPTION_CLASS(Class, Base, code)
#define QD_EXCEPTION_ABSTRACT_CLASS(Class, Base) QD_EXCEPTION_MEMBERS_(Class, Base)

#include "utilities/debuggingandexceptions/velkorexceptionclasses.def"
