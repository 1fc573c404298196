// XmlConstraintImport: the definitions that a constraint-file reader made of
// one document, handed to the integrator once the read ended, cleanly or
// not.
#pragma once

#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/xmlconstraintservices.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <vector>

/// The definitions of one document, kept until the read ended; a read that
/// broke off keeps those made before the break.
class QDENGINE_API XmlConstraintImport
{
public:
    struct Entry
    {
        SharedPtr<ConstraintMkIIDefinition> poDefinition;
        bool fRemoval = false;
    };

    explicit XmlConstraintImport(const XmlConstraintServices& oServices) : m_oServices(oServices) {}
    void Add(const Entry& oEntry) { m_voEntries.push_back(oEntry); }
    const std::vector<Entry>& GetEntries() const { return m_voEntries; }
    /// Hands every definition to the integrator, in document order; false
    /// when there was none.
    bool Commit() const;

private:
    XmlConstraintServices m_oServices;
    std::vector<Entry> m_voEntries;
};
