var
  List: TStringList;
  I: Integer;
  Seed: Int64;
  Line: String;
begin
  List := TStringList.Create;
  Seed := 12345;
  for I := 1 to 200000 do begin
    Seed := (Seed * 1103515245 + 12345) mod 2147483648;
    Line := 'Zeile ' + IntToStr(Seed);
    List.Add(Line);
  end;
  List.CaseSensitive := True;
  List.Sort;
  Check(List[0] + ' ' + List[List.Count - 1]);
  List.Free;
end.
