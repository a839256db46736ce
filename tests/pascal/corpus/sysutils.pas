// The routines of SysUtils, StrUtils and Math that scripts reach for, with their Delphi results.
var
  A, B: array of Integer;
  Parts: TStringDynArray;
  Flag: Boolean;
  I: Integer;
  Big: Int64;
  D: Double;
  Cur: Currency;
  L: TStringList;

procedure ShowParts(const P: TStringDynArray);
var K: Integer; S: String;
begin
  S := IntToStr(Length(P)) + ':';
  for K := 0 to High(P) do S := S + ' [' + P[K] + ']';
  WriteLn(S);
end;

begin
  // text
  WriteLn(UpCase('a') + UpCase('Z') + UpCase('ä') + UpCase('1'));
  WriteLn(BoolToStr(True) + ' ' + BoolToStr(False) + ' ' + BoolToStr(True, True) + ' ' + BoolToStr(False, True));
  WriteLn(BoolToStr(StrToBool('true'), True) + BoolToStr(StrToBool('0'), True) + BoolToStr(StrToBoolDef('vielleicht', True), True));
  WriteLn(BoolToStr(StartsText('WEB', 'Webseite'), True) + ' ' + BoolToStr(EndsText('.HTML', 'index.html'), True) + ' ' +
    BoolToStr(ContainsText('Vellumix', 'LUM'), True) + ' ' + BoolToStr(StartsStr('web', 'Webseite'), True) + ' ' +
    BoolToStr(EndsStr('html', 'index.html'), True) + ' ' + BoolToStr(ContainsStr('Vellumix', 'LUM'), True));
  ShowParts(SplitString('a,b;;c', ',;'));
  ShowParts(SplitString('', ','));
  ShowParts(SplitString('eins', ','));
  WriteLn(DupeString('ab', 3) + '|' + DupeString('x', 0) + '|' + ReverseString('Grüße') + '|' + StringOfChar('-', 4));
  WriteLn(LeftStr('Vellumix', 3) + ' ' + RightStr('Vellumix', 3) + ' ' + MidStr('Vellumix', 4, 2) + ' ' + LeftStr('ab', 9));
  WriteLn(IfThen(True, 'ja', 'nein') + ' ' + IfThen(False, 'ja') + '|' + IntToStr(IfThen(False, 1, 2)) + ' ' +
    FloatToStr(IfThen(True, 1.5)));
  WriteLn(IntToStr(IndexStr('b', ['a', 'b'])) + ' ' + IntToStr(IndexStr('B', ['a', 'b'])) + ' ' +
    IntToStr(IndexText('B', ['a', 'b'])) + ' ' + BoolToStr(MatchText('C', ['a', 'c']), True));
  WriteLn(ReplaceStr('a-b-c', '-', '+') + ' ' + ReplaceText('Aa-aA', 'a', 'x'));
  WriteLn(IntToStr(AnsiPos('lu', 'Vellumix')) + ' ' + IntToStr(LastDelimiter('/.', '/web/index.html')) + ' ' +
    BoolToStr(IsDelimiter('/', '/web', 1), True));
  WriteLn(AnsiQuotedStr('Er sagte "ja"', '"') + ' ' + AnsiDequotedStr('"a""b"', '"') + ' ' + AnsiDequotedStr('offen', '"'));
  WriteLn(BoolToStr(IsValidIdent('_Name1'), True) + ' ' + BoolToStr(IsValidIdent('1Name'), True) + ' ' +
    BoolToStr(CharInSet('b', ['a'..'c']), True));
  WriteLn(IntToStr(AnsiCompareText('abc', 'ABD')) + ' ' + BoolToStr(AnsiSameText('Grüße', 'GRÜSSE'), True) + ' ' +
    BoolToStr(AnsiSameText('ÄRGER', 'ärger'), True));
  WriteLn(IncludeTrailingPathDelimiter('/web') + ' ' + IncludeTrailingPathDelimiter('/web/'));
  // numbers and conversions
  WriteLn(IntToStr(%1011) + ' ' + IntToStr(&17) + ' ' + IntToStr($FF) + ' ' + IntToStr(%1 shl 10));
  Flag := TryStrToInt('12x', I);
  WriteLn(BoolToStr(Flag, True) + ' ' + BoolToStr(TryStrToInt(' 42', I), True) + ' ' + IntToStr(I));
  WriteLn(BoolToStr(TryStrToInt64('9000000000', Big), True) + ' ' + IntToStr(Big));
  WriteLn(BoolToStr(TryStrToFloat('2,5', D), True) + ' ' + FloatToStr(D));
  Cur := 12.34567;
  WriteLn(CurrToStr(Cur) + ' ' + CurrToStr(StrToCurr('1,5')) + ' ' + FloatToStrF(1234.5678, ffFixed, 15, 2) + ' ' +
    FloatToStrF(1234.5678, ffNumber, 15, 1));
  WriteLn(IntToStr(Trunc(3e9)) + ' ' + IntToStr(Trunc(-2.7)) + ' ' + IntToStr(Round(2.5)) + ' ' + IntToStr(Round(3.5)) +
    ' ' + IntToStr(Trunc(9.2e18)));
  // math
  WriteLn(FloatToStr(Power(2, 10)) + ' ' + FloatToStr(Power(2, -1)) + ' ' + FloatToStr(IntPower(3, 3)) + ' ' +
    FloatToStr(Power(-8, 3)));
  WriteLn(IntToStr(Ceil(1.2)) + ' ' + IntToStr(Ceil(-1.2)) + ' ' + IntToStr(Floor(1.8)) + ' ' + IntToStr(Floor(-1.2)) +
    ' ' + IntToStr(Ceil64(1e10 + 0.5)));
  WriteLn(FloatToStr(Min(1.5, 2.5)) + ' ' + FloatToStr(Max(1.5, 2)) + ' ' + IntToStr(Min(-3, 2)) + ' ' +
    IntToStr(Max(Int64(5000000000), 2)));
  WriteLn(FormatFloat('0.0000', Ln(Exp(1))) + ' ' + FloatToStr(Log10(1000)) + ' ' + FloatToStr(Log2(8)) + ' ' +
    FloatToStr(LogN(3, 81)) + ' ' + FormatFloat('0.00000', Pi) + ' ' + FormatFloat('0.00', Sin(Pi / 2)));
  WriteLn(FormatFloat('0.0000', ArcTan2(1, 1)) + ' ' + FloatToStr(Hypot(3, 4)) + ' ' + FloatToStr(RadToDeg(Pi)) + ' ' +
    FloatToStr(Sqrt(2) * Sqrt(2) - 2 + 2));
  WriteLn(IntToStr(Sign(-5)) + IntToStr(Sign(0)) + IntToStr(Sign(2.5)) + ' ' + BoolToStr(InRange(5, 1, 10), True) + ' ' +
    IntToStr(EnsureRange(15, 1, 10)) + ' ' + FloatToStr(EnsureRange(-0.5, 0, 1)));
  WriteLn(BoolToStr(SameValue(0.1 + 0.2, 0.3), True) + ' ' + BoolToStr(IsZero(1e-15), True) + ' ' +
    BoolToStr(IsNan(1.0), True) + ' ' + BoolToStr(IsInfinite(1.0), True));
  WriteLn(FloatToStr(RoundTo(2.345, -2)) + ' ' + FloatToStr(RoundTo(1234, 2)) + ' ' + FloatToStr(SimpleRoundTo(2.345)) +
    ' ' + FloatToStr(SimpleRoundTo(-2.5, 0)));
  WriteLn(IntToStr(MaxIntValue([3, 9, 2])) + ' ' + IntToStr(MinIntValue([3, 9, 2])) + ' ' + FloatToStr(MaxValue([1.5, 0.5])) +
    ' ' + FloatToStr(Sum([1.5, 2.5])) + ' ' + IntToStr(SumInt([1, 2, 3])) + ' ' + FloatToStr(Mean([1, 2, 3, 4])));
  I := RandomRange(5, 6);
  WriteLn(IntToStr(I) + ' ' + IntToStr(RandomRange(7, 7)));
  // exceptions with a formatted message
  try
    raise EConvertError.CreateFmt('Wert %d passt nicht zu %s', [42, 'Feld']);
  except
    on E: EConvertError do WriteLn(E.ClassName + ': ' + E.Message);
  end;
  try
    StrToBool('vielleicht');
  except
    on E: EConvertError do WriteLn(E.Message);
  end;
  // Copy of whole arrays and of parts
  SetLength(A, 5);
  for I := 0 to 4 do A[I] := I * 10;
  B := Copy(A);
  B[0] := 99;
  WriteLn(IntToStr(Length(B)) + ' ' + IntToStr(A[0]) + ' ' + IntToStr(B[0]));
  B := Copy(A, 1, 3);
  WriteLn(IntToStr(Length(B)) + ' ' + IntToStr(B[0]) + ' ' + IntToStr(B[2]));
  B := Copy(A, 3);
  WriteLn(IntToStr(Length(B)) + ' ' + IntToStr(B[1]));
  B := Copy(A, 4, 10);
  WriteLn(IntToStr(Length(B)));
  // string lists with a strict delimiter keep blanks inside items
  L := TStringList.Create;
  L.Delimiter := ';';
  L.StrictDelimiter := True;
  L.DelimitedText := 'a b; c ;"d;e"';
  WriteLn(IntToStr(L.Count) + ' [' + L[0] + '] [' + L[1] + '] [' + L[2] + '] ' + L.DelimitedText);
  L.StrictDelimiter := False;
  L.DelimitedText := 'a b;c';
  WriteLn(IntToStr(L.Count) + ' ' + L.DelimitedText);
  L.Free;
end.
