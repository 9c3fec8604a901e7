// The public side of the account: a round photo (the name's initial when there is none), the
// display name and the avatar and VR-hand choices. It talks to no service: every action leaves as
// one (name, payload) event on OnProfileEvent, and the host pushes the data back through the setters.
#pragma once

#include "CoreMinimal.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Math/Box2D.h"
#include "Types/SlateEnums.h"
#include "VornicNewPortalProfilePanel.generated.h"

class UTexture2D;
class UVornicNewPortalTextButton;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicProfilePanelEvent, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalProfilePanel : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void SetAccount(const FString& Name);
	void SetPhoto(UTexture2D* Photo);
	void ApplyPhotoBrush();
	void SetAvatars(const TArray<FVornicNewPortalAvatarOption>& List);
	void SetLeftHands(const TArray<FVornicNewPortalAvatarOption>& List);
	void SetRightHands(const TArray<FVornicNewPortalAvatarOption>& List);
	// Which sections show (the photo also needs bShowPhotoSection).
	void SetSections(bool bIdentity, bool bAvatars);
	UFUNCTION()
	void HandleNameCommitted(const FText& Text, ETextCommit::Type Method);
	// The section's default thumbnail, loaded on first use (null when the asset is missing).
	UTexture2D* DefaultIconForSection(const FName& Section);
	// The part of a texture of the given aspect that covers a tile of the given aspect, centred.
	static FBox2D CoverRegion(float TileAspect, float TextureAspect);
	// The tile buttons of a row, options first and the Custom tile last.
	const TArray<UVornicNewPortalTextButton*>* TileButtons(const FName& Section) const;

	FVornicProfilePanelEvent OnProfileEvent;
	FString AccountName = TEXT("User");
	bool bShowPhotoSection = true;
	bool bShowIdentity = true;
	bool bShowAvatars = true;

	UPROPERTY(Transient)
	UWidget* PhotoSection = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* NameSection = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* AvatarSection = nullptr;
	UPROPERTY(Transient)
	UTextBlock* PhotoInitialText = nullptr;
	UPROPERTY(Transient)
	UImage* PhotoImage = nullptr;
	UPROPERTY(Transient)
	UTexture2D* PhotoTexture = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* NameInput = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* AvatarBox = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* LeftHandBox = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* RightHandBox = nullptr;
	UPROPERTY(Transient)
	UTexture2D* DefaultHeadIcon = nullptr;
	UPROPERTY(Transient)
	UTexture2D* DefaultLeftHandIcon = nullptr;
	UPROPERTY(Transient)
	UTexture2D* DefaultRightHandIcon = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* UploadButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* RemoveButton = nullptr;
	TArray<FVornicNewPortalAvatarOption> AvatarOptions;
	TArray<FVornicNewPortalAvatarOption> LeftHandOptions;
	TArray<FVornicNewPortalAvatarOption> RightHandOptions;

protected:
	void BuildLayout() override;

private:
	void RebuildTileBox(UHorizontalBox* Box, const TArray<FVornicNewPortalAvatarOption>& Options, const FName& Section, float TileWidth, float TileHeight,
		bool bAvatarTiles);
	UWidget* BuildCustomTile(float TileWidth, float TileHeight, const FString& EventName, TArray<UVornicNewPortalTextButton*>& OutButtons);
	UWidget* BuildPhotoSection();
	void ApplySectionVisibility();
	// The invisible click target of a tile: a Ghost text button without a label.
	UVornicNewPortalTextButton* NewGhostTarget();

	TMap<FName, TArray<UVornicNewPortalTextButton*>> Tiles;
	int32 Serial = 0;
};
