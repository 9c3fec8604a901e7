// Voice commands of the local user's character: the microphone only for scenes with commands, the
// listening window, and final sentences matched against the active commands.
#include "../GUI/UIManagerProbe.h"
#include "../Play/PlayTestWorld.h"

#include "AudioCaptureExtended.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicRelayLink.h"
#include "Managers/VornicUIManager.h"
#include "VavuveRoVedeComponent.h"
#include "VavuveRoVedeResult.h"
#include "VirtualMicrophones.h"

#include <gtest/gtest.h>
#include <memory>

using namespace VornicPlayTests;

namespace
{
	FSTLSpeechResult Said(const FString& Sentence, ESTLResultType Type = ESTLResultType::Final)
	{
		FSTLSpeechResult Result;
		Result.Type = Type;
		Result.Sentence = Sentence;
		return Result;
	}

	class VoiceCommands : public testing::Test
	{
	protected:
		// A standalone desktop user in a scene with the given number of voice commands.
		AVornicDesktopCharacter* Start(int32 NumCommands)
		{
			VornicTest::FVirtualMicrophones::AddSilence(TEXT("Desk microphone"), TEXT("desk"), 16000);
			Play = std::make_unique<FPlayWorld>();
			for (int32 i = 0; i < NumCommands; ++i)
			{
				FVornicVoiceCommand Command;
				Command.CommandGUID = FVornicGUID::Generate(0);
				Play->GameState->GetVornicData()->AddVoiceCommand(Command);
			}
			Play->LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
			Pawn = Cast<AVornicDesktopCharacter>(Play->LocalController->GetPawn());
			Play->Tick();
			return Pawn.Get();
		}
		void TearDown() override { Play.reset(); }

		std::unique_ptr<FPlayWorld> Play;
		TWeakObjectPtr<AVornicDesktopCharacter> Pawn;
	};
}

TEST(VoiceCommandScores, TokenSortMatchesWordsInAnyOrderAndTiesKeepTheFirst)
{
	struct FCase
	{
		const TCHAR* A;
		const TCHAR* B;
		double Score;
	};
	for (const FCase& Case : {FCase{TEXT("open the door"), TEXT("the door open"), 100.0}, FCase{TEXT("abc"), TEXT("xyz"), 0.0},
			 FCase{TEXT("ab"), TEXT("abcd"), 100.0 * 2 * 2 / 6}, FCase{TEXT(""), TEXT(""), 100.0}})
	{
		EXPECT_NEAR(UVavuveRoVedeResultFunctionLibrary::FuzzyMatchSentences(Case.A, Case.B, ESTLFuzzyMatchMethod::TokenSortRatio, 0.0f), Case.Score, 1e-4)
			<< TCHAR_TO_UTF8(Case.A) << " / " << TCHAR_TO_UTF8(Case.B);
	}
	int32 Index = 7;
	float Score = 7.0f;
	UVavuveRoVedeResultFunctionLibrary::GetFuzzyMatchBestResult(TEXT("lights on"), {}, ESTLFuzzyMatchMethod::TokenSortRatio, 0.0f, Index, Score);
	EXPECT_EQ(Index, -1);
	EXPECT_EQ(Score, 0.0f);
	UVavuveRoVedeResultFunctionLibrary::GetFuzzyMatchBestResult(
		TEXT("lights on"), {TEXT("music off"), TEXT("on lights"), TEXT("lights on")}, ESTLFuzzyMatchMethod::TokenSortRatio, 0.0f, Index, Score);
	EXPECT_EQ(Index, 1);
	EXPECT_FLOAT_EQ(Score, 100.0f);
}

TEST_F(VoiceCommands, ASceneWithoutCommandsNeverOpensTheMicrophone)
{
	ASSERT_NE(Start(0), nullptr);
	EXPECT_FALSE(Play->GetGameInstance()->bSceneUsesVoiceCommands);
	EXPECT_EQ(Pawn->AudioCapture, nullptr);
	EXPECT_FALSE(Pawn->SpeechComponent->IsActive());
}

