program Routines;
type
  TIntFunc = function(X: Integer): Integer;
  TNotify = procedure;
var
  counter: Integer;
  f: TIntFunc;
  p: TNotify;
  a, b: Integer;
  s: String;

procedure Swap(var x, y: Integer);
var t: Integer;
begin
  t := x; x := y; y := t;
end;

procedure GetPair(out lo, hi: Integer);
begin
  lo := 1; hi := 99;
end;

function Add(a: Integer; b: Integer = 10; c: Integer = 100): Integer;
begin
  Result := a + b + c;
end;

function Twice(X: Integer): Integer;
begin
  Twice := X * 2;
end;

function Square(X: Integer): Integer;
begin
  Result := X * X;
end;

procedure Tick;
begin
  Inc(counter);
end;

function Apply(g: TIntFunc; v: Integer): Integer;
begin
  Result := g(v);
end;

function IsEven(n: Integer): Boolean; forward;

function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then Result := False else Result := IsEven(n - 1);
end;

function IsEven(n: Integer): Boolean;
begin
  if n = 0 then Result := True else Result := IsOdd(n - 1);
end;

function Ackermann(m, n: Integer): Integer;
begin
  if m = 0 then Result := n + 1
  else if n = 0 then Result := Ackermann(m - 1, 1)
  else Result := Ackermann(m - 1, Ackermann(m, n - 1));
end;

procedure AppendTo(var s: String; const part: String);
begin
  s := s + part;
end;

function Join(const a, b: String): String;
begin
  Result := a + '/' + b;
end;

function CountDown(n: Integer): String;
begin
  if n = 0 then
    Result := 'los'
  else
    Result := IntToStr(n) + ' ' + CountDown(n - 1);
end;

begin
  a := 1; b := 2;
  Swap(a, b);
  WriteLn(IntToStr(a) + IntToStr(b));
  GetPair(a, b);
  WriteLn(IntToStr(a) + ' ' + IntToStr(b));
  WriteLn(IntToStr(Add(1)) + ' ' + IntToStr(Add(1, 2)) + ' ' + IntToStr(Add(1, 2, 3)));
  WriteLn(IntToStr(Twice(21)));
  f := Square;
  WriteLn(IntToStr(f(7)) + ' ' + IntToStr(Apply(Twice, 5)) + ' ' + IntToStr(Apply(@Square, 5)));
  if Assigned(f) then WriteLn('zugewiesen');
  f := nil;
  if not Assigned(f) then WriteLn('nil');
  p := Tick;
  p; p();
  Tick;
  WriteLn(IntToStr(counter));
  if IsEven(10) and IsOdd(7) and not IsEven(3) then WriteLn('gerade/ungerade');
  WriteLn(IntToStr(Ackermann(2, 3)));
  s := 'a';
  AppendTo(s, 'b');
  AppendTo(s, Join('c', 'd'));
  WriteLn(s);
  WriteLn(CountDown(3));
  WriteLn(Join(Join('x', 'y'), Join('z', IntToStr(Add(Twice(1), Square(2), Add(0, 0, 0))))));
end.
