// PersistentAttributes: the header, the compressed part, decoding on first
// request, the import with and without passing failures on.
#include "utilities/attributebytes/persistentattributes.h"

#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

namespace
{

// Checks PersistentAttributes through its public methods, against states put together by hand.
// HeaderOfThisBuild, NameSpacesState and Compressed make the parts of a state and Append joins
// them. Bad input comes from cutting or altering a good state, or from setting wrong content
// behind a valid header, so that a refusal can be tied to one layer: the header, the compressed
// part or the "ABNS" content.
ByteBuffer Bytes(std::initializer_list<int> aValues)
{
    ByteBuffer o;
    for (const int i : aValues)
        o.push_back(static_cast<BYTE>(i));
    return o;
}

// "ABRL" and feature `iFeature` with the integer `iValue`, specified.
AttributeBytesRawList ListOf(int iFeature, int iValue)
{
    // Each argument fills only the first of its four bytes, so it must lie within 0 to 255: Bytes
    // casts to BYTE, and 256 would arrive as 0.
    return AttributeBytesRawList(
        Bytes({'A', 'B', 'R', 'L', 0x02, iFeature, 0, 0, 0, 0x03, 0x00, iValue, 0, 0, 0}));
}

ByteBuffer HeaderOfThisBuild()
{
    WORD aw[4];
    gkoCurrentBuildDriverVersion.GetWordComponents(aw[0], aw[1], aw[2], aw[3]);
    ByteBuffer o = Bytes({0x10, 0, 0, 0, 0x01, 0x00, 0x07, 0x20});
    for (const WORD w : aw)
    {
        // Low byte first, as the state stores its integers: a component of 0x0102 is appended as
        // 02 01.
        o.push_back(static_cast<BYTE>(w));
        o.push_back(static_cast<BYTE>(w >> 8));
    }
    return o;
}

// `o` is taken by value, so the caller's buffer stays as it was.
ByteBuffer Append(ByteBuffer o, const ByteBuffer& oTail)
{
    o.insert(o.end(), oTail.begin(), oTail.end());
    return o;
}

ByteBuffer Compressed(const ByteBuffer& oData)
{
    return CabCompressedBuffer::CreateWithUncompressedData(oData, -1)->GetCompressedBufferState();
}

ByteBuffer NameSpacesState(const AttributeBytesNameSpaces& oNameSpaces)
{
    ByteBuffer o;
    oNameSpaces.GetAttributeBytesNameSpacesState(o);
    return o;
}

// Id 2 is left unset, so that a test can ask for a name space that is absent.
AttributeBytesNameSpaces OneAndThree()
{
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       ListOf(100, 5));
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(),
                                       ListOf(7, 9));
    return oNameSpaces;
}

TEST(PersistentAttributesTest, ADefaultObjectHoldsNoNameSpace)
{
    const PersistentAttributes oAttributes;
    const ByteBuffer oState = oAttributes.GetPersistentAttributesState();
    // Must stop the test on failure, since the iterators below step 16 bytes into the state.
    ASSERT_GT(oState.size(), 16u);
    EXPECT_EQ(ByteBuffer(oState.begin(), oState.begin() + 16), HeaderOfThisBuild());
    // Compares the compressed bytes themselves, not what they expand to, so it holds only while
    // default construction compresses the empty state just as Compressed does.
    EXPECT_EQ(ByteBuffer(oState.begin() + 16, oState.end()),
              Compressed(NameSpacesState(AttributeBytesNameSpaces())));
    EXPECT_EQ(oAttributes.GetPersistentAttributesStateSize(), oState.size());
    EXPECT_TRUE(oAttributes.GetAttributeBytesNameSpaces().IsEmpty());
    // Starts out filled, so that the empty result below shows the call replaced the content and
    // did not merely leave the list alone.
    AttributeBytesRawList oList = ListOf(1, 1);
    oAttributes.GetAttributeBytesListForNameSpace(
        PersistentAttributes::GetDataModelDocPropNameSpaceId(), oList);
    EXPECT_TRUE(oList.IsEmpty());
}

