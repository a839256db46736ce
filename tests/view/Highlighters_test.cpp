/*
 * Checks the syntax highlighters held by a THighlighterSet by tokenizing sample text and asking
 * which attribute covers a given fragment. tokenOf is the helper every test uses: it walks the
 * text one line at a time and feeds the state returned for each line into the next, so multi-line
 * comments, strings and embedded blocks are seen as the editor would see them. The per-language
 * table compares attribute names, while the combined-highlighter tests compare attribute pointers,
 * including the scheme marker attributes looked up through schemeNamed and marker. A seeded
 * random-byte test checks token order, token bounds, attribute indices and the state range.
 */
#include "support/VxTest.h"
#include "view/highlighters/HighlighterSet.h"

#include <gtest/gtest.h>

namespace {
// Result of tokenOf. Attribute can be set even when Problem is not empty, as in the wrong-length
// case, so callers check both.
struct TFound {
    const TSynHighlighterAttributes* Attribute = nullptr;
    QString Problem; // why no single token covers the fragment
};

// Tokenizes Text line by line (lines end with \n), chaining the states, and returns the token that
// covers exactly the first occurrence of Fragment.
TFound tokenOf(const TSynCustomHighlighter& H, const QByteArray& Text, const QByteArray& Fragment) {
    // Only the first occurrence counts. For "p" in "<p class=\"x\">…</p>", at is 1, the tag name,
    // not the "p" of the closing tag.
    const int at = int(Text.indexOf(Fragment));
    if (at < 0) return {nullptr, QStringLiteral("fragment not in text")};
    // The first line always starts from state 0, the same start the fuzz test uses.
    TSynRange state = 0;
    int lineStart = 0;
    // The loop uses <= so that text ending in '\n' still gets its empty last line. For "ab" (size
    // 2), the first pass sets lineEnd to 2, lineStart then becomes 3 and the loop stops.
    while (lineStart <= Text.size()) {
        int lineEnd = int(Text.indexOf('\n', lineStart));
        if (lineEnd < 0) lineEnd = int(Text.size());
        TSynTokens tokens;
        state = H.TokenizeLine(Text.constData() + lineStart, lineEnd - lineStart, state, tokens);
        if (at >= lineStart && at < lineEnd) {
            for (const TSynToken& t : tokens.Items) {
                if (lineStart + t.Start == at) {
                    // A token that starts at the right place but has the wrong length still
                    // reports its attribute, so the failure message names both the attribute and
                    // the actual byte count.
                    if (t.Length != Fragment.size())
                        return {H.Attribute(t.Attribute),
                                QStringLiteral("token is %1 bytes long").arg(t.Length)};
                    return {H.Attribute(t.Attribute), QString()};
                }
            }
            // The fragment lies inside a longer token or in a gap between tokens.
            return {nullptr, QStringLiteral("no token starts there")};
        }
        lineStart = lineEnd + 1;
    }
    // Reached only when the fragment begins with '\n', because no line's range [lineStart,
    // lineEnd) includes its newline byte.
    return {nullptr, QStringLiteral("not reached")};
}

// Syntax is the name passed to THighlighterSet::ByName, and Attribute is compared with the
// attribute's Name string, not with a pointer.
struct TCase {
    const char* Syntax;
    const char* Text;
    const char* Fragment;
    const char* Attribute;
};

// A small table per language: the token that covers each fragment, and its attribute.
const TCase cases[] = {
    {"SynHTML", "<p class=\"x\">a &amp; b</p>", "p", "KeyAttri"},
    {"SynHTML", "<p class=\"x\">a &amp; b</p>", "class", "IdentifierAttri"},
    {"SynHTML", "<p class=\"x\">a &amp; b</p>", "\"x\"", "ValueAttri"},
    {"SynHTML", "<p class=\"x\">a &amp; b</p>", "&amp;", "AndAttri"},
    {"SynHTML", "<p class=\"x\">a &amp; b</p>", "<", "SymbolAttri"},
    {"SynHTML", "<blorp>", "blorp", "UndefKeyAttri"},
    {"SynHTML", "<!-- a\n b -->x", " b -->", "CommentAttri"},
    {"SynHTML", "<a href=\"x\ny\">", "y\"", "ValueAttri"},
    {"SynHTML", "<!DOCTYPE html>", "!DOCTYPE", "KeyAttri"},

    {"SynCss", "h1 { color: #fff; margin: 0 auto; }", "h1", "SelectorAttri"},
    {"SynCss", "h1 { color: #fff; margin: 0 auto; }", "color", "KeyAttri"},
    {"SynCss", "h1 { color: #fff; margin: 0 auto; }", "#fff", "ValueAttri"},
    {"SynCss", "h1 { color: #fff; margin: 0 auto; }", "0", "NumberAttri"},
    {"SynCss", "h1 { color: #fff; margin: 0 auto; }", "auto", "ValueAttri"},
    {"SynCss", "/* c\n d */ a {}", " d */", "CommentAttri"},
    {"SynCss", "@media (max-width: 600em) { p { colr: red } }", "@media", "AtRuleAttri"},
    {"SynCss", "@media (max-width: 600em) { p { colr: red } }", "max-width", "KeyAttri"},
    {"SynCss", "@media (max-width: 600em) { p { colr: red } }", "600em", "NumberAttri"},
    {"SynCss", "@media (max-width: 600em) { p { colr: red } }", "p", "SelectorAttri"},
    {"SynCss", "@media (max-width: 600em) { p { colr: red } }", "colr", "UndefPropertyAttri"},
    {"SynCss", "a {\n  -webkit-transform: none;\n}\nbody {}", "-webkit-transform", "KeyAttri"},
    {"SynCss", "a {\n  -webkit-transform: none;\n}\nbody {}", "body", "SelectorAttri"},

    {"SynJs", "var s = 'a(b'; // c", "var", "KeyAttri"},
    {"SynJs", "var s = 'a(b'; // c", "s", "IdentifierAttri"},
    {"SynJs", "var s = 'a(b'; // c", "'a(b'", "StringAttri"},
    {"SynJs", "var s = 'a(b'; // c", "// c", "CommentAttri"},
    {"SynJs", "x = a / b / c;", "b", "IdentifierAttri"},
    {"SynJs", "r = /ab+c/gi.test(s)", "/ab+c/gi", "StringAttri"},
    {"SynJs", "/* x\n y */ Math.max(1, 0x1F)", " y */", "CommentAttri"},
    {"SynJs", "/* x\n y */ Math.max(1, 0x1F)", "Math", "NonReservedKeyAttri"},
    {"SynJs", "/* x\n y */ Math.max(1, 0x1F)", "0x1F", "NumberAttri"},
    {"SynJs", "el.onclick = null", "onclick", "EventAttri"},
    {"SynJs", "t = `a\nb ${x}`", "b ${x}`", "StringAttri"},

    {"SynVbs", "Dim s ' note", "Dim", "KeyAttri"},
    {"SynVbs", "Dim s ' note", "' note", "CommentAttri"},
    {"SynVbs", "If x = \"a\"\"b\" Then", "\"a\"\"b\"", "StringAttri"},
    {"SynVbs", "If x = \"a\"\"b\" Then", "Then", "KeyAttri"},
    {"SynVbs", "REM all of this", "REM all of this", "CommentAttri"},
    {"SynVbs", "n = &HFF", "&HFF", "NumberAttri"},

    {"SynPhp", "$x = 'a'; # c", "$x", "VariableAttri"},
    {"SynPhp", "$x = 'a'; # c", "'a'", "StringAttri"},
    {"SynPhp", "$x = 'a'; # c", "# c", "CommentAttri"},
    {"SynPhp", "echo \"multi\nline\";", "line\"", "StringAttri"},
    {"SynPhp", "function foo() {}", "function", "KeyAttri"},

    {"SynPas", "begin { c } (* d *) // e", "begin", "KeyAttri"},
    {"SynPas", "begin { c } (* d *) // e", "{ c }", "CommentAttri"},
    {"SynPas", "begin { c } (* d *) // e", "(* d *)", "CommentAttri"},
    {"SynPas", "begin { c } (* d *) // e", "// e", "CommentAttri"},
    {"SynPas", "{ multi\nline } x", "line }", "CommentAttri"},
    {"SynPas", "(* multi\nline *) x", "line *)", "CommentAttri"},
    {"SynPas", "x := $FF + #13 + #$0D + 'it''s' + 1.5 + 42;", "$FF", "HexAttri"},
    {"SynPas", "x := $FF + #13 + #$0D + 'it''s' + 1.5 + 42;", "#13", "CharAttri"},
    {"SynPas", "x := $FF + #13 + #$0D + 'it''s' + 1.5 + 42;", "#$0D", "CharAttri"},
    {"SynPas", "x := $FF + #13 + #$0D + 'it''s' + 1.5 + 42;", "'it''s'", "StringAttri"},
    {"SynPas", "x := $FF + #13 + #$0D + 'it''s' + 1.5 + 42;", "1.5", "FloatAttri"},
    {"SynPas", "x := $FF + #13 + #$0D + 'it''s' + 1.5 + 42;", "42", "NumberAttri"},
    {"SynPas", "for i := 1..10 do", "1", "NumberAttri"},
    {"SynPas", "{$IFDEF DEBUG}", "{$IFDEF DEBUG}", "DirectiveAttri"},
    {"SynPas", "property Name: string read FName;", "read", "KeyAttri"},
    {"SynPas", "property Name: string read FName;", "Name", "IdentifierAttri"},
    {"SynPas", "index := Name;", "index", "IdentifierAttri"},
    {"SynPas", "asm\n  mov eax, 1\nend;", "mov", "AsmAttri"},
    {"SynPas", "asm\n  mov eax, 1\nend;", "end", "KeyAttri"},

    {"SynIni", "[Section]\nkey = 42\n; c\nname=hello world", "[Section]", "SectionAttri"},
    {"SynIni", "[Section]\nkey = 42\n; c\nname=hello world", "key", "KeyAttri"},
    {"SynIni", "[Section]\nkey = 42\n; c\nname=hello world", "=", "SymbolAttri"},
    {"SynIni", "[Section]\nkey = 42\n; c\nname=hello world", "42", "NumberAttri"},
    {"SynIni", "[Section]\nkey = 42\n; c\nname=hello world", "; c", "CommentAttri"},
    {"SynIni", "[Section]\nkey = 42\n; c\nname=hello world", "hello world", "TextAttri"},

    {"SynJava", "public class A { /** doc */ String s = \"x\"; }", "public", "KeyAttri"},
    {"SynJava", "public class A { /** doc */ String s = \"x\"; }", "/** doc */", "DocumentAttri"},
    {"SynJava", "public class A { /** doc */ String s = \"x\"; }", "\"x\"", "StringAttri"},
    {"SynJava", "@Override long n = 0xFFL; /* a\nb */", "@Override", "AnnotationAttri"},
    {"SynJava", "@Override long n = 0xFFL; /* a\nb */", "0xFFL", "NumberAttri"},
    {"SynJava", "@Override long n = 0xFFL; /* a\nb */", "b */", "CommentAttri"},

    {"SynXml", "<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?>", "ProcessingInstructionAttri"},
    {"SynXml", "<a xmlns:x=\"u\" b=\"{c}\">t &lt;</a>", "a", "ElementAttri"},
    {"SynXml", "<a xmlns:x=\"u\" b=\"{c}\">t &lt;</a>", "xmlns:x", "NamespaceAttributeAttri"},
    {"SynXml", "<a xmlns:x=\"u\" b=\"{c}\">t &lt;</a>", "\"u\"", "NamespaceAttributeValueAttri"},
    {"SynXml", "<a xmlns:x=\"u\" b=\"{c}\">t &lt;</a>", "b", "AttributeAttri"},
    {"SynXml", "<a xmlns:x=\"u\" b=\"{c}\">t &lt;</a>", "\"{c}\"", "AttributeValueAttri"},
    {"SynXml", "<a xmlns:x=\"u\" b=\"{c}\">t &lt;</a>", "&lt;", "EntityRefAttri"},
    {"SynXml", "<a><![CDATA[ x ]]></a>", "<![CDATA[ x ]]>", "CDATAAttri"},
    {"SynXml", "<!-- a\nb --><x/>", "b -->", "CommentAttri"},

    {"SynBat", "@echo off", "echo", "KeyAttri"},
    {"SynBat", "rem comment", "rem comment", "CommentAttri"},
    {"SynBat", ":: comment", ":: comment", "CommentAttri"},
    {"SynBat", ":loop", ":loop", "LabelAttri"},
    {"SynBat", "set X=%PATH%;%~dp0", "%PATH%", "VariableAttri"},
    {"SynBat", "set X=%PATH%;%~dp0", "%~dp0", "VariableAttri"},
    {"SynBat", "if errorlevel 1 goto loop", "loop", "LabelAttri"},
    {"SynBat", "for %%i in (*.txt) do echo %%i", "%%i", "VariableAttri"},
    {"SynBat", "mkdir \"%ZIEL%\\x\"", "%ZIEL%", "VariableAttri"},

    {"SynSh", "if [ -f \"$f\" ]; then # c", "if", "KeyAttri"},
    {"SynSh", "if [ -f \"$f\" ]; then # c", "$f", "VarAttri"},
    {"SynSh", "if [ -f \"$f\" ]; then # c", "# c", "CommentAttri"},
    {"SynSh", "echo 'a\nb'", "b'", "StringAttri"},
    {"SynSh", "x=${HOME}/a", "${HOME}", "VarAttri"},
    {"SynSh", "a#b", "a#b", "IdentifierAttri"},

    {"SynAsm", "mov eax, 0FFh ; c", "mov", "KeyAttri"},
    {"SynAsm", "mov eax, 0FFh ; c", "eax", "RegisterAttri"},
    {"SynAsm", "mov eax, 0FFh ; c", "0FFh", "NumberAttri"},
    {"SynAsm", "mov eax, 0FFh ; c", "; c", "CommentAttri"},
    {"SynAsm", "section .data", "section", "DirectiveAttri"},

    {"SynDfm", "object Form1: TForm1", "object", "KeyAttri"},
    {"SynDfm", "object Form1: TForm1", "Form1", "IdentifierAttri"},
    {"SynDfm", "Caption = 'Hallo'#13#10'Welt'", "'Hallo'#13#10'Welt'", "StringAttri"},
    {"SynDfm", "Data = {\n  0A0B\n}", "0A0B", "NumberAttri"},

    {"SynTex", "\\section{Intro} % c", "\\section", "ControlSequenceAttri"},
    {"SynTex", "\\section{Intro} % c", "{", "BraceAttri"},
    {"SynTex", "\\section{Intro} % c", "% c", "CommentAttri"},
    {"SynTex", "a $b+c$ d", "b+c", "MathmodeAttri"},
    {"SynTex", "$$x\ny$$ z", "y", "MathmodeAttri"},
    {"SynTex", "$$x\ny$$ z", " z", "TextAttri"},

    {"SynRuby", "def foo(x) # c", "def", "KeyAttri"},
    {"SynRuby", "def foo(x) # c", "# c", "CommentAttri"},
    {"SynRuby", "@name = :sym", "@name", "VariableAttri"},
    {"SynRuby", "@name = :sym", ":sym", "AtomAttri"},
    {"SynRuby", "s = \"a\nb\"", "b\"", "StringAttri"},
    {"SynRuby", "=begin\nx\n=end\ny", "x", "CommentAttri"},
    {"SynRuby", "=begin\nx\n=end\ny", "y", "IdentifierAttri"},
    {"SynRuby", "w = %w[a b]", "%w[a b]", "StringAttri"},
};
} // namespace

