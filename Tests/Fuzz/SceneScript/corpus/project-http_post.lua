-- Posts a JSON body to the endpoint given in the global Endpoint and keeps the request.
local u = VornicUtils
Request = u:NewHttpRequest()
Request:SetEndpoint(Endpoint)
Request:SetVerb("post")
Request:AddHeader("X-Script", "1")
local body = u:NewJsonObject()
body:SetStringField("greeting", "hello")
Request:SetRequestBody(body)
-- Changes made before the request starts are sent.
body:SetNumberField("late", 2)

