program Strings;
// strings: UTF-16, 1-based, value semantics with copy-on-write
var
  s, t, u: String;
  c: Char;
  i, n: Integer;
  a: AnsiString;
  w: WideString;

function Reverse(const s: String): String;
var i: Integer;
begin
  Result := '';
  for i := Length(s) downto 1 do
    Result := Result + s[i];
end;

procedure Shout(var s: String);
var i: Integer;
begin
  for i := 1 to Length(s) do
    if (s[i] >= 'a') and (s[i] <= 'z') then
      s[i] := Chr(Ord(s[i]) - 32);
end;

begin
  s := 'Hallo';
  t := s;
  t[1] := 'B';
  WriteLn(s + ' ' + t);
  WriteLn(IntToStr(Length(s)) + ' ' + s[2] + s[Length(s)]);
  u := 'It''s';
  WriteLn(u);
  WriteLn(IntToStr(Length('Zeile1'#13#10'Zeile2')) + ' ' + IntToStr(Ord(#13)) + 'Zeile1'#10'Zeile2');
  WriteLn('#' + #65#$42 + 'C');
  WriteLn(Reverse('abcdef'));
  u := 'gemischt Mit Großen';
  Shout(u);
  WriteLn(u);
  WriteLn(Copy('Vellumix', 3, 4) + '|' + Copy('abc', 2, 100) + '|' + Copy('abc', 5, 1) + '|' + Copy('abc', 0, 2));
  WriteLn(IntToStr(Pos('lu', 'Vellumix')) + ' ' + IntToStr(Pos('x', 'abc')) + ' ' + IntToStr(Pos('', 'abc')));
  SetLength(s, 3);
  WriteLn(s);
  SetLength(s, 5);
  WriteLn(IntToStr(Length(s)) + ' ' + IntToStr(Ord(s[5])));
  c := 'x';
  s := c;
  s := s + c + 'y' + c;
  WriteLn(s);
  if 'abc' < 'abd' then WriteLn('kleiner');
  if 'abc' = 'ab' + 'c' then WriteLn('gleich');
  if 'b' > 'abc' then WriteLn('größer');
  if c = 'x' then WriteLn('char gleich');
  if s <> 'xxyx' then WriteLn('falsch') else WriteLn('ungleich nicht');
  t := '';
  for i := 1 to 1000 do t := t + 'ab';
  WriteLn(IntToStr(Length(t)));
  n := 0;
  for i := 1 to Length(t) do
    if t[i] = 'b' then Inc(n);
  WriteLn(IntToStr(n));
  a := 'ansi';
  w := a;
  WriteLn(w + IntToStr(High(w)) + IntToStr(Low(w)));
  s := 'ä€😀';
  WriteLn(IntToStr(Length(s)));
  case s of
    'x': WriteLn('nein');
    'ä€😀': WriteLn('case mit Zeichenkette');
  else
    WriteLn('sonst');
  end;
  s := '';
  if s = '' then WriteLn('leer');
end.
