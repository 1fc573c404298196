// The SNMP status reader's conversions and arithmetic: toner orders, levels
// with capacities of 0 and below and near the 32-bit limit, the Host
// Resources error bits, the media-type, colour and tray-name keys and the
// directory server texts.
#include "deviceinterface/devicestatussnmprules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

using Rules = DeviceStatusSNMPRules;

// Copies unit by unit and drops the high byte of each, so it suits ASCII text such as the keywords
// and addresses compared here. A character above U+00FF would turn into another one: U+0141 would
// come out as "A" (0x41).
std::string Narrow(const CVString& s)
{
    std::string sOut;
    for (int i = 0; i < s.GetLength(); ++i)
        sOut += static_cast<char>(s[i]);
    return sOut;
}

TEST(DeviceStatusSNMPRulesTest, TonerOrdersOfInformation18)
{
    const Rules::TonerOrder* poCmyk = Rules::FindTonerOrder(CVString(u"ColorCMYK _Order"));
    // The row is read through the pointer right below, so a null result has to end this test here
    // instead of being dereferenced.
    ASSERT_NE(poCmyk, nullptr);
    EXPECT_EQ(poCmyk->iBlack, 4);
    EXPECT_EQ(poCmyk->iCyan, 1);
    // Without the blank it is no known order.
    EXPECT_EQ(Rules::FindTonerOrder(CVString(u"ColorCMYK_Order")), nullptr);
    // A text without a row gives null, and the toner step then fails. "StatusButNoToner" below
    // does have a row, whose kind lets the reader answer true without asking. The two must stay
    // apart.
    EXPECT_EQ(Rules::FindTonerOrder(CVString(u"NoMoreStatus")), nullptr);
    // An index of 0 stands for no such supply, so the nonzero 31 is what tells that this order has
    // a second black.
    EXPECT_EQ(Rules::FindTonerOrder(CVString(u"Tullis_YMCKK"))->iSecondBlack, 31);
    EXPECT_EQ(Rules::FindTonerOrder(CVString(u"MonoOnOff"))->eKind,
              Rules::TonerOrderKind::LevelsOnly);
    EXPECT_EQ(Rules::FindTonerOrder(CVString(u"StatusButNoToner"))->eKind,
              Rules::TonerOrderKind::NoToner);
}

TEST(DeviceStatusSNMPRulesTest, BlackLevelsFromOneOrTwoPairs)
{
    // Two full pairs are summed before dividing: 250 + 250 of 500 + 500 is 50 per cent. In the
    // first row the second pair holds a marker, so its capacity must stay out of the sum as well;
    // counting it would give 250 of 1000, which is 25. The last row is 4294967293 of 4294967294,
    // and truncation keeps it at 99 where rounding would say 100.
    static const struct
    {
        LONG lCapacity;
        LONG lLevel;
        bool bSecond;
        LONG lSecondCapacity;
        LONG lSecondLevel;
        // No row works out to 7 by arithmetic, so a 7 here proves that the current level was
        // handed back untouched.
        LONG lExpected;  // from a current level of 7
    } s_aCases[] = {
        // A second pair with a marker adds nothing.
        {500, 250, true, 500, -3, 50},
        {500, 250, true, 500, 250, 50},
        {500, -3, true, 500, 250, 50},
        {500, 0, false, 0, 0, 0},
        // Without a pair that counts: -3 says toner remains, -2 reads as 0 as
        // for the colours; -1 (other) and a capacity of 0 or less keep the level.
        {500, -3, false, 0, 0, -3},
        {500, -2, false, 0, 0, 0},
        {500, -3, true, 500, -2, -3},
        {500, -1, false, 0, 0, 7},
        {0, 40, false, 0, 0, 7},
        {-2, 40, true, -1, 10, 7},
        // Levels no supply can have: above the capacity, below -3.
        {2000, 2147483647, false, 0, 0, -1},
        {100, 3000, false, 0, 0, -1},
        {500, -100, false, 0, 0, -1},
        {500, 250, true, 500, 900, -1},
        {500, INT_MIN, false, 0, 0, -1},
        // Large capacities and levels are worked out in 64 bits.
        {INT_MAX, INT_MAX - 1, true, INT_MAX, INT_MAX, 99},
    };
    for (const auto& o : s_aCases)
    {
        // The rows share one EXPECT_EQ, so a failure message needs the row's numbers to tell which
        // case broke. The loop carries on after a failure and checks the remaining rows too.
        SCOPED_TRACE(std::to_string(o.lCapacity) + "/" + std::to_string(o.lLevel) + " " +
                     std::to_string(o.lSecondCapacity) + "/" + std::to_string(o.lSecondLevel));
        EXPECT_EQ(Rules::BlackLevel(o.lCapacity, o.lLevel, o.bSecond, o.lSecondCapacity,
                                    o.lSecondLevel, 7),
                  o.lExpected);
    }
}

