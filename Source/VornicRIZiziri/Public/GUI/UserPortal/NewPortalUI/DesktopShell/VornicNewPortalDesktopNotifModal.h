// The notification list (full list with filters): each row a notification; a click on a row, mark all read.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopNotifModal.generated.h"

class UButton;
class UHorizontalBox;
class UTextBlock;
class UTexture2D;
class UVerticalBox;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopNotifModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// Rebuilds the rows from Notifications.
	void RebuildRows();
	// A click on the row of that notification (raises OnNotificationClicked).
	void ClickNotification(const FString& Id) { OnNotificationClicked.Broadcast(Id); }
	FVornicNotificationClicked OnNotificationClicked;
	FVornicDialogEvent OnMarkAllRead;
	TArray<FVornicNewPortalNotification> Notifications;
	UPROPERTY(Transient)
	UVerticalBox* RowsBox = nullptr;
	void RebuildFilterChips();
	// 0 All, 1 Unread, 2 Shared, 3 Collaboration; rebuilds the chips and rows.
	void SetFilter(uint8 Filter);
	uint8 ActiveFilter = 0;
	// The ids of the rows the last rebuild showed, in order.
	TArray<FString> ShownIds;
	UPROPERTY(Transient)
	UHorizontalBox* ChipsBox = nullptr;

	// The icon glyph of a kind ("share-2" for a value it does not know).
	static FName NotificationIcon(EVornicNewPortalNotificationKind Kind);
	// Whether a filter code admits the row (a code outside 0..3 admits none).
	static bool FilterAdmits(uint8 Filter, const FVornicNewPortalNotification& Row);

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 560.f; }
	void BuildContent() override;

private:
	void Bind(UButton* Button, FVornicDialogEvent& Event);
};
