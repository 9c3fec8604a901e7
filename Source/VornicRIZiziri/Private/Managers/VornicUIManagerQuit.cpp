// The UI manager's quit question, download-failure box and the mouse cursor while a box is open.
#include "Managers/VornicUIManager.h"

#include "Async/Async.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/World.h"
#include "HAL/PlatformMisc.h"
#include "UObject/WeakObjectPtr.h"

void UVornicUIManager::ShowQuitMessage()
{
	// A second request while the question is on screen quits without asking again.
	if (QuitMessageGuid.IsValid() && MessageModals.Contains(QuitMessageGuid))
	{
		// False asks for an orderly exit instead of ending the process at once.
		FPlatformMisc::RequestExit(false, TEXT("UVornicUIManager::ShowQuitMessage"));
		return;
	}
	// An id whose box has closed is dropped before a new question is made.
	QuitMessageGuid.Invalidate();
	FMessageCallbacks Callbacks;
	TWeakObjectPtr<UVornicUIManager> WeakThis(this);
	Callbacks.OnConfirm.AddLambda([WeakThis] {
		if (WeakThis.IsValid())
		{
			FPlatformMisc::RequestExit(false, TEXT("UVornicUIManager::ShowQuitMessage"));
		}
	});
	// Clearing the id lets a later request ask again instead of quitting outright.
	Callbacks.OnCancel.AddLambda([WeakThis] {
		if (UVornicUIManager* Manager = WeakThis.Get())
		{
			Manager->QuitMessageGuid.Invalidate();
		}
	});
	QuitMessageGuid = ShowMessage(TEXT("Quit"), TEXT("ExitConfirm"), Callbacks, true, TEXT("Confirm"), TEXT("Cancel"), 900, false, nullptr, NAME_None);
}

void UVornicUIManager::OnDownloadFailed(const FString& Title, const FString& Message)
{
	TWeakObjectPtr<UVornicUIManager> WeakThis(this);
	// Widgets belong to the game thread, and the failure may be reported from another one; the
	// strings are copied because the caller's references may be gone when the task runs.
	AsyncTask(ENamedThreads::GameThread, [WeakThis, Title = FString(Title), Message = FString(Message)] {
		if (UVornicUIManager* Manager = WeakThis.Get())
		{
			Manager->ShowMessage(Title, Message, FMessageCallbacks(), true, TEXT("OK"), TEXT("Cancel"), 900, false, nullptr, NAME_None);
		}
	});
}

void UVornicUIManager::ShowPopupCursor()
{
	const UWorld* World = GetManagerWorld();
	if (bPopupCursorShown || !World)
	{
		return;
	}
	AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	// Nothing is done in VR or when the cursor is already visible. The flag then stays false, so
	// RestorePopupCursor will not hide a cursor that was there before the box.
	if (!Controller || Controller->IsVRMode() || Controller->ShouldShowMouseCursor())
	{
		return;
	}
	bPopupCursorShown = true;
	if (AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Controller->GetPawn()))
	{
		Desktop->ToggleMouse(true);
		return;
	}
	FInputModeGameAndUI Mode;
	Mode.SetLockMouseToViewportBehavior(EMouseLockMode::DoNotLock);
	Mode.SetHideCursorDuringCapture(false);
	Controller->SetInputMode(Mode);
	Controller->SetShowMouseCursor(true);
}

void UVornicUIManager::RestorePopupCursor()
{
	if (!bPopupCursorShown)
	{
		return;
	}
	// Cleared before the controller is looked up, so a missing controller does not keep the next
	// box from showing the cursor.
	bPopupCursorShown = false;
	const UWorld* World = GetManagerWorld();
	AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	if (!Controller)
	{
		return;
	}
	// Goes by the pawn in control now, through the same two routes as ShowPopupCursor.
	if (AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(Controller->GetPawn()))
	{
		Desktop->ToggleMouse(false);
		return;
	}
	Controller->SetInputMode(FInputModeGameOnly());
	Controller->SetShowMouseCursor(false);
}
