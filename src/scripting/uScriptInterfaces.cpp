/*
 * Binds the program's editor and tool operations to the script engine. Each script-visible method
 * or property is declared with its exact declaration text and a lambda; guarded wraps every lambda
 * so that program exceptions reach the script as exceptions of the matching script class. The same
 * file holds the text, caret and selection operations of TDocumentScriptEditor: they map the
 * view's 0-based caret to the script's 1-based Row and Col, and they clamp selection values to the
 * text. ScriptInterfaceDeclarations runs the registration on a throwaway engine only to read the
 * declaration texts back.
 */
#include "scripting/uScriptInterfaces.h"

#include "common/Utf8Text.h"
#include "common/std/ConvertError.h"
#include "document/TextDocument.h"
#include "pascal/Engine.h"
#include "scripting/uScriptTools.h"
#include "ui/OutputBuffer.h"

#include <QRegularExpression>

using vx::pascal::CallContext;
using vx::pascal::ConstValue;
using vx::pascal::HostException;
using vx::pascal::HostFunction;

// With Quoted true and Name Tools, the text puts Tools in double quotes between the two fixed
// parts; with Quoted false the name stands bare.
QString MenuNotFoundText(const QString& Name, bool Quoted) {
    const QString name = Quoted ? QLatin1Char('"') + Name + QLatin1Char('"') : Name;
    return QStringLiteral("Menü ") + name + QStringLiteral(" nicht gefunden.");
}

QString InvalidComponentNameText(const QString& Name) {
    return QStringLiteral("\"%1\" ist kein gültiger Komponentenname").arg(Name);
}

QString DuplicateComponentText(const QString& Name) {
    return QStringLiteral("Eine Komponente mit der Bezeichnung %1 existiert bereits").arg(Name);
}

bool IsValidComponentName(const QString& Name) {
    // The pattern is compiled once and anchored at both ends, so the whole name must match: "_a1"
    // passes, while "1abc", "a-b" and the empty string fail.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(Name).hasMatch();
}

bool IsScriptWordChar(QChar C) {
    // Only ASCII is compared, so letters outside A-Z and a-z, such as umlauts, are not word
    // characters; "-" counts, so "ab-cd" is a single word.
    const char16_t c = C.unicode();
    return c == u'-' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
           (c >= u'a' && c <= u'z');
}

// ---- text, caret and selection ----

int TDocumentScriptEditor::GetCol() {
    // The view counts columns from 0 and the script counts from 1, so a caret in the first column
    // gives Col 1; GetRow shifts lines the same way.
    return FView.CaretCol() + 1;
}
int TDocumentScriptEditor::GetRow() {
    return FView.CaretLine() + 1;
}
int TDocumentScriptEditor::GetSelLength() {
    return FView.SelLength();
}
int TDocumentScriptEditor::GetSelStart() {
    return FView.SelStart();
}
QString TDocumentScriptEditor::GetSelText() {
    return FView.SelText();
}
QString TDocumentScriptEditor::GetText() {
    return FView.Document().Text();
}
QString TDocumentScriptEditor::GetCurLine() {
    return FView.Document().Lines(FView.CaretLine());
}

QString TDocumentScriptEditor::GetCurWord() {
    // A non-empty selection takes precedence over the word at the caret and is returned whole,
    // even across lines.
    if (FView.SelLength() > 0) return FView.SelText();
    // A word never spans a line break, so the caret's line holds all of it.
    const QString line = FView.Document().Lines(FView.CaretLine());
    // qBound keeps the scan inside the line when the caret column lies beyond its end.
    const int col = qBound(0, FView.CaretCol(), int(line.size()));
    int start = col;
    int end = col;
    // Example: in the line "ab-cd ef" with the caret at column 3, start moves back to 0 and end
    // moves forward to 5, giving "ab-cd". At column 5, start moves back to 0 and end stays at the
    // space, so the word before the caret is returned. With no word characters on either side, the
    // result is empty.
    while (start > 0 && IsScriptWordChar(line[start - 1]))
        --start;
    while (end < line.size() && IsScriptWordChar(line[end]))
        ++end;
    return line.mid(start, end - start);
}

