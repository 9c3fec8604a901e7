// One notification row, shared by the bell popover, the notifications modal and the compact page:
// the kind's icon on an accent tile, the text over the time, an unread dot, all drawn over a
// full-size ghost button whose click raises OnClicked. The three places differ only in sizes.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalNotificationRow.generated.h"

class UVornicNewPortalTextButton;

struct FVornicNewPortalNotificationRowSizes
{
	float Tile = 34.f;
	float TileRadius = 10.f;
	float Icon = 16.f;
	float GapAfterTile = 12.f;
	float Text = 11.f;
	float Time = 9.f;
	FMargin Padding = FMargin(16.f, 13.f);

	static FVornicNewPortalNotificationRowSizes Popover() { return {}; }
	static FVornicNewPortalNotificationRowSizes Modal() { return {38.f, 11.f, 17.f, 13.f, 12.f, 10.f, FMargin(24.f, 14.f)}; }
	static FVornicNewPortalNotificationRowSizes Compact() { return {38.f, 11.f, 17.f, 13.f, 12.f, 10.f, FMargin(18.f, 12.f)}; }
};

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalNotificationRow : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Set by the creator before the row is shown.
	FVornicNewPortalNotification Entry;
	FVornicNewPortalNotificationRowSizes Sizes;

	FSimpleMulticastDelegate OnClicked;

	UPROPERTY(Transient)
	UVornicNewPortalTextButton* Hit = nullptr;

protected:
	void BuildLayout() override;
};
