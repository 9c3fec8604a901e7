// The scripted test driver acting as the local desktop user: a script grabs, moves and lets go of a
// node with the test hand and taps another; refusals are texts beginning with "!".
#include "InteractionTestWorld.h"
#include "../LuaHelpers/LuaScriptFiles.h"

#include "Actions/VornicActionGrabComponent.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "LuaHelpers/VornicLuaTest.h"
#include "Misc/CommandLine.h"
#include "Misc/FileHelper.h"
#include "Modules/ModuleManager.h"
#include "lua.hpp"

#include <cstdio>
#include <string>

using namespace VornicLuaTests;

namespace
{
	// Fixture whose world runs with the Lua test switch on. Grabs collects the grab events the
	// event manager broadcasts, so a test can compare the driver's text answers with what was
	// really announced.
	class ScriptedTestDriver : public VornicInteractionTests::FDesktopInteractionTest
	{
	protected:
		void SetUp() override
		{
			// The module and the switch go in before the base SetUp, so both are in place while
			// the world is being built.
			FModuleManager::Get().LoadModule(TEXT("UnLua"));
			Saved = FCommandLine::Get();
			FCommandLine::Set(*(Saved + TEXT(" -luatest")));
			FDesktopInteractionTest::SetUp();
			Play->MakeMainDocument();
			Events = Play->GameState->EventManagerActor;
			ASSERT_NE(Events, nullptr);
			ASSERT_NE(Events->LuaManager, nullptr);
			Driver = Events->LuaManager->GetTestHelper();
			ASSERT_NE(Driver, nullptr);
			// The lambda holds a bare pointer to the fixture, which is fine because the base
			// TearDown runs while the fixture still exists.
			Events->OnNodeGrab.AddLambda([this](AVornicTransformNode* Node, AVornicController*, bool bOn) {
				Grabs.Add(FString::Printf(TEXT("%s %s"), Node ? *Node->GetNodeName() : TEXT("?"), bOn ? TEXT("on") : TEXT("off")));
			});
		}

		void TearDown() override
		{
			// Undoes SetUp in reverse: the base fixture goes first, while the module is still
			// loaded. This also runs when an assertion ended SetUp early.
			FDesktopInteractionTest::TearDown();
			FCommandLine::Set(*Saved);
			FModuleManager::Get().UnloadModule(TEXT("UnLua"));
		}

		// A node the driver finds by name.
		AVornicTransformNode* Named(AVornicTransformNode* Node, const TCHAR* Name, uint32 Seed)
		{
			// Only the seed varies in this GUID, so two nodes of one test need different seeds.
			Node->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(Seed, 1, 2, 3)));
			Node->SetNodeName(Name);
			Play->GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID)->AddEntity(FVornicEntityRef(Node));
			return Node;
		}

		// Reads the global VornicSteps list in script order, leaving the Lua stack as it was
		// found.
		TArray<FString> Steps()
		{
			TArray<FString> Out;
			lua_State* L = Events->GetLuaState();
			lua_getglobal(L, "VornicSteps");
			// A missing or non-table global counts as zero steps, so the test fails on the
			// comparison.
			const int32 Count = lua_istable(L, -1) ? static_cast<int32>(luaL_len(L, -1)) : 0;
			for (int32 Index = 1; Index <= Count; ++Index)
			{
				lua_rawgeti(L, -1, Index);
				Out.Add(UTF8_TO_TCHAR(lua_tostring(L, -1)));
				// Popping the entry puts the table back at index -1 for the next lua_rawgeti.
				lua_pop(L, 1);
			}
			lua_pop(L, 1);
			return Out;
		}

		AVornicEventManager* Events = nullptr;
		UVornicLuaTest* Driver = nullptr;
		TArray<FString> Grabs;
		FString Saved;
	};
}

