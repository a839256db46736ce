-- A list class with methods that check their index, like the script's TStringList.
local List = {}
List.__index = List

function List.new()
  return setmetatable({items = {}, n = 0}, List)
end

function List:add(s)
  self.items[self.n] = s
  self.n = self.n + 1
end

function List:get(i)
  if i < 0 or i >= self.n then error("Listenindex außerhalb des gültigen Bereichs") end
  return self.items[i]
end

function List:count()
  return self.n
end

function List:exchange(a, b)
  if a < 0 or a >= self.n or b < 0 or b >= self.n then error("Listenindex außerhalb des gültigen Bereichs") end
  local items = self.items
  items[a], items[b] = items[b], items[a]
end

local list = List.new()
for i = 0, 999 do
  list:add("Eintrag " .. i)
end
local n = 0
for i = 1, 1000000 do
  n = n + #list:get(i % 1000)
  if list:count() > 1000 then n = 0 end
end
for i = 1, 300000 do
  list:exchange(i % 1000, (i * 7) % 1000)
end
print(n .. " " .. list:get(0) .. " " .. list:get(999))
