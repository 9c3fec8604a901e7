// Maps described as content, travel between them, options, and travel failures.
#include <gtest/gtest.h>

#include "Engine/ContentRegistry.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/WorldSettings.h"
#include "Kismet/GameplayStatics.h"
#include "Misc/OutputDeviceMemory.h"
#include "Tests/EngineTestFixture.h"
#include "TravelTestTypes.h"
#include "UObject/SoftObjectPath.h"

#include <ostream>

// Registers two maps and a Blueprint class as text, then drives a test world through travel
// between them and checks what the new world, its game mode and the failure event report. SetUp
// repeats the registration before each TravelTest case and resets two statics, which outlive the
// worlds that write to them. OpenLevel and ServerTravel only queue a travel, so the tests call
// Tick before looking at the new world, while the result of Test.Travel is checked straight after
// the call. The last case needs no world and covers option strings, URLs and network versions.
// PrintTo lets gtest show an FString as quoted text.
inline void PrintTo(const FString& Value, std::ostream* Out)
{
	*Out << '"' << TCHAR_TO_UTF8(*Value) << '"';
}

namespace
{
	// Runs before each TravelTest case on the one shared registry, so registering paths it already
	// knows has to succeed again. A failed ASSERT leaves only this function; SetUp still does its
	// resets, and gtest then skips the test body.
	void DescribeTestMaps()
	{
		FContentRegistry& Registry = FContentRegistry::Get();
		// This map gives the game mode as a bare class name and the actor class as a full script
		// path; TravelB does the reverse, so both spellings are covered. Number is 7 here and 9 in
		// TravelB, which tells the two markers apart.
		ASSERT_TRUE(Registry.AddDescriptionFromText(TEXT(
			"Type = Map\n"
			"Path = /Game/Tests/TravelA\n"
			"GameMode = TravelTestGameMode\n"
			"[Actor]\n"
			"Name = Marker\n"
			"Class = /Script/EngineTestsTravel.TravelMarkerActor\n"
			"Location = (X=1,Y=2,Z=3)\n"
			"Tags = First, Placed\n"
			"Property.Number = 7\n"), TEXT("TravelA")));
		// The path is written as package.asset, yet the tests travel to /Game/Tests/TravelB, so
		// both forms have to lead to the same map.
		ASSERT_TRUE(Registry.AddDescriptionFromText(TEXT(
			"# A map that names its game mode through a Blueprint class path.\n"
			"Type = Map\n"
			"Path = /Game/Tests/TravelB.TravelB\n"
			"GameMode = /Game/Blueprint/BP_TravelMode.BP_TravelMode_C\n"
			"[Actor]\n"
			"Class = TravelMarkerActor\n"
			"Property.Number = 9\n"), TEXT("TravelB")));
		// A path and a native parent are all this Blueprint has: its _C path is expected to
		// resolve to ATravelTestGameMode itself, not to a subclass.
		ASSERT_TRUE(Registry.AddDescriptionFromText(TEXT(
			"Type = Blueprint\n"
			"Path = /Game/Blueprint/BP_TravelMode\n"
			"ParentClass = /Script/EngineTestsTravel.TravelTestGameMode\n"), TEXT("BP_TravelMode")));
	}
}

// LastMapName and LastOptions are not reset here, so a case may read them only after a load that
// ran ATravelTestGameMode::InitGame.
class TravelTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		DescribeTestMaps();
		// An earlier world may have added reasons while it was torn down, and the OpenLevel case
		// compares the whole list.
		ATravelMarkerActor::EndPlayReasons.Reset();
		ATravelTestGameMode::StartPlayCount = 0;
	}
};

