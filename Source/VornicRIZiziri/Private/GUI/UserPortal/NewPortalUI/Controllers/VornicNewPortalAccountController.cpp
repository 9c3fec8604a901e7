#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAccountController.h"

#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "Rest/UserInfo.h"

void UVornicNewPortalAccountController::ResetSessionState()
{
	AvatarOptions.Reset();
	LeftHandOptions.Reset();
	RightHandOptions.Reset();
	bProfileSaveInFlight = false;
}

void UVornicNewPortalAccountController::HandleProfileSaveFinished(bool bSuccess)
{
	(void)bSuccess;
	bProfileSaveInFlight = false;
}

UTexture2D* UVornicNewPortalAccountController::LoadUserPhoto(TSharedPtr<FUserInfo> Record)
{
	(void)Record;
	return nullptr;
}

void UVornicNewPortalAccountController::RebuildAvatarOptionsAndPush()
{
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->SetProfileAvatars(AvatarOptions, LeftHandOptions, RightHandOptions);
	}
}

void UVornicNewPortalAccountController::ApplyAvatarsToRoot()
{
	RebuildAvatarOptionsAndPush();
}
