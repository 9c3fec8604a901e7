#include "Characters/VornicController.h"

void AVornicController::SetNavigationType(ENavigationMode Mode, FVector StartPosition, FQuat StartRotation)
{
	NavigationStartPosition = StartPosition;
	NavigationStartRotation = StartRotation;
	// The player's own machine knows its mode at once; a client's copy is not told by the server.
	ViewerMode = Mode;
	if (IsLocalController())
	{
		// The server learns the choice through its own call, which also counts the player as ready.
		Server_SetNavigationType(Mode);
	}
}