TEST_F(TravelTest, MapsBuildTheirPlacedActorsAndGameMode)
{
	FTestWorld::FOptions Options;
	// The option follows the map path after '?'. The world is still expected to be named TravelA,
	// with Color=Red arriving in the game mode's options.
	Options.Map = TEXT("/Game/Tests/TravelA?Color=Red");
	Options.GameInstanceClass = UTravelTestGameInstance::StaticClass();
	FTestWorld Test(Options);
	UWorld* World = Test.GetWorld();
	ASSERT_NE(World, nullptr);
	EXPECT_EQ(World->GetMapName(), TEXT("TravelA"));
	EXPECT_EQ(UGameplayStatics::GetCurrentLevelName(World), TEXT("TravelA"));
	EXPECT_TRUE(World->HasBegunPlay());
	ATravelMarkerActor* Marker = Cast<ATravelMarkerActor>(UGameplayStatics::GetActorOfClass(World, ATravelMarkerActor::StaticClass()));
	ASSERT_NE(Marker, nullptr);
	EXPECT_EQ(Marker->GetFName(), FName(TEXT("Marker")));
	// The member's default is 0, so 7 can only come from the Property.Number line of the
	// description.
	EXPECT_EQ(Marker->Number, 7);
	EXPECT_TRUE(Marker->ActorHasTag(FName(TEXT("Placed"))));
	EXPECT_TRUE(Marker->HasActorBegunPlay());
	// The description says TravelTestGameMode, without the A prefix of the C++ class.
	EXPECT_NE(Cast<ATravelTestGameMode>(World->GetAuthGameMode<AGameModeBase>()), nullptr);
	EXPECT_NE(World->GetGameState(), nullptr);
	EXPECT_EQ(ATravelTestGameMode::LastMapName, TEXT("TravelA"));
	EXPECT_EQ(UGameplayStatics::ParseOption(ATravelTestGameMode::LastOptions, TEXT("Color")), TEXT("Red"));
	EXPECT_EQ(ATravelTestGameMode::StartPlayCount, 1);
	UTravelTestGameInstance* GameInstance = Cast<UTravelTestGameInstance>(Test.GetGameInstance());
	ASSERT_NE(GameInstance, nullptr);
	// LoadedMaps belongs to the instance, so it needs no reset in SetUp. It holds the full path
	// without the option, where GetMapName gives just the last part.
	EXPECT_EQ(GameInstance->LoadedMaps, (TArray<FString>{TEXT("/Game/Tests/TravelA")}));
}

