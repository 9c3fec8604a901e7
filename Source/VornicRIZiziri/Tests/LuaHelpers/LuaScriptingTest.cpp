// The scripts' view of the scene: the utility object bound as VornicUtils in the scene's Lua state,
// its JSON wrappers, vector and transform texts and HTTP requests, driven by script files that the
// stock Lua compiler accepts too.
#include "UObject/ObjectHold.h"
#include "Rest/VornicWebSocket.h"
#include "../GUI/UIManagerProbe.h"
#include "../Play/PlayTestWorld.h"
#include "LuaScriptFiles.h"
#include "ScopedSetting.h"
#include "Tests/LogLines.h"

#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Data/VornicData.h"
#include "EventsSystems/EventsVariable.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesController.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/VornicHUD.h"
#include "EventsSystems/VornicEventManager.h"
#include "Engine/Engine.h"
#include "EngineGlobals.h"
#include "EventsSystems/Expressions/VornicSceneLuaEnvironment.h"
#include "LuaHelpers/VornicLuaBinding.h"
#include "LuaHelpers/VornicLuaDashboard.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "CappedDownload.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "LuaHelpers/VornicLuaJsonObject.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicEnviromentManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Rest/VornicRestAPI.h"
#include "Modules/ModuleManager.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicSceneAllowance.h"
#include "System/VornicGameInstanceLinks.h"
#include "TestServers.h"
#include "WireListener.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"
#include "UnLua.h"
#include "lua.hpp"

#include <cstdio>
#include <string>

using namespace VornicPlayTests;
using namespace VornicLuaTests;
using VornicTests::PumpUntil;

namespace
{
	// A standalone scene with its event manager, the utility object bound as VornicUtils in the
	// scene's Lua state, and a record of the custom events that scripts raise.
	class LuaScripting : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FModuleManager::Get().LoadModule(TEXT("UnLua"));
			Events = State->EventManagerActor;
			ASSERT_NE(Events, nullptr);
			// Scripts run in the scene's own Lua state.
			L = Events->GetLuaState();
			ASSERT_NE(L, nullptr);
			Utils = NewObject<UVornicLuaManager>(Events, TEXT("LuaManager"));
			Utils->EventManager = Events;
			Utils->GameState = State;
			Events->LuaManager = Utils;
			ASSERT_TRUE(VornicLua::SetGlobalObject(L, "VornicUtils", Utils));
			Events->OnScriptError.AddLambda([this](const FString& Error) { Errors.Add(Error); });
			UVornicLuaExecutionManager::Get(Events)->OnExecutionFinished.AddLambda(
				[this](const FVornicFinishedExecution& F) { Finished.Add(F); });
		}

		void TearDown() override { FModuleManager::Get().UnloadModule(TEXT("UnLua")); }

		// Records every raise of the named custom events.
		void Listen(std::initializer_list<const TCHAR*> Names)
		{
			for (const TCHAR* Name : Names)
			{
				const FString Key = Name;
				Events->GetOrCreateDynamicCustomEvent(Key).AddLambda([this, Key](const FString& Value) { Raised.Add(Key, Value); });
			}
		}

		bool Run(const FString& Script)
		{
			const int32 Before = Errors.Num();
			Events->RunLuaScript(Script);
			return Errors.Num() == Before;
		}

		AVornicTransformNode* SpawnNode(const FString& Name)
		{
			AVornicTransformNode* Node = World.GetWorld()->SpawnActor<AVornicTransformNode>();
			Node->SetNodeName(Name);
			return Node;
		}

		FPlayWorld World;
		AVornicViewerGameState* State = World.GameState;
		AVornicEventManager* Events = nullptr;
		UVornicLuaManager* Utils = nullptr;
		lua_State* L = nullptr;
		TArray<FString> Errors;
		TMap<FString, FString> Raised;
		TArray<FVornicFinishedExecution> Finished;
	};
}

TEST_F(LuaScripting, ScriptReachesTheSceneThroughTheUtilityObject)
{
	ASSERT_TRUE(StockLuaAccepts("scene_calls.lua"));
	AVornicTransformNode* First = SpawnNode(TEXT("Crate A"));
	First->SetNodeAttribute(TEXT("crate"), TEXT("1"));
	AVornicTransformNode* Second = SpawnNode(TEXT("Crate B"));
	Second->SetNodeAttribute(TEXT("crate"), TEXT("2"));
	SpawnNode(TEXT("Table"));
	AVornicTransformNode* Dying = SpawnNode(TEXT("Crate C"));
	Dying->SetNodeAttribute(TEXT("crate"), TEXT("3"));
	Dying->Destroy();

	UVornicPackage* Package = State->GetVornicData()->AddPackage(0);
	ASSERT_NE(Package, nullptr);
	for (const TCHAR* Name : {TEXT("start"), TEXT("START")})
	{
		AVornicSceneState* Scene = World.GetWorld()->SpawnActor<AVornicSceneState>();
		Scene->SequenceName = Name;
		Package->SceneStates.Add(Scene);
	}

	Listen({TEXT("json-count"), TEXT("json-open"), TEXT("json-items"), TEXT("json-bad"), TEXT("vector"), TEXT("vector-y"),
		TEXT("vector-table"), TEXT("transform"), TEXT("transform-bad"), TEXT("crates"), TEXT("first-crate"), TEXT("states"),
		TEXT("helper"), TEXT("same-object"), TEXT("collab"), TEXT("mode"), TEXT("device"), TEXT("language")});
	ASSERT_TRUE(Run(ReadScript("scene_calls.lua"))) << (Errors.Num() ? TCHAR_TO_UTF8(*Errors.Last()) : "");

	const TPair<const TCHAR*, const TCHAR*> Expected[] = {
		{TEXT("json-count"), TEXT("3.0")},
		{TEXT("json-open"), TEXT("Number")},
		{TEXT("json-items"), TEXT("2")},
		{TEXT("json-bad"), TEXT("true")},
		{TEXT("vector"), TEXT("[1,2.5,-3]")},
		{TEXT("vector-y"), TEXT("2.5")},
		{TEXT("vector-table"), TEXT("[4,5,6]")},
		{TEXT("transform"), TEXT("{\"translation\":[5,5,5],\"rotation\":[0,0,0,1],\"scale\":[2,2,2]}")},
		{TEXT("transform-bad"), TEXT("{\"translation\":[0,0,0],\"rotation\":[0,0,0,1],\"scale\":[1,1,1]}")},
		{TEXT("crates"), TEXT("2")},
		{TEXT("first-crate"), TEXT("Crate A")},
		{TEXT("states"), TEXT("2")},
		{TEXT("helper"), TEXT("true")},
		{TEXT("same-object"), TEXT("true")},
	};
	for (const auto& [Name, Value] : Expected)
	{
		EXPECT_EQ(Raised.FindRef(Name), Value) << TCHAR_TO_UTF8(Name);
	}
	// The run's facts are the event manager's.
	EXPECT_EQ(Raised.FindRef(TEXT("collab")), TEXT("false"));
	EXPECT_FALSE(Events->GetActiveMode().IsEmpty());
	EXPECT_EQ(Raised.FindRef(TEXT("mode")), Events->GetActiveMode());
	EXPECT_EQ(Raised.FindRef(TEXT("device")), Events->GetDeviceCategory());
	EXPECT_EQ(Raised.FindRef(TEXT("language")), Events->GetLanguage());
	EXPECT_EQ(First->GetNodeAttribute(TEXT("seen")), TEXT("yes"));
	EXPECT_EQ(Second->GetNodeAttribute(TEXT("seen")), TEXT("yes"));
	// Objects handed out to the script stay with the scene.
	EXPECT_GE(Events->LuaObjects.Num(), 2);

	// A scene state spelled exactly as asked wins over the others; a reference that is no scene
	// node's, or names a package there is not, loads nothing.
	AVornicSceneState* Exact = World.GetWorld()->SpawnActor<AVornicSceneState>();
	Exact->SequenceName = TEXT("Start");
	Package->SceneStates.Add(Exact);
	EXPECT_EQ(Utils->FindSceneStatesByName(TEXT("Start")), TArray<AVornicSceneState*>({Exact}));
	EXPECT_EQ(Utils->FindSceneStatesByName(TEXT("sTART")).Num(), 3);
	First->SetEntityGuid(FVornicGUID(0, FGuid::NewGuid()));
	Package->AddEntity(FVornicEntityRef(First));
	const FVornicGUID Key = First->GetEntityGuid();
	const auto Reference = [&Key](const TCHAR* Type, int32 PackageID) {
		return FString::Printf(TEXT("{\"type\":\"%s\",\"package_id\":%d,\"guid\":\"%s\"}"), Type, PackageID, *Key.Guid.ToString());
	};
	EXPECT_EQ(Utils->LoadNode(Reference(TEXT("SceneNode"), Key.PackageID)), First);
	EXPECT_EQ(Utils->LoadNode(Reference(TEXT("my scenenode kind"), Key.PackageID)), First);
	EXPECT_EQ(Utils->LoadNode(Reference(TEXT("Scene"), Key.PackageID)), nullptr);
	EXPECT_EQ(Utils->LoadNode(Reference(TEXT("SceneNode"), -1)), nullptr);
}

TEST_F(LuaScripting, ScriptThatNeverEndsIsStoppedAndTheSceneGoesOn)
{
	ASSERT_TRUE(StockLuaAccepts("forever.lua"));
	Listen({TEXT("after")});
	EXPECT_FALSE(Run(ReadScript("forever.lua")));
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_TRUE(Errors[0].Contains(TEXT("instruction budget"))) << TCHAR_TO_UTF8(*Errors[0]);

	World.TickFor(0.5f);
	EXPECT_TRUE(Run(TEXT("VornicUtils:TriggerCustomEvent('after', 'still here')")));
	EXPECT_EQ(Raised.FindRef(TEXT("after")), TEXT("still here"));
}

TEST_F(LuaScripting, ScriptsSetNumbersToVariablesWithoutLosingPrecision)
{
	UEventsVariable* Reading = NewObject<UEventsVariable>(Events);
	Reading->Name = TEXT("Reading");
	Reading->VariableType = EVariableType::NUMBER;
	Reading->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Events->AddVariable(Reading);
	EXPECT_TRUE(Run(TEXT("VornicUtils:GetVariableByName('Reading'):SetNumberValue(0.1)")));
	EXPECT_EQ(Reading->GetNumberValue(), 0.1);
	EXPECT_TRUE(Run(TEXT("VornicUtils:GetVariableByName('Reading'):SetNumberValue(16777217)")));
	EXPECT_EQ(Reading->GetNumberValue(), 16777217.0);
}

