// PhonebookDB: one local fax phonebook file (personal or shared), reached
// through the driver package's phonebook library qdphonebook, which is loaded
// at run time. Opens, creates and closes the file, reads and changes its
// entries and groups as FAX_RECIPIENT records, filters them by name, and
// converts an older phonebook into the current UTF-16 format.
#pragma once

#include "driverpackage/qdphonebook/phonebookrecords.h"
#include "environment/operatingsystem.h"
#include "lanfax/ldapphonebook/faxrecipient.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <optional>
#include <utility>
#include <vector>

/// One local phonebook. Constructed, then `Initialize`d for a printer; the
/// library is loaded on first need and stays loaded until destruction. Every
/// operation works through the form (UTF-16 or ANSI) that the open phonebook's
/// UTF-16 flag chooses. Without the library, or with neither form complete,
/// every operation does nothing and reports failure. Used by one thread at a
/// time; never throws except for the printer-driver queries of `Initialize`
/// that are not `ExceptionPrintDriverFailure`.
///
/// Messages go through the platform presenter: the warning (open failure,
/// full phonebook, name already used) is shown as a message box with the
/// warning's title and text; the confirmations of deleting and the
/// duplicate-name box of renaming always, the others only when asked.
class QDENGINE_API PhonebookDB
{
public:
    PhonebookDB();
    virtual ~PhonebookDB();
    PhonebookDB(const PhonebookDB&) = delete;
    PhonebookDB& operator=(const PhonebookDB&) = delete;

    // ---- library, open, create, close ---------------------------------------

    /// Stores owner, printer name and shared; entry limit 0, UTF-16 and latest
    /// format true; looks for the library.
    void Initialize(HWND hOwner, const CVString& sPrinterName, bool bShared);
    /// The library file was found: in the printer driver's directory, or,
    /// without a printer name or a driver that answers, next to the host
    /// executable.
    bool IsPhonebookDllPresent();
    /// Loads the library once and binds each form whose eleven functions all
    /// resolve. True when at least one form is bound.
    bool LoadPhonebookDll();
    bool HasPhonebookDllBeenLoaded() { return LoadPhonebookDll(); }
    bool IsReady();

    /// Opens `sPath`, detecting its form and version; read-write, or read-only
    /// when that is all it allows (or when asked). False, with the path emptied
    /// and the open-failure warning shown, when it does not open.
    bool OpenPhonebook(const CVString& sPath, bool bReadOnly);
    bool OpenPhonebook(const CVString& sPath, int iAttempt, bool bReadOnly);
    bool CreatePhonebook(bool bUnicode) { return CreatePhonebook(m_sPhonebookPath, bUnicode); }
    bool CreatePhonebook(const CVString& sPath, bool bUnicode);
    void ClosePhonebook();

    void SetPhonebook(const CVString& sPath) { m_sPhonebookPath = sPath; }
    CVString GetPhonebook() const { return m_sPhonebookPath; }
    bool IsPhonebookUnicode() const { return m_bUnicodePhonebook; }
    bool IsPhonebookLatestVPB() const { return m_bLatestFormat; }
    int GetMaxEntryLimit() const { return m_iEntryLimit; }
    bool IsFileHandleValid() const;
    bool isPhonebookOpen() const;
    bool IsReadOnly() const { return m_bReadOnly; }
    /// The library file's path as `IsPhonebookDllPresent` found it.
    CVString GetPhonebookDllPath() const { return m_sDllPath; }
    /// Tests: takes the library from `sPath` instead; before the first load.
    void SetPhonebookDllPathForTesting(const CVString& sPath);

    // ---- entries ------------------------------------------------------------