TEST_F(TravelTest, OpenLevelRebuildsTheWorldOnTheNextFrameAndPassesOptions)
{
	FTestWorld::FOptions Options;
	Options.Map = TEXT("/Game/Tests/TravelA");
	FTestWorld Test(Options);
	UWorld* OldWorld = Test.GetWorld();
	// Weak pointers can be asked after the load whether their objects are gone. OldWorld itself
	// must not be dereferenced once Tick has run.
	TWeakObjectPtr<UWorld> WeakOldWorld(OldWorld);
	TWeakObjectPtr<AGameModeBase> OldGameMode(OldWorld->GetAuthGameMode());
	TWeakObjectPtr<AGameStateBase> OldGameState(OldWorld->GetGameState());
	TWeakObjectPtr<AActor> OldMarker(UGameplayStatics::GetActorOfClass(OldWorld, ATravelMarkerActor::StaticClass()));
	// Checked while the old world is alive, so that a later invalid pointer proves destruction and
	// not a null from the start.
	ASSERT_TRUE(OldGameMode.IsValid());
	ASSERT_TRUE(OldGameState.IsValid());

	UWorld* LoadedWorld = nullptr;
	// The lambda holds a reference to a local, so it must be removed before the test returns. Keep
	// ASSERTs out of the lines up to Remove: a failed one would return early and leave the
	// delegate with a dangling reference.
	const FDelegateHandle Handle = FWorldDelegates::PostLoadMapWithWorld.AddLambda([&LoadedWorld](UWorld* World) { LoadedWorld = World; });
	// The options come without a leading '?', and Listen is a flag without a value.
	UGameplayStatics::OpenLevel(OldWorld, FName(TEXT("/Game/Tests/TravelB")), true, TEXT("game=OtherTravelGameMode?Count=3?Listen"));
	EXPECT_EQ(Test.GetWorld(), OldWorld) << "travel waits for the next frame";
	Test.Tick();
	FWorldDelegates::PostLoadMapWithWorld.Remove(Handle);

	UWorld* NewWorld = Test.GetWorld();
	ASSERT_NE(NewWorld, nullptr);
	EXPECT_EQ(LoadedWorld, NewWorld);
	EXPECT_FALSE(WeakOldWorld.IsValid());
	EXPECT_FALSE(OldGameMode.IsValid());
	EXPECT_FALSE(OldGameState.IsValid());
	EXPECT_FALSE(OldMarker.IsValid());
	// Exactly one entry: TravelA's marker ended once, and TravelB's is still in play.
	EXPECT_EQ(ATravelMarkerActor::EndPlayReasons, (TArray<int32>{static_cast<int32>(EEndPlayReason::LevelTransition)}));

	EXPECT_EQ(NewWorld->GetMapName(), TEXT("TravelB"));
	// The URL's game mode wins over the map's.
	EXPECT_NE(Cast<AOtherTravelGameMode>(NewWorld->GetAuthGameMode<AGameModeBase>()), nullptr);
	EXPECT_NE(NewWorld->GetGameState(), nullptr);
	EXPECT_TRUE(NewWorld->HasBegunPlay());
	const FString& WorldOptions = NewWorld->GetAuthGameMode()->OptionsString;
	EXPECT_EQ(UGameplayStatics::GetIntOption(WorldOptions, TEXT("Count"), 0), 3);
	// Passed as Listen and asked for as listen, since option names ignore case.
	EXPECT_TRUE(UGameplayStatics::HasOption(WorldOptions, TEXT("listen"))) << TCHAR_TO_UTF8(*WorldOptions);
	EXPECT_FALSE(UGameplayStatics::HasOption(WorldOptions, TEXT("Color")));
	ATravelMarkerActor* Marker = Cast<ATravelMarkerActor>(UGameplayStatics::GetActorOfClass(NewWorld, ATravelMarkerActor::StaticClass()));
	ASSERT_NE(Marker, nullptr);
	EXPECT_EQ(Marker->Number, 9);

	// Without a URL game mode, the map's Blueprint game mode is used.
	EXPECT_TRUE(Test.Travel(TEXT("/Game/Tests/TravelB")));
	// The Blueprint path resolves to its native parent, and the game= option of the earlier travel
	// must not stick to this one.
	EXPECT_NE(Cast<ATravelTestGameMode>(Test.GetWorld()->GetAuthGameMode<AGameModeBase>()), nullptr);
}

TEST_F(TravelTest, TravelToAMissingMapFailsAndKeepsTheWorld)
{
	FTestWorld::FOptions Options;
	Options.Map = TEXT("/Game/Tests/TravelA");
	FTestWorld Test(Options);
	UWorld* World = Test.GetWorld();
	TArray<FString> Failures;
	// Stored as type, colon, message, so the prefix check below tests the type without fixing the
	// wording of the message.
	Test.GetEngine()->OnTravelFailure().AddLambda([&Failures](UWorld*, ETravelFailure::Type Type, const FString& Error) {
		Failures.Add(FString(ETravelFailure::ToString(Type)) + TEXT(":") + Error);
	});
	EXPECT_FALSE(Test.Travel(TEXT("/Game/Tests/NoSuchMap")));
	EXPECT_EQ(Test.GetWorld(), World);
	// An ASSERT, because Failures[0] is read next.
	ASSERT_EQ(Failures.Num(), 1);
	EXPECT_TRUE(Failures[0].StartsWith(TEXT("LoadMapFailure:"))) << TCHAR_TO_UTF8(*Failures[0]);
	// Bad addresses never load anything.
	EXPECT_FALSE(Test.Travel(TEXT("/Game/Tests/TravelB\x01?x=1")));
	// The address has a control character straight after the name of an existing map; it must be
	// refused and reported as a second failure.
	EXPECT_EQ(Failures.Num(), 2);
}

