// PersistentAttributes: the header, the compressed part, and the name spaces
// decoded from them.
#include "utilities/attributebytes/persistentattributes.h"

#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

namespace
{

DWORD GetU32(const BYTE* pb)
{
    return static_cast<DWORD>(pb[0]) | (static_cast<DWORD>(pb[1]) << 8) |
           (static_cast<DWORD>(pb[2]) << 16) | (static_cast<DWORD>(pb[3]) << 24);
}

void AppendU32(ByteBuffer& oOut, DWORD dw)
{
    for (int i = 0; i < 4; ++i)
        oOut.push_back(static_cast<BYTE>(dw >> (8 * i)));
}

void AppendU16(ByteBuffer& oOut, WORD w)
{
    oOut.push_back(static_cast<BYTE>(w));
    oOut.push_back(static_cast<BYTE>(w >> 8));
}

}  // namespace

PersistentAttributes::PersistentAttributes()
{
    DoDefaultConstruction();
}

PersistentAttributes::PersistentAttributes(const ByteBuffer& oState, bool fKeepUndecoded,
                                           DriverVersion* poVersion)
{
    DriverVersion oVersion;
    if (ImportPersistentAttributesState(oState, oVersion, fKeepUndecoded, true) &&
        poVersion != nullptr)
        *poVersion = oVersion;
}

PersistentAttributes::PersistentAttributes(const AttributeBytesNameSpaces& oNameSpaces)
{
    SetAttributeBytesNameSpaces(oNameSpaces);
}

PersistentAttributes::PersistentAttributes(const PersistentAttributes& oOther)
    : m_oState(oOther.m_oState),
      m_poDecodedNameSpaces(
          oOther.m_poDecodedNameSpaces
              ? std::make_unique<AttributeBytesNameSpaces>(*oOther.m_poDecodedNameSpaces)
              : nullptr)
{
}

PersistentAttributes& PersistentAttributes::operator=(const PersistentAttributes& oOther)
{
    if (this != &oOther)
    {
        std::unique_ptr<AttributeBytesNameSpaces> poCopy =
            oOther.m_poDecodedNameSpaces
                ? std::make_unique<AttributeBytesNameSpaces>(*oOther.m_poDecodedNameSpaces)
                : nullptr;
        m_oState = oOther.m_oState;
        m_poDecodedNameSpaces = std::move(poCopy);
    }
    return *this;
}

PersistentAttributes::~PersistentAttributes() = default;

AttributeBytesNameSpacesId PersistentAttributes::GetDataModelDocPropNameSpaceId()
{
    return AttributeBytesNameSpacesId(1);
}

AttributeBytesNameSpacesId PersistentAttributes::GetDataModelDevicePropNameSpaceId()
{
    return AttributeBytesNameSpacesId(2);
}

AttributeBytesNameSpacesId PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId()
{
    return AttributeBytesNameSpacesId(3);
}

void PersistentAttributes::Dump(bool) const {}

void PersistentAttributes::DumpStateData(const ByteBuffer& oState, bool fDecode)
{
    if (!fDecode)
        return;
    PersistentAttributesHeaderType oHeader{};
    ByteBuffer oNameSpacesState;
    GetComponentsFromStateDataBuffer(oState, oHeader, oNameSpacesState);
    DecodeNameSpaces(oNameSpacesState);
}

PersistentAttributesHeaderType PersistentAttributes::InitializeHeaderStructure()
{
    PersistentAttributesHeaderType oHeader{};
    oHeader.dwHeaderSize = kdwHeaderSize;
    oHeader.dwFormatVersion = kdwFormatVersion;
    gkoCurrentBuildDriverVersion.GetWordComponents(
        oHeader.awDriverVersion[0], oHeader.awDriverVersion[1], oHeader.awDriverVersion[2],
        oHeader.awDriverVersion[3]);
    return oHeader;
}

bool PersistentAttributes::IsCurrentVersionHeader(const PersistentAttributesHeaderType& oHeader)
{
    return oHeader.dwHeaderSize == kdwHeaderSize && oHeader.dwFormatVersion == kdwFormatVersion;
}

