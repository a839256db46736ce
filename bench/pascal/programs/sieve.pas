const N = 10000000;
var
  Composite: array of Boolean;
  I, J, Count: Integer;
begin
  SetLength(Composite, N + 1);
  Count := 0;
  for I := 2 to N do
    if not Composite[I] then begin
      Inc(Count);
      J := I * I;
      if I <= 3162 then
        while J <= N do begin
          Composite[J] := True;
          J := J + I;
        end;
    end;
  Check(IntToStr(Count));
end.
