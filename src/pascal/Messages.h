// The German texts of the script engine: compiler messages and run-time errors. %1, %2 ... are
// filled in with Fmt (Text.h).
#pragma once

#include "pascal/Engine.h"

#include <string_view>

namespace vx::pascal::msg {

using T = std::u16string_view;

// --- compiler: errors ---
inline constexpr T kExpectedFound = u"%1 erwartet, aber %2 gefunden";
// These four are not whole messages but words placed into kExpectedFound: Describe returns
// kEndOfFile for a Tok::End token, and FailExpected passes kIdentifier, kExpression or kStatement
// as what was expected.
inline constexpr T kIdentifier = u"Bezeichner";
inline constexpr T kExpression = u"Ausdruck";
inline constexpr T kStatement = u"Anweisung";
inline constexpr T kEndOfFile = u"Dateiende";
// Raised by Parser::ParseIf when a ';' right after the then-branch is followed by 'else'; it takes
// no placeholder.
inline constexpr T kSemicolonBeforeElse = u"Vor 'else' ist kein ';' erlaubt";
// The text puts %1 in quotes itself, so the character is inserted bare.
inline constexpr T kInvalidChar = u"Ungültiges Zeichen '%1'";
inline constexpr T kUnterminatedString = u"Zeichenkette nicht abgeschlossen";
inline constexpr T kUnterminatedComment = u"Kommentar nicht abgeschlossen";
// Each of these takes the number as written for %1; the limit in kCharCodeTooLarge is the largest
// value a char16_t can hold.
inline constexpr T kNumberTooLarge = u"Die Zahl %1 ist zu groß";
inline constexpr T kBadNumber = u"Ungültige Zahl '%1'";
inline constexpr T kCharCodeTooLarge = u"Zeichencode %1 ist zu groß (höchstens 65535)";
// Raised by the parser's DepthGuard and by its depth checks on expression nodes once kMaxDepth is
// passed.
inline constexpr T kNestingTooDeep = u"Zu tief verschachtelt";
inline constexpr T kUnknownIdent = u"Unbekannter Bezeichner '%1'";
inline constexpr T kDuplicateIdent = u"Bezeichner '%1' ist bereits deklariert";
// Each message exists in one-operand and two-operand forms that differ only in how many type names
// they take.
inline constexpr T kIncompatibleTypes = u"Inkompatible Typen: '%1' und '%2'";
inline constexpr T kOperatorNotApplicable = u"Operator '%1' ist auf den Typ '%2' nicht anwendbar";
inline constexpr T kOperatorNotApplicable2 = u"Operator '%1' ist auf die Typen '%2' und '%3' nicht anwendbar";
inline constexpr T kTooFewArgs = u"Zu wenige Argumente für '%1'";
inline constexpr T kTooManyArgs = u"Zu viele Argumente für '%1'";
inline constexpr T kNoOverload = u"Keine Variante von '%1' passt zu diesen Argumenten";
// %1 is the routine, and %2 and %3 are the two variants that match equally well.
inline constexpr T kAmbiguousCall = u"Mehrdeutiger Aufruf von '%1': '%2' und '%3' passen gleich gut";
inline constexpr T kAmbiguousRoutineRef =
    u"'%1' ist überladen: nur der Typ einer Prozedurvariablen kann die Variante bestimmen";
inline constexpr T kOverloadDirectiveMissing =
    u"'%1' ist bereits deklariert; jede Variante einer überladenen Routine braucht die Direktive 'overload'";
inline constexpr T kOverloadSameParameters = u"Eine Variante von '%1' mit denselben Parametern gibt es schon";
inline constexpr T kAssignConst = u"Einer Konstanten kann kein Wert zugewiesen werden";
inline constexpr T kAssignNotVariable = u"Diesem Ausdruck kann kein Wert zugewiesen werden";
inline constexpr T kReadOnlyProperty = u"Die Eigenschaft '%1' kann nur gelesen werden";
inline constexpr T kWriteOnlyProperty = u"Die Eigenschaft '%1' kann nicht gelesen werden";
inline constexpr T kVarArgNeedsVariable = u"Für den var-Parameter '%1' ist eine Variable nötig";
// %1 is the parameter, %2 the type it requires and %3 the type passed.
inline constexpr T kVarArgType = u"Der var-Parameter '%1' verlangt genau den Typ '%2', übergeben wird '%3'";
inline constexpr T kConstParamAssign = u"Dem konstanten Parameter '%1' kann nichts zugewiesen werden";
inline constexpr T kAssignLoopVar = u"Der Laufvariablen '%1' kann in der Schleife nichts zugewiesen werden";
inline constexpr T kForVarInvalid = u"Die Laufvariable muss eine einfache Variable eines ordinalen Typs sein";
inline constexpr T kOrdinalExpected = u"Ordinaler Typ erwartet, aber '%1' gefunden";
inline constexpr T kBooleanExpected = u"Boolescher Ausdruck erwartet, aber '%1' gefunden";
inline constexpr T kConstExpected = u"Konstanter Ausdruck erwartet";
inline constexpr T kDivByZeroConst = u"Division durch Null in einem konstanten Ausdruck";
inline constexpr T kFloatConstOverflow = u"Gleitkommaüberlauf in einem konstanten Ausdruck";
inline constexpr T kConstOverflow = u"Überlauf in einem konstanten Ausdruck";
// %1 is the value, and %2 and %3 are the lower and upper bounds; kConstOutOfRange2 names only the
// type.
inline constexpr T kConstOutOfRange = u"Konstanter Wert %1 liegt außerhalb des Bereichs %2..%3";
inline constexpr T kConstOutOfRange2 = u"Der konstante Wert liegt außerhalb des Bereichs von '%1'";
inline constexpr T kLowAboveHigh = u"Die untere Grenze ist größer als die obere";
// The limit is stated as ordinal values 0 to 255.
inline constexpr T kSetTooLarge = u"Mengen erlauben nur Elemente mit Ordinalwerten von 0 bis 255";
inline constexpr T kDuplicateCase = u"Doppelte case-Marke";
inline constexpr T kBreakOutsideLoop = u"'%1' ist nur innerhalb einer Schleife erlaubt";
inline constexpr T kExitValueInProcedure = u"Exit mit einem Wert ist nur in einer Funktion erlaubt";
inline constexpr T kUnresolvedForward = u"Die forward-Deklaration von '%1' wird nirgends ausgeführt";
inline constexpr T kDeclDiffers =
    u"Die Deklaration von '%1' unterscheidet sich von der vorherigen Deklaration";
// The parser fills %1 with a German phrase that opens the sentence, such as u"Eine Unit" or a
// quoted keyword such as u"'goto'".
inline constexpr T kNotSupported = u"%1 wird in Scripten nicht unterstützt";
inline constexpr T kNoMember = u"'%1' hat kein Element '%2'";
inline constexpr T kNotCallable = u"'%1' kann nicht aufgerufen werden";
inline constexpr T kNoValue = u"'%1' liefert keinen Wert";
inline constexpr T kNotAType = u"'%1' ist kein Typ";
inline constexpr T kIndexNotAllowed = u"Der Typ '%1' kann nicht indiziert werden";
inline constexpr T kStatementNoEffect = u"Anweisung erwartet, aber Ausdruck vom Typ '%1' gefunden";
inline constexpr T kClassExpected = u"Klassentyp erwartet, aber '%1' gefunden";
inline constexpr T kRaiseNeedsObject = u"Nur Exception-Objekte können mit raise ausgelöst werden";
inline constexpr T kReraiseOutsideExcept = u"'raise' ohne Ausdruck ist nur in einem except-Block erlaubt";
// %1 is the number of values expected and %2 the number given.
inline constexpr T kInitCount = u"%1 Werte erwartet, aber %2 angegeben";
inline constexpr T kNativeAsValue =
    u"Die eingebaute Routine '%1' kann nicht als Prozedurwert verwendet werden";
inline constexpr T kDefaultNotConst = u"Der Standardwert eines Parameters muss eine Konstante sein";
inline constexpr T kMissingDefault =
    u"Nach einem Parameter mit Standardwert brauchen alle weiteren einen Standardwert";
inline constexpr T kPropertyNeedsIndex = u"Für die Eigenschaft '%1' fehlt der Index";
inline constexpr T kNotCreatable = u"Objekte der Klasse '%1' kann ein Script nicht erzeugen";
inline constexpr T kOnlyInExcept = u"'%1' geht nur in einem except-Block";
inline constexpr T kRecursiveType = u"Der Typ '%1' kann sich nicht selbst enthalten";
inline constexpr T kInvalidTypecast = u"Ungültige Typumwandlung von '%1' nach '%2'";
inline constexpr T kMethodNeedsObject = u"'%1' braucht ein Objekt";
inline constexpr T kFrameTooLarge = u"Die lokalen Variablen von '%1' sind zu groß";
inline constexpr T kTooLarge = u"Der Typ ist zu groß";
inline constexpr T kOpenArrayAssign = u"Elemente eines offenen Array-Parameters ohne var sind nur lesbar";
inline constexpr T kInitSeveral = u"Nur eine einzelne Variable kann einen Anfangswert bekommen";
inline constexpr T kWithNeedsRecord = u"'with' braucht einen Record oder ein Objekt, aber '%1' gefunden";

// --- compiler: warnings and hints ---
inline constexpr T kResultUndefined = u"Der Rückgabewert der Funktion '%1' ist möglicherweise undefiniert";
// The warnings and hints in this group carry one name or directive text as %1, or none.
inline constexpr T kUninitialized = u"Die Variable '%1' ist möglicherweise nicht initialisiert";
inline constexpr T kUnusedVar = u"Die Variable '%1' ist deklariert, wird aber nie verwendet";
inline constexpr T kValueNeverUsed = u"Der Wert, der '%1' zugewiesen wird, wird nie verwendet";
inline constexpr T kDirectiveIgnored = u"Compilerdirektive '%1' wird ignoriert";
// The parser's ParseProgram records these two as hints with error set to false, so parsing goes on
// after them.
inline constexpr T kUsesIgnored = u"Die uses-Klausel wird ignoriert: Scripte brauchen keine Units";
inline constexpr T kTextAfterEnd = u"Der Text nach 'end.' wird ignoriert";

// --- message lines ---
inline constexpr T kLineError = u"Fehler in Zeile %1, Spalte %2: %3";
// Every message line takes line, column and text in that order; line and column come from SrcPos.
inline constexpr T kLineWarning = u"Warnung in Zeile %1, Spalte %2: %3";
inline constexpr T kLineHint = u"Hinweis in Zeile %1, Spalte %2: %3";
// The run-time form uses the same three placeholders as the compiler lines.
inline constexpr T kRunErrorAt = u"Laufzeitfehler in Zeile %1, Spalte %2: %3";

// --- run time ---
inline constexpr T kDivByZero = u"Division durch Null";
inline constexpr T kZeroDivide = u"Gleitkommadivision durch Null";
inline constexpr T kInvalidOp = u"Ungültige Gleitkommaoperation";
inline constexpr T kFloatOverflow = u"Gleitkommaüberlauf";
// %1 is the index, and %2 and %3 are the lowest and highest valid indexes; kIndexEmpty takes only
// the index because no valid index exists.
inline constexpr T kIndexRange = u"Index %1 außerhalb des gültigen Bereichs %2..%3";
inline constexpr T kIndexEmpty = u"Index %1 außerhalb des gültigen Bereichs (leer)";
inline constexpr T kNilAccess = u"Zugriff auf ein nicht zugewiesenes Objekt (nil)";
inline constexpr T kFreedAccess = u"Zugriff auf ein bereits freigegebenes Objekt";
inline constexpr T kCastFailed = u"Ungültige Typumwandlung von '%1' nach '%2'";
inline constexpr T kOutOfMemory = u"Zu wenig Arbeitsspeicher";
inline constexpr T kStackOverflow = u"Stapelüberlauf: die Rekursion ist zu tief";
inline constexpr T kNilCall = u"Aufruf einer nicht zugewiesenen Prozedurvariablen (nil)";
// kAborted is the same text as kAbortedMessage, declared in Engine.h, so both names show the same
// words.
inline constexpr T kAborted = kAbortedMessage;
inline constexpr T kBudgetExhausted = u"Das Script wurde nach zu vielen Schritten abgebrochen";
// %1 is the procedure name that was searched for.
inline constexpr T kProcNotFound = u"Prozedur '%1' nicht gefunden";
inline constexpr T kProcHasParams = u"'%1' kann nicht ohne Argumente aufgerufen werden";
inline constexpr T kNotCompiled = u"Es ist kein übersetztes Script vorhanden";
// These two refuse a second script while one is already waiting or running.
inline constexpr T kRunWhilePolling =
    u"Während das Programm auf ein laufendes Script wartet, kann kein anderes laufen";
inline constexpr T kCompileWhileRunning = u"Während ein Script läuft, kann kein anderes übersetzt werden";
// %1 is the text of the host program's error, placed after a fixed prefix.
inline constexpr T kHostError = u"Fehler im Programm: %1";

} // namespace vx::pascal::msg
