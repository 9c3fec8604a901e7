// The item detail dialog: a hero picture with favourite star, badges and title, the owner actions,
// offline access, versions, remaining attempts, description, tags, the people it is shared with
// (removable for the owner) and the launch and collaboration buttons. It decides nothing: every
// button raises an event and the owner pushes results back.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopDetailModal.generated.h"

class UBorder;
class UButton;
class UHorizontalBox;
class UImage;
class USizeBox;
class UTextBlock;
class UTexture2D;
class UVerticalBox;
class UWidget;
class UWrapBox;
class UVornicNewPortalGlyphIcon;
class UVornicNewPortalToggle;


UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopDetailModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void Show(const FVornicNewPortalItemData& InItem);
	// A larger picture for the hero; none keeps what the hero shows.
	void SetFullImage(UTexture2D* Texture);
	void SetSelectedVersion(int32 Index);
	bool IsShowingItem(const FString& Guid) const { return IsOpen() && !Guid.IsEmpty() && VornicNewPortalSameGuid(Item.Guid, Guid); }
	void SetSharedWith(const TArray<FString>& Names, const TArray<FString>& Guids, const TArray<bool>& IsGroup);
	// Shows the item's favourite state when the dialog shows that item.
	void UpdateFavorite(const FVornicNewPortalItemData& InItem);
	// An action pressed in the dialog (raises OnItemAction with the shown item).
	void PressAction(EVornicNewPortalItemAction Action);
	// The offline switch was flipped by the user.
	void HandleOfflineToggled(bool bOn);
	void ChooseVersion(int32 Index);
	// The shared-with entries that offer a remove button.
	int32 NumRemovableShares() const { return RemovableShares; }
	bool IsOwnerActionEnabled(EVornicNewPortalItemAction Action) const;

	FOnVornicNewPortalItemAction OnItemAction;
	FOnVornicNewPortalVersionSelected OnVersionSelected;
	FOnVornicNewPortalUnshareRequested OnUnshareRequested;
	FVornicNewPortalItemData Item;
	bool bOfflineOn = false;
	UPROPERTY(Transient)
	UTexture2D* FullImage = nullptr;
	int32 SelectedVersion = 0;

	UPROPERTY(Transient)
	UImage* HeroImage = nullptr;
	UPROPERTY(Transient)
	UWidget* HeroPlaceholder = nullptr;
	UPROPERTY(Transient)
	UWidget* Badge360 = nullptr;
	UPROPERTY(Transient)
	UWidget* BadgeVersions = nullptr;
	UPROPERTY(Transient)
	UWidget* PlayButton = nullptr;
	UPROPERTY(Transient)
	UButton* FavoriteButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* FavoriteIcon = nullptr;
	UPROPERTY(Transient)
	UTextBlock* TitleText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* AuthorMetaText = nullptr;
	UPROPERTY(Transient)
	UWidget* AttemptsRow = nullptr;
	UPROPERTY(Transient)
	UTextBlock* AttemptsValueText = nullptr;
	// The version picker; the pick is the owner's (it launches that version).
	UPROPERTY(Transient)
	class UVornicNewPortalVersionDropdown* VersionDropdown = nullptr;
	UPROPERTY(Transient)
	UWidget* OfflineRow = nullptr;
	UPROPERTY(Transient)
	UTextBlock* OfflineStateText = nullptr;
	UPROPERTY(Transient)
	UBorder* OfflineIconTile = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* OfflineTileIcon = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalToggle* OfflineToggle = nullptr;
	UPROPERTY(Transient)
	UTextBlock* DescriptionText = nullptr;
	UPROPERTY(Transient)
	UWrapBox* TagsBox = nullptr;
	UPROPERTY(Transient)
	UWidget* SharedSection = nullptr;
	UPROPERTY(Transient)
	UWrapBox* SharedBox = nullptr;
	// The hero's close button (the card has no title row).
	UPROPERTY(Transient)
	UButton* HeroCloseButton = nullptr;
	UPROPERTY(Transient)
	UWidget* SecondaryLaunchButton = nullptr;
	UPROPERTY(Transient)
	UWidget* CollabLaunchButton = nullptr;
	// The five owner buttons in row order.
	UPROPERTY(Transient)
	TArray<UWidget*> OwnerActionButtons;
	UPROPERTY(Transient)
	UWidget* EditActionButton = nullptr;
	UPROPERTY(Transient)
	UWidget* UploadActionButton = nullptr;
	// Save is not offered for a catalog, which cannot be saved to a file.
	UWidget* SaveActionButton = nullptr;

	// The hero's star: asks the owner to flip the favourite (the owner answers with UpdateFavorite).
	UFUNCTION()
	void HandleFavoriteClicked();

protected:
	FString DialogTitle() const override { return FString(); }
	float DialogWidth() const override { return 600.f; }
	float DialogMaxHeight() const override { return 760.f; }
	float CardRadius() const override { return 22.f; }
	FMargin CardPadding() const override { return FMargin(0.f); }
	FLinearColor CardFill() const override;
	float BackdropAlpha() const override { return 0.8f; }
	FMargin ContentPadding() const override { return FMargin(22.f, 20.f, 22.f, 20.f); }
	// The hero stands above the scrolled rows (inside them in the compact shell).
	void BuildHeader(UVerticalBox* Column) override;
	void BuildContent() override;

private:
	void ApplyItem();
	void ApplyOfflineState();
	void RefreshFavoriteButton();
	void ApplyVersions();
	UWidget* MakeHero();
	// The hero's dark square buttons (star and close), 36 by 36.
	UButton* MakeHeroButton(const TCHAR* Name, UWidget* Content, USizeBox*& OutBox);
	UWidget* MakeBadge(const FString& Label, const FName& Glyph, const TCHAR* Name);
	class UVornicNewPortalTextButton* MakeLaunchButton(UHorizontalBox* Row, const TCHAR* Name, const FString& Label, const FName& Glyph, bool bPrimary,
		EVornicNewPortalItemAction Action, float LeftGap);

	int32 RemovableShares = 0;
};
