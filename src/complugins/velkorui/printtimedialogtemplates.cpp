// The dialog templates of the print-time dialogs: this library's resources,
// found by id through the module-resource table that the library exports.
// Every text is set at run time from the language library.
#include "platform/windows/dialogcontrols.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/moduleresources.h"

namespace
{

using platform::DialogControl;
using platform::DialogTemplate;

// Lays out ten dialogs as constant data and hands them out through one exported function. The
// control arrays come first, the accounting ones put together from shared macros. Dialog() joins
// each array to an id, a size and its control count, s_aDialogs collects the results, and s_oTable
// sets them beside the manifest entry. The table points at these arrays, so they must keep static
// storage. Order inside an array matters too, because Windows takes the Tab order and the radio
// groups from it.
constexpr DWORD kPassword = platform::ES_PASSWORD | WS_TABSTOP;
constexpr DWORD kEdit = WS_TABSTOP;
// Enter presses the default button, so a template gives this style to one button only, the one
// with id 1 (IDOK on Windows).
constexpr DWORD kDefault = platform::BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD kPush = platform::BS_PUSHBUTTON | WS_TABSTOP;
// Checking an auto radio button clears the others of its group. The group begins at the control
// that carries WS_GROUP, so the arrays add that flag to the first radio button only.
constexpr DWORD kRadio = platform::BS_AUTORADIOBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = platform::BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kList = platform::CBS_DROPDOWNLIST | WS_TABSTOP;

// Field 1021 is read-only and has no WS_TABSTOP, so Tab goes from 1019 straight to button 1.
constexpr DialogControl s_aSecurePrint[] = {
    {1016, u"Static", u"", RECT{7, 7, 90, 17}},
    {1017, u"Edit", u"", RECT{95, 5, 200, 17}, kPassword},
    {1018, u"Static", u"", RECT{7, 24, 90, 34}},
    {1019, u"Edit", u"", RECT{95, 22, 200, 34}, kPassword},
    {1020, u"Static", u"", RECT{7, 41, 90, 51}},
    {1021, u"Edit", u"", RECT{95, 39, 200, 51}, platform::ES_READONLY},
    {1022, u"Static", u"", RECT{7, 58, 200, 78}},
    {1023, u"Static", u"", RECT{7, 80, 200, 90}},
    {1024, u"Static", u"", RECT{7, 92, 200, 102}},
    {1025, u"Static", u"", RECT{205, 5, 225, 25}},
    {1, u"Button", u"", RECT{95, 108, 145, 122}, kDefault},
    {2, u"Button", u"", RECT{150, 108, 200, 122}, kPush},
};

// Control ids need to be unique only within one dialog: 1021 is read-only in s_aSecurePrint but
// can be edited here. Its row precedes 1017, so Tab reaches it before the password field.
constexpr DialogControl s_aLdapLogin[] = {
    {1020, u"Static", u"", RECT{30, 7, 110, 17}},
    {1021, u"Edit", u"", RECT{115, 5, 230, 17}, kEdit},
    {1016, u"Static", u"", RECT{30, 24, 110, 34}},
    {1017, u"Edit", u"", RECT{115, 22, 230, 34}, kPassword},
    {1026, u"Static", u"", RECT{5, 5, 25, 25}},
    {1, u"Button", u"", RECT{180, 42, 230, 56}, kDefault},
};

// The accounting fields, by the controls of the templates.
#define QD_USER_ID                                      \
    {1000, u"Static", u"", RECT{7, 7, 90, 17}},         \
    {                                                   \
        1001, u"Edit", u"", RECT{95, 5, 200, 17}, kEdit \
    }
// A combo box's height includes its dropped list: 22 to 80 is the open box, and closed it takes
// about one line. It shares its row with QD_USER_PASSCODE, so a template uses one or the other.
#define QD_ACCOUNT_TYPE                                      \
    {1003, u"Static", u"", RECT{7, 24, 90, 34}},             \
    {                                                        \
        1002, u"ComboBox", u"", RECT{95, 22, 200, 80}, kList \
    }
#define QD_ACCOUNT_ID                                    \
    {1004, u"Static", u"", RECT{7, 64, 90, 74}},         \
    {                                                    \
        1005, u"Edit", u"", RECT{95, 62, 200, 74}, kEdit \
    }
// The field starts disabled and takes no input until code enables it.
#define QD_USER_PASSCODE                                                             \
    {1007, u"Static", u"", RECT{7, 24, 90, 34}},                                     \
    {                                                                                \
        1008, u"Edit", u"", RECT{95, 22, 200, 34}, kPassword | platform::WS_DISABLED \
    }
#define QD_BILLING_ID                                    \
    {1009, u"Static", u"", RECT{7, 81, 90, 91}},         \
    {                                                    \
        1010, u"Edit", u"", RECT{95, 79, 200, 91}, kEdit \
    }
#define QD_BILLING_PASSCODE                                                           \
    {1011, u"Static", u"", RECT{7, 98, 90, 108}},                                     \
    {                                                                                 \
        1012, u"Edit", u"", RECT{95, 96, 200, 108}, kPassword | platform::WS_DISABLED \
    }
// Stands last in every accounting array, so Tab reaches the buttons after the fields. Like the
// other macros it ends without a comma, which the array using it supplies.
#define QD_BUTTONS                                            \
    {1, u"Button", u"", RECT{40, 120, 90, 134}, kDefault},    \
        {2, u"Button", u"", RECT{95, 120, 145, 134}, kPush},  \
    {                                                         \
        1006, u"Button", u"", RECT{150, 120, 200, 134}, kPush \
    }

// A field macro adds two controls, label and input, and QD_BUTTONS adds three, so this array has 2
// + 2 + 2 + 3 = 9.
constexpr DialogControl s_aAccounting1[] = {QD_USER_ID, QD_ACCOUNT_TYPE, QD_ACCOUNT_ID, QD_BUTTONS};
constexpr DialogControl s_aAccounting2[] = {QD_USER_ID, QD_USER_PASSCODE, QD_ACCOUNT_ID,
                                            QD_BUTTONS};
constexpr DialogControl s_aAccounting3[] = {QD_USER_ID, QD_USER_PASSCODE, QD_BUTTONS};
constexpr DialogControl s_aAccounting4[] = {QD_BILLING_ID, QD_BILLING_PASSCODE, QD_BUTTONS};
constexpr DialogControl s_aAccounting5[] = {QD_ACCOUNT_ID, QD_BUTTONS};
constexpr DialogControl s_aAccounting6[] = {QD_USER_ID,    QD_USER_PASSCODE,    QD_ACCOUNT_ID,
                                            QD_BILLING_ID, QD_BILLING_PASSCODE, QD_BUTTONS};
constexpr DialogControl s_aAccounting7[] = {
    {1013, u"Button", u"", RECT{7, 5, 200, 15}, kRadio | platform::WS_GROUP},
    {1014, u"Button", u"", RECT{7, 17, 200, 27}, kRadio},
    {1015, u"Static", u"", RECT{7, 29, 200, 39}},
    QD_USER_ID,
    QD_ACCOUNT_TYPE,
    QD_ACCOUNT_ID,
    QD_BUTTONS};

#undef QD_USER_ID
#undef QD_ACCOUNT_TYPE
#undef QD_ACCOUNT_ID
#undef QD_USER_PASSCODE
#undef QD_BILLING_ID
#undef QD_BILLING_PASSCODE
#undef QD_BUTTONS

// The radio buttons run 2007, 2005, 2004 from top to bottom, not in id order. 2006 is a check box
// and toggles on its own.
constexpr DialogControl s_aReaderWarning[] = {
    {2000, u"Static", u"", RECT{30, 7, 260, 80}},
    {2003, u"Static", u"", RECT{5, 5, 25, 25}},
    {2007, u"Button", u"", RECT{30, 85, 260, 95}, kRadio | platform::WS_GROUP},
    {2005, u"Button", u"", RECT{30, 97, 260, 107}, kRadio},
    {2004, u"Button", u"", RECT{30, 109, 260, 119}, kRadio},
    {2006, u"Button", u"", RECT{30, 124, 260, 134}, kCheck},
    {1, u"Button", u"", RECT{210, 140, 260, 154}, kDefault},
};

// N is deduced from the array, so adding a control needs no count to be edited: s_aAccounting5
// gives 2 + 3 = 5. The array is taken by reference, since a plain pointer would lose its length.
template <std::size_t N>
constexpr DialogTemplate Dialog(int iId, int cx, int cy, const DialogControl (&aControls)[N],
                                DWORD dwExStyle = 0)
{
    return DialogTemplate{iId, cx, cy, u"", aControls, static_cast<int>(N), dwExStyle};
}

constexpr DWORD kContextHelp = platform::WS_EX_CONTEXTHELP;

// Each size leaves a margin of 6 or 7 beyond the outermost controls: in dialog 104 the right edge
// 225 gives 232 and the bottom edge 122 gives 128. Enlarge it here when a control moves outwards.
const DialogTemplate s_aDialogs[] = {
    Dialog(104, 232, 128, s_aSecurePrint),
    Dialog(1027, 236, 62, s_aLdapLogin),
    Dialog(1, 207, 140, s_aAccounting1, kContextHelp),
    Dialog(2, 207, 140, s_aAccounting2, kContextHelp),
    Dialog(3, 207, 140, s_aAccounting3, kContextHelp),
    Dialog(4, 207, 140, s_aAccounting4, kContextHelp),
    Dialog(5, 207, 140, s_aAccounting5, kContextHelp),
    Dialog(6, 207, 140, s_aAccounting6, kContextHelp),
    Dialog(7, 207, 140, s_aAccounting7, kContextHelp),
    Dialog(8, 266, 160, s_aReaderWarning),
};

/// The library's manifest (resource 2 of type 24), from which its print-time
/// dialog threads make the activation context they show their dialogs in.
constexpr char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
    "<assemblyIdentity type=\"win32\" name=\"Velkor.PrinterDriver.UI\" version=\"5.433.8.0\"/>"
    "</assembly>";

// The size leaves out the string's closing null, so a reader gets the XML text alone. The
// reinterpret_cast is not allowed in a constant expression, hence const and not constexpr.
const platform::ModuleCustomResource s_aCustom[] = {
    {nullptr, 2, nullptr, 24, reinterpret_cast<const std::uint8_t*>(kManifest),
     static_cast<std::uint32_t>(sizeof kManifest - 1)},
};

// Both counts are computed from their arrays, now 1 custom resource and 10 dialogs, so a new entry
// is picked up without a change here.
const platform::ModuleResourceTable s_oTable = {
    2,         0,
    nullptr,   static_cast<std::uint32_t>(sizeof s_aCustom / sizeof s_aCustom[0]),
    s_aCustom, static_cast<std::uint32_t>(sizeof s_aDialogs / sizeof s_aDialogs[0]),
    s_aDialogs};

}  // namespace

// C linkage keeps the name unmangled for a lookup by name, and default visibility exports it even
// from a build that hides symbols. The caller gets a pointer to static data and must not free it.
extern "C" __attribute__((visibility("default"))) const platform::ModuleResourceTable*
QdModuleResources()
{
    return &s_oTable;
}
