/*
 * Colour helpers for the HTML tools. A TColor keeps red in its low byte, green in the next and
 * blue in the third. A value whose top byte equals SystemColorFlag names a system colour by its
 * low byte instead, and ResolveColor looks that up in the application palette. The other functions
 * go through ResolveColor and SplitColor to convert to and from six-digit hex text and the named
 * colours of W3cColors. They also pick a black-or-white contrast colour and convert to and from
 * HSV, with all three HSV parts scaled to 0–255.
 */
#include "html/uColor.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <iterator>

const RColor VgaColors[16] = {
    {"Schwarz", 0x000000},    {"Dunkelrot", 0x800000}, {"Dunkelgrün", 0x008000}, {"Dunkelgelb", 0x808000},
    {"Dunkelblau", 0x000080}, {"Purpur", 0x800080},    {"Teal", 0x008080},       {"Hellgrau", 0xC0C0C0},
    {"Dunkelgrau", 0x808080}, {"Rot", 0xFF0000},       {"Grün", 0x00FF00},       {"Gelb", 0xFFFF00},
    {"Blau", 0x0000FF},       {"Fuchsia", 0xFF00FF},   {"Aqua", 0x00FFFF},       {"Weiß", 0xFFFFFF},
};

// Names are lower case and matched exactly by NameToColor. Values hold red in the third byte, the
// reverse of TColor, so both lookups pass them through SwapRB. Where two names share a value, as
// aqua and cyan do, ColorToName returns the earlier one.
const RColor W3cColors[140] = {
    {"aliceblue", 0xF0F8FF},
    {"antiquewhite", 0xFAEBD7},
    {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF},
    {"beige", 0xF5F5DC},
    {"bisque", 0xFFE4C4},
    {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD},
    {"blue", 0x0000FF},
    {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887},
    {"cadetblue", 0x5F9EA0},
    {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50},
    {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC},
    {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF},
    {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B},
    {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400},
    {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B},
    {"darkolivegreen", 0x556B2F},
    {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000},
    {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F},
    {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF},
    {"dimgray", 0x696969},
    {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222},
    {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22},
    {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700},
    {"goldenrod", 0xDAA520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xADFF2F},
    {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C},
    {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA},
    {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00},
    {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1},
    {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA},
    {"lightslategray", 0x778899},
    {"lightsteelblue", 0xB0C4DE},
    {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00},
    {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6},
    {"magenta", 0xFF00FF},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5},
    {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080},
    {"oldlace", 0xFDF5E6},
    {"olive", 0x808000},
    {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500},
    {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6},
    {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE},
    {"palevioletred", 0xDB7093},
    {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9},
    {"peru", 0xCD853F},
    {"pink", 0xFFC0CB},
    {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6},
    {"purple", 0x800080},
    {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1},
    {"saddlebrown", 0x8B4513},
    {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460},
    {"seagreen", 0x2E8B57},
    {"seashell", 0xFFF5EE},
    {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0},
    {"skyblue", 0x87CEEB},
    {"slateblue", 0x6A5ACD},
    {"slategray", 0x708090},
    {"snow", 0xFFFAFA},
    {"springgreen", 0x00FF7F},
    {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C},
    {"teal", 0x008080},
    {"thistle", 0xD8BFD8},
    {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE},
    {"wheat", 0xF5DEB3},
    {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00},
    {"yellowgreen", 0x9ACD32},
};