TEST_F(VoiceCommands, ASceneWithCommandsListensInWindowsOnOneCapture)
{
	ASSERT_NE(Start(1), nullptr);
	EXPECT_TRUE(Play->GetGameInstance()->bSceneUsesVoiceCommands);
	// The desktop grants the microphone at once: capture and recognition run.
	UAudioCaptureExtended* Capture = Pawn->AudioCapture;
	ASSERT_NE(Capture, nullptr);
	EXPECT_TRUE(Capture->bUseMicrophoneLevelDetector);
	// On voice chat's microphone.
	EXPECT_EQ(Capture->GetChosenDeviceName(), FName(TEXT("Desk microphone")));
	EXPECT_EQ(Pawn->SpeechComponent->GetAudioGenerator(), Capture);
	EXPECT_TRUE(Pawn->SpeechComponent->IsActive());
	// A second creation keeps the capture.
	Pawn->CreateAudioCapture();
	EXPECT_EQ(Pawn->AudioCapture, Capture);
	// A refusal leaves the capture as it is and says why in a titled box with two buttons.
	UVornicUIManager* UI = Play->GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	UI->ClearOverlay();
	Pawn->OnVornicAudioCapturePermissionGranted(false);
	EXPECT_EQ(Pawn->AudioCapture, Capture);
	const TArray<FGuid> Boxes = UI->GetMessageBoxGuids();
	ASSERT_EQ(Boxes.Num(), 1);
	const UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(Boxes[0]);
	ASSERT_NE(Box, nullptr);
	EXPECT_EQ(Box->GetTitleText(), TEXT("Permission Denied"));
	EXPECT_TRUE(Box->GetMessageText().StartsWith(TEXT("To Access voice Commands")));
	EXPECT_EQ(Box->GetConfirmLabel(), TEXT("OK"));
	EXPECT_EQ(Box->GetCancelLabel(), TEXT("Cancel"));
	UI->ClearOverlay();

	// The recogniser's first results open a 3 s window; at its end recognition restarts, and the
	// next results open the next one.
	EXPECT_FALSE(Pawn->IsListenWindowRunning());
	Pawn->SpeechComponent->OnListenBegin.Broadcast();
	Play->Tick();
	EXPECT_TRUE(Pawn->IsListenWindowRunning());
	Play->TickFor(2.9f);
	EXPECT_TRUE(Pawn->IsListenWindowRunning());
	Play->TickFor(0.2f);
	EXPECT_TRUE(Pawn->SpeechComponent->IsActive());
	EXPECT_FALSE(Pawn->IsListenWindowRunning());
	Pawn->SpeechComponent->OnListenBegin.Broadcast();
	Play->Tick();
	EXPECT_TRUE(Pawn->IsListenWindowRunning());
	// A final result ends the running window and restarts recognition at once.
	Pawn->OnFinalRecordResult(Said(TEXT("hello"), ESTLResultType::Partial));
	Play->Tick();
	EXPECT_FALSE(Pawn->IsListenWindowRunning());
	EXPECT_TRUE(Pawn->SpeechComponent->IsActive());
	// The end of play stops and closes the capture and destroys the recogniser.
	TWeakObjectPtr<UAudioCaptureExtended> WeakCapture = Capture;
	UVavuveRoVedeComponent* Speech = Pawn->SpeechComponent;
	Pawn->EndPlay(EEndPlayReason::RemovedFromWorld);
	EXPECT_TRUE(!WeakCapture.IsValid() || !WeakCapture->IsCapturingAudio());
	EXPECT_FALSE(Speech->IsActive());
	EXPECT_TRUE(Speech->IsBeingDestroyed());
	Pawn->Destroy();
	Play->Tick();
}

