/*
 * Lists each Scintilla message number and constant that the document's code sends or tests, once,
 * as an X-macro: every entry is X(name, value), and each use of the list supplies its own X to
 * turn the entries into something. Here the list is expanded a single time, into constants in the
 * Scintilla namespace, so code can write Scintilla::SCI_GETLENGTH instead of a bare number. Other
 * expansions of the same list can define X differently, for example to compare each name with the
 * control's own definition, without restating a single value. Message numbers and flag masks share
 * the list; the flags are bit values that combine with |, such as SC_MOD_INSERTTEXT with
 * SC_PERFORMED_USER in a pending change's Type.
 */
#pragma once
// The part of Scintilla's message interface that the document over the editor control speaks. The
// numbers are Scintilla's published interface; the editor view checks each of them against the
// control's own header when it is compiled, so they cannot drift apart.

// X(name, value) for every message and constant used.
#define VX_SCINTILLA_MESSAGES(X)                                                                             \
    X(SCI_CLEARALL, 2004)                                                                                    \
    X(SCI_GETLENGTH, 2006)                                                                                   \
    X(SCI_GETCHARAT, 2007)                                                                                   \
    X(SCI_SETUNDOCOLLECTION, 2012)                                                                           \
    X(SCI_SETSAVEPOINT, 2014)                                                                                \
    X(SCI_CANREDO, 2016)                                                                                     \
    X(SCI_GOTOPOS, 2025)                                                                                     \
    X(SCI_GETEOLMODE, 2030)                                                                                  \
    X(SCI_SETEOLMODE, 2031)                                                                                  \
    X(SCI_SETTABWIDTH, 2036)                                                                                 \
    X(SCI_SETCODEPAGE, 2037)                                                                                 \
    X(SCI_SETWORDCHARS, 2077)                                                                                \
    X(SCI_BEGINUNDOACTION, 2078)                                                                             \
    X(SCI_ENDUNDOACTION, 2079)                                                                               \
    X(SCI_GETTABWIDTH, 2121)                                                                                 \
    X(SCI_SETINDENT, 2122)                                                                                   \
    X(SCI_GETINDENT, 2123)                                                                                   \
    X(SCI_SETUSETABS, 2124)                                                                                  \
    X(SCI_GETUSETABS, 2125)                                                                                  \
    X(SCI_GETLINEENDPOSITION, 2136)                                                                          \
    X(SCI_GETCODEPAGE, 2137)                                                                                 \
    X(SCI_GETREADONLY, 2140)                                                                                 \
    X(SCI_GETLINECOUNT, 2154)                                                                                \
    X(SCI_GETMODIFY, 2159)                                                                                   \
    X(SCI_LINEFROMPOSITION, 2166)                                                                            \
    X(SCI_POSITIONFROMLINE, 2167)                                                                            \
    X(SCI_SETREADONLY, 2171)                                                                                 \
    X(SCI_CANUNDO, 2174)                                                                                     \
    X(SCI_EMPTYUNDOBUFFER, 2175)                                                                             \
    X(SCI_UNDO, 2176)                                                                                        \
    X(SCI_REPLACETARGET, 2194)                                                                               \
    X(SCI_SETTABINDENTS, 2260)                                                                               \
    X(SCI_GETTABINDENTS, 2261)                                                                               \
    X(SCI_SETBACKSPACEUNINDENTS, 2262)                                                                       \
    X(SCI_GETBACKSPACEUNINDENTS, 2263)                                                                       \
    X(SCI_APPENDTEXT, 2282)                                                                                  \
    X(SCI_GETDOCPOINTER, 2357)                                                                               \
    X(SCI_SETDOCPOINTER, 2358)                                                                               \
    X(SCI_SETMODEVENTMASK, 2359)                                                                             \
    X(SCI_CREATEDOCUMENT, 2375)                                                                              \
    X(SCI_ADDREFDOCUMENT, 2376)                                                                              \
    X(SCI_RELEASEDOCUMENT, 2377)                                                                             \
    X(SCI_GETMODEVENTMASK, 2378)                                                                             \
    X(SCI_GETDOCUMENTOPTIONS, 2379)                                                                          \
    X(SCI_SETSTATUS, 2382)                                                                                   \
    X(SCI_GETSTATUS, 2383)                                                                                   \
    X(SCI_SETWHITESPACECHARS, 2443)                                                                          \
    X(SCI_ALLOCATE, 2446)                                                                                    \
    X(SCI_GETCHARACTERPOINTER, 2520)                                                                         \
    X(SCI_GETRANGEPOINTER, 2643)                                                                             \
    X(SCI_GETGAPPOSITION, 2644)                                                                              \
    X(SCI_GETWORDCHARS, 2646)                                                                                \
    X(SCI_GETWHITESPACECHARS, 2647)                                                                          \
    X(SCI_SETPUNCTUATIONCHARS, 2648)                                                                         \
    X(SCI_GETPUNCTUATIONCHARS, 2649)                                                                         \
    X(SCI_SETLINEENDTYPESALLOWED, 2656)                                                                      \
    X(SCI_GETLINEENDTYPESALLOWED, 2657)                                                                      \
    X(SCI_SETTARGETRANGE, 2686)                                                                              \
    X(SCI_ALLOCATELINECHARACTERINDEX, 2711)                                                                  \
    X(SCI_LINEFROMINDEXPOSITION, 2713)                                                                       \
    X(SCI_INDEXPOSITIONFROMLINE, 2714)                                                                       \
    X(SCI_COUNTCODEUNITS, 2715)                                                                              \
    X(SCI_POSITIONRELATIVECODEUNITS, 2716)                                                                   \
    X(SC_DOCUMENTOPTION_STYLES_NONE, 0x1)                                                                    \
    X(SC_LINECHARACTERINDEX_UTF16, 2)                                                                        \
    X(SC_STATUS_OK, 0)                                                                                       \
    X(SC_STATUS_BADALLOC, 2)                                                                                 \
    X(SC_MOD_INSERTTEXT, 0x1)                                                                                \
    X(SC_MOD_DELETETEXT, 0x2)                                                                                \
    X(SC_PERFORMED_USER, 0x10)                                                                               \
    X(SC_PERFORMED_UNDO, 0x20)                                                                               \
    X(SC_PERFORMED_REDO, 0x40)                                                                               \
    X(SC_MULTISTEPUNDOREDO, 0x80)                                                                            \
    X(SC_LASTSTEPINUNDOREDO, 0x100)                                                                          \
    X(SC_MOD_BEFOREINSERT, 0x400)                                                                            \
    X(SC_MOD_BEFOREDELETE, 0x800)                                                                            \
    X(SC_MULTILINEUNDOREDO, 0x1000)                                                                          \
    X(SC_STARTACTION, 0x2000)                                                                                \
    X(SC_MODEVENTMASKALL, 0x3fffff)

namespace Scintilla {
// Each entry becomes a constexpr unsigned, the type of the Message parameter of
// TScintillaChannel::SendMessage, so a message passes without conversion, and the masks, up to
// SC_MODEVENTMASKALL, combine as unsigned bits without sign questions.
#define VX_SCINTILLA_CONSTANT(Name, Value) constexpr unsigned Name = Value;
// The #undef that follows keeps the name VX_SCINTILLA_CONSTANT from leaking out of this header,
// and the list macro itself stays defined for other expansions.
VX_SCINTILLA_MESSAGES(VX_SCINTILLA_CONSTANT)
#undef VX_SCINTILLA_CONSTANT
} // namespace Scintilla