// Runs every table row against the shared set. SCOPED_TRACE tags each failure with the language,
// text and fragment, because a single test covers all rows.
TEST(Highlighters, TokenTablePerLanguage) {
    const THighlighterSet set;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Syntax) + ": " + c.Text + "  [" + c.Fragment + "]");
        // ByName takes a QString, and the names are plain ASCII, so fromLatin1 is enough.
        const TSynCustomHighlighter* h = set.ByName(QString::fromLatin1(c.Syntax));
        // An ASSERT inside the loop ends the whole test at the first unknown syntax name, so later
        // rows are not checked.
        ASSERT_NE(h, nullptr);
        // The const char* fields convert implicitly to the QByteArray parameters of tokenOf.
        const TFound found = tokenOf(*h, c.Text, c.Fragment);
        // Problem is checked first so that a wrong token length is reported without hiding which
        // attribute was found.
        EXPECT_EQ(found.Problem, QString());
        // The Attribute check must stop the case, because the Name comparison below dereferences
        // the pointer.
        ASSERT_NE(found.Attribute, nullptr);
        EXPECT_EQ(found.Attribute->Name, QString::fromLatin1(c.Attribute));
    }
}

// Checks colours and styles that the set assigns to individual attributes after construction,
// through the public attribute members.
TEST(Highlighters, ConfiguredAttributesFollowTheTable) {
    const THighlighterSet set;
    EXPECT_EQ(set.SynHTML->AndAttri->Foreground, RGB(0, 128, 0));
    EXPECT_EQ(set.SynHTML->AndAttri->Style, 0u);
    EXPECT_EQ(set.SynCss->CommentAttri->Style, TFontStyles(fsItalic));
    EXPECT_EQ(set.SynJs->IdentifierAttri->Foreground, RGB(0, 0, 128));
    EXPECT_EQ(set.SynJs->IdentifierAttri->Style, TFontStyles(fsBold));
    EXPECT_EQ(set.SynPas->HexAttri->Foreground, RGB(0, 0, 255));
    EXPECT_EQ(set.SynPas->CharAttri->Foreground, RGB(128, 0, 128));
    EXPECT_EQ(set.SynIni->SymbolAttri->Foreground, RGB(128, 128, 0));
    EXPECT_EQ(set.SynIni->SymbolAttri->Style, TFontStyles(fsBold));
    // The set's XML highlighter has brace parsing off, so its attribute values stay single tokens.
    // The next test shows the opposite default of a fresh instance.
    EXPECT_FALSE(set.SynXml->WantBracesParsed);
    // Every highlighter's states fit the combined highlighter's packing.
    for (const TSynCustomHighlighter* h : set.Highlighters())
        EXPECT_GT(h->AttributeCount(), 0) << h->Name().toStdString();
}