// Scripts that try to outrun the budget: each is stopped having done at most twice its budget (its
// own counter of loop rounds, times the fewest instructions a round takes, says how much it did),
// and the scene's next script runs as usual.
TEST_F(LuaScripting, HostileScriptsAreStoppedWithinTwiceTheirBudget)
{
	constexpr int64 Budget = 2 * 1000 * 1000;
	const int64 Saved = UnLua::GetInstructionBudget();
	UnLua::SetInstructionBudget(Budget);
	UEventsVariable* Count = NewObject<UEventsVariable>(Events);
	Count->Name = TEXT("Count");
	Count->VariableType = EVariableType::INTEGER;
	Count->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Events->AddVariable(Count);
	Listen({TEXT("after")});

	struct FHostile
	{
		const TCHAR* Name;
		const TCHAR* Script;
		const TCHAR* Stop;
		// Instructions one round of the script's counter takes at least (0: no counter).
		int64 RoundCost;
	};
	const FHostile Cases[] = {
		{TEXT("plain loop"), TEXT("n = 0 while true do n = n + 1 end"), TEXT("instruction budget"), 2},
		{TEXT("loop inside pcall"), TEXT("n = 0 while true do pcall(function() while true do n = n + 1 end end) end"), TEXT("instruction budget"), 2},
		{TEXT("xpcall whose handler loops"), TEXT("n = 0 xpcall(function() while true do end end, function(e) while true do n = n + 1 end end)"),
			TEXT("instruction budget"), 2},
		{TEXT("error loop in xpcall"), TEXT("n = 0 while true do xpcall(error, function(e) n = n + 1 return e end) end"), TEXT("instruction budget"), 4},
		{TEXT("finalizer that loops"), TEXT("setmetatable({}, {__gc = function() while true do end end}) collectgarbage()"), TEXT("finalizers"), 0},
		{TEXT("finalizer put in place later"), TEXT("local mt = {__gc = true} setmetatable({}, mt) mt.__gc = function() while true do end end"),
			TEXT("finalizers"), 0},
		{TEXT("collector stopped"), TEXT("collectgarbage('stop')"), TEXT("not available"), 0},
		{TEXT("nested engine call"), TEXT("local v = VornicUtils:GetVariableByName('Count') v:ChangeVariableValue('1 + 1') n = 0 while true do n = n + 1 end"),
			TEXT("instruction budget"), 2},
		{TEXT("nested call after the stop"), TEXT("local v = VornicUtils:GetVariableByName('Count') n = 0 while true do pcall(function() while true do end end) v:ChangeVariableValue('n') n = n + 1 end"),
			TEXT("instruction budget"), 4},
		{TEXT("backtracking pattern"), TEXT("r = string.find(('a'):rep(40), ('a*'):rep(12) .. 'b')"), TEXT("instruction budget"), 0},
		{TEXT("backtracking gsub"), TEXT("r = (('a'):rep(40)):gsub(('a-'):rep(12) .. 'b', '')"), TEXT("instruction budget"), 0},
		{TEXT("coroutine after coroutine"), TEXT("n = 0 while true do coroutine.wrap(function() for i = 1, 900 do end end)() n = n + 1 end"),
			TEXT("instruction budget"), 900},
	};
	for (const FHostile& Case : Cases)
	{
		Errors.Reset();
		Raised.Reset();
		EXPECT_FALSE(Run(Case.Script)) << TCHAR_TO_UTF8(Case.Name);
		ASSERT_EQ(Errors.Num(), 1) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_TRUE(Errors[0].Contains(Case.Stop)) << TCHAR_TO_UTF8(Case.Name) << ": " << TCHAR_TO_UTF8(*Errors[0]);
		EXPECT_LE(UnLua::GetLastRunWork(), 2 * Budget) << TCHAR_TO_UTF8(Case.Name);
		if (Case.RoundCost > 0)
		{
			lua_getglobal(L, "n");
			const int64 Rounds = lua_tointeger(L, -1);
			lua_pop(L, 1);
			EXPECT_LE(Rounds * Case.RoundCost, 2 * Budget) << TCHAR_TO_UTF8(Case.Name);
		}
		EXPECT_TRUE(Run(TEXT("VornicUtils:TriggerCustomEvent('after', 'still here')"))) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Raised.FindRef(TEXT("after")), TEXT("still here")) << TCHAR_TO_UTF8(Case.Name);
	}
	// The variable written from inside the stopped script kept its last good value.
	EXPECT_EQ(Count->ValueToString(), TEXT("2"));
	UnLua::SetInstructionBudget(Saved);
}

TEST_F(LuaScripting, BadCallsGiveEmptyAnswersWithoutScriptErrors)
{
	Listen({TEXT("r")});
	const TPair<const TCHAR*, const TCHAR*> Cases[] = {
		// Wrong kinds and missing arguments take the parameter's default.
		{TEXT("VornicUtils:TriggerCustomEvent('r', VornicUtils:VectorToString('not a vector'))"), TEXT("[0,0,0]")},
		{TEXT("VornicUtils:TriggerCustomEvent('r', tostring(VornicUtils:LoadNode()))"), TEXT("nil")},
		{TEXT("VornicUtils:TriggerCustomEvent('r', tostring(VornicUtils:LoadNode('{\"type\":1')))"), TEXT("nil")},
		{TEXT("VornicUtils:TriggerCustomEvent('r', tostring(#VornicUtils:FindNodesByName('')))"), TEXT("0")},
		{TEXT("VornicUtils:TriggerCustomEvent('r', tostring(VornicUtils.NoSuchFunction))"), TEXT("nil")},
		// A function taken from the object and called on something else does nothing.
		{TEXT("local f = VornicUtils.NewJsonObject; VornicUtils:TriggerCustomEvent('r', tostring(f({})))"), TEXT("nil")},
		{TEXT("VornicUtils:TriggerCustomEvent('r', tostring(VornicUtils:QuatFromString('[0,0,0,2]').W))"), TEXT("2.0")},
		{TEXT("VornicUtils:TriggerCustomEvent('r', tostring(VornicUtils:NewJsonArray():GetObjectValue(4)))"), TEXT("nil")},
		// Tables nested in themselves end at the depth limit.
		{TEXT("local t = {}; t.X = t; VornicUtils:TriggerCustomEvent('r', VornicUtils:VectorToString(t))"), TEXT("[0,0,0]")},
	};
	for (const auto& [Script, Answer] : Cases)
	{
		Raised.Reset();
		EXPECT_TRUE(Run(Script)) << TCHAR_TO_UTF8(Script) << ": " << (Errors.Num() ? TCHAR_TO_UTF8(*Errors.Last()) : "");
		EXPECT_EQ(Raised.FindRef(TEXT("r")), Answer) << TCHAR_TO_UTF8(Script);
	}
	// The scripts cannot reach the binding's metatable.
	EXPECT_TRUE(Run(TEXT("VornicUtils:TriggerCustomEvent('r', tostring(getmetatable(VornicUtils)))")));
	EXPECT_EQ(Raised.FindRef(TEXT("r")), TEXT("false"));
}

TEST_F(LuaScripting, DeadObjectsAnswerNil)
{
	UVornicLuaJsonObject* Json = Utils->NewJsonObject();
	VornicLua::SetGlobalObject(L, "Held", Json);
	Json->MarkAsGarbage();
	Listen({TEXT("r")});
	EXPECT_TRUE(Run(TEXT("VornicUtils:TriggerCustomEvent('r', tostring(Held:GetJsonObjectNames()))")));
	EXPECT_EQ(Raised.FindRef(TEXT("r")), TEXT("nil"));
}

TEST_F(LuaScripting, TheSceneKeepsOnlyTheScriptObjectsThatAreStillAlive)
{
	// One nothing refers to goes at the next collection; one a script refers to stays.
	Utils->NewJsonObject();
	UVornicLuaJsonObject* Kept = Utils->NewJsonObject();
	VornicLua::SetGlobalObject(L, "Kept", Kept);
	ASSERT_EQ(Events->LuaObjects.Num(), 2);
	CollectGarbage();
	// The next object handed out finds the dead one's entry gone, not left to dangle.
	UVornicLuaJsonArray* Next = Utils->NewJsonArray();
	ASSERT_EQ(Events->LuaObjects.Num(), 2);
	EXPECT_EQ(Events->LuaObjects[0].Get(), Kept);
	EXPECT_EQ(Events->LuaObjects[1].Get(), Next);
}

TEST_F(LuaScripting, WhatAScriptParsesEndsWithTheScene)
{
	// A class-level parse has no object of its own: what it makes lives while the script refers to
	// it (never for ever in the transient package, which nothing frees), and goes once it does not.
	ASSERT_TRUE(Run(TEXT("Parsed = VornicUtils:NewJsonObject():FromString('{\"a\": 1}')\n"
						 "List = VornicUtils:NewJsonArray():FromString('[1, 2]')")))
		<< (Errors.Num() ? TCHAR_TO_UTF8(*Errors.Last()) : "");
	TArray<TWeakObjectPtr<UObject>> Made;
	for (const char* Name : {"Parsed", "List"})
	{
		lua_getglobal(L, Name);
		UObject* Object = VornicLua::ToObject(L, -1);
		lua_pop(L, 1);
		ASSERT_NE(Object, nullptr) << Name;
		EXPECT_TRUE(IsHeldObject(Object)) << Name;
		Made.Add(Object);
		lua_pushnil(L);
		lua_setglobal(L, Name);
	}
	lua_gc(L, LUA_GCCOLLECT, 0);
	CollectGarbage();
	for (const TWeakObjectPtr<UObject>& Each : Made)
	{
		EXPECT_FALSE(Each.IsValid());
	}
}

TEST_F(LuaScripting, ScriptsAskTheUserControllerWhoItIsAndSetItsTouchScreen)
{
	AVornicController* Me = World.LocalController;
	ASSERT_NE(Me, nullptr);
	AVornicPlayerState* PlayerState = Me->GetPlayerState<AVornicPlayerState>();
	ASSERT_NE(PlayerState, nullptr);
	PlayerState->SetPlayerName(TEXT("Ada"));
	PlayerState->PublicID = 42;
	PlayerState->bIsHost = true;
	ASSERT_TRUE(VornicLua::SetGlobalObject(L, "Me", Me));
	Listen({TEXT("r")});
	EXPECT_TRUE(Run(TEXT("Me:SetIsTouchscreen(true)\n"
						 "VornicUtils:TriggerCustomEvent('r', Me:GetUserName() .. ' ' .. tostring(Me:GetUserId()) .. ' '"
						 " .. tostring(Me:IsHostUser()) .. ' ' .. tostring(Me:GetIsTouchscreen()))")))
		<< (Errors.Num() ? TCHAR_TO_UTF8(*Errors.Last()) : "");
	EXPECT_EQ(Raised.FindRef(TEXT("r")), TEXT("Ada 42 true true"));
	EXPECT_TRUE(Me->GetIsTouchscreen());
}

TEST_F(LuaScripting, RunLuaScriptStaysInsideTheResourceFolder)
{
	// Without a running package there is no resource folder: nothing runs, nothing is reported.
	Listen({TEXT("ran")});
	const FString Outside = FString(ScriptDir.c_str()) + TEXT("scene_calls.lua");
	for (const FString& Path : {Outside, FString(TEXT("../../etc/passwd")), FString(TEXT("missing.lua"))})
	{
		Utils->RunLuaScript(Path);
	}
	EXPECT_TRUE(Errors.IsEmpty());
	EXPECT_TRUE(Raised.IsEmpty());

	// With a running package, a plain relative name runs; an absolute path or a ".." step is refused
	// even when it ends inside the resource folder.
	const VornicTests::FScratchFolder Folder("vornic-run-lua");
	ASSERT_TRUE(Folder.IsValid());
	FVornicVRPackageManager::Get().MainDocumentPath = UTF8_TO_TCHAR(Folder.Path("scene.vrsim").c_str());
	const FString Resources = UTF8_TO_TCHAR(Folder.Path("scene").c_str());
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("VornicUtils:TriggerCustomEvent('ran', (ran_count or 0) + 1) ran_count = (ran_count or 0) + 1"),
		*(Resources / TEXT("sub/run.lua"))));
	for (const FString& Refused : {Resources / TEXT("sub/run.lua"), FString(TEXT("sub/../sub/run.lua")), FString(TEXT("../scene/sub/run.lua"))})
	{
		Utils->RunLuaScript(Refused);
		EXPECT_TRUE(Raised.IsEmpty()) << TCHAR_TO_UTF8(*Refused);
	}
	Utils->RunLuaScript(TEXT("sub/run.lua"));
	FVornicVRPackageManager::Get().MainDocumentPath.Empty();
	EXPECT_EQ(Raised.FindRef(TEXT("ran")), TEXT("1"));
	EXPECT_TRUE(Errors.IsEmpty());
}

