/*
 * Builds the program's highlighters, gives their attributes colours and font styles, and lists,
 * for each entry, a display name, its highlighter and the file endings it serves. Single-language
 * highlighters are created and coloured first. The multi-language ones then hand tag-delimited
 * regions to those same objects, so one set of colours serves both the plain file and the embedded
 * block. ByName looks a highlighter up by its Name() among FHighlighters.
 */
#include "view/highlighters/HighlighterSet.h"

namespace {
// RGB packs red, green and blue into a TColor; these fixed values are the only colours handed to
// attributes here.
constexpr TColor gray = RGB(128, 128, 128);
constexpr TColor blue = RGB(0, 0, 255);
constexpr TColor green = RGB(0, 128, 0);
constexpr TColor navy = RGB(0, 0, 128);
constexpr TColor purple = RGB(128, 0, 128);
constexpr TColor maroon = RGB(128, 0, 0);
constexpr TColor olive = RGB(128, 128, 0);
constexpr TColor red = RGB(255, 0, 0);

// Passed as Style to leave an attribute's font style untouched; 0 or an fs value replaces it
// instead.
constexpr int keepStyle = -1;

// The foreground is always set, the style only when given: set(a, blue) leaves a bold attribute
// bold, while set(a, green, 0) clears bold, italic and the rest.
void set(TSynHighlighterAttributes* Attribute, TColor Foreground, int Style = keepStyle) {
    Attribute->Foreground = Foreground;
    if (Style != keepStyle) Attribute->Style = TFontStyles(Style);
}

// Converts the Latin-1 ending literals into a QStringList, keeping their order.
QStringList endings(std::initializer_list<const char*> Items) {
    QStringList list;
    for (const char* item : Items)
        list << QString::fromLatin1(item);
    return list;
}
} // namespace

