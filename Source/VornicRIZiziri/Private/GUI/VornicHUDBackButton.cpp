// The HUD's back action.
#include "GUI/VornicHUD.h"

#include "Characters/Vornic360Character.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GUI/VornicCharacterWidget.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

// Tries the outcomes in order and returns at the first that applies: a quit prompt with no
// navigation mode, an empty scene for a desktop with a 360 character, a prompt on a desktop
// system. Whatever falls through to the end goes to the main menu, so a new branch must return
// unless it wants that too.
void AVornicHUD::BackButtonAction()
{
	// A game viewport client whose viewport is gone (closed, or not made yet) has nothing to go back in.
	UWorld* World = GetWorld();
	const UGameViewportClient* GameViewport = World ? World->GetGameViewport() : nullptr;
	if (!GameViewport || !GameViewport->Viewport)
	{
		return;
	}
	AVornicController* First = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	if (IsValid(First))
	{
		// Done before the mode is examined, so the touch controls go even when the action only
		// ends in a prompt. The flag is cleared with them to keep the two in step.
		First->ActivateTouchInterface(nullptr);
		First->bTouchInterfaceToggled = false;
	}
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
	// Holds the pointer by value; with no UI manager the prompt is skipped.
	const auto AskToQuit = [UI] {
		if (UI)
		{
			UI->ShowQuitMessage();
		}
	};
	if (CurrentNavigationMode == ENavigationMode::eNone)
	{
		AskToQuit();
		return;
	}
	const AVornicController* Owner = Cast<AVornicController>(GetOwningPlayerController());
	if (!IsValid(Owner))
	{
		return;
	}
	const FDeviceData Device = Owner->GetDeviceData();
	// A standalone headset counts as VR whatever IsVRMode answers.
	const bool bVR = AVornicController::IsVRMode(Device, CurrentNavigationMode) || Device.DeviceCategory == EDeviceCategory::eStandaloneHMD;

	bool bLeaveRoom = false;
	if (CurrentNavigationMode == ENavigationMode::e360)
	{
		// A desktop leaves the 360 scene for an empty one; other devices go back to the main menu.
		if (IsValid(First) && First->DeviceData.DeviceCategory == EDeviceCategory::eDesktopComputer)
		{
			if (Cast<AVornic360Character>(First->GetPawn()))
			{
				if (GameInstance)
				{
					GameInstance->LoadLevel(TEXT("scene=\"\" -VOculusMobile"));
				}
				return;
			}
			bLeaveRoom = true;
		}
	}
	else
	{
		const EOSPlatform Platform = Device.Platform;
		// Windows counts only outside VR: a PC in VR mode gets false here and carries on to the
		// main menu, while Mac and Linux get true regardless of bVR.
		const bool bDesktopOS = Platform == EOSPlatform::eMac || Platform == EOSPlatform::eLinux || (Platform == EOSPlatform::eWindows && !bVR);
		if (bDesktopOS)
		{
			const bool bDesktopLike = CurrentNavigationMode == ENavigationMode::eDesktop || CurrentNavigationMode == ENavigationMode::eMobile
				|| CurrentNavigationMode == ENavigationMode::eMechanical;
			if (bDesktopLike && DesktopCharacterWidget)
			{
				const AVornicViewerGameState* State = World->GetGameState<AVornicViewerGameState>();
				const UVornicFeatureManager* Features = State ? State->VornicFeatureManagerInstance : nullptr;
				if (Features && Features->IsSavingEnabled())
				{
					DesktopCharacterWidget->ShowExitMsgBox();
				}
				else
				{
					AskToQuit();
				}
			}
			return;
		}
	}

	if (bLeaveRoom)
	{
		// The host closes the room for everybody, a guest takes only itself out. Either happens
		// before the level change below.
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
		{
			if (Session->bIsRoomHost)
			{
				Session->EndSessionForAll(EVornicCollabEndReason::Ended);
			}
			else
			{
				Session->LeaveSession();
			}
		}
		if (bVR && World->GetNetMode() == NM_Standalone)
		{
			if (GameInstance)
			{
				GameInstance->LoadLevel(TEXT("scene=\"\" -VROculusMobile"));
			}
			return;
		}
	}
	if (GameInstance)
	{
		GameInstance->ReturnToMainMenu();
	}
}
