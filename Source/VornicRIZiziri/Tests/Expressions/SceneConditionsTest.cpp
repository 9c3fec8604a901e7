// Conditions and the Lua environment as a scene's event manager runs them: expression conditions
// over the scene variables, Lua conditions and the variables they read, the room generator of a
// lobby, print and error reports, and one Lua state per scene.
#include "../GUI/UIManagerProbe.h"
#include "../EventsSystems/LogicTestWorld.h"

#include "Engine/Engine.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicEventManager.h"
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicRIZiziriGlobals.h"
#include "Tests/LogLines.h"
#include "Tests/ScopedSetting.h"

using namespace VornicLogicTests;

namespace
{
	class SceneConditions : public FLogicTest
	{
	protected:
		// The newest on-screen debug message, empty when there is none.
		static FString NewestDebugMessage(FColor* OutColour = nullptr)
		{
			const TArray<FScreenMessageString> Messages = GEngine ? GEngine->GetOnScreenDebugMessages() : TArray<FScreenMessageString>();
			if (Messages.IsEmpty())
			{
				return FString();
			}
			if (OutColour)
			{
				*OutColour = Messages[0].DisplayColor;
			}
			return Messages[0].ScreenMessage;
		}
	};
}

TEST_F(SceneConditions, ExpressionConditionsReadTheSceneVariables)
{
	UEventsVariable* Speed = Variable(TEXT("Speed"), EVariableType::NUMBER, TEXT("3"));
	Variable(TEXT("Door"), EVariableType::STRING, TEXT("open"));
	Variable(TEXT("Lit"), EVariableType::BOOL, TEXT("true")); // booleans are texts in expressions
	EXPECT_TRUE(Events->EvaluateCondition_Exprtk(TEXT("Speed > 2 and Door == 'open' and Lit == 'true'")));
	Speed->ValueFromString(TEXT("1.5"));
	EXPECT_FALSE(Events->EvaluateCondition_Exprtk(TEXT("Speed > 2")));
	EXPECT_TRUE(Events->EvaluateCondition_Exprtk(TEXT("IsNearlyEqual(Speed * 2, 3)")));
	EXPECT_TRUE(Events->EvaluateCondition_Exprtk(TEXT("0 / 0"))); // NaN is not 0
	// Conditions never write: an assignment does not compile and leaves the variable.
	EXPECT_FALSE(Events->EvaluateCondition_Exprtk(TEXT("Speed := 10")));
	EXPECT_EQ(Speed->GetNumberValue(), 1.5);

	// A condition that does not compile shows the first fault in red each time and is false.
	for (int32 Round = 0; Round < 2; ++Round)
	{
		GEngine->ClearOnScreenDebugMessages();
		EXPECT_FALSE(Events->EvaluateCondition_Exprtk(TEXT("Speed >")));
		FColor Colour;
		EXPECT_TRUE(NewestDebugMessage(&Colour).Contains(TEXT("Unexpected end"))) << TCHAR_TO_UTF8(*NewestDebugMessage());
		EXPECT_EQ(Colour, FColor::Red);
	}

	// A condition using what the engine leaves out of the library's language says which feature.
	GEngine->ClearOnScreenDebugMessages();
	EXPECT_FALSE(Events->EvaluateCondition_Exprtk(TEXT("var Limit := 2; Speed > Limit")));
	EXPECT_TRUE(NewestDebugMessage().Contains(TEXT("'var' declarations are not supported"))) << TCHAR_TO_UTF8(*NewestDebugMessage());

	// A variable named like a constant is its own symbol; the constant is untouched elsewhere.
	Variable(TEXT("pi"), EVariableType::NUMBER, TEXT("3"));
	EXPECT_TRUE(Events->EvaluateCondition_Exprtk(TEXT("pi == 3")));

	// A string variable takes a string expression's result; a number expression is no string.
	FString Text;
	EXPECT_TRUE(Events->EvaluateString_Exprtk(TEXT("Door + '-' + GetLanguage()"), Text));
	EXPECT_TRUE(Text.StartsWith(TEXT("open-")));
	EXPECT_FALSE(Events->EvaluateString_Exprtk(TEXT("Speed + 1"), Text));
	EXPECT_TRUE(Events->EvaluateCondition_Exprtk(TEXT("InCollaboration() == 'false'"))); // a standalone scene
}

