PROGRAM Control;
(* statements: if, case, loops, break, continue, exit *)
var
  i, j, n: Integer;
  s: String;
  ch: Char;

function Classify(n: Integer): String;
begin
  case n of
    0: Result := 'null';
    1, 2, 3: Result := 'klein';
    4..9: Result := 'mittel';
    -5..-1: Result := 'negativ';
  else
    Result := 'groß';
  end;
end;

function FirstOver(limit: Integer): Integer;
var k: Integer;
begin
  Result := -1;
  for k := 1 to 100 do
    if k * k > limit then
    begin
      Result := k;
      Exit;
    end;
end;

function Sign(x: Integer): Integer;
begin
  if x > 0 then Exit(1);
  if x < 0 then Exit(-1);
  Sign := 0;
end;

begin
  if 1 > 2 then WriteLn('falsch') else if 2 > 1 then WriteLn('if-else-if') else WriteLn('nie');
  s := '';
  for i := 0 to 11 do s := s + Classify(i - 2) + ' ';
  WriteLn(s);
  s := '';
  for i := 5 downto 1 do s := s + IntToStr(i);
  WriteLn(s);
  s := '';
  for i := 1 to 0 do s := s + 'x';
  WriteLn('leer:' + s);
  n := 0;
  i := 0;
  while i < 10 do
  begin
    Inc(i);
    if Odd(i) then Continue;
    if i > 8 then Break;
    n := n + i;
  end;
  WriteLn(IntToStr(n) + ' ' + IntToStr(i));
  n := 0;
  repeat
    Inc(n);
  until n >= 5;
  WriteLn(IntToStr(n));
  n := 0;
  for i := 1 to 5 do
    for j := 1 to 5 do
    begin
      if j > i then Break;
      Inc(n);
    end;
  WriteLn(IntToStr(n));
  WriteLn(IntToStr(FirstOver(50)) + ' ' + IntToStr(Sign(-7)) + IntToStr(Sign(0)) + IntToStr(Sign(3)));
  ch := 'q';
  case ch of
    'a'..'m': WriteLn('erste Hälfte');
    'n'..'z': WriteLn('zweite Hälfte');
  end;
  i := 0;
  repeat
    Inc(i);
    if i = 3 then Continue;
    if i = 6 then Break;
  until False;
  WriteLn(IntToStr(i));
  while True do
  begin
    Inc(i);
    if i >= 10 then Break;
  end;
  WriteLn(IntToStr(i));
  begin end;
  ;;
  if i = 10 then ;
  WriteLn('Ende');
end.