TEST(DeviceStatusSNMPRulesTest, ColourAndPercentLevelsStayWithinWhatALevelCanBe)
{
    // Division truncates: 2 of 3 is 200 / 3, so 66. 2147483000 times 100 does not fit in 32 bits,
    // which the INT_MAX row would show. A level of -1 differs from black here: with a capacity of
    // 500 it gives -1 (unknown), while BlackLevel keeps the current level.
    static const struct
    {
        LONG lCapacity;
        LONG lLevel;
        // 33 is expected just where the capacity is 0 or less; with a usable capacity the old
        // level must not survive, not even for a bad reading.
        LONG lExpected;  // from a current level of 33
    } s_aColours[] = {
        {400, 100, 25},
        {400, -2, 0},
        {0, 70, 33},
        {-1, 70, 33},
        {-2, 70, 33},
        {3, 2, 66},
        {INT_MAX, INT_MAX - 647, 99},
        {100, -3, -3},
        {100, 100, 100},
        {100, 101, -1},
        {100, 3000, -1},
        {500, -100, -1},
        {500, -1, -1},
        {500, INT_MIN, -1},
    };
    for (const auto& oCase : s_aColours)
        EXPECT_EQ(Rules::ColourLevel(oCase.lCapacity, oCase.lLevel, 33), oCase.lExpected)
            << oCase.lCapacity << "/" << oCase.lLevel;

    // Levels without a capacity: present (-3) or empty (0), else unknown.
    EXPECT_EQ(Rules::OnOffLevel(-3), -3);
    EXPECT_EQ(Rules::OnOffLevel(0), 0);
    // Without a capacity, 100 could be a count of anything, so it must not pass as 100 per cent.
    EXPECT_EQ(Rules::OnOffLevel(100), -1);
    EXPECT_EQ(Rules::OnOffLevel(-7), -1);

    // Levels the printer gives in per cent.
    static const std::pair<LONG, LONG> s_aPercents[] = {
        {0, 0},   {57, 57}, {100, 100}, {101, -1},     {-2, -2},
        {-3, -3}, {-1, -1}, {-4, -1},   {INT_MAX, -1}, {INT_MIN, -1},
    };
    // An input of -1 comes out as -1 because it falls among the unknown values, and s_lNoLevel
    // happens to be the same number. It is not kept as a marker the way -2 and -3 are.
    for (const auto& [lLevel, lExpected] : s_aPercents)
        EXPECT_EQ(Rules::PercentLevel(lLevel), lExpected) << lLevel;
}

TEST(DeviceStatusSNMPRulesTest, TrayLevelsWithEveryCapacity)
{
    static const struct
    {
        // The level comes first here and the capacity second, following TrayLevel's parameters;
        // the toner tables above have them the other way round.
        LONG lLevel;
        LONG lCapacity;
        // Unknown is -2 for trays, not the -1 used for toner levels. The row 0/0 shows that the
        // capacity is judged too: an apparently empty tray without a usable capacity is unknown,
        // not 0 per cent.
        LONG lExpected;
    } s_aCases[] = {
        {250, 500, 50},
        {0, 500, 0},
        {1500, 1500, 100},
        {10, 100, 10},
        {2147483000, INT_MAX, 99},  // in 64 bits
        // The markers keep their meaning, whatever the capacity.
        {-3, -1, -3},
        {-3, -2, -3},
        {-2, 500, -2},
        {-1, 500, -1},
        {-3, 0, -3},
        // A capacity of 0 or less: a sheet count is no percentage.
        {40, 0, -2},
        {40, -1, -2},
        {40, -2, -2},
        {0, 0, -2},
        // Levels no tray can hold.
        {2147483647, 2000, -2},
        {3000, 100, -2},
        {-100, 500, -2},
        {-4, 500, -2},
        {INT_MIN, 500, -2},
    };
    for (const auto& oCase : s_aCases)
        EXPECT_EQ(Rules::TrayLevel(oCase.lLevel, oCase.lCapacity), oCase.lExpected)
            << oCase.lLevel << "/" << oCase.lCapacity;
}

