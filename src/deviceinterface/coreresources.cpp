// The core library's resources: the finisher capabilities document (type
// "XMLFILE", identifier 100), made at build time from
// finishercapabilities.xml beside this file, and the templates of the
// phonebook's warning dialog, which the phonebook finds through the program's
// module (every program that runs the core library has them).
#include "deviceinterface/finishercapabilities.h"
#include "deviceinterface/finisherdatabase.h"
#include "lanfax/ldapphonebook/phonebookwarning.h"
#include "platform/windows/dialogcontrols.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/moduleresources.h"

#include <cstdint>

namespace
{

const platform::ModuleCustomResource s_aCustom[] = {
    {nullptr, FinisherDatabase::s_uiResourceId, FinisherDatabase::s_pszResourceType, 0,
     reinterpret_cast<const std::uint8_t*>(kFinisherCapabilities),
     static_cast<std::uint32_t>(sizeof(kFinisherCapabilities) - 1)},
};

// The warning: icon, text and the one button; every text is set at run time.
constexpr platform::DialogControl s_aWarning[] = {
    {phonebookwarning::kIcon, u"Static", u"", RECT{7, 7, 27, 27}},
    {phonebookwarning::kText, u"Static", u"", RECT{35, 7, 230, 47}},
    {phonebookwarning::kButton, u"Button", u"", RECT{95, 55, 145, 69},
     platform::BS_DEFPUSHBUTTON | WS_TABSTOP},
};
// The right-to-left form: the icon on the right, the text to its left.
constexpr platform::DialogControl s_aWarningRightToLeft[] = {
    {phonebookwarning::kIcon, u"Static", u"", RECT{210, 7, 230, 27}},
    {phonebookwarning::kText, u"Static", u"", RECT{7, 7, 202, 47}},
    {phonebookwarning::kButton, u"Button", u"", RECT{95, 55, 145, 69},
     platform::BS_DEFPUSHBUTTON | WS_TABSTOP},
};
const platform::DialogTemplate s_aDialogs[] = {
    {phonebookwarning::kTemplate, 237, 76, u"", s_aWarning, 3},
    {phonebookwarning::kTemplateRightToLeft, 237, 76, u"", s_aWarningRightToLeft, 3},
};

const platform::ModuleResourceTable s_oTable = {
    2,         0,
    nullptr,   static_cast<std::uint32_t>(sizeof s_aCustom / sizeof s_aCustom[0]),
    s_aCustom, static_cast<std::uint32_t>(sizeof s_aDialogs / sizeof s_aDialogs[0]),
    s_aDialogs};

}  // namespace

extern "C" __attribute__((visibility("default"))) const platform::ModuleResourceTable*
QdModuleResources()
{
    return &s_oTable;
}
