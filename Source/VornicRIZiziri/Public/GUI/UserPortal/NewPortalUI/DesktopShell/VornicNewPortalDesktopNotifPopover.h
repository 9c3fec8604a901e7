// The notification list (popover under the bell): each row a notification; a click on a row, mark all read and view all.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopNotifPopover.generated.h"

class UButton;
class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicNotificationClicked, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopNotifPopover : public UVornicNewPortalDesktopDialog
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
	FVornicDialogEvent OnViewAll;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 380.f; }
	bool IsPopover() const override { return true; }
	void BuildContent() override;

private:
	void Bind(UButton* Button, FVornicDialogEvent& Event);
};
