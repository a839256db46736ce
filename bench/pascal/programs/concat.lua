-- A growing string is built from a table of pieces, as Lua programs do; the piece itself with "..".
local pieces = {}
for i = 1, 1000000 do
  local part = "n" .. (i % 100) .. "=" .. string.char(65 + i % 26)
  pieces[#pieces + 1] = part
  pieces[#pieces + 1] = ";"
end
local s = table.concat(pieces)
print(#s .. " " .. s:sub(#s - 9, #s))