    /// Empties the list and fills it with the entries that pass the current
    /// filter, in the library's order; groups only with `bIncludeGroups`.
    void LoadPhonebook(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients, bool bIncludeGroups);
    /// The library's GetEntry into the record (`PBE` or `WPBE` of the active
    /// form); id 0xFFFF looks up by name and fax number. -1 without library.
    int GetPhonebookEntry(void* pvEntry, const CVString& sName, const CVString& sFaxNumber,
                          short sId);
    /// The id (signed 16-bit) of the entry with that name and fax number, else -1.
    int GetPhonebookEntryId(const CVString& sName, const CVString& sFaxNumber);
    /// The library's AddEntry; shows the duplicate and full warnings when
    /// asked. -1 (ANSI) or 0 (UTF-16) without library.
    int AddEntry(void* pvEntry, bool bShowMessages);
    /// A new entry of these texts (a group when the fax number is empty);
    /// true when it was added.
    bool AddEntry(const CVString& sName, const CVString& sFaxNumber, const CVString& sOrganization,
                  const CVString& sVoicePhoneNumber, const CVString& sEmailAddress,
                  const CVString& sMailbox, bool bShowMessages);
    /// Puts the six texts into the record, each cut to its field.
    void FillPhonebookEntry(void* pvEntry, const CVString& sName, const CVString& sFaxNumber,
                            const CVString& sOrganization, const CVString& sVoicePhoneNumber,
                            const CVString& sEmailAddress, const CVString& sMailbox);
    /// The library's ModifyEntry; a used name shows the duplicate-name box.
    void ModifySelectedEntry(int iId, void* pvEntry, int* piError);
    int DeleteEntryFromPhonebook(int iId);
    /// Asks (once for several, per entry for one) and deletes; each result's
    /// bool tells whether its recipient was deleted. The list is emptied.
    void DeletePhonebookEntries(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                                std::vector<std::pair<int, bool>>& voResults);
    /// True when the count equals the entry limit exactly.
    bool isPhonebookFull(int iCount, bool bShowMessage);
    bool isPhonebookFull(const std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                         bool bShowMessage);
    /// Appends the record of the active form as a new FAX_RECIPIENT.
    void AddEntryToVector(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                          const void* pvEntry);
    /// Converts a recipient into the record of the active form.
    void fillEntry(void* pvEntry, const FAX_RECIPIENT* poRecipient);

    /// Entry records of the active form: allocated with the header's extra
    /// fields (at least five) and a member-id array, reset, freed.
    void* AllocEntry();
    void AllocFieldsMemory(void* pvEntry);
    void ResetAllFields(void* pvEntry);
    void FreeFieldsMemory(void* pvEntry);
    void FreeEntry(void* pvEntry);

    // ---- filters ------------------------------------------------------------

    /// Builds the active form's filter list from a text of words.
    void SetPhonebookFilter(const CVString& sFilter);
    void GetFilter(std::vector<SharedPtr<WFILTER>>& vpoFilters, const CVString& sPiece);
    void GetFilter(std::vector<SharedPtr<FILTER>>& vpoFilters, const CVString& sPiece);
    const std::vector<SharedPtr<WFILTER>>& GetWideFilters() const { return m_vpoWideFilters; }

    // ---- groups -------------------------------------------------------------

    void AllocGroupEntry();
    void RemoveGroupEntry();
    bool SetCurrentGroupId(short sId);
    int GetGroupId() const;
    void* GetCurrentGroupEntry() const;
    int GetCurrentGroupSize() const { return GetGroupMemberCount(); }
    int GetGroupMemberCount() const;
    void GetCurrentGroupMemberIds(short* psIds) const;
    int GetCurrentGroupEntryMember(int iIndex) const;
    /// Empties the list and fills it with the individual members of the
    /// current group.
    void LoadGroupMembers(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients);
    /// A new group of that name (brackets removed), or with an empty name a
    /// new name of product text 582 and a random number.
    bool AddGroup(CVString& sName, short* psId, bool bShowMessages);
    bool ModifyGroupName(CVString sName);
    bool AddEntryToGroup(short sGroup, short sEntry);
    bool AddEntryToGroup(short sGroup, const CVString& sName, const CVString& sFaxNumber);
    bool AddEntryToGroup(const CVString& sName, const CVString& sFaxNumber);
    bool AddEntryToGroup(const CVString& sName, const CVString& sFaxNumber,
                         const CVString& sOrganization, const CVString& sVoicePhoneNumber,
                         const CVString& sEmailAddress, const CVString& sMailbox,
                         bool bShowMessages);
    bool AddEntriesToGroup(short sGroup, const std::vector<SharedPtr<FAX_RECIPIENT>>& vpoMembers);
    bool AddEntriesToGroup(const std::vector<SharedPtr<FAX_RECIPIENT>>& vpoMembers);
    bool RemoveEntryFromGroup(short sGroup, short sEntry);
    void RemoveEntriesFromGroup(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients, int iGroup);
    void RemoveEntriesFromGroup(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients);
    int ResetCurrentGroup();