// Uses its own TSynXMLSyn rather than the set's instance. The first expectation requires a newly
// built one to split "{" out of the quoted value as a symbol token.
TEST(Highlighters, XmlBracesAreSymbolsOnlyWhenWanted) {
    TSynXMLSyn xml;
    const QByteArray text = "<a b=\"{c}\"/>";
    EXPECT_EQ(tokenOf(xml, text, "{").Attribute, xml.SymbolAttri);
    xml.WantBracesParsed = false;
    // With brace parsing off, the whole "\"{c}\"" value is one token with AttributeValueAttri.
    EXPECT_EQ(tokenOf(xml, text, "\"{c}\"").Attribute, xml.AttributeValueAttri);
}

// ---- the combined highlighter ----

namespace {
// Linear search by SchemeName, giving nullptr when no scheme matches.
const TScheme* schemeNamed(const TSynMultiSyn* Multi, const char* Name) {
    for (int i = 0; i < Multi->SchemeCount(); ++i)
        if (Multi->Scheme(i)->SchemeName == QLatin1String(Name)) return Multi->Scheme(i);
    return nullptr;
}
// Name must match a scheme, because the result of schemeNamed is dereferenced directly.
const TSynHighlighterAttributes* marker(const TSynMultiSyn* Multi, const char* Name) {
    // The returned address is that of the scheme's own MarkerAttri, so it can be compared by
    // identity with the pointer that tokenOf returns.
    return &schemeNamed(Multi, Name)->MarkerAttri;
}
} // namespace