ByteBuffer PersistentAttributes::UpgradeOldStateDataVersionIfNecessary(const ByteBuffer& oState)
{
    // No older version exists; this is where one would be turned into a
    // current state.
    return oState;
}

void PersistentAttributes::GetMajorComponentsFromStateDataBuffer(
    const ByteBuffer& oState, PersistentAttributesHeaderType& oHeader, ByteBuffer& oCompressed)
{
    if (oState.size() < kdwHeaderSize)
        QD_THROW(ExceptionMissingOrBadPersistentAttributesFormat);
    const BYTE* pb = oState.data();
    oHeader.dwHeaderSize = GetU32(pb);
    oHeader.dwFormatVersion = GetU32(pb + 4);
    for (int i = 0; i < 4; ++i)
        oHeader.awDriverVersion[i] = static_cast<WORD>(pb[8 + 2 * i] | (pb[9 + 2 * i] << 8));
    oCompressed.assign(oState.begin() + kdwHeaderSize, oState.end());
}

void PersistentAttributes::GetComponentsFromCompressedDataBuffer(const ByteBuffer& oCompressed,
                                                                 ByteBuffer& oNameSpacesState)
{
    const std::unique_ptr<CabCompressedBuffer> poBuffer =
        CabCompressedBuffer::CreateWithBufferState(oCompressed);
    ByteBuffer oExpanded;
    poBuffer->GetOriginalData(oExpanded);
    if (oExpanded.size() != poBuffer->GetOriginalDataSize())
        QD_THROW(ExceptionMissingOrBadPersistentAttributesFormat);
    oNameSpacesState.swap(oExpanded);
}

void PersistentAttributes::GetComponentsFromStateDataBuffer(const ByteBuffer& oState,
                                                            PersistentAttributesHeaderType& oHeader,
                                                            ByteBuffer& oNameSpacesState)
{
    ByteBuffer oCompressed;
    GetMajorComponentsFromStateDataBuffer(oState, oHeader, oCompressed);
    GetComponentsFromCompressedDataBuffer(oCompressed, oNameSpacesState);
}

ByteBuffer PersistentAttributes::CreateStateDataFromComponents(
    const PersistentAttributesHeaderType& oHeader, const ByteBuffer& oNameSpacesState)
{
    ByteBuffer oState;
    AppendU32(oState, oHeader.dwHeaderSize);
    AppendU32(oState, oHeader.dwFormatVersion);
    for (const WORD w : oHeader.awDriverVersion)
        AppendU16(oState, w);
    CabCompressedBuffer oBuffer;
    oBuffer.Store(oNameSpacesState.data(), static_cast<DWORD>(oNameSpacesState.size()));
    const ByteBuffer oCompressed = oBuffer.GetCompressedBufferState();
    oState.insert(oState.end(), oCompressed.begin(), oCompressed.end());
    return oState;
}

std::unique_ptr<AttributeBytesNameSpaces> PersistentAttributes::DecodeNameSpaces(
    const ByteBuffer& oNameSpacesState)
{
    auto poNameSpaces = std::make_unique<AttributeBytesNameSpaces>();
    if (!oNameSpacesState.empty())
        poNameSpaces->ImportAttributeBytesNameSpacesState(oNameSpacesState);
    return poNameSpaces;
}

void PersistentAttributes::GetStateData(PersistentAttributesHeaderType& oHeader,
                                        ByteBuffer& oNameSpacesState) const
{
    GetComponentsFromStateDataBuffer(m_oState, oHeader, oNameSpacesState);
}

void PersistentAttributes::SetStateData(const PersistentAttributesHeaderType& oHeader,
                                        const ByteBuffer& oNameSpacesState)
{
    m_oState = CreateStateDataFromComponents(oHeader, oNameSpacesState);
}

void PersistentAttributes::DoDefaultConstruction()
{
    ByteBuffer oEmpty;
    AttributeBytesNameSpaces().GetAttributeBytesNameSpacesState(oEmpty);
    SetStateData(InitializeHeaderStructure(), oEmpty);
    m_poDecodedNameSpaces.reset();
}

