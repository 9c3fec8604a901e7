// Scene-logic steps on a user's machine: file names must be plain names of the resources folder,
// and a step that is refused or cannot run finishes its waiting context as failed.
#include "../Play/PlayTestWorld.h"
#include "../LuaHelpers/FinishedRuns.h"

#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

TEST(SceneMedia, ResourceFileNamesArePlainNames)
{
	for (const TCHAR* Good : {TEXT("shot.png"), TEXT("my voice.wav"), TEXT("a.b.c"), TEXT("Ünïcode.png")})
	{
		EXPECT_TRUE(AVornicController::IsPlainResourceFileName(Good)) << TCHAR_TO_UTF8(Good);
	}
	for (const TCHAR* Bad : {TEXT(""), TEXT("."), TEXT(".."), TEXT("../secret.png"), TEXT("a/../../b"), TEXT("sub/shot.png"),
			 TEXT("..\\x.png"), TEXT("/etc/passwd"), TEXT("C:\\x.png"), TEXT("x..png"), TEXT("line\nbreak.png")})
	{
		EXPECT_FALSE(AVornicController::IsPlainResourceFileName(Bad)) << TCHAR_TO_UTF8(Bad);
	}
}

// Where a server may have the user's machine send a file: an address of the same origin as the
// service the user signed in with, or as the scene's own address; nowhere else.
TEST(SceneMedia, AServerSendsAUsersFilesOnlyToTheServiceTheUserSignedInWithOrTheScenesHost)
{
	const FString Service = TEXT("https://service.example.com");
	const FString Scene = TEXT("https://cdn.example.org/scenes/room.vrpackage");
	struct FCase
	{
		const TCHAR* Endpoint;
		bool bSignedIn;
		bool bAllowed;
	};
	const FCase Cases[] = {
		{TEXT("https://service.example.com/api/uploads"), true, true},
		{TEXT("HTTPS://Service.Example.COM:443/api/uploads"), true, true},
		{TEXT("https://service.example.com/api/uploads"), false, false},
		{TEXT("https://cdn.example.org/scenes/answers"), false, true},
		{TEXT("https://cdn.example.org:8443/scenes/answers"), true, false},
		{TEXT("http://cdn.example.org/scenes/answers"), true, false},
		{TEXT("https://collector.example.net/upload"), true, false},
		{TEXT("https://service.example.com@collector.example.net/upload"), true, false},
		{TEXT("https://collector.example.net/?to=https://service.example.com"), true, false},
		{TEXT("https://service.example.com.collector.example.net/"), true, false},
		{TEXT("ftp://service.example.com/upload"), true, false},
		{TEXT("/home/ada/upload"), true, false},
		{TEXT(""), true, false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(AVornicController::IsServerUploadAddress(Case.Endpoint, Case.bSignedIn ? Service : FString(), Scene), Case.bAllowed)
			<< TCHAR_TO_UTF8(Case.Endpoint) << (Case.bSignedIn ? " signed in" : "");
	}
	// A scene read from a file of this machine has no host to send to.
	EXPECT_FALSE(AVornicController::IsServerUploadAddress(TEXT("https://cdn.example.org/x"), FString(), TEXT("/data/room.vrsim")));
}

TEST(SceneMedia, RefusedOrUnavailableStepsFinishTheirContextAsFailed)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	ASSERT_NE(Player, nullptr);
	ASSERT_NE(Play.GameState->EventManagerActor, nullptr);
	UVornicLuaExecutionManager* Manager = UVornicLuaExecutionManager::Get(Play.GameState->EventManagerActor);
	ASSERT_NE(Manager, nullptr);
	const VornicLuaTests::FFinishedRuns Runs(Manager);
	int64 Context = 100;
	auto Expect = [&]() {
		Manager->ExpectClientResult(++Context, Player);
		return Context;
	};
	auto FinishedAsFailed = [&](int64 Id) {
		const FVornicFinishedExecution* Finished = Runs.Find(Id);
		return Finished && !Finished->bSuccess;
	};

	const int64 Shot = Expect();
	Player->TakeScreenshotToFile(TEXT("../../outside.png"), Shot);
	EXPECT_TRUE(FinishedAsFailed(Shot));
	const int64 Stop = Expect();
	Player->StopSoundRecording(TEXT("/tmp/voice.wav"), Stop);
	EXPECT_TRUE(FinishedAsFailed(Stop));
	const int64 Upload = Expect();
	UVornicLuaHttpRequest* Request = NewObject<UVornicLuaHttpRequest>(Player);
	Player->UploadMediaFromUser(Request, TEXT("..\\..\\home\\key"), Upload);
	EXPECT_TRUE(FinishedAsFailed(Upload));
	const int64 Save = Expect();
	Player->UserSaveVRPackage(TEXT("../scene.vrpackage"), Save);
	EXPECT_TRUE(FinishedAsFailed(Save));
	// A null request sends nothing to the user's machine, and its waiting context does not wait for ever.
	const int64 Nothing = Expect();
	Player->UploadMediaFromUser(nullptr, TEXT("clip.wav"), Nothing);
	EXPECT_TRUE(FinishedAsFailed(Nothing));

	// Save types: "Exe" in any case is asked for (the user's machine saves); another type sends
	// nothing and its waiting context finishes as failed.
	const int64 Exe = Expect();
	Player->SaveScene(TEXT("exe"), Exe);
	EXPECT_TRUE(FVornicVRPackageGameManager::Get().bSaving);
	EXPECT_TRUE(VornicTests::PumpUntil([&] { return Runs.Find(Exe) != nullptr; }, 20.0));
	const int64 Other = Expect();
	Player->SaveScene(TEXT("zip"), Other);
	EXPECT_TRUE(FinishedAsFailed(Other));
	EXPECT_FALSE(FVornicVRPackageGameManager::Get().bSaving);

	// The user's machine checks the names it is asked for itself: a host could ask it directly.
	const int64 HostShot = Expect();
	Player->Client_TakeScreenshotToFile_Implementation(TEXT("../../outside.png"), HostShot);
	EXPECT_TRUE(FinishedAsFailed(HostShot));
	const int64 HostUpload = Expect();
	Player->Client_UploadMediaFromUser_Implementation(Request->RequestData, TEXT("/home/ada/.ssh/id_rsa"), HostUpload);
	EXPECT_TRUE(FinishedAsFailed(HostUpload));
}