// The text's length is asked only when there is something to clamp: for a large text it costs a pass.
void TDocumentScriptEditor::SetSelLength(int Value) {
    // Example: with a text length of 10 and SelStart 7, a Value of 5 becomes 3, so the selection
    // ends at the end of the text. Negative values become 0.
    FView.SetSelLength(Value <= 0 ? 0 : qMin(Value, FView.Document().TextLength() - FView.SelStart()));
}

void TDocumentScriptEditor::SetSelStart(int Value) {
    // Values are clamped to 0 through the text length: 50 on a text of length 10 gives 10.
    FView.SetSelStart(Value <= 0 ? 0 : qMin(Value, FView.Document().TextLength()));
}

void TDocumentScriptEditor::SetSelText(const QString& Value) {
    FView.SetSelText(Value);
}

void TDocumentScriptEditor::SetText(const QString& Value) {
    // The selection is saved first because replacing the whole text resets it.
    const int start = FView.SelStart();
    const int length = FView.SelLength();
    // The whole document is selected by its byte positions, so the replacement covers every
    // character.
    FView.SelectPositions(0, FView.Document().ByteLength());
    FView.SetSelText(Value);
    // The selection is restored through the clamping setters, so a shorter new text cannot leave
    // it past the end. SelStart must come first because the length clamp reads the current
    // SelStart.
    SetSelStart(start);
    SetSelLength(length);
}

// ---- registration with the engine ----

namespace {
QString qs(std::u16string_view S) {
    // This makes an owned copy, which stays valid after the script's string is gone.
    return QString::fromUtf16(S.data(), qsizetype(S.size()));
}
// The script's string itself, not a copy: valid while the call runs.
QString view(std::u16string_view S) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(S.data()), qsizetype(S.size()));
}
std::u16string u16(const QString& S) {
    return S.toStdU16String();
}

// Failures of the program's own routines reach the script as exceptions of the matching class.
template <class F> HostFunction guarded(F Fn) {
    // The order of the catch clauses matters. EMenuNotFound and EComponentError derive from
    // Exception, so placed after it they would reach the script as plain exceptions. Any other
    // exception type passes through unchanged.
    return [Fn](CallContext& C) {
        try {
            Fn(C);
        } catch (const EMenuNotFound& E) {
            throw HostException(u16(E.Message()), u"EMenuNotFound");
        } catch (const EComponentError& E) {
            throw HostException(u16(E.Message()), u"EComponentError");
        } catch (const Exception& E) {
            // No class name is given here, so the script sees the engine's default exception
            // class.
            throw HostException(u16(E.Message()));
        } catch (const vx::EConvertError& E) {
            throw HostException(E.Message(), u"EConvertError");
        }
    };
}

// Turns the script's "array of const" into records for Format, one record per value in order.
// Float and Currency both become doubles, Char is rebuilt from its code unit, any nonzero Boolean
// is true, and an object travels as its native pointer value, with Nil as 0.
std::vector<vx::TVarRec> varRecs(const std::vector<ConstValue>& Values) {
    std::vector<vx::TVarRec> out;
    out.reserve(Values.size());
    for (const ConstValue& v : Values) {
        vx::TVarRec r;
        switch (v.kind) {
        case ConstValue::Kind::Integer:
            r = vx::TVarRec(int32_t(v.integer));
            break;
        case ConstValue::Kind::Int64:
            r = vx::TVarRec(int64_t(v.integer));
            break;
        case ConstValue::Kind::Float:
        case ConstValue::Kind::Currency:
            r = vx::TVarRec(v.real);
            break;
        case ConstValue::Kind::String:
            r = vx::TVarRec(v.text);
            break;
        case ConstValue::Kind::Char:
            r = vx::TVarRec(char16_t(v.integer));
            break;
        case ConstValue::Kind::Boolean:
            r = vx::TVarRec(v.integer != 0);
            break;
        case ConstValue::Kind::Object:
            r = vx::TVarRec::Pointer(reinterpret_cast<uintptr_t>(v.object.Native()));
            break;
        case ConstValue::Kind::Nil:
            r = vx::TVarRec::Pointer(0);
            break;
        }
        out.push_back(std::move(r));
    }
    return out;
}

