// The portal's account controller: the user's display name, about text and photo, avatars and hands.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "VornicNewPortalAccountController.generated.h"

class UTexture2D;
struct FUserInfo;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalAccountController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	// Forgets what belonged to the signed-out session (profile edits, avatar lists).
	void ResetSessionState();
	// A profile save finished (the sign-in controller reports the user record changed).
	void HandleProfileSaveFinished(bool bSuccess);
	// The user's photo for the record; null when there is none.
	UTexture2D* LoadUserPhoto(TSharedPtr<FUserInfo> Record);
	bool HasAvatarOptions() const { return AvatarOptions.Num() + LeftHandOptions.Num() + RightHandOptions.Num() > 0; }
	// Pushes the known avatar and hand lists into the root.
	void RebuildAvatarOptionsAndPush();
	void ApplyAvatarsToRoot();

	TArray<FVornicNewPortalAvatarOption> AvatarOptions;
	TArray<FVornicNewPortalAvatarOption> LeftHandOptions;
	TArray<FVornicNewPortalAvatarOption> RightHandOptions;
	bool bProfileSaveInFlight = false;
};
