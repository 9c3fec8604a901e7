-- Never ends: the instruction budget has to stop it.
local n = 0
while true do
  n = n + 1
end