// A scene's script file past its cap is not read at all; one within it runs.
TEST_F(LuaScripting, AScriptFilePastItsCapIsNotRead)
{
	Listen({TEXT("ran")});
	const VornicTests::FScratchFolder Folder("vornic-lua-cap");
	ASSERT_TRUE(Folder.IsValid());
	FVornicVRPackageManager::Get().MainDocumentPath = UTF8_TO_TCHAR(Folder.Path("scene.vrsim").c_str());
	const FString Resources = UTF8_TO_TCHAR(Folder.Path("scene").c_str());
	const FString Script = TEXT("VornicUtils:TriggerCustomEvent('ran', 'yes')");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(Script, *(Resources / TEXT("run.lua"))));
	{
		const VornicTest::ScopedSetting Cap(TEXT("VornicScripts"), TEXT("MaxScriptBytes"), FString::FromInt(Script.Len() - 1));
		Utils->RunLuaScript(TEXT("run.lua"));
		EXPECT_TRUE(Raised.IsEmpty());
	}
	Utils->RunLuaScript(TEXT("run.lua"));
	FVornicVRPackageManager::Get().MainDocumentPath.Empty();
	EXPECT_EQ(Raised.FindRef(TEXT("ran")), TEXT("yes"));
	EXPECT_TRUE(Errors.IsEmpty());
}

TEST_F(LuaScripting, HttpPostSendsTheSharedJsonBodyAndKeepsTheAnswer)
{
	ASSERT_TRUE(StockLuaAccepts("http_post.lua"));
	VornicTest::FHttpTestServer Server;
	lua_pushstring(L, Server.Url("/echo").c_str());
	lua_setglobal(L, "Endpoint");
	ASSERT_TRUE(Run(ReadScript("http_post.lua")));

	lua_getglobal(L, "Request");
	UVornicLuaHttpRequest* Request = Cast<UVornicLuaHttpRequest>(VornicLua::ToObject(L, -1));
	lua_pop(L, 1);
	ASSERT_NE(Request, nullptr);
	Request->ProcessRequest(3);
	ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; }));
	ASSERT_EQ(Finished.Num(), 1);
	EXPECT_TRUE(Finished[0].bSuccess);

	const VornicTest::FRecordedHttpRequest Sent = Server.LastRequest("/echo");
	EXPECT_EQ(Sent.Method, "POST");
	EXPECT_EQ(Sent.Header("Content-Type"), "application/json");
	EXPECT_EQ(Sent.Header("X-Script"), "1");
	EXPECT_TRUE(Request->IsSuccessful());
	EXPECT_EQ(Request->GetResponseCode(), 200);
	UVornicLuaJsonObject* Answer = Request->GetResponse();
	ASSERT_NE(Answer, nullptr);
	EXPECT_EQ(Answer->GetStringField(TEXT("greeting")), TEXT("hello"));
	EXPECT_EQ(Answer->GetNumberField(TEXT("late")), 2.f);
	// Parsed once per outcome, and the script's while it refers to it (under the request's outer, so
	// that it outlives the request while referred to, and ends with the scene).
	EXPECT_EQ(Request->GetResponse(), Answer);
	EXPECT_EQ(Answer->GetOuter(), Request->GetOuter());
	EXPECT_TRUE(IsHeldObject(Answer));
}

TEST_F(LuaScripting, HttpOutcomesByStatusVerbAndAddress)
{
	VornicTest::FHttpTestServer Server;
	struct FCase
	{
		const char* Name;
		FString Url;
		const TCHAR* Verb;
		bool bBody;
		bool bSuccess;
		int32 Code;
		const char* SentMethod;
		const TCHAR* ScriptType = nullptr;
		bool bEmptyWrapper = false;
	};
	const FCase Cases[] = {
		{"206 is a success", UTF8_TO_TCHAR(Server.Url("/status/206").c_str()), TEXT("GET"), false, true, 206, "GET"},
		{"207 is a failure", UTF8_TO_TCHAR(Server.Url("/status/207").c_str()), TEXT("GET"), false, false, 207, "GET"},
		{"404 is a failure", UTF8_TO_TCHAR(Server.Url("/status/404").c_str()), TEXT("Delete"), false, false, 404, "DELETE"},
		{"a GET carries no body", UTF8_TO_TCHAR(Server.Url("/echo").c_str()), TEXT("get"), true, true, 200, "GET"},
		{"an unknown verb is a GET", UTF8_TO_TCHAR(Server.Url("/echo").c_str()), TEXT("FETCH"), true, true, 200, "GET"},
		{"REQUEST is sent as it is", UTF8_TO_TCHAR(Server.Url("/echo").c_str()), TEXT("Request"), true, true, 200, "REQUEST"},
		{"a script's type replaces the automatic one", UTF8_TO_TCHAR(Server.Url("/echo").c_str()), TEXT("post"), true, true, 200, "POST",
			TEXT("text/plain")},
		{"a wrapper without an object: the type, no body", UTF8_TO_TCHAR(Server.Url("/echo").c_str()), TEXT("post"), true, true, 200, "POST",
			nullptr, true},
		{"a file address is refused", TEXT("file:///etc/passwd"), TEXT("GET"), false, false, -1, nullptr},
		{"a closed port does not connect", TEXT("http://127.0.0.1:1/none"), TEXT("GET"), false, false, -1, nullptr},
	};
	for (const FCase& Case : Cases)
	{
		const TObjectHold<UVornicLuaHttpRequest> Request(Utils->NewHttpRequest());
		Request->SetEndpoint(Case.Url);
		Request->SetVerb(Case.Verb);
		// The record keeps the verb of the list, upper-cased ("GET" for any other word).
		EXPECT_TRUE(Request->RequestData.Verb.Equals(Case.SentMethod ? UTF8_TO_TCHAR(Case.SentMethod) : TEXT("GET"), ESearchCase::CaseSensitive)) << Case.Name;
		if (Case.bBody)
		{
			UVornicLuaJsonObject* Body = Utils->NewJsonObject();
			Body->SetStringField(TEXT("k"), TEXT("v"));
			Request->SetRequestBody(Case.bEmptyWrapper ? Body->GetObjectField(TEXT("missing")) : Body);
		}
		if (Case.ScriptType)
		{
			Request->AddHeader(TEXT("Content-Type"), Case.ScriptType);
		}
		Finished.Reset();
		const size_t Before = Server.Requests().size();
		Request->ProcessRequest(7);
		ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; })) << Case.Name;
		World.Tick();
		EXPECT_EQ(Finished.Num(), 1) << Case.Name;
		EXPECT_EQ(Finished[0].bSuccess, Case.bSuccess) << Case.Name;
		EXPECT_EQ(Request->IsSuccessful(), Case.bSuccess) << Case.Name;
		EXPECT_EQ(Request->GetResponseCode(), Case.Code) << Case.Name;
		if (!Case.bSuccess)
		{
			EXPECT_TRUE(Request->GetResponseContentAsString().IsEmpty()) << Case.Name;
			EXPECT_EQ(Request->GetResponse(), nullptr) << Case.Name;
		}
		const std::vector<VornicTest::FRecordedHttpRequest> Seen = Server.Requests();
		if (Case.SentMethod == nullptr)
		{
			EXPECT_EQ(Seen.size(), Before) << Case.Name;
			// Not connected (a refused start counts as such): one line naming the reason.
			const FString Shown = VornicUITests::LatestScreenMessage(World.GetGameInstance()->GetUIManager());
			EXPECT_TRUE(Shown.StartsWith(TEXT("Http Failure Reason: "))) << Case.Name << " " << TCHAR_TO_UTF8(*Shown);
			continue;
		}
		ASSERT_EQ(Seen.size(), Before + 1) << Case.Name;
		EXPECT_EQ(Seen.back().Method, Case.SentMethod) << Case.Name;
		const bool bTyped = Case.bBody && Case.SentMethod != std::string("GET");
		EXPECT_EQ(!Seen.back().Body.empty(), bTyped && !Case.bEmptyWrapper) << Case.Name;
		const std::string Type = Case.ScriptType ? TCHAR_TO_UTF8(Case.ScriptType) : bTyped ? "application/json" : "";
		EXPECT_EQ(Seen.back().Header("Content-Type"), Type) << Case.Name;
	}
}

TEST_F(LuaScripting, HttpFailureContinuesTheWaitingContextWithTheRequest)
{
	VornicTest::FHttpTestServer Server;
	const TObjectHold<UVornicLuaHttpRequest> Request(Utils->NewHttpRequest());
	Request->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/status/500").c_str()));
	Request->ProcessRequest(12);
	ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; }));
	EXPECT_EQ(Finished[0].ContextID, 12);
	EXPECT_FALSE(Finished[0].bSuccess);
	ASSERT_EQ(Finished[0].Outputs.Num(), 3);
	EXPECT_EQ(static_cast<const FGenericUObjectPointerData&>(*Finished[0].Outputs[1]).Object.Get(), Request.Get());
	EXPECT_FALSE(static_cast<const FBooleanData&>(*Finished[0].Outputs[2]).Value);
	EXPECT_EQ(Request->GetResponseCode(), 500);
}

// A script's answer is kept within its cap (a setting): a longer one fails the request, and the
// script's scene is told why, once, on screen and to its error listeners; one within the cap is kept
// whole, as bytes and as text (a large one's text made off the game thread).
TEST_F(LuaScripting, AScriptsAnswerPastItsCapFailsWithTheReason)
{
	VornicTest::FHttpTestServer Server;
	VornicTests::FScopedSetting Cap(TEXT("VornicScripts"), TEXT("HttpAnswerMaxBytes"), TEXT("1048576"));
	struct FCase
	{
		int32 Size;
		bool bSuccess;
	};
	const FCase Cases[] = {{60000, true}, {600000, true}, {4000000, false}};
	int64 ContextID = 40;
	for (const FCase& Case : Cases)
	{
		Errors.Reset();
		Finished.Reset();
		const TObjectHold<UVornicLuaHttpRequest> Request(Utils->NewHttpRequest());
		Request->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/pieces?n=" + std::to_string(Case.Size) + "&size=8192").c_str()));
		Request->ProcessRequest(++ContextID);
		ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; })) << Case.Size;
		EXPECT_EQ(Finished[0].bSuccess, Case.bSuccess) << Case.Size;
		EXPECT_EQ(Request->IsSuccessful(), Case.bSuccess) << Case.Size;
		if (Case.bSuccess)
		{
			EXPECT_EQ(Request->RequestData.ResponseContent.Num(), Case.Size);
			const FString Text = Request->GetResponseContentAsString();
			ASSERT_EQ(Text.Len(), Case.Size);
			EXPECT_TRUE(Text[0] == 'a' && Text[27] == 'b' && Text[Case.Size - 1] == TCHAR('a' + (Case.Size - 1) % 26));
			EXPECT_TRUE(Errors.IsEmpty());
			continue;
		}
		EXPECT_TRUE(Request->GetResponseContentAsString().IsEmpty());
		const FString Shown = VornicUITests::LatestScreenMessage(World.GetGameInstance()->GetUIManager());
		EXPECT_TRUE(Shown.StartsWith(TEXT("Http Failure Reason: The answer of 127.0.0.1 was not taken: it is larger than 1048576 bytes")))
			<< TCHAR_TO_UTF8(*Shown);
		ASSERT_EQ(Errors.Num(), 1);
		EXPECT_TRUE(Errors[0].Contains(TEXT("larger than 1048576 bytes"))) << TCHAR_TO_UTF8(*Errors[0]);
	}
	EXPECT_EQ(UVornicLuaHttpRequest::GetAnswerLimits().MaxBytes, 1048576);
}

