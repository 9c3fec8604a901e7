#include "Characters/VornicController.h"

void AVornicController::SetNavigationType(ENavigationMode Mode, FVector StartPosition, FQuat StartRotation)
{
	NavigationStartPosition = StartPosition;
	NavigationStartRotation = StartRotation;
	if (IsLocalController())
	{
		// The server learns the choice through its own call, which also counts the player as ready.
		Server_SetNavigationType(Mode);
	}
}