    // ---- conversion ---------------------------------------------------------

    /// Copies an older phonebook at the stored path (ANSI, or UTF-16 of a
    /// version other than 2.2) into a new current-format file beside it with
    /// the extension "vpb2", which becomes the stored path. True when every
    /// entry and group was copied. The argument changes nothing.
    bool ConvertPhonebook(bool bUnused);

    /// Shows the warning (title, text, button text) in the host program's
    /// warning dialog; answers what the dialog ended with (1), or -1 when it
    /// could not be shown (no template, nobody to show it to).
    int ShowWarningDialog(const CVString& sTitle, const CVString& sText, const CVString& sButton);
    /// What the last warning showed.
    const CVString& GetWarningTitle() const { return m_sWarningTitle; }
    const CVString& GetWarningText() const { return m_sWarningText; }
    const CVString& GetWarningButton() const { return m_sWarningButton; }

    /// The headers as the library filled them.
    const WPBHEADER& GetWideHeader() const { return m_oWideHeader; }

private:
    template <typename Form>
    friend struct PhonebookForm;
    friend struct WideFormTraits;
    friend struct AnsiFormTraits;

    bool IsWide() const { return m_bUnicodePhonebook; }
    void ClearHeaders();
    bool DllFileExists() const;
    void SetFormatOfCreated(std::uint8_t uMajor, std::uint8_t uMinor);
    void ShowDuplicateNameBox(bool bGroup, const CVString& sName, const CVString& sFaxNumber);
    int AskOkCancel(UINT uiTitle, const CVString& sText);

    PBE* m_poAnsiGroupEntry = nullptr;   ///< group being edited, ANSI phonebook
    WPBE* m_poWideGroupEntry = nullptr;  ///< group being edited, UTF-16 phonebook
    CVString m_sWarningText;
    CVString m_sWarningTitle;
    CVString m_sWarningButton;
    bool m_bReadOnly = true;  ///< the open phonebook could only be opened read-only
    PBHEADER m_oAnsiHeader{};
    WPBHEADER m_oWideHeader{};
    CVString m_sPhonebookPath;
    bool m_bReady = false;
    bool m_bDllLoaded = false;
    bool m_bDllPresent = false;
    bool m_bShared = false;
    HWND m_hOwner = nullptr;
    std::optional<PhonebookAnsiFunctions> m_oAnsiFunctions;  ///< bound when complete
    std::optional<PhonebookWideFunctions> m_oWideFunctions;  ///< bound when complete
    std::vector<SharedPtr<FILTER>> m_vpoAnsiFilters;
    std::vector<SharedPtr<WFILTER>> m_vpoWideFilters;
    CVString m_sDllPath;
    OperatingSystem m_oModuleHolder;
    CVString m_sPrinterName;
    bool m_bUnicodePhonebook = true;
    bool m_bUnicodeAvailable = false;
    bool m_bLatestFormat = true;
    int m_iEntryLimit = 0;
    bool m_bAnsiAvailable = false;
    bool m_bRightToLeft = false;
};
