-- A test-driver run: grabs the crate, moves it while held, lets it go and taps the button; every
-- answer is kept in VornicSteps in order, and VornicStepsDone marks the end of the run.
local t = VornicUtils:GetTestHelper()
VornicSteps = {}
local function step(name, answer) VornicSteps[#VornicSteps + 1] = name .. "=" .. answer end

step("grab", t:Grab("Crate"))
step("again", t:Grab("Crate"))
step("held", t:Held())
local x, y, z = t:Locate("Crate"):match("([^\t]+)\t([^\t]+)\t([^\t]+)")
step("move", t:MoveHeld(tonumber(x) + 1.0, tonumber(y), tonumber(z)))
step("moved", t:Locate("Crate"))
step("letgo", t:LetGo())
step("letgo2", t:LetGo())
step("tap", t:Tap("Button"))
step("tapnothing", t:Tap("Crate"))
step("nonode", t:Tap("Nothing"))
VornicStepsDone = true
