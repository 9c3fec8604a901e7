// The boolean-expression states: watching the variables a Lua condition names, delivering changed
// results in the next tick generation (the legacy kind also fires its edge outputs), and re-priming.
#include "../EventGraph/GraphTestWorld.h"
#include "EventsSystems/Dynamic/VornicDynamicStateBooleanExpression.h"
#include "EventsSystems/Dynamic/VornicDynamicStateBooleanExpressionLegacy.h"
#include "EventsSystems/Dynamic/VornicWatchRePrime.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Modules/ModuleManager.h"
#include "Tests/LogLines.h"
#include "Tests/ScopedSetting.h"

using namespace VornicGraphTests;

namespace
{
	// The scene's Lua state, for the time of one graph.
	struct FLuaRunning
	{
		FLuaRunning() { FModuleManager::Get().LoadModule(TEXT("UnLua")); }
		~FLuaRunning() { FModuleManager::Get().UnloadModule(TEXT("UnLua")); }
	};

	struct FConditionGraph
	{
		explicit FConditionGraph(const TCHAR* Condition)
		{
			Count = Integer(TEXT("count"));
			Set(TEXT("0"));
			Locked = Integer(TEXT("locked"));
			SetLocked(TEXT("0"));
			State = G.Node<UVornicDynamicStateBooleanExpressionLegacy>(EDynamicNodeKind::State, {{EType::eString, Text(Condition)}},
				{{EType::eExecution}, {EType::eExecution}, {EType::eBoolean}});
			Current = G.Node<UVornicDynamicStateBooleanExpression>(EDynamicNodeKind::State, {{EType::eString, Text(Condition)}}, {{EType::eBoolean}});
			for (UVornicDynamicState* Each : TArray<UVornicDynamicState*>{State, Current})
			{
				Each->OutputPorts[Each->StateOutputIndex]->PreDataChangedDelegate.AddLambda([this, Each](const FVornicDynamicDataPtr& Value) {
					Published.push_back((Each == State ? std::string("legacy ") : std::string("current ")) + Describe(Value) + (VornicWatchRePrime::IsActive() ? " quiet" : ""));
				});
			}
			G.SetUp();
		}

		UEventsVariable* Integer(const TCHAR* Name)
		{
			UEventsVariable* Made = NewObject<UEventsVariable>(G.Events);
			Made->Name = Name;
			Made->VariableType = EVariableType::INTEGER;
			Made->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
			G.Events->AddVariable(Made);
			return Made;
		}

		// The variable's Lua global and its value, then its listeners (as a write from the scene does).
		void Set(const TCHAR* Value)
		{
			G.Events->RunLuaScript(FString::Printf(TEXT("count = %s"), Value));
			Count->ValueFromString(Value);
		}

		void SetLocked(const TCHAR* Value)
		{
			G.Events->RunLuaScript(FString::Printf(TEXT("locked = %s"), Value));
			Locked->ValueFromString(Value);
		}

		std::string Output(UVornicDynamicState* Node) const { return Describe(Node->OutputPorts[Node->StateOutputIndex]->Data); }

		// Declared first so that it outlives the world, whose end may still publish.
		std::vector<std::string> Published;
		FLuaRunning Lua;
		FGraphWorld G;
		UEventsVariable* Count = nullptr;
		UEventsVariable* Locked = nullptr;
		UVornicDynamicStateBooleanExpressionLegacy* State = nullptr;
		UVornicDynamicStateBooleanExpression* Current = nullptr;
	};
}

TEST(BooleanExpressionState, ChangedResultsAreDeliveredOnTheNextTickInOrder)
{
	FConditionGraph Graph(TEXT("count > 2"));
	EXPECT_EQ(Graph.Output(Graph.State), "false");
	EXPECT_EQ(Graph.Output(Graph.Current), "false");
	ASSERT_EQ(Graph.State->Variables.Num(), 1);
	FFirings OnTrue(Graph.State, 0);
	FFirings OnFalse(Graph.State, 1);
	Graph.Published.clear();

	// Same result: nothing is queued.
	Graph.Set(TEXT("1"));
	Graph.G.World.Tick();
	EXPECT_TRUE(Graph.Published.empty());

	// Up and down again within one tick: two deliveries next tick, in order.
	Graph.Set(TEXT("3"));
	Graph.Set(TEXT("2"));
	EXPECT_TRUE(Graph.Published.empty());
	Graph.G.World.Tick();
	// A variable's listeners are told newest first: the node set up later hears each change first.
	EXPECT_EQ(Graph.Published, (std::vector<std::string>{"current true", "legacy true", "current false", "legacy false"}));
	EXPECT_EQ(OnTrue.Num(), 1);
	EXPECT_EQ(OnFalse.Num(), 1);
	ASSERT_EQ(OnTrue.Contexts[0]->NodeData.FindRef(Graph.State->NodeGUID).Num(), 1);
	EXPECT_EQ(Describe(OnTrue.Contexts[0]->NodeData.FindRef(Graph.State->NodeGUID)[0]), "exec");
}

