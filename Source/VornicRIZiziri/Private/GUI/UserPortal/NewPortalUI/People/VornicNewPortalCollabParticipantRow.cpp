/*
 * Draws one participant of a collaboration session as a row and offers the host a button to remove
 * that person. SetData stores the participant and whether the viewer is the host, BuildLayout
 * makes the widgets from them, and RemoveLook works out what to show. ApplyRemoveVisibility puts
 * that result on the widgets after the build, after new data and when hover changes. A press ends
 * in PressRemove, which broadcasts a "Kick" event with the participant's id.
 */
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalCollabParticipantRow.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

void UVornicNewPortalCollabParticipantRow::SetData(const FVornicNewPortalCollabParticipant& InParticipant, bool bInHostView)
{
	Participant = InParticipant;
	bHostView = bInHostView;
	// Before BuildLayout there is no button to update, and the layout applies these values itself.
	// After it, this call refreshes the remove button and leaves the texts, frame and microphone
	// as built.
	if (KickButton)
	{
		ApplyRemoveVisibility();
	}
}

void UVornicNewPortalCollabParticipantRow::ApplyFrame()
{
	if (!RowFrame)
	{
		return;
	}
	// Fill and radius are the same in both cases; only the outline's colour and its width, 2
	// against 1, mark the speaker.
	RowFrame->SetBrush(Participant.bSpeaking
			? FVornicNewPortalStyle::RoundedBox(FVornicNewPortalStyle::Surface(), 11.f, FVornicNewPortalStyle::Green().CopyWithNewOpacity(0.7f), 2.f)
			: FVornicNewPortalStyle::RoundedBox(FVornicNewPortalStyle::Surface(), 11.f, FVornicNewPortalStyle::Border(0.06f), 1.f));
}

bool UVornicNewPortalCollabParticipantRow::IsRemoveShown() const
{
	return KickButton && KickButton->GetVisibility() == ESlateVisibility::Visible;
}

void UVornicNewPortalCollabParticipantRow::PressRemove()
{
	// Checks what is on screen as well as the rule, so a call made while the button is hidden
	// broadcasts nothing.
	if (IsRemoveShown() && CanRemove())
	{
		OnPortalEvent.Broadcast(TEXT("Kick"), Participant.Id);
	}
}

