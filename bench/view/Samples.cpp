/*
 * Keeps one hand-written sample text per syntax name and hands it out as bytes. SyntaxSample
 * returns a sample as it stands, and LargeSample repeats it with CR LF line breaks up to a
 * requested size. Both go through samples(), so the table is built once, on first use, and shared
 * by every later call. An unknown name gives an empty array from both; the benchmarks check for
 * that, skipping that highlighter's throughput row or writing no sample into the editor.
 */
#include "Samples.h"

#include <map>

namespace {
// The map is a function-local static, so it is built on the first call and lives until the program
// ends. The language makes that first initialisation thread-safe. The values point at string
// literals with static storage, so nothing is copied until SyntaxSample is called.
const std::map<QString, const char*>& samples() {
    // Keys must match the names the highlighters report exactly, since lookup is a plain std::map
    // find on QString, which is case-sensitive. Each sample is a raw string literal closed by )~"
    // so quotes, backslashes and parentheses need no escaping. Every sample ends with a line break
    // before its closing delimiter, and its line breaks are single LF characters.
    static const std::map<QString, const char*> items = {
        {QStringLiteral("SynHtmlMulti"), R"~(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE html>
<html lang="de">
<head>
  <meta charset="utf-8">
  <title>Preise &amp; Bestellung</title>
  <!-- Formate der Seite
       bitte nicht ändern -->
  <style type="text/css">
    body { font-family: Verdana, sans-serif; margin: 0 auto; max-width: 960px; }
    h1.titel, #kopf > a:hover { color: #336699; border-bottom: 1px solid #ccc !important; }
    @media (max-width: 600px) { body { font-size: 0.9em; } }
  </style>
  <style>
    .hinweis { background: url(bilder/gelb.png) no-repeat; }
  </style>
  <script type="text/javascript">
    // Summe der Bestellung
    function summe(preise) {
      var s = 0, i;
      for (i = 0; i < preise.length; i++) { s += preise[i] * 1.19; }
      return Math.round(s * 100) / 100; /* brutto */
    }
    document.getElementById("kopf").onclick = function () { alert('Hallo (Welt)'); };
  </script>
  <script type="text/vbscript">
    Dim gruss ' Gruß an VBScript
    If Len(gruss) = 0 Then gruss = "Guten Tag"
  </script>
</head>
<body class="seite" onload="summe([1, 2, 3])">
  <h1 class="titel" id='kopf'>Bestellung für <?php echo htmlspecialchars($kunde->name); ?></h1>
  <p>Preis: 10&nbsp;&euro; &lt;inkl. MwSt.&gt; &#169; 2024</p>
  <?php
    // Positionen ausgeben
    foreach ($positionen as $nr => $pos) {
      printf("<li>%d: %s</li>\n", $nr, $pos['text']);
    }
  ?>
  <a href="bestellung.php?id=<?= $id ?>" target="_blank">weiter</a>
  <blink>veraltet</blink>
</body>
</html>
)~"},
        {QStringLiteral("SynJs"), R"~(/**
 * Warenkorb mit Summen und Rabatten.
 */
'use strict';

const RABATT = 0.05, MWST = 19;

class Warenkorb extends Array {
  constructor(kunde) {
    super();
    this.kunde = kunde ?? { name: "Gast", id: 0x1F };
  }

  get summe() {
    return this.reduce((s, p) => s + p.preis * p.menge, 0);
  }

  async bestellen(url = `/api/${this.kunde.id}/bestellung`) {
    const antwort = await fetch(url, { method: 'POST', body: JSON.stringify(this) });
    if (!antwort.ok) throw new Error('Fehler ' + antwort.status);
    return antwort.json();
  }
}

function pruefe(text) {
  // Nur Ziffern und Bindestriche
  return /^[0-9-]+$/.test(text) && text.length / 2 > 3;
}

window.addEventListener('load', () => {
  const korb = new Warenkorb(null);
  korb.push({ preis: 12.5e0, menge: 2 });
  document.querySelector('#summe').textContent = korb.summe.toFixed(2);
  setTimeout(function () { console.log(`Rabatt: ${RABATT * 100} %`); }, 1000);
});
)~"},
        {QStringLiteral("SynCss"), R"~(/* Grundlayout der Seite */
@import url("druck.css") print;
@charset "utf-8";

html, body {
  margin: 0;
  padding: 0 1em;
  font: 14px/1.4 "Helvetica Neue", Arial, sans-serif;
  color: #333;
  background-color: rgb(250, 250, 245);
}

#kopf > nav ul li a:hover,
.menue a[href^="http"]::after {
  text-decoration: underline;
  -webkit-transition: color .2s ease-in-out;
  transition: color 0.2s ease-in-out;
  content: " \2197";
}

@media screen and (max-width: 640px) {
  .spalte { float: none; width: 100% !important; }
  h1 { font-size: 1.5em; colour: red; }
}

@keyframes blinken {
  from { opacity: 1; }
  50% { opacity: 0.2; }
  to { opacity: 1; }
}

:root { --akzent: #c60; }
.knopf { border: 2px solid var(--akzent); border-radius: 4px; }
)~"},
        {QStringLiteral("SynVbs"), R"~(' Dateien eines Ordners auflisten
Option Explicit

Dim fso, ordner, datei, summe
Set fso = CreateObject("Scripting.FileSystemObject")
Set ordner = fso.GetFolder("C:\Daten")

summe = 0
For Each datei In ordner.Files
  If LCase(fso.GetExtensionName(datei.Name)) = "txt" Then
    summe = summe + datei.Size
    WScript.Echo datei.Name & " (" & datei.Size & " Bytes)"
  ElseIf datei.Size > &H1000 Then
    WScript.Echo "Groß: """ & datei.Name & """"
  End If
Next

REM Ergebnis ausgeben
WScript.Echo "Summe: " & FormatNumber(summe / 1024, 2) & " KB, Stand " & #1/15/2024#

Function Verdoppeln(ByVal n)
  Verdoppeln = n * 2
End Function

Sub Melden(text)
  MsgBox text, vbInformation, "Hinweis"
End Sub
)~"},
        {QStringLiteral("SynPhp"), R"~(<?php
/* Warenkorb der Sitzung */
namespace Laden;

use Laden\Modell\Artikel;

final class Warenkorb implements \Countable
{
    private array $posten = [];
    const MWST = 0.19;

    public function hinzufuegen(Artikel $artikel, int $menge = 1): void
    {
        $this->posten[$artikel->nummer] = ['artikel' => $artikel, 'menge' => $menge];
    }

    public function summe(): float
    {
        $summe = 0.0;
        foreach ($this->posten as $nr => $p) { // jeder Posten
            $summe += $p['artikel']->preis * $p['menge'];
        }
        return round($summe * (1 + self::MWST), 2);
    }

    public function count(): int { return count($this->posten); }
}

$korb = new Warenkorb();
echo "Summe: {$korb->summe()} EUR\n"; # Ausgabe
printf('%d Posten, Stand %s', count($korb), date("d.m.Y", 0x5F5E100));
?>
)~"},
        {QStringLiteral("SynPas"), R"~(unit Rechner;

{$MODE DELPHI}{$H+}

interface

uses SysUtils, Classes;

type
  { Ein einfacher Rechner }
  TRechner = class(TObject)
  private
    FWert: Double;
    FName: string;
  public
    constructor Create(const AName: string);
    function Addiere(A, B: Integer): Integer; virtual;
    property Name: string read FName write FName;
    property Wert: Double read FWert;
  end;

implementation

(* Hilfsfunktionen
   ohne Klasse *)
function Hex(Wert: Cardinal): string;
begin
  Result := IntToHex(Wert and $FFFF, 4); // vier Stellen
end;

constructor TRechner.Create(const AName: string);
begin
  inherited Create;
  FName := AName + #13#10 + 'Rechner''s ' + #$41;
  FWert := 3.14159E0 * 2;
end;

function TRechner.Addiere(A, B: Integer): Integer;
var
  I: Integer;
begin
  Result := 0;
  for I := 1 to 10 do
    if (A > B) or (I mod 2 = 0) then
      Inc(Result, A + B);
  asm
    nop
  end;
end;

end.
)~"},
        {QStringLiteral("SynIni"), R"~(; Einstellungen des Programms
# auch Kommentar

[Allgemein]
Sprache=de
Version = 2.15
Fenster=714,766
Titel="Vellumix Editor"

[Pfade]
Daten = C:\Daten\Vellumix
Temp=/tmp/vellumix
Anzahl=42

[Leer]
)~"},
        {QStringLiteral("SynJava"), R"~(package de.beispiel.lager;

import java.util.*;
import java.util.stream.Collectors;

/**
 * Verwaltet den Lagerbestand.
 * @author Beispiel
 */
@SuppressWarnings("unchecked")
public final class Lager<T extends Artikel> implements Iterable<T> {
    private static final long MAX = 0xFFFF_FFFFL;
    private final Map<String, T> artikel = new HashMap<>();

    /* Konstruktor ohne Argumente */
    public Lager() {
        super();
    }

    @Override
    public Iterator<T> iterator() {
        return artikel.values().iterator();
    }

    public synchronized boolean hinzufuegen(T a) throws IllegalStateException {
        if (a == null || artikel.size() >= MAX) {
            throw new IllegalStateException("Lager voll: " + artikel.size());
        }
        char c = 'x';
        double preis = 12.5e-1d;
        artikel.put(a.nummer(), a); // ersetzt vorhandene
        return true;
    }

    public String liste() {
        return artikel.keySet().stream().sorted().collect(Collectors.joining(", "));
    }
}
)~"},
        {QStringLiteral("SynXml"), R"~(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE katalog SYSTEM "katalog.dtd">
<!-- Artikelkatalog
     Stand: Januar -->
<katalog xmlns="http://example.org/katalog" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <artikel nr="4711" verfuegbar='ja'>
    <name>Kölnisch Wasser &amp; Seife</name>
    <preis waehrung="EUR">12.50</preis>
    <beschreibung><![CDATA[Enthält <b>Duftstoffe</b> & Öle]]></beschreibung>
    <bild src="{basis}/4711.png"/>
  </artikel>
  <artikel nr="0815">
    <name>Allerweltsartikel</name>
    <preis waehrung="EUR">&#49;.99</preis>
  </artikel>
</katalog>
)~"},
        {QStringLiteral("SynBat"), R"~(@echo off
rem Sicherung der Projektdateien
setlocal enabledelayedexpansion

set ZIEL=D:\Sicherung\%DATE:~-4%
if not exist "%ZIEL%" mkdir "%ZIEL%"

:: alle Quellen kopieren
for %%f in (*.pas *.dfm *.dpr) do (
  copy /Y "%%f" "%ZIEL%\" > nul
  set /a ANZAHL=!ANZAHL!+1
)

if errorlevel 1 goto fehler
echo Gesichert: !ANZAHL! Dateien nach %ZIEL%
call :protokoll "fertig"
goto ende

:fehler
echo Fehler beim Kopieren & pause

:protokoll
echo %~1 >> "%~dp0sicherung.log"
exit /b 0

:ende
endlocal
)~"},
        {QStringLiteral("SynSh"), R"~(#!/bin/sh
# Baut das Projekt und packt es ein

set -eu
ZIEL="${1:-build}"
VERSION=$(git describe --tags 2>/dev/null || echo "0.0")

log() {
    echo "[$(date +%H:%M:%S)] $*" >&2
}

if [ ! -d "$ZIEL" ]; then
    mkdir -p "$ZIEL"
fi

for datei in src/*.c; do
    case "$datei" in
        *_test.c) continue ;;
        *) log "Übersetze $datei" ;;
    esac
    cc -O2 -c "$datei" -o "$ZIEL/$(basename "$datei" .c).o"
done

anzahl=$(ls "$ZIEL"/*.o | wc -l)
log 'Fertig mit' $anzahl "Objekten, Version $VERSION"
tar czf "vellumix-$VERSION.tar.gz" -C "$ZIEL" . && exit 0
)~"},
        {QStringLiteral("SynAsm"), R"~(; Zeichen in einem Puffer zählen (NASM, 32 Bit)
        section .data
meldung db      "Anzahl: ", 0
laenge  equ     $ - meldung
maske   dd      0FFh, 1010b, 0x7F

        section .text
        global  zaehle

zaehle:
        push    ebp
        mov     ebp, esp
        mov     esi, [ebp + 8]          ; Zeiger auf den Puffer
        xor     eax, eax
.schleife:
        mov     dl, byte [esi]
        test    dl, dl
        jz      .ende
        cmp     dl, 'a'
        jb      .weiter
        inc     eax
.weiter:
        inc     esi
        jmp     .schleife
.ende:
        pop     ebp
        ret
)~"},
        {QStringLiteral("SynDfm"), R"~(object HauptForm: THauptForm
  Left = 192
  Top = 107
  Caption = 'Vellumix'#13#10'Hauptfenster'
  ClientHeight = 766
  ClientWidth = 714
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Height = -11
  Font.Style = [fsBold, fsItalic]
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Liste: TListBox
    Align = alClient
    Items.Strings = (
      'Erster Eintrag'
      'Zweiter Eintrag')
    TabOrder = 0
  end
  inherited Knopf: TButton
    Caption = '&OK'
    Default = True
    Scale = 1.5
  end
  object Bild: TImage
    Picture.Data = {
      07544269746D6170F6000000424DF60000000000000076000000280000001000
      0000100000000100040000000000800000000000000000000000000000000000}
  end
end
)~"},
        {QStringLiteral("SynTex"), R"~(\documentclass[a4paper,11pt]{article}
\usepackage[ngerman]{babel}
\usepackage{amsmath} % Formeln

\title{Über Klammern}
\author{Vellumix}

\begin{document}
\maketitle

\section{Einleitung}
Klammern kommen paarweise vor: \emph{rund}, [eckig] und \{geschweift\}.
Kosten: 10\,\% Rabatt.

Die Summe ist $\sum_{i=1}^{n} i = \frac{n(n+1)}{2}$, und
$$
  e^{i\pi} + 1 = 0
$$
gilt immer.

\begin{itemize}
  \item erster Punkt
  \item zweiter Punkt % noch offen
\end{itemize}

\end{document}
)~"},
        {QStringLiteral("SynRuby"), R"~(# Bestellungen zusammenfassen
require 'json'

module Laden
  class Bestellung
    attr_reader :posten, :kunde
    @@anzahl = 0

    def initialize(kunde, posten = [])
      @kunde = kunde
      @posten = posten
      @@anzahl += 1
    end

    def summe
      @posten.sum { |p| p[:preis] * p[:menge] }
    end

    def leer?
      @posten.empty?
    end

    def to_s
      "Bestellung von #{@kunde}: #{format('%.2f', summe)} EUR"
    end
  end
end

=begin
Beispiel
=end
b = Laden::Bestellung.new("Anna", [{ preis: 2.5, menge: 4 }])
puts b unless b.leer?
puts %w[eins zwei drei].join(", ") if $DEBUG || b.summe > 1_000
werte = b.posten.map { |p| p[:preis] }.select { |w| w =~ /\d+/ }
)~"},
        {QStringLiteral("SynHtmlErbMulti"), R"~(<!DOCTYPE html>
<html>
<head>
  <title><%= @seite.titel %></title>
</head>
<body>
  <%# Liste der Artikel %>
  <ul class="artikel">
    <% @artikel.each do |a| %>
      <li id="a<%= a.id %>"><%= link_to a.name, artikel_path(a) %> &ndash; <%= number_to_currency(a.preis) %></li>
    <% end %>
  </ul>
  <% if @artikel.empty? -%>
    <p>Keine Artikel vorhanden.</p>
  <% end -%>
</body>
</html>
)~"},
        {QStringLiteral("SynJsErbMulti"), R"~(// Warenkorb mit Daten vom Server
var artikel = <%= raw @artikel.to_json %>;
var kunde = "<%= j @kunde.name %>";

function zeige(liste) {
  for (var i = 0; i < liste.length; i++) {
    console.log(liste[i].name + ': ' + liste[i].preis);
  }
}
<% if @rabatt %>
zeige(artikel.filter(function (a) { return a.preis > <%= @rabatt.grenze %>; }));
<% end %>
)~"},
    };
    return items;
}
} // namespace

// Returns an empty array for a name with no entry, for example the plain HTML highlighter's own
// name, which the throughput loop maps to the page sample first.
QByteArray SyntaxSample(const QString& SyntaxName) {
    const auto& items = samples();
    const auto it = items.find(SyntaxName);
    // QByteArray(const char*) copies the literal up to its terminating NUL on every call, so
    // callers may change the result freely. For example, the screenshot code rewrites its line
    // breaks in place.
    return it == items.end() ? QByteArray() : QByteArray(it->second);
}

// The result is the smallest whole number of sample copies that reaches Bytes, so it can overshoot
// by up to one sample less one byte. For example, a sample of 1000 bytes after conversion and
// Bytes = 2500 gives three copies, 3000 bytes. Bytes of zero or less gives an empty array.
QByteArray LargeSample(const QString& SyntaxName, qsizetype Bytes) {
    QByteArray sample = SyntaxSample(SyntaxName);
    // The samples contain only LF, so this never produces a doubled CR. A sample of N lines grows
    // by N bytes here, and that is the length the repetition works with.
    sample.replace("\n", "\r\n");
    QByteArray out;
    // The capacity covers the worst-case overshoot of one extra copy, so the loop below does not
    // reallocate while it appends.
    out.reserve(Bytes + sample.size());
    // Without this check an unknown name would loop forever, because appending an empty sample
    // never makes out grow.
    if (sample.isEmpty()) return out;
    // Appends whole copies only. Since each sample ends in CR LF, every copy starts on a fresh
    // line, and the result consists of complete lines that repeat the sample from its first line.
    while (out.size() < Bytes)
        out += sample;
    return out;
}
