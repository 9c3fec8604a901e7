// The notification list (full list with filters): each row a notification; a click on a row, mark all read.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopNotifModal.generated.h"

class UButton;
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
	void RebuildFilterChips() {}
	uint8 ActiveFilter = 0;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 560.f; }
	void BuildContent() override;

private:
	void Bind(UButton* Button, FVornicDialogEvent& Event);
};
