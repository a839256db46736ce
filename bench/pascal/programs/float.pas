var
  I: Integer;
  X, Y: Double;
begin
  X := 0.0;
  Y := 1.0;
  for I := 1 to 10000000 do begin
    X := X + Y / I;
    Y := Y * 0.9999999 + 0.0000001;
  end;
  Check(FormatFloat('0.000000', X));
end.