namespace {
// Windows system colour index -> the palette entry that plays the same part here.
struct TSystemColorRole {
    // Group defaults to Active, so most rows below name only a role.
    QPalette::ColorRole Role;
    QPalette::ColorGroup Group = QPalette::Active;
};
// Indexed by system colour number; the trailing comments name the Windows part each row stands
// for. Row 25 has NoRole and yields black.
const TSystemColorRole systemColorRoles[] = {
    {QPalette::Mid},                            // 0 scroll bar
    {QPalette::Dark},                           // 1 desktop
    {QPalette::Highlight},                      // 2 active caption
    {QPalette::Mid},                            // 3 inactive caption
    {QPalette::Window},                         // 4 menu
    {QPalette::Base},                           // 5 window background
    {QPalette::Shadow},                         // 6 window frame
    {QPalette::WindowText},                     // 7 menu text
    {QPalette::Text},                           // 8 window text
    {QPalette::HighlightedText},                // 9 caption text
    {QPalette::Window},                         // 10 active border
    {QPalette::Window},                         // 11 inactive border
    {QPalette::Dark},                           // 12 application workspace
    {QPalette::Highlight},                      // 13 highlight
    {QPalette::HighlightedText},                // 14 highlighted text
    {QPalette::Button},                         // 15 button face
    {QPalette::Dark},                           // 16 button shadow
    {QPalette::Text, QPalette::Disabled},       // 17 grey text
    {QPalette::ButtonText},                     // 18 button text
    {QPalette::WindowText, QPalette::Inactive}, // 19 inactive caption text
    {QPalette::Light},                          // 20 button highlight
    {QPalette::Shadow},                         // 21 dark 3D shadow
    {QPalette::Midlight},                       // 22 light 3D face
    {QPalette::ToolTipText},                    // 23 tooltip text
    {QPalette::ToolTipBase},                    // 24 tooltip background
    {QPalette::NoRole},                         // 25 not used
    {QPalette::Link},                           // 26 hot-tracked item
    {QPalette::Highlight},                      // 27 caption gradient, active
    {QPalette::Mid},                            // 28 caption gradient, inactive
    {QPalette::Highlight},                      // 29 menu highlight
    {QPalette::Window},                         // 30 menu bar
};

// Indices outside 0–30 and the NoRole row give black. Index 13, for example, reads the active
// palette's Highlight colour.
QColor systemColor(int Index) {
    if (Index < 0 || Index >= int(std::size(systemColorRoles)) ||
        systemColorRoles[Index].Role == QPalette::NoRole)
        return QColor(Qt::black); // no such system colour
    const TSystemColorRole& entry = systemColorRoles[Index];
    return QGuiApplication::palette().color(entry.Group, entry.Role);
}

// Gives -1 for any character that is not a hex digit, which lets HtmlToColor reject the text.
int hexDigit(QChar C) {
    const char16_t u = C.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

quint8 roundByte(double Value) {
    return quint8(std::clamp(std::nearbyint(Value), 0.0, 255.0));
}
} // namespace

// Example: MakeColor(0x12, 0x34, 0x56) is 0x563412.
TColor MakeColor(quint8 R, quint8 G, quint8 B) {
    return TColor(R) | TColor(G) << 8 | TColor(B) << 16;
}

// The result always has a zero top byte: a system colour is replaced by the palette's current RGB,
// and any other value only loses its top byte. A flagged value with low byte 5 gives the palette's
// Base colour.
TColor ResolveColor(TColor Color) {
    if ((Color & 0xFF000000u) == SystemColorFlag) {
        const QColor c = systemColor(int(Color & 0xFF));
        return MakeColor(quint8(c.red()), quint8(c.green()), quint8(c.blue()));
    }
    return Color & 0x00FFFFFFu;
}

// Splits after resolving, so a system colour yields the parts of its current palette colour.
void SplitColor(TColor Color, quint8& R, quint8& G, quint8& B) {
    const TColor c = ResolveColor(Color);
    R = quint8(c);
    G = quint8(c >> 8);
    B = quint8(c >> 16);
}

// The weights 61, 174 and 21 sum to 256. The sum is therefore 256 times a brightness from 0 to
// 255, and 32768 is 256 times 128. Darker colours get white and the rest black; mid grey
// 128,128,128 gives exactly 32768 and so black.
TColor ContrastColor(TColor Color) {
    quint8 r, g, b;
    SplitColor(Color, r, g, b);
    return 61 * r + 174 * g + 21 * b < 32768 ? 0xFFFFFFu : 0u;
}

// No leading '#'. Example: MakeColor(255, 128, 0) gives "FF8000".
QString ColorToHtml(TColor Color) {
    quint8 r, g, b;
    SplitColor(Color, r, g, b);
    return QStringLiteral("%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// An optional '#' is followed by six characters read as RRGGBB, and any further characters are
// ignored. Short text or a bad digit gives 0, the same value as black. Example: "#1A2B3C" becomes
// MakeColor(0x1A, 0x2B, 0x3C) = 0x3C2B1A.
TColor HtmlToColor(const QString& Text) {
    const int start = Text.startsWith(QLatin1Char('#')) ? 1 : 0;
    if (Text.size() < start + 6) return 0;
    quint8 parts[3];
    for (int i = 0; i < 3; ++i) {
        const int high = hexDigit(Text[start + 2 * i]);
        const int low = hexDigit(Text[start + 2 * i + 1]);
        if (high < 0 || low < 0) return 0;
        parts[i] = quint8(high * 16 + low);
    }
    return MakeColor(parts[0], parts[1], parts[2]);
}

// Compares the UTF-8 bytes case-sensitively, so "Red" or " red" gives NoColorName. "red" finds
// 0xFF0000, which swaps to 0x0000FF, and that is red 255 in TColor order.
TColor NameToColor(const QString& Text) {
    const QByteArray name = Text.toUtf8();
    for (const RColor& row : W3cColors)
        if (name == row.Name) return SwapRB(row.Value);
    return NoColorName;
}

// Turns the resolved colour into the table's byte order before comparing. A colour with no name
// gives an empty string.
QString ColorToName(TColor Color) {
    const quint32 value = SwapRB(ResolveColor(Color));
    for (const RColor& row : W3cColors)
        if (row.Value == value) return QString::fromUtf8(row.Name);
    return QString();
}

// Exchanges bytes 0 and 2 and keeps bytes 1 and 3: 0x11223344 becomes 0x11443322.
quint32 SwapRB(quint32 Value) {
    return (Value & 0xFF00FF00u) | (Value & 0xFF) << 16 | (Value >> 16 & 0xFF);
}

// V is the largest part, and S is the spread relative to it, truncated by integer division. The
// hue starts a sextant at 0, 2 or 4 for a red, green or blue maximum, then is scaled by 256/6 so
// the circle spans 0–255. Pure red gives H 0, pure green 85 and pure blue 171, since 170.67 rounds
// up.
void RGBToHSV(quint8 R, quint8 G, quint8 B, quint8& H, quint8& S, quint8& V) {
    const int largest = std::max({R, G, B});
    const int smallest = std::min({R, G, B});
    V = quint8(largest);
    S = largest == 0 ? 0 : quint8((largest - smallest) * 255 / largest);
    // Greys, black included, have no hue, so H is 0.
    if (S == 0) {
        H = 0;
        return;
    }
    // Single-precision ratios and an extended-precision scale, stored back to single precision:
    // the hue rounds exactly as the colour model was defined.
    const float d = float(largest - smallest);
    const float dr = float(largest - R) / d;
    const float dg = float(largest - G) / d;
    const float db = float(largest - B) / d;
    float h;
    if (R == largest)
        h = db - dg;
    else if (G == largest)
        h = 2 + dr - db;
    else
        h = 4 + dg - dr;
    h = float(static_cast<long double>(h) * 42.666666666666666667L);
    // A red maximum with blue above green gives a negative hue, which wraps by adding 255. For
    // 255,0,128 the hue is about -21.4, then 233.6, and it is stored as 234.
    if (h < 0) h = float(static_cast<long double>(h) + 255.0L);
    H = roundByte(h);
}

// Inverse of RGBToHSV on the same 0–255 scales; S 0 gives the grey V,V,V.
void HSVToRGB(quint8 H, quint8 S, quint8 V, quint8& R, quint8& G, quint8& B) {
    if (S == 0) {
        R = G = B = V;
        return;
    }
    // 6*H is at most 1530, so sector is always 0–5 and f is the position inside the sector, 0–255.
    const int f = (6 * H) % 256;
    const int sector = (6 * H) / 256;
    const double s = S, v = V;
    // Dividing by 256 makes results fall slightly short. For H 85, S 255 and V 255: 6*85 = 510, so
    // sector is 1 and f is 254. That gives p 0, q 2 and t 253, so pure green from RGBToHSV comes
    // back as 2,255,0.
    const quint8 p = roundByte((255 - s) * v / 256);
    const quint8 q = roundByte((255 - s * f / 256) * v / 256);
    const quint8 t = roundByte((255 - s * (255 - f) / 256) * v / 256);
    // Per sector: which of v, p, q, t are red, green and blue.
    const quint8 values[4] = {V, p, q, t};
    // Each row gives the indices into values, {V, p, q, t}, for red, green and blue in that
    // sector.
    static const int order[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3}, {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};
    R = values[order[sector][0]];
    G = values[order[sector][1]];
    B = values[order[sector][2]];
}
