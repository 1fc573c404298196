// The print system's merge of a delta print ticket over a base, element by
// element, before the driver validates the result.
//
// Each root child of the delta that names a setting (a psf:Feature, a
// psf:ParameterInit or a psf:Property with its "name") replaces the base's
// element of the same kind and name, with everything below it; one the base
// lacks is appended; one whose name is in no namespace (a prefix the delta
// does not declare) is left out. Names are compared by namespace URI and local name, so
// that the two tickets' prefixes need not agree: what is copied is written
// with the base's prefixes, and a namespace the base does not declare is
// declared on its root (with the delta's prefix when the base leaves it free,
// else "ns0000", "ns0001", ...). The base's elements and declarations that
// the delta does not name stay as they are, whoever owns them.
//
// The scope narrows what takes part: the scope of a setting follows the
// start of its local name, as the keywords of the Print Schema do ("Job...",
// "Document...", "Page..."); a name without one of these starts counts as a
// page setting. A merge of a scope takes the delta's settings of that scope
// and the narrower ones; the delta's wider settings are left out, and the
// base's stay.
//
// Tickets are parsed without the network, DTDs or entities; bytes that are
// no well-formed XML, a document with a DTD, a root other than the
// framework's PrintTicket, more than `kMostTicketBytes` bytes or more than
// `kMostTicketNamespaceDeclarations` namespace declarations
// (ticketnamespaces.h) are refused, and so is a merge whose result would
// declare more than that.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace platform
{

class PrintTicketMerge final
{
public:
    /// The largest ticket that is read.
    static constexpr std::size_t kMostTicketBytes = 8u << 20;

    PrintTicketMerge();
    ~PrintTicketMerge();
    PrintTicketMerge(const PrintTicketMerge&) = delete;
    PrintTicketMerge& operator=(const PrintTicketMerge&) = delete;

    /// Parses the base and the delta (empty: no delta, the base alone) and
    /// merges them for the scope (0 page, 1 document, 2 job). S_OK;
    /// E_INVALIDARG for another scope; E_PRINTTICKET_FORMAT for a ticket that
    /// is refused (`IsDeltaRefused` tells which); E_OUTOFMEMORY.
    HRESULT Merge(std::span<const BYTE> vbBase, std::span<const BYTE> vbDelta, DWORD dwScope);

    /// Whether the refused ticket of the last `Merge` was the delta.
    bool IsDeltaRefused() const { return m_fDeltaRefused; }
    /// Whether the refused ticket of the last `Merge` (or the ticket it would
    /// have made) declares more namespaces than a ticket may.
    bool IsTooManyNamespaces() const { return m_fTooManyNamespaces; }

    /// The merged ticket as UTF-8 XML; empty before a successful `Merge`.
    std::string GetMergedXml() const;

    /// The ticket `vbValidated` (the merged ticket as the driver validated
    /// it) with the base's own element put back for each setting that the
    /// delta brought over one of the base's and that the driver dropped: a
    /// setting of the delta that the driver cannot hold gives way to the
    /// base's. False, and `rsResult` left alone, when nothing was put back or
    /// the validated ticket is refused.
    bool PutBackGivenWay(std::span<const BYTE> vbValidated, std::string& rsResult) const;

private:
    struct State;
    std::unique_ptr<State> m_poState;
    bool m_fDeltaRefused = false;
    bool m_fTooManyNamespaces = false;
};

}  // namespace platform
