{$MODE DELPHI} // a directive: ignored with a hint
uses Classes;
(* comments of
   three kinds *)
CONST Greeting = 'Hallo'; { braces }
Type TNum = INTEGER;
VAR n: TNum;
    Wert: tnum;
    Größe: Integer;

Procedure SAGE(const Text: STRING);
BEGIN
  writeln(text);
END;

function Twice(x: Integer): Integer; begin result := x * 2 end;

begin
  n := 1; WERT := Twice(N);
  Größe := wert + n;
  sage(greeting + ' ' + INTTOSTR(Größe));
  // an empty statement list and nested blocks
  begin begin end end;
  if N = 1 then begin sage('eins') end else sage('nicht eins');
end.

Text after the end is ignored.
