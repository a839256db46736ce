// String lists, with files in a temporary folder
function BoolToText(B: Boolean): String;
begin
  if B then Result := 'ja' else Result := 'nein';
end;

var
  L, M: TStringList;
  Dir: String;
  I: Integer;
  O: TObject;
begin
  Dir := IncludeTrailingPathDelimiter(TempDir);
  L := TStringList.Create;
  try
    L.Add('Birne');
    L.Add('apfel');
    L.AddObject('Zitrone', L);
    L.Insert(0, 'Kiwi');
    WriteLn(IntToStr(L.Count) + ' ' + L[0] + ' ' + L.Strings[3] + ' ' + IntToStr(L.IndexOf('BIRNE')));
    if L.Objects[3] = L then WriteLn('Objekt gemerkt');
    L.Sort;
    WriteLn(L.CommaText);
    L.CaseSensitive := True;
    L.Sort;
    WriteLn(L.CommaText);
    L.Exchange(0, 1);
    L.Move(0, 3);
    L.Delete(1);
    WriteLn(L.CommaText);
    L.Clear;
    L.Sorted := True;
    L.Duplicates := dupIgnore;
    L.Add('b'); L.Add('a'); L.Add('b');
    if L.Find('b', I) then WriteLn('b bei ' + IntToStr(I) + ' von ' + IntToStr(L.Count));
    L.Sorted := False;
    L.CommaText := 'x=1,"y z=2",w';
    WriteLn(L.Names[1] + '|' + L.Values['x'] + '|' + L.ValueFromIndex[1] + '|' + IntToStr(L.IndexOfName('w')));
    L.Values['x'] := '5';
    L.Values['neu'] := 'ja';
    WriteLn(L.Text);
    L.Delimiter := ';';
    L.DelimitedText := 'a;b c;"d;e"';
    WriteLn(IntToStr(L.Count) + ' ' + L[2] + ' ' + L.DelimitedText);
    L.SaveToFile(Dir + 'liste.txt');
    M := TStringList.Create;
    M.LoadFromFile(Dir + 'liste.txt');
    M.AddStrings(L);
    WriteLn(IntToStr(M.Count) + ' ' + M[3]);
    M.Text := 'Zeile 1'#13#10'Zeile 2'#10'Zeile 3'#13'Größe';
    M.SaveToFile(Dir + 'neu.txt');
    L.Assign(M);
    L.BeginUpdate;
    L.LoadFromFile(Dir + 'neu.txt');
    L.EndUpdate;
    WriteLn(IntToStr(L.Count) + ' ' + L[3]);
    FreeAndNil(M);
    if M = nil then WriteLn('M ist nil');
    O := TStringList.Create;
    FreeAndNil(O);
  finally
    L.Free;
  end;
  WriteLn(BoolToText(FileExists(Dir + 'liste.txt')) + ' ' + BoolToText(DirectoryExists(Dir)) + ' ' +
    BoolToText(FileExists(Dir + 'fehlt.txt')));
  WriteLn(BoolToText(RenameFile(Dir + 'liste.txt', Dir + 'neu.txt')) + ' ' +
    BoolToText(RenameFile(Dir + 'liste.txt', Dir + 'alt.txt')) + ' ' + BoolToText(DeleteFile(Dir + 'alt.txt')) +
    ' ' + BoolToText(FileExists(Dir + 'alt.txt')));
  WriteLn(BoolToText(ForceDirectories(Dir + 'a/b/c')) + ' ' + BoolToText(DirectoryExists(Dir + 'a/b')));
  WriteLn(ExtractFileName('/web/seite.html') + ' ' + ExtractFilePath('/web/seite.html') + ' ' +
    ExtractFileExt('/web/seite.html') + ' ' + ChangeFileExt('/web/seite.html', '.php') + ' ' +
    ExtractFileExt('/a.b/c'));
  if GetEnvironmentVariable('VX_GIBT_ES_NICHT') = '' then WriteLn('keine Variable');
end.
