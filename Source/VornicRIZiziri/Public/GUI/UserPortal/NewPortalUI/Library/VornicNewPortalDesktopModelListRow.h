// One library item as a row of the list view: thumbnail, name with badges and meta line, publisher
// and date (not on the compact shell), sync status and the launch or catalog buttons; its frame
// shows selection, hover and the favourite mark.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelCard.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalLibraryVisuals.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopModelListRow.generated.h"

class UBorder;
class UHorizontalBox;
class UImage;
class UTextBlock;
class UTexture2D;
class UVornicNewPortalGlyphIcon;
enum class EVornicNewPortalIconButtonVariant : uint8;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopModelListRow : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FOnVornicNewPortalItemSelected OnItemSelected;
	FOnVornicNewPortalItemAction OnItemAction;
	FVornicNewPortalItemData Item;
	bool bSelected = false;
	bool bCompact = false;
	bool bHovered = false;

	void ApplyItem();
	void ApplyFrameStyle();
	void SetThumbnailTexture(UTexture2D* Texture);

	UPROPERTY(Transient)
	UBorder* Frame = nullptr;
	UPROPERTY(Transient)
	UImage* ThumbImage = nullptr;
	UPROPERTY(Transient)
	UWidget* ThumbPlaceholder = nullptr;
	UPROPERTY(Transient)
	UTextBlock* NameText = nullptr;
	UPROPERTY(Transient)
	UWidget* Badge360 = nullptr;
	UPROPERTY(Transient)
	UWidget* BadgeVersions = nullptr;
	UPROPERTY(Transient)
	UWidget* BadgeLive = nullptr;
	UPROPERTY(Transient)
	UTextBlock* MetaText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* PublisherText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* CreatedText = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* SyncIcon = nullptr;
	UPROPERTY(Transient)
	UTextBlock* SyncText = nullptr;
	UPROPERTY(Transient)
	UWidget* LaunchActions = nullptr;
	UPROPERTY(Transient)
	UWidget* SecondaryLaunchButton = nullptr;
	UPROPERTY(Transient)
	UWidget* CatalogActions = nullptr;

protected:
	void BuildLayout() override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	void NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	void NativeOnMouseLeave(const FPointerEvent& InMouseEvent) override;

private:
	UWidget* MakeBadge(const FString& Label, const FLinearColor& Fill, const FLinearColor& TextColour, float LeftPadding, UHorizontalBox* Into);
	// A 34-unit icon button of the actions cell raising Action for the row's item.
	UWidget* MakeButton(const TCHAR* Name, const VornicNewPortalLibraryVisuals::FLaunchLook& Look, EVornicNewPortalIconButtonVariant Variant, float GlyphSize,
		EVornicNewPortalItemAction Action);
};