TEST_F(TravelTest, LaunchStyleOptionsAndServerTravelReachTheNewMap)
{
	FTestWorld::FOptions Options;
	Options.Map = TEXT("/Game/Tests/TravelA");
	FTestWorld Test(Options);
	// Options may carry a command line of their own (quoted values, switches).
	UGameplayStatics::OpenLevel(Test.GetWorld(), FName(TEXT("/Game/Tests/TravelB")), true, TEXT("scene=\"https://example.com/a b\" -vr"));
	Test.Tick();
	EXPECT_EQ(Test.GetWorld()->GetMapName(), TEXT("TravelB"));
	// TravelB's game mode resolves to ATravelTestGameMode, which is why its statics are filled
	// here.
	EXPECT_TRUE(ATravelTestGameMode::LastOptions.Contains(TEXT("-vr")));

	EXPECT_TRUE(Test.GetWorld()->ServerTravel(TEXT("/Game/Tests/TravelA?Round=2")));
	// The accepted request is still waiting for Tick, so a second one in the same frame is turned
	// down.
	EXPECT_FALSE(Test.GetWorld()->ServerTravel(TEXT("/Game/Tests/TravelA"))) << "one travel at a time";
	Test.Tick();
	EXPECT_EQ(Test.GetWorld()->GetMapName(), TEXT("TravelA"));
	// A 2 shows that the accepted request was the one loaded; the refused address has no Round and
	// would give the default 0.
	EXPECT_EQ(UGameplayStatics::GetIntOption(ATravelTestGameMode::LastOptions, TEXT("Round"), 0), 2);
}

// Travel addresses carry options, some of them secret (a password, an address with its own
// credentials): the travel's log lines show them hidden.
TEST_F(TravelTest, TravelLogLinesShowNoSecretOfTheAddress)
{
	FTestWorld::FOptions Options;
	Options.Map = TEXT("/Game/Tests/TravelA");
	FTestWorld Test(Options);
	// Created after the test world, so the lines of the first load are not captured.
	FScopedLogCapture Log;
	// The second secret sits inside a percent-encoded address, so hiding the value of the Password
	// key alone is not enough. Name has to stay readable.
	EXPECT_FALSE(Test.Travel(TEXT("/Game/Tests/NoSuchMap?Password=pw-SECRET?AvatarUrl=https%3A%2F%2Fann%3Apw-SECRET%40h.example%2Fa.png?Name=Ann")));
	// The percent sign at the end has no hex digits after it and the request is refused. The next
	// call succeeds, so a refusal must leave no travel pending.
	EXPECT_FALSE(Test.GetWorld()->ServerTravel(TEXT("/Game/Tests/TravelA?Password=pw-SECRET%")));
	EXPECT_TRUE(Test.GetWorld()->ServerTravel(TEXT("/Game/Tests/TravelA?Password=pw-SECRET")));
	EXPECT_FALSE(Test.GetWorld()->ServerTravel(TEXT("/Game/Tests/TravelB")));
	Test.Tick();
	const FString Text = Log.GetText();
	// These three checks prove that the log did mention the travels; without them the last check
	// would pass on an empty log.
	EXPECT_NE(Text.Find(TEXT("NoSuchMap")), INDEX_NONE) << TCHAR_TO_UTF8(*Text);
	EXPECT_NE(Text.Find(TEXT("already under way")), INDEX_NONE) << TCHAR_TO_UTF8(*Text);
	EXPECT_NE(Text.Find(TEXT("Name=Ann")), INDEX_NONE) << TCHAR_TO_UTF8(*Text);
	EXPECT_EQ(Text.Find(TEXT("SECRET")), INDEX_NONE) << TCHAR_TO_UTF8(*Text);
}