void PersistentAttributes::ValidateCompressedData(const ByteBuffer& oCompressed)
{
    ByteBuffer oNameSpacesState;
    GetComponentsFromCompressedDataBuffer(oCompressed, oNameSpacesState);
}

const AttributeBytesNameSpaces& PersistentAttributes::GetDecodedNameSpaces() const
{
    if (!m_poDecodedNameSpaces)
    {
        // The header was checked when the state came in.
        PersistentAttributesHeaderType oHeader{};
        ByteBuffer oNameSpacesState;
        GetStateData(oHeader, oNameSpacesState);
        m_poDecodedNameSpaces = DecodeNameSpaces(oNameSpacesState);
    }
    return *m_poDecodedNameSpaces;
}

AttributeBytesNameSpaces PersistentAttributes::GetAttributeBytesNameSpaces() const
{
    return GetDecodedNameSpaces();
}

void PersistentAttributes::GetAttributeBytesListForNameSpace(const AttributeBytesNameSpacesId& oId,
                                                             AttributeBytesRawList& oList) const
{
    const AttributeBytesNameSpaces& oNameSpaces = GetDecodedNameSpaces();
    if (oNameSpaces.Exists(oId))
        oNameSpaces.GetNameSpaceAttributes(oId, oList);
    else
        oList = AttributeBytesRawList();
}

void PersistentAttributes::SetAttributeBytesNameSpaces(const AttributeBytesNameSpaces& oNameSpaces)
{
    auto poCopy = std::make_unique<AttributeBytesNameSpaces>(oNameSpaces);
    ByteBuffer oNameSpacesState;
    oNameSpaces.GetAttributeBytesNameSpacesState(oNameSpacesState);
    SetStateData(InitializeHeaderStructure(), oNameSpacesState);
    m_poDecodedNameSpaces = std::move(poCopy);
}

bool PersistentAttributes::ImportPersistentAttributesState(const ByteBuffer& oStateIn,
                                                           DriverVersion& oVersion,
                                                           bool fKeepUndecoded, bool fPassOn)
{
    // Everything is done on the side and kept only at the end, so that a
    // refused state leaves the object as it was.
    const ByteBuffer oState = UpgradeOldStateDataVersionIfNecessary(oStateIn);
    std::unique_ptr<AttributeBytesNameSpaces> poNameSpaces;
    ByteBuffer oNameSpacesState;
    try
    {
        PersistentAttributesHeaderType oHeader{};
        ByteBuffer oCompressed;
        GetMajorComponentsFromStateDataBuffer(oState, oHeader, oCompressed);
        if (!IsCurrentVersionHeader(oHeader))
            QD_THROW(ExceptionMissingOrBadPersistentAttributesFormat);
        oVersion = DriverVersion(oHeader.awDriverVersion[0], oHeader.awDriverVersion[1],
                                 oHeader.awDriverVersion[2], oHeader.awDriverVersion[3]);
        if (!fKeepUndecoded)
            GetComponentsFromCompressedDataBuffer(oCompressed, oNameSpacesState);
    }
    catch (const ExceptionMissingOrBadPersistentAttributesFormat&)
    {
        if (fPassOn)
            throw;
        return false;
    }
    catch (const ExceptionMissingOrBadCompressedBufferFooter&)
    {
        if (fPassOn)
            throw;
        return false;
    }
    catch (const ExceptionCompression&)
    {
        if (fPassOn)
            throw;
        return false;
    }
    catch (const ExceptionIncompatibleCompressionFormat&)
    {
        if (fPassOn)
            throw;
        return false;
    }
    catch (const ExceptionFileOperationCompression&)
    {
        if (fPassOn)
            throw;
        return false;
    }
    catch (const ExceptionCabinetLibraryConstructionFailure&)
    {
        if (fPassOn)
            throw;
        return false;
    }
    // Decoding the name spaces lies outside the recovery: its failures pass on.
    if (!fKeepUndecoded)
        poNameSpaces = DecodeNameSpaces(oNameSpacesState);
    m_oState = oState;
    m_poDecodedNameSpaces = std::move(poNameSpaces);
    return true;
}
