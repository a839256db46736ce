{ Die Summe der Zahlen von 1 bis n. }
function Summe(n : Integer) : Integer;
var
  i : Integer;
begin
  Result := 0;
  for i := 1 to n do
    Result := Result + j;
end;

begin
  Tools.ShowMessage(IntToStr(Summe(10)));
end.
