#include "Characters/VornicDesktopCharacter.h"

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