TEST_F(SceneConditions, VariableConditionEventsListenToTheVariablesTheyRead)
{
	UEventsVariable* Speed = Variable(TEXT("Speed"), EVariableType::NUMBER, TEXT("3"));
	UEventsVariable* Other = Variable(TEXT("Other"), EVariableType::NUMBER, TEXT("0"));
	UVornicEventVarConditionChanged* Event = NewObject<UVornicEventVarConditionChanged>(Events);
	Event->Condition = TEXT("SPEED > 4 and Unknown < 2 and sin(Speed) < 2");
	const int32 Before = Speed->Listeners.Num();
	Events->RegisterVarCondEventToVariable(Event);
	EXPECT_EQ(Speed->Listeners.Num(), Before + 1); // once, whatever the letter case
	EXPECT_EQ(Other->Listeners.Num(), 0);

	GEngine->ClearOnScreenDebugMessages();
	UVornicEventVarConditionChanged* Broken = NewObject<UVornicEventVarConditionChanged>(Events);
	Broken->Condition = TEXT("Speed >");
	Events->RegisterVarCondEventToVariable(Broken);
	FColor Colour;
	EXPECT_EQ(NewestDebugMessage(&Colour), TEXT("Failed to ExtractVariables() ->  Speed >"));
	EXPECT_EQ(Colour, FColor::Blue);
	EXPECT_EQ(Speed->Listeners.Num(), Before + 1);
}

TEST_F(SceneConditions, ReplaceNamesRenamesWholeNamesOutsideTexts)
{
	const TMap<FString, FString> Renames = {{TEXT("Door"), TEXT("Door2")}};
	EXPECT_EQ(AVornicEventManager::ReplaceNames(TEXT("Door == 'Door' and DoorX > 1 and door < 2"), Renames),
		TEXT("Door2 == 'Door' and DoorX > 1 and door < 2"));
}

TEST_F(SceneConditions, LuaConditionsAndTheVariablesTheyRead)
{
	UEventsVariable* Speed = Variable(TEXT("Speed"), EVariableType::NUMBER, TEXT("3"));
	Variable(TEXT("Flag"), EVariableType::INTEGER, TEXT("1"));
	lua_State* L = Events->GetLuaState();
	ASSERT_NE(L, nullptr);
	const int Top = lua_gettop(L);
	int32 Reports = 0;
	Events->OnLuaError.AddLambda([&Reports](const FString&) { ++Reports; });
	EXPECT_EQ(Events->EvaluateCondition_Lua(TEXT("Speed > 2")), TOptional<bool>(true));
	EXPECT_FALSE(Events->EvaluateCondition_Lua(TEXT("Flag")).IsSet());
	EXPECT_FALSE(Events->EvaluateCondition_Lua(TEXT("Speed >")).IsSet());
	EXPECT_EQ(lua_gettop(L), Top);
	EXPECT_EQ(Reports, 0);

	const TOptional<TSet<UEventsVariable*>> Read = Events->ExtractVariables(TEXT("math.abs(speed) > 2 and Speed < 5 and Missing"));
	ASSERT_TRUE(Read.IsSet());
	EXPECT_EQ(Read->Num(), 1);
	EXPECT_TRUE(Read->Contains(Speed));
}

// The scene's conditions together cost at most what the scene may spend reading them: once it is
// spent, each further condition is refused whole with a scene error (one log line for the scene),
// and a refused one costs what was read of it.
TEST_F(SceneConditions, TheScenesConditionsAreReadWithinWhatTheyMayCostTogether)
{
	UEventsVariable* Speed = Variable(TEXT("Speed"), EVariableType::NUMBER, TEXT("3"));
	// "(Speed > 2 and Speed < 5)", as it is read, costs 17 steps: 7 for its 25 characters lexed,
	// 10 for its 9 tokens parsed one level deep. Three of them fit.
	const FString Condition = TEXT("Speed > 2 and Speed < 5");
	const VornicTests::FScopedSetting Total(TEXT("VornicSceneLogic"), TEXT("MaxSceneConditionSteps"), TEXT("51"));
	TArray<FString> Reports;
	Events->OnLuaError.AddLambda([&Reports](const FString& Report) { Reports.Add(Report); });
	const VornicTests::FLogLines Log;
	for (int32 Round = 0; Round < 3; ++Round)
	{
		const TOptional<TSet<UEventsVariable*>> Read = Events->ExtractVariables(Condition);
		ASSERT_TRUE(Read.IsSet()) << Round;
		EXPECT_TRUE(Read->Contains(Speed));
	}
	EXPECT_TRUE(Reports.IsEmpty());
	for (int32 Round = 0; Round < 2; ++Round)
	{
		EXPECT_FALSE(Events->ExtractVariables(TEXT("Speed > 1")).IsSet());
	}
	ASSERT_EQ(Reports.Num(), 2);
	EXPECT_NE(Reports[0].Find(TEXT("MaxSceneConditionSteps")), INDEX_NONE) << TCHAR_TO_UTF8(*Reports[0]);
	const TArray<FString> Lines = Log.Copy();
	EXPECT_EQ(Lines.FilterByPredicate([](const FString& Line) { return Line.Contains(TEXT("is refused")); }).Num(), 1);
}

