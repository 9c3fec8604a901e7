// The scripted test driver: present only in the viewer's test mode; node lookup by name with an
// optional GUID prefix, node facts, key presses and steps chained on the room clock, each answered
// with one text ("!" and a reason for a refusal).
#include "../Play/PlayTestWorld.h"

#include "EventsSystems/VornicEventManager.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "Managers/VornicUIManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "LuaHelpers/VornicLuaManager.h"
#include "LuaHelpers/VornicLuaTest.h"
#include "Misc/CommandLine.h"
#include "Modules/ModuleManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "lua.hpp"

using namespace VornicPlayTests;

namespace
{
	// Runs the driver against a play world with a main document and the UnLua module loaded. The
	// driver is handed out only while "-luatest" is on the command line, so SetUp adds the flag
	// before asking for it and TearDown restores the saved line. The tests call the driver's
	// methods directly and compare the texts a script would get.
	class LuaTestDriver : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FModuleManager::Get().LoadModule(TEXT("UnLua"));
			World.MakeMainDocument();
			Events = World.GameState->EventManagerActor;
			ASSERT_NE(Events, nullptr);
			ASSERT_NE(Events->LuaManager, nullptr);
			Saved = FCommandLine::Get();
			FCommandLine::Set(*(Saved + TEXT(" -luatest")));
			Driver = Events->LuaManager->GetTestHelper();
			ASSERT_NE(Driver, nullptr);
		}

		void TearDown() override
		{
			// The command line is shared by the whole process, so a flag left behind would put
			// later tests in test mode.
			FCommandLine::Set(*Saved);
			FModuleManager::Get().UnloadModule(TEXT("UnLua"));
		}

		// Creates a node with a chosen GUID and name and enters it in the main package. The GUID
		// is fixed by the caller so that tests can spell out its first digits.
		AVornicTransformNode* Spawn(const TCHAR* Name, const FGuid& Guid)
		{
			AVornicTransformNode* Node = World.GetWorld()->SpawnActor<AVornicTransformNode>();
			Node->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, Guid));
			Node->SetNodeName(Name);
			World.GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID)->AddEntity(FVornicEntityRef(Node));
			return Node;
		}

		FPlayWorld World;
		AVornicEventManager* Events = nullptr;
		UVornicLuaTest* Driver = nullptr;
		FString Saved;
	};
}

TEST_F(LuaTestDriver, OnlyTheTestModeHasADriver)
{
	EXPECT_EQ(Events->LuaManager->GetTestHelper(), Driver);
	EXPECT_EQ(Driver->EventManager.Get(), Events);
	// The flag is taken away and a new manager is asked, because the existing one has already
	// handed out its driver.
	FCommandLine::Set(*Saved);
	EXPECT_EQ(NewObject<UVornicLuaManager>(Events)->GetTestHelper(), nullptr);
}