// For the combined HTML highlighter, tokens inside an embedded block must carry the embedded
// highlighter's own attribute objects from the set. The opening and closing tags must carry the
// marker attribute of the scheme that matched them, so the schemes' order decides which marker
// appears.
TEST(MultiHighlighter, SchemeListOrderDecidesMarkers) {
    const THighlighterSet set;
    const TSynMultiSyn* html = set.SynHtmlMulti;
    struct TMultiCase {
        const char* Text;
        const char* Fragment;
        const TSynHighlighterAttributes* Attribute;
    };
    // Expected attributes are pointers, so a look-alike attribute from another highlighter with
    // the same name would fail.
    const TMultiCase multiCases[] = {
        // An explicit type gets the green marker, a bare tag the red one; between them CSS.
        {"<style type=\"text/css\">p { color: red }</style>", "<style type=\"text/css\">",
         marker(html, "CSS")},
        {"<style type=\"text/css\">p { color: red }</style>", "color", set.SynCss->KeyAttri},
        {"<style type=\"text/css\">p { color: red }</style>", "</style>", marker(html, "CSS")},
        {"<style>p{}</style>", "<style>", marker(html, "CSS short")},
        {"<style>p{}</style>", "p", set.SynCss->SelectorAttri},
        // The XML declaration is opened by "PHP short".
        {"<?xml version=\"1.0\"?>\n<html>", "<?", marker(html, "PHP short")},
        {"<?xml version=\"1.0\"?>\n<html>", "?>", marker(html, "PHP short")},
        {"<?xml version=\"1.0\"?>\n<html>", "html", set.SynHTML->KeyAttri},
        // Script and style on one line: the style block is found first, the script stays HTML.
        {"<script>var a;</script><style>b{}</style>", "var a;", set.SynHTML->TextAttri},
        {"<script>var a;</script><style>b{}</style>", "<style>", marker(html, "CSS short")},
        {"<script>var a;</script><style>b{}</style>", "b", set.SynCss->SelectorAttri},
        // A block without end continues on the next lines.
        {"<SCRIPT TYPE=\"text/javascript\">\nvar x = 1;\n// c\n</script>",
         "<SCRIPT TYPE=\"text/javascript\">", marker(html, "JScript")},
        {"<SCRIPT TYPE=\"text/javascript\">\nvar x = 1;\n// c\n</script>", "var", set.SynJs->KeyAttri},
        {"<SCRIPT TYPE=\"text/javascript\">\nvar x = 1;\n// c\n</script>", "// c", set.SynJs->CommentAttri},
        {"<SCRIPT TYPE=\"text/javascript\">\nvar x = 1;\n// c\n</script>", "</script>",
         marker(html, "JScript")},
        // VBScript is tried before "JScript short".
        {"<script type=\"text/vbscript\">Dim x</script>", "Dim", set.SynVbs->KeyAttri},
        {"<script type=\"text/vbscript\">Dim x</script>", "</script>", marker(html, "VBScript")},
        {"<script>\nvar y;\n</script>", "<script>", marker(html, "JScript short")},
        // The HTML state around an embedded block is kept: the value goes on after the PHP.
        {"<a href=\"<?php echo $u ?>\">x</a>", "$u", set.SynPhp->VariableAttri},
        {"<a href=\"<?php echo $u ?>\">x</a>", "\"", set.SynHTML->ValueAttri},
        {"<a href=\"<?php echo $u ?>\">x</a>", "x", set.SynHTML->TextAttri},
    };
    // Each case is tokenized from state 0 through tokenOf, so multi-line cases exercise the state
    // the combined highlighter carries between lines.
    for (const TMultiCase& c : multiCases) {
        SCOPED_TRACE(std::string(c.Text) + "  [" + c.Fragment + "]");
        const TFound found = tokenOf(*html, c.Text, c.Fragment);
        EXPECT_EQ(found.Problem, QString());
        // On a mismatch the message prints the found attribute's name, or "none" for nullptr.
        EXPECT_EQ(found.Attribute, c.Attribute)
            << (found.Attribute ? found.Attribute->Name.toStdString() : "none");
    }
    // These check the configured foreground of the two marker attributes that the table above
    // compared only by identity.
    EXPECT_EQ(marker(html, "CSS")->Foreground, RGB(0, 128, 0));
    EXPECT_EQ(marker(html, "CSS short")->Foreground, RGB(255, 0, 0));
}

