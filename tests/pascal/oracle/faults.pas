program Faults;
{$mode delphiunicode}
uses SysUtils, Math;

const
  Beyond = MaxInt + 1;
  Big = 1000 * 1000 * 1000 * 1000;

var
  Zero, Large, D: Double;
  S: Single;
  I: Integer;
  A, B: array of Integer;
  Total: String;

procedure Attempt(const What: String; Step: Integer);
begin
  try
    case Step of
      1: D := 1 / Zero;
      2: D := Zero / Zero;
      3: D := Large * Large;
      4: D := Large * 1e10 / Large; // (an overflow in a sum Free Pascal reports one operation late)
      5: D := Sqrt(Zero - 1);
      6: D := Ln(Zero);
      7: D := Ln(Zero - 1);
      8: D := Power(Zero, -1);
      9: I := Trunc(Large);
      10: S := Large;
      11: I := 1 div Trunc(Zero);
      12: D := ArcSin(Zero + 2);
    end;
    WriteLn(What + ': ok');
  except
    on E: EMathError do WriteLn(What + ': ' + E.ClassName + ' is EMathError');
    on E: EIntError do WriteLn(What + ': ' + E.ClassName + ' is EIntError');
  end;
end;

begin
  Zero := 0;
  Large := 1e300;
  for I := 1 to 12 do
    Attempt('Fall ' + IntToStr(I), I);
  WriteLn(IntToStr(Beyond) + ' ' + IntToStr(Big) + ' ' + IntToStr(High(Integer) - 1 + 1));
  SetLength(A, 5);
  for I := 0 to 4 do A[I] := I * 10;
  B := Copy(A);
  B[0] := 99;
  Total := IntToStr(Length(B)) + ' ' + IntToStr(A[0]) + ' ' + IntToStr(B[0]);
  B := Copy(A, 1, 3);
  Total := Total + ' ' + IntToStr(Length(B)) + ' ' + IntToStr(B[2]);
  WriteLn(Total);
  I := 0;
  I := I + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1
    + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1;
  WriteLn(IntToStr(I));
end.
