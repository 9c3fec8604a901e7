#include "Managers/VornicCollabSceneSession.h"

#include "Characters/VornicController.h"
#include "Engine/World.h"
#include "Managers/VornicCollabManager.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"

bool UVornicCollabSceneSession::IsRoomHostOrSolo(const UObject* WorldContext)
{
	if (const UVornicCollabSceneSession* Session = GetActive(WorldContext))
	{
		return Session->bIsRoomHost;
	}
	const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	return !World || World->GetNetMode() != NM_Client;
}

bool UVornicCollabSceneSession::IsRelaySession(const UObject* WorldContext)
{
	if (GetActive(WorldContext))
	{
		return true;
	}
	const UVornicCollabManager* Collab = UVornicCollabManager::Get(WorldContext);
	return Collab && Collab->bInLobby;
}

AVornicViewerGameState* UVornicCollabSceneSession::FindGameState() const
{
	if (AVornicViewerGameState* Bound = BoundGameState.Get())
	{
		return Bound;
	}
	const UWorld* World = GetWorld();
	return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
}

void UVornicCollabSceneSession::BindSceneStart(AVornicViewerGameState* GameState)
{
	if (AVornicViewerGameState* Previous = BoundGameState.Get())
	{
		Previous->SceneStartDelegate.Remove(SceneStartHandle);
	}
	BoundGameState = GameState;
	SceneStartHandle.Reset();
	if (IsValid(GameState))
	{
		SceneStartHandle = GameState->SceneStartDelegate.AddUObject(this, &UVornicCollabSceneSession::HandleSceneStarted);
	}
}

void UVornicCollabSceneSession::ApplyLanguage(const FString& VoiceCommandsLanguageTag, const FString& WrittenLanguageTag)
{
	AVornicViewerGameState* GameState = FindGameState();
	if (!GameState)
	{
		return;
	}
	if (!VoiceCommandsLanguageTag.IsEmpty() && VoiceCommandsLanguageTag != GameState->GetSelectedVoiceCommandsLanguageTag())
	{
		GameState->SetSelectedVoiceCommandsLanguageTag(VoiceCommandsLanguageTag);
	}
	if (!WrittenLanguageTag.IsEmpty() && WrittenLanguageTag != GameState->GetSelectedWrittenLanguageTag())
	{
		GameState->SetSelectedWrittenLanguageTag(WrittenLanguageTag);
	}
}

void UVornicCollabSceneSession::AnnounceHost()
{
	bIsRoomHost = true;
	FVornicCollabHostAnnouncement Announcement;
	if (const AVornicViewerGameState* GameState = FindGameState())
	{
		Announcement.VoiceCommandsLanguageTag = GameState->GetSelectedVoiceCommandsLanguageTag();
		Announcement.WrittenLanguageTag = GameState->GetSelectedWrittenLanguageTag();
	}
	OnHostAnnounced.Broadcast(Announcement);
	// The room learns which clock features the host uses, and its permissions.
	const TSharedRef<FJsonObject> Host = MakeShared<FJsonObject>();
	for (const TCHAR* Feature : {TEXT("cross"), TEXT("tend"), TEXT("rd"), TEXT("rv"), TEXT("pin")})
	{
		Host->SetNumberField(Feature, 1);
	}
	Host->SetStringField(TEXT("vlang"), Announcement.VoiceCommandsLanguageTag);
	Host->SetStringField(TEXT("wlang"), Announcement.WrittenLanguageTag);
	SendEv(TEXT("host"), Host);
	SetPermission(bPermInteract, bPermMic);
}

void UVornicCollabSceneSession::ApplyVoice(const FString& RecognizedWord, const FVornicGUID& Command, AVornicController* User)
{
	AVornicViewerGameState* GameState = FindGameState();
	if (!GameState)
	{
		return;
	}
	GameState->OnAnyVoiceRecognized.Broadcast(RecognizedWord, User);
	if (Command.IsValid())
	{
		GameState->OnSentenceRecognized.Broadcast(Command, User);
	}
}

void UVornicCollabSceneSession::NotifyUserJoined(AVornicController* Controller)
{
	if (!IsValid(Controller))
	{
		return;
	}
	const UWorld* World = GetWorld();
	if (AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr)
	{
		GameMode->UserLateJoined.Broadcast(Controller);
	}
}