TEST(DeviceStatusSNMPRulesTest, MediaDimensionsAndWeights)
{
    // The unit picks the limit, and the limit itself still passes: 2000000 micrometres is exactly
    // 2 m, one more fails. 210000 in unit 0 is 210 mm, and 85000 in unit 1 is 8.5 inches. In unit
    // 1 the limit is 800000, so 800001 fails although it would pass as micrometres.
    static const struct
    {
        LONG lDimension;
        DWORD dwUnit;
        bool bExpected;
    } s_aDimensions[] = {
        {210000, 0, true},  {85000, 1, true},    {0, 0, false},      {-3, 1, false},
        {2000000, 0, true}, {2000001, 0, false}, {800001, 1, false}, {INT_MAX, 0, false},
    };
    for (const auto& o : s_aDimensions)
        EXPECT_EQ(Rules::IsMediaDimension(o.lDimension, o.dwUnit), o.bExpected)
            << o.lDimension << " in unit " << o.dwUnit;
    EXPECT_EQ(Rules::MediaWeight(80), 80u);
    EXPECT_EQ(Rules::MediaWeight(0), 0u);
    // The result is unsigned, so a negative weight has to be caught before the conversion; -80
    // would otherwise become 4294967216.
    EXPECT_EQ(Rules::MediaWeight(-80), 0u);
    EXPECT_EQ(Rules::MediaWeight(2147483647), 0u);
}

TEST(DeviceStatusSNMPRulesTest, TrayStatusesByFamily)
{
    using F = Rules::Family;
    // The order of the tests shows in the rows. Morvane state 48 with level 0 gives 7567, so not
    // ready wins over empty. Empty looks at the current level and low at the computed one: current
    // 40 with computed 0 is neither, hence ready (7569). State 20 is not ready for Morvane but has
    // no such meaning for Pendrix or Other.
    static const struct
    {
        F eFamily;
        LONG lStatus;
        LONG lCurrent;
        LONG lComputed;
        DWORD dwExpected;
    } s_aCases[] = {
        {F::Morvane, 20, 100, 100, 7567}, {F::Morvane, 0, 10, 10, 7564},
        {F::Morvane, 48, 0, 0, 7567},     {F::Morvane, 0, 0, 0, 7561},
        {F::Morvane, 0, 40, 40, 7569},    {F::Morvane, 0, -3, -3, 7569},
        {F::Pendrix, 3, 50, 50, 7567},    {F::Pendrix, 20, 50, 50, 7569},
        {F::Other, 20, 14, 14, 7564},     {F::Morvane, 0, 40, 0, 7569},
    };
    for (const auto& oCase : s_aCases)
        EXPECT_EQ(
            Rules::InputTrayStatus(oCase.eFamily, oCase.lStatus, oCase.lCurrent, oCase.lComputed),
            oCase.dwExpected)
            << oCase.lStatus << "/" << oCase.lCurrent;

    // The current level acts as a code here, not as an amount: 50 gives the low status and the
    // level -5, while the smaller 30 gives ready and -3. A not-ready input leaves the caller's
    // level alone, which is why those rows still expect 77.
    static const struct
    {
        LONG lStatus;
        LONG lCurrent;
        DWORD dwExpected;
        LONG lLevel;  // from 77
    } s_aQuorin[] = {
        {20, 50, 7567, 77}, {0, 50, 7564, -5}, {0, 0, 7561, 0},
        {0, 30, 7569, -3},  {9, 30, 7567, 77},
    };
    for (const auto& oCase : s_aQuorin)
    {
        // Set afresh for each row because the function may leave it unchanged; otherwise the last
        // row would see the -3 of the row before.
        LONG lLevel = 77;
        EXPECT_EQ(Rules::QuorinTrayStatus(oCase.lStatus, oCase.lCurrent, lLevel), oCase.dwExpected);
        EXPECT_EQ(lLevel, oCase.lLevel);
    }
}

