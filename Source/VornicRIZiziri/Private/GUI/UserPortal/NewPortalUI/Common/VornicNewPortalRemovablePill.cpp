/*
 * Draws a contact as a pill with an initial, a name and a remove button that shows on hover, or
 * permanently on mobile. SetContact stores the contact and ApplyContact writes it to whatever
 * widgets exist, so the contact may be set before or after the layout is built. A click on the
 * remove button only broadcasts OnRemove; taking the pill away is left to the listener.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalRemovablePill.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Styling/SlateTypes.h"

void UVornicNewPortalRemovablePill::BuildLayout()
{
	using FTokens = FVornicNewPortalStyle;
	RootButton = NewWidget<UButton>(*(GetName() + TEXT("Body")));
	UBorder* Frame = NewWidget<UBorder>();
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	USizeBox* AvatarBox = NewWidget<USizeBox>();
	USizeBox* NameBox = NewWidget<USizeBox>();
	UBorder* Avatar = NewRoundedBorder(FTokens::AvatarBg(), 13.f, FLinearColor::Transparent, 0.f);
	RemoveButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass());
	// Checked before the root is set, so a failed creation leaves no half-built pill in the tree.
	if (!RootButton || !Frame || !Row || !AvatarBox || !NameBox || !Avatar || !RemoveButton)
	{
		return;
	}
	FVornicNewPortalButtonLook::MakePrecise(RootButton);
	// The button is drawn fully transparent because Frame paints the pill; the button supplies the
	// hover events and the tooltip.
	const FLinearColor Clear(0.f, 0.f, 0.f, 0.f);
	RootButton->SetStyle(FTokens::ButtonStyle(Clear, Clear, Clear, 13.f, FLinearColor::Transparent, FLinearColor::Transparent, 0.f));
	RootButton->OnHovered.AddDynamic(this, &UVornicNewPortalRemovablePill::HandleHovered);
	RootButton->OnUnhovered.AddDynamic(this, &UVornicNewPortalRemovablePill::HandleUnhovered);
	WidgetTree->RootWidget = RootButton;

	Frame->SetBrush(FTokens::Pill(FTokens::Surface2(), FTokens::Border(0.07f), 1.f));
	Frame->SetPadding(FMargin(6.f, 6.f, 10.f, 6.f));
	AddTo(RootButton, Frame, HAlign_Fill, VAlign_Fill);
	Frame->AddChild(Row);

	// Both texts start empty and are filled by ApplyContact at the end of the build.
	InitialText = NewText(FString(), 11.f, FTokens::Text3(), TEXT("Bold"));
	AvatarBox->SetWidthOverride(26.f);
	AvatarBox->SetHeightOverride(26.f);
	AvatarBox->AddChild(Avatar);
	Avatar->SetHorizontalAlignment(HAlign_Center);
	Avatar->SetVerticalAlignment(VAlign_Center);
	Avatar->AddChild(InitialText);
	AddTo(Row, AvatarBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));

	NameText = ClipWithEllipsis(NewText(FString(), 11.f, FTokens::Text3(), TEXT("Bold")));
	// A name wider than this is cut with an ellipsis instead of stretching the pill.
	NameBox->SetMaxDesiredWidth(FTokens::IsCompactShell() ? 170.f : 120.f);
	NameBox->AddChild(NameText);
	AddTo(Row, NameBox, HAlign_Left, VAlign_Center);

	RemoveButton->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Danger, 22.f, 12.f, FString());
	// Danger on its own rests in Text5 and turns red on hover; the override makes red the answer
	// of both RestColor and HoverColor.
	RemoveButton->IconColorOverride = FTokens::Red();
	TWeakObjectPtr<UVornicNewPortalRemovablePill> WeakThis(this);
	RemoveButton->OnClicked.AddWeakLambda(this, [WeakThis]()
	{
		if (UVornicNewPortalRemovablePill* Self = WeakThis.Get())
		{
			Self->OnRemove.Broadcast();
		}
	});
	AddTo(Row, RemoveButton, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));

	ApplyContact();
	// Hidden, unlike Collapsed, keeps the button's space, so the pill does not change width when
	// the pointer enters. Mobile has no hover to reveal the button, so there it stays visible.
	RemoveButton->SetVisibility(FTokens::IsMobilePlatform() ? ESlateVisibility::Visible : ESlateVisibility::Hidden);
}

void UVornicNewPortalRemovablePill::SetContact(const FString& Name, bool bInIsGroup)
{
	ContactName = Name;
	bIsGroup = bInIsGroup;
	ApplyContact();
}

void UVornicNewPortalRemovablePill::ApplyContact()
{
	if (InitialText)
	{
		// Left(1) of an empty name is empty, so the avatar is then blank; "anna" gives "A".
		InitialText->SetText(FText::FromString(ContactName.Left(1).ToUpper()));
	}
	if (NameText)
	{
		NameText->SetText(FText::FromString(ContactName));
	}
	if (RootButton)
	{
		SetPortalTooltip(RootButton, ContactName);
	}
	if (RemoveButton)
	{
		// Configure was given an empty tooltip, so the wording is set here, where it is known
		// whether the contact is a group.
		SetPortalTooltip(RemoveButton, bIsGroup ? VornicNewPortalLoc(TEXT("StopSharingWithGroup"), TEXT("Stop sharing with this group"))
												: VornicNewPortalLoc(TEXT("StopSharingWithContact"), TEXT("Stop sharing with this contact")));
	}
}

void UVornicNewPortalRemovablePill::HandleHovered()
{
	if (RemoveButton)
	{
		RemoveButton->SetVisibility(ESlateVisibility::Visible);
	}
}

void UVornicNewPortalRemovablePill::HandleUnhovered()
{
	if (RemoveButton)
	{
		// Mirrors the state set at the end of BuildLayout, so the button returns to its resting
		// visibility.
		RemoveButton->SetVisibility(FVornicNewPortalStyle::IsMobilePlatform() ? ESlateVisibility::Visible : ESlateVisibility::Hidden);
	}
}
