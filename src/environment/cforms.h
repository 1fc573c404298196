// CForms: the forms database of the print system as one printer sees it, by
// form number or by name.
#pragma once

#include "platform/exports.h"
#include "platform/printsystem/printsystem.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <vector>

/// One form of the database. Sizes in thousandths of a millimetre.
struct CFormRecord
{
    WORD wFormNumber;  ///< the form's number: its place in the database, from 1
    DWORD dwFlags;     ///< FORM_USER, FORM_BUILTIN, FORM_PRINTER
    CVString sName;
    SIZE Size;
    platform::RECTL ImageableArea;
};

/// A snapshot of the forms database, in the print system's order, whose
/// positions are the form numbers (paper numbers of the public DEVMODE from 1).
/// Read once, at construction or on first use; `AddFormW` reads it again. A
/// database that cannot be read counts as empty. One object belongs to one
/// thread; never throws beyond allocation.
class QDSUPPORT_API CForms
{
public:
    using FORM_INFO_1W = platform::FORM_INFO_1W;

    /// The handle is not owned. With `fLoadNow` the database is read here,
    /// else on the first question.
    CForms(HANDLE hPrinter, bool fLoadNow);

    DWORD GetNumberOfForms();
    /// The form of that number (1 to GetNumberOfForms), or null.
    const CFormRecord* GetFormW(DWORD dwFormNumber);
    /// The form of that name (letter case ignored), or null.
    const CFormRecord* GetFormW(const CVString& sName);
    /// Adds a user form to the database through `hPrinter` and reads the
    /// database again; false when the print system refuses it (a form of that
    /// name exists, a bad size), with its code as the thread's last error.
    bool AddFormW(HANDLE hPrinter, const FORM_INFO_1W* poForm);

private:
    void Load();

    HANDLE m_hPrinter;
    bool m_fLoaded = false;
    std::vector<CFormRecord> m_voForms;
};
