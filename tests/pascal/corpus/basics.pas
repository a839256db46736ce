program Basics;
{ integers, constants, operators and precedence }
const
  Ten = 10;
  Big = $7FFFFFFF;
  Neg = -Ten * 2;
  Mask = $FF shl 8;
var
  i, j: Integer;
  c: Cardinal;
  b: Byte;
  w: Word;
  si: ShortInt;
  big64: Int64;
  ok: Boolean;
begin
  WriteLn(IntToStr(1 + 2 * 3));
  WriteLn(IntToStr((1 + 2) * 3));
  WriteLn(IntToStr(17 div 5) + ' ' + IntToStr(17 mod 5) + ' ' + IntToStr(-17 div 5) + ' ' + IntToStr(-17 mod 5));
  WriteLn(IntToStr(Neg) + ' ' + IntToStr(Mask) + ' ' + IntToStr(Big));
  i := Big;
  Inc(i);
  WriteLn(IntToStr(i));
  j := 3;
  WriteLn(IntToStr(j shl 4) + ' ' + IntToStr(-1 shr 28) + ' ' + IntToStr(j and 1) + ' ' + IntToStr(j or 4) + ' ' + IntToStr(j xor 7));
  WriteLn(IntToStr(not 0));
  b := 250;
  Inc(b, 10);
  WriteLn(IntToStr(b));
  w := 0;
  Dec(w);
  WriteLn(IntToStr(w));
  si := 127;
  Inc(si);
  WriteLn(IntToStr(si));
  c := 0;
  Dec(c);
  WriteLn(IntToStr(c));
  big64 := Int64(Big) * 4;
  WriteLn(IntToStr(big64));
  big64 := 1;
  for i := 1 to 40 do big64 := big64 * 2;
  WriteLn(IntToStr(big64));
  WriteLn(IntToStr(Ord('A')) + ' ' + Chr(66) + ' ' + Chr(Ord('a') + 2));
  WriteLn(IntToStr(Succ(5)) + ' ' + IntToStr(Pred(5)));
  ok := Odd(7) and not Odd(4);
  if ok then WriteLn('odd ok');
  ok := (1 < 2) = True;
  if ok and (Ten > 9) or False then WriteLn('bool ok');
  WriteLn(IntToStr(High(Integer)) + ' ' + IntToStr(Low(Integer)) + ' ' + IntToStr(High(Byte)));
  WriteLn(IntToStr(MaxInt));
  i := -5;
  WriteLn(IntToStr(-i) + ' ' + IntToStr(+i));
  i := 7; j := 2;
  i := i * j - i div j + i mod j;
  WriteLn(IntToStr(i));
end.
