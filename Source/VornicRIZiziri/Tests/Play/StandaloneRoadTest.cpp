// The game mode's start of play on a standalone viewer: which scene start the launch description
// chooses, the scene opening on the local controller, and the remote-control link option.
#include "DEZ/VornicxAPI.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicNetworkActor.h"
#include "Misc/CommandLine.h"
#include "PlayTestWorld.h"

using namespace VornicPlayTests;

TEST(StandaloneRoad, LinkOptionTable)
{
	struct FCase
	{
		const TCHAR* CommandLine;
		bool bPresent;
		const TCHAR* Host;
		int32 Port;
	};
	// Untouched outputs keep their initial values ("unset", -1).
	const FCase Cases[] = {
		{TEXT("-scene=a.vrpackage"), false, TEXT("unset"), -1},
		{TEXT("-link"), true, TEXT("unset"), -1},
		{TEXT("-link="), true, TEXT("unset"), -1},
		{TEXT("-link=:1234"), true, TEXT(""), 1234},
		{TEXT("-link=10.0.0.5"), true, TEXT("unset"), -1},
		{TEXT("-link=10.0.0.5:7000 -other"), true, TEXT("10.0.0.5"), 7000},
		{TEXT("-link=10.0.0.5:abc"), true, TEXT("10.0.0.5"), 0},
		{TEXT("-LINK=host.local:9000"), true, TEXT("host.local"), 9000},
	};
	for (const FCase& Case : Cases)
	{
		// Both outputs are reset for each case, otherwise a value left from the case before would
		// hide an output that was not written.
		FString Host = TEXT("unset");
		int32 Port = -1;
		EXPECT_EQ(AVornicViewerGameMode::GetLinkInfo(Case.CommandLine, Host, Port), Case.bPresent) << TCHAR_TO_UTF8(Case.CommandLine);
		EXPECT_EQ(Host, FString(Case.Host)) << TCHAR_TO_UTF8(Case.CommandLine);
		EXPECT_EQ(Port, Case.Port) << TCHAR_TO_UTF8(Case.CommandLine);
	}
}

TEST(StandaloneRoad, WithoutASceneThePortalIsSetUpAndTheScriptClientReset)
{
	// The client is shared by the whole process, so it is filled before the world starts; the
	// empty actor below then proves that start-up cleared it.
	FVornicxAPI::Get().InitxAPIData(TEXT("http://127.0.0.1:1/xapi"), TEXT("Basic x"));
	FVornicxAPI::Get().SetActorData(TEXT("{\"name\":\"learner\"}"));
	FPlayWorld World;
	AVornicViewerGameState* State = World.GameState;
	EXPECT_TRUE(FVornicxAPI::Get().GetActor().IsEmpty());
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Normal);
	EXPECT_EQ(State->GetNumSceneSetups(), 1);
	EXPECT_TRUE(State->IsSceneStarted());
	EXPECT_FALSE(World.LocalController->GetViewerLoadingRequest().IsSet());
	EXPECT_TRUE(World.GetWorld()->HasBegunPlay());
}

TEST(StandaloneRoad, LearningGuidAloneOpensNoScene)
{
	FPlayOptions Options;
	// A learning identifier without a lesson identifier is no error: it is stored, and start-up
	// goes on as it does without a scene.
	Options.Arguments = TEXT("-learning_guid=9f3c1a7e-0000-4000-8000-000000000001");
	FPlayWorld World(Options);
	EXPECT_FALSE(World.LocalController->GetViewerLoadingRequest().IsSet());
	EXPECT_EQ(World.GameMode->LMSError, EVornicLMSError::e_NONE);
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Normal);
	EXPECT_EQ(World.GameState->GetNumSceneSetups(), 1);
	EXPECT_EQ(World.GameMode->GetLearningGUID(), TEXT("9f3c1a7e-0000-4000-8000-000000000001"));
}

TEST(StandaloneRoad, StoredLessonMissingFromTheLibraryStartsLoadingWithTheError)
{
	FPlayOptions Options;
	// With a lesson identifier as well, start-up looks for the stored lesson and fails to find it.
	Options.Arguments = TEXT("-learning_guid=L1 -lesson_guid=K2");
	FPlayWorld World(Options);
	EXPECT_EQ(World.GameMode->LMSError, EVornicLMSError::e_VR_ERROR);
	EXPECT_EQ(World.GameMode->LMSErrorMessage, TEXT("StartModelFailed"));
	const TOptional<FVornicViewerLoadingRequest>& Request = World.LocalController->GetViewerLoadingRequest();
	// A request is made although there is no scene to open; its empty path and error code carry
	// the failure to the controller. No scene setup is counted in this case.
	ASSERT_TRUE(Request.IsSet());
	EXPECT_TRUE(Request->ScenePath.IsEmpty());
	EXPECT_EQ(Request->Error, EVornicLMSError::e_VR_ERROR);
	EXPECT_TRUE(Request->bSkipLanguageFile);
	EXPECT_FALSE(World.LocalController->IsAuthorising());
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Ghost);
	EXPECT_EQ(World.GameState->GetNumSceneSetups(), 0);
	EXPECT_TRUE(World.GetWorld()->HasBegunPlay());
}

