program Exceptions;
var
  log: String;
  i, zero: Integer;
  a: array of Integer;

procedure Fail(const msg: String);
begin
  raise Exception.Create(msg);
end;

function Safe(n: Integer): String;
begin
  try
    if n = 0 then Fail('null');
    Result := IntToStr(100 div n);
  except
    on E: Exception do Result := 'Fehler: ' + E.Message;
  end;
end;

function WithFinally(n: Integer): Integer;
begin
  Result := 0;
  try
    Result := 1;
    if n > 0 then Exit;
    Result := 2;
  finally
    log := log + 'F' + IntToStr(Result);
  end;
end;

procedure Nested;
begin
  try
    try
      Fail('innen');
    finally
      log := log + '[finally]';
    end;
  except
    on E: Exception do log := log + '[' + E.Message + ']';
  end;
end;

procedure Reraise;
begin
  try
    Fail('weiter');
  except
    log := log + '<';
    raise;
  end;
end;

begin
  WriteLn(Safe(4) + ' / ' + Safe(0));
  log := '';
  WriteLn(IntToStr(WithFinally(1)) + IntToStr(WithFinally(0)) + ' ' + log);
  log := '';
  Nested;
  WriteLn(log);
  log := '';
  try
    Reraise;
  except
    on E: Exception do log := log + E.Message + '>';
  end;
  WriteLn(log);
  zero := 0;
  try
    i := 10 div zero;
  except
    on E: EDivByZero do WriteLn('EDivByZero: ' + E.Message);
  end;
  SetLength(a, 2);
  try
    a[5] := 1;
  except
    on E: ERangeError do WriteLn(E.ClassName + ': ' + E.Message);
    on E: Exception do WriteLn('falsch');
  end;
  try
    Fail('allgemein');
  except
    on E: EDivByZero do WriteLn('falsch');
  else
    WriteLn('else-Zweig');
  end;
  try
    Fail('ohne on');
  except
    WriteLn('gefangen');
  end;
  log := '';
  for i := 1 to 3 do
  begin
    try
      if i = 2 then Continue;
      if i = 3 then Break;
      log := log + 'k' + IntToStr(i);
    finally
      log := log + 'f' + IntToStr(i);
    end;
  end;
  WriteLn(log);
  log := '';
  try
    try
      log := log + 'a';
    finally
      log := log + 'b';
    end;
    log := log + 'c';
  finally
    log := log + 'd';
  end;
  WriteLn(log);
  try
    raise EConvertError.Create('eigene Klasse');
  except
    on E: Exception do WriteLn(E.ClassName + ' ' + E.Message);
  end;
  for i := 1 to 3 do
    try
      if i = 2 then raise Exception.Create('zwei');
    except
      on E: Exception do WriteLn('Schleife ' + IntToStr(i) + ' ' + E.Message);
    end;
  WriteLn('Ende');
end.