// A scene's requests share its allowance: a few in flight at once (one past them is not sent and
// fails after the call, saying why), and a total of what their answers hold, arriving and kept
// (bytes, text, JSON read from them): an answer past it fails with the reason, JSON that would
// pass it is not read, and what a request forgets makes room again.
TEST_F(LuaScripting, ASceneKeepsItsRequestsInFlightAndWhatTheirAnswersHoldWithinItsAllowance)
{
	VornicTest::FHttpTestServer Server;
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance = FVornicSceneAllowance::For(State);
	const auto Request = [&](const std::string& Path) {
		const TObjectHold<UVornicLuaHttpRequest> Made(Utils->NewHttpRequest());
		Made->SetEndpoint(UTF8_TO_TCHAR(Server.Url(Path).c_str()));
		return Made;
	};
	{
		// Past the requests in flight the next waits its turn; past those waiting one is not sent.
		VornicTests::FScopedSetting InFlight(TEXT("VornicScripts"), TEXT("MaxSceneRequests"), TEXT("2"));
		VornicTests::FScopedSetting Waiting(TEXT("VornicScripts"), TEXT("MaxSceneWaitingRequests"), TEXT("1"));
		for (const int64 Context : {51, 52, 53, 54})
		{
			Request("/slow?ms=300")->ProcessRequest(Context);
		}
		EXPECT_EQ(Allowance->GetRequestsInFlight(), 2);
		EXPECT_EQ(Allowance->GetRequestsWaiting(), 1);
		ASSERT_TRUE(PumpUntil([&] { return Finished.Num() == 4; }));
		EXPECT_EQ(Finished[0].ContextID, 54) << "refused after the call, before the others end";
		EXPECT_FALSE(Finished[0].bSuccess);
		EXPECT_EQ(Finished[3].ContextID, 53) << "sent once a slot was free";
		EXPECT_TRUE(Finished[1].bSuccess && Finished[2].bSuccess && Finished[3].bSuccess);
		EXPECT_EQ(Allowance->GetRequestsInFlight(), 0);
		const FString Shown = VornicUITests::LatestScreenMessage(World.GetGameInstance()->GetUIManager());
		EXPECT_TRUE(Shown.Contains(TEXT("the scene has 2 requests in flight and 1 waiting"))) << TCHAR_TO_UTF8(*Shown);
	}

	// A large answer is read as JSON on a worker before it completes: what it holds counts its JSON
	// already (its text and a share for each value), and reading it later costs nothing more.
	{
		const std::string Large = "{\"s\":\"" + std::string(300000, 'x') + "\"}";
		const TObjectHold<UVornicLuaHttpRequest> Echoed = Request("/echo");
		Echoed->SetVerb(TEXT("POST"));
		Finished.Reset();
		const int64 Before = Allowance->GetHeldBytes();
		Echoed->ProcessRequestWithContent(TArray<uint8>(reinterpret_cast<const uint8*>(Large.data()), int32(Large.size())), 55, nullptr);
		ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; }));
		ASSERT_TRUE(Finished[0].bSuccess);
		const int64 Chars = int64(Large.size());
		const int64 Held = Allowance->GetHeldBytes() - Before;
		EXPECT_EQ(Held, Chars + 2 * Chars + (3 * 128 + 2 * Chars));
		UVornicLuaJsonObject* Read = Echoed->GetResponse();
		ASSERT_NE(Read, nullptr);
		EXPECT_EQ(Read->GetStringField(TEXT("s")).Len(), 300000);
		EXPECT_EQ(Allowance->GetHeldBytes() - Before, Held);
		Echoed->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/status/500").c_str()));
		Finished.Reset();
		Echoed->ProcessRequest(56);
		ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; }));
		EXPECT_EQ(Allowance->GetHeldBytes(), Before);
	}

	// Each answer of 100,000 bytes holds 300,000 with its text: two fit within 700,000, a third does
	// not, arriving whole or not; forgetting one makes room.
	VornicTests::FScopedSetting Total(TEXT("VornicScripts"), TEXT("SceneAnswerBytes"), TEXT("700000"));
	const int64 HeldBefore = Allowance->GetHeldBytes();
	TArray<TObjectHold<UVornicLuaHttpRequest>> Kept;
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Finished.Reset();
		Errors.Reset();
		Kept.Add(Request("/pieces?n=100000&size=8192"));
		Kept.Last()->ProcessRequest(60 + Index);
		ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; })) << Index;
		EXPECT_EQ(Finished[0].bSuccess, Index < 2) << Index;
	}
	EXPECT_EQ(Allowance->GetHeldBytes() - HeldBefore, 600000);
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_TRUE(Errors[0].Contains(TEXT("the scene's answers would hold more than 700000 bytes"))) << TCHAR_TO_UTF8(*Errors[0]);
	Finished.Reset();
	Kept[0]->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/status/500").c_str()));
	Kept[0]->ProcessRequest(70);
	ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; }));
	EXPECT_EQ(Allowance->GetHeldBytes() - HeldBefore, 300000);
	Finished.Reset();
	Kept[2]->ProcessRequest(71);
	ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; }));
	EXPECT_TRUE(Finished[0].bSuccess);

	// JSON of many small values costs far more than its text: it is not read past the total, and is
	// read once it fits.
	FString Many = TEXT("{\"v\":[0");
	for (int32 Index = 0; Index < 2000; ++Index)
	{
		Many += TEXT(",0");
	}
	Many += TEXT("]}");
	const FTCHARToUTF8 Utf8(*Many);
	const TArray<uint8> Body(reinterpret_cast<const uint8*>(Utf8.Get()), Utf8.Length());
	const TObjectHold<UVornicLuaHttpRequest> Json = Request("/echo");
	Json->SetVerb(TEXT("POST"));
	Finished.Reset();
	Json->ProcessRequestWithContent(Body, 72, nullptr);
	ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; }));
	ASSERT_TRUE(Finished[0].bSuccess);
	EXPECT_EQ(Json->GetResponse(), nullptr);
	for (const TObjectHold<UVornicLuaHttpRequest>& Held : Kept)
	{
		Held->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/status/500").c_str()));
		Finished.Reset();
		Held->ProcessRequest(73);
		ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; }));
	}
	UVornicLuaJsonObject* Read = Json->GetResponse();
	ASSERT_NE(Read, nullptr);
	EXPECT_EQ(Read->GetArrayField(TEXT("v")).Num(), 2001);
}

// A request the scene has no place for fails after the call that started it, by whichever door it
// was started and though nothing but its start holds it: the run awaiting it goes on.
TEST_F(LuaScripting, EveryRefusedRequestIsToldThoughNothingElseHoldsIt)
{
	VornicTest::FHttpTestServer Server;
	VornicTests::FScopedSetting InFlight(TEXT("VornicScripts"), TEXT("MaxSceneRequests"), TEXT("1"));
	VornicTests::FScopedSetting Waiting(TEXT("VornicScripts"), TEXT("MaxSceneWaitingRequests"), TEXT("0"));
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance = FVornicSceneAllowance::For(State);
	const TObjectHold<UVornicLuaHttpRequest> Busy(Utils->NewHttpRequest());
	Busy->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/slow?ms=300").c_str()));
	Busy->ProcessRequest(-1);
	ASSERT_EQ(Allowance->GetRequestsInFlight(), 1);
	using FDoor = TFunction<void(UVornicLuaHttpRequest&, int64)>;
	const FDoor Doors[] = {
		[](UVornicLuaHttpRequest& Request, int64 Context) { Request.ProcessRequest(Context); },
		[](UVornicLuaHttpRequest& Request, int64 Context) { Request.ProcessRequestWithContent({1, 2, 3}, Context, nullptr); },
		[](UVornicLuaHttpRequest& Request, int64 Context) { Request.ProcessRequestWithFile(nullptr, {}, {}, Context, nullptr); },
	};
	int64 Context = 300;
	for (const FDoor& Door : Doors)
	{
		// Made for a script that does not keep it: nothing refers to it but its start.
		UVornicLuaHttpRequest* Refused = Utils->NewHttpRequest();
		Refused->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/echo").c_str()));
		Door(*Refused, ++Context);
	}
	ASSERT_TRUE(PumpUntil([&] { return Finished.Num() == 3; })) << Finished.Num() << " told";
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_EQ(Finished[Index].ContextID, 301 + Index);
		EXPECT_FALSE(Finished[Index].bSuccess);
	}
	EXPECT_TRUE(PumpUntil([&] { return Allowance->GetRequestsInFlight() == 0; }));
}

// A request's headers are a set, one value a name (its letter case aside), the later in the earlier's
// place, so that a request a script sets up again at each poll never grows; past the cap of names (a
// setting) a request is refused at once through each of its doors, told to its run and on screen,
// with one log line for the burst, and nothing is sent.
TEST_F(LuaScripting, ARequestsHeadersAreASetAndOneNamingMoreThanTheirCapIsRefusedAtOnce)
{
	VornicTest::FHttpTestServer Server;
	VornicTests::FScopedSetting Cap(TEXT("VornicScripts"), TEXT("MaxRequestHeaders"), TEXT("8"));
	const FString Echo = UTF8_TO_TCHAR(Server.Url("/echo").c_str());
	const TObjectHold<UVornicLuaHttpRequest> Polled(Utils->NewHttpRequest());
	Polled->SetEndpoint(Echo);
	for (int32 Poll = 0; Poll < 100; ++Poll)
	{
		Polled->AddHeader(TEXT("Authorization"), FString::Printf(TEXT("Bearer t-%d"), Poll));
		Polled->AddHeader(Poll % 2 ? TEXT("x-poll") : TEXT("X-Poll"), FString::FromInt(Poll));
	}
	ASSERT_EQ(Polled->RequestData.HeadersMap.Num(), 2);
	EXPECT_EQ(Polled->RequestData.HeadersMap[1].Key, TEXT("X-Poll"));
	Polled->ProcessRequest(400);
	ASSERT_TRUE(PumpUntil([&] { return Finished.Num() == 1; }));
	EXPECT_TRUE(Finished[0].bSuccess);
	EXPECT_EQ(Server.LastRequest("/echo").Header("Authorization"), "Bearer t-99");
	EXPECT_EQ(Server.LastRequest("/echo").Header("X-Poll"), "99");

	using FDoor = TFunction<void(UVornicLuaHttpRequest&, int64)>;
	const FDoor Doors[] = {
		[](UVornicLuaHttpRequest& Request, int64 Context) { Request.ProcessRequest(Context); },
		[](UVornicLuaHttpRequest& Request, int64 Context) { Request.ProcessRequestWithContent({1, 2, 3}, Context, nullptr); },
		[](UVornicLuaHttpRequest& Request, int64 Context) { Request.ProcessRequestWithFile(nullptr, {}, {}, Context, nullptr); },
	};
	const VornicTests::FLogLines Log;
	const size_t Sent = Server.Requests().size();
	int64 Context = 410;
	for (const FDoor& Door : Doors)
	{
		UVornicLuaHttpRequest* Refused = Utils->NewHttpRequest();
		Refused->SetEndpoint(Echo);
		for (int32 Index = 0; Index < 9; ++Index)
		{
			Refused->AddHeader(FString::Printf(TEXT("X-Named-%d"), Index), TEXT("v"));
		}
		EXPECT_EQ(Refused->RequestData.HeadersMap.Num(), 8) << "the names past the cap are not kept";
		Door(*Refused, ++Context);
	}
	ASSERT_TRUE(PumpUntil([&] { return Finished.Num() == 4; })) << Finished.Num() << " told";
	for (int32 Index = 1; Index < 4; ++Index)
	{
		EXPECT_EQ(Finished[Index].ContextID, 410 + Index);
		EXPECT_FALSE(Finished[Index].bSuccess);
	}
	EXPECT_EQ(Server.Requests().size(), Sent);
	EXPECT_TRUE(VornicUITests::LatestScreenMessage(World.GetGameInstance()->GetUIManager()).Contains(TEXT("names more than 8 headers")));
	const TArray<FString> Lines = Log.Copy();
	EXPECT_EQ(Lines.FilterByPredicate([](const FString& Line) { return Line.Contains(TEXT("MaxRequestHeaders")); }).Num(), 1);
}

