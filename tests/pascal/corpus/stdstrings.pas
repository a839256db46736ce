// String routines
var
  S: String;
  I: Integer;
begin
  S := 'Hallo Welt';
  Delete(S, 1, 6);
  WriteLn(S);
  Insert('schöne ', S, 1);
  WriteLn(S);
  Delete(S, 100, 2);
  Insert('!', S, 100);
  WriteLn(S);
  WriteLn(StringOfChar('-', 5) + '|' + StringOfChar('x', 0) + '|');
  WriteLn(UpperCase('äbc') + ' ' + LowerCase('ÄBC') + ' ' + AnsiUpperCase('äbc') + ' ' + AnsiLowerCase('ÄBC'));
  WriteLn('[' + Trim('  a b  ') + '][' + TrimLeft('  a ') + '][' + TrimRight(' a  ') + ']');
  WriteLn(IntToStr(CompareStr('a', 'B')) + ' ' + IntToStr(Ord(CompareText('a', 'B') < 0)));
  if SameText('Straße', 'STRAßE') then WriteLn('gleich');
  WriteLn(StringReplace('a-b-c', '-', '+', []));
  WriteLn(StringReplace('a-b-c', '-', '+', [rfReplaceAll]));
  WriteLn(StringReplace('Abc abc', 'ABC', 'x', [rfReplaceAll, rfIgnoreCase]));
  WriteLn(QuotedStr('it''s') + ' ' + IntToStr(PosEx('a', 'banana', 3)));
  I := Pos('lt', 'Welt');
  WriteLn(IntToStr(I) + ' ' + Copy('Welt', 2, 2));
end.
