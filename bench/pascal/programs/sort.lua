local list = {}
local seed = 12345
for i = 1, 200000 do
  seed = (seed * 1103515245 + 12345) % 2147483648
  list[#list + 1] = "Zeile " .. seed
end
table.sort(list)
print(list[1] .. " " .. list[#list])
