#include "GUI/Loading/VornicLoadingRoot.h"

#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformMisc.h"

void UVornicLoadingRoot::ReportProgressItems(int32 Done, int32 Total, const FString& Unit)
{
	if (Done == 0 && Total == 0 && Unit.IsEmpty())
	{
		ItemsText.Reset();
		return;
	}
	ItemsText = FString::Printf(TEXT("%d / %d"), Done, Total);
	if (!Unit.IsEmpty())
	{
		ItemsText += TEXT(" ") + Unit;
	}
}

void UVornicLoadingRoot::SetOwningPlayer(APlayerController* Player)
{
	OwningPlayer = Player;
}

APlayerController* UVornicLoadingRoot::GetOwningPlayer() const
{
	return Cast<APlayerController>(OwningPlayer.Get());
}

void UVornicLoadingRoot::ShowError(const FString& Message)
{
	bErrorShown = true;
	ErrorMessage = Message;
}

void UVornicLoadingRoot::AddToViewport(int32 ZOrder)
{
	bInViewport = true;
	ViewportZOrder = ZOrder;
}

void UVornicLoadingController::Init(UVornicLoadingRoot* InRoot)
{
	Root = InRoot;
	bModeSelectionShown = false;
	bLanguageSelectionShown = false;
}

void UVornicLoadingController::ShowModeSelection(bool bNavMode, bool bSceneType)
{
	bPendingNavMode = bNavMode;
	bPendingSceneType = bSceneType;
	bLanguageSelectionShown = false;
	bModeSelectionShown = true;
}

void UVornicLoadingController::HideModeSelection()
{
	bModeSelectionShown = false;
	bLanguageSelectionShown = false;
}

void UVornicLoadingController::ShowLanguageSelection(bool bNavMode, bool bSceneType)
{
	bPendingNavMode = bNavMode;
	bPendingSceneType = bSceneType;
	bModeSelectionShown = false;
	bLanguageSelectionShown = true;
}

void UVornicLoadingController::ChooseMode(int32 Mode, bool b360SceneType, bool bMixedReality)
{
	FVornicEventData Event;
	Event.SetVal(TEXT("Mode"), Mode);
	Event.SetVal(TEXT("b360SceneType"), b360SceneType);
	Event.SetVal(TEXT("IsMR"), bMixedReality);
	OnModeChosen.Broadcast(Root, Event);
}

void UVornicLoadingController::ChooseLanguages(const FString& VoiceCommandsTag, const FString& WrittenTag)
{
	FVornicEventData Event;
	Event.SetVal(TEXT("SelectedLanguageTag"), VoiceCommandsTag);
	Event.SetVal(TEXT("SelectedWrittenLanguageTag"), WrittenTag);
	Event.SetVal(TEXT("bNavMode"), bPendingNavMode);
	Event.SetVal(TEXT("bSceneType"), bPendingSceneType);
	bLanguageSelectionShown = false;
	OnLanguageChosen.Broadcast(Root, Event);
}

void UVornicLoadingController::ReportError(const FString& Message)
{
	HideModeSelection();
	if (Root)
	{
		Root->ShowError(Message);
	}
}

void UVornicLoadingController::ReportLMSError(EVornicLMSError Error, const FString& Message)
{
	ReportedLMSError = Error;
	ReportError(Message);
}

void UVornicLoadingController::OnHomeClicked()
{
	const UObject* Outer = GetOuter();
	UWorld* World = Outer ? Outer->GetWorld() : nullptr;
	if (UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr)
	{
		GameInstance->ReturnToMainMenu();
	}
}

void UVornicLoadingController::OnExitClicked()
{
	FPlatformMisc::RequestExit(false, TEXT("UVornicLoadingController::OnExitClicked"));
}

AVornicLoadingGUIActor::AVornicLoadingGUIActor()
{
	bReplicates = false;
}

void AVornicLoadingGUIActor::ShowLoadingGUI(bool bShow)
{
	bShown = bShow;
	SetActorHiddenInGame(!bShow);
}

void AVornicLoadingGUIActor::UpdateWithView(const FQuat& ViewRotation, float DeltaSeconds)
{
	// Only the view's heading counts: the panel stays upright in front of the user.
	const FRotator Target(0.0, ViewRotation.Rotator().Yaw, 0.0);
	const FQuat Current = GetActorQuat();
	const float Alpha = FMath::Clamp(DeltaSeconds * 4.0f, 0.0f, 1.0f);
	SetActorRotation(FQuat::Slerp(Current, Target.Quaternion(), Alpha));
}
