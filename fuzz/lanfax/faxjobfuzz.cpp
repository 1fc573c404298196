// Fuzz target of the LAN fax plug-in at print time: the fax settings that
// the plug-in reads from the job's DEVMODE (LanFaxVerticalFeature::IsFaxJob,
// ReadFaxJobSettings) into the record it hands the renderer. The first byte
// chooses the controller family (bit 0: Tullis, else Quorin) and whether the
// rest is the whole DEVMODE (bit 1) or the fax settings' list, as an
// application's DEVMODE carries it (attribute bytes), in a DEVMODE of the
// fax job type. Whatever the settings hold, every text of the records ends
// within its field. The corpus replay checks that its inputs reached the
// sender's settings and the cover sheet's.
#include "complugins/lanfax/lanfaxjobrecords.h"
#include "complugins/lanfax/lanfaxjobsettings_testsupport.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "fuzzsupport.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstddef>
#include <cstdint>

namespace
{

constexpr int kFeatJobType = 36;
constexpr int kValueFax = 7894;
constexpr int kFeatFax = 332;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("faxjob");
    qdfuzz::Reach::Expect({"the sender's settings", "the cover sheet"});
    if (nSize == 0)
        return 0;
    const std::uint8_t bChoice = pbData[0];
    ByteBuffer oDevmode;
    if ((bChoice & 2) != 0)
        oDevmode.assign(pbData + 1, pbData + nSize);
    else
    {
        try
        {
            const AttributeBytesRawList oFax(ByteBuffer(pbData + 1, pbData + nSize));
            oDevmode = faxprinttest::MakeDevmode(faxprinttest::JobSettings()
                                                     .Option(kFeatJobType, kValueFax)
                                                     .Collection(kFeatFax, oFax));
        }
        catch (const VelkorException&)
        {
            return 0;
        }
    }
    // The DEVMODE's own sizes must fit the bytes, as the print system checks
    // before the plug-in sees it.
    if (oDevmode.size() < sizeof(DEVMODEW))
        return 0;
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oDevmode.data());
    if (static_cast<std::size_t>(poDevmode->dmSize) + poDevmode->dmDriverExtra > oDevmode.size())
        return 0;
    LanFaxVerticalFeature oFax;
    LanFaxProductFacts oFacts;
    oFacts.iControllerFamily = (bChoice & 1) != 0 ? 8433 : 8430;
    oFax.SetProductFacts(oFacts);
    bool fHasRecipients = false;
    oFax.IsFaxJob(nullptr, poDevmode, fHasRecipients);
    try
    {
        oFax.ReadFaxJobSettings(poDevmode, true, nullptr);
    }
    catch (const VelkorException&)
    {
    }
    const lanfax::JobSettingsRecord& ab = oFax.GetJobSettingsRecord();
    const auto EndsWithin = [](const auto& abRecord, std::size_t iOffset, std::size_t cChars)
    { return lanfax::GetText(abRecord, iOffset, cChars).GetLength() <= static_cast<int>(cChars); };
    qdfuzz::Check(EndsWithin(ab, lanfax::settings::kPrefix, lanfax::settings::kPrefixChars));
    qdfuzz::Check(
        EndsWithin(ab, lanfax::settings::kChargeNumber, lanfax::settings::kChargeNumberChars));
    if (ab[lanfax::settings::kHasSendTime] != 0 ||
        !lanfax::GetText(ab, lanfax::settings::kChargeNumber, lanfax::settings::kChargeNumberChars)
             .IsEmpty())
        qdfuzz::Reach::Reached("the sender's settings");
    if (oFax.HasCoverSheetRecord())
    {
        qdfuzz::Reach::Reached("the cover sheet");
        qdfuzz::Check(EndsWithin(oFax.GetCoverSheetRecord(), lanfax::coversheet::kName,
                                 lanfax::coversheet::kNameChars));
    }
    return 0;
}
