-- Tables stand for records; a record assignment is a copy of the fields, as in Pascal.
local function energy(p)
  return (p.vx * p.vx + p.vy * p.vy) * 0.5
end

local n = 1000
local particles = {}
local template = {x = 0.0, y = 0.0, vx = 1.5, vy = -0.75, hits = 0, name = "Teilchen"}
for i = 0, n - 1 do
  local q = {x = template.x, y = template.y, vx = template.vx, vy = template.vy, hits = template.hits,
             name = template.name}
  q.x = i
  q.y = i * 0.5
  particles[i] = q
end
for step = 1, 1000 do
  for i = 0, n - 1 do
    local p = particles[i]
    p.x = p.x + p.vx
    p.y = p.y + p.vy
    if p.x < 0 or p.x > 1000 then
      p.vx = -p.vx
      p.hits = p.hits + 1
    end
    if p.y < 0 or p.y > 1000 then
      p.vy = -p.vy
      p.hits = p.hits + 1
    end
  end
end
local hits, total = 0, 0.0
for i = 0, n - 1 do
  hits = hits + particles[i].hits
  total = total + energy(particles[i])
end
print(hits .. " " .. (string.format("%.2f", total):gsub("%.", ",")) .. " " .. particles[n - 1].name)