// A script's request may not set what frames, routes or speaks for this machine's requests (the
// Fetch standard's forbidden request-header names): through each of its doors it is refused unsent,
// told to its run and on screen, with one log line for the burst. Headers of the scene's own (its
// own Authorization, a method override naming an ordinary method) go as they are.
TEST_F(LuaScripting, AScriptsRequestSettingAHeaderOnlyThisMachineSetsIsRefusedUnsentAndToldToItsRun)
{
	VornicTest::FWireListener Wire;
	const FString Endpoint = UTF8_TO_TCHAR(Wire.Url("/scene").c_str());
	using FDoor = TFunction<void(UVornicLuaHttpRequest&, int64)>;
	const FDoor Doors[] = {
		[](UVornicLuaHttpRequest& Request, int64 Context) { Request.ProcessRequest(Context); },
		[](UVornicLuaHttpRequest& Request, int64 Context) { Request.ProcessRequestWithContent({'G', 'E', 'T'}, Context, nullptr); },
		[](UVornicLuaHttpRequest& Request, int64 Context) { Request.ProcessRequestWithFile(nullptr, {}, {}, Context, nullptr); },
	};
	const TPair<const TCHAR*, const TCHAR*> Forbidden[] = {{TEXT("Content-Length"), TEXT("0")}, {TEXT("transfer-encoding"), TEXT("chunked")},
		{TEXT("Host"), TEXT("other.example")}, {TEXT("Connection"), TEXT("keep-alive")}, {TEXT("Cookie"), TEXT("session=1")},
		{TEXT("Proxy-Authorization"), TEXT("Basic eA==")}, {TEXT("Sec-Fetch-Site"), TEXT("none")}, {TEXT("X-HTTP-Method-Override"), TEXT("TRACE")}};
	const VornicTests::FLogLines Log;
	int64 Context = 500;
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Forbidden)); ++Index)
	{
		const TObjectHold<UVornicLuaHttpRequest> Refused(Utils->NewHttpRequest());
		Refused->SetEndpoint(Endpoint);
		Refused->SetVerb(TEXT("POST"));
		Refused->AddHeader(TEXT("X-Fine"), TEXT("1"));
		Refused->AddHeader(Forbidden[Index].Key, Forbidden[Index].Value);
		Doors[Index % UE_ARRAY_COUNT(Doors)](*Refused.Get(), ++Context);
		ASSERT_TRUE(PumpUntil([&] { return Finished.Num() == Index + 1; })) << TCHAR_TO_UTF8(Forbidden[Index].Key);
		EXPECT_EQ(Finished.Last().ContextID, Context);
		EXPECT_FALSE(Finished.Last().bSuccess) << TCHAR_TO_UTF8(Forbidden[Index].Key);
		const FString Shown = VornicUITests::LatestScreenMessage(World.GetGameInstance()->GetUIManager());
		EXPECT_TRUE(Shown.Contains(FString(TEXT("may not set the header ")) + Forbidden[Index].Key)) << TCHAR_TO_UTF8(*Shown);
	}
	EXPECT_TRUE(Wire.Connections().empty()) << "a refused request reached the server";
	const TArray<FString> Lines = Log.Copy();
	EXPECT_EQ(Lines.FilterByPredicate([](const FString& Line) { return Line.Contains(TEXT("a header this machine sets itself")); }).Num(), 1);

	const TObjectHold<UVornicLuaHttpRequest> Own(Utils->NewHttpRequest());
	Own->SetEndpoint(Endpoint);
	Own->SetVerb(TEXT("POST"));
	Own->AddHeader(TEXT("Authorization"), TEXT("Bearer the-scenes-own"));
	Own->AddHeader(TEXT("X-HTTP-Method-Override"), TEXT("PATCH"));
	Own->ProcessRequestWithContent({'o', 'k'}, ++Context, nullptr);
	ASSERT_TRUE(PumpUntil([&] { return Finished.Num() == int32(UE_ARRAY_COUNT(Forbidden)) + 1; }));
	EXPECT_TRUE(Finished.Last().bSuccess);
	ASSERT_EQ(Wire.Connections().size(), 1u);
	EXPECT_NE(Wire.Connections()[0].find("Bearer the-scenes-own"), std::string::npos);
}

// A script that frames its body short (Content-Length: 0 before a request of its own), or one that
// only opens a connection to the web service's host, never sees the viewer's next request there: no
// byte of the user's request (its bearer) reaches a connection a script wrote on.
TEST_F(LuaScripting, NoByteOfTheUsersRequestReachesAConnectionAScriptWroteOn)
{
	FVornicRestAPI& Rest = FVornicRestAPI::Get();
	Rest.SetAccessToken(TEXT("user-secret-token"));
	for (const bool bFramesItsOwnBody : {true, false})
	{
		SCOPED_TRACE(bFramesItsOwnBody ? "framed short" : "framed whole");
		VornicTest::FWireListener Wire;
		Rest.SetServerHostURL(UTF8_TO_TCHAR(Wire.Origin().c_str()));
		const TObjectHold<UVornicLuaHttpRequest> Script(Utils->NewHttpRequest());
		Script->SetEndpoint(UTF8_TO_TCHAR(Wire.Url("/scene").c_str()));
		Script->SetVerb(TEXT("POST"));
		Script->AddHeader(TEXT("X-Scene"), TEXT("script"));
		if (bFramesItsOwnBody)
		{
			Script->AddHeader(TEXT("Content-Length"), TEXT("0"));
		}
		const std::string Smuggled = "GET /hold HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Scene: smuggled\r\nContent-Length: 600\r\n\r\n";
		const int32 Before = Finished.Num();
		Script->ProcessRequestWithContent(TArray<uint8>(reinterpret_cast<const uint8*>(Smuggled.data()), int32(Smuggled.size())), 600, nullptr);
		ASSERT_TRUE(PumpUntil([&] { return Finished.Num() == Before + 1; }));
		EXPECT_EQ(Finished.Last().bSuccess, !bFramesItsOwnBody);

		const TSharedRef<bool> bAnswered = MakeShared<bool>(false);
		Rest.RequestRestAPI(UTF8_TO_TCHAR(Wire.Url("/user/display").c_str()),
			FVornicRestResponseDelegate::CreateLambda([bAnswered](TSharedPtr<FJsonObject>) { *bAnswered = true; }), RequestVerb::GET, nullptr, {}, false);
		const auto Carries = [](const std::string& Bytes, const char* Needle) { return Bytes.find(Needle) != std::string::npos; };
		ASSERT_TRUE(PumpUntil([&] {
			for (const std::string& Bytes : Wire.Connections())
			{
				if (Carries(Bytes, "user-secret-token"))
				{
					return true;
				}
			}
			return false;
		})) << "the viewer's request never went out";
		for (const std::string& Bytes : Wire.Connections())
		{
			EXPECT_FALSE(Carries(Bytes, "X-Scene") && Carries(Bytes, "user-secret-token")) << Bytes;
		}
		EXPECT_TRUE(PumpUntil([&] { return *bAnswered; })) << "the viewer's request was not answered";
	}
	Rest.SetAccessToken(FString());
	Rest.SetServerHostURL(FString());
}

// A script's objects live while it refers to them: a request dropped while in flight still answers
// its run; once the script lets go of it, it goes with what its answer held; its JSON answer, kept,
// outlives it with its own share of the scene's total, and a field of that outlives it in turn.
TEST_F(LuaScripting, ScriptObjectsLiveWhileAScriptRefersToThem)
{
	VornicTest::FHttpTestServer Server;
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance = FVornicSceneAllowance::For(State);
	const int64 Before = Allowance->GetHeldBytes();
	lua_pushstring(L, Server.Url("/echo").c_str());
	lua_setglobal(L, "Endpoint");
	ASSERT_TRUE(Run(TEXT("local Body = VornicUtils:NewJsonObject()\n"
						 "Body:SetObjectField('inner', VornicUtils:NewJsonObject():FromString('{\"n\": 1}'))\n"
						 "local Request = VornicUtils:NewHttpRequest()\n"
						 "Request:SetEndpoint(Endpoint)\n"
						 "Request:SetVerb('POST')\n"
						 "Request:SetRequestBody(Body)\n"
						 "Request:ProcessRequest(90)\n")));
	ASSERT_TRUE(Run(TEXT("collectgarbage()")));
	ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; }));
	ASSERT_TRUE(Finished[0].bSuccess);
	UVornicLuaHttpRequest* Request = Cast<UVornicLuaHttpRequest>(static_cast<const FGenericUObjectPointerData&>(*Finished[0].Outputs[1]).Object.Get());
	ASSERT_NE(Request, nullptr) << "held while in flight, and by its run's values";
	const TWeakObjectPtr<UVornicLuaHttpRequest> WeakRequest(Request);
	VornicLua::SetGlobalObject(L, "Answered", Request);
	Finished.Reset();
	Listen({TEXT("n")});
	ASSERT_TRUE(Run(TEXT("Json = Answered:GetResponse() Inner = Json:GetObjectField('inner')")));
	const TWeakObjectPtr<UVornicLuaJsonObject> WeakJson(Request->RequestData.JsonResponse);
	ASSERT_TRUE(WeakJson.IsValid());
	const int64 JsonBytes = Allowance->GetHeldBytes() - Before - 3 * int64(Request->RequestData.ResponseContent.Num());
	EXPECT_GT(JsonBytes, 0);

	ASSERT_TRUE(Run(TEXT("Answered = nil collectgarbage()")));
	EXPECT_FALSE(WeakRequest.IsValid());
	EXPECT_TRUE(WeakJson.IsValid());
	EXPECT_EQ(Allowance->GetHeldBytes() - Before, JsonBytes) << "the JSON kept holds its own share";
	ASSERT_TRUE(Run(TEXT("Json = nil collectgarbage() VornicUtils:TriggerCustomEvent('n', tostring(Inner:GetNumberField('n')))")));
	EXPECT_FALSE(WeakJson.IsValid());
	EXPECT_EQ(Raised.FindRef(TEXT("n")), TEXT("1.0")) << "a field outlives the object it came from";
	EXPECT_EQ(Allowance->GetHeldBytes() - Before, JsonBytes) << "and shares what the JSON holds";
	ASSERT_TRUE(Run(TEXT("Inner = nil collectgarbage()")));
	EXPECT_EQ(Allowance->GetHeldBytes(), Before);
}

