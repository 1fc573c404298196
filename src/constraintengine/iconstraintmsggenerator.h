// IConstraintMsgGenerator: turns the message requests of one message type into
// one text. Generators register with the constraint engine under their type.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <vector>

class IConstraintMsgRequest;

class QDENGINE_API IConstraintMsgGenerator
{
public:
    /// Which generator a request goes to; 0 is the context-based restrictions'
    /// messages, which go to the CBR button.
    enum ConstraintMsgTypeEnum : std::int32_t
    {
        CMT_CBR_MESSAGE = 0,
    };

    virtual ~IConstraintMsgGenerator() = default;
    /// One text for all the requests, which are of this generator's type.
    virtual CVString GenerateMessage(
        const std::vector<SharedPtr<IConstraintMsgRequest>>& vpoRequests) = 0;
    virtual bool IsEqual(const IConstraintMsgGenerator& oOther) const = 0;
    virtual bool LessThan(const IConstraintMsgGenerator& oOther) const = 0;
    virtual void Dump(bool /*fVerbose*/) const {}

    ConstraintMsgTypeEnum GetConstraintMsgTypeEnum() const { return m_eMsgType; }
    /// Dispatch to the concrete class; the base never compares the types.
    bool operator==(const IConstraintMsgGenerator& oOther) const { return IsEqual(oOther); }
    bool operator<(const IConstraintMsgGenerator& oOther) const { return LessThan(oOther); }

protected:
    explicit IConstraintMsgGenerator(ConstraintMsgTypeEnum eMsgType) : m_eMsgType(eMsgType) {}

private:
    IConstraintMsgGenerator() = default;
    IConstraintMsgGenerator(const IConstraintMsgGenerator& oOther) = default;
    IConstraintMsgGenerator& operator=(const IConstraintMsgGenerator& oOther) = default;

    ConstraintMsgTypeEnum m_eMsgType = CMT_CBR_MESSAGE;
};
