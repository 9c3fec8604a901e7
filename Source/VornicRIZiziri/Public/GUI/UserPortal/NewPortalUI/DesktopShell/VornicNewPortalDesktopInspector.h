// The library's inspector column (the selected item's preview with kind and favourite star, its
// details, versions, storage, offline use, tags and shares, its owner actions and launch buttons, or
// the empty state) and its collapsed form, the narrow rail. Neither decides anything: every button
// raises an event for the owner to route.
#pragma once

#include "CoreMinimal.h"
#include "Components/Button.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopInspector.generated.h"

class UBorder;
class UButton;
class UImage;
class UTextBlock;
class UVerticalBox;
class UWidgetSwitcher;
class UWrapBox;
class UVornicNewPortalGlyphIcon;
class UVornicNewPortalIconButton;
class UVornicNewPortalTextButton;
class UVornicNewPortalToggle;
class UVornicNewPortalVersionDropdown;

DECLARE_MULTICAST_DELEGATE(FVornicInspectorEvent);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopInspector : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FOnVornicNewPortalItemAction OnItemAction;
	FOnVornicNewPortalUnshareRequested OnUnshareRequested;
	FVornicInspectorEvent OnCollapseRequested;
	FOnVornicNewPortalVersionSelected OnVersionSelected;

	// Redraws for the held item, or the empty state, when built.
	void ApplyItem();
	// The version the dropdown shows; kept across redraws of the same item.
	void SetSelectedVersionIndex(int32 Index);
	int32 GetSelectedVersionIndex() const { return SelectedVersionIndex; }
	// The user picks a version (raises OnVersionSelected).
	void ChooseVersion(int32 Index);
	// The user presses an action of the item (raises OnItemAction when an item is held).
	void PressAction(EVornicNewPortalItemAction Action);
	// Launching follows bLaunchEnabled; collaborating also needs the collaboration server reachable.
	void ApplyLaunchEnabled();
	// The name the panel shows (empty before it is built).
	FString GetShownName() const;

	// The star on the preview: asks to toggle the favourite mark of the shown item.
	UFUNCTION()
	void HandleFavoriteClicked();
	// The offline card's switch: shows the new state at once and asks the owner; Item keeps its flag.
	void HandleOfflineToggled(bool bOn);
	void ApplyOfflineState();

	FVornicNewPortalItemData Item;
	bool bHasItem = false;
	// Cleared by the root before it re-applies; set once the held item was drawn.
	bool bAppliedItem = false;

	UPROPERTY(Transient)
	UButton* FavoriteButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* FavoriteIcon = nullptr;
	// Page 0 the empty state, page 1 the item.
	UPROPERTY(Transient)
	UWidgetSwitcher* Switcher = nullptr;
	UPROPERTY(Transient)
	UImage* PreviewImage = nullptr;
	UPROPERTY(Transient)
	UWidget* PreviewPlaceholder = nullptr;
	UPROPERTY(Transient)
	UTextBlock* KindPillText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* TitleText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* AuthorText = nullptr;
	UPROPERTY(Transient)
	UWidget* SharedFromRow = nullptr;
	UPROPERTY(Transient)
	UTextBlock* SharedFromNameText = nullptr;
	UPROPERTY(Transient)
	UWidget* AttemptsRow = nullptr;
	UPROPERTY(Transient)
	UTextBlock* AttemptsValueText = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalVersionDropdown* VersionDropdown = nullptr;
	// The storage chip: downloaded, on the cloud, or on this device only.
	UPROPERTY(Transient)
	UBorder* MetaChip = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* MetaChipIcon = nullptr;
	UPROPERTY(Transient)
	UTextBlock* MetaChipText = nullptr;
	// The offline card (compact shell only; null elsewhere).
	UPROPERTY(Transient)
	UWidget* OfflineCard = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* OfflineCardIcon = nullptr;
	UPROPERTY(Transient)
	UTextBlock* OfflineStateText = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalToggle* OfflineToggle = nullptr;
	bool bOfflineOn = false;
	UPROPERTY(Transient)
	UTextBlock* DescriptionText = nullptr;
	UPROPERTY(Transient)
	UWrapBox* TagsBox = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ModifiedText = nullptr;
	// "SHARED WITH" and its pills; collapsed when the item is shared with nobody.
	UPROPERTY(Transient)
	UWidget* SharedSection = nullptr;
	UPROPERTY(Transient)
	UWrapBox* SharedBox = nullptr;
	// The launch footer: primary and secondary launch, and collaboration as a full-width button
	// (desktop shell) or an icon button (compact shell); the one not built stays null, as both do
	// when the branding has collaboration off.
	UPROPERTY(Transient)
	UWidget* LaunchFooter = nullptr;
	// A catalog's footer: "View Content".
	UPROPERTY(Transient)
	UWidget* CatalogFooter = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* DesktopButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* VRButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* CollabButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* CollabIconButton = nullptr;
	bool bLaunchEnabled = true;
	// The compact-shell variant; set before the panel is built.
	bool bCompact = false;
	// Share, edit, upload, save and delete, in row order.
	UPROPERTY(Transient)
	TArray<UWidget*> OwnerActionButtons;
	UWidget* EditActionButton = nullptr;
	UWidget* UploadActionButton = nullptr;
	UWidget* SaveActionButton = nullptr;