TEST(PersistentAttributesTest, NameSpacesWrittenAreReadBack)
{
    const PersistentAttributes oWritten(OneAndThree());
    DriverVersion oVersion;
    const PersistentAttributes oRead(oWritten.GetPersistentAttributesState(), false, &oVersion);
    EXPECT_EQ(oVersion.GetVersionDisplayString(),
              gkoCurrentBuildDriverVersion.GetVersionDisplayString());
    AttributeBytesRawList oList;
    oRead.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(1), oList);
    EXPECT_TRUE(oList == ListOf(100, 5));
    oRead.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(3), oList);
    EXPECT_TRUE(oList == ListOf(7, 9));
    // `oList` still holds the list of name space 3 here; an absent id has to clear it.
    oRead.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(2), oList);
    EXPECT_TRUE(oList.IsEmpty());
    EXPECT_EQ(oRead.GetAttributeBytesNameSpaces().GetNumberOfNameSpaces(), 2u);

    // Kept undecoded, the same on the first request; copies alike.
    const PersistentAttributes oKept(oWritten.GetPersistentAttributesState(), true, nullptr);
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is tested
    const PersistentAttributes oCopy(oKept);
    // The copy was made before `oKept` decoded anything, so it has to decode from its own copied
    // state.
    oCopy.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(3), oList);
    EXPECT_TRUE(oList == ListOf(7, 9));
    PersistentAttributes oAssigned;
    // Here the source has already decoded its name spaces, the opposite case to the copy above,
    // and the target has to give up its own empty state.
    oAssigned = oRead;
    oAssigned.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(1), oList);
    EXPECT_TRUE(oList == ListOf(100, 5));
}

TEST(PersistentAttributesTest, RefusesWhatIsNoCurrentState)
{
    const ByteBuffer oGood = PersistentAttributes(OneAndThree()).GetPersistentAttributesState();
    ByteBuffer oOtherVersion = oGood;
    oOtherVersion[4] = 0x02;  // format version 0x20070002, the rest valid
    ByteBuffer oOtherSize = oGood;
    // Records a header size of 20 instead of 16 while the data keeps its length, so only the check
    // of the field can refuse it.
    oOtherSize[0] = 0x14;
    const struct
    {
        const char* pszWhat;
        ByteBuffer oState;
        bool fFormatError;  // else the compressed part's footer is refused
    } aCases[] = {
        {"15 bytes", ByteBuffer(oGood.begin(), oGood.begin() + 15), true},
        {"empty", ByteBuffer(), true},
        {"another format version", oOtherVersion, true},
        {"another header size", oOtherSize, true},
        {"the header alone", HeaderOfThisBuild(), false},
    };
    // The lengths 15 and 16 mark the boundary: 15 bytes are shorter than the header and a format
    // error, while 16 bytes pass the header checks and leave an empty compressed part, which has
    // no footer.
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszWhat);
        for (const bool fKeepUndecoded : {false, true})
        {
            // For the header alone with `fKeepUndecoded` set neither branch runs, so nothing is
            // asserted about that combination.
            if (oCase.fFormatError)
            {
                EXPECT_THROW(PersistentAttributes(oCase.oState, fKeepUndecoded, nullptr),
                             ExceptionMissingOrBadPersistentAttributesFormat);
            }
            else if (!fKeepUndecoded)
            {
                EXPECT_THROW(PersistentAttributes(oCase.oState, fKeepUndecoded, nullptr),
                             ExceptionMissingOrBadCompressedBufferFooter);
            }
        }
    }
}