TEST_F(LuaTestDriver, NamesWithAGuidPrefixPickTheirNode)
{
	// The first number supplies the first eight digits, so this GUID begins ab12cd34 and the next
	// one 77ee0000. Both nodes share a name, and only the prefix can tell them apart.
	AVornicTransformNode* First = Spawn(TEXT("Lever"), FGuid(0xAB12CD34, 1, 2, 3));
	AVornicTransformNode* Second = Spawn(TEXT("Lever"), FGuid(0x77EE0000, 1, 2, 3));
	AVornicTransformNode* Hashed = Spawn(TEXT("Lever#abc"), FGuid(0x10, 1, 2, 3));
	AVornicTransformNode* Leading = Spawn(TEXT("#ab12"), FGuid(0x11, 1, 2, 3));
	struct FCase
	{
		const TCHAR* Name;
		AVornicTransformNode* Expected;
	};
	// A valid prefix matches in either case. "Lever#9999" is well formed but fits neither Lever,
	// and gives null instead of falling back to the plain name. The 33-digit entry starts with the
	// first Lever's full GUID and still finds nothing, because one digit too many turns the text
	// into a plain name.
	const FCase Cases[] = {
		{TEXT("Lever"), First},
		{TEXT("Lever#77EE"), Second},
		{TEXT("Lever#ab12cd"), First},
		{TEXT("Lever#9999"), nullptr},
		// Three digits, a non-hexadecimal character, 33 digits or a leading "#": the whole name.
		{TEXT("Lever#abc"), Hashed},
		{TEXT("Lever#ab1g"), nullptr},
		{TEXT("Lever#ab12cd340000000100000002000000030"), nullptr},
		{TEXT("#ab12"), Leading},
		{TEXT("Lever#"), nullptr},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Driver->FindNode(Case.Name), Case.Expected) << TCHAR_TO_UTF8(Case.Name);
	}
	EXPECT_EQ(Driver->Locate(TEXT("Nothing")), TEXT("!no node named Nothing"));
	EXPECT_FALSE(Driver->Locate(TEXT("Lever#77ee")).StartsWith(TEXT("!")));
	// The length lost by removing the tabs is the number of tabs: two, so the answer has three
	// fields.
	EXPECT_EQ(Driver->Locate(TEXT("Lever#77ee")).Len() - Driver->Locate(TEXT("Lever#77ee")).Replace(TEXT("\t"), TEXT("")).Len(), 2);
	EXPECT_EQ(Driver->Grabbable(TEXT("Lever")), TEXT("0"));
	// The facts come in one tab-separated line; "wrc=-" stands for a node that is not a variable
	// writer.
	EXPECT_EQ(Driver->Facts(TEXT("Lever"), TEXT("wood.png")), TEXT("sim=0\tcol=1\ttex=0\twrc=-"));

	// A variable writer reports its colour with two decimals.
	AVornicVariableWriterNode* Writer = World.GetWorld()->SpawnActor<AVornicVariableWriterNode>();
	Writer->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0x12, 1, 2, 3)));
	Writer->SetNodeName(TEXT("Pen"));
	World.GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID)->AddEntity(FVornicEntityRef(Writer));
	Writer->SetColor(FLinearColor(1.f, 0.5f, 0.25f, 1.f));
	EXPECT_EQ(Driver->Facts(TEXT("Pen"), TEXT("")), TEXT("sim=0\tcol=1\ttex=0\twrc=1.00,0.50,0.25"));
}

TEST_F(LuaTestDriver, KeysAndRepliesAnswerWithTexts)
{
	EXPECT_EQ(Driver->Key(TEXT(""), true), TEXT("!no key named "));
	EXPECT_EQ(Driver->Key(TEXT("NoSuchKey"), true), TEXT("!no key named NoSuchKey"));
	EXPECT_EQ(Driver->Key(TEXT("SpaceBar"), true), TEXT(""));
	// Releases the key pressed just before, so it does not stay down.
	EXPECT_EQ(Driver->Key(TEXT("SpaceBar"), false), TEXT(""));
	EXPECT_EQ(Driver->Reply(TEXT("{\"done\":1}")), TEXT(""));
	EXPECT_EQ(Driver->ReplyText, TEXT("{\"done\":1}"));
	EXPECT_EQ(Driver->Trace(TEXT("step")), TEXT(""));
}

