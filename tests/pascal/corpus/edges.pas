program Edges;
// less common combinations of the features above
type
  TPoint = record X, Y: Integer; end;
  TShape = (Circle, Square, Triangle);
  TShapes = set of TShape;
  TTagged = record
    Kind: TShape;
    Tags: TShapes;
    Corners: array[1..3] of TPoint;
    Name: String;
  end;
  TCallback = procedure(var n: Integer; const s: String);
const
  Pts: array[0..1] of TPoint = ((X: 1; Y: 2), (X: 3; Y: 4));
  Names: array[TShape] of String = ('Kreis', 'Quadrat', 'Dreieck');
var
  t, u: TTagged;
  list: array of TTagged;
  cb: TCallback;
  n: Integer;
  big: Int64;
  shape: TShape;
  s, trace: String;
  dyn: array of TPoint;

procedure AddLen(var n: Integer; const s: String);
begin
  n := n + Length(s);
end;

function Describe(const t: TTagged): String;
var k: Integer;
begin
  Result := t.Name + ':' + Names[t.Kind];
  for k := 1 to 3 do Result := Result + ' ' + IntToStr(t.Corners[k].X);
  if Square in t.Tags then Result := Result + ' +Quadrat';
end;

function MakeTagged(kind: TShape; const name: String): TTagged;
begin
  Result.Kind := kind;
  Result.Name := name;
  Result.Tags := [kind];
  Result.Corners[2].X := Ord(kind) + 10;
end;

function Sum(const p: array of TPoint): Integer;
var k: Integer;
begin
  Result := 0;
  for k := 0 to High(p) do Result := Result + p[k].X * p[k].Y;
end;

function Nested(level: Integer): String;
var local: Integer = 5;
begin
  try
    try
      if level = 0 then raise Exception.Create('unten');
      Result := Nested(level - 1) + IntToStr(level + local);
    finally
      trace := trace + IntToStr(level);
    end;
  except
    on E: Exception do
    begin
      Result := E.Message;
      if level < 2 then raise;
    end;
  end;
end;

function Loops: String;
var i, j: Integer;
begin
  Result := '';
  for i := 1 to 3 do
  begin
    try
      for j := 1 to 3 do
      begin
        if j = 2 then Continue;
        try
          if (i = 2) and (j = 3) then Break;
          Result := Result + IntToStr(i) + IntToStr(j);
        finally
          Result := Result + '.';
        end;
      end;
      if i = 3 then Exit;
    finally
      Result := Result + '|';
    end;
  end;
  Result := 'nie';
end;

begin
  t.Name := 'eins';
  t.Kind := Triangle;
  t.Tags := [Circle, Square];
  t.Corners[1].X := 7;
  u := t;
  u.Corners[1].X := 8;
  u.Name := 'zwei';
  WriteLn(Describe(t) + ' / ' + Describe(u));
  WriteLn(Describe(MakeTagged(Square, 'drei')));
  with MakeTagged(Circle, 'vier') do WriteLn(Name + IntToStr(Corners[2].X));
  SetLength(list, 2);
  list[1] := t;
  list[1].Corners[3].X := 99;
  with list[1] do Name := Name + '!';
  WriteLn(Describe(list[1]) + ' ' + Describe(t));
  WriteLn(IntToStr(Pts[1].X + Pts[0].Y) + ' ' + IntToStr(Sum(Pts)) + ' ' + IntToStr(Sum([])));
  SetLength(dyn, 2);
  dyn[0].X := 2; dyn[0].Y := 3; dyn[1] := Pts[1];
  WriteLn(IntToStr(Sum(dyn)));
  cb := AddLen;
  n := 1;
  cb(n, 'abc');
  WriteLn(IntToStr(n));
  big := 0;
  for big := 5000000000 to 5000000003 do n := n + 1;
  WriteLn(IntToStr(big) + ' ' + IntToStr(n));
  s := '';
  for shape := High(TShape) downto Low(TShape) do
    case shape of
      Circle: s := s + 'C';
      Square, Triangle: s := s + 'x';
    end;
  WriteLn(s);
  trace := '';
  WriteLn(Nested(3) + ' ' + trace);
  WriteLn(Loops);
  if (t.Tags = [Square, Circle]) and (t.Tags <> []) and ([Circle] <= t.Tags) then WriteLn('Mengen');
end.