TEST_F(TravelTest, ReturnToMainMenuOpensTheDefaultMap)
{
	FTestWorld::FOptions Options;
	Options.Map = TEXT("/Game/Tests/TravelA");
	FTestWorld Test(Options);
	Test.GetGameInstance()->ReturnToMainMenu();
	Test.Tick();
	// Compared with the engine's setting first and the literal path second, so a changed default
	// map fails only the second check.
	EXPECT_EQ(Test.GetWorld()->GetMapPath(), Test.GetEngine()->GetDefaultMapPath());
	EXPECT_EQ(Test.GetWorld()->GetMapPath(), TEXT("/Game/Maps/ZudeRuruDizuz"));
}

TEST_F(TravelTest, ClassPathsAndSoftPathsResolveThroughTheRegistry)
{
	FContentRegistry& Registry = FContentRegistry::Get();
	// Comes before the FSoftObjectPath checks, which expect TryLoad to find a class known by its
	// description.
	Registry.InstallAssetLoader();
	EXPECT_EQ(Registry.ResolveClass(TEXT("/Game/Blueprint/BP_TravelMode.BP_TravelMode_C")), ATravelTestGameMode::StaticClass());
	EXPECT_EQ(Registry.ResolveClass(TEXT("/Script/EngineTestsTravel.TravelMarkerActor")), ATravelMarkerActor::StaticClass());
	// A bare name works with the A prefix here and without it in TravelB's description.
	EXPECT_EQ(Registry.ResolveClass(TEXT("ATravelMarkerActor")), ATravelMarkerActor::StaticClass());
	EXPECT_EQ(Registry.ResolveClass(TEXT("/Game/Blueprint/BP_Missing.BP_Missing_C")), nullptr);
	EXPECT_EQ(FSoftObjectPath(TEXT("/Game/Blueprint/BP_TravelMode.BP_TravelMode_C")).TryLoad(), ATravelTestGameMode::StaticClass());
	EXPECT_EQ(FSoftObjectPath(TEXT("/Game/Nothing/Here.Here")).TryLoad(), nullptr);

	// Malformed descriptions are refused as a whole.
	EXPECT_FALSE(Registry.AddDescriptionFromText(TEXT("Type = Map\nPath = /Game/../etc\n"), TEXT("bad1")));
	// Type and Path are well formed; the [Actor] section has no Class, and its Location is not in
	// the (X=,Y=,Z=) form. Trouble there must refuse the map too.
	EXPECT_FALSE(Registry.AddDescriptionFromText(TEXT("Type = Map\nPath = /Game/Tests/Bad\n[Actor]\nLocation = 1,2,3\n"), TEXT("bad2")));
	EXPECT_FALSE(Registry.AddDescriptionFromText(TEXT("Type = Map\nPath = /Game/Tests/Bad\nno equals sign\n"), TEXT("bad3")));
	// The vector has the right form, but X=a is not a number.
	EXPECT_FALSE(Registry.AddDescriptionFromText(TEXT("Type = Map\nPath = /Game/Tests/Bad\n[Actor]\nClass = X\nLocation = (X=a,Y=1,Z=2)\n"), TEXT("bad4")));
	// Three of the refused texts used this path, so a parser that registered the map before
	// reading to the end would be caught here.
	EXPECT_FALSE(Registry.HasMap(TEXT("/Game/Tests/Bad")));
}