TEST_F(LuaTestDriver, ChainsRunLaterInTheirOwnLineageOnlyOnAHostOrSoloViewer)
{
	UVornicRoomClock* Clock = Events->RoomClock;
	ASSERT_NE(Clock, nullptr);
	EXPECT_STREQ(TCHAR_TO_UTF8(*Driver->ClockMode()), "solo");
	// A solo viewer's chain gets no lineage of its own, so the answer is -1.
	EXPECT_EQ(Driver->ChainAfter(0.5, TEXT("chained = (chained or 0) + 1")), TEXT("-1"));
	// 0.25 s is short of the 0.5 s delay, so the first reading must find nil; after the next 0.5 s
	// the clock stands at 0.75 s and the step has run once.
	World.TickFor(0.25f);
	Events->RunLuaScript(TEXT("VornicTestSeen = chained"));
	World.TickFor(0.5f);
	Events->RunLuaScript(TEXT("VornicTestLater = chained"));
	// Both start with the value that fails its check, so a reading that never happened cannot
	// pass.
	bool bSeen = true;
	double Later = 0;
	{
		lua_State* L = Events->GetLuaState();
		ASSERT_NE(L, nullptr);
		lua_getglobal(L, "VornicTestSeen");
		bSeen = !lua_isnil(L, -1);
		lua_getglobal(L, "VornicTestLater");
		Later = lua_tonumber(L, -1);
		// Both globals are still on the stack; popping them leaves it as it was found.
		lua_pop(L, 2);
	}
	EXPECT_FALSE(bSeen);
	EXPECT_EQ(Later, 1.0);

	// No delay, or a negative one, still waits for the timer (0.01 s), never runs inside the call.
	for (const double Delay : {0.0, -3.0})
	{
		// Adding without a default works here because the chain above left the counter at 1; the
		// two passes take it to 2 and then 3.
		Driver->ChainAfter(Delay, TEXT("chained = chained + 1"));
		Events->RunLuaScript(TEXT("VornicTestSeen = chained"));
		World.TickFor(0.05f);
		Events->RunLuaScript(TEXT("VornicTestLater = chained"));
		lua_State* L = Events->GetLuaState();
		lua_getglobal(L, "VornicTestSeen");
		lua_getglobal(L, "VornicTestLater");
		// Index -1 is the value pushed last, the later reading, and -2 the one taken right after
		// the call.
		EXPECT_EQ(lua_tonumber(L, -1), lua_tonumber(L, -2) + 1.0) << Delay;
		lua_pop(L, 2);
	}

	Clock->Mode = UVornicRoomClock::Host;
	// The counter is read first because the answers are relative to it: from 4 the two chains
	// would get "5" and "6".
	const int32 Before = Clock->LineageCounter;
	EXPECT_STREQ(TCHAR_TO_UTF8(*Driver->ClockMode()), "host");
	EXPECT_EQ(Driver->ChainAfter(1.0, TEXT("")), FString::FromInt(Before + 1));
	EXPECT_EQ(Driver->ChainAfter(1.0, TEXT("")), FString::FromInt(Before + 2));
	// Starting a chain hands out a number but does not move the caller into that lineage.
	EXPECT_EQ(Clock->Lineage, -1);
	Clock->Mode = UVornicRoomClock::Follower;
	EXPECT_STREQ(TCHAR_TO_UTF8(*Driver->ClockMode()), "follower");
	EXPECT_EQ(Driver->ChainAfter(1.0, TEXT("")), TEXT("!only the room host or a solo viewer starts a test chain"));
	Clock->Mode = UVornicRoomClock::Solo;
}