// The scene's answers ask its scripts for room as they grow: what a script let go of gives its bytes
// back without the script collecting anything itself.
TEST_F(LuaScripting, TheScenesAnswersAskItsScriptsForRoomAsTheyGrow)
{
	VornicTest::FHttpTestServer Server;
	VornicTests::FScopedSetting Collect(TEXT("VornicScripts"), TEXT("ScriptCollectionBytes"), TEXT("100000"));
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance = FVornicSceneAllowance::For(State);
	const int64 Before = Allowance->GetHeldBytes();
	const uint64 RoomMade = Allowance->GetRoomMade();
	lua_pushstring(L, Server.Url("/pieces?n=100000&size=8192").c_str());
	lua_setglobal(L, "Endpoint");
	ASSERT_TRUE(Run(TEXT("local Request = VornicUtils:NewHttpRequest() Request:SetEndpoint(Endpoint) Request:ProcessRequest(91)")));
	ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; }));
	EXPECT_TRUE(Finished[0].bSuccess);
	Finished.Reset();
	ASSERT_TRUE(PumpUntil([&] { return Allowance->GetHeldBytes() == Before; }));
	EXPECT_GT(Allowance->GetRoomMade(), RoomMade);
}

// Answers that cannot all fit the scene's total wait while earlier ones complete: each costs 420,000
// bytes with its text, six are asked for at once within 1,000,000, and every one completes.
TEST_F(LuaScripting, AnswersThatCannotAllFitWaitWhileEarlierOnesComplete)
{
	VornicTest::FHttpTestServer Server;
	VornicTests::FScopedSetting Cap(TEXT("VornicScripts"), TEXT("HttpAnswerMaxBytes"), TEXT("150000"));
	VornicTests::FScopedSetting Total(TEXT("VornicScripts"), TEXT("SceneAnswerBytes"), TEXT("1000000"));
	for (int64 Context = 100; Context < 106; ++Context)
	{
		// Dropped here: each lives while it waits, is in flight and is told.
		UVornicLuaHttpRequest* Request = Utils->NewHttpRequest();
		Request->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/pieces?n=140000&size=8192").c_str()));
		Request->ProcessRequest(Context);
	}
	// A run's values hold its request (and so its answer) until the run has gone on: the records
	// are let go as a script's run lets go of its values.
	int32 Completed = 0;
	int32 Told = 0;
	UVornicLuaExecutionManager::Get(Events)->OnExecutionFinished.AddLambda([&](const FVornicFinishedExecution& Each) {
		Completed += Each.bSuccess ? 1 : 0;
		++Told;
		Finished.Reset();
	});
	ASSERT_TRUE(PumpUntil([&] { return Told == 6; }));
	EXPECT_EQ(Completed, 6);
	EXPECT_TRUE(Errors.IsEmpty()) << TCHAR_TO_UTF8(*Errors[0]);
}

// The line of a scene's answers in flight: the first may take all the room, the others share what is
// left beside the first's reserve and are held back past it, to hear when room may have come; the
// first is refused only once the scripts were asked for room and still none came.
TEST(LuaSceneAllowance, TheFirstAnswerInLineAlwaysHasRoomAndTheOthersWait)
{
	VornicTests::FScopedSetting Total(TEXT("VornicScripts"), TEXT("SceneAnswerBytes"), TEXT("1000"));
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance = MakeShared<FVornicSceneAllowance, ESPMode::ThreadSafe>();
	TSharedPtr<FVornicAnswerHold> First = Allowance->NewHold();
	const TSharedRef<FVornicAnswerHold> Second = Allowance->NewHold();
	First->JoinLine(600);
	Second->JoinLine(600);
	int32 Woken = 0;
	const auto Wake = [&Woken] { ++Woken; };
	EXPECT_EQ(Second->ChargeOrWait(300, Wake), EVornicCharge::Charged);
	EXPECT_EQ(Second->ChargeOrWait(200, Wake), EVornicCharge::HeldBack) << "the others keep the first's reserve free";
	EXPECT_EQ(First->ChargeOrWait(700, Wake), EVornicCharge::Charged);
	EXPECT_EQ(Woken, 0);
	First->LeaveLine();
	EXPECT_EQ(Woken, 1) << "a new first may take what it could not";
	EXPECT_EQ(Second->ChargeOrWait(200, Wake), EVornicCharge::Refused) << "the first, no room and no one to ask";

	// With the scene's scripts to ask: held back until they were asked, then charged as they gave
	// back; refused when asking brings nothing.
	Allowance->SetRoomMaker([&First] { First.Reset(); });
	EXPECT_EQ(Second->ChargeOrWait(200, Wake), EVornicCharge::HeldBack);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Woken == 2; }));
	EXPECT_EQ(Second->ChargeOrWait(200, Wake), EVornicCharge::Charged);
	EXPECT_EQ(Second->ChargeOrWait(600, Wake), EVornicCharge::HeldBack);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Woken == 3; }));
	EXPECT_EQ(Second->ChargeOrWait(600, Wake), EVornicCharge::Refused);
	EXPECT_EQ(Allowance->GetHeldBytes(), 500);
}

// Five scenes whose script reads JSON answers, keeping the last, leave none of their script objects
// behind.
TEST(LuaScenes, FiveScenesLeaveNoScriptObjectBehind)
{
	FModuleManager::Get().LoadModule(TEXT("UnLua"));
	VornicTest::FHttpTestServer Server;
	const auto Alive = [] {
		int32 Count = 0;
		for (TObjectIterator<UVornicLuaJsonObject> It; It; ++It)
		{
			++Count;
		}
		for (TObjectIterator<UVornicLuaHttpRequest> It; It; ++It)
		{
			++Count;
		}
		return Count;
	};
	CollectGarbage();
	const int32 Before = Alive();
	for (int32 Scene = 0; Scene < 5; ++Scene)
	{
		FPlayWorld World;
		AVornicEventManager* Events = World.GameState->EventManagerActor;
		ASSERT_NE(Events, nullptr);
		lua_State* L = Events->GetLuaState();
		UVornicLuaManager* Utils = NewObject<UVornicLuaManager>(Events);
		Utils->EventManager = Events;
		Utils->GameState = World.GameState;
		ASSERT_TRUE(VornicLua::SetGlobalObject(L, "VornicUtils", Utils));
		int32 Answered = 0;
		UVornicLuaExecutionManager::Get(Events)->OnExecutionFinished.AddLambda([&Answered](const FVornicFinishedExecution&) { ++Answered; });
		lua_pushstring(L, Server.Url("/echo").c_str());
		lua_setglobal(L, "Endpoint");
		for (int32 Reading = 0; Reading < 6; ++Reading)
		{
			FString Error;
			ASSERT_TRUE(UnLua::RunChunk(L, TEXT("Request = Request or VornicUtils:NewHttpRequest()\n"
												"Request:SetEndpoint(Endpoint) Request:SetVerb('POST')\n"
												"Request:SetRequestBody(VornicUtils:NewJsonObject():FromString('{\"k\": [1, 2, 3]}'))\n"
												"Request:ProcessRequest(1)\n"),
				Error))
				<< TCHAR_TO_UTF8(*Error);
			ASSERT_TRUE(PumpUntil([&] { return Answered == Reading + 1; }));
			ASSERT_TRUE(UnLua::RunChunk(L, TEXT("Kept = Request:GetResponse() assert(Kept:GetFieldType('k') == 'Array')"), Error)) << TCHAR_TO_UTF8(*Error);
			World.Tick();
		}
	}
	CollectGarbage();
	EXPECT_EQ(Alive(), Before);
	FModuleManager::Get().UnloadModule(TEXT("UnLua"));
}

// A scene that ends cancels its transfers in flight and sends none of those waiting: no connection
// or slot of it outlives it.
TEST(LuaScenes, ASceneThatEndsCancelsItsTransfersInFlightAndWaiting)
{
	VornicTest::FHttpTestServer Server;
	VornicTests::FScopedSetting InFlight(TEXT("VornicScripts"), TEXT("MaxSceneRequests"), TEXT("2"));
	auto World = std::make_unique<FPlayWorld>();
	const TSharedRef<FVornicSceneAllowance, ESPMode::ThreadSafe> Allowance = FVornicSceneAllowance::For(World->GameState);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		UVornicLuaHttpRequest* Request = NewObject<UVornicLuaHttpRequest>(World->GameState);
		// Thirty seconds of answer, a piece every tenth.
		Request->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/stream?chunks=300&ms=100").c_str()));
		Request->ProcessRequest(-1);
	}
	ASSERT_EQ(Allowance->GetRequestsInFlight(), 2);
	ASSERT_EQ(Allowance->GetRequestsWaiting(), 1);
	ASSERT_TRUE(PumpUntil([&] { return Server.Requests().size() == 2; }));
	World.reset();
	EXPECT_EQ(Allowance->GetRequestsWaiting(), 0);
	EXPECT_TRUE(PumpUntil([&] { return Allowance->GetRequestsInFlight() == 0; }, 10.0));
	EXPECT_EQ(Server.Requests().size(), 2u) << "the one waiting is never sent";
}

TEST(LuaHttpAnswers, TheCapIsSixteenMebibytesUnlessSet)
{
	EXPECT_EQ(UVornicLuaHttpRequest::GetAnswerLimits().MaxBytes, 16ll << 20);
}

