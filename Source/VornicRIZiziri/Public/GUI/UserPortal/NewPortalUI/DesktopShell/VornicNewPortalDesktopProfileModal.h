// The profile dialog: a profile panel in edit-profile mode (photo and display name, with Cancel and
// Save changes) or in avatar mode (3D avatar and VR hands only). The panel's actions leave at once
// on OnProfileEvent; Save changes adds OnSaveRequested.
#pragma once

#include "CoreMinimal.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalProfilePanel.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopProfileModal.generated.h"

class UTexture2D;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicProfileAction, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE(FVornicProfileSaveRequested);

enum class EVornicNewPortalProfileModalMode : uint8
{
	EditProfile = 0,
	Avatar = 1,
};

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopProfileModal : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void Open(EVornicNewPortalProfileModalMode Mode);
	// 0 edit profile, 1 avatar.
	void Open(int32 Mode) { Open(Mode == 1 ? EVornicNewPortalProfileModalMode::Avatar : EVornicNewPortalProfileModalMode::EditProfile); }
	void Close() { SetVisibility(ESlateVisibility::Collapsed); }
	bool IsOpen() const { return GetVisibility() == ESlateVisibility::Visible; }
	EVornicNewPortalProfileModalMode GetMode() const { return Mode; }
	// Data from the root, passed on to the panel when it exists.
	void SetAccount(const FString& Name);
	void SetUserPhoto(UTexture2D* Photo);
	void SetProfileAvatars(const TArray<FVornicNewPortalAvatarOption>& Avatars, const TArray<FVornicNewPortalAvatarOption>& LeftHands,
		const TArray<FVornicNewPortalAvatarOption>& RightHands);
	void SaveChanges();

	FVornicProfileAction OnProfileEvent;
	FVornicProfileSaveRequested OnSaveRequested;
	FString DisplayName = TEXT("User");
	UPROPERTY(Transient)
	UTexture2D* CachedPhoto = nullptr;
	TArray<FVornicNewPortalAvatarOption> AvatarOptions;
	TArray<FVornicNewPortalAvatarOption> LeftHandOptions;
	TArray<FVornicNewPortalAvatarOption> RightHandOptions;

	UPROPERTY(Transient)
	UBorder* DialogFrame = nullptr;
	UPROPERTY(Transient)
	UTextBlock* TitleText = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalProfilePanel* Panel = nullptr;
	UPROPERTY(Transient)
	UWidget* FooterRow = nullptr;
	UPROPERTY(Transient)
	UButton* CancelButton = nullptr;
	UPROPERTY(Transient)
	UButton* SaveButton = nullptr;

protected:
	void BuildLayout() override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

private:
	EVornicNewPortalProfileModalMode Mode = EVornicNewPortalProfileModalMode::EditProfile;
};