TEST_F(LuaTestDriver, PagePressesAreAnsweredByTicketThroughThePageBridge)
{
	AVornicTransformNode* Panel = Spawn(TEXT("Panel"), FGuid(0x20, 1, 2, 3));
	Spawn(TEXT("Bare"), FGuid(0x21, 1, 2, 3));
	EXPECT_EQ(Driver->PressButton(TEXT("Nothing"), TEXT("ok")), TEXT("!no node named Nothing"));
	EXPECT_EQ(Driver->PressButton(TEXT("Bare"), TEXT("ok")), TEXT("!Bare has no page loaded"));
	UVornicWebPageBridgeComponent* Bridge = NewObject<UVornicWebPageBridgeComponent>(Panel);
	Bridge->RegisterComponent();
	TArray<FString> Ran;
	// Stands in for the browser: scripts meant for the page are collected here, and the test plays
	// the page's part by calling testpressed.
	Bridge->RunScript.BindLambda([&Ran](const FString& Script) { Ran.Add(Script); });
	Bridge->PageLoaded(true);
	ASSERT_TRUE(Bridge->HasLoadedPage());
	// Drops whatever loading the page may have run, so only the presses are counted.
	Ran.Reset();
	EXPECT_EQ(Driver->PressButton(TEXT("Panel"), TEXT("ok")), TEXT(""));
	// The first press holds ticket p1, so the next two get p2 and p3.
	EXPECT_EQ(Driver->PressCount, 1);
	Ran.Reset();

	TArray<FString> Answers;
	Driver->OnPressAnswered.BindLambda([&Answers](int64 Owner, const FString& Result, int32 Waiting) {
		Answers.Add(FString::Printf(TEXT("%lld|%s|%d"), static_cast<long long>(Owner), *Result, Waiting));
	});
	// The button id reaches the page as a string literal, whatever it holds.
	EXPECT_EQ(Driver->PressButton(TEXT("Panel"), TEXT("say \"hi\"\\\u2028")), TEXT(""));
	ASSERT_EQ(Ran.Num(), 1);
	// The quotes, the backslash and the line separator U+2028 all arrive escaped, so the id cannot
	// end the literal early.
	EXPECT_TRUE(Ran[0].StartsWith(TEXT("(function(){var id=\"say \\\"hi\\\"\\\\\\u2028\",t=\"p2\",")));
	EXPECT_EQ(Driver->PressButton(TEXT("Panel"), TEXT("next")), TEXT(""));
	EXPECT_EQ(Driver->PressesWaiting(-1), 3);
	UVornicWebPageJSBridge* Page = Bridge->GetPageObject();
	// Answers are matched by ticket, not by order. p3 leaves two waiting and p2 leaves one; the
	// repeated p2 and the unknown p9 are dropped, so only two answers are reported.
	Page->testpressed(TEXT("p3"), TEXT("0"));
	Page->testpressed(TEXT("p2"), TEXT("1"));
	Page->testpressed(TEXT("p2"), TEXT("1"));
	Page->testpressed(TEXT("p9"), TEXT("1"));
	EXPECT_EQ(Answers, (TArray<FString>{TEXT("-1|Panel has no button with id or label next|2"), TEXT("-1||1")}));
	EXPECT_EQ(Driver->PressesWaiting(-1), 1);
	// The first press is never answered by its page: it times out and stops waiting.
	World.TickFor(UVornicLuaTest::PressTimeoutSeconds + 0.5f);
	ASSERT_EQ(Answers.Num(), 3);
	EXPECT_EQ(Answers[2], TEXT("-1|Panel did not answer the press of ok|0"));
	EXPECT_EQ(Driver->PressesWaiting(-1), 0);

	EXPECT_EQ(Driver->PanelAlpha(TEXT("Bare"), 0.5, 0.5), TEXT("!Bare has no page"));
}

TEST_F(LuaTestDriver, NoticesAndMessageBoxesComeFromTheUIManager)
{
	UVornicUIManager* UI = World.GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	EXPECT_EQ(Driver->Notice(), TEXT(""));
	UI->SetConnectionNotice(TEXT("Reconnecting to the room"));
	EXPECT_EQ(Driver->Notice(), TEXT("Reconnecting to the room"));
	// A connection notice is not a message box, so there is nothing to dismiss yet.
	EXPECT_EQ(Driver->DismissMessages(), TEXT("0"));
	UI->ShowMessage(FString(), TEXT("one"), FMessageCallbacks());
	UI->ShowMessage(FString(), TEXT("two"), FMessageCallbacks());
	EXPECT_EQ(Driver->DismissMessages(), TEXT("2"));
	// The count covers the boxes closed by this very call, so a second call finds none.
	EXPECT_EQ(Driver->DismissMessages(), TEXT("0"));
	EXPECT_EQ(Driver->AiSilence(TEXT("Ada")), TEXT("!no AI agent named Ada"));
	// Outside a room the status and the peer list still answer with plain texts; only Home, which
	// needs a room, refuses.
	EXPECT_EQ(Driver->RoomStatus(), TEXT("off"));
	EXPECT_EQ(Driver->Peers(), TEXT(""));
	EXPECT_EQ(Driver->Home(), TEXT("!not in a room"));
}
