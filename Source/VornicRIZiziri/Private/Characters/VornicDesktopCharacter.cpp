#include "Characters/VornicDesktopCharacter.h"

void AVornicDesktopCharacter::SetHandShown(bool bShown)
{
	if (bHandShown == bShown)
	{
		return;
	}
	bHandShown = bShown;
	OnHandVisibilityChanged.Broadcast(this, bShown);
}
