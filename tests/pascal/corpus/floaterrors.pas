// Floating-point errors raise as in Delphi: EZeroDivide, EInvalidOp and EOverflow, all of them
// EMathError; an integer division by zero stays EDivByZero, an EIntError.
var
  Zero, Big, D: Double;
  S: Single;
  Cur: Currency;
  I: Integer;

procedure Attempt(const What: String; Step: Integer);
begin
  try
    case Step of
      1: D := 1 / Zero;
      2: D := Zero / Zero;
      3: D := Big * Big;
      4: D := Zero - 1.7e308 - 1.7e308;
      5: D := Sqrt(Zero - 1);
      6: D := Ln(Zero);
      7: D := Ln(Zero - 1);
      8: D := Exp(1000);
      9: D := Power(Zero, -1);
      10: D := Power(-8, 1 / 3);
      11: I := Trunc(Big);
      12: I := Round(Zero / 1 + 1e19);
      13: S := Big;
      14: Cur := Big;
      15: I := 1 div Trunc(Zero);
      16: D := ArcSin(2);
      17: D := 5 / 2.5 + 1 / (Zero + 4);
      18: D := Big / I; // a Double divided by an Integer variable that is 0
      19: D := (I + Zero) * 2 + Zero / (I + 4) - I; // mixed Integer and Double operands
      20: D := Zero * 0.5 + 3 * (Zero + 2) - 1 / (Zero + 2) + (Zero + 1) / 4;
    end;
    WriteLn(What + ': ' + FloatToStr(D));
  except
    on E: EMathError do WriteLn(What + ': ' + E.ClassName + ' (EMathError) ' + E.Message);
    on E: EIntError do WriteLn(What + ': ' + E.ClassName + ' (EIntError) ' + E.Message);
  end;
end;

begin
  Zero := 0;
  Big := 1e300;
  Attempt('1 / 0', 1);
  Attempt('0 / 0', 2);
  Attempt('1e300 * 1e300', 3);
  Attempt('-1.7e308 - 1.7e308', 4);
  Attempt('Sqrt(-1)', 5);
  Attempt('Ln(0)', 6);
  Attempt('Ln(-1)', 7);
  Attempt('Exp(1000)', 8);
  Attempt('Power(0, -1)', 9);
  Attempt('Power(-8, 1/3)', 10);
  Attempt('Trunc(1e300)', 11);
  Attempt('Round(1e19)', 12);
  Attempt('Single(1e300)', 13);
  Attempt('Currency(1e300)', 14);
  Attempt('1 div 0', 15);
  Attempt('ArcSin(2)', 16);
  Attempt('5 / 2.5 + 1 / 4', 17);
  I := 0;
  Attempt('1e300 / I', 18);
  I := 3;
  Attempt('(I + 0) * 2 + 0 / (I + 4) - I', 19);
  Attempt('0 * 0.5 + 3 * 2 - 1 / 2 + 1 / 4', 20);
end.
