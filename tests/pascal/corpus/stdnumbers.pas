// Numbers and dates with German settings
var
  Y, M, D, H, N, Sec, MS: Word;
  T: TDateTime;
  I: Integer;
begin
  WriteLn(IntToStr(StrToInt(' -42')) + ' ' + IntToStr(StrToIntDef('x', 7)) + ' ' + IntToStr(StrToInt('$FF')));
  WriteLn(IntToHex(255, 4) + ' ' + IntToHex(-1, 2));
  WriteLn(FloatToStr(1.5) + ' ' + FloatToStr(StrToFloat('2,25') * 2) + ' ' + FloatToStr(StrToFloatDef('x', -1)));
  WriteLn(FormatFloat('#,##0.00', 1234567.891) + ' ' + FormatFloat('0.0', 0.05));
  WriteLn(Format('%d|%5s|%-3s|%.2f|%x|%s', [42, 'ab', 'c', 3.14159, 255, 'Ende']));
  WriteLn(IntToStr(Abs(-5)) + ' ' + FloatToStr(Abs(-2.5)) + ' ' + IntToStr(Sqr(7)) + ' ' + FloatToStr(Sqrt(16)));
  WriteLn(IntToStr(Round(2.5)) + ' ' + IntToStr(Round(3.5)) + ' ' + IntToStr(Trunc(-2.7)) + ' ' +
    FloatToStr(Int(2.7)) + ' ' + FloatToStr(Frac(2.75)));
  WriteLn(IntToStr(Min(3, 4)) + ' ' + IntToStr(Max(3, 4)) + ' ' + FloatToStr(Max(1.5, 0.5)));
  for I := 1 to 100 do
    if (Random(10) < 0) or (Random(10) > 9) or (Random < 0) or (Random >= 1) then WriteLn('Zufall falsch');
  T := EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 250);
  DecodeDate(T, Y, M, D);
  DecodeTime(T, H, N, Sec, MS);
  WriteLn(IntToStr(Y) + '-' + IntToStr(M) + '-' + IntToStr(D) + ' ' + IntToStr(H) + ':' + IntToStr(N) + ':' +
    IntToStr(Sec) + '.' + IntToStr(MS));
  WriteLn(DateToStr(T) + ' ' + TimeToStr(T));
  WriteLn(FormatDateTime('dddd, d. mmmm yyyy hh:nn', T));
  WriteLn(FormatDateTime('ddd dd.mm.yy', EncodeDate(2023, 12, 24)));
  if (Now >= Date) and (Time < 1) then WriteLn('Uhr läuft');
end.
