// The notification list under the bell: a 320-wide panel near the top trailing corner with the
// heading and "Mark all read", the rows (icon tile, text, time, unread dot) and "View all
// notifications". A press outside the panel closes it; a row click closes it and names the row.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
// The dialogs' event type, shared with the notifications modal.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopNotifPopover.generated.h"

class UBorder;
class UVerticalBox;
class UVornicNewPortalNotificationRow;
class UVornicNewPortalTextButton;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNotificationClicked, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopNotifPopover : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Rebuilds the rows from Notifications, each followed by a faint rule.
	void RebuildRows();
	// A click on the row of that notification: the popover closes, then OnNotificationClicked.
	void ClickNotification(const FString& Id);
	bool IsOpen() const { return GetVisibility() != ESlateVisibility::Collapsed && GetVisibility() != ESlateVisibility::Hidden; }

	FVornicNotificationClicked OnNotificationClicked;
	FVornicDialogEvent OnMarkAllRead;
	FVornicDialogEvent OnViewAll;
	TArray<FVornicNewPortalNotification> Notifications;

	UPROPERTY(Transient)
	UBorder* PanelFrame = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* RowsBox = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* MarkAllReadButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* ViewAllButton = nullptr;
	// The rows, in list order (their clicks open them).
	UPROPERTY(Transient)
	TArray<UVornicNewPortalNotificationRow*> Rows;

protected:
	void BuildLayout() override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
};
