// One canonical line per constraint definition, so that what two readers
// made of a document can be compared as text.
#pragma once

#include "platform/exports.h"

#include <string>

class ConstraintMkIIDefinition;
class IConditionMkII;

namespace xmlconstraintdump
{

/// "ADD" or "REMOVE", the file mark, trigger, target and constraint options:
/// per condition its class code, feature keyword, contexts as keyword paths
/// with include or exclude, comparison and values, the condition options'
/// dump and the mixed-size choice; complex members in order.
QDENGINE_API std::string GetCanonicalLine(const ConstraintMkIIDefinition& oDefinition,
                                          bool fRemoval);
QDENGINE_API std::string GetConditionText(const IConditionMkII& oCondition);

}  // namespace xmlconstraintdump