TEST(BooleanExpressionState, ResultsThatAreNoBooleanLeaveTheOutputAlone)
{
	FConditionGraph Graph(TEXT("count > 2 and 5 or nil"));
	EXPECT_EQ(Graph.Output(Graph.State), "none");
	Graph.Set(TEXT("3"));
	Graph.G.World.Tick();
	EXPECT_EQ(Graph.Output(Graph.State), "none");
	EXPECT_FALSE(Graph.State->bValue);
}

TEST(BooleanExpressionState, ANumberAfterATrueResultKeepsTheTrueOutput)
{
	FConditionGraph Shown(TEXT("count == 3 or (count == 4 and 5) or false"));
	Shown.Set(TEXT("3"));
	Shown.G.World.Tick();
	EXPECT_EQ(Shown.Output(Shown.Current), "true");
	Shown.Published.clear();
	Shown.Set(TEXT("4"));
	Shown.G.World.Tick();
	EXPECT_TRUE(Shown.Published.empty());
	EXPECT_EQ(Shown.Output(Shown.Current), "true");
	Shown.Set(TEXT("0"));
	Shown.G.World.Tick();
	EXPECT_EQ(Shown.Output(Shown.Current), "false");
}

TEST(BooleanExpressionState, AConditionThatDoesNotCompilePublishesNothing)
{
	FConditionGraph Broken(TEXT("count >"));
	Broken.Set(TEXT("5"));
	Broken.G.World.Tick();
	EXPECT_TRUE(Broken.Published.empty());
}

// A condition is watched on every name it reads, or refused whole: one within its cap follows its
// late guard, one past it publishes nothing (the scene is told) rather than a state the guard it
// would not watch leaves stale.
TEST(BooleanExpressionState, AConditionIsWatchedOnItsLateGuardOrRefusedWhole)
{
	const FString Guarded = TEXT("count > 2 and") + FString::ChrN(40, TCHAR(' ')) + TEXT("locked == 0");
	for (const bool bPastCap : {false, true})
	{
		SCOPED_TRACE(bPastCap);
		// Past the cap: the guard's name is cut.
		const VornicTests::FScopedSetting Cap(TEXT("VornicSceneLogic"), TEXT("MaxLuaConditionChars"), *FString::FromInt(Guarded.Len() - (bPastCap ? 8 : 0)));
		const VornicTests::FLogLines Log;
		FConditionGraph Graph(*Guarded);
		Graph.Set(TEXT("3"));
		Graph.G.World.Tick();
		Graph.SetLocked(TEXT("1"));
		Graph.G.World.Tick();
		for (UVornicDynamicState* Node : TArray<UVornicDynamicState*>{Graph.State, Graph.Current})
		{
			EXPECT_EQ(Graph.Output(Node), bPastCap ? "none" : "false");
		}
		EXPECT_EQ(Log.Contains(TEXT("is refused")), bPastCap);
		if (!bPastCap)
		{
			EXPECT_EQ(Graph.Published, (std::vector<std::string>{"legacy false", "current false", "current true", "legacy true", "current false", "legacy false"}));
		}
	}
}

