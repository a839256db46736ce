program Overloads;
{$mode delphiunicode}
uses SysUtils, StrUtils, Math;

type
  TIntFn = function(A, B: Integer): Integer;

function IntToStr(const S: String): String; overload;
begin
  Result := '<' + S + '>';
end;

function Add(A, B: Integer): Integer; overload; begin Result := A + B; end;
function Add(const A, B: String): String; overload; begin Result := A + '+' + B; end;
function Add(A, B, C: Integer): Integer; overload; begin Result := A + B + C; end;

procedure Show(X: Integer); overload; begin WriteLn('Integer'); end;
procedure Show(X: Int64); overload; begin WriteLn('Int64'); end;
procedure Show(X: Double); overload; begin WriteLn('Double'); end;
procedure Show(const S: String); overload; begin WriteLn('String'); end;
procedure Show(C: Char); overload; begin WriteLn('Char'); end;
procedure Show(B: Boolean); overload; begin WriteLn('Boolean'); end;

procedure Two(X: Int64); overload; begin WriteLn('Two Int64'); end;
procedure Two(X: Double); overload; begin WriteLn('Two Double'); end;

procedure Bump(var X: Integer); overload; begin WriteLn('Bump Integer'); end;
procedure Bump(var X: Int64); overload; begin WriteLn('Bump Int64'); end;

procedure Ping(N: Integer); overload; forward;
procedure Ping(const S: String); overload; forward;
procedure Ping(N: Integer); begin WriteLn('Ping ' + IntToStr(N)); Ping('weiter'); end;
procedure Ping(const S: String); begin WriteLn('Ping ' + S); end;

var
  b: Byte; w: Word; i: Integer; i64: Int64; card: Cardinal; d: Double; s: Single; c: Char; str: String;
  f: TIntFn;
begin
  b := 1; w := 2; i := 3; i64 := 4; card := 5; d := 1.5; s := 2.5; c := 'x'; str := 'abc';
  Show(b); Show(w); Show(i); Show(i64); Show(card); Show(d); Show(s); Show(c); Show(str); Show(True);
  Two(i); Two(b); Two(d); Two(s);
  Bump(i); Bump(i64);
  WriteLn(IntToStr(Add(i, i)) + ' ' + Add(str, str) + ' ' + IntToStr(Add(1, 2, 3)) + ' ' + IntToStr('x') + IntToStr(i64));
  WriteLn(IntToStr(Add(Add(1, 2), Add(3, Add(4, 5)))) + ' ' + Add(Add('a', 'b'), IntToStr('c')));
  f := Add;
  WriteLn(IntToStr(f(2, 3)));
  Ping(1);
  WriteLn(IntToStr(Max(i, 7)) + ' ' + IntToStr(Min(i64, i)) + ' ' + IntToStr(Round(Max(d, 2.25) * 4)));
  WriteLn(DupeString('ab', 3) + ' ' + ReverseString('abc') + ' ' + UpCase('q') + ' ' + BoolToStr(False, True) + ' ' +
    BoolToStr(True) + ' ' + IfThen(i > 2, 'ja', 'nein'));
  WriteLn(BoolToStr(StartsText('AB', 'abc'), True) + ' ' + BoolToStr(EndsText('X', 'abc'), True) + ' ' +
    BoolToStr(ContainsText('xAbCx', 'bc'), True) + ' ' + BoolToStr(StartsStr('ab', 'abc'), True));
  WriteLn(LeftStr('abcdef', 2) + RightStr('abcdef', 2) + MidStr('abcdef', 2, 3) + ' ' + StringOfChar('-', 3) + ' ' +
    IntToStr(IndexStr('b', ['a', 'b'])) + IntToStr(IndexText('B', ['a', 'b'])) + ' ' + AnsiDequotedStr('"a""b"', '"'));
  WriteLn(IntToStr(Ceil(1.2)) + ' ' + IntToStr(Floor(-1.2)) + ' ' + IntToStr(Round(Power(2, 10))) + ' ' +
    IntToStr(Sign(-3)) + ' ' + BoolToStr(InRange(5, 1, 10), True) + ' ' + IntToStr(EnsureRange(15, 1, 10)));
end.