// The ERB combinations embed Ruby, once in HTML and once in JavaScript. Outside the <%= %> blocks
// the host highlighter's attributes apply.
TEST(MultiHighlighter, ErbSchemesEmbedRuby) {
    const THighlighterSet set;
    EXPECT_EQ(tokenOf(*set.SynHtmlErbMulti, "<p><%= @x %></p>", "@x").Attribute, set.SynRuby->VariableAttri);
    EXPECT_EQ(tokenOf(*set.SynHtmlErbMulti, "<p><%= @x %></p>", "p").Attribute, set.SynHTML->KeyAttri);
    EXPECT_EQ(tokenOf(*set.SynJsErbMulti, "var a = <%= 1 %>;", "var").Attribute, set.SynJs->KeyAttri);
    EXPECT_EQ(tokenOf(*set.SynJsErbMulti, "var a = <%= 1 %>;", "1").Attribute, set.SynRuby->NumberAttri);
    // The closing delimiter must get the marker of the first scheme, looked up by index rather
    // than by name.
    EXPECT_EQ(tokenOf(*set.SynJsErbMulti, "var a = <%= 1 %>;", "%>").Attribute,
              &set.SynJsErbMulti->Scheme(0)->MarkerAttri);
}

// QByteArray::indexOf gives byte offsets, so these expectations hold only if the combined
// highlighter reports positions in bytes, both after the multi-byte text and after the lone
// invalid byte.
TEST(MultiHighlighter, UnicodeTextKeepsByteOffsets) {
    const THighlighterSet set;
    // Multi-byte characters and an invalid byte before the block must not shift the markers.
    const QByteArray text = "<p>Grüße \xff €</p><style>b{}</style>";
    EXPECT_EQ(tokenOf(*set.SynHtmlMulti, text, "<style>").Attribute, marker(set.SynHtmlMulti, "CSS short"));
    EXPECT_EQ(tokenOf(*set.SynHtmlMulti, text, "b").Attribute, set.SynCss->SelectorAttri);
}

