// The "Add model" tile the library grid may put before its cards: a plus over a title and subtitle,
// outlined in the accent colour; a left click is reported.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalDesktopAddTile.generated.h"

class UBorder;
class USizeBox;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopAddTile : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FSimpleMulticastDelegate OnClicked;

	// Stores both texts; call before the tile is built.
	void Configure(const FString& InTitle, const FString& InSubtitle);
	// The upper area becomes half the width high (widths of 1 or less are ignored).
	void SetCellWidth(float Width);
	float GetThumbHeight() const;

	UPROPERTY(Transient)
	UBorder* Frame = nullptr;
	UPROPERTY(Transient)
	USizeBox* ThumbSizeBox = nullptr;
	FString Title = TEXT("Add model");
	FString Subtitle = TEXT("Upload to your library");
	bool bHovered = false;

protected:
	void BuildLayout() override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	void NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	void NativeOnMouseLeave(const FPointerEvent& InMouseEvent) override;

private:
	void ApplyFrameStyle();
};
