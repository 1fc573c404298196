// One canonical line per constraint definition, so that what two readers
// made of a document can be compared as text, and a recording integrator
// that keeps those lines in the order the definitions arrive.
#pragma once

#include "constraintengine/iconstraintsintegratormkii.h"
#include "platform/exports.h"

#include <string>
#include <vector>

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

/// Keeps the canonical line of every definition added or handed over for
/// removal, in order; message generators are ignored.
class QDENGINE_API XmlConstraintRecorder final : public IConstraintsIntegratorMkII
{
public:
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& poDefinition) override;
    void AddConstraintRemovalDefinition(
        const SharedPtr<ConstraintMkIIDefinition>& poDefinition) override;
    void RegisterConstraintMsgGenerator(const SharedPtr<IConstraintMsgGenerator>&) override {}

    const std::vector<std::string>& GetLines() const { return m_vsLines; }
    void Clear() { m_vsLines.clear(); }

private:
    std::vector<std::string> m_vsLines;
};