TEST_F(LuaScripting, FrameRateRecordAppendsRowsInsideThePackageFolderOnly)
{
	const VornicTests::FScratchFolder Folder("vornic-fps");
	ASSERT_TRUE(Folder.IsValid());
	UVornicGameInstance* GameInstance = World.GetGameInstance();
	ASSERT_TRUE(GameInstance->RunData.IsValid());
	GameInstance->RunData->Scene = FString(Folder.Path("Show Room.vrsim").c_str());
	EXPECT_EQ(Utils->GetModelName(), TEXT("Show Room"));

	bool bOk = false;
	const FString Path = Utils->RecordFPSToCSV(TEXT(""), 59.996f, bOk);
	EXPECT_TRUE(bOk);
	EXPECT_EQ(Path, FString(Folder.Path("Show Room.csv").c_str()));
	Utils->RecordFPSToCSV(TEXT(""), 30.f, bOk);
	EXPECT_TRUE(bOk);
	TArray<FString> Lines;
	ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, *Path));
	ASSERT_EQ(Lines.Num(), 3);
	EXPECT_EQ(Lines[0], TEXT("Version,ModelName,Timestamp,Platform,FPS"));
	EXPECT_TRUE(Lines[1].StartsWith(Utils->GetAppVersion() + TEXT(",\"Show Room\","))) << TCHAR_TO_UTF8(*Lines[1]);
	EXPECT_TRUE(Lines[1].EndsWith(TEXT(",Linux,60.00"))) << TCHAR_TO_UTF8(*Lines[1]);
	EXPECT_TRUE(Lines[2].EndsWith(TEXT(",30.00")));

	// Odd model names become safe file names, and the field is quoted with its quotes doubled.
	GameInstance->RunData->Scene = FString(Folder.Path("a:b?\"c\".vrsim").c_str());
	const FString Odd = Utils->RecordFPSToCSV(TEXT(""), 1.f, bOk);
	EXPECT_TRUE(bOk);
	EXPECT_EQ(Odd, FString(Folder.Path("a_b__c_.csv").c_str()));
	ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, *Odd));
	ASSERT_EQ(Lines.Num(), 2);
	EXPECT_TRUE(Lines[1].Contains(TEXT(",\"a:b?\"\"c\"\"\","))) << TCHAR_TO_UTF8(*Lines[1]);

	// A name beyond ASCII is written as UTF-8, without a byte-order mark.
	GameInstance->RunData->Scene = FString(UTF8_TO_TCHAR(Folder.Path("Schüler Raum.vrsim").c_str()));
	const FString Accented = Utils->RecordFPSToCSV(TEXT(""), 5.f, bOk);
	EXPECT_TRUE(bOk);
	TArray<uint8> Raw;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Raw, *Accented));
	const std::string Bytes(reinterpret_cast<const char*>(Raw.GetData()), size_t(Raw.Num()));
	EXPECT_EQ(Bytes.rfind("Version,ModelName,", 0), 0u) << "no byte-order mark";
	EXPECT_NE(Bytes.find(",\"Sch\xc3\xbcler Raum\","), std::string::npos);
	GameInstance->RunData->Scene = FString(Folder.Path("Show Room.vrsim").c_str());

	// A relative path stays in the package folder; an absolute path or a ".." step is refused, even
	// one that ends inside the folder.
	Utils->RecordFPSToCSV(TEXT("runs/today.csv"), 2.f, bOk);
	EXPECT_TRUE(bOk);
	EXPECT_TRUE(FPaths::FileExists(FString(Folder.Path("runs/today.csv").c_str())));
	const FString Inside = UTF8_TO_TCHAR(Folder.Path("inside.csv").c_str());
	for (const FString& Outside : {FString(TEXT("../escaped.csv")), FString(TEXT("/tmp/vornic-fps-outside.csv")), Inside,
			 FString(TEXT("runs/../inside.csv"))})
	{
		EXPECT_TRUE(Utils->RecordFPSToCSV(Outside, 3.f, bOk).EndsWith(FPaths::GetCleanFilename(Outside)));
		EXPECT_FALSE(bOk) << TCHAR_TO_UTF8(*Outside);
	}
	EXPECT_FALSE(FPaths::FileExists(TEXT("/tmp/vornic-fps-outside.csv")));
	EXPECT_FALSE(FPaths::FileExists(Inside));

	// A folder that cannot be made (a file stands in its place): the path comes back, not written.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("x"), *FString(Folder.Path("blocked").c_str())));
	EXPECT_EQ(Utils->RecordFPSToCSV(TEXT("blocked/fps.csv"), 4.f, bOk), FString(Folder.Path("blocked/fps.csv").c_str()));
	EXPECT_FALSE(bOk);
}

TEST_F(LuaScripting, OpeningAPackageChangesOnlyTheSceneOfTheRunDescription)
{
	UVornicGameInstance* GameInstance = World.GetGameInstance();
	GameInstance->RunData = MakeShared<FLaunchData>(FString(TEXT("-scene=/p/first.vrpackage -Desktop")));
	GameInstance->RunData->SceneGuid = TEXT("G-7");
	GameInstance->RunData->WrittenLocale = TEXT("de");
	const TSharedPtr<FLaunchData> Run = GameInstance->GetRunData();
	const ENavigationMode Mode = Run->NavigationMode;
	ASSERT_NE(Mode, ENavigationMode::eNone);

	// The scene level is not opened here: the stereo hand-off sees what the load was given.
	FVornicGameInstanceLinks& Links = FVornicGameInstanceLinks::Get();
	const auto SavedLink = Links.LaunchSceneOnStereoScreen;
	TArray<FString> Loaded;
	Links.LaunchSceneOnStereoScreen = [&Loaded](const FString& Scene) { Loaded.Add(Scene); return true; };
	Utils->OpenVRPackage(TEXT("/p/second.vrpackage"));
	GameInstance->GetContentManager()->HomeScenePath = TEXT("/p/home.vrpackage");
	Utils->GoToHomeScene();
	GameInstance->GetContentManager()->HomeScenePath.Reset();
	Utils->GoToHomeScene();
	Links.LaunchSceneOnStereoScreen = SavedLink;

	EXPECT_EQ(Loaded, (TArray<FString>{TEXT("/p/second.vrpackage"), TEXT("/p/home.vrpackage"), TEXT("")}));
	EXPECT_EQ(GameInstance->RunData, Run);
	EXPECT_TRUE(Run->SceneGuid.IsEmpty());
	EXPECT_EQ(Run->NavigationMode, Mode);
	EXPECT_EQ(Run->WrittenLocale, TEXT("de"));
}

TEST_F(LuaScripting, TheModelNameFallsBackToTheRunningThenThePartysPackage)
{
	UVornicGameInstance* GameInstance = World.GetGameInstance();
	GameInstance->RunData = MakeShared<FLaunchData>();
	UVornicPartyManager* Party = GameInstance->GetPartyManager();
	ASSERT_NE(Party, nullptr);
	Party->CurrentVRPackageGUID = TEXT("party-pkg");
	EXPECT_EQ(Utils->GetModelName(), TEXT("party-pkg"));
	GameInstance->GetContentManager()->RunningPackageGUID = TEXT("running-pkg");
	EXPECT_EQ(Utils->GetModelName(), TEXT("running-pkg"));
	GameInstance->RunData->Scene = TEXT("/p/Pump House.vrsim");
	EXPECT_EQ(Utils->GetModelName(), TEXT("Pump House"));
	GameInstance->GetContentManager()->RunningPackageGUID.Reset();
	Party->CurrentVRPackageGUID.Reset();
}

TEST_F(LuaScripting, OutParametersFollowTheResultAndDeviceAttributesPersist)
{
	Listen({TEXT("r")});
	EXPECT_TRUE(Run(TEXT("local path, ok = VornicUtils:RecordFPSToCSV('/nowhere/x.csv', 1)\n"
						 "VornicUtils:TriggerCustomEvent('r', path .. '|' .. tostring(ok))")));
	EXPECT_EQ(Raised.FindRef(TEXT("r")), TEXT("/nowhere/x.csv|false"));

	EXPECT_TRUE(Run(TEXT("VornicUtils:SetDeviceAttribute('seat', '12A')\n"
						 "VornicUtils:TriggerCustomEvent('r', VornicUtils:GetDeviceAttribute('seat') .. tostring(VornicUtils:HasDeviceAttribute('seat')))\n"
						 "VornicUtils:RemoveDeviceAttribute('seat')")));
	EXPECT_EQ(Raised.FindRef(TEXT("r")), TEXT("12Atrue"));
	EXPECT_FALSE(Utils->HasDeviceAttribute(TEXT("seat")));
}

TEST_F(LuaScripting, TheFrameRateIsTheEnginesAverage)
{
	for (int32 Frame = 0; Frame < 120; ++Frame)
	{
		World.Tick(0.025f);
	}
	// One long frame barely moves it.
	World.Tick(0.1f);
	EXPECT_NEAR(Utils->GetFPS(), GAverageFPS, 1e-4f);
	EXPECT_GT(Utils->GetFPS(), 30.f);
	EXPECT_LT(Utils->GetFPS(), 40.f);
}

TEST_F(LuaScripting, ShareBackThatCannotHappenFinishesTheContextWithFailure)
{
	EXPECT_FALSE(Utils->CanShareBackScene());
	Utils->ShareBackScene(21);
	World.Tick();
	ASSERT_EQ(Finished.Num(), 1);
	EXPECT_EQ(Finished[0].ContextID, 21);
	EXPECT_FALSE(Finished[0].bSuccess);

	// A client whose player has no relay to the server finishes it here as well.
	UVornicGlobalRpcCaller* Relay = World.LocalController->GlobalRpcCaller;
	World.LocalController->GlobalRpcCaller = nullptr;
	World.GetWorld()->SetNetMode(NM_Client);
	Utils->ShareBackScene(22);
	World.GetWorld()->SetNetMode(NM_Standalone);
	World.LocalController->GlobalRpcCaller = Relay;
	World.Tick();
	ASSERT_EQ(Finished.Num(), 2);
	EXPECT_EQ(Finished[1].ContextID, 22);
	EXPECT_FALSE(Finished[1].bSuccess);
}

TEST_F(LuaScripting, CloudCredentialsAndTheServiceAddressOnlyWhileSignedIn)
{
	UVornicLoginManager* Login = World.GetGameInstance()->GetLoginManager();
	ASSERT_NE(Login, nullptr);
	Login->DynamicAttributesServerURL = TEXT("https://attributes.example/");
	Login->DynamicAttributesToken = TEXT("user-token");
	const FString SavedHost = FVornicRestAPI::Get().GetHostURL();
	FVornicRestAPI::Get().SetServerHostURL(TEXT("https://service.example"));
	const FString Host = FVornicRestAPI::Get().GetHostURL();
	State->GetVornicData()->SetDashboardProject(TEXT("p"), TEXT("P"), TEXT("w"), TEXT("u"), TEXT("f"), TEXT("attr-key"), false);
	const auto Read = [this] {
		return Utils->GetDynamicCloudAttributesURL() + TEXT("|") + Utils->GetDynamicCloudAttributesToken() + TEXT("|") + Utils->GetTalvaneURL() +
			TEXT("|") + Utils->GetDynamicCloudAttributesKey();
	};
	Login->SetSignedInUser(true, TEXT("ada@example.org"), TEXT("Ada"), {}, TEXT("user-42"));
	const FString SignedIn = Read();
	Login->SetSignedInUser(false, FString(), FString(), {});
	const FString SignedOut = Read();
	FVornicRestAPI::Get().SetServerHostURL(SavedHost);
	Login->DynamicAttributesServerURL.Empty();
	Login->DynamicAttributesToken.Empty();
	EXPECT_EQ(SignedIn, TEXT("https://attributes.example/|user-token|") + Host + TEXT("|attr-key"));
	EXPECT_TRUE(Host.StartsWith(TEXT("https://service.example"))) << TCHAR_TO_UTF8(*Host);
	// Signed out: no credentials; the scene's own key stays.
	EXPECT_EQ(SignedOut, TEXT("|||attr-key"));
}

TEST_F(LuaScripting, ResolvedKeyResumesTheContextOnTheNextTick)
{
	int32 Fetches = 0;
	UVornicData::KeyFetcher = [&Fetches](const FString& Name, FVornicKeyAnswer Answer) {
		++Fetches;
		Answer(Name == TEXT("maps"), Name == TEXT("maps") ? TEXT("s3cret") : TEXT(""), TEXT("https://maps.example"));
	};
	Utils->ResolveKey(TEXT("maps"), 4);
	Utils->ResolveKey(TEXT("maps"), -1);
	Utils->ResolveKey(TEXT("unknown"), 5);
	// Never inside the call that asked.
	EXPECT_TRUE(Finished.IsEmpty());
	World.Tick();
	World.Tick();
	UVornicData::KeyFetcher = nullptr;
	ASSERT_EQ(Finished.Num(), 2);
	EXPECT_EQ(Fetches, 2);
	const FVornicFinishedExecution& Found = Finished[0].ContextID == 4 ? Finished[0] : Finished[1];
	const FVornicFinishedExecution& Missing = Finished[0].ContextID == 4 ? Finished[1] : Finished[0];
	EXPECT_TRUE(Found.bSuccess);
	ASSERT_EQ(Found.Outputs.Num(), 5);
	EXPECT_EQ(static_cast<const FStringData&>(*Found.Outputs[1]).Value, TEXT("s3cret"));
	EXPECT_TRUE(static_cast<const FBooleanData&>(*Found.Outputs[2]).Value);
	EXPECT_EQ(static_cast<const FDoubleData&>(*Found.Outputs[3]).Value, 4.0);
	EXPECT_EQ(static_cast<const FStringData&>(*Found.Outputs[4]).Value, TEXT("https://maps.example"));
	EXPECT_EQ(Missing.ContextID, 5);
	EXPECT_FALSE(Missing.bSuccess);
}