// Each reading's conditions are read within what one reading may spend on them, and once: a later
// reading in the same scene (a package added, after others were added and removed) passes over
// the states read before it again without reading or paying for their conditions again, and has
// the whole allowance for its own.
TEST(BooleanExpressionState, EachReadingPaysForItsOwnConditionsOnce)
{
	// About 107 steps each, almost all of them its 409 characters lexed: the two states of one
	// reading fit, a third condition would not.
	const FString Padded = TEXT("count > 2") + FString::ChrN(400, TCHAR(' '));
	const TCHAR* Condition = *Padded;
	const VornicTests::FScopedSetting Total(TEXT("VornicSceneLogic"), TEXT("MaxSceneConditionSteps"), TEXT("250"));
	const VornicTests::FLogLines Log;
	FConditionGraph Graph(Condition);
	TArray<UVornicDynamicState*> States{Graph.State, Graph.Current};
	for (int32 Reading = 1; Reading < 3; ++Reading)
	{
		UVornicDynamicState* Legacy = Graph.G.Node<UVornicDynamicStateBooleanExpressionLegacy>(EDynamicNodeKind::State, {{EType::eString, Text(Condition)}},
			{{EType::eExecution}, {EType::eExecution}, {EType::eBoolean}});
		UVornicDynamicState* Current = Graph.G.Node<UVornicDynamicStateBooleanExpression>(EDynamicNodeKind::State, {{EType::eString, Text(Condition)}}, {{EType::eBoolean}});
		Legacy->FinalizeLoad();
		Current->FinalizeLoad();
		Graph.G.Events->SetUpDynamicSystems();
		States.Append({Legacy, Current});
	}
	Graph.Set(TEXT("3"));
	Graph.G.World.Tick();
	for (int32 Index = 0; Index < States.Num(); ++Index)
	{
		EXPECT_EQ(Graph.Output(States[Index]), "true") << "state " << Index << " of reading " << Index / 2;
	}
	EXPECT_FALSE(Log.Contains(TEXT("is refused")));
}

TEST(BooleanExpressionState, RePrimeNotifiesOnlyAChangeAndQuietly)
{
	FConditionGraph Graph(TEXT("count > 2"));
	FFirings OnTrue(Graph.State, 0);
	Graph.Published.clear();
	const FVornicDynamicDataPtr Before = Graph.State->OutputPorts[2]->Data;
	Graph.State->RePrime();
	EXPECT_TRUE(Graph.Published.empty());
	EXPECT_NE(Graph.State->OutputPorts[2]->Data, Before);

	// Set silently so that the result flips: the re-prime announces it inside a re-prime scope and
	// fires no execution output.
	Graph.G.Events->RunLuaScript(TEXT("count = 9"));
	Graph.Count->ParseFromString(TEXT("9"));
	Graph.State->RePrime();
	EXPECT_EQ(Graph.Published, (std::vector<std::string>{"legacy true quiet"}));
	EXPECT_EQ(OnTrue.Num(), 0);
	EXPECT_FALSE(VornicWatchRePrime::IsActive());
}

TEST(BooleanExpressionState, SilentRoomRowsRePrimeTheStatesWithoutEdges)
{
	FConditionGraph Graph(TEXT("count > 2"));
	UVornicRoomClock* Clock = NewObject<UVornicRoomClock>(Graph.G.Events);
	Clock->Mode = UVornicRoomClock::Follower;
	Clock->Owner = Graph.G.Events;
	Graph.G.Events->RoomClock = Clock;
	FFirings OnTrue(Graph.State, 0);
	Graph.Published.clear();

	// A host frame whose settled rows set the variable silently: the states publish the new result
	// quietly, and no edge output fires (not now, not on a later tick).
	const FString Row = FString::Printf(TEXT("{\"c\":1,\"sv\":[[\"%s\",\"9\"]]}"), *UVornicRoomClock::Key(Graph.Count->VariableGUID));
	TSharedPtr<FJsonObject> Frame;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Row), Frame));
	Clock->Receive(Frame.ToSharedRef());
	for (int32 Step = 0; Step < 3; ++Step)
	{
		Graph.G.World.Tick();
	}
	EXPECT_EQ(Graph.Count->ValueToRoomText(), TEXT("9"));
	EXPECT_EQ(Graph.Published, (std::vector<std::string>{"current true quiet", "legacy true quiet"}));
	EXPECT_EQ(OnTrue.Num(), 0);

	// The same row again changes nothing and re-primes nothing.
	Graph.Published.clear();
	TSharedPtr<FJsonObject> Again;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Row.Replace(TEXT("\"c\":1"), TEXT("\"c\":2"))), Again));
	Clock->Receive(Again.ToSharedRef());
	Graph.G.World.Tick();
	EXPECT_TRUE(Graph.Published.empty());
}