TEST(StandaloneRoad, SceneIsLoadedOnTheLocalControllerWithTheLaunchSettings)
{
	FPlayOptions Options;
	// The quotes keep the space inside the scene path. Several options are checked twice below, on
	// the request or controller and again in the start data.
	Options.Arguments = TEXT("-scene=\"/data/My Scene.vrpackage\" -WrittenLocale=de-DE -VCLocale=fr-FR -MR -Mech -SM -quality=3 -360Image");
	FPlayWorld World(Options);
	const TOptional<FVornicViewerLoadingRequest>& Request = World.LocalController->GetViewerLoadingRequest();
	ASSERT_TRUE(Request.IsSet());
	EXPECT_EQ(Request->ScenePath, TEXT("/data/My Scene.vrpackage"));
	EXPECT_EQ(Request->Mode, ENavigationMode::eMechanical);
	EXPECT_TRUE(Request->bCheckPackageType);
	EXPECT_TRUE(Request->bSkipLanguageFile);
	EXPECT_EQ(Request->Error, EVornicLMSError::e_NONE);
	EXPECT_TRUE(World.LocalController->GetMultiPlayerNavMRModeOption());
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Ghost);
	// Loading has only been requested at this point, so the scene does not count as started.
	EXPECT_FALSE(World.GameState->IsSceneStarted());

	// Every launch setting reaches the game state's start data, each in its own field.
	const FVornicViewerStartData& Start = World.GameState->StartData;
	EXPECT_EQ(Start.WrittenLanguageTag, TEXT("de-DE"));
	EXPECT_EQ(Start.VoiceCommandsLanguageTag, TEXT("fr-FR"));
	EXPECT_EQ(Start.NavigationType, ENavigationMode::eMechanical);
	EXPECT_EQ(World.GameMode->RunData->NavigationMode, ENavigationMode::eMechanical);
	EXPECT_TRUE(Start.bMRMode);
	EXPECT_EQ(Start.Quality, 3);
	EXPECT_TRUE(Start.b360Image);
	// No option asked for portal mode, so this field shows that the other settings did not spill
	// into it.
	EXPECT_FALSE(Start.bPortalMode);
}

TEST(StandaloneRoad, HomeScenePathIsSetOnlyWhenEmpty)
{
	for (const bool bPreset : {false, true})
	{
		FPlayOptions Options;
		Options.Arguments = TEXT("-scene=/data/b.vrpackage");
		// The home path must be set before play begins, as start-up is what fills it in. An ASSERT
		// in this callback leaves only the callback, not the test.
		Options.BeforePlay = [bPreset](AVornicViewerGameMode& GameMode)
		{
			UVornicGameInstance* GI = Cast<UVornicGameInstance>(GameMode.GetGameInstance());
			ASSERT_NE(GI->GetContentManager(), nullptr);
			GI->GetContentManager()->HomeScenePath = bPreset ? TEXT("/data/home.vrpackage") : TEXT("");
		};
		FPlayWorld World(Options);
		EXPECT_EQ(World.GetGameInstance()->GetContentManager()->HomeScenePath,
			bPreset ? TEXT("/data/home.vrpackage") : TEXT("/data/b.vrpackage"));
	}
}

TEST(StandaloneRoad, LinkOptionStartsTheRemoteControlActor)
{
	struct FCase
	{
		const TCHAR* CommandLine;
		bool bServer;
		const TCHAR* Host;
		int32 Port;
	};
	const FCase Cases[] = {
		{TEXT("-link"), true, TEXT("127.0.0.1"), 8888},
		{TEXT("-link=:1234"), true, TEXT("127.0.0.1"), 8888},
		{TEXT("-link=10.0.0.5:7000"), false, TEXT("10.0.0.5"), 7000},
	};
	// The text is copied because Set overwrites the process-wide buffer that Get points to. This
	// option is read from the real command line, not from the play options, hence the restore
	// after the loop.
	const FString Saved = FCommandLine::Get();
	for (const FCase& Case : Cases)
	{
		FCommandLine::Set(Case.CommandLine);
		FPlayWorld World;
		AVornicNetworkActor* Actor = World.GameMode->NetworkActor;
		ASSERT_NE(Actor, nullptr) << TCHAR_TO_UTF8(Case.CommandLine);
		EXPECT_EQ(Actor->IsServer(), Case.bServer);
		EXPECT_EQ(Actor->GetHost(), FString(Case.Host));
		EXPECT_EQ(Actor->GetPort(), Case.Port);
	}
	FCommandLine::Set(*Saved);
	// With the saved command line back in place no actor may appear, which requires that the test
	// program itself is run without -link.
	FPlayWorld Without;
	EXPECT_EQ(Without.GameMode->NetworkActor, nullptr);
}

TEST(StandaloneRoad, WithoutARunDescriptionNothingStarts)
{
	FPlayOptions Options;
	// Start-up has to cope with a null RunData: it counts no scene setup and starts no scene,
	// unlike a launch that merely names no scene.
	Options.bNoRunData = true;
	FPlayWorld World(Options);
	EXPECT_EQ(World.GameMode->RunData, nullptr);
	EXPECT_EQ(World.GameState->GetNumSceneSetups(), 0);
	EXPECT_FALSE(World.GameState->IsSceneStarted());
}
