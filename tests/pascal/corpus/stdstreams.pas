// Streams, TBits, TParser, collections, components, and exceptions across host calls
var
  F: TFileStream;
  M: TMemoryStream;
  S: TStringStream;
  Buf, Dir: String;
  N: Integer;
  B: TBits;
  P: TParser;
  C: TCollection;
  It: TCollectionItem;
  Comp, Child: TComponent;
  L: TStringList;
begin
  Dir := IncludeTrailingPathDelimiter(TempDir);
  F := TFileStream.Create(Dir + 'daten.bin', fmCreate);
  N := F.Write('Hallo', 5);
  F.WriteString(' Grüße');
  WriteLn(IntToStr(N) + ' ' + IntToStr(F.Size) + ' ' + IntToStr(F.Position));
  F.Free;
  F := TFileStream.Create(Dir + 'daten.bin', fmOpenRead or fmShareDenyWrite);
  F.Position := 1;
  N := F.Read(Buf, 4);
  WriteLn(IntToStr(N) + ' ' + Buf + ' ' + IntToStr(F.Seek(-2, soFromEnd)));
  M := TMemoryStream.Create;
  F.Position := 0;
  WriteLn(IntToStr(M.CopyFrom(F, 0)) + ' ' + IntToStr(M.Size));
  F.Free;
  M.Position := 6;
  WriteLn(M.ReadString);
  M.SaveToFile(Dir + 'kopie.bin');
  M.Clear;
  M.LoadFromFile(Dir + 'kopie.bin');
  WriteLn(IntToStr(M.Size));
  M.Free;
  S := TStringStream.Create('Zeile A'#10'Zeile B');
  L := TStringList.Create;
  L.LoadFromStream(S);
  WriteLn(IntToStr(L.Count) + ' ' + L[1] + ' ' + S.DataString);
  S.Free;
  S := TStringStream.Create('');
  L.SaveToStream(S);
  WriteLn(IntToStr(S.Size));
  S.Free;
  L.Free;

  B := TBits.Create;
  B[0] := True; B[1] := True; B[5] := True;
  WriteLn(IntToStr(B.Size) + ' ' + IntToStr(B.OpenBit) + ' ' + IntToStr(Ord(B[5])) + IntToStr(Ord(B[4])));
  B.Free;

  S := TStringStream.Create('object Form1: TForm'#10'  Left = 12'#10'  Caption = ''Hallo'''#10'end');
  P := TParser.Create(S);
  while P.Token <> toEOF do begin
    case P.Token of
      toSymbol: Buf := 'Symbol ' + P.TokenString;
      toString: Buf := 'Text ' + P.TokenString;
      toInteger: Buf := 'Zahl ' + IntToStr(P.TokenInt);
    else
      Buf := 'Zeichen ' + P.TokenString;
    end;
    WriteLn(Buf + ' @' + IntToStr(P.SourceLine));
    P.NextToken;
  end;
  P.Free;
  S.Free;

  C := TCollection.Create;
  It := C.Add;
  It.DisplayName := 'erstes';
  C.Add.DisplayName := 'zweites';
  It := TCollectionItem.Create(C);
  WriteLn(IntToStr(C.Count) + ' ' + C[1].DisplayName + ' ' + IntToStr(It.Index) + ' ' + IntToStr(It.ID));
  It.Index := 0;
  WriteLn(C[0].DisplayName + ' ' + C[1].DisplayName);
  if It.Collection = C then WriteLn('gehört zu C');
  C.Delete(1);
  WriteLn(IntToStr(C.Count) + ' ' + C.Items[1].DisplayName);
  It.Free;
  WriteLn(IntToStr(C.Count));
  It := C[0];
  C.Free;
  try
    WriteLn(It.DisplayName);
  except
    on E: EAccessViolation do WriteLn('Element mit der Sammlung freigegeben');
  end;

  Comp := TComponent.Create(nil);
  Comp.Name := 'Haupt';
  Child := TComponent.Create(Comp);
  WriteLn(Child.Owner.Name + ' ' + Child.ClassName);
  Child.Free;
  Comp.Free;

  try
    F := TFileStream.Create(Dir + 'fehlt/nicht.da', fmOpenRead);
  except
    on E: EFOpenError do
      if Pos('kann nicht geöffnet werden', ExceptionMessage) > 0 then WriteLn('Öffnen: ' + E.ClassName);
  end;
  try
    L := TStringList.Create;
    L.LoadFromFile(Dir + 'fehlt.txt');
  except
    on E: EStreamError do WriteLn('Laden: ' + E.ClassName);
  end;
  L.Free;
  try
    StrToInt('x');
  except
    WriteLn(ExceptionMessage);
  end;
  try
    RaiseException('eigener Fehler');
  except
    on E: Exception do WriteLn(E.ClassName + ': ' + E.Message);
  end;
end.
