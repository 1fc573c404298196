// Access control and integrity levels of files, folders and registry keys:
// ResourceAccessControl and its two kinds, FileAccessControl and
// RegistryAccessControl, over the platform's security records
// (platform/identity/securityrecords.h), and the naming of per-user keys
// after the thread's owner.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <memory>

class RegistryKey;

/// Changes who may use an object and which integrity level guards it, so that
/// data written by one process (the spooler, a service account, a
/// low-integrity application) can be used by the others. Created on the
/// caller's stack for one change. Reports failure by its bool results and
/// throws nothing.
class QDSUPPORT_API ResourceAccessControl
{
public:
    /// Kept rights and level: change nothing of them.
    static constexpr DWORD KEEP_EXISTING_ACCESS_RIGHTS = 0;
    static constexpr DWORD KEEP_EXISTING_INTEGRITY_LEVEL = 0;

    /// Access modes of an explicit entry (the numbers of the security service).
    enum AccessModeEnum
    {
        GRANT_ACCESS = 1,  ///< adds the rights to what the trustee has
        SET_ACCESS = 2,    ///< the trustee's explicit entries become this one
        DENY_ACCESS = 3,   ///< refuses the rights
    };

    /// Object types (SE_OBJECT_TYPE).
    static constexpr DWORD SE_FILE_OBJECT = 1;
    static constexpr DWORD SE_REGISTRY_KEY = 4;

    /// An object given by its handle: a registry key handle for
    /// SE_REGISTRY_KEY (the object's path is the key's).
    ResourceAccessControl(DWORD dwObjectType, HANDLE hObject);
    virtual ~ResourceAccessControl();
    ResourceAccessControl(const ResourceAccessControl&) = delete;
    ResourceAccessControl& operator=(const ResourceAccessControl&) = delete;

    virtual void Dump() const {}

    bool GrantAccessRights(DWORD dwRights, const CVString& sTrustee);
    bool SetAccessRights(DWORD dwRights, const CVString& sTrustee);
    bool DenyAccessRights(DWORD dwRights, const CVString& sTrustee);
    /// Only the label: a level other than 0x2000 writes a mandatory label
    /// that refuses writes from lower levels; 0x2000 (medium) removes it.
    bool SetIntegrityLevel(DWORD dwLevel);

    /// Changes the trustee's rights (when `dwRights` is not 0) and the label
    /// (when `dwLevel` is not 0, from version 6.0 on) in one write. With
    /// neither, true without touching the object. A file or key that this
    /// object opens must be opened for changing, and the thread's token may
    /// open it so only with the right to change its security; otherwise
    /// false, the object unchanged.
    bool ChangeAccessRightsAndIntegrityLevel(DWORD dwRights, AccessModeEnum eMode, DWORD dwLevel,
                                             const CVString& sTrustee);

    /// The level of the object's label, or 0x2000 (medium) without one;
    /// `dwError` gets the code of the query.
    DWORD GetIntegrityLevel(DWORD& dwError);

    /// The account name (without domain) of a SID given as text; false, the
    /// name empty, when the SID names no account.
    static bool GetTrusteeNameFromStringSid(const CVString& sSid, CVString& sName);
    /// The same for a SID as GetSidFromTrustee returns it.
    static bool GetTrusteeNameFromSid(const ByteBuffer& oSid, CVString& sName);

    /// The name of the per-user key of the thread's owner: the SID of the
    /// thread's token (else the process's), "S-1-5-XX" for the well-known
    /// service accounts (S-1-5-nn), "S-ANONYMOUS" or "S-LOW" when no token
    /// can be opened for those reasons, else "S-UNKNOWN".
    static CVString CreateRegKeyNameBasedOnThreadOwner();
    /// "S-1-5-XX".
    static CVString GetRegKeyNameForSystemAccounts();
    /// The key name of a SID text by the rule above.
    static CVString GetRegKeyNameForSid(const CVString& sSid);

protected:
    /// The object's handle, opened on first use; INVALID_HANDLE_VALUE when it
    /// cannot be opened.
    virtual HANDLE GetHandle();

    /// The SID of an account name, as UTF-16 text bytes; empty when none.
    static ByteBuffer GetSidFromTrustee(const CVString& sTrustee);

    DWORD m_dwObjectType;
    bool m_fOpenedForChanging = false;
    HANDLE m_hObject;
    CVString m_sObjectPath;

private:
    /// The handle came from the caller, with whatever rights it was opened
    /// with; otherwise the object opens its own, for changing or not.
    bool m_fHandleGiven = false;
};

/// A file or folder by its Windows-form path.
class QDSUPPORT_API FileAccessControl final : public ResourceAccessControl
{
public:
    /// The path is kept without a trailing backslash. Opened for changing,
    /// the thread's token needs the standard rights on the object (write-DAC
    /// and write-owner among them), else generic read, as the system's open
    /// asks of a handle for that use.
    FileAccessControl(const CVString& sPath, bool fOpenForChanging);
    ~FileAccessControl() override;

protected:
    /// The object exists: a handle that stands for it; else INVALID_HANDLE_VALUE.
    HANDLE GetHandle() override;
};

/// A registry key below a root.
class QDSUPPORT_API RegistryAccessControl final : public ResourceAccessControl
{
public:
    RegistryAccessControl(HKEY hRoot, const CVString& sSubKey, bool fOpenForChanging);
    ~RegistryAccessControl() override;

protected:
    /// Creates or opens the key once and answers its handle.
    HANDLE GetHandle() override;

private:
    HKEY m_hRoot;
    CVString m_sSubKey;
    std::unique_ptr<RegistryKey> m_poKey;
};