TEST_F(SceneConditions, ScriptsPrintAndReportErrorsOfTheirScene)
{
	TArray<FString> LuaErrors;
	TArray<FString> ScriptErrors;
	Events->OnLuaError.AddLambda([&](const FString& Report) { LuaErrors.Add(Report); });
	Events->OnScriptError.AddLambda([&](const FString& Report) { ScriptErrors.Add(Report); });
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);

	Events->RunLuaScript(TEXT("print('door', 1, nil)"));
	EXPECT_EQ(VornicUITests::LatestScreenMessage(UI), TEXT("door\t1\tnil"));
	EXPECT_EQ(VornicUITests::LatestScreenMessageColour(UI), BACKGROUND_MAIN_COLOR);
	EXPECT_TRUE(LuaErrors.IsEmpty());

	lua_State* L = Events->GetLuaState();
	const int Top = lua_gettop(L);
	Events->RunLuaScript(TEXT("error('the door is locked')"));
	ASSERT_EQ(LuaErrors.Num(), 1);
	EXPECT_EQ(ScriptErrors, LuaErrors);
	EXPECT_TRUE(LuaErrors[0].Contains(TEXT("the door is locked")));
	EXPECT_EQ(VornicUITests::LatestScreenMessageColour(UI), ERROR_COLOR);
	EXPECT_EQ(lua_gettop(L), Top);

	// The prelude's entry point is there, and the sandbox holds.
	Events->RunLuaScript(TEXT("assert(type(InitVornicManagers) == 'function') assert(io == nil and require == nil and os.execute == nil)"));
	EXPECT_EQ(LuaErrors.Num(), 1);
	// Outside a lobby there is no room generator.
	EXPECT_FALSE(Events->GetRoomRandomState().IsSet());
}

TEST_F(SceneConditions, EachEventManagerHasItsOwnLuaState)
{
	// A second scene's manager (two worlds of one process are two managers alike).
	AVornicEventManager* Other = World->GetWorld()->SpawnActor<AVornicEventManager>();
	ASSERT_NE(Other, nullptr);
	ASSERT_NE(Events->GetLuaState(), Other->GetLuaState());
	Events->RunLuaScript(TEXT("only_here = 1"));
	lua_getglobal(Other->GetLuaState(), "only_here");
	EXPECT_TRUE(lua_isnil(Other->GetLuaState(), -1));
	lua_pop(Other->GetLuaState(), 1);

	// Each manager's expressions refresh the platform facts from that manager, whichever made its
	// expressions last.
	World->GameState->SetSelectedWrittenLanguageTag(TEXT("de"));
	Events->EvaluateCondition_Exprtk(TEXT("1"));
	Other->EvaluateCondition_Exprtk(TEXT("1"));
	EXPECT_TRUE(Events->EvaluateCondition_Exprtk(TEXT("GetLanguage() == 'de'")));
	EXPECT_TRUE(Other->EvaluateCondition_Exprtk(TEXT("GetLanguage() == 'de'")));

	// A script's error is its own scene's to report.
	TArray<FString> Mine, Theirs;
	Events->OnLuaError.AddLambda([&Mine](const FString& Report) { Mine.Add(Report); });
	Other->OnLuaError.AddLambda([&Theirs](const FString& Report) { Theirs.Add(Report); });
	Events->RunLuaScript(TEXT("error('here')"));
	EXPECT_EQ(Mine.Num(), 1);
	EXPECT_TRUE(Theirs.IsEmpty());
}

TEST(SceneLuaStates, ALobbySceneDrawsFromTheRoomGenerator)
{
	FPlayOptions Options;
	Options.BeforePlay = [](AVornicViewerGameMode& GameMode)
	{
		UVornicCollabManager* Collab = UVornicCollabManager::Get(&GameMode);
		ASSERT_NE(Collab, nullptr);
		Collab->LobbyGuid = TEXT("abc");
	};
	FPlayWorld Room(Options);
	AVornicEventManager* Events = Room.GameState->EventManagerActor;
	ASSERT_NE(Events, nullptr);
	EXPECT_EQ(Events->GetRoomRandomState().Get(0), 440920332.0);
	// rand() in a condition and math.random in Lua take turns on the one generator.
	EXPECT_TRUE(Events->EvaluateCondition_Exprtk(TEXT("IsNearlyEqual(rand(), 2102404201 / 2147483646)")));
	EXPECT_EQ(Events->GetRoomRandomState().Get(0), 2102404202.0);
	Events->SetRoomRandomState(7.9);
	EXPECT_EQ(Events->GetRoomRandomState().Get(0), 7.0);
	EXPECT_EQ(Events->RoomRandom(), (7.0 * 48271 - 1) / 2147483646);
}
