-- Lua strings are immutable: a growing string is built from a table of pieces, as Lua programs do.
local pieces = {}
for i = 1, 1000000 do
  pieces[#pieces + 1] = string.char(string.byte("a") + i % 26)
end
local s = table.concat(pieces)
local count = 0
for i = 1, #s - 9 do
  local part = s:sub(i, i + 9)
  if part:find("xyz", 1, true) then count = count + 1 end
end
print(#s .. " " .. count)