TEST(DeviceStatusSNMPRulesTest, ChangesThatCountAndThoseThatDoNot)
{
    const std::vector<_AlertInfo> voAlerts = {
        {DEVICE_STATUS_SEVERITY_WARNING, CVString(u"Toner low"), CVString(u"http://a")}};
    std::vector<_AlertInfo> voMoved = voAlerts;
    voMoved[0].sLocation = CVString(u"http://b");
    EXPECT_FALSE(Rules::AlertsDiffer(voAlerts, voAlerts, true));
    // The lists differ in location alone, so the flag decides the answer: equal without it,
    // changed with it.
    EXPECT_FALSE(Rules::AlertsDiffer(voAlerts, voMoved, false));
    EXPECT_TRUE(Rules::AlertsDiffer(voAlerts, voMoved, true));
    EXPECT_TRUE(Rules::AlertsDiffer(voAlerts, {}, false));
    std::vector<_AlertInfo> voWorse = voAlerts;
    voWorse[0].dwSeverity = DEVICE_STATUS_SEVERITY_CRITICAL;
    EXPECT_TRUE(Rules::AlertsDiffer(voAlerts, voWorse, false));

    const std::vector<_TrayState> voTrays(2);
    std::vector<_TrayState> voOther = voTrays;
    // Both ignored fields change together in the last tray and must not count. The height set
    // below is then the sole cause of the difference, and finding it means comparing beyond the
    // first tray.
    voOther[1].sMediaText = CVString(u"Letter");
    voOther[1].dwReservedTray = 1;
    EXPECT_FALSE(Rules::TraysDiffer(voTrays, voOther));
    voOther[1].lHeight = 1;
    EXPECT_TRUE(Rules::TraysDiffer(voTrays, voOther));
    EXPECT_TRUE(Rules::TraysDiffer(voTrays, std::vector<_TrayState>(3)));
}

TEST(DeviceStatusSNMPRulesTest, HostResourcesStatusAndErrorBits)
{
    // A device status of 3 or 5 settles the severity although the printer status is 3 both times.
    // With 1 or 9 the printer status decides: 6 gives critical, 5 a warning, 1 and 3 info.
    EXPECT_EQ(Rules::DeviceStatusSeverity(1, 6), DWORD{DEVICE_STATUS_SEVERITY_CRITICAL});
    EXPECT_EQ(Rules::DeviceStatusSeverity(1, 3), DWORD{DEVICE_STATUS_SEVERITY_INFO});
    EXPECT_EQ(Rules::DeviceStatusSeverity(3, 3), DWORD{DEVICE_STATUS_SEVERITY_WARNING});
    EXPECT_EQ(Rules::DeviceStatusSeverity(5, 3), DWORD{DEVICE_STATUS_SEVERITY_CRITICAL});
    EXPECT_EQ(Rules::DeviceStatusSeverity(9, 5), DWORD{DEVICE_STATUS_SEVERITY_WARNING});
    EXPECT_EQ(Rules::DeviceStatusSeverity(9, 1), DWORD{DEVICE_STATUS_SEVERITY_INFO});

    constexpr DWORD W = DEVICE_STATUS_SEVERITY_WARNING;
    constexpr DWORD C = DEVICE_STATUS_SEVERITY_CRITICAL;
    // The severities are compared in order, so moving a mask breaks rows even if the set stays the
    // same. Sixteen set bits give seven entries, as entries come from masks and not from bits. In
    // the row with three octets the 0xFF must add nothing.
    static const struct
    {
        std::vector<BYTE> vbState;
        std::vector<DWORD> vdwExpected;
    } s_aCases[] = {
        {{}, {}},
        {{0x00, 0x00}, {}},
        // The first octet is the low byte, the second the high byte.
        {{0x02, 0x04}, {W, C}},
        {{0x40}, {W}},
        {{0x00, 0x80}, {W}},
        {{0x00, 0x08}, {C}},
        {{0x1E, 0x00, 0xFF}, {C, W, C, C}},
        {{0xFF, 0xFF}, {W, C, W, C, C, W, C}},
    };
    // For the empty row data() may be null, so the size of 0 alone has to keep the octets from
    // being read.
    for (const auto& oCase : s_aCases)
        EXPECT_EQ(Rules::ErrorStateSeverities(oCase.vbState.data(), oCase.vbState.size()),
                  oCase.vdwExpected);
}