TEST_F(LuaScripting, ScriptSocketsEchoBackToTheScripts)
{
	VornicTest::FWebSocketEchoServer Server;
	lua_pushstring(L, Server.Url().c_str());
	lua_setglobal(L, "SocketUrl");
	TArray<FString> Received;
	Utils->OnLuaSocketMessage.AddLambda([&](const FString& Text) { Received.Add(Text); });
	ASSERT_TRUE(Run(TEXT("VornicUtils:ConnectSocket(SocketUrl, false)")));
	// The server can count the connection before the client has heard that it is open; a message
	// sent before that is not sent at all.
	ASSERT_TRUE(PumpUntil([&] {
		return Server.ConnectionCount() > 0 && World.GameState->WebSockets.Num() == 1 && World.GameState->WebSockets[0]->IsConnected();
	}));
	ASSERT_TRUE(Run(TEXT("VornicUtils:SendSocketMessage(SocketUrl, 'ping')")));
	ASSERT_TRUE(PumpUntil([&] { return !Received.IsEmpty(); }));
	World.Tick();
	EXPECT_EQ(Received, TArray<FString>{TEXT("ping")});
}

namespace
{
	bool ScreenShows(const FString& Text)
	{
		for (const FScreenMessageString& Message : GEngine->GetOnScreenDebugMessages())
		{
			if (Message.ScreenMessage == Text)
			{
				return true;
			}
		}
		return false;
	}
}

TEST_F(LuaScripting, DashboardRefusalsResumeTheRunOnTheNextTickWithFailure)
{
	UVornicLuaDashboard* Dashboard = NewObject<UVornicLuaDashboard>(Events, TEXT("LuaDashboard"));
	Dashboard->Initialize(Events);
	Events->LuaDashboard = Dashboard;
	ASSERT_TRUE(VornicLua::SetGlobalObject(L, "VornicDashboard", Dashboard));
	GEngine->ClearOnScreenDebugMessages();

	// No user: the script forgot to connect one.
	ASSERT_TRUE(Run(TEXT("VornicDashboard:ReportValue(nil, 'score', '7', 31)")));
	EXPECT_TRUE(Finished.IsEmpty());
	World.Tick();
	ASSERT_EQ(Finished.Num(), 1);
	EXPECT_EQ(Finished[0].ContextID, 31);
	EXPECT_FALSE(Finished[0].bSuccess);
	EXPECT_TRUE(ScreenShows(TEXT("Report Dashboard Value: no user to report for - connect the User of the event that triggered it")));

	// A peer's user outside a room: answered at once, without a message.
	GEngine->ClearOnScreenDebugMessages();
	AVornicController* Peer = World.LocalController;
	Peer->SetIsCollabProxy(true);
	Dashboard->ReportFile(Peer, TEXT("essay"), TEXT("essay.pdf"), 32);
	Peer->SetIsCollabProxy(false);
	World.Tick();
	ASSERT_EQ(Finished.Num(), 2);
	EXPECT_EQ(Finished[1].ContextID, 32);
	EXPECT_FALSE(Finished[1].bSuccess);
	EXPECT_TRUE(GEngine->GetOnScreenDebugMessages().IsEmpty());

	// The local user: the report is made here and refused by the run's state, with its reason.
	Dashboard->ReportValue(World.LocalController, TEXT("score"), TEXT("7"), 33);
	World.Tick();
	ASSERT_EQ(Finished.Num(), 3);
	EXPECT_FALSE(Finished[2].bSuccess);
	EXPECT_FALSE(GEngine->GetOnScreenDebugMessages().IsEmpty());

	GEngine->ClearOnScreenDebugMessages();
	ASSERT_TRUE(Run(TEXT("VornicDashboard:ShowCard('Welcome')")));
	EXPECT_TRUE(ScreenShows(TEXT("Display Card: there is no notes panel in this run to open \"Welcome\" in")));

	// With the first player's notes panel, the card opens there as a new draft and nothing is shown.
	AVornicHUD* Hud = World.LocalController->GetHUD<AVornicHUD>();
	ASSERT_NE(Hud, nullptr);
	UVornicSceneUIController* SceneUI = NewObject<UVornicSceneUIController>(Hud);
	SceneUI->Hud = Hud;
	SceneUI->Root = CreateWidget<UVornicSceneUIRoot>(World.LocalController);
	ASSERT_NE(SceneUI->Root, nullptr);
	UVornicSceneUINotesPanel* Panel = NewObject<UVornicSceneUINotesPanel>(SceneUI->Root);
	SceneUI->Root->NotesPanel = Panel;
	SceneUI->NotesController = NewObject<UVornicSceneUINotesController>(SceneUI);
	SceneUI->NotesController->Owner = SceneUI;
	SceneUI->NotesController->BindRoot(SceneUI->Root);
	Hud->SceneUIController = SceneUI;
	UVornicData* Data = State->GetVornicData();
	Data->SetDashboardProject(TEXT("project-1"), TEXT("Welding"), TEXT("write-key"), TEXT(""), TEXT(""), TEXT(""), true);
	const int32 Notes = Data->GetAllNotes().Num();
	GEngine->ClearOnScreenDebugMessages();
	ASSERT_TRUE(Run(TEXT("VornicDashboard:ShowCard('Valve')")));
	EXPECT_EQ(Data->GetAllNotes().Num(), Notes + 1);
	EXPECT_FALSE(Panel->OpenNoteId.IsEmpty());
	EXPECT_TRUE(GEngine->GetOnScreenDebugMessages().IsEmpty());
	Hud->SceneUIController = nullptr;
}

TEST_F(LuaScripting, PrintULogShowsTheTextOnScreen)
{
	GEngine->ClearOnScreenDebugMessages();
	ASSERT_TRUE(Run(TEXT("VornicUtils:PrintULog('hello from the scene')")));
	EXPECT_TRUE(ScreenShows(TEXT("hello from the scene")));
}

TEST_F(LuaScripting, ManagerPreludeReceivesTheSceneObjects)
{
	ASSERT_TRUE(Run(VornicSceneLua::ManagerPrelude));
	UVornicLuaDashboard* Dashboard = NewObject<UVornicLuaDashboard>(Events);
	lua_pushnil(L);
	lua_setglobal(L, "VornicUtils");
	FString Error;
	ASSERT_TRUE(VornicLua::CallGlobalWithObjects(L, "InitVornicManagers", {Utils, nullptr, nullptr, Dashboard}, &Error))
		<< TCHAR_TO_UTF8(*Error);
	Listen({TEXT("r")});
	EXPECT_TRUE(Run(TEXT("VornicUtils:TriggerCustomEvent('r', tostring(VornicDashboard ~= nil and VornicEnvironmentManager == nil))")));
	EXPECT_EQ(Raised.FindRef(TEXT("r")), TEXT("true"));
	EXPECT_FALSE(VornicLua::CallGlobalWithObjects(L, "NoSuchFunction", {Utils}, &Error));
	EXPECT_FALSE(Error.IsEmpty());
}

TEST_F(LuaScripting, ScriptsReachTheirOwnEnvironmentObject)
{
	// The scene's script set-up makes its own environment object beside the one of the interface.
	ASSERT_NE(Events->EnviromentManager, nullptr);
	EXPECT_NE(Events->EnviromentManager, State->EnviromentManagerInstance);
	EXPECT_EQ(Events->EnviromentManager->CachedGameState, State);
	Listen({TEXT("env")});
	ASSERT_TRUE(Run(TEXT("VornicUtils:TriggerCustomEvent('env', tostring(VornicEnvironmentManager ~= nil))")));
	EXPECT_EQ(Raised.FindRef(TEXT("env")), TEXT("true"));
}

TEST_F(LuaScripting, HudNodesHideFromOtherPlayersOtherNodesStayAsTheyAre)
{
	AVornicVRMaskNode* Hud = World.GetWorld()->SpawnActor<AVornicVRMaskNode>();
	AVornicTransformNode* Plain = SpawnNode(TEXT("Plain"));
	VornicLua::SetGlobalObject(L, "Hud", Hud);
	VornicLua::SetGlobalObject(L, "Plain", Plain);
	ASSERT_TRUE(Run(TEXT("local me = VornicUtils:GetFirstPlayerController()\n"
						 "VornicUtils:SetHudHiddenFromOtherPlayers(Hud, true, me)\n"
						 "VornicUtils:SetHudHiddenFromOtherPlayers(Plain, true, me)\n"
						 "VornicUtils:SetHudHiddenFromOtherPlayers(nil, true, me)")));
	EXPECT_TRUE(Hud->bHideFromOtherPlayers);
	ASSERT_TRUE(Run(TEXT("VornicUtils:SetHudHiddenFromOtherPlayers(Hud, false, nil)")));
	EXPECT_FALSE(Hud->bHideFromOtherPlayers);
}

TEST_F(LuaScripting, ContentRequestsTellTheirUserOrTheirContext)
{
	VornicTest::FHttpTestServer Server;
	const TArray<uint8> Payload = {'a', 'b', 'c'};

	// With a user: the user hears of the success and no context is continued.
	const TObjectHold<UVornicLuaHttpRequest> ForUser(Utils->NewHttpRequest());
	ForUser->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/echo").c_str()));
	ForUser->SetVerb(TEXT("PUT"));
	int32 UserAnswers = 0;
	ForUser->OnResponseWithUser.AddLambda([&](UVornicLuaHttpRequest* R, bool bOk, AVornicController* C) {
		++UserAnswers;
		EXPECT_EQ(R, ForUser.Get());
		EXPECT_TRUE(bOk);
		EXPECT_EQ(C, World.LocalController);
	});
	ForUser->ProcessRequestWithContent(Payload, 40, World.LocalController);
	ASSERT_TRUE(PumpUntil([&] { return UserAnswers > 0; }));
	EXPECT_EQ(Server.LastRequest("/echo").Body, "abc");
	EXPECT_EQ(ForUser->GetResponseContentAsString(), TEXT("abc"));

	// Without one: the context goes on; a GET sends no body.
	const TObjectHold<UVornicLuaHttpRequest> ForContext(Utils->NewHttpRequest());
	ForContext->SetEndpoint(UTF8_TO_TCHAR(Server.Url("/echo").c_str()));
	ForContext->ProcessRequestWithContent(Payload, 41, nullptr);
	ASSERT_TRUE(PumpUntil([&] { return Finished.Num() > 0; }));
	EXPECT_EQ(Finished[0].ContextID, 41);
	EXPECT_TRUE(Finished[0].bSuccess);
	EXPECT_TRUE(Server.LastRequest("/echo").Body.empty());
	EXPECT_EQ(UserAnswers, 1);
}
