/*
 * Builds and drives a dialog where an invited user either signs in or gives a name and email to
 * join as a guest. Open fills in the host and clears whatever the last use left behind. A guest
 * join runs from PressJoinAsGuest, which checks the name, marks the join as pending and broadcasts
 * it. The pending state then lasts until SetError, Close or the timeout ends it. The bJoining
 * flag, the enabled state of the inputs and the timer change together in SetJoining, so other code
 * should go through it.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopJoinCollabModal.h"

#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalInputCard.h"
#include "Engine/World.h"
#include "TimerManager.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopJoinCollabModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("JoiningSession"), TEXT("Joining VR Collaboration Session"));
}

void UVornicNewPortalDesktopJoinCollabModal::BuildContent()
{
	// The line is kept in a member because Open rewrites it once the host is known.
	InviteLineText = AddLine(VornicNewPortalLoc(TEXT("YouHaveBeenInvitedToAVRCollaborationSession"), TEXT("You have been invited to a VR Collaboration Session")),
		14.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"), TEXT("JoinCollabInviteLine"));
	AddLine(VornicNewPortalLoc(TEXT("SignInToYourVornicAccountOrJoinAsAGuestBelow"), TEXT("Sign in to your Vornic account, or join as a guest below.")), 12.f,
		FVornicNewPortalStyle::Text3());
	SignInButton = AddTextButton(TEXT("JoinCollabSignIn"), VornicNewPortalLoc(TEXT("SignInToVornic"), TEXT("Sign in to Vornic")),
		EVornicNewPortalTextButtonVariant::Primary, TEXT("log-in"));
	AddLine(VornicNewPortalLoc(TEXT("ORCONTINUEASGUEST"), TEXT("OR CONTINUE AS GUEST")), 11.f, FVornicNewPortalStyle::Text4(), TEXT("Bold"));
	// The guest's two entry cards, in the sign-in modal's look.
	auto EntryCard = [this](const FName& Glyph, const FString& Hint, const TCHAR* Name) -> UEditableTextBox*
	{
		UVornicNewPortalInputCard* Card =
			CreateWidget<UVornicNewPortalInputCard>(this, UVornicNewPortalInputCard::StaticClass(), FName(*(FString(Name) + TEXT("Card"))));
		if (!Card)
		{
			return nullptr;
		}
		Card->Configure(Glyph, 16.f, Hint, 52.f, false, FName(Name));
		Card->EnsureLayoutBuilt();
		AddTo(ContentBox, Card, HAlign_Fill, VAlign_Top, FMargin(0.f, 4.f));
		return Card->Field;
	};
	NameInput = EntryCard(TEXT("user"), VornicNewPortalLoc(TEXT("Name"), TEXT("Name")), TEXT("JoinCollabName"));
	EmailInput = EntryCard(TEXT("mail"), VornicNewPortalLoc(TEXT("Email"), TEXT("Email")), TEXT("JoinCollabEmail"));
	ErrorText = AddLine(FString(), 12.f, FVornicNewPortalStyle::Red(), TEXT("Regular"), TEXT("JoinCollabError"));
	ErrorText->SetAutoWrapText(true);
	// Collapsed takes up no room, so the layout has no gap until SetError supplies a message.
	ErrorText->SetVisibility(ESlateVisibility::Collapsed);
	JoinButton = AddTextButton(TEXT("JoinCollabAsGuest"), VornicNewPortalLoc(TEXT("JoinAsGuest"), TEXT("Join as guest")),
		EVornicNewPortalTextButtonVariant::Outlined, TEXT("users-round"));
	// The click lambdas hold a weak pointer, so a click that arrives after the modal is gone does
	// nothing.
	TWeakObjectPtr<UVornicNewPortalDesktopJoinCollabModal> WeakThis(this);
	if (SignInButton)
	{
		SignInButton->OnClicked.AddLambda([WeakThis]() { if (WeakThis.IsValid()) { WeakThis->PressSignIn(); } });
	}
	if (JoinButton)
	{
		JoinButton->OnClicked.AddLambda([WeakThis]() { if (WeakThis.IsValid()) { WeakThis->PressJoinAsGuest(); } });
	}
}

void UVornicNewPortalDesktopJoinCollabModal::Open(const FString& InHost)
{
	Host = InHost;
	OpenDialog();
	if (InviteLineText)
	{
		// The text is set on each opening, so an earlier host's name cannot linger. Host "Ana"
		// gives "Ana has invited you to a VR Collaboration Session"; an empty host gives the
		// general sentence.
		InviteLineText->SetText(FText::FromString(Host.IsEmpty()
				? VornicNewPortalLoc(TEXT("YouHaveBeenInvitedToAVRCollaborationSession"), TEXT("You have been invited to a VR Collaboration Session"))
				: VornicNewPortalLoc(TEXT("HostHasInvitedYouToAVRCollaborationSession"), TEXT("{0} has invited you to a VR Collaboration Session"))
					  .Replace(TEXT("{0}"), *Host)));
	}
	for (UEditableTextBox* Input : {NameInput, EmailInput})
	{
		if (Input)
		{
			Input->SetText(FText::GetEmpty());
		}
	}
	SetError(FString());
}

void UVornicNewPortalDesktopJoinCollabModal::SetError(const FString& Message)
{
	// Any message, even an empty one, ends the pending join: inputs come back and the timer stops.
	// A caller that wants to start a join must therefore call this before SetJoining(true), not
	// after.
	SetJoining(false);
	Error = Message;
	if (ErrorText)
	{
		ErrorText->SetText(FText::FromString(Message));
		// HitTestInvisible shows the message without letting it take mouse presses.
		ErrorText->SetVisibility(Message.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
}

void UVornicNewPortalDesktopJoinCollabModal::SetJoining(bool bInJoining)
{
	bJoining = bInJoining;
	// The close button stays usable, so a join that never answers can always be left.
	for (UWidget* Part : {static_cast<UWidget*>(NameInput), static_cast<UWidget*>(EmailInput), static_cast<UWidget*>(SignInButton),
			 static_cast<UWidget*>(JoinButton)})
	{
		if (Part)
		{
			Part->SetIsEnabled(!bInJoining);
		}
	}
	UWorld* World = GetWorld();
	// Without a world there is no timer manager. The flag and the inputs have already changed by
	// now, so just the timeout is missing.
	if (!World)
	{
		return;
	}
	if (bInJoining)
	{
		// The timer fires once. Setting it again on the same handle replaces the earlier one, so
		// timeouts do not pile up.
		World->GetTimerManager().SetTimer(JoinTimer, this, &UVornicNewPortalDesktopJoinCollabModal::HandleJoinTimeout, JoinTimeoutSeconds, false);
	}
	else
	{
		World->GetTimerManager().ClearTimer(JoinTimer);
	}
}

void UVornicNewPortalDesktopJoinCollabModal::HandleJoinTimeout()
{
	if (bJoining)
	{
		SetError(VornicNewPortalLoc(TEXT("GuestJoinTimedOut"), TEXT("The session did not answer. Please try again.")));
	}
}

void UVornicNewPortalDesktopJoinCollabModal::PressSignIn()
{
	// Closing first stops any pending join before the listeners start the sign-in.
	Close();
	OnSignInRequested.Broadcast();
}

void UVornicNewPortalDesktopJoinCollabModal::PressJoinAsGuest()
{
	if (bJoining)
	{
		return;
	}
	// Trimming turns "  Ana " into "Ana" and makes a name of nothing but spaces count as empty.
	// The email may stay empty and is passed on as it is.
	const FString Name = NameInput ? NameInput->GetText().ToString().TrimStartAndEnd() : FString();
	const FString Email = EmailInput ? EmailInput->GetText().ToString().TrimStartAndEnd() : FString();
	if (Name.IsEmpty())
	{
		SetError(VornicNewPortalLoc(TEXT("EnterANameToJoinAsAGuest"), TEXT("Enter a name to join as a guest.")));
		return;
	}
	SetError(FString());
	// The pending state is set before the broadcast, so a listener that answers at once through
	// SetError or Close can end it. In the reverse order, that answer would be overwritten and the
	// inputs would stay disabled.
	SetJoining(true);
	OnJoinAsGuest.Broadcast(Name, Email);
}

FReply UVornicNewPortalDesktopJoinCollabModal::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	(void)InMouseEvent;
	return FReply::Handled();
}

void UVornicNewPortalDesktopJoinCollabModal::Close()
{
	// Stops the timer as well, so a timeout cannot put an error on a dialog that has been closed.
	SetJoining(false);
	UVornicNewPortalDesktopDialog::Close();
}
