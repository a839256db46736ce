program Types;
type
  TColor = (Red, Green, Blue, Yellow);
  TColors = set of TColor;
  TDigit = 0..9;
  TLetters = set of Char;
  TPoint = record
    X, Y: Integer;
  end;
  TLine = record
    A, B: TPoint;
    Name: String;
  end;
  TGrid = array[1..3, 1..3] of Integer;
  TCount = array[TColor] of Integer;
  TWord = array['a'..'e'] of Boolean;
const
  Names: array[TColor] of String = ('rot', 'grün', 'blau', 'gelb');
  Origin: TPoint = (X: 0; Y: 0);
  Primes: array[0..4] of Integer = (2, 3, 5, 7, 11);
  Vowels = ['a', 'e', 'i', 'o', 'u'];
var
  c: TColor;
  cs: TColors;
  d: TDigit;
  p, q: TPoint;
  l, m: TLine;
  g: TGrid;
  cnt: TCount;
  wd: TWord;
  i, j, n: Integer;
  s: String;
  letters: TLetters;
  initialised: Integer = 42;

function Dist(const a, b: TPoint): Integer;
begin
  Result := (a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y);
end;

procedure Move(var pt: TPoint; dx, dy: Integer);
begin
  pt.X := pt.X + dx;
  pt.Y := pt.Y + dy;
end;

function MakePoint(x, y: Integer): TPoint;
begin
  Result.X := x;
  Result.Y := y;
end;

begin
  s := '';
  for c := Low(TColor) to High(TColor) do s := s + Names[c] + IntToStr(Ord(c));
  WriteLn(s);
  c := Succ(Red);
  if c = Green then WriteLn('grün folgt auf rot');
  cs := [Red, Blue];
  Include(cs, Yellow);
  Exclude(cs, Red);
  s := '';
  for c := Red to Yellow do
    if c in cs then s := s + Names[c] + ' ';
  WriteLn(s);
  if [Blue] <= cs then WriteLn('Teilmenge');
  if cs + [Red] = [Red, Blue, Yellow] then WriteLn('Vereinigung');
  if cs * [Blue, Green] = [Blue] then WriteLn('Schnitt');
  if cs - [Blue] = [Yellow] then WriteLn('Differenz');
  if not (Green in cs) and (cs <> []) then WriteLn('nicht drin');
  d := 7;
  WriteLn(IntToStr(d) + ' ' + IntToStr(High(TDigit)));
  letters := ['a'..'z', '_'];
  n := 0;
  s := 'hallo_welt 42';
  for i := 1 to Length(s) do
    if s[i] in letters then Inc(n);
  WriteLn(IntToStr(n));
  n := 0;
  for i := 1 to Length(s) do
    if s[i] in Vowels then Inc(n);
  WriteLn(IntToStr(n));
  p.X := 3; p.Y := 4;
  q := p;
  q.X := 10;
  WriteLn(IntToStr(p.X) + ' ' + IntToStr(q.X));
  Move(p, 1, 1);
  WriteLn(IntToStr(p.X) + ',' + IntToStr(p.Y) + ' ' + IntToStr(Dist(p, Origin)));
  p := MakePoint(5, 6);
  WriteLn(IntToStr(p.X + p.Y) + ' ' + IntToStr(MakePoint(1, 2).Y));
  l.A := p; l.B.X := 9; l.Name := 'Linie';
  m := l;
  m.Name := m.Name + '2';
  m.A.X := 0;
  WriteLn(l.Name + ' ' + m.Name + ' ' + IntToStr(l.A.X) + ' ' + IntToStr(m.A.X) + ' ' + IntToStr(m.B.X));
  with l do
  begin
    Name := 'mit with';
    A.Y := 77;
  end;
  with l, A do X := 88;
  WriteLn(l.Name + ' ' + IntToStr(l.A.Y) + ' ' + IntToStr(l.A.X));
  for i := 1 to 3 do
    for j := 1 to 3 do
      g[i, j] := i * 10 + j;
  WriteLn(IntToStr(g[2, 3]) + ' ' + IntToStr(g[3][1]) + ' ' + IntToStr(Length(g)) + ' ' + IntToStr(Low(g)) + IntToStr(High(g)));
  cnt[Blue] := 5;
  Inc(cnt[Blue]);
  cnt[Red] := cnt[Blue] * 2;
  WriteLn(IntToStr(cnt[Red]) + ' ' + IntToStr(cnt[Blue]) + ' ' + IntToStr(cnt[Green]));
  wd['c'] := True;
  if wd['c'] and not wd['a'] then WriteLn('Index über Zeichen');
  n := 0;
  for i := Low(Primes) to High(Primes) do n := n + Primes[i];
  WriteLn(IntToStr(n) + ' ' + IntToStr(initialised));
  i := 4;
  WriteLn(IntToStr(Primes[i]) + ' ' + IntToStr(Origin.X));
end.
