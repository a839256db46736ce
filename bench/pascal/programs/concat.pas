var
  S, Part: String;
  I: Integer;
begin
  S := '';
  for I := 1 to 1000000 do begin
    Part := 'n' + IntToStr(I mod 100) + '=' + Chr(65 + I mod 26);
    S := S + Part + ';';
  end;
  Check(IntToStr(Length(S)) + ' ' + Copy(S, Length(S) - 9, 10));
end.
