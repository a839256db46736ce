unit Werkzeuge;

interface

function Quadrat(X: Integer): Integer;
procedure Begruessen(const Name: string);

implementation

uses SysUtils;

{ Das Quadrat einer ganzen Zahl }
function Quadrat(X: Integer): Integer;
begin
  Result := X * X;
end;

procedure Begruessen(const Name: string);
begin
  WriteLn('Hallo, ', Name, '!');
end;

type
  TZaehler = class
  private
    FWert: Integer;
  public
    procedure Erhoehen;
    function Wert: Integer;
  end;

procedure TZaehler.Erhoehen;
begin
  Inc(FWert);
end;

function TZaehler.Wert: Integer;
begin
  Result := FWert;
end;

end.
