program Objects;
var
  list, other: TTestList;
  o: TObject;
  i: Integer;
  s: String;

function Build(n: Integer): TTestList;
var k: Integer;
begin
  Result := TTestList.Create;
  for k := 1 to n do Result.Add('Eintrag ' + IntToStr(k));
end;

procedure Describe(obj: TObject);
begin
  if obj = nil then
    WriteLn('nil')
  else if obj is TTestList then
    WriteLn('Liste mit ' + IntToStr(TTestList(obj).Count) + ' Einträgen')
  else
    WriteLn(obj.ClassName);
end;

begin
  list := TTestList.Create;
  try
    list.Add('a');
    list.Add('b');
    list.Items[1] := 'B';
    list[0] := list[0] + '!';
    WriteLn(IntToStr(list.Count) + ' ' + list[0] + list.Items[1]);
    with list do
    begin
      Add('c');
      WriteLn(IntToStr(Count) + ' ' + Items[2]);
    end;
    Describe(list);
    o := TObject.Create;
    Describe(o);
    o.Free;
    Describe(nil);
    other := Build(3);
    Describe(other);
    s := '';
    for i := 0 to other.Count - 1 do s := s + other[i] + ';';
    WriteLn(s);
    o := other;
    if o is TTestList then WriteLn('is TTestList');
    WriteLn(IntToStr((o as TTestList).Count));
    WriteLn(o.ClassName);
    try
      WriteLn(list[10]);
    except
      on E: ERangeError do WriteLn('Wirt meldet: ' + E.Message);
    end;
    if Assigned(list) and not Assigned(nil) then WriteLn('Assigned');
    other.Free;
    other := nil;
    if other = nil then WriteLn('freigegeben');
    other.Free; // Free on nil does nothing
  finally
    list.Free;
  end;
  WriteLn('Ende');
end.
