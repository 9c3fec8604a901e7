// The compact shell's notifications area: a header with "Mark all read", the filter chips and the
// rows, with the rules and texts of the desktop list. The compact root writes the rows; a row click
// only raises OnNotificationClicked.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalPeopleTypes.h"
#include "VornicNewPortalLandscapeNotifications.generated.h"

class UHorizontalBox;
class UVerticalBox;
class UVornicNewPortalTextButton;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicLandscapeNotificationClicked, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalLandscapeNotifications : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void RebuildFilterChips();
	void RebuildRows();
	// A chip press: stores the code, then rebuilds the chips and the rows.
	void SetFilter(uint8 Filter);
	void ClickNotification(const FString& Id) { OnNotificationClicked.Broadcast(Id); }

	TArray<FVornicNewPortalNotification> Notifications;
	// 0 All, 1 Unread, 2 Shared, 3 Collaboration; kept across visits.
	uint8 ActiveFilter = 0;
	// The ids of the rows the last rebuild showed, in order, and which of them had the unread dot.
	TArray<FString> ShownIds;
	TArray<FString> ShownUnreadIds;

	FSimpleMulticastDelegate OnMarkAllRead;
	FVornicLandscapeNotificationClicked OnNotificationClicked;

	UPROPERTY(Transient)
	UHorizontalBox* ChipsBox = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* RowsBox = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* MarkAllReadButton = nullptr;
	// The chips as last built, in code order.
	UPROPERTY(Transient)
	TArray<UVornicNewPortalTextButton*> Chips;

protected:
	void BuildLayout() override;
};
