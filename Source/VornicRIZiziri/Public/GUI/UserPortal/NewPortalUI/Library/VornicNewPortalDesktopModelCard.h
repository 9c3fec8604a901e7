// One tile of the library grid: the thumbnail with its badges and quick-launch strip over the name,
// the meta line and the sync icon. A click selects, a double-click opens (only selects on the
// compact shell); the card lifts and glows while hovered and is outlined while selected.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopModelCard.generated.h"

class UBorder;
class UImage;
class USizeBox;
class UTextBlock;
class UTexture2D;
class UVornicNewPortalGlyphIcon;
class UVornicNewPortalIconButton;
enum class EVornicNewPortalIconButtonVariant : uint8;


UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopModelCard : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FOnVornicNewPortalItemSelected OnItemSelected;
	FOnVornicNewPortalItemAction OnItemAction;
	FVornicNewPortalItemData Item;
	bool bSelected = false;
	bool bCompact = false;
	bool bHovered = false;
	// The user's quick-actions preference, copied from the grid.
	bool bQuickActions = true;
	// 0 at rest, -3 fully lifted.
	float HoverLift = 0.f;

	void ApplyItem();
	void ApplyFrameStyle();
	void SetThumbnailTexture(UTexture2D* Texture);
	// The thumbnail area's height (half the grid's cell width).
	void SetThumbnailHeight(float Height);
	// The meta line shown under the name.
	FString GetMetaText() const;

	UPROPERTY(Transient)
	UBorder* Frame = nullptr;
	UPROPERTY(Transient)
	UImage* HoverShadow = nullptr;
	UPROPERTY(Transient)
	USizeBox* ThumbSizeBox = nullptr;
	UPROPERTY(Transient)
	UImage* ThumbnailImage = nullptr;
	UPROPERTY(Transient)
	UWidget* PlaceholderIcon = nullptr;
	UPROPERTY(Transient)
	UWidget* BadgeFavorite = nullptr;
	UPROPERTY(Transient)
	UWidget* Badge360 = nullptr;
	UPROPERTY(Transient)
	UWidget* BadgeVersions = nullptr;
	UPROPERTY(Transient)
	UWidget* BadgeCatalog = nullptr;
	UPROPERTY(Transient)
	UWidget* BadgeCollab = nullptr;
	UPROPERTY(Transient)
	UWidget* PlayOverlay = nullptr;
	UPROPERTY(Transient)
	UWidget* ActionRow = nullptr;
	UPROPERTY(Transient)
	UWidget* LaunchActions = nullptr;
	UPROPERTY(Transient)
	UWidget* SecondaryLaunchButton = nullptr;
	UPROPERTY(Transient)
	UWidget* CollabLaunchButton = nullptr;
	UPROPERTY(Transient)
	UWidget* CatalogActions = nullptr;
	UPROPERTY(Transient)
	UTextBlock* NameText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* MetaText = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* SyncIcon = nullptr;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	FReply NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	void NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	void NativeOnMouseLeave(const FPointerEvent& InMouseEvent) override;

private:
	UWidget* BuildBadge(const FString& Label, const FName& Glyph, const FLinearColor& Fill, const FLinearColor& TextColour, const FLinearColor& Outline);
	UVornicNewPortalIconButton* MakeLaunchButton(const TCHAR* Name, const FName& Glyph, EVornicNewPortalIconButtonVariant Variant, const FString& Tooltip,
		float Size, float GlyphSize, EVornicNewPortalItemAction Action);
	// The pointer is within the card widened by 4 above and below.
	bool IsPointerInWidenedBounds(const FVector2D& ScreenPosition) const;
	void SetHovered(bool bInHovered);
	void UpdateActionRow();
};
