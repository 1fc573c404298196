// Both constraint-file readers run over one document, with a recording
// integrator, so that tests compare the canonical lines of what each made.
#pragma once

#include "constraintengine/iconditionvalsethandlers.h"
#include "constraintengine/xmlconstraintparser.h"
#include "constraintengine/xmlconstraintrecorder.h"
#include "constraintengine/xmlliteconstraintparser.h"
#include "platform/paths/windowspath.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace xmlconstrainttest
{

/// Takes the registrations of media and tray conditions and computes nothing.
class InertConditionHandlers final : public IMediaSizeRangeConditionHandler,
                                     public IMediaSizeTypeConditionHandler,
                                     public ITrayMediaTypeHandler
{
public:
    void RegisterMediaSizeRangeCondition(MediaSizeRangeCondition&) override {}
    void RegisterMediaSizeTypeCondition(MediaSizeTypeCondition&) override {}
    void RegisterTrayTypeCondition(TrayTypeCondition&) override {}
};

/// What a reader made of a document: whether its entry point answered true,
/// and the lines the integrator received, in order.
struct ReadResult
{
    bool fResult = false;
    std::vector<std::string> vsLines;
};

inline std::string ReadWholeFile(const std::filesystem::path& oPath)
{
    std::ifstream oStream(oPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oStream), std::istreambuf_iterator<char>());
}

/// Runs both readers' entry points over documents, each with a fresh
/// recording integrator.
class ReaderPair
{
public:
    XmlConstraintServices Services(XmlConstraintRecorder& oRecorder)
    {
        return XmlConstraintServices{&oRecorder, &m_oHandlers, &m_oHandlers, &m_oHandlers};
    }
    ReadResult ReadWithDocumentReader(const std::string& sDocument)
    {
        XmlConstraintRecorder oRecorder;
        ReadResult oResult;
        oResult.fResult = ImportXmlConstraintsFromBuffer(
            Services(oRecorder), ByteBuffer(sDocument.begin(), sDocument.end()));
        oResult.vsLines = oRecorder.GetLines();
        return oResult;
    }
    ReadResult ReadWithStreamingReader(const std::string& sDocument)
    {
        // A file of the machine root's drive, which the reader opens by its
        // Windows form.
        const std::u16string sPath =
            u"C:\\ConstraintTests\\document" +
            std::u16string(CVString::FromUtf8(std::to_string(m_iFile++)).GetString()) + u".xml";
        std::filesystem::path oPath;
        ReadResult oResult;
        if (platform::MapWindowsPath(sPath, oPath) != ERROR_SUCCESS)
            return oResult;
        std::filesystem::create_directories(oPath.parent_path());
        std::ofstream(oPath, std::ios::binary) << sDocument;
        XmlConstraintRecorder oRecorder;
        oResult.fResult = ImportXmlConstraintsFromFile(Services(oRecorder), CVString(sPath));
        oResult.vsLines = oRecorder.GetLines();
        return oResult;
    }

private:
    InertConditionHandlers m_oHandlers;
    int m_iFile = 0;
};

/// The lines of a golden file, one a line.
inline std::vector<std::string> ReadLines(const std::filesystem::path& oPath)
{
    std::ifstream oStream(oPath);
    std::vector<std::string> vsLines;
    for (std::string sLine; std::getline(oStream, sLine);)
        vsLines.push_back(sLine);
    return vsLines;
}

/// The documents of a corpus folder, by name.
inline std::vector<std::filesystem::path> Documents(const std::filesystem::path& oFolder)
{
    std::vector<std::filesystem::path> voPaths;
    for (const auto& oEntry : std::filesystem::directory_iterator(oFolder))
        if (oEntry.path().extension() == ".xml")
            voPaths.push_back(oEntry.path());
    std::sort(voPaths.begin(), voPaths.end());
    return voPaths;
}

}  // namespace xmlconstrainttest
