// OldPhonebook: the phonebook files that earlier fax set-ups of the user left
// behind, found by path, and the copy of the oldest kind into the user's
// documents folder, so that a caller can offer them for conversion.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

/// Five paths, each empty until found. Only works with paths and files; it
/// never reads a phonebook. Used by one thread at a time; never throws.
class QDENGINE_API OldPhonebook
{
public:
    /// Looks for the documents folder's "default.pb"; only when it is not
    /// there, for the phonebook the old fax set-up names; then for
    /// "default.vpb" and the path of "default.vpb2".
    OldPhonebook();
    OldPhonebook(const OldPhonebook& oOther) = default;
    OldPhonebook& operator=(const OldPhonebook& oOther) = default;
    virtual ~OldPhonebook() = default;

    /// The phonebook "Fax Setup" / "Phonebook" of the Windows folder's
    /// faxsetup.ini names, else "default.pb" in the temporary folder; empty
    /// when neither file exists.
    CVString GetOldPhonebookFile();
    /// The old phonebook file's name in the documents folder.
    CVString GetOldPhonebookInNewLocation();
    /// "default.vpb2" in the documents folder (not tested for existence).
    CVString GetNewPhonebook();
    /// "default.pb" in the documents folder (not tested for existence).
    CVString GetVPDPhonebook();
    /// "default.vpb" in the documents folder; empty when it does not exist.
    CVString GetOldVPBPhonebook();

    bool FoundOldPhonebookFile() const { return !m_sOldPhonebookFile.IsEmpty(); }
    bool FoundVPDPhonebookFile() const { return !m_sVPDPhonebook.IsEmpty(); }
    bool FoundOldVPBPhonebookFile() const { return !m_sOldVPBPhonebook.IsEmpty(); }

    /// Copies the old phonebook file to its new location unless a file is
    /// there already; the new location on success, else the new phonebook
    /// path. The old file stays.
    CVString MoveOldFileToNewLocation();

private:
    static CVString InDocuments(const char16_t* pszName);

    CVString m_sOldPhonebookFile;
    CVString m_sOldPhonebookInNewLocation;
    CVString m_sNewPhonebook;
    CVString m_sVPDPhonebook;
    CVString m_sOldVPBPhonebook;
};
