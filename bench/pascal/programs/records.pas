type
  TParticle = record
    X, Y, VX, VY: Double;
    Hits: Integer;
    Name: String;
  end;

function Energy(const P: TParticle): Double;
begin
  Result := (P.VX * P.VX + P.VY * P.VY) * 0.5;
end;

var
  Particles: array of TParticle;
  Template, Q: TParticle;
  I, Step, N, Hits: Integer;
  Total: Double;
begin
  N := 1000;
  SetLength(Particles, N);
  Template.VX := 1.5;
  Template.VY := -0.75;
  Template.Name := 'Teilchen';
  for I := 0 to N - 1 do begin
    Q := Template;
    Q.X := I;
    Q.Y := I * 0.5;
    Particles[I] := Q;
  end;
  for Step := 1 to 1000 do
    for I := 0 to N - 1 do
      with Particles[I] do begin
        X := X + VX;
        Y := Y + VY;
        if (X < 0) or (X > 1000) then begin
          VX := -VX;
          Inc(Hits);
        end;
        if (Y < 0) or (Y > 1000) then begin
          VY := -VY;
          Inc(Hits);
        end;
      end;
  Hits := 0;
  Total := 0;
  for I := 0 to N - 1 do begin
    Hits := Hits + Particles[I].Hits;
    Total := Total + Energy(Particles[I]);
  end;
  Check(IntToStr(Hits) + ' ' + FormatFloat('0.00', Total) + ' ' + Particles[N - 1].Name);
end.
