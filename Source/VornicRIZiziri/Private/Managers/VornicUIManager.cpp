#include "Managers/VornicUIManager.h"

#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "System/VornicRIZiziriGlobals.h"

#include "Managers/VornicVRBranding.h"
#include "Subsystems/SubsystemCollection.h"
#include "System/VornicGameInstance.h"
#include "TimerManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicUIManager, Log, All);

void UVornicUIManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	Collection.InitializeDependency<UVornicVRBranding>();
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostStartGameInstanceDelegate.AddUObject(this, &UVornicUIManager::OnPostStartGameInstance);
		GameInstance->OnAppEnterBackgroundDelegate.AddUObject(this, &UVornicUIManager::OnAppEnterBackground);
		GameInstance->OnAppEnteredForegroundDelegate.AddUObject(this, &UVornicUIManager::OnAppEnteredForeground);
	}
	UE_LOG(LogVornicUIManager, Log, TEXT("UI manager initialized"));
}

void UVornicUIManager::Deinitialize()
{
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnPostStartGameInstanceDelegate.RemoveAll(this);
		GameInstance->OnAppEnterBackgroundDelegate.RemoveAll(this);
		GameInstance->OnAppEnteredForegroundDelegate.RemoveAll(this);
		GameInstance->GetTimerManager().ClearTimer(ScreenMessageTimer);
	}
	UE_LOG(LogVornicUIManager, Log, TEXT("UI manager deinitialized"));
	Super::Deinitialize();
}

void UVornicUIManager::SetUIMode(EUIMode NewMode)
{
	UIMode = NewMode;
	ApplyUIMode();
}

void UVornicUIManager::ApplyUIMode()
{
	if (AppliedMode == UIMode)
	{
		return;
	}
	AppliedMode = UIMode;
	if (UIMode == EUIMode::ePORTAL)
	{
		ApplyPortalMode_Internal();
	}
	OnUIModeChanged.Broadcast(UIMode);
}

void UVornicUIManager::ApplyPortalMode_Internal()
{
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->bSceneHasAIAgent = false;
	}
}

FGuid UVornicUIManager::ShowLoading(const FString& Key, bool bShowProgress)
{
	UVornicNewPortalDesktopLoadingOverlay* Overlay = CreateWidget<UVornicNewPortalDesktopLoadingOverlay>(this);
	if (!Overlay)
	{
		return FGuid();
	}
	Overlay->SetText(VornicNewPortalLoc(*Key, *Key), bShowProgress);
	const FGuid Guid = FGuid::NewGuid();
	LoadingOverlays.Add(Guid, Overlay);
	return Guid;
}

void UVornicUIManager::HideLoading(const FGuid& Guid)
{
	LoadingOverlays.Remove(Guid);
}

UVornicNewPortalDesktopLoadingOverlay* UVornicUIManager::GetLoadingWidget(const FGuid& Guid) const
{
	UVornicNewPortalDesktopLoadingOverlay* const* Found = LoadingOverlays.Find(Guid);
	return Found && IsValid(*Found) ? *Found : nullptr;
}

void UVornicUIManager::ClearOverlay()
{
	NumOverlays = 0;
	LoadingOverlays.Reset();
	TArray<FGuid> Guids;
	MessageBoxes.GetKeys(Guids);
	for (const FGuid& Guid : Guids)
	{
		DismissMessage(Guid);
	}
}

FGuid UVornicUIManager::ShowMessage(const FString& Title, const FString& Message, const FMessageCallbacks& Callbacks, bool bShowCloseButton,
	const FString& ConfirmLabel, const FString& CancelLabel, int32 /*Option*/, bool bOfferDontShowAgain, TFunction<void(bool)> OnDontShowAgain,
	const FString& Icon)
{
	FVornicMessageBox Box;
	Box.Title = Title;
	Box.Message = Message;
	Box.ConfirmLabel = ConfirmLabel;
	Box.CancelLabel = Callbacks.OffersBothButtons() ? CancelLabel : FString();
	Box.Icon = Icon;
	if (Title.StartsWith(TEXT("Error")))
	{
		Box.Tone = FVornicMessageBox::ETone::Error;
		Box.Icon = TEXT("Warning");
	}
	else if (Title.StartsWith(TEXT("Success")))
	{
		Box.Tone = FVornicMessageBox::ETone::Success;
	}
	Box.bShowCloseButton = bShowCloseButton;
	Box.bOfferDontShowAgain = bOfferDontShowAgain;
	Box.Callbacks = Callbacks;
	Box.OnDontShowAgain = MoveTemp(OnDontShowAgain);
	const FGuid Guid = FGuid::NewGuid();
	MessageBoxes.Add(Guid, MoveTemp(Box));
	return Guid;
}

bool UVornicUIManager::PressMessageButton(const FGuid& Guid, bool bConfirm)
{
	const FVornicMessageBox* Box = MessageBoxes.Find(Guid);
	if (!Box || (!bConfirm && Box->CancelLabel.IsEmpty()))
	{
		return false;
	}
	// The box closes before its callbacks run (they may open another).
	const TArray<TFunction<void()>> Run = bConfirm ? Box->Callbacks.Confirm : Box->Callbacks.Cancel;
	DismissMessage(Guid);
	for (const TFunction<void()>& Callback : Run)
	{
		if (Callback)
		{
			Callback();
		}
	}
	return true;
}

TArray<FGuid> UVornicUIManager::GetMessageBoxGuids() const
{
	TArray<FGuid> Guids;
	MessageBoxes.GetKeys(Guids);
	return Guids;
}

bool UVornicUIManager::DismissMessage(const FGuid& Guid)
{
	if (MessageBoxes.Remove(Guid) == 0)
	{
		return false;
	}
	OnMessageBoxRemoved.Broadcast(Guid);
	return true;
}

void UVornicUIManager::ShowScreenMessage(const FString& Text, const FLinearColor& Colour)
{
	ScreenMessage = Text;
	ScreenMessageColour = Colour;
	if (UGameInstance* GameInstance = GetGameInstance())
	{
		GameInstance->GetTimerManager().SetTimer(ScreenMessageTimer, this, &UVornicUIManager::ClearScreenMessage, ScreenMessageSeconds, false);
	}
}

void UVornicUIManager::ClearScreenMessage()
{
	ScreenMessage.Reset();
}

void UVornicUIManager::RemoveVRSplashScreen()
{
	if (UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>())
	{
		GameInstance->OnAppEnteredForeground();
	}
}

FString UVornicUIManager::FormatMemoryReadout(int64 MainBytes, int64 GraphicsBytes)
{
	auto Gigabytes = [](int64 Bytes) {
		return Bytes < 0 ? FString(TEXT("-")) : FString::Printf(TEXT("%.1f"), static_cast<double>(Bytes) / (1024.0 * 1024.0 * 1024.0));
	};
	return FString::Printf(TEXT("RAM %s GB\nGPU %s GB"), *Gigabytes(MainBytes), *Gigabytes(GraphicsBytes));
}

void UVornicUIManager::OnPostStartGameInstance()
{
}

void UVornicUIManager::OnAppEnterBackground()
{
	bInBackground = true;
}

void UVornicUIManager::OnAppEnteredForeground()
{
	bInBackground = false;
}
