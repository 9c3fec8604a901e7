// The library's inspector column (the selected item's picture, details, launch buttons and item
// actions, or the empty state) and its collapsed form, the narrow rail.
#pragma once

#include "CoreMinimal.h"
#include "Components/Button.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopInspector.generated.h"

class UButton;
class UTextBlock;
class UVerticalBox;
class UWidgetSwitcher;
class UVornicNewPortalIconButton;
class UVornicNewPortalTextButton;

DECLARE_MULTICAST_DELEGATE(FVornicInspectorEvent);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicInspectorItemAction, const FVornicNewPortalItemData&, EVornicNewPortalItemAction);
DECLARE_MULTICAST_DELEGATE_FourParams(FVornicInspectorUnshare, const FString&, const FString&, const FString&, bool);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicInspectorVersionSelected, const FVornicNewPortalItemData&, int32);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopInspector : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FVornicInspectorEvent OnCollapsePressed;
	FVornicInspectorItemAction OnItemAction;
	FVornicInspectorUnshare OnUnshareRequested;
	FVornicInspectorVersionSelected OnVersionSelected;

	// Redraws for the held item, or the empty state, when built.
	void ApplyItem();
	// The version shown in the version choice.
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

	FVornicNewPortalItemData Item;
	bool bHasItem = false;
	// Cleared by the root before it re-applies; set once the held item was drawn.
	bool bAppliedItem = false;
	bool bLaunchEnabled = true;
	// The compact-shell variant; set before the panel is built.
	bool bCompact = false;

	// The launch footer: primary and secondary launch, and collaboration as a full-width button
	// (desktop shell) or an icon button (compact shell); the one not built stays null, as both do
	// when the branding has collaboration off.
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* DesktopButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* VRButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* CollabButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* CollabIconButton = nullptr;
	UPROPERTY(Transient)
	UWidget* LaunchFooter = nullptr;
	// "SHARED WITH" and its pills; collapsed when the item is shared with nobody.
	UPROPERTY(Transient)
	UWidget* SharedSection = nullptr;
	UPROPERTY(Transient)
	class UWrapBox* SharedBox = nullptr;
	// A catalog's footer: "View Content".
	UPROPERTY(Transient)
	UWidget* CatalogFooter = nullptr;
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
	UWidget* BuildOwnerActions();
	UWidget* BuildFooter();
	// A shared-with entry that cannot be taken back here: the name in a plain pill.
	UWidget* MakeSharedPill(const FString& Name);

	UPROPERTY(Transient)
	UWidgetSwitcher* Pages = nullptr;
	UPROPERTY(Transient)
	UTextBlock* NameText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* AuthorText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* MetaText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* DescriptionText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* VersionText = nullptr;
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
	FVornicInspectorEvent OnExpandPressed;
	FVornicInspectorItemAction OnItemAction;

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
