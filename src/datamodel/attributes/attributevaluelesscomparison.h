// AttributeValueLessComparison: the order in which lists of values sort their elements.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "platform/exports.h"

/// First `LessThan` second; callers derive for other orders.
class QDENGINE_API AttributeValueLessComparison
{
public:
    AttributeValueLessComparison() = default;
    AttributeValueLessComparison(const AttributeValueLessComparison&) = default;
    AttributeValueLessComparison& operator=(const AttributeValueLessComparison&) = default;
    virtual ~AttributeValueLessComparison() = default;

    virtual bool operator()(const AttributeValue& oFirst, const AttributeValue& oSecond) const
    {
        return oFirst.LessThan(oSecond);
    }
};