TEST_F(VoiceCommands, FinalSentencesReachTheSceneWithTheBestCommandAboveTheThreshold)
{
	ASSERT_NE(Start(1), nullptr);
	AVornicViewerGameState* GameState = Play->GameState;
	const FVornicGUID Open = FVornicGUID::Generate(0);
	const FVornicGUID Close = FVornicGUID::Generate(0);
	const FVornicGUID OpenAgain = FVornicGUID::Generate(0);
	for (const FVornicGUID& Key : {Open, Close, OpenAgain})
	{
		FVornicVoiceCommand Command;
		Command.CommandGUID = Key;
		GameState->GetVornicData()->AddVoiceCommand(Command);
	}
	GameState->ActiveVoiceCommands.Add(Open, TEXT("open the door"));
	GameState->ActiveVoiceCommands.Add(Close, TEXT("close the door"));
	GameState->ActiveVoiceCommands.Add(OpenAgain, TEXT("Open The Door"));
	TArray<FVornicGUID> Commands;
	GameState->OnSentenceRecognized.AddLambda([&](FVornicGUID Command, AVornicController* User) {
		EXPECT_EQ(User, Play->LocalController);
		Commands.Add(Command);
	});

	// Words in another order still match; of two equal phrases the first in the map wins.
	Pawn->OnFinalRecordResult(Said(TEXT("the door open")));
	ASSERT_EQ(Commands.Num(), 1);
	EXPECT_EQ(Commands[0], Open);
	// Nothing close enough: no command.
	Pawn->OnFinalRecordResult(Said(TEXT("xylophone")));
	EXPECT_EQ(Commands.Num(), 1);
	// Partial results are not reported.
	Pawn->OnFinalRecordResult(Said(TEXT("close the door"), ESTLResultType::Partial));
	EXPECT_EQ(Commands.Num(), 1);
	// Nor is anything while interaction is withdrawn.
	Play->LocalController->Server_SetEnableInteract(false);
	Pawn->OnFinalRecordResult(Said(TEXT("close the door")));
	EXPECT_EQ(Commands.Num(), 1);
	Play->LocalController->Server_SetEnableInteract(true);
	Pawn->OnFinalRecordResult(Said(TEXT("close the door")));
	ASSERT_EQ(Commands.Num(), 2);
	EXPECT_EQ(Commands.Last(), Close);
	// The speech component's own final results reach the character through exactly one binding.
	Pawn->SpeechComponent->OnFinalResult.Broadcast(Said(TEXT("close the door")));
	EXPECT_EQ(Commands.Num(), 3);
	// The server fires only commands of the scene, whatever key a client sends.
	Pawn->Server_OnSentenceRecognized(FVornicGUID::Generate(0), Play->LocalController);
	Pawn->Server_OnSentenceRecognized(FVornicGUID(), Play->LocalController);
	EXPECT_EQ(Commands.Num(), 3);
	Pawn->Server_OnSentenceRecognized(Open, Play->LocalController);
	ASSERT_EQ(Commands.Num(), 4);
	EXPECT_EQ(Commands.Last(), Open);
	// The command is the caller's own player's, whoever the call names (checked in the listener).
	Pawn->Server_OnSentenceRecognized(Open, nullptr);
	EXPECT_EQ(Commands.Num(), 5);
}

namespace
{
	// A relay link that keeps what the room session sends.
	struct FKeptLink : IVornicRelayLink
	{
		bool IsOpen() const override { return true; }
		bool Send(const TSharedRef<FJsonObject>& Message) override
		{
			Sent.Add(Message);
			return true;
		}
		TArray<TSharedRef<FJsonObject>> Sent;
	};
}

TEST_F(VoiceCommands, InARoomEveryFinalSentenceGoesToThePeersWithItsCommandOrNone)
{
	ASSERT_NE(Start(1), nullptr);
	const FVornicGUID Open = FVornicGUID::Generate(0);
	Play->GameState->ActiveVoiceCommands.Add(Open, TEXT("open the door"));
	UVornicCollabSceneSession* Session = NewObject<UVornicCollabSceneSession>(Play->GameState);
	Session->bActive = true;
	const TSharedRef<FKeptLink> Link = MakeShared<FKeptLink>();
	Session->SetRelayLink(Link);
	const TSharedRef<FJsonObject> Welcome = MakeShared<FJsonObject>();
	Welcome->SetStringField(TEXT("t"), TEXT("welcome"));
	Welcome->SetNumberField(TEXT("id"), 1);
	Session->HandleMessage(Welcome);
	ASSERT_EQ(UVornicCollabSceneSession::GetActive(Pawn.Get()), Session);

	const auto Voices = [&] {
		TArray<TSharedRef<FJsonObject>> Out;
		for (const TSharedRef<FJsonObject>& Message : Link->Sent)
		{
			if (Message->GetStringField(TEXT("k")) == TEXT("voice"))
			{
				Out.Add(Message);
			}
		}
		return Out;
	};
	Pawn->OnFinalRecordResult(Said(TEXT("open the door")));
	Pawn->OnFinalRecordResult(Said(TEXT("xylophone")));
	Pawn->OnFinalRecordResult(Said(TEXT("open"), ESTLResultType::Partial));
	const TArray<TSharedRef<FJsonObject>> Sent = Voices();
	ASSERT_EQ(Sent.Num(), 2);
	EXPECT_EQ(Sent[0]->GetStringField(TEXT("s")), TEXT("open the door"));
	EXPECT_FALSE(Sent[0]->GetStringField(TEXT("cmd")).IsEmpty());
	EXPECT_EQ(Sent[1]->GetStringField(TEXT("s")), TEXT("xylophone"));
	EXPECT_TRUE(Sent[1]->GetStringField(TEXT("cmd")).IsEmpty());
	// A user who may not interact tells the room nothing.
	Play->LocalController->Server_SetEnableInteract(false);
	Pawn->OnFinalRecordResult(Said(TEXT("open the door")));
	EXPECT_EQ(Voices().Num(), 2);
}
