{ Vellumix.pas - das Benutzer-Script von Vellumix.

  Vellumix sucht dieses Script beim Start zuerst im eigenen Konfigurationsordner
  (~/.config/org.vellumix/Vellumix/Vellumix.pas, dann ~/.config/org.vellumix/Vellumix.pas, ...)
  und zuletzt im Programmordner. "Datei > Einstellungen..." legt eine eigene Kopie dieses Scriptes
  im Konfigurationsordner an und öffnet sie; Änderungen wirken beim nächsten Start.

  Der Hauptblock am Ende läuft einmal beim Start und meldet Menüs, Tastenkürzel und
  Auslösezeichen an. Die dort genannten Prozeduren ruft Vellumix später auf, wenn der Menüeintrag,
  das Tastenkürzel oder das Zeichen betätigt wird. Alles, was eine Prozedur aus einem Menü am Text
  ändert, nimmt ein einziges "Rückgängig" zurück.

  Zwei Objekte stehen bereit:
    Editor  - Text, Auswahl und Schreibmarke des Editors, Menüs, Tastenkürzel, Konsolenprogramme
    Tools   - Dialoge, Text- und Dateinamen-Hilfen, andere Programme steuern }

{ ---- kleine Hilfen ---- }

{ Buchstaben in Groß- oder Kleinbuchstaben, auch die deutschen Umlaute. }
function ChangeCase(const s : String; Upper : Boolean) : String;
var
  i : Integer;
  c : Char;
begin
  Result := s;
  for i := 1 to Length(Result) do
  begin
    c := Result[i];
    if Upper then
    begin
      if ((c >= 'a') and (c <= 'z')) or (c = 'ä') or (c = 'ö') or (c = 'ü') then
        Result[i] := Chr(Ord(c) - 32);
    end
    else
    begin
      if ((c >= 'A') and (c <= 'Z')) or (c = 'Ä') or (c = 'Ö') or (c = 'Ü') then
        Result[i] := Chr(Ord(c) + 32);
    end;
  end;
end;

{ Ein Argument für die Batch-Datei, so eingeschlossen, dass die Shell es unverändert weitergibt. }
function ShellArg(const s : String) : String;
begin
  Result := '''' + Tools.StringReplace(s, '''', '''\''''', False) + '''';
end;

