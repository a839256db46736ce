program Arrays;
type
  TIntArray = array of Integer;
  TMatrix = array of array of Integer;
  TPerson = record
    Name: String;
    Age: Integer;
  end;
var
  a, b: TIntArray;
  m: TMatrix;
  people: array of TPerson;
  words: array of String;
  fixed: array[1..4] of Integer;
  i, j, n: Integer;
  s: String;

function Sum(const v: array of Integer): Integer;
var k: Integer;
begin
  Result := 0;
  for k := Low(v) to High(v) do Result := Result + v[k];
end;

procedure Fill(var v: array of Integer; x: Integer);
var k: Integer;
begin
  for k := 0 to High(v) do v[k] := x + k;
end;

function Range(n: Integer): TIntArray;
var k: Integer;
begin
  SetLength(Result, n);
  for k := 0 to n - 1 do Result[k] := k * k;
end;

function JoinAll(const parts: array of String): String;
var k: Integer;
begin
  Result := '';
  for k := 0 to High(parts) do
  begin
    if k > 0 then Result := Result + ',';
    Result := Result + parts[k];
  end;
end;

procedure Grow(var v: TIntArray);
begin
  SetLength(v, Length(v) + 1);
  v[High(v)] := 100;
end;

begin
  SetLength(a, 5);
  for i := 0 to 4 do a[i] := i + 1;
  WriteLn(IntToStr(Length(a)) + ' ' + IntToStr(Low(a)) + ' ' + IntToStr(High(a)) + ' ' + IntToStr(Sum(a)));
  b := a;
  b[0] := 42;
  WriteLn(IntToStr(a[0]));
  SetLength(b, 5);
  b[1] := 7;
  WriteLn(IntToStr(a[1]) + ' ' + IntToStr(b[1]));
  WriteLn(IntToStr(Sum([1, 2, 3])) + ' ' + IntToStr(Sum([])));
  for i := 1 to 4 do fixed[i] := i * 10;
  WriteLn(IntToStr(Sum(fixed)));
  Fill(fixed, 5);
  WriteLn(IntToStr(fixed[1]) + ' ' + IntToStr(fixed[4]));
  Fill(a, 1);
  WriteLn(IntToStr(a[4]));
  a := Range(6);
  WriteLn(IntToStr(a[5]) + ' ' + IntToStr(Length(a)));
  Grow(a);
  WriteLn(IntToStr(Length(a)) + ' ' + IntToStr(a[6]));
  a := nil;
  WriteLn(IntToStr(Length(a)));
  if a = nil then WriteLn('leer');
  a := [3, 1, 4, 1, 5];
  WriteLn(IntToStr(Sum(a)));
  b := Copy(a, 1, 3);
  WriteLn(IntToStr(Length(b)) + ' ' + IntToStr(b[0]) + IntToStr(b[2]));
  SetLength(m, 3, 4);
  for i := 0 to 2 do
    for j := 0 to 3 do m[i][j] := i * j;
  WriteLn(IntToStr(Length(m)) + ' ' + IntToStr(Length(m[2])) + ' ' + IntToStr(m[2, 3]));
  SetLength(m[1], 10);
  WriteLn(IntToStr(Length(m[1])) + ' ' + IntToStr(Length(m[0])));
  SetLength(people, 2);
  people[0].Name := 'Ada';
  people[0].Age := 36;
  people[1].Name := 'Niklaus';
  people[1].Age := people[0].Age + 50;
  s := '';
  for i := 0 to High(people) do
    with people[i] do s := s + Name + '=' + IntToStr(Age) + ' ';
  WriteLn(s);
  SetLength(words, 3);
  words[0] := 'eins';
  words[1] := 'zwei';
  words[2] := words[0] + words[1];
  WriteLn(JoinAll(words) + ' ' + JoinAll(['a', 'b']));
  SetLength(words, 1);
  WriteLn(IntToStr(Length(words)) + words[0]);
  n := 0;
  SetLength(a, 1000);
  for i := 0 to High(a) do a[i] := i;
  for i := 0 to High(a) do n := n + a[i];
  WriteLn(IntToStr(n));
end.
