program Floats;
var
  d, e: Double;
  x: Extended;
  s: Single;
  cur: Currency;
  t: TDateTime;
  i: Integer;
  r: Real;

function Average(const v: array of Double): Double;
var k: Integer;
begin
  Result := 0;
  for k := 0 to High(v) do Result := Result + v[k];
  if Length(v) > 0 then Result := Result / Length(v);
end;

begin
  d := 1.5;
  e := d * 2 + 1;
  WriteLn(FloatToStr(e));
  WriteLn(FloatToStr(7 / 2) + ' ' + FloatToStr(1 / 4) + ' ' + FloatToStr(-d));
  i := 3;
  x := i + 0.25;
  WriteLn(FloatToStr(x));
  s := 0.1;
  if s <> 0.1 then WriteLn('Single gerundet');
  cur := 1.23456;
  WriteLn(FloatToStr(cur));
  t := 45000.5;
  WriteLn(FloatToStr(t));
  if (d > 1) and (d < 2) and (d >= 1.5) and (d <= 1.5) and (d = 1.5) then WriteLn('Vergleiche');
  if 3 > 2.5 then WriteLn('gemischt');
  WriteLn(FloatToStr(Average([1, 2, 3, 4])) + ' ' + FloatToStr(Average([])));
  r := 1e3;
  WriteLn(FloatToStr(r * 2.5e-2));
  d := 0;
  for i := 1 to 10 do d := d + 0.5;
  WriteLn(FloatToStr(d));
  d := 10;
  d := -d / 4;
  WriteLn(FloatToStr(d));
end.
