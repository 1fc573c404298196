// The concrete classes of the exception family and their factory functions,
// declared from the class table (velkorexceptionclasses.def). Include
// velkorexception.h rather than this file.
#pragma once

#include "platform/exports.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

// The macros below take class names, which they use as declarators and base
// names: those cannot be put in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)

// Every class has the five-argument constructor of `VelkorException`, a
// public copy constructor and its own type code; the factory `Get<class>`
// returns a new exception by value for `QD_THROW`.
#define QD_EXCEPTION_CLASS_BODY_(Class, Base)                                  \
public:                                                                        \
    Class(const CVString& sMessage, const CVString& sFile, std::int32_t iLine, \
          const CVString& sFunction, const ExecutionContextStack* poStack);    \
    Class(const Class& oOther);                                                \
    Class& operator=(const Class&) = delete;                                   \
    ~Class() override;

#define QD_EXCEPTION_FACTORY_(Class)                                                \
    QDSUPPORT_API Class Get##Class(const CVString& sMessage, const CVString& sFile, \
                                   std::int32_t iLine, const CVString& sFunction,   \
                                   const ExecutionContextStack* poStack);

#define QD_EXCEPTION_CLASS(Class, Base, code)                    \
    class QDSUPPORT_API Class final : public Base                \
    {                                                            \
        QD_EXCEPTION_CLASS_BODY_(Class, Base)                    \
        CVString GetExceptionTypeByNumericCode() const override; \
    };                                                           \
    QD_EXCEPTION_FACTORY_(Class)

#define QD_EXCEPTION_BRANCH_CLASS(Class, Base, code)             \
    class QDSUPPORT_API Class : public Base                      \
    {                                                            \
        QD_EXCEPTION_CLASS_BODY_(Class, Base)                    \
        CVString GetExceptionTypeByNumericCode() const override; \
    };                                                           \
    QD_EXCEPTION_FACTORY_(Class)

#define QD_EXCEPTION_ABSTRACT_CLASS(Class, Base)                                   \
    class QDSUPPORT_API Class : public Base                                        \
    {                                                                              \
    public:                                                                        \
        Class(const CVString& sMessage, const CVString& sFile, std::int32_t iLine, \
              const CVString& sFunction, const ExecutionContextStack* poStack);    \
        Class& operator=(const Class&) = delete;                                   \
        ~Class() override;                                                         \
                                                                                   \
    protected:                                                                     \
        Class(const Class& oOther);                                                \
    };

// NOLINTEND(bugprone-macro-parentheses)

#include "utilities/debuggingandexceptions/velkorexceptionclasses.def"

#undef QD_EXCEPTION_CLASS
#undef QD_EXCEPTION_BRANCH_CLASS
#undef QD_EXCEPTION_ABSTRACT_CLASS