TEST_F(ScriptedTestDriver, AScriptGrabsMovesLetsGoAndTapsToItsEnd)
{
	ASSERT_TRUE(StockLuaAccepts("driver_steps.lua"));
	AVornicTransformNode* Crate = Named(GrabbableNode(Eye + FVector(0, 100, 0)), TEXT("Crate"), 0xC1);
	UCountingAction* Action = nullptr;
	Named(MakeNode(Eye + FVector(400, 0, 0), TriggerChannel::Channel1, &Action), TEXT("Button"), 0xB1);
	const FVector Before = Crate->GetNodeGlobalLocation();

	Events->RunLuaScript(ReadScript("driver_steps.lua"));
	lua_State* L = Events->GetLuaState();
	lua_getglobal(L, "VornicStepsDone");
	// An unset global reads as nil, which converts to false, so a script that never sets the flag
	// fails here.
	EXPECT_TRUE(lua_toboolean(L, -1));
	lua_pop(L, 1);

	const TArray<FString> Got = Steps();
	// Read after the crate was let go, yet it must match the position the script reported while
	// holding it, to six decimals. A release that shifted the crate would show up.
	const FVector After = Crate->GetNodeGlobalLocation();
	const TArray<FString> Expected = {
		TEXT("grab="),
		TEXT("again=!the test hand already holds something"),
		TEXT("held=Crate"),
		TEXT("move="),
		FString::Printf(TEXT("moved=%.6f\t%.6f\t%.6f"), After.X, After.Y, After.Z),
		TEXT("letgo="),
		TEXT("letgo2=!the test hand holds nothing"),
		TEXT("tap="),
		TEXT("tapnothing=!Crate has nothing to tap (no trigger on it or its parents)"),
		TEXT("nonode=!no node named Nothing"),
	};
	EXPECT_EQ(Got, Expected);
	// The held crate went one document unit along X; the grab began and ended once, the tap ran the
	// button's action once.
	EXPECT_NEAR(After.X - Before.X, 1.0, 1e-3);
	EXPECT_NEAR(After.Y, Before.Y, 1e-3);
	// Two entries only: the refused second grab and second release must not broadcast anything.
	EXPECT_EQ(Grabs, (TArray<FString>{TEXT("Crate on"), TEXT("Crate off")}));
	EXPECT_FALSE(Handler->IsGrabbing(0));
	EXPECT_EQ(Action->Begins, 1);
	EXPECT_EQ(Action->Ends, 1);
}

TEST_F(ScriptedTestDriver, RefusedGrabsLeaveTheHandAsItWasAndLockedInteractionRefusesGrabsAndTaps)
{
	AVornicTransformNode* Plain = Named(MakeNode(Eye + FVector(0, 100, 0)), TEXT("Plain"), 0xA1);
	AVornicTransformNode* Crate = Named(GrabbableNode(Eye + FVector(0, -100, 0)), TEXT("Crate"), 0xA2);
	EXPECT_EQ(Driver->Grab(TEXT("Plain")), TEXT("!Plain is not grabbable"));
	EXPECT_EQ(Driver->Held(), TEXT(""));
	EXPECT_EQ(Driver->MoveHeld(0, 0, 0), TEXT("!the test hand holds nothing"));

	// A placed hand goes back to where it was when the grab is refused.
	USceneComponent* Hand = Pawn->GetGrabComponent(0);
	ASSERT_NE(Hand, nullptr);
	const FTransform Rest = Hand->GetRelativeTransform();
	Driver->PlaceHand(Eye + FVector(50, 50, 50));
	// Placing the hand twice checks that RestoreHand returns to the rest pose and not to the first
	// placement at 50, 50, 50.
	Driver->PlaceHand(Eye + FVector(60, 60, 60));
	EXPECT_FALSE(Hand->GetRelativeTransform().Equals(Rest));
	// A node made grabbable is refused with the same text as Plain while it ignores grabbing.
	Crate->IgnoreGrabbing(true);
	EXPECT_EQ(Driver->Grab(TEXT("Crate")), TEXT("!Crate is not grabbable"));
	Crate->IgnoreGrabbing(false);
	Driver->RestoreHand();
	EXPECT_TRUE(Hand->GetRelativeTransform().Equals(Rest));

	Player->ToggleAllInteractions(false);
	const FString Locked = TEXT("!interaction is locked (the host has Clients interaction off)");
	EXPECT_EQ(Driver->Grab(TEXT("Crate")), Locked);
	EXPECT_EQ(Driver->Tap(TEXT("Plain")), Locked);
	// An unknown name is still reported as such under the lock, so the lock does not mask it.
	EXPECT_EQ(Driver->Grab(TEXT("Nothing")), TEXT("!no node named Nothing"));
	(void)Plain;
}

TEST_F(ScriptedTestDriver, HeldNamesEveryNodeTheUserHoldsOneALine)
{
	Named(GrabbableNode(Eye + FVector(0, 100, 0)), TEXT("Crate"), 0xD1);
	AVornicTransformNode* Box = Named(GrabbableNode(Eye + FVector(0, -100, 0)), TEXT("Box"), 0xD2);
	ASSERT_EQ(Driver->Grab(TEXT("Crate")), TEXT(""));
	// The other hand holds the box; the test hand is still the one that holds the crate.
	ASSERT_TRUE(Handler->ScriptBeginGrab(2, Box));
	// One name per line, whichever hand holds the node.
	EXPECT_EQ(Driver->Held(), TEXT("Crate\nBox"));
	EXPECT_EQ(Driver->Grab(TEXT("Box")), TEXT("!the test hand already holds something"));
	// Letting go releases the test hand's crate alone, so the box stays held by 2 until
	// ScriptEndGrab.
	EXPECT_EQ(Driver->LetGo(), TEXT(""));
	EXPECT_EQ(Driver->Held(), TEXT("Box"));
	Handler->ScriptEndGrab(2);
}
