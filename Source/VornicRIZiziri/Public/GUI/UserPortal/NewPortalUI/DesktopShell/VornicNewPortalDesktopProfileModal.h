// The profile dialog: the profile page (name, photo, about) and the avatar page (avatar and hands).
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopProfileModal.generated.h"

class UButton;
class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicProfileAction, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopProfileModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// Page 0 is the profile, 1 the avatar.
	void Open(int32 Mode);
	int32 GetPage() const { return Page; }
	FVornicProfileAction OnAction;
	FVornicDialogEvent OnSave;
	FString AccountName;
	UTexture2D* Photo = nullptr;
	TArray<FVornicNewPortalAvatarOption> Avatars;
	TArray<FVornicNewPortalAvatarOption> LeftHands;
	TArray<FVornicNewPortalAvatarOption> RightHands;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 560.f; }
	void BuildContent() override;

private:
	void Bind(UButton* Button, FVornicDialogEvent& Event);
	int32 Page = 0;
};
