#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalCollabParticipantRow.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

void UVornicNewPortalCollabParticipantRow::SetData(const FVornicNewPortalCollabParticipant& InParticipant, bool bInHostView)
{
	Participant = InParticipant;
	bHostView = bInHostView;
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
	if (IsRemoveShown() && CanRemove())
	{
		OnPortalEvent.Broadcast(TEXT("Kick"), Participant.Id);
	}
}

void UVornicNewPortalCollabParticipantRow::BuildLayout()
{
	RowFrame = NewRoundedBorder(FVornicNewPortalStyle::Surface(), 11.f, FVornicNewPortalStyle::Border(0.06f), 1.f, FMargin(10.f, 8.f), TEXT("ParticipantFrame"));
	WidgetTree->RootWidget = RowFrame;
	ApplyFrame();
	UHorizontalBox* Line = NewWidget<UHorizontalBox>();
	RowFrame->SetContent(Line);

	bTouchLayout = FVornicNewPortalStyle::IsMobilePlatform() && !FVornicNewPortalStyle::IsVRShell();
	KickButton = NewWidget<UButton>(TEXT("ParticipantKick"));
	StyleButton(KickButton, FVornicNewPortalStyle::RedA(0.12f), 15.f);
	KickButton->SetContent(NewIcon(TEXT("x"), 16.f, FVornicNewPortalStyle::Red()));
	KickButton->SetToolTipText(FText::FromString(VornicNewPortalLoc(TEXT("RemoveFromSession"), TEXT("Remove from session"))));
	TWeakObjectPtr<UVornicNewPortalCollabParticipantRow> WeakThis(this);
	UVornicNewPortalClickProxy::Bind(this, KickButton, [WeakThis]()
	{
		if (WeakThis.IsValid())
		{
			WeakThis->PressRemove();
		}
	});

	DiscBox = NewWidget<USizeBox>();
	DiscBox->SetWidthOverride(32.f);
	DiscBox->SetHeightOverride(32.f);
	UBorder* Disc = NewRoundedBorder(Participant.AvatarColor, 16.f, FLinearColor::Transparent, 0.f, FMargin(0.f));
	Disc->SetHorizontalAlignment(HAlign_Center);
	Disc->SetVerticalAlignment(VAlign_Center);
	Disc->SetContent(NewText(Participant.Name.Left(1).ToUpper(), 12.f, FVornicNewPortalStyle::OnAccent(), TEXT("Black")));
	DiscBox->SetContent(Disc);
	if (bTouchLayout)
	{
		KickBox = NewWidget<USizeBox>();
		KickBox->SetWidthOverride(30.f);
		KickBox->SetHeightOverride(30.f);
		KickBox->SetContent(KickButton);
		AddTo(Line, KickBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
		AddTo(Line, DiscBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 11.f, 0.f));
	}
	else
	{
		UOverlay* Stack = NewWidget<UOverlay>();
		AddTo(Stack, DiscBox, HAlign_Center, VAlign_Center);
		AddTo(Stack, KickButton, HAlign_Center, VAlign_Center);
		AddTo(Line, Stack, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 11.f, 0.f));
	}

	UVerticalBox* Texts = NewWidget<UVerticalBox>();
	UHorizontalBox* NameRow = NewWidget<UHorizontalBox>();
	AddTo(NameRow, NewText(Participant.Name, 12.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"), TEXT("ParticipantName")));
	if (Participant.bIsHost)
	{
		AddTo(NameRow, NewText(VornicNewPortalLoc(TEXT("HostNP"), TEXT("(Host)")), 11.f, FVornicNewPortalStyle::Green(), TEXT("Bold")), HAlign_Left, VAlign_Center,
			FMargin(6.f, 0.f, 0.f, 0.f));
	}
	AddTo(Texts, NameRow);
	AddTo(Texts, NewText(Participant.State, 10.f, Participant.StateColor, TEXT("Bold"), TEXT("ParticipantState")));
	AddTo(Line, Texts, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);

	UVornicNewPortalGlyphIcon* Mic = NewIcon(Participant.bMicOn ? TEXT("mic") : TEXT("mic-off"), 14.f,
		Participant.bMicOn ? FVornicNewPortalStyle::Green() : FVornicNewPortalStyle::Text6(), TEXT("ParticipantMic"));
	Mic->SetVisibility(ESlateVisibility::HitTestInvisible);
	USizeBox* MicBox = NewWidget<USizeBox>();
	MicBox->SetMinDesiredWidth(32.f);
	MicBox->SetContent(Mic);
	AddTo(Line, MicBox, HAlign_Center, VAlign_Center);
	SetVisibility(ESlateVisibility::Visible);
	ApplyRemoveVisibility();
}

void UVornicNewPortalCollabParticipantRow::ApplyRemoveVisibility()
{
	if (!KickButton)
	{
		return;
	}
	if (bTouchLayout)
	{
		if (KickBox)
		{
			KickBox->SetVisibility(bHostView ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
		}
		KickButton->SetVisibility(CanRemove() ? ESlateVisibility::Visible : ESlateVisibility::Hidden);
		return;
	}
	const bool bShow = CanRemove() && bHovered;
	if (DiscBox)
	{
		DiscBox->SetVisibility(bShow ? ESlateVisibility::Hidden : ESlateVisibility::HitTestInvisible);
	}
	KickButton->SetVisibility(bShow ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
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
