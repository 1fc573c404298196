// CabContext: registry membership and the names handed to the library.
#include "utilities/compression/cabcontext.h"

#include "utilities/compression/cababstractfile.h"
#include "utilities/compression/cabfileobjectmanager.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/codepageconversion.h"

#include <cstring>

namespace
{

// Ties two pseudo-files to one library run by registering them and sharing one error text, and
// turns their names into the fixed ANSI buffers the library takes. The three name functions differ
// only in which part of the full name they pass to CopyAnsi, which throws rather than shorten or
// substitute.
void CopyAnsi(const CVString& sText, char (&achBuffer)[CabContext::kcbNameBuffer])
{
    std::string sAnsi;
    for (int i = 0; i < sText.GetLength(); ++i)
    {
        std::uint8_t byAnsi = 0;
        if (!CodePageConversion::UnitToAnsiByte(sText[i], byAnsi))
            QD_THROW(ExceptionFileOperationCompression);
        sAnsi.push_back(static_cast<char>(byAnsi));
    }
    // The terminating zero needs room too: 255 characters fit, 256 throw.
    if (sAnsi.size() >= sizeof(achBuffer))
        QD_THROW(ExceptionFileOperationCompression);
    std::memcpy(achBuffer, sAnsi.c_str(), sAnsi.size() + 1);
}

}  // namespace

CabContext::CabContext(CabAbstractFile& oInputFile, CabAbstractFile& oOutputFile)
    : m_roInputFile(oInputFile), m_roOutputFile(oOutputFile)
{
    CabFileObjectManager& oManager = CabFileObjectManager::GetInstance();
    oManager.AddEntry(&m_roInputFile);
    oManager.AddEntry(&m_roOutputFile);
    m_roInputFile.SetSharedErrorText(&m_sErrorText);
    m_roOutputFile.SetSharedErrorText(&m_sErrorText);
}

CabContext::~CabContext()
{
    // The files can outlive the context, so they must let go of m_sErrorText before it is
    // destroyed.
    m_roInputFile.SetSharedErrorText(nullptr);
    m_roOutputFile.SetSharedErrorText(nullptr);
}

void CabContext::GetNameWithoutPathFromFileObject(const CabAbstractFile& oFile,
                                                  char (&achBuffer)[kcbNameBuffer])
{
    const CVString& sName = oFile.GetFullName();
    // Without a backslash ReverseFind gives -1, so the part starts at 0 and is the whole name. In
    // "C:\dir\file.cab" the last backslash is at 6, and the name starts at 7.
    CopyAnsi(sName.Mid(sName.ReverseFind(u'\\') + 1), achBuffer);
}

void CabContext::GetPathFromFileObject(const CabAbstractFile& oFile,
                                       char (&achBuffer)[kcbNameBuffer])
{
    const CVString& sName = oFile.GetFullName();
    CopyAnsi(sName.Left(sName.ReverseFind(u'\\') + 1), achBuffer);
}

void CabContext::GetPathAndNameFromFileObject(const CabAbstractFile& oFile,
                                              char (&achBuffer)[kcbNameBuffer])
{
    CopyAnsi(oFile.GetFullName(), achBuffer);
}
