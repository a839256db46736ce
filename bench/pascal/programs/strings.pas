var
  S, Part: String;
  I, Count: Integer;
begin
  S := '';
  for I := 1 to 1000000 do
    S := S + Chr(Ord('a') + I mod 26);
  Count := 0;
  for I := 1 to Length(S) - 9 do begin
    Part := Copy(S, I, 10);
    if Pos('xyz', Part) > 0 then
      Inc(Count);
  end;
  Check(IntToStr(Length(S)) + ' ' + IntToStr(Count));
end.
