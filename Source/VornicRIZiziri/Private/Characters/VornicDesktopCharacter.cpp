#include "Characters/VornicDesktopCharacter.h"

#include "GameFramework/PlayerController.h"
#include "Net/UnrealNetwork.h"

void AVornicDesktopCharacter::SetHandShown(bool bShown)
{
	if (bHandShown == bShown)
	{
		return;
	}
	bHandShown = bShown;
	OnHandVisibilityChanged.Broadcast(this, bShown);
}

void AVornicDesktopCharacter::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicDesktopCharacter, bOnLadder);
	DOREPLIFETIME(AVornicDesktopCharacter, bLadderForward);
}

void AVornicDesktopCharacter::SetExploreMode(bool bExplore)
{
	bExploreMode = bExplore;
	bExploreLookHeld = false;
	ToggleMouse(bExplore);
}

void AVornicDesktopCharacter::ToggleMouse(bool bShow)
{
	bMouseCursorEnabled = bShow;
	if (APlayerController* Player = Cast<APlayerController>(GetController()); Player && Player->IsLocalController())
	{
		Player->SetShowMouseCursor(bShow);
	}
}