TEST(PersistentAttributesTest, ARefusedImportLeavesTheObjectAsItWas)
{
    PersistentAttributes oAttributes(OneAndThree());
    const ByteBuffer oBefore = oAttributes.GetPersistentAttributesState();
    ByteBuffer oBadHeader = oBefore;
    // Turns the format version 0x20070001 into 0x20077F01, as offset 5 is the second lowest byte
    // of that field.
    oBadHeader[5] = 0x7F;
    // The header is valid, but the nine bytes after it are fewer than the 13 a footer takes.
    const ByteBuffer oBadFooter = Append(HeaderOfThisBuild(), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (const ByteBuffer& oState : {oBadHeader, oBadFooter})
    {
        DriverVersion oVersion;
        EXPECT_FALSE(oAttributes.ImportPersistentAttributesState(oState, oVersion, false, false));
        EXPECT_EQ(oAttributes.GetPersistentAttributesState(), oBefore);
        AttributeBytesRawList oList;
        // Looks at the name spaces as well as the state, since the object keeps both and a refused
        // import may change neither.
        oAttributes.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(1), oList);
        EXPECT_TRUE(oList == ListOf(100, 5));
    }
    DriverVersion oVersion;
    // The same bytes as in the loop; only `fPassOn` differs, and it turns the false answer into
    // the exception.
    EXPECT_THROW(oAttributes.ImportPersistentAttributesState(oBadFooter, oVersion, false, true),
                 ExceptionMissingOrBadCompressedBufferFooter);
    EXPECT_EQ(oAttributes.GetPersistentAttributesState(), oBefore);
}

TEST(PersistentAttributesTest, AnUndecodedImportDropsTheNameSpacesDecodedBefore)
{
    PersistentAttributes oAttributes(OneAndThree());
    AttributeBytesNameSpaces oOther;
    oOther.SetNameSpaceAttributes(AttributeBytesNameSpacesId(2), ListOf(50, 60));
    DriverVersion oVersion;
    ASSERT_TRUE(oAttributes.ImportPersistentAttributesState(
        PersistentAttributes(oOther).GetPersistentAttributesState(), oVersion, true, true));
    AttributeBytesRawList oList;
    // The object held decoded name spaces 1 and 3 before the import. Were they kept, this request
    // would return ListOf(100, 5) from the earlier state instead of decoding the new one.
    oAttributes.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(1), oList);
    EXPECT_TRUE(oList.IsEmpty());
    oAttributes.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(2), oList);
    EXPECT_TRUE(oList == ListOf(50, 60));
}

TEST(PersistentAttributesTest, ContentThatIsNoNameSpacesStateAlwaysFails)
{
    // Header and compression are both valid here; only the tag inside, "ABXX" in place of "ABNS",
    // is wrong.
    const ByteBuffer oState = Append(
        HeaderOfThisBuild(), Compressed(Bytes({'A', 'B', 'X', 'X', 0, 0, 0, 0, 0, 0, 0, 0})));
    PersistentAttributes oAttributes;
    DriverVersion oVersion;
    // Throws although `fPassOn` is false, because that flag covers only failures of the header and
    // the compressed part.
    EXPECT_THROW(oAttributes.ImportPersistentAttributesState(oState, oVersion, false, false),
                 ExceptionMissingOrBadAttributeBytesFormat);
    EXPECT_THROW(PersistentAttributes::DumpStateData(oState, true),
                 ExceptionMissingOrBadAttributeBytesFormat);
    EXPECT_NO_THROW(PersistentAttributes::DumpStateData(oState, false));

    // A compressed part whose footer lies about the size.
    ByteBuffer oLying = Append(HeaderOfThisBuild(), Compressed(NameSpacesState(OneAndThree())));
    // The footer is the last 13 bytes, so this is its offset 8. The exclusive or changes the byte
    // whatever its value, so the recorded size is sure to differ from the expanded one.
    oLying[oLying.size() - 5] ^= 0x01;  // the size's last byte
    // Answered false, unlike the content failure above: a wrong size belongs to the compressed
    // part.
    EXPECT_FALSE(oAttributes.ImportPersistentAttributesState(oLying, oVersion, false, false));
}

}  // namespace
