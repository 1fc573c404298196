// XmlConstraintRecorder: an integrator that keeps the canonical line of each
// definition it receives, in order.
#pragma once

#include "constraintengine/iconstraintsintegratormkii.h"
#include "platform/exports.h"

#include <string>
#include <vector>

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
