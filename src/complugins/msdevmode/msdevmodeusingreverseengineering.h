// MsDevmodeUsingReverseEngineering: the core driver's settings read and
// written at fixed byte positions of its private DEVMODE.
#pragma once

#include "complugins/msdevmode/msdevmodebase.h"

#include <vector>

/// The core driver's private DEVMODE starts dmSize bytes after the public
/// DEVMODE and is dmDriverExtra bytes long. Its own size (the bound) is a
/// 16-bit word: at byte 114 in the PScript5 layout (when dmDriverExtra is at
/// least 117), at byte 8 in the Unidrv layout (when it is at least 11);
/// otherwise the bound is 0. All positions are bytes from the start of the
/// private DEVMODE and hold 16-bit little-endian words, read and written
/// byte by byte (never as aligned loads); a bit entry is the word ANDed with
/// a mask.
///
///   key                   PScript5            Unidrv
///   3  orientation        bit 0x2 of word 5   -      (PostScript PDL only:
///                         set = rotated landscape, read as 3 with dmOrientation 2)
///   19 N-up, 20 booklet   word 136            word 24  (6 = booklet)
///   21 page order         word 132            word 20
///   22 quality macro      -                   word 28, with word 30 = 0xFFFF
///                                                      for the value 0xFFFF
///   23 advanced printing  bit 0x20 of word 5  bit 0x10 of word 16, inverted
///   24 output format      word 124            -
///   25 language level     word 140            -
///   26 error handler      bit 0x2 of word 4   -
///   27 mirrored image     bit 0x4 of word 4   -
///   28 negative image     bit 0x10 of word 4  -
///   29 TrueType download  word 128            -
///   30 text as graphics   -                   bit 0x2 of word 16, inverted
///   31 to 35              public field        word 48 + the option index
///
/// Option indexes (Unidrv): PCL 5 colour 31:4 32:6 35:8 34:10; PCL 5
/// monochrome 31:4 32:6 35:8 33:10; PCL XL colour 32:4 35:6 34:8; PCL XL
/// monochrome 32:4 35:6 33:8.
///
/// Every access lies wholly below the bound and inside dmDriverExtra, and a
/// DEVMODE whose dmSize + dmDriverExtra exceed the bytes received has bound
/// 0; otherwise ExceptionMicrosoftPrivateDevmodeOffsetOutOfBounds, with
/// nothing written. Keys without a private position use the public field;
/// keys 31 to 35 without an option index (no public field either) read as 0
/// and their writes are dropped, so that a whole DEVMODE can be read, hashed
/// and written on every Unidrv model.
class QDUI_API MsDevmodeUsingReverseEngineering final : public MsDevmodeBase
{
public:
    MsDevmodeUsingReverseEngineering(HANDLE hPrinter, DEVMODEW* poDevmode, DWORD cbReceived);
    MsDevmodeUsingReverseEngineering(HANDLE hPrinter, DEVMODEW* poDevmode, DWORD cbReceived,
                                     const MsDriverBits& oBits);

    void SetPublicDevmode(DEVMODEW* poDevmode, DWORD cbReceived) override;
    DWORD GetMsFeatureValue(DWORD dwKey, bool fAsValueId) override;
    void SetMsFeatureValue(DWORD dwKey, DWORD dwValue, bool fIsValueId) override;
    /// Always true.
    bool IsMsFeatureAvailable(DWORD dwKey) override;

    /// The word at the position (mask 0), or 1 or 0 for the mask's bits.
    DWORD GetMsPrivateDmFeatureValue_Helper(DWORD dwPosition, WORD wMask) const;
    /// Stores the value's low 16 bits (mask 0), or sets the mask's bits for a
    /// non-zero value and clears them for 0.
    void SetMsPrivateDmFeatureValue_Helper(DWORD dwPosition, WORD wMask, DWORD dwValue);
    WORD GetBound() const { return m_wBound; }

private:
    struct Position
    {
        DWORD dwOffset;
        WORD wMask;
        bool fInverted;
    };
    /// The position of a key in this layout; false for a key that uses the
    /// public field. Raises what the layout refuses.
    bool FindPosition(DWORD dwKey, Position& roPosition) const;
    void ReadBound();
    void CheckPosition(DWORD dwPosition) const;
    /// Keys 31 to 35 of a Unidrv layout (called only once FindPosition found
    /// no word for them).
    bool IsUnplacedOptionKey(DWORD dwKey) const;

    BYTE* m_pbPrivate = nullptr;
    DWORD m_cbPrivate = 0;  ///< dmDriverExtra
    WORD m_wBound = 0;
    std::vector<std::pair<DWORD, DWORD>> m_vOptionIndexes;  ///< key, index
};