// The attribute pointers changed here belong to the shared highlighter objects. The colours set on
// SynCss therefore also appear inside style blocks highlighted through SynHtmlMulti.
THighlighterSet::THighlighterSet() {
    // Created in this order; each is configured before the combined highlighters take it up.
    SynCss = create(new TSynCssSyn(QStringLiteral("SynCss")));
    set(SynCss->CommentAttri, gray, fsItalic);
    set(SynCss->KeyAttri, blue);
    set(SynCss->ValueAttri, green);

    SynHTML = create(new TSynHTMLSyn(QStringLiteral("SynHTML")));
    set(SynHTML->AndAttri, green, 0);
    set(SynHTML->CommentAttri, gray, fsItalic);
    set(SynHTML->IdentifierAttri, navy);
    set(SynHTML->KeyAttri, blue);
    set(SynHTML->SymbolAttri, navy);
    set(SynHTML->ValueAttri, green);

    SynJs = create(new TSynJScriptSyn(QStringLiteral("SynJs")));
    set(SynJs->CommentAttri, gray);
    set(SynJs->IdentifierAttri, navy, fsBold);
    set(SynJs->KeyAttri, blue);
    set(SynJs->StringAttri, green);

    SynVbs = create(new TSynVBScriptSyn(QStringLiteral("SynVbs")));
    set(SynVbs->CommentAttri, gray);
    set(SynVbs->IdentifierAttri, navy, fsBold);
    set(SynVbs->KeyAttri, blue);
    set(SynVbs->StringAttri, green);

    SynPhp = create(new TSynPHPSyn(QStringLiteral("SynPhp")));
    set(SynPhp->CommentAttri, gray);
    set(SynPhp->KeyAttri, blue);
    set(SynPhp->StringAttri, green);
    set(SynPhp->VariableAttri, purple);

    // Text outside every scheme goes to SynHTML. Each scheme pairs a start and an end pattern with
    // a highlighter and a colour: the forms naming an explicit type get green, the short forms
    // red. The lazy `[^>]*?` spans the tag's other attributes, so "<style[^>]*?>" also matches a
    // style tag that has a type.
    SynHtmlMulti = create(new TSynMultiSyn(QStringLiteral("SynHtmlMulti")));
    SynHtmlMulti->SetDefaultHighlighter(SynHTML);
    SynHtmlMulti->DefaultLanguageName = QStringLiteral("HTML");
    SynHtmlMulti->AddScheme(QStringLiteral("CSS"), QStringLiteral("<style[^>]*?type=\"text/css\"[^>]*?>"),
                            QStringLiteral("</style>"), SynCss, green);
    SynHtmlMulti->AddScheme(QStringLiteral("CSS short"), QStringLiteral("<style[^>]*?>"),
                            QStringLiteral("</style>"), SynCss, red);
    SynHtmlMulti->AddScheme(QStringLiteral("JScript"),
                            QStringLiteral("<script[^>]*?type=\"text/javascript\"[^>]*?>"),
                            QStringLiteral("</script>"), SynJs, green);
    // Tried before "JScript short", which would otherwise claim every script tag, so that a script
    // of type text/vbscript is highlighted as VBScript.
    SynHtmlMulti->AddScheme(QStringLiteral("VBScript"),
                            QStringLiteral("<script[^>]*?type=\"text/vbscript\"[^>]*?>"),
                            QStringLiteral("</script>"), SynVbs, green);
    SynHtmlMulti->AddScheme(QStringLiteral("JScript short"), QStringLiteral("<script[^>]*?>"),
                            QStringLiteral("</script>"), SynJs, red);
    // The question marks are escaped because the patterns are regular expressions. "<\\?" also
    // matches the start of "<?php", so the short PHP scheme covers that opening as well.
    SynHtmlMulti->AddScheme(QStringLiteral("PHP"), QStringLiteral("<\\?php"), QStringLiteral("\\?>"), SynPhp,
                            green);
    SynHtmlMulti->AddScheme(QStringLiteral("PHP short"), QStringLiteral("<\\?"), QStringLiteral("\\?>"),
                            SynPhp, red);

    // Pascal numbers, floats, hex literals and strings share blue, while characters get purple.
    SynPas = create(new TSynPasSyn(QStringLiteral("SynPas")));
    set(SynPas->CommentAttri, green);
    set(SynPas->KeyAttri, navy);
    for (TSynHighlighterAttributes* a :
         {SynPas->NumberAttri, SynPas->FloatAttri, SynPas->HexAttri, SynPas->StringAttri})
        set(a, blue);
    set(SynPas->CharAttri, purple);

    SynIni = create(new TSynIniSyn(QStringLiteral("SynIni")));
    set(SynIni->SectionAttri, blue);
    set(SynIni->KeyAttri, maroon);
    set(SynIni->NumberAttri, navy);
    set(SynIni->SymbolAttri, olive, fsBold);

    // No attribute of these highlighters is coloured here.
    SynJava = create(new TSynJavaSyn(QStringLiteral("SynJava")));
    SynXml = create(new TSynXMLSyn(QStringLiteral("SynXml")));
    SynXml->WantBracesParsed = false;
    SynBat = create(new TSynBatSyn(QStringLiteral("SynBat")));
    SynSh = create(new TSynUNIXShellScriptSyn(QStringLiteral("SynSh")));
    SynAsm = create(new TSynAsmSyn(QStringLiteral("SynAsm")));
    SynDfm = create(new TSynDfmSyn(QStringLiteral("SynDfm")));
    SynTex = create(new TSynTeXSyn(QStringLiteral("SynTex")));
    SynRuby = create(new TSynRubySyn(QStringLiteral("SynRuby")));

    // Ruby between <% and %> inside HTML, using the same SynRuby object as the .rb entry.
    SynHtmlErbMulti = create(new TSynMultiSyn(QStringLiteral("SynHtmlErbMulti")));
    SynHtmlErbMulti->SetDefaultHighlighter(SynHTML);
    SynHtmlErbMulti->DefaultLanguageName = QStringLiteral("HTML");
    SynHtmlErbMulti->AddScheme(QStringLiteral("Ruby"), QStringLiteral("<%"), QStringLiteral("%>"), SynRuby,
                               green);

    // The same Ruby scheme as above, but text outside <% and %> is highlighted as JavaScript.
    SynJsErbMulti = create(new TSynMultiSyn(QStringLiteral("SynJsErbMulti")));
    SynJsErbMulti->SetDefaultHighlighter(SynJs);
    SynJsErbMulti->DefaultLanguageName = QStringLiteral("JavaScript");
    SynJsErbMulti->AddScheme(QStringLiteral("Ruby"), QStringLiteral("<%"), QStringLiteral("%>"), SynRuby,
                             green);

    // The first entry has a null highlighter and serves .txt and .log. The ERB entries list their
    // two-part endings whole, such as ".html.erb".
    FEntries = {
        {QStringLiteral("keine Syntax"), nullptr, endings({".txt", ".log"})},
        {QStringLiteral("HTML (mit PHP, JS, CSS && VBS)"), SynHtmlMulti,
         endings({".htm", ".html", ".php", ".php3", ".php4", ".php5", ".inc"})},
        {QStringLiteral("JavaScript"), SynJs, endings({".js"})},
        {QStringLiteral("CSS"), SynCss, endings({".css"})},
        {QStringLiteral("VBScript"), SynVbs, endings({".vbs"})},
        {QStringLiteral("Pascal"), SynPas, endings({".pas", ".dpr"})},
        {QStringLiteral("INI"), SynIni, endings({".ini"})},
        {QStringLiteral("Java"), SynJava, endings({".java"})},
        {QStringLiteral("XML"), SynXml, endings({".xml"})},
        {QStringLiteral("Windows Batch"), SynBat, endings({".bat"})},
        {QStringLiteral("Unix Shell"), SynSh, endings({".sh"})},
        {QStringLiteral("Assembler"), SynAsm, endings({".asm"})},
        {QStringLiteral("Dellphi Form"), SynDfm, endings({".dfm"})},
        {QStringLiteral("TeX"), SynTex, endings({".tex"})},
        {QStringLiteral("Ruby"), SynRuby, endings({".rb"})},
        {QStringLiteral("HTML && Ruby (ERB)"), SynHtmlErbMulti, endings({".html.erb", ".htm.erb"})},
        {QStringLiteral("JavaScript && Ruby (ERB)"), SynJsErbMulti, endings({".js.erb"})},
    };
}

THighlighterSet::~THighlighterSet() = default;

// Linear search, returning the first highlighter whose Name() equals Name, or nullptr when none
// does.
TSynCustomHighlighter* THighlighterSet::ByName(const QString& Name) const {
    for (TSynCustomHighlighter* h : FHighlighters)
        if (h->Name() == Name) return h;
    return nullptr;
}