TEST(DeviceStatusSNMPRulesTest, MediaTypeColourAndTrayKeys)
{
    // The keywords do not follow from the wording: "Heavyweight" becomes "cardstock-lightweight"
    // and "Labels2" becomes "labels-heavyweight". Numbered custom types keep their number in
    // either spelling.
    static const struct
    {
        const char16_t* pszText;
        const char* pszType;
    } s_aTypes[] = {
        {u"Plain Paper", "stationery"},
        {u"PLAIN PAPER", "stationery"},
        {u"Letterhead", "stationery-letterhead"},
        {u"Labels2", "labels-heavyweight"},
        {u"Custom Type 3", "custom3"},
        {u"customPaper5()", "custom5"},
        {u"Envelopes", "envelope"},
        {u"coated3(reverse)", "cardstock-heavyweight-glossy-reloaded"},
        {u"Heavyweight", "cardstock-lightweight"},
        {u"coated", "cardstock-glossy"},
        {u"no such type", "unspecified"},
        {u"", "unspecified"},
    };
    for (const auto& oCase : s_aTypes)
        EXPECT_EQ(Narrow(Rules::ConvertSNMPTypeToTrayType(CVString(oCase.pszText))), oCase.pszType);
    EXPECT_EQ(Narrow(Rules::ConvertSNMPTypeToTrayType(CVString(u"coated"), false, true)),
              "cardstock-lightweight-glossy");
    // With both flags set the listed-product reading wins over the family's; the same text gives
    // "cardstock-glossy" with neither.
    EXPECT_EQ(Narrow(Rules::ConvertSNMPTypeToTrayType(CVString(u"coated"), true, true)),
              "stationery-glossy");
    EXPECT_EQ(Narrow(Rules::ConvertSNMPTypeToTrayType(CVString(u"Tabs"), true)), "tab-stock");

    EXPECT_EQ(Narrow(Rules::ConvertSNMPColorToTrayColor(CVString(u"TRANSPARENT"))), "no-color");
    EXPECT_EQ(Narrow(Rules::ConvertSNMPColorToTrayColor(CVString(u"system-default"))),
              "system-default");
    EXPECT_EQ(Narrow(Rules::ConvertSNMPColorToTrayColor(CVString(u"custom7"))), "custom7");
    EXPECT_EQ(Narrow(Rules::ConvertSNMPColorToTrayColor(CVString(u"mauve"))), "unspecified");

    // Several names fit more than one pattern, so the order of matching matters: "Tray 1 (Bypass)"
    // is the bypass, not tray 1, and "Finisher A Tray 3" is tray 3 while "Finisher A tray1" stays
    // a finisher. "Feeder 3 Tray7" does not fall back to feeder 3 or tray 7.
    static const struct
    {
        const char16_t* pszName;
        const char* pszTray;
    } s_aTrays[] = {
        {u"Tray 1", "tray-1"},
        {u"TRAY 2", "tray-2"},
        {u"Drawer (TRAY 2)", "tray-2"},
        {u"Tray 1 (Bypass)", "bypass-tray"},
        {u"Bypass Tray", "bypass-tray"},
        {u"MP Tray", "bypass-tray"},
        {u"Envelope Feeder", "6"},
        {u"Feeder 1", "feeder-1"},
        {u"Feeder 2 Tray2", "vdrv-tray2-feed2"},
        {u"Feeder 3 Tray7", "unspecified"},
        {u"Inserter A", "vdrv-inserter-a"},
        {u"Inserter B tray4", "vdrv-tray4-insert-b"},
        {u"Finisher A", "vdrv-tray1-finisher-a"},
        {u"Finisher A tray1", "vdrv-tray1-finisher-a"},
        {u"Finisher A Tray 3", "tray-3"},
        {u"feeder7", "feeder-7"},
        {u"Tray A1-2", "vdrv-tray-a1-2"},
        {u"Upper Drawer", "unspecified"},
        {u"   ", "unspecified"},
        {u"", "unspecified"},
    };
    for (const auto& oCase : s_aTrays)
        EXPECT_EQ(Narrow(Rules::ConvertSNMPTrayIdToTrayId(CVString(oCase.pszName))), oCase.pszTray)
            << Narrow(CVString(oCase.pszName));
}

