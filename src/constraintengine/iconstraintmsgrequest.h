// IConstraintMsgRequest: a request for a message, carried by a constraint's
// options, that the generator of its message type turns into text.
#pragma once

#include "constraintengine/iconstraintmsggenerator.h"
#include "platform/exports.h"

/// Implemented by the context-based restrictions (message type 0).
class QDENGINE_API IConstraintMsgRequest
{
public:
    virtual ~IConstraintMsgRequest() = default;
    virtual bool IsEqual(const IConstraintMsgRequest& oOther) const = 0;
    virtual bool LessThan(const IConstraintMsgRequest& oOther) const = 0;
    virtual void Dump() const {}

    IConstraintMsgGenerator::ConstraintMsgTypeEnum GetConstraintMsgTypeEnum() const
    {
        return m_eMsgType;
    }

protected:
    explicit IConstraintMsgRequest(IConstraintMsgGenerator::ConstraintMsgTypeEnum eMsgType)
        : m_eMsgType(eMsgType)
    {
    }
    IConstraintMsgRequest(const IConstraintMsgRequest&) = default;
    IConstraintMsgRequest& operator=(const IConstraintMsgRequest&) = default;

private:
    IConstraintMsgGenerator::ConstraintMsgTypeEnum m_eMsgType;
};