TEST(TravelOptions, OptionsAndUrls)
{
	EXPECT_EQ(UGameplayStatics::ParseOption(TEXT("?Name=Ann?Team=2"), TEXT("team")), TEXT("2"));
	// A missing option and a flag without a value both read as empty text; HasOption tells them
	// apart.
	EXPECT_EQ(UGameplayStatics::ParseOption(TEXT("?Name=Ann"), TEXT("Missing")), TEXT(""));
	EXPECT_EQ(UGameplayStatics::ParseOption(TEXT("Name=Ann"), TEXT("Name")), TEXT("")) << "options start with '?'";
	EXPECT_TRUE(UGameplayStatics::HasOption(TEXT("?listen?Name=Ann"), TEXT("Listen")));
	// The whole key is compared, so Names does not count as Name.
	EXPECT_FALSE(UGameplayStatics::HasOption(TEXT("?Names=Ann"), TEXT("Name")));
	EXPECT_EQ(UGameplayStatics::GetIntOption(TEXT("?Count=12"), TEXT("Count"), 5), 12);
	EXPECT_EQ(UGameplayStatics::GetIntOption(TEXT("?Other=1"), TEXT("Count"), 5), 5);
	EXPECT_EQ(UGameplayStatics::ParseOption(TEXT("?Flag?Key=a=b"), TEXT("key")), TEXT("a=b")) << "the value runs to the next option";
	EXPECT_TRUE(UGameplayStatics::HasOption(TEXT("?Name=Ann??Last"), TEXT("Last"))) << "an empty option between two";
	// Options come off one at a time, empty ones included, until none is left.
	FString Rest = TEXT("?Name=Ann??Flag");
	TArray<FString> Taken;
	// GrabOption takes the first option off Rest and returns false once nothing is left. The gap
	// between the two adjacent '?' comes out as an empty string.
	for (FString Option; UGameplayStatics::GrabOption(Rest, Option);)
	{
		Taken.Add(Option);
	}
	EXPECT_EQ(Taken, (TArray<FString>{TEXT("Name=Ann"), TEXT(""), TEXT("Flag")}));
	EXPECT_TRUE(Rest.IsEmpty());

	FURL Url(nullptr, TEXT("/Game/Maps/BasicLevel?game=X?Team=2#Spawn"), TRAVEL_Absolute);
	EXPECT_EQ(Url.Map, TEXT("/Game/Maps/BasicLevel"));
	EXPECT_EQ(Url.Portal, TEXT("Spawn"));
	EXPECT_TRUE(Url.HasOption(TEXT("team")));
	// The key is accepted with a trailing '=' here and without it below; both give the value
	// alone.
	EXPECT_EQ(FString(Url.GetOption(TEXT("Team="), TEXT(""))), TEXT("2"));
	// Replaces Team=2 and adds no second entry, as the ToString check shows.
	Url.AddOption(TEXT("Team=3"));
	EXPECT_EQ(FString(Url.GetOption(TEXT("Team"), TEXT(""))), TEXT("3"));
	Url.RemoveOption(TEXT("game"));
	EXPECT_EQ(Url.ToString(), TEXT("/Game/Maps/BasicLevel?Team=3#Spawn"));

	FURL Remote(nullptr, TEXT("127.0.0.1:7780"), TRAVEL_Absolute);
	EXPECT_EQ(Remote.Host, TEXT("127.0.0.1"));
	EXPECT_EQ(Remote.Port, 7780);
	EXPECT_FALSE(Remote.IsLocalInternal());
	// Url serves as the base, so its Team=3 carries over to the new map.
	FURL Partial(&Url, TEXT("/Game/Maps/Other"), TRAVEL_Partial);
	EXPECT_TRUE(Partial.HasOption(TEXT("Team"))) << "a partial address keeps the options";
	EXPECT_FALSE(FURL(nullptr, TEXT("host:notaport"), TRAVEL_Absolute).Valid);

	// The override is global, so it has to be unbound below or later tests would see this version.
	FNetworkVersion::GetLocalNetworkVersionOverride.BindLambda([] { return 170000u; });
	EXPECT_EQ(FNetworkVersion::GetLocalNetworkVersion(), 170000u);
	// Passing false bypasses the override even while it is bound.
	EXPECT_NE(FNetworkVersion::GetLocalNetworkVersion(false), 170000u);
	FNetworkVersion::GetLocalNetworkVersionOverride.Unbind();
	EXPECT_TRUE(FNetworkVersion::IsNetworkCompatible(1, 1));
	EXPECT_FALSE(FNetworkVersion::IsNetworkCompatible(1, 2));
}