TEST(DeviceStatusSNMPRulesTest, TextsThatBecomeNamesLoseTheirControls)
{
    // Just the escape character goes; the printable "[31m" after it stays. When editing such
    // literals, note that a hex escape takes in all hex digits that follow it, so a letter from a
    // to f right after \x07 would change the character.
    EXPECT_EQ(Rules::WithoutControls(CVString(u"Plain\x1b[31m Paper\r\n\x07\x7f\x9b")),
              CVString(u"Plain[31m Paper"));
    // U+00E4 lies above the C1 range, which ends at U+009F, so accented letters must survive.
    EXPECT_EQ(Rules::WithoutControls(CVString(u"Papier gl\u00e4nzend")),
              CVString(u"Papier gl\u00e4nzend"));
    EXPECT_TRUE(Rules::WithoutControls(CVString(u"\t\x01")).IsEmpty());
}

TEST(DeviceStatusSNMPRulesTest, DirectoryServerTexts)
{
    static const struct
    {
        const char16_t* pszText;
        bool bSplit;
        const char* pszAddress;
        DWORD dwPort;
        bool bUsable;
    } s_aCases[] = {
        {u"10.0.0.5.389", true, "10.0.0.5", 389, true},
        {u"0.0.0.0.636", true, "0.0.0.0", 636, false},
        {u"10.0.0.5.x", true, "10.0.0.5", 0, true},
        {u"10.0.0.389", false, "", 0, false},
        {u"fd00.0.0.0.0.0.0.1.3268", true, "fd00.0.0.0.0.0.0.1", 3268, true},
        {u"0.0.0.0.0.0.0.0.389", true, "0.0.0.0.0.0.0.0", 389, false},
        {u"10.0.0.5.99999999999", true, "10.0.0.5", 0, true},
        {u"", false, "", 0, false},
        // A device's text that is no address.
        {u"10.0.0\x1b[2J.5.389", false, "", 0, false},
        {u"evil\nhost.a.b.c.389", false, "", 0, false},
    };
    for (const auto& oCase : s_aCases)
    {
        // The outputs start with values that no row expects together, so a failed split has to
        // clear all three and cannot pass by leaving them alone.
        CVString sAddress(u"old");
        DWORD dwPort = 7;
        bool bUsable = true;
        EXPECT_EQ(Rules::SplitServerText(CVString(oCase.pszText), sAddress, dwPort, bUsable),
                  oCase.bSplit);
        EXPECT_EQ(Narrow(sAddress), oCase.pszAddress);
        EXPECT_EQ(dwPort, oCase.dwPort);
        EXPECT_EQ(bUsable, oCase.bUsable);
    }
    EXPECT_EQ(Rules::ServerType(CVString(u"NDS")), 3u);
    EXPECT_EQ(Rules::ServerType(CVString(u"Exchange")), 4u);
    EXPECT_EQ(Rules::ServerType(CVString()), 5u);
    // Rows count from 1 and each server type has its own block: type 3 runs from 60 for row 1 to
    // 71 for row 12, and type 0 gives row 4 as 4. Type 9 is out of range and lands in the block of
    // type 5, which starts at 100.
    EXPECT_EQ(Rules::AttributeIndex(1, 3), 60);
    EXPECT_EQ(Rules::AttributeIndex(12, 3), 71);
    EXPECT_EQ(Rules::AttributeIndex(4, 0), 4);
    EXPECT_EQ(Rules::AttributeIndex(12, 5), 111);
    EXPECT_EQ(Rules::AttributeIndex(1, 9), 100);
}

}  // namespace
