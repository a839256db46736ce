local x, y = 0.0, 1.0
for i = 1, 10000000 do
  x = x + y / i
  y = y * 0.9999999 + 0.0000001
end
-- German decimal comma, as the script's FormatFloat writes it
print((string.format("%.6f", x):gsub("%.", ",")))