{ Leerzeichen, Tabulator oder Zeilenende. }
function IsBlank(c : Char) : Boolean;
begin
  Result := (c = ' ') or (c = #9) or (c = #13) or (c = #10);
end;

{ Setzt Vorn und Hinten um die Auswahl; ohne Auswahl steht die Schreibmarke danach dazwischen. }
procedure Surround(const Vorn, Hinten : String);
var
  Start, Len : Integer;
begin
  Start := Editor.SelStart;
  Len := Editor.SelLength;
  Editor.SelText := Vorn + Editor.SelText + Hinten;
  if Len = 0 then
    Editor.SelStart := Start + Length(Vorn);
end;

{ ---- Menü "Skripte" ---- }

procedure InsertDate;
begin
  Editor.SelText := Tools.FormatDateTime('dd.mm.yyyy', Tools.Now);
end;

procedure InsertDateTime;
begin
  Editor.SelText := Tools.FormatDateTime('dddd, d. mmmm yyyy, hh:nn "Uhr"', Tools.Now);
end;

procedure WrapInTag;
var
  Tag, Name : String;
  i : Integer;
begin
  Tag := 'span';
  if not Tools.InputDlg('HTML-Tag, in den die Auswahl eingeschlossen wird:', Tag) then
    Exit;
  Tag := Tools.Trim(Tag);
  if Tag = '' then
    Exit;
  { Der schließende Tag trägt nur den Namen, ohne die Attribute. }
  Name := Tag;
  for i := 1 to Length(Tag) do
    if IsBlank(Tag[i]) then
    begin
      Name := Copy(Tag, 1, i - 1);
      Break;
    end;
  Surround('<' + Tag + '>', '</' + Name + '>');
end;

{ Ändert die Groß- und Kleinschreibung der Auswahl; die Auswahl bleibt stehen. }
procedure ChangeSelectionCase(Upper : Boolean);
var
  Start, Len : Integer;
begin
  Start := Editor.SelStart;
  Len := Editor.SelLength;
  Editor.SelText := ChangeCase(Editor.SelText, Upper);
  Editor.SelStart := Start;
  Editor.SelLength := Len;
end;

procedure UpperCaseSelection;
begin
  ChangeSelectionCase(True);
end;

procedure LowerCaseSelection;
begin
  ChangeSelectionCase(False);
end;

procedure ShowWordInfo;
begin
  Tools.ShowMessage(Tools.Format('Zeile %d, Spalte %d' + #13#10 + 'Wort unter der Schreibmarke: "%s"',
    [Editor.Row, Editor.Col, Editor.CurWord]));
end;

{ ---- Konsole: die Batch-Datei Vellumix.sh ---- }

procedure BatchHelp;
begin
  Editor.RunConsoleBatchTool('hilfe');
end;

procedure BatchCount;
begin
  if Editor.FileName = '' then
  begin
    Tools.ShowErrorMessage('Das Dokument hat noch keinen Dateinamen.');
    Exit;
  end;
  if Editor.Save then
    Editor.RunConsoleBatchTool('zaehlen ' + ShellArg(Editor.FileName));
end;

procedure BatchListFolder;
begin
  if Editor.FileName = '' then
    Editor.RunConsoleBatchTool('liste .')
  else
    Editor.RunConsoleBatchTool('liste ' + ShellArg(Tools.ExtractFilePath(Editor.FileName)));
end;

{ ---- Menü "HTML": Tastenkürzel nur in HTML-Dokumenten ---- }

procedure HtmlParagraph;
begin
  Surround('<p>', '</p>');
end;

procedure HtmlStrong;
begin
  Surround('<strong>', '</strong>');
end;

procedure HtmlEmphasis;
begin
  Surround('<em>', '</em>');
end;

procedure HtmlLineBreak;
begin
  Editor.SelText := '<br>' + #13#10;
end;

procedure HtmlPicture;
var
  Datei, Link : String;
  Breite, Hoehe : Integer;
begin
  Datei := Tools.OpenPictureDialog('Bild einfügen');
  if Datei = '' then
    Exit;
  Tools.GetImageDimensions(Datei, Breite, Hoehe);
  Link := Tools.CreateLink(Datei, Editor.FileName);
  Editor.SelText := Tools.Format('<img src="%s" width="%d" height="%d" alt="%s">',
    [Link, Breite, Hoehe, Tools.ExtractFileBase(Datei)]);
end;

{ ---- Auslösezeichen: ">" schließt in HTML-Dokumenten den eben geschriebenen Tag ---- }

function IsVoidTag(const Name : String) : Boolean;
begin
  Result := Pos(' ' + ChangeCase(Name, False) + ' ',
    ' area base br col embed hr img input link meta param source track wbr ') > 0;
end;

{ Steht Sub in s an der Stelle i? Groß- und Kleinschreibung zählen nicht. }
function TextAt(const s : String; i : Integer; const Sub : String) : Boolean;
begin
  Result := SameText(Copy(s, i, Length(Sub)), Sub);
end;

{ Steht an der Stelle i von s der Tag Tag ("<script", "</style", ...), gefolgt von Leerraum, ">"
  oder "/" (oder dem Ende des Textes)? }
function TagAt(const s : String; i : Integer; const Tag : String) : Boolean;
var
  Next : Integer;
begin
  Result := False;
  if not TextAt(s, i, Tag) then
    Exit;
  Next := i + Length(Tag);
  Result := (Next > Length(s)) or IsBlank(s[Next]) or (s[Next] = '>') or (s[Next] = '/');
end;

{ Liegt die Stelle Bis von s im HTML-Text, nicht in einem Kommentar, einem PHP-Block oder dem
  Inhalt von <script> oder <style>? Von Bis aus rückwärts entscheidet die erste Marke, die einen
  solchen Bereich beginnt oder beendet. }
function InHtmlText(const s : String; Bis : Integer) : Boolean;
var
  i : Integer;
begin
  Result := True;
  for i := Bis - 1 downto 1 do
    if s[i] = '<' then
    begin
      if TextAt(s, i, '<!--') or TextAt(s, i, '<?') or TagAt(s, i, '<script') or
        TagAt(s, i, '<style') then
      begin
        Result := False;
        Exit;
      end;
      if TagAt(s, i, '</script') or TagAt(s, i, '</style') then
        Exit;
    end
    else if s[i] = '>' then
    begin
      if (i >= 3) and (Copy(s, i - 2, 3) = '-->') then
        Exit;
      if (i >= 2) and (s[i - 1] = '?') then
        Exit;
    end;
end;

{ Der Name des öffnenden Tags, den ein ">" am Ende von Text schließen würde; leer, wenn Text nicht
  mit dem Anfang eines solchen Tags im HTML-Text endet. }
function OpenTagBefore(const Text : String) : String;
var
  i, Start, NameEnd : Integer;
  Quote : Char;
begin
  Result := '';
  { Der Tag beginnt beim letzten "<"; davor ist der vorige Tag zu Ende. }
  Start := 0;
  for i := Length(Text) downto 1 do
    if Text[i] = '<' then
    begin
      Start := i;
      Break;
    end;
  if Start = 0 then
    Exit;
  for i := Start - 1 downto 1 do
    if Text[i] = '>' then
      Break
    else if Text[i] = '<' then
      Exit;
  { Der Name: ein Buchstabe, dann Buchstaben und Ziffern; danach Leerraum oder das Ende. }
  i := Start + 1;
  while (i <= Length(Text)) and (((Text[i] >= 'a') and (Text[i] <= 'z')) or
    ((Text[i] >= 'A') and (Text[i] <= 'Z')) or
    ((i > Start + 1) and (Text[i] >= '0') and (Text[i] <= '9'))) do
    Inc(i);
  NameEnd := i;
  if (NameEnd = Start + 1) or ((NameEnd <= Length(Text)) and not IsBlank(Text[NameEnd])) then
    Exit;
  { Die Attribute: der Tag ist noch offen, die Schreibmarke steht in keinem Wert, und er endet
    nicht mit "/". }
  Quote := #0;
  while i <= Length(Text) do
  begin
    if Quote <> #0 then
    begin
      if Text[i] = Quote then
        Quote := #0;
    end
    else if (Text[i] = '"') or (Text[i] = '''') then
      Quote := Text[i]
    else if Text[i] = '>' then
      Exit;
    Inc(i);
  end;
  if (Quote <> #0) or (Text[Length(Text)] = '/') or not InHtmlText(Text, Start) then
    Exit;
  Result := Copy(Text, Start + 1, NameEnd - Start - 1);
end;

procedure CloseHtmlTag;
var
  Name : String;
begin
  Name := OpenTagBefore(Copy(Editor.Text, 1, Editor.SelStart));
  Editor.SelText := '>';
  if (Name = '') or IsVoidTag(Name) then
    Exit;
  Editor.SelText := '</' + Name + '>';
  Editor.SelStart := Editor.SelStart - Length(Name) - 3;
end;

{ ---- Hauptblock: einmal beim Start ---- }
begin
  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');
  Editor.RegisterScript('ScriptsMenu', 'Datum einfügen', 'Strg+Umsch+D', 'InsertDate');
  Editor.RegisterScript('ScriptsMenu', 'Datum und Uhrzeit einfügen', '', 'InsertDateTime');
  Editor.RegisterScript('ScriptsMenu', 'Auswahl in HTML-Tag einschließen...', 'Strg+Umsch+T', 'WrapInTag');
  Editor.RegisterScript('ScriptsMenu', 'Auswahl in Großbuchstaben', 'Strg+Umsch+U', 'UpperCaseSelection');
  Editor.RegisterScript('ScriptsMenu', 'Auswahl in Kleinbuchstaben', 'Strg+Umsch+L', 'LowerCaseSelection');
  Editor.RegisterScript('ScriptsMenu', 'Position und Wort anzeigen', '', 'ShowWordInfo');

  Editor.RegisterMenu('ScriptsMenu', 'ConsoleScriptsMenu', 'Konsole');
  Editor.RegisterScript('ConsoleScriptsMenu', 'Hilfe der Batch-Datei', '', 'BatchHelp');
  Editor.RegisterScript('ConsoleScriptsMenu', 'Zeilen und Wörter zählen', '', 'BatchCount');
  Editor.RegisterScript('ConsoleScriptsMenu', 'Ordner des Dokuments auflisten', '', 'BatchListFolder');

  { Die Tastenkürzel des HTML-Menüs gelten nur, solange ein HTML-Dokument offen ist: mit der Syntax
    "HTML (mit PHP, JS, CSS & VBS)" (SynHtmlMulti) oder "HTML & Ruby (ERB)" (SynHtmlErbMulti).
    Die Namen aller Syntaxen zeigt der Aufruf "vellumix *highlighter*". }
  Editor.RegisterMenu('ScriptsMenu', 'HtmlScriptsMenu', 'HTML');
  Editor.RegisterScript('HtmlScriptsMenu', 'Absatz <p>', 'Strg+Umsch+P', 'HtmlParagraph');
  Editor.RegisterScript('HtmlScriptsMenu', 'Fett <strong>', 'Strg+Umsch+F', 'HtmlStrong');
  Editor.RegisterScript('HtmlScriptsMenu', 'Betont <em>', 'Strg+Umsch+K', 'HtmlEmphasis');
  Editor.RegisterScript('HtmlScriptsMenu', 'Zeilenumbruch <br>', 'Strg+Eingabe', 'HtmlLineBreak');
  Editor.RegisterScript('HtmlScriptsMenu', 'Bild einfügen...', 'Strg+Umsch+I', 'HtmlPicture');
  Editor.SetSyntaxConditionalShortcut('SynHtmlMulti', 'HtmlScriptsMenu');
  Editor.SetSyntaxConditionalShortcut('SynHtmlErbMulti', 'HtmlScriptsMenu');

  Editor.RegisterActiveCharScript('>', 'SynHtmlMulti', 'CloseHtmlTag');
  Editor.RegisterActiveCharScript('>', 'SynHtmlErbMulti', 'CloseHtmlTag');

  { Ein systemweites Tastenkürzel, das Vellumix wieder nach vorn holt, gehört in eine Prozedur, die
    aufgerufen wird, kurz bevor man zu einem anderen Programm wechselt (sobald Vellumix wieder aktiv
    wird, ist es abgeschaltet), z. B.:
    Editor.SetGlobalVellumixHotKey('Strg+Alt+V'); }

  { Die Ausgabe behält höchstens so viele Zeilen und Megabyte; ältere Ausgabe wird verworfen, eine
    Zeile "[… ältere Ausgabe verworfen …]" steht dann oben. Voreingestellt sind: }
  Editor.SetOutputScrollback(200000, 64);
end.