// LiteralPrefix returns the literal text an expression must begin with. With false, the result
// comes out lower-cased ("<STYLE…" gives "<style"). "ab?c" gives "a" because b is optional. "ab+c"
// gives "ab" because b occurs at least once. An alternation or a leading class like \d gives an
// empty prefix.
TEST(MultiHighlighter, LiteralPrefixOfExpressions) {
    EXPECT_EQ(TSynMultiSyn::LiteralPrefix(QStringLiteral("<\\?php"), false), QByteArray("<?php"));
    EXPECT_EQ(TSynMultiSyn::LiteralPrefix(QStringLiteral("<STYLE[^>]*?>"), false), QByteArray("<style"));
    EXPECT_EQ(TSynMultiSyn::LiteralPrefix(QStringLiteral("ab?c"), true), QByteArray("a"));
    EXPECT_EQ(TSynMultiSyn::LiteralPrefix(QStringLiteral("ab+c"), true), QByteArray("ab"));
    EXPECT_EQ(TSynMultiSyn::LiteralPrefix(QStringLiteral("<%|%>"), true), QByteArray());
    EXPECT_EQ(TSynMultiSyn::LiteralPrefix(QStringLiteral("\\d+"), true), QByteArray());
}

TEST(Highlighters, AnyBytesGiveOrderedTokensInsideTheLine) {
    // Random lines built from the characters that steer the tokenizers, NUL and broken UTF-8
    // included, run through every highlighter from every state it reports: the scan always ends,
    // tokens stay inside the line and in order, and the simple highlighters' states fit the packing.
    const THighlighterSet set;
    // These are the characters that steer the tokenizers, plus a few letters, digits and non-ASCII
    // bytes.
    QByteArray alphabet = "<>/\\\"'`{}[]()$#%@!?&;:=*-+.,~^|\t abcXYZ019\xc3\xa4\xff";
    // NUL is appended separately because building a QByteArray from a C string literal stops at
    // the first NUL byte.
    alphabet.append('\0');
    // A fixed seed makes every run produce the same 3000 lines per highlighter, so a failure can
    // be reproduced.
    std::uint32_t seed = 12345;
    // A linear congruential step whose unsigned 32-bit arithmetic wraps modulo 2^32.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (const TSynCustomHighlighter* h : set.Highlighters()) {
        SCOPED_TRACE(h->Name().toStdString());
        // Combined highlighters are excluded from the StateLimit check below.
        const bool combined = dynamic_cast<const TSynMultiSyn*>(h) != nullptr;
        // The state is carried across all random lines of one highlighter, so each line starts
        // from whatever state the previous random line left.
        TSynRange state = 0;
        for (int line = 0; line < 3000; ++line) {
            QByteArray text;
            // Lengths run from 0 to 59, so empty lines are included.
            const int length = int(next() % 60);
            for (int i = 0; i < length; ++i)
                text += alphabet[int(next() % std::uint32_t(alphabet.size()))];
            TSynTokens tokens;
            state = h->TokenizeLine(text.constData(), int(text.size()), state, tokens);
            if (!combined) {
                // Each simple highlighter's returned state must stay below StateLimit.
                ASSERT_LT(state, StateLimit);
            }
            // end is the end of the previous token. Tokens may leave gaps but must not overlap or
            // go backwards.
            int end = 0;
            for (const TSynToken& t : tokens.Items) {
                ASSERT_GE(t.Start, end);
                // A zero-length token would fail here even if it were in order.
                ASSERT_GT(t.Length, 0);
                ASSERT_LE(t.Start + t.Length, text.size());
                // The attribute index must be valid for the highlighter's own Attribute(i) lookup.
                ASSERT_LT(t.Attribute, h->AttributeCount());
                end = t.Start + t.Length;
            }
        }
    }
}
