#pragma once
// Colour values and their text forms for the colour dialog, without any widget.
//
// A colour (TColor) keeps red in the lowest byte, green in the second and blue in the third. A value
// whose top byte is 0xFF names a system colour by the index in its low byte; it is resolved through
// the application palette wherever it is split into components. The name tables store 0xRRGGBB;
// SwapRB converts between the two byte orders.

#include <QString>
#include <QtGlobal>

using TColor = quint32;

// NameToColor's answer for a text that is no colour name: all bits set.
constexpr TColor NoColorName = 0xFFFFFFFFu;

// System colour indices (top byte 0xFF), the ones the program uses by name.
constexpr TColor SystemColorFlag = 0xFF000000u;
constexpr TColor clBtnFace = SystemColorFlag | 15;
constexpr TColor clInactiveCaption = SystemColorFlag | 3;
constexpr TColor clWindow = SystemColorFlag | 5;
constexpr TColor clWindowText = SystemColorFlag | 8;

struct RColor {
    const char* Name; // UTF-8
    quint32 Value;    // 0xRRGGBB
};

// The 16 basic colours in display order (two rows of eight) and the 140 web colour names in
// alphabetical order; where two names share a value the earlier one is found for it.
extern const RColor VgaColors[16];
extern const RColor W3cColors[140];
constexpr int VgaColorCount = 16;
constexpr int W3cColorCount = 140;

TColor MakeColor(quint8 R, quint8 G, quint8 B);
// Components of the colour, a system colour first resolved to its current value.
void SplitColor(TColor Color, quint8& R, quint8& G, quint8& B);
// The colour itself, a system colour resolved: always 0x00BBGGRR.
TColor ResolveColor(TColor Color);
// White or black, whichever reads better on the colour.
TColor ContrastColor(TColor Color);
// Six upper-case hexadecimal digits: red, green, blue.
QString ColorToHtml(TColor Color);
// "RRGGBB" or "#RRGGBB" (further characters ignored); black on any error, also for "#RGB".
TColor HtmlToColor(const QString& Text);
// Exact (case-sensitive) lookup in W3cColors; NoColorName when the text is no name.
TColor NameToColor(const QString& Text);
// The first W3cColors name with the colour's value, or empty.
QString ColorToName(TColor Color);
quint32 SwapRB(quint32 Value);
void RGBToHSV(quint8 R, quint8 G, quint8 B, quint8& H, quint8& S, quint8& V);
void HSVToRGB(quint8 H, quint8 S, quint8 V, quint8& R, quint8& G, quint8& B);
