/*
 * Builds and drives the account card that drops over the desktop window: avatar, name,
 * organisation line, two header buttons and a log-out button. BuildLayout creates the widgets,
 * hooks each button's click to one of the popover's own events and leaves the popover collapsed.
 * SetAccount keeps its strings in members, so it works before or after the layout exists, while
 * SetUserPhoto needs the avatar image to be built. Toggle and Close change nothing but the
 * visibility, and a press outside the card closes it too.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAccountPopover.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "Input/Events.h"

using FStyle = FVornicNewPortalStyle;

// Makes one outlined 32-unit icon button whose click is passed on to Event. The button keeps the
// address of Event, so pass a delegate that is a member of this popover, never a local one.
UVornicNewPortalIconButton* UVornicNewPortalDesktopAccountPopover::NewHeaderButton(const TCHAR* Name, const FName& Glyph, const FString& Tooltip,
	FSimpleMulticastDelegate& Event)
{
	UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name);
	if (Button)
	{
		Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Outlined, 32.f, 15.f, Tooltip);
		// The lambda copies this pointer, not the delegate, so listeners added to Event after this
		// call are still reached by the broadcast.
		FSimpleMulticastDelegate* Target = &Event;
		// The weak binding to this popover stops the call once the popover is gone, and with it
		// the delegate that Target points to.
		Button->OnClicked.AddWeakLambda(this, [Target]() { Target->Broadcast(); });
	}
	return Button;
}

// Creates all the main widgets first and attaches them afterwards. If one of them is null, the
// method returns before the root is set, so no half-built card appears.
void UVornicNewPortalDesktopAccountPopover::BuildLayout()
{
	UOverlay* Root = NewWidget<UOverlay>(TEXT("AccountPopoverRoot"));
	USizeBox* Width = NewWidget<USizeBox>(TEXT("AccountPopoverWidth"));
	PanelFrame = NewPaddedRoundedBorder(FStyle::Surface2(), 16.f, FStyle::Border(0.1f), 1.f, FMargin(18.f), TEXT("AccountPopoverCard"));
	UVerticalBox* Column = NewWidget<UVerticalBox>(nullptr);
	UHorizontalBox* Header = NewWidget<UHorizontalBox>(nullptr);
	USizeBox* AvatarSize = NewWidget<USizeBox>(nullptr);
	// The radius of 20 is half of the 40 by 40 size box around it, which turns the square into a
	// circle. Change the two together, along with the photo's corner radii in SetUserPhoto.
	UBorder* AvatarCircle = NewRoundedBorder(FStyle::Accent(), 20.f, FLinearColor::Transparent, 0.f, nullptr);
	UOverlay* AvatarLayers = NewWidget<UOverlay>(nullptr);
	UVerticalBox* Names = NewWidget<UVerticalBox>(nullptr);
	// The letter U is just a starting text: ApplyAccount at the end of this method replaces it
	// with the initial of the stored name.
	AvatarInitialText = NewText(TEXT("U"), 14.f, FStyle::OnAccent(), TEXT("Black"), TEXT("AccountPopoverInitial"));
	AvatarImage = NewWidget<UImage>(TEXT("AccountPopoverPhoto"));
	NameText = NewText(AccountName, 13.f, FStyle::Text(), TEXT("Bold"), TEXT("AccountPopoverName"));
	PlanText = NewText(AccountOrg, 11.f, FStyle::Text6(), TEXT("Regular"), TEXT("AccountPopoverOrg"));
	AvatarButton = NewHeaderButton(TEXT("AccountAvatar"), TEXT("user-cog"), VornicNewPortalLoc(TEXT("Avatar"), TEXT("Avatar")), OnAvatarClicked);
	EditProfileButton =
		NewHeaderButton(TEXT("AccountEditProfile"), TEXT("pen-line"), VornicNewPortalLoc(TEXT("EditProfile"), TEXT("Edit profile")), OnEditProfileClicked);
	LogOutButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("AccountLogOut"));
	if (!Root || !Width || !PanelFrame || !Column || !Header || !AvatarSize || !AvatarCircle || !AvatarLayers || !Names || !AvatarInitialText || !AvatarImage
		|| !NameText || !PlanText || !AvatarButton || !EditProfileButton || !LogOutButton)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	// Under the account chip, at the trailing edge.
	Width->SetWidthOverride(312.f);
	Width->SetContent(PanelFrame);
	AddTo(Root, Width, HAlign_Right, VAlign_Top, FlowMargin(0.f, 58.f, 18.f, 0.f));
	PanelFrame->SetContent(Column);

	AvatarSize->SetWidthOverride(40.f);
	AvatarSize->SetHeightOverride(40.f);
	AvatarSize->SetContent(AvatarCircle);
	AvatarCircle->SetContent(AvatarLayers);
	AddTo(AvatarLayers, AvatarInitialText, HAlign_Center, VAlign_Center);
	// Hidden until SetUserPhoto supplies a picture, so the initial shows first.
	AvatarImage->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(AvatarLayers, AvatarImage, HAlign_Fill, VAlign_Fill);
	AddTo(Header, AvatarSize, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 11.f, 0.f));
	// Long texts end in an ellipsis inside the card.
	for (UTextBlock* Line : {NameText, PlanText})
	{
		ClipWithEllipsis(Line);
	}
	AddTo(Names, NameText, HAlign_Fill, VAlign_Top);
	AddTo(Names, PlanText, HAlign_Fill, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
	AddTo(Header, Names, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Header, AvatarButton, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(Header, EditProfileButton, HAlign_Right, VAlign_Center);
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 16.f));
	AddTo(Column, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);

	LogOutButton->Configure(VornicNewPortalLoc(TEXT("LogOut"), TEXT("Log out")), EVornicNewPortalTextButtonVariant::Outlined, TEXT("log-out"), 16.f, 12,
		FMargin(0.f), 42.f, HAlign_Center, NAME_None);
	// The button's click is turned into the popover's own event; what logging out involves is left
	// to the listeners.
	LogOutButton->OnClicked.AddWeakLambda(this, [this]() { OnLogOutClicked.Broadcast(); });
	AddTo(Column, LogOutButton, HAlign_Fill, VAlign_Top, FMargin(0.f, 8.f, 0.f, 0.f));

	// Starts closed; Toggle treats exactly this state as closed.
	SetVisibility(ESlateVisibility::Collapsed);
	// Shows an account that SetAccount may have stored before the text widgets existed.
	ApplyAccount();
}

void UVornicNewPortalDesktopAccountPopover::SetAccount(const FString& Name, const FString& Org)
{
	AccountName = Name;
	AccountOrg = Org;
	ApplyAccount();
}

// Copies the stored strings into whichever text widgets exist. The null checks let SetAccount run
// before BuildLayout. The initial is the first character in upper case: "mira" gives "M", and an
// empty name gives an empty initial.
void UVornicNewPortalDesktopAccountPopover::ApplyAccount()
{
	if (NameText)
	{
		NameText->SetText(FText::FromString(AccountName));
	}
	if (PlanText)
	{
		PlanText->SetText(FText::FromString(AccountOrg));
	}
	if (AvatarInitialText)
	{
		AvatarInitialText->SetText(FText::FromString(AccountName.Left(1).ToUpper()));
	}
}

// Shows either the photo or the initial, never both. Null brings the initial back. Call it after
// BuildLayout, because the photo is not stored for later.
void UVornicNewPortalDesktopAccountPopover::SetUserPhoto(UTexture2D* Photo)
{
	if (!AvatarImage)
	{
		return;
	}
	const bool bPhoto = Photo != nullptr;
	if (bPhoto)
	{
		// A circle at the avatar's size of 40.
		AvatarImage->SetBrush(FStyle::RoundedImage(Photo, FVector4(20.f, 20.f, 20.f, 20.f)));
	}
	// The brush of an earlier photo may stay set when Photo is null; collapsing the image is what
	// takes it off the screen. HitTestInvisible keeps the picture from catching the mouse.
	AvatarImage->SetVisibility(bPhoto ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	if (AvatarInitialText)
	{
		AvatarInitialText->SetVisibility(bPhoto ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
}

void UVornicNewPortalDesktopAccountPopover::Toggle()
{
	// Opens as Visible, not as one of the hit-test-invisible states, because the popover itself
	// must receive presses beside the card to close on them.
	SetVisibility(GetVisibility() == ESlateVisibility::Collapsed ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
}

void UVornicNewPortalDesktopAccountPopover::Close()
{
	SetVisibility(ESlateVisibility::Collapsed);
}

FReply UVornicNewPortalDesktopAccountPopover::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	// Without a PanelFrame there is no card to test against, so the press is swallowed and the
	// popover stays as it is.
	if (PanelFrame && VornicNewPortalPress::IsOutside(*PanelFrame, InMouseEvent))
	{
		Close();
	}
	// The popover fills the window: nothing below it receives the press.
	return FReply::Handled();
}
