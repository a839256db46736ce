var
  List: TStringList;
  I, N: Integer;
begin
  List := TStringList.Create;
  for I := 0 to 999 do
    List.Add('Eintrag ' + IntToStr(I));
  N := 0;
  for I := 1 to 1000000 do begin
    N := N + Length(List[I mod 1000]);
    if List.Count > 1000 then
      N := 0;
  end;
  for I := 1 to 300000 do
    List.Exchange(I mod 1000, (I * 7) mod 1000);
  Check(IntToStr(N) + ' ' + List[0] + ' ' + List[999]);
  List.Free;
end.
