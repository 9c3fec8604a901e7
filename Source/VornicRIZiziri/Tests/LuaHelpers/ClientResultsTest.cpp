// Results of work that scene logic asks of a user's machine in a room on the loopback: the answer of
// the user the request went to is taken, a report by anybody else for the same run is refused, and
// each user's own share of a run kept for the room's reports is taken for that user only.
#include "../Play/ViewerRoomFixture.h"
#include "FinishedRuns.h"

#include "Characters/VornicGlobalRpcCaller.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicExecutionContext.h"
#include "EventsSystems/VornicEventManager.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

using namespace VornicPlayTests;

namespace
{
	constexpr int32 Ada = 1;
	constexpr int32 Bob = 2;

	class ClientResultsTest : public FViewerRoomTest
	{
	protected:
		void SetUp() override
		{
			OpenRoom(3);
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
			ASSERT_TRUE(Session->ConnectClient(Bob, TEXT("?Name=Bob")));
			Manager = UVornicLuaExecutionManager::Get(GameState->EventManagerActor);
			ASSERT_NE(Manager, nullptr);
			Manager->OnExecutionFinished.AddLambda([this](const FVornicFinishedExecution& Record) { Reports.Add(Record.ContextID); });
			Runs.Listen(Manager);
		}

		UVornicGlobalRpcCaller* RelayOf(int32 Index) const { return ClientPlayer(Index)->GetGlobalRpcCaller(); }

		UVornicLuaExecutionManager* Manager = nullptr;
		TArray<int64> Reports;
		VornicLuaTests::FFinishedRuns Runs;
	};
}

TEST_F(ClientResultsTest, TheAnswerOfTheUserAskedIsTakenAndAForgedOneRefused)
{
	AVornicController* BobOnServer = ServerPlayer(Bob);
	ASSERT_NE(BobOnServer, nullptr);
	struct FCase
	{
		const char* Name;
		// The host's request to Bob's machine for the run.
		TFunction<void(AVornicController&, int64)> Ask;
		// Ada claiming the run's result before Bob answers.
		TFunction<void(UVornicGlobalRpcCaller&, int64)> Forge;
		bool bByClient;
		// What Bob's machine answers: a stop without a capture is answered, not failed.
		bool bSuccess = false;
	};
	const FCase Cases[] = {
		{"screenshot", [](AVornicController& User, int64 Id) { User.TakeScreenshotToFile(TEXT("shot.png"), Id); },
			[](UVornicGlobalRpcCaller& Relay, int64 Id) { Relay.Server_AfterScreenshot(nullptr, TEXT("forged.png"), true, Id); }, false},
		{"recording start", [](AVornicController& User, int64 Id) { User.RecordSound(Id); },
			[](UVornicGlobalRpcCaller& Relay, int64 Id) { Relay.Server_AfterStartRecording(true, Id); }, false},
		{"recording stop", [](AVornicController& User, int64 Id) { User.StopSoundRecording(TEXT("voice.wav"), Id); },
			[](UVornicGlobalRpcCaller& Relay, int64 Id) { Relay.Server_AfterStopRecrding(nullptr, TEXT("forged.wav"), Id); }, false, true},
		{"package save", [](AVornicController& User, int64 Id) { User.UserSaveVRPackage(TEXT("copy"), Id); },
			[](UVornicGlobalRpcCaller& Relay, int64 Id) { Relay.Server_ClientFinishedExecutionContext(nullptr, true, Id); }, true},
	};
	int64 Id = 700;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		++Id;
		Reports.Reset();
		Case.Ask(*BobOnServer, Id);
		Case.Forge(*RelayOf(Ada), Id);
		// Bob's machine does the step (it has no microphone or scene here) and its answer is what the run gets.
		ASSERT_TRUE(Session->TickUntil([&] { return Runs.Find(Id) != nullptr; }));
		const FVornicFinishedExecution* Record = Runs.Find(Id);
		EXPECT_EQ(Record->bSuccess, Case.bSuccess);
		if (Case.bSuccess)
		{
			// Bob's own answer, not Ada's forged name: his machine has no resources folder, so no file.
			ASSERT_TRUE(Record->Outputs.IsValidIndex(1) && Record->Outputs[1] && Record->Outputs[1]->GetType() == EDynamicPortDataType::eString);
			EXPECT_EQ(static_cast<const FStringData&>(*Record->Outputs[1]).Value, FString());
		}
		EXPECT_EQ(Record->bByClient, Case.bByClient);
		if (Case.bByClient)
		{
			EXPECT_EQ(Record->Controller.Get(), BobOnServer);
		}
		// Bob's answer is used up: a second one is refused.
		Case.Forge(*RelayOf(Bob), Id);
		Session->TickFrames(3);
		EXPECT_EQ(Reports, (TArray<int64>{Id}));
	}
}

// A screenshot on a machine without a resources folder takes nothing, and a file of the name it
// would have had in the working folder does not make it a success.
TEST_F(ClientResultsTest, AScreenshotWithoutAResourcesFolderFailsWhateverTheWorkingFolderHolds)
{
	const FString Stray = FPaths::Combine(FPaths::ConvertRelativePathToFull(TEXT(".")), TEXT("stray-shot.png"));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("not a picture of this capture"), *Stray));
	AVornicController* BobOnServer = ServerPlayer(Bob);
	ASSERT_NE(BobOnServer, nullptr);
	BobOnServer->TakeScreenshotToFile(TEXT("stray-shot"), 730);
	const bool bAnswered = Session->TickUntil([&] { return Runs.Find(730) != nullptr; });
	IFileManager::Get().Delete(*Stray);
	ASSERT_TRUE(bAnswered);
	const FVornicFinishedExecution* Record = Runs.Find(730);
	EXPECT_FALSE(Record->bSuccess);
	ASSERT_TRUE(Record->Outputs.IsValidIndex(2) && Record->Outputs[2] && Record->Outputs[2]->GetType() == EDynamicPortDataType::eBoolean);
	EXPECT_FALSE(static_cast<const FBooleanData&>(*Record->Outputs[2]).Value);
}

TEST_F(ClientResultsTest, EachUserReportsOnlyItsOwnShareOfAKeptRun)
{
	const FVornicExecutionContextPtr Run = MakeShared<FVornicExecutionContext, ESPMode::ThreadSafe>();
	Run->ExecutionContextID = 811;
	Run->bWaitForClients = true;
	Manager->AddExecutionContext(Run);

	// Ada's share, whichever user her call names; Bob's failure for a run nobody keeps is refused.
	RelayOf(Ada)->Server_ClientFinishedExecutionContext(ClientPlayer(Bob), true, 811);
	RelayOf(Bob)->Server_ClientFinishedExecutionContext(nullptr, false, 812);
	ASSERT_TRUE(Session->TickUntil([&] { return Run->ClientResults.Num() == 1; }));
	Session->TickFrames(3);
	EXPECT_EQ(Run->ClientResults.FindRef(ServerPlayer(Ada)), true);
	EXPECT_EQ(Runs.Find(812), nullptr);
	// A later report of the same user replaces the earlier one.
	RelayOf(Ada)->Server_ClientFinishedExecutionContext(nullptr, false, 811);
	ASSERT_TRUE(Session->TickUntil([&] { return !Run->ClientResults.FindRef(ServerPlayer(Ada)); }));
	EXPECT_EQ(Run->ClientResults.Num(), 1);
	// The server's own reports need no client at all.
	Manager->ServerFinishedExecutionContext(true, {MakeDynamicData<FExecutionData>()}, 811);
	EXPECT_TRUE(Run->bServerFinished);
	Manager->RemoveExecutionContext(811);
}
