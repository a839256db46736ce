// Overloaded routines: the variant is chosen by the arguments' types as Delphi does, script and host
// variants side by side, forward declarations of overloads, procedural values that pick a variant.
type
  TIntFunc = function(A, B: Integer): Integer;
  TStrFunc = function(const A, B: String): String;

function Add(A, B: Integer): Integer; overload;
begin
  Result := A + B;
end;

function Add(const A, B: String): String; overload;
begin
  Result := A + '+' + B;
end;

function Add(A, B, C: Integer): Integer; overload;
begin
  Result := A + B + C;
end;

procedure Show(B: Byte); overload; begin WriteLn('Byte ' + IntToStr(B)); end;
procedure Show(I: Integer); overload; begin WriteLn('Integer ' + IntToStr(I)); end;
procedure Show(I: Int64); overload; begin WriteLn('Int64 ' + IntToStr(I)); end;
procedure Show(D: Double); overload; begin WriteLn('Double ' + FloatToStr(D)); end;
procedure Show(C: Char); overload; begin WriteLn('Char ' + C); end;
procedure Show(const S: String); overload; begin WriteLn('String ' + S); end;
procedure Show(B: Boolean); overload; begin WriteLn('Boolean ' + BoolToStr(B, True)); end;
procedure Show(L: TStringList); overload; begin WriteLn('TStringList ' + IntToStr(L.Count)); end;
procedure Show(const A: array of Integer); overload; begin WriteLn('array ' + IntToStr(Length(A))); end;

// a var parameter takes only a variable of exactly its type
procedure Bump(var I: Integer); overload; begin Inc(I); WriteLn('Bump Integer'); end;
procedure Bump(var S: String); overload; begin S := S + '!'; WriteLn('Bump String'); end;

// a default value makes a shorter call fit
function Greet(const Name: String; const Greeting: String = 'Hallo'): String; overload;
begin
  Result := Greeting + ' ' + Name;
end;

function Greet(Count: Integer): String; overload;
begin
  Result := IntToStr(Count) + ' Grüße';
end;

// overloads of host routines: the host's variants stay callable
function IntToStr(const S: String): String; overload;
begin
  Result := '<' + S + '>';
end;

function Max(const A, B: String): String; overload;
begin
  if A > B then Result := A else Result := B;
end;

// forward declarations of two variants, found by their parameters
procedure Ping(N: Integer); overload; forward;
procedure Ping(const S: String); overload; forward;

procedure Ping(N: Integer);
begin
  WriteLn('Ping ' + IntToStr(N));
  if N > 0 then Ping('weiter');
end;

procedure Ping(const S: String);
begin
  WriteLn('Ping ' + S);
end;

var
  B: Byte;
  W: Word;
  I: Integer;
  C: Cardinal;
  Big: Int64;
  D: Double;
  Ch: Char;
  S: String;
  L: TStringList;
  F: TIntFunc;
  G: TStrFunc;
begin
  // constants go to the smallest type that holds them
  Show(5);
  Show(300);
  Show(5000000000);
  Show(2.5);
  Show('x');
  Show('xy');
  Show(True);
  Show([1, 2, 3]);
  // variables: the exact type, else the closest wider one
  B := 1; W := 2; I := 3; C := 4; Big := 5; D := 0.5; Ch := 'z'; S := 'Text';
  Show(B);
  Show(W);
  Show(I);
  Show(C);
  Show(Big);
  Show(D);
  Show(Ch);
  Show(S);
  L := TStringList.Create;
  L.Add('eins');
  Show(L);
  L.Free;
  Bump(I);
  Bump(S);
  WriteLn(IntToStr(I) + ' ' + S);
  WriteLn(IntToStr(Add(1, 2)) + ' ' + Add('a', 'b') + ' ' + IntToStr(Add(1, 2, 3)));
  WriteLn(Greet('Welt') + ', ' + Greet('Welt', 'Servus') + ', ' + Greet(3));
  WriteLn(IntToStr(42) + IntToStr('Text') + IntToStr(Big));
  WriteLn(IntToStr(Max(3, 7)) + ' ' + FloatToStr(Max(1.5, 2)) + ' ' + Max('Apfel', 'Birne'));
  WriteLn(IntToStr(Max(I, Big)));
  Ping(1);
  F := Add;
  G := @Add;
  WriteLn(IntToStr(F(20, 22)) + ' ' + G('x', 'y'));
  // nested calls resolve inside out
  WriteLn(IntToStr(Add(Add(1, 2), Add(3, Add(4, 5)))) + ' ' + Add(Add('a', 'b'), IntToStr('c')));
end.