TAbstractScriptEditor* editorOf(CallContext& C) {
    return C.SelfAs<TAbstractScriptEditor>();
}
TScriptTools* toolsOf(CallContext& C) {
    return C.SelfAs<TScriptTools>();
}
} // namespace

void DeclareScriptInterfaces(vx::pascal::Engine& Engine, TAbstractScriptEditor* Editor, TScriptTools* Tools) {
    // Both exception classes are declared with Exception as their base, so a script can catch them
    // by class or as any exception.
    Engine.DeclareClass(u"EMenuNotFound", u"Exception");
    Engine.DeclareClass(u"EComponentError", u"Exception");

    // Every method and accessor goes through the object's virtual operations.
    auto& editor = Engine.DeclareClass(u"TAbstractScriptEditor");
    // The declaration text is the script's signature, and the argument indexes of C follow its
    // parameter order.
    editor.Method(u"Procedure RegisterMenu( const ParentMenuName, NewMenuName, NewMenuTitle : String)",
                  guarded([](CallContext& C) {
                      editorOf(C)->RegisterMenu(qs(C.StrView(0)), qs(C.StrView(1)), qs(C.StrView(2)));
                  }));
    editor.Method(
        u"Procedure RegisterScript( const ParentMenuName, ScriptTitle, ShortCut, ProcName : String)",
        guarded([](CallContext& C) {
            editorOf(C)->RegisterScript(qs(C.StrView(0)), qs(C.StrView(1)), qs(C.StrView(2)),
                                        qs(C.StrView(3)));
        }));
    editor.Method(u"Procedure RegisterActiveCharScript( const c : Char; const SyntaxName, ProcName : String)",
                  guarded([](CallContext& C) {
                      editorOf(C)->RegisterActiveCharScript(QChar(C.Char(0)), qs(C.StrView(1)),
                                                            qs(C.StrView(2)));
                  }));
    editor.Method(u"Procedure SetSyntaxConditionalShortcut( const SyntaxName, MenuName : String)",
                  guarded([](CallContext& C) {
                      editorOf(C)->SetSyntaxConditionalShortcut(qs(C.StrView(0)), qs(C.StrView(1)));
                  }));
    editor.Method(u"Procedure SetGlobalVellumixHotKey( const Shortcut : String)",
                  guarded([](CallContext& C) { editorOf(C)->SetGlobalVellumixHotKey(qs(C.StrView(0))); }));
    editor.Method(u"Function Save : Boolean", guarded([](CallContext& C) { C.Result(editorOf(C)->Save()); }));
    editor.Method(u"Procedure RunConsoleApp( const Command : String)",
                  guarded([](CallContext& C) { editorOf(C)->RunConsoleApp(qs(C.StrView(0))); }));
    editor.Method(u"Procedure RunConsoleBatchTool( const Command : String)",
                  guarded([](CallContext& C) { editorOf(C)->RunConsoleBatchTool(qs(C.StrView(0))); }));
    editor.Method(u"Procedure SetOutputScrollback( const MaxLines, MaxMegaBytes : Integer)",
                  guarded([](CallContext& C) {
                      // The script gives the byte limit in whole megabytes, while the output
                      // buffer's bounds are in bytes.
                      const qint64 lines = C.Int(0), megaBytes = C.Int(1);
                      constexpr qint64 mega = 1024 * 1024;
                      constexpr qint64 minLines = TOutputBuffer::MinMaxLines,
                                       maxLines = TOutputBuffer::MaxMaxLines;
                      // The lower bound rounds up and the upper bound rounds down, so every
                      // accepted megabyte count times mega lies within the byte bounds. For
                      // example, a byte minimum of 1572864 gives (1572864 + 1048575) / 1048576 =
                      // 2.
                      constexpr qint64 minMega = (TOutputBuffer::MinMaxBytes + mega - 1) / mega;
                      constexpr qint64 maxMega = TOutputBuffer::MaxMaxBytes / mega;
                      // An out-of-range value changes nothing; the raised Exception reaches the
                      // script through guarded.
                      if (lines < minLines || lines > maxLines)
                          throw Exception(QStringLiteral("Die Ausgabe behält %1 bis %2 Zeilen, nicht %3.")
                                              .arg(minLines)
                                              .arg(maxLines)
                                              .arg(lines));
                      if (megaBytes < minMega || megaBytes > maxMega)
                          throw Exception(QStringLiteral("Die Ausgabe behält %1 bis %2 MB, nicht %3.")
                                              .arg(minMega)
                                              .arg(maxMega)
                                              .arg(megaBytes));
                      // Both values are already qint64, so the multiplication cannot overflow int.
                      editorOf(C)->SetOutputScrollback(lines, megaBytes * mega);
                  }));

    // The text goes to the script as it is; a whole document's text is not copied once more.
    auto text = [](QString (TAbstractScriptEditor::*Get)()) {
        return guarded([Get](CallContext& C) {
            // value holds the text until the lambda returns, and the view passed to C.Result
            // points into it.
            const QString value = (editorOf(C)->*Get)();
            C.Result(std::u16string_view(reinterpret_cast<const char16_t*>(value.utf16()),
                                         std::size_t(value.size())));
        });
    };
    auto number = [](int (TAbstractScriptEditor::*Get)()) {
        return guarded([Get](CallContext& C) { C.Result((editorOf(C)->*Get)()); });
    };
    // A property given only a getter is read-only to the script; the ones given a second lambda
    // can also be assigned.
    editor.Property(u"property FileName : String", text(&TAbstractScriptEditor::GetFileName));
    editor.Property(u"property Col : Integer", number(&TAbstractScriptEditor::GetCol));
    editor.Property(u"property Row : Integer", number(&TAbstractScriptEditor::GetRow));
    editor.Property(u"property SelText : String", text(&TAbstractScriptEditor::GetSelText),
                    guarded([](CallContext& C) { editorOf(C)->SetSelText(view(C.StrView(0))); }));
    editor.Property(u"property SelStart : Integer", number(&TAbstractScriptEditor::GetSelStart),
                    guarded([](CallContext& C) { editorOf(C)->SetSelStart(int(C.Int(0))); }));
    editor.Property(u"property SelLength : Integer", number(&TAbstractScriptEditor::GetSelLength),
                    guarded([](CallContext& C) { editorOf(C)->SetSelLength(int(C.Int(0))); }));
    // The whole text is decoded straight into the script's string: a text of a hundred megabytes is
    // not held once more as a QString on the way.
    auto wholeText = guarded([viaQString = text(&TAbstractScriptEditor::GetText)](CallContext& C) {
        // Only a TDocumentScriptEditor has a document whose UTF-8 bytes can be read directly; any
        // other implementation falls back to the QString getter.
        auto* editor = dynamic_cast<TDocumentScriptEditor*>(editorOf(C));
        if (!editor) return viaQString(C);
        const QByteArrayView utf8 = editor->View().Document().Utf8View();
        // The room is an upper bound derived from the byte count. The decoder writes into the
        // script's buffer and returns how many UTF-16 units it actually wrote.
        C.ResultString(Utf8DecodedRoom(utf8.size()), [&](char16_t* Chars) {
            return int64_t(DecodeUtf8Into(utf8, reinterpret_cast<QChar*>(Chars)));
        });
    });
    editor.Property(u"property Text : String", wholeText,
                    guarded([](CallContext& C) { editorOf(C)->SetText(view(C.StrView(0))); }));
    editor.Property(u"property CurLine : String", text(&TAbstractScriptEditor::GetCurLine));
    editor.Property(u"property CurWord : String", text(&TAbstractScriptEditor::GetCurWord));

    // The tools: plain operations, in the order of the script interface.
    auto& tools = Engine.DeclareClass(u"TScriptTools");
    tools.Method(u"Procedure ShowMessage( const Message : String)",
                 guarded([](CallContext& C) { toolsOf(C)->ShowMessage(qs(C.StrView(0))); }));
    tools.Method(u"Procedure ShowErrorMessage( const Message : String)",
                 guarded([](CallContext& C) { toolsOf(C)->ShowErrorMessage(qs(C.StrView(0))); }));
    tools.Method(u"Function InputDlg( const Message : String; var Value : String) : Boolean",
                 guarded([](CallContext& C) {
                     // The script's var argument pre-fills the dialog, and it is written back only
                     // when ok is true, so a cancelled dialog leaves the script's variable
                     // unchanged.
                     QString value = qs(C.StrView(1));
                     const bool ok = toolsOf(C)->InputDlg(qs(C.StrView(0)), value);
                     if (ok) C.SetStr(1, u16(value));
                     C.Result(ok);
                 }));
    tools.Method(u"Function YesNoDlg( const Message : String) : Boolean",
                 guarded([](CallContext& C) { C.Result(toolsOf(C)->YesNoDlg(qs(C.StrView(0)))); }));
    tools.Method(u"Function OpenFileDialog( const Caption : String) : String", guarded([](CallContext& C) {
                     C.Result(u16(toolsOf(C)->OpenFileDialog(qs(C.StrView(0)))));
                 }));
    tools.Method(u"Function OpenPictureDialog( const Caption : String) : String", guarded([](CallContext& C) {
                     C.Result(u16(toolsOf(C)->OpenPictureDialog(qs(C.StrView(0)))));
                 }));
    tools.Method(u"Function RadioDialog( const Items : String) : Integer",
                 guarded([](CallContext& C) { C.Result(toolsOf(C)->RadioDialog(qs(C.StrView(0)))); }));
    tools.Method(u"Function StringReplace( const S, OldPattern, NewPattern : String; const IgnoreCase : "
                 u"Boolean) : String",
                 guarded([](CallContext& C) {
                     C.Result(u16(toolsOf(C)->StringReplace(qs(C.StrView(0)), qs(C.StrView(1)),
                                                            qs(C.StrView(2)), C.Bool(3))));
                 }));
    tools.Method(u"Function Format( const Format : string; const Args : array of const) : string",
                 guarded([](CallContext& C) {
                     // Args arrive as the engine's constant values and are converted by varRecs
                     // before formatting.
                     C.Result(u16(toolsOf(C)->Format(qs(C.StrView(0)), varRecs(C.Consts(1)))));
                 }));
    tools.Method(u"Function FormatDateTime( const Format : string; DateTime : Double) : string",
                 guarded([](CallContext& C) {
                     C.Result(u16(toolsOf(C)->FormatDateTime(qs(C.StrView(0)), C.Float(1))));
                 }));
    tools.Method(u"Function Now : Double", guarded([](CallContext& C) { C.Result(toolsOf(C)->Now()); }));
    tools.Method(u"Function Trim( const s : String) : String",
                 guarded([](CallContext& C) { C.Result(u16(toolsOf(C)->Trim(qs(C.StrView(0))))); }));
    tools.Method(u"Function TrimLeft( const s : String) : String",
                 guarded([](CallContext& C) { C.Result(u16(toolsOf(C)->TrimLeft(qs(C.StrView(0))))); }));
    tools.Method(u"Function TrimRight( const s : String) : String",
                 guarded([](CallContext& C) { C.Result(u16(toolsOf(C)->TrimRight(qs(C.StrView(0))))); }));
    tools.Method(u"Procedure GetImageDimensions( const FileName : String; var width, height : Integer)",
                 guarded([](CallContext& C) {
                     // Both outputs start at 0 and are always written back, so the script receives
                     // 0 for any dimension the tool does not set.
                     int width = 0;
                     int height = 0;
                     toolsOf(C)->GetImageDimensions(qs(C.StrView(0)), width, height);
                     C.SetInt(1, width);
                     C.SetInt(2, height);
                 }));
    tools.Method(u"Function CreateLink( const NewFileName : String; BaseFileName : String) : String",
                 guarded([](CallContext& C) {
                     C.Result(u16(toolsOf(C)->CreateLink(qs(C.StrView(0)), qs(C.StrView(1)))));
                 }));
    using TNameFn = QString (TScriptTools::*)(const QString&);
    // This builds the binding for the file name functions that take one string and return one.
    auto name = [](TNameFn Fn) {
        return guarded([Fn](CallContext& C) { C.Result(u16((toolsOf(C)->*Fn)(qs(C.StrView(0))))); });
    };
    tools.Method(u"Function ExtractFilePath( const FileName : String) : String",
                 name(&TScriptTools::ExtractFilePath));
    tools.Method(u"Function ExtractFileName( const FileName : String) : String",
                 name(&TScriptTools::ExtractFileName));
    tools.Method(u"Function ExtractFileExt( const FileName : String) : String",
                 name(&TScriptTools::ExtractFileExt));
    tools.Method(u"Function ExtractFileBase( const FileName : String) : String",
                 name(&TScriptTools::ExtractFileBase));
    tools.Method(u"Function ChangeFileExt( const FileName, NewExt : String) : String",
                 guarded([](CallContext& C) {
                     C.Result(u16(toolsOf(C)->ChangeFileExt(qs(C.StrView(0)), qs(C.StrView(1)))));
                 }));
    tools.Method(u"Procedure RunApp( const Command : String)",
                 guarded([](CallContext& C) { toolsOf(C)->RunApp(qs(C.StrView(0))); }));
    tools.Method(u"Function FindApp( const AFileName, ACaption : String) : LongWord",
                 guarded([](CallContext& C) {
                     // The unsigned handle is widened to int64 for the LongWord result;
                     // BringAppToFront and InvokeKeystroke narrow the script's integer back to
                     // quint32.
                     C.Result(int64_t(toolsOf(C)->FindApp(qs(C.StrView(0)), qs(C.StrView(1)))));
                 }));
    tools.Method(u"Procedure BringAppToFront( const Handle : LongWord)",
                 guarded([](CallContext& C) { toolsOf(C)->BringAppToFront(quint32(C.Int(0))); }));
    tools.Method(
        u"Procedure InvokeKeystroke( const Handle : LongWord; const Shortcut : String)",
        guarded([](CallContext& C) { toolsOf(C)->InvokeKeystroke(quint32(C.Int(0)), qs(C.StrView(1))); }));
    tools.Method(u"Procedure ShellExecute( const Verb, FileName : String)", guarded([](CallContext& C) {
                     toolsOf(C)->ShellExecute(qs(C.StrView(0)), qs(C.StrView(1)));
                 }));

    // The global variables come after the class declarations because each one names its class.
    // Editor and Tools may be null when only the declarations are wanted.
    Engine.DeclareObject(u"Editor", u"TAbstractScriptEditor", Editor);
    Engine.DeclareObject(u"Tools", u"TScriptTools", Tools);
}

std::vector<std::pair<QString, QString>> ScriptInterfaceDeclarations() {
    // The throwaway engine only declares classes and reads them back and runs nothing, so null
    // objects are enough here.
    vx::pascal::Engine engine;
    DeclareScriptInterfaces(engine, nullptr, nullptr);
    std::vector<std::pair<QString, QString>> out;
    // Editor's declarations come before Tools', each in declaration order; a class the engine does
    // not report is skipped.
    for (const auto& [object, className] :
         {std::pair{u"Editor", u"TAbstractScriptEditor"}, std::pair{u"Tools", u"TScriptTools"}})
        if (const vx::pascal::HostClass* c = engine.DeclaredClass(className))
            for (const std::u16string& declaration : c->Declarations())
                out.emplace_back(QString::fromStdU16String(object), QString::fromStdU16String(declaration));
    return out;
}