protected:
	void BuildLayout() override;

private:
	UVornicNewPortalTextButton* MakeFooterButton(const TCHAR* Name, const FString& Label, EVornicNewPortalTextButtonVariant Variant, const FName& Glyph,
		float GlyphSize, int32 FontSize, float Pad, EVornicNewPortalItemAction Action);
	UWidget* BuildEmptyState();
	UWidget* BuildPreview();
	UWidget* BuildOfflineCard();
	UWidget* BuildOwnerActions();
	UWidget* BuildFooter();
	// A shared-with entry that cannot be taken back here: the name in a plain pill.

	int32 SelectedVersionIndex = 0;
};

// The inspector's collapsed form: the expand button, then for the selected item its thumbnail, its
// owner actions (an info button on the compact shell), and at the bottom its launch buttons, or the
// "View content" button of a catalog. It decides nothing: its buttons raise item actions.
UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopInspectorRail : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FVornicInspectorEvent OnExpandRequested;
	FOnVornicNewPortalItemAction OnItemAction;

	void ApplyItem();
	void PressAction(EVornicNewPortalItemAction Action);
	bool IsOwnerActionEnabled(EVornicNewPortalItemAction Action) const;

	FVornicNewPortalItemData Item;
	bool bHasItem = false;
	bool bAppliedItem = false;
	// The compact-shell variant; set before the rail is built.
	bool bCompact = false;
	bool bLaunchEnabled = true;

	// Primary, secondary and (when built) collaboration launch buttons, in that order.
	UPROPERTY(Transient)
	TArray<UWidget*> LaunchButtons;
	// Share, edit, upload, save and delete (desktop shell only).
	UPROPERTY(Transient)
	TArray<UWidget*> OwnerActionButtons;
	UWidget* EditActionButton = nullptr;
	UWidget* UploadActionButton = nullptr;
	UWidget* SaveActionButton = nullptr;
	UPROPERTY(Transient)
	UWidget* CollabLaunchButton = nullptr;
	UPROPERTY(Transient)
	UWidget* SecondaryLaunchButton = nullptr;
	UPROPERTY(Transient)
	UWidget* ItemSection = nullptr;
	UPROPERTY(Transient)
	class UImage* MiniThumb = nullptr;
	UPROPERTY(Transient)
	UWidget* MiniThumbPlaceholder = nullptr;
	UPROPERTY(Transient)
	UWidget* InfoButton = nullptr;
	UPROPERTY(Transient)
	UWidget* LaunchSection = nullptr;
	UPROPERTY(Transient)
	UWidget* CatalogSection = nullptr;

protected:
	void BuildLayout() override;
};