void UVornicNewPortalCollabParticipantRow::BuildLayout()
{
	RowFrame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface(), 11.f, FVornicNewPortalStyle::Border(0.06f), 1.f, FMargin(10.f, 8.f),
		TEXT("ParticipantFrame"));
	WidgetTree->RootWidget = RowFrame;
	ApplyFrame();
	UHorizontalBox* Line = NewWidget<UHorizontalBox>();
	RowFrame->SetContent(Line);

	// Fixed when the layout is built, since ApplyRemoveVisibility uses it to choose between
	// KickBox and DiscBox. A VR shell on a mobile platform gets the hover layout.
	bTouchLayout = FVornicNewPortalStyle::IsMobilePlatform() && !FVornicNewPortalStyle::IsVRShell();
	KickButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("ParticipantKick"));
	if (KickButton)
	{
		KickButton->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Danger, 30.f, 16.f,
			VornicNewPortalLoc(TEXT("RemoveFromSession"), TEXT("Remove from session")));
		KickButton->OnClicked.AddWeakLambda(this, [this]() { PressRemove(); });
	}

	DiscBox = NewWidget<USizeBox>();
	DiscBox->SetWidthOverride(32.f);
	DiscBox->SetHeightOverride(32.f);
	UBorder* Disc = NewRoundedBorder(Participant.AvatarColor, 16.f, FLinearColor::Transparent, 0.f);
	Disc->SetHorizontalAlignment(HAlign_Center);
	Disc->SetVerticalAlignment(VAlign_Center);
	Disc->SetContent(NewText(Participant.Name.Left(1).ToUpper(), 12.f, FVornicNewPortalStyle::OnAccent(), TEXT("Black")));
	DiscBox->SetContent(Disc);
	if (bTouchLayout)
	{
		// This layout does not wait for hover, so the button has its own 30 unit column before the
		// disc instead of covering it.
		KickBox = NewWidget<USizeBox>();
		KickBox->SetWidthOverride(30.f);
		KickBox->SetHeightOverride(30.f);
		KickBox->SetContent(KickButton);
		AddTo(Line, KickBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
		AddTo(Line, DiscBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 11.f, 0.f));
	}
	else
	{
		// Disc and button share one place, with the button added second so that it draws on top;
		// RemoveLook shows one at a time.
		UOverlay* Stack = NewWidget<UOverlay>();
		AddTo(Stack, DiscBox, HAlign_Center, VAlign_Center);
		AddTo(Stack, KickButton, HAlign_Center, VAlign_Center);
		AddTo(Line, Stack, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 11.f, 0.f));
	}

	UVerticalBox* Texts = NewWidget<UVerticalBox>();
	UHorizontalBox* NameRow = NewWidget<UHorizontalBox>();
	UTextBlock* NameText = NewText(Participant.Name, 12.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"), TEXT("ParticipantName"));
	UVornicNewPortalWidget::ClipWithEllipsis(NameText);
	// A name alone takes the column and ends in an ellipsis; the host's keeps its marker right after
	// it, and the row is clipped so that a long one never runs under the microphone.
	AddTo(NameRow, NameText, HAlign_Left, VAlign_Center, FMargin(0.f), Participant.bIsHost ? 0.f : 1.f);
	NameRow->SetClipping(EWidgetClipping::ClipToBounds);
	if (Participant.bIsHost)
	{
		AddTo(NameRow, NewText(VornicNewPortalLoc(TEXT("HostNP"), TEXT("(Host)")), 11.f, FVornicNewPortalStyle::Green(), TEXT("Bold"), TEXT("ParticipantHostMark")),
			HAlign_Left, VAlign_Center,
			FMargin(6.f, 0.f, 0.f, 0.f));
	}
	AddTo(Texts, NameRow);
	AddTo(Texts, NewText(Participant.State, 10.f, Participant.StateColor, TEXT("Bold"), TEXT("ParticipantState")));
	AddTo(Line, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);

	UVornicNewPortalGlyphIcon* Mic = NewIcon(Participant.bMicOn ? TEXT("mic") : TEXT("mic-off"), 14.f,
		Participant.bMicOn ? FVornicNewPortalStyle::Green() : FVornicNewPortalStyle::Text7(), TEXT("ParticipantMic"));
	Mic->SetVisibility(ESlateVisibility::HitTestInvisible);
	USizeBox* MicBox = NewWidget<USizeBox>();
	MicBox->SetMinDesiredWidth(32.f);
	MicBox->SetContent(Mic);
	AddTo(Line, MicBox, HAlign_Center, VAlign_Center);
	// The row itself must take the pointer, gaps between its children included, for the hover that
	// reveals the button.
	SetVisibility(ESlateVisibility::Visible);
	// Runs last because it needs the button and its box or disc to exist.
	ApplyRemoveVisibility();
}

UVornicNewPortalCollabParticipantRow::FRemoveLook UVornicNewPortalCollabParticipantRow::RemoveLook(bool bTouch, bool bViewerIsHost, bool bRowIsHost,
	bool bRowHovered)
{
	FRemoveLook Look;
	if (bTouch)
	{
		// The slot stays in every host viewer's rows, so that the rows line up; only others' hold a button.
		Look.Slot = bViewerIsHost ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed;
		Look.Button = bViewerIsHost && !bRowIsHost ? ESlateVisibility::Visible : ESlateVisibility::Hidden;
		return Look;
	}
	const bool bShow = bViewerIsHost && !bRowIsHost && bRowHovered;
	// Hidden rather than Collapsed, so the 32 unit disc still holds the space under the 30 unit
	// button and the row does not shrink on hover. A host pointing at a guest gets the button;
	// pointing at their own row leaves the disc.
	Look.Disc = bShow ? ESlateVisibility::Hidden : ESlateVisibility::HitTestInvisible;
	Look.Button = bShow ? ESlateVisibility::Visible : ESlateVisibility::Collapsed;
	return Look;
}

void UVornicNewPortalCollabParticipantRow::ApplyRemoveVisibility()
{
	if (!KickButton)
	{
		return;
	}
	const FRemoveLook Look = RemoveLook(bTouchLayout, bHostView, Participant.bIsHost, bHovered);
	if (bTouchLayout)
	{
		if (KickBox)
		{
			KickBox->SetVisibility(Look.Slot);
		}
	}
	else if (DiscBox)
	{
		DiscBox->SetVisibility(Look.Disc);
	}
	KickButton->SetVisibility(Look.Button);
}

void UVornicNewPortalCollabParticipantRow::NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	Super::NativeOnMouseEnter(InGeometry, InMouseEvent);
	bHovered = true;
	ApplyRemoveVisibility();
}

void UVornicNewPortalCollabParticipantRow::NativeOnMouseLeave(const FPointerEvent& InMouseEvent)
{
	Super::NativeOnMouseLeave(InMouseEvent);
	bHovered = false;
	ApplyRemoveVisibility();
}
