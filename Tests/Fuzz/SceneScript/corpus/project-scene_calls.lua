-- Drives the utility object on a small scene and reports each answer as a custom event.
local u = VornicUtils
local function report(name, value) u:TriggerCustomEvent(name, tostring(value)) end

local body = u:NewJsonObject()
body:SetStringField("name", "crate")
body:SetNumberField("count", 3)
body:SetBoolField("open", true)
local items = u:NewJsonArray()
items:AddNumberValue(1.5)
items:AddStringValue("two")
body:SetJsonArrayField("items", items)
local copy = body:FromString(body:ToString())
report("json-count", copy:GetNumberField("count"))
report("json-open", copy:GetFieldType("open"))
report("json-items", copy:GetJsonArrayField("items"):GetJsonArraySize())
report("json-bad", body:FromString("[1, 2]") == nil)

local v = u:VectorFromString("[1,2.5,-3]")
report("vector", u:VectorToString(v))
report("vector-y", v.Y)
report("vector-table", u:VectorToString({X = 4, Y = 5, Z = 6}))
local t = u:TransformFromString('{"translation":[5],"scale":[2]}')
report("transform", u:TransformToString(t))
report("transform-bad", u:TransformToString(u:TransformFromString("not json")))

local crates = u:FindNodesByAttribute("crate")
report("crates", #crates)
for _, node in ipairs(crates) do
  node:SetNodeAttribute("seen", "yes")
end
report("first-crate", crates[1]:GetNodeName())
report("states", #u:FindSceneStatesByName("Start"))
report("helper", u:GetTestHelper() == nil)
report("same-object", u:FindNodesByAttribute("crate")[1] == crates[1])
report("collab", u:InCollaboration())
report("mode", u:GetActiveMode())
report("device", u:GetDeviceCategory())
report("language", u:GetLanguage())