// On a peer where the user is a stand-in for a remote user, a package save is theirs to make: this
// peer's logic goes on at once, the save failed, with the three outputs a save gives.
TEST(SceneMedia, AStandInsPackageSaveFinishesAtOnceWithTheSavesOutputs)
{
	FPlayWorld Play;
	AVornicController* Player = Play.LocalController;
	ASSERT_NE(Player, nullptr);
	UVornicLuaExecutionManager* Manager = UVornicLuaExecutionManager::Get(Play.GameState->EventManagerActor);
	ASSERT_NE(Manager, nullptr);
	const VornicLuaTests::FFinishedRuns Runs(Manager);
	Player->SetIsCollabProxy(true);
	Player->Client_UserSaveVRPackage_Implementation(TEXT("copy"), 300);
	Player->SetIsCollabProxy(false);
	const FVornicFinishedExecution* Finished = Runs.Find(300);
	ASSERT_NE(Finished, nullptr);
	EXPECT_FALSE(Finished->bSuccess);
	EXPECT_FALSE(Finished->bByClient);
	ASSERT_EQ(Finished->Outputs.Num(), 3);
	ASSERT_TRUE(Finished->Outputs[0] && Finished->Outputs[1] && Finished->Outputs[2]);
	EXPECT_EQ(Finished->Outputs[0]->GetType(), EDynamicPortDataType::eExecution);
	ASSERT_EQ(Finished->Outputs[1]->GetType(), EDynamicPortDataType::eString);
	EXPECT_EQ(static_cast<const FStringData&>(*Finished->Outputs[1]).Value, FString());
	ASSERT_EQ(Finished->Outputs[2]->GetType(), EDynamicPortDataType::eBoolean);
	EXPECT_FALSE(static_cast<const FBooleanData&>(*Finished->Outputs[2]).Value);
	EXPECT_FALSE(FVornicVRPackageGameManager::Get().bSaving);
}
