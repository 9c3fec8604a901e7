// One participant of the collaboration lobby: an initial disc in the member's colour, the name with
// a host marker, the state line, the microphone state, a green frame while the member speaks, and
// for a host viewer a remove button on other members' rows (shown on hover, or always on touch).
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalPeopleTypes.h"
#include "VornicNewPortalCollabParticipantRow.generated.h"

class UBorder;
class USizeBox;
class UVornicNewPortalIconButton;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicParticipantRowEvent, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalCollabParticipantRow : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void SetData(const FVornicNewPortalCollabParticipant& InParticipant, bool bInHostView);
	// Outlines the row green (width 2) while the member speaks, plainly otherwise.
	void ApplyFrame();
	// Whether the remove button is offered to this viewer for this member.
	bool CanRemove() const { return bHostView && !Participant.bIsHost; }
	bool IsRemoveShown() const;
	// The remove button's click: "Kick" with the member's id, offered only where the button is.
	void PressRemove();

	// What the remove-button rule gives the disc, the touch layout's remove slot and the button.
	struct FRemoveLook
	{
		ESlateVisibility Disc = ESlateVisibility::HitTestInvisible;
		ESlateVisibility Slot = ESlateVisibility::Collapsed;
		ESlateVisibility Button = ESlateVisibility::Collapsed;
	};
	static FRemoveLook RemoveLook(bool bTouch, bool bViewerIsHost, bool bRowIsHost, bool bRowHovered);

	FVornicParticipantRowEvent OnPortalEvent;
	FVornicNewPortalCollabParticipant Participant;
	bool bHostView = false;
	bool bHovered = false;
	bool bTouchLayout = false;

	UPROPERTY(Transient)
	USizeBox* DiscBox = nullptr;
	UPROPERTY(Transient)
	UBorder* RowFrame = nullptr;
	UPROPERTY(Transient)
	USizeBox* KickBox = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalIconButton* KickButton = nullptr;

protected:
	void BuildLayout() override;
	void NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;
	void NativeOnMouseLeave(const FPointerEvent& InMouseEvent) override;

private:
	void ApplyRemoveVisibility();
};
