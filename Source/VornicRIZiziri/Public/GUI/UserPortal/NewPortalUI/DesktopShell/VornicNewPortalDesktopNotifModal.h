// The full notification list: a 560 x 620 dialog with the bell heading and a close button, filter
// chips (All, Unread, Shared, Collaboration) beside "Mark all read", and the rows the filter admits.
// A press outside the dialog closes it (unless the close-outside rule refuses); a row click closes
// it and names the row.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "VornicNewPortalDesktopNotifModal.generated.h"

class UBorder;
class UVerticalBox;
class UWrapBox;
class UVornicNewPortalTextButton;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopNotifModal : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void OpenDialog() { SetVisibility(ESlateVisibility::Visible); }
	bool IsOpen() const { return GetVisibility() != ESlateVisibility::Collapsed && GetVisibility() != ESlateVisibility::Hidden; }
	// Rebuilds the rows the active filter admits, each followed by a faint rule.
	void RebuildRows();
	// A click on the row of that notification: the modal closes, then OnNotificationClicked.
	void ClickNotification(const FString& Id);
	void RebuildFilterChips();
	// 0 All, 1 Unread, 2 Shared, 3 Collaboration; rebuilds the chips and rows.
	void SetFilter(uint8 Filter);

	FVornicNotificationClicked OnNotificationClicked;
	FVornicDialogEvent OnMarkAllRead;
	TArray<FVornicNewPortalNotification> Notifications;
	uint8 ActiveFilter = 0;
	// The ids of the rows the last rebuild showed, in order.
	TArray<FString> ShownIds;

	UPROPERTY(Transient)
	UBorder* DialogFrame = nullptr;
	UPROPERTY(Transient)
	UWrapBox* ChipsBox = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* RowsBox = nullptr;
	UPROPERTY(Transient)
	TArray<UVornicNewPortalTextButton*> Chips;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* MarkAllReadButton = nullptr;

	// The icon glyph of a kind ("share-2" for a value it does not know).
	static FName NotificationIcon(EVornicNewPortalNotificationKind Kind);
	// Whether a filter code admits the row (a code outside 0..3 admits none).
	static bool FilterAdmits(uint8 Filter, const FVornicNewPortalNotification& Row);

protected:
	void BuildLayout() override;
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
};
