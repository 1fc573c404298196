// The forms database read through the print system's EnumForms.
#include "environment/cforms.h"

#include "platform/core/lasterror.h"

#include <cstddef>

CForms::CForms(HANDLE hPrinter, bool fLoadNow) : m_hPrinter(hPrinter)
{
    if (fLoadNow)
        Load();
}

void CForms::Load()
{
    m_fLoaded = true;
    m_voForms.clear();
    DWORD cbNeeded = 0;
    DWORD dwCount = 0;
    DWORD dwError = platform::EnumForms(m_hPrinter, 1, nullptr, 0, &cbNeeded, &dwCount);
    if (dwError != ERROR_INSUFFICIENT_BUFFER || cbNeeded == 0)
        return;
    // The records and their strings: FORM_INFO_1W is aligned for its pointers.
    std::vector<std::max_align_t> vBuffer((cbNeeded + sizeof(std::max_align_t) - 1) /
                                          sizeof(std::max_align_t));
    auto* pbBuffer = reinterpret_cast<BYTE*>(vBuffer.data());
    dwError = platform::EnumForms(m_hPrinter, 1, pbBuffer, cbNeeded, &cbNeeded, &dwCount);
    if (dwError != ERROR_SUCCESS)
        return;
    const auto* poForms = reinterpret_cast<const FORM_INFO_1W*>(pbBuffer);
    for (DWORD i = 0; i < dwCount && i < 0xFFFF; ++i)
        m_voForms.push_back(CFormRecord{static_cast<WORD>(i + 1), poForms[i].Flags,
                                        CVString(poForms[i].pName), poForms[i].Size,
                                        poForms[i].ImageableArea});
}

DWORD CForms::GetNumberOfForms()
{
    if (!m_fLoaded)
        Load();
    return static_cast<DWORD>(m_voForms.size());
}

const CFormRecord* CForms::GetFormW(DWORD dwFormNumber)
{
    if (dwFormNumber == 0 || dwFormNumber > GetNumberOfForms())
        return nullptr;
    return &m_voForms[dwFormNumber - 1];
}

const CFormRecord* CForms::GetFormW(const CVString& sName)
{
    GetNumberOfForms();
    for (const CFormRecord& oForm : m_voForms)
        if (oForm.sName.CompareNoCase(sName.GetString()) == 0)
            return &oForm;
    return nullptr;
}

bool CForms::AddFormW(HANDLE hPrinter, const FORM_INFO_1W* poForm)
{
    if (poForm == nullptr)
    {
        platform::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const DWORD dwError = platform::AddForm(hPrinter, 1, reinterpret_cast<const BYTE*>(poForm));
    if (dwError != ERROR_SUCCESS)
    {
        platform::SetLastError(dwError);
        return false;
    }
    Load();
    return true;
}
