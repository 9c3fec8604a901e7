/*
 * Builds a drawer that slides no content of its own beyond an account header and two actions, laid
 * over the shell as a dark scrim with a panel at the right edge. Account texts are kept as strings
 * and pushed into the text blocks, so they may be set before or after the layout is built. Every
 * button takes the same path: its click closes the drawer, then broadcasts one of the drawer's
 * events for the owner to act on. A press outside the panel closes the drawer too.
 */
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeAccountDrawer.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "Styling/SlateTypes.h"

// Gives "D" for "dana lee", and an empty string for an empty name, which leaves the disc blank.
FString UVornicNewPortalLandscapeAccountDrawer::InitialOf(const FString& Name)
{
	return Name.IsEmpty() ? FString() : Name.Left(1).ToUpper();
}

// The strings are stored first, so a call made before BuildLayout is not lost: the layout creates
// its texts from them.
void UVornicNewPortalLandscapeAccountDrawer::SetAccount(const FString& Name, const FString& OrgLine)
{
	DisplayName = Name;
	OrganizationLine = OrgLine;
	ApplyAccount();
}

// Each text block is tested on its own, as none exists before BuildLayout and any one may have
// failed to be created.
void UVornicNewPortalLandscapeAccountDrawer::ApplyAccount()
{
	if (NameText)
	{
		NameText->SetText(FText::FromString(DisplayName));
	}
	if (PlanText)
	{
		PlanText->SetText(FText::FromString(OrganizationLine));
	}
	if (AvatarInitialText)
	{
		AvatarInitialText->SetText(FText::FromString(InitialOf(DisplayName)));
	}
}

// Photo and initial swap places: a texture shows the image and hides the initial, null does the
// reverse. The texture is not remembered, so call this after BuildLayout; before it there is no
// image and the call does nothing.
void UVornicNewPortalLandscapeAccountDrawer::SetUserPhoto(UTexture2D* Photo)
{
	if (!AvatarImage)
	{
		return;
	}
	if (Photo)
	{
		// A radius of 24 is half the 48 by 48 avatar box, which makes the photo a circle matching
		// the disc beneath it.
		AvatarImage->SetBrush(FVornicNewPortalStyle::RoundedImage(Photo, FVector4(24.f, 24.f, 24.f, 24.f)));
		AvatarImage->SetVisibility(ESlateVisibility::HitTestInvisible);
		if (AvatarInitialText)
		{
			AvatarInitialText->SetVisibility(ESlateVisibility::Collapsed);
		}
		return;
	}
	AvatarImage->SetVisibility(ESlateVisibility::Collapsed);
	if (AvatarInitialText)
	{
		AvatarInitialText->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
}

// Close comes before the broadcast, so listeners run after the drawer has been told to close, and
// whatever they open is not followed by that call.
void UVornicNewPortalLandscapeAccountDrawer::CloseAndRaise(FSimpleMulticastDelegate& Event)
{
	Close();
	Event.Broadcast();
}

UVornicNewPortalIconButton* UVornicNewPortalLandscapeAccountDrawer::MakeHeaderButton(const TCHAR* Name, const FName& Glyph, const FString& Tooltip,
	FSimpleMulticastDelegate& Event)
{
	UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name);
	if (!Button)
	{
		return nullptr;
	}
	Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Outlined, 36.f, 17.f, Tooltip);
	// The click handler keeps the event's address, not a copy, so listeners added later are still
	// reached. The weak binding guards against the drawer's own death only, so Event must be a
	// member of the drawer and never a local.
	FSimpleMulticastDelegate* Target = &Event;
	Button->OnClicked.AddWeakLambda(this, [this, Target]() { CloseAndRaise(*Target); });
	return Button;
}

// Wired like MakeHeaderButton, with the same demand on Event's lifetime. The tooltip is set
// separately here, as this button's Configure does not take one.
UVornicNewPortalTextButton* UVornicNewPortalLandscapeAccountDrawer::MakeActionButton(const TCHAR* Name, const FName& Glyph, const FString& Tooltip,
	FSimpleMulticastDelegate& Event)
{
	UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Name);
	if (!Button)
	{
		return nullptr;
	}
	Button->Configure(FString(), EVornicNewPortalTextButtonVariant::Outlined, Glyph, 17.f, 12, FMargin(8.f, 12.f, 8.f, 12.f), 0.f, HAlign_Center, NAME_None);
	Button->CornerRadiusOverride = 12.f;
	Button->SetToolTipText(FText::FromString(Tooltip));
	FSimpleMulticastDelegate* Target = &Event;
	Button->OnClicked.AddWeakLambda(this, [this, Target]() { CloseAndRaise(*Target); });
	return Button;
}

void UVornicNewPortalLandscapeAccountDrawer::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	UOverlay* Root = NewWidget<UOverlay>(TEXT("AccountDrawerRoot"));
	UBorder* Scrim = NewWidget<UBorder>(TEXT("AccountDrawerScrim"));
	USizeBox* PanelBox = NewWidget<USizeBox>(TEXT("AccountDrawerPanelBox"));
	PanelFrame = NewWidget<UBorder>(TEXT("AccountDrawerPanel"));
	UScrollBox* Scroll = NewWidget<UScrollBox>(TEXT("AccountDrawerScroll"));
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("AccountDrawerColumn"));
	UHorizontalBox* Header = NewWidget<UHorizontalBox>(TEXT("AccountDrawerHeader"));
	UHorizontalBox* Actions = NewWidget<UHorizontalBox>(TEXT("AccountDrawerActions"));
	// Checked before the tree is touched, so a failure leaves no half-built drawer: the root stays
	// unset and nothing below runs.
	if (!Root || !Scrim || !PanelBox || !PanelFrame || !Scroll || !Column || !Header || !Actions)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	Scrim->SetBrush(FStyle::Plain(FLinearColor(0.f, 0.f, 0.f, 0.6f)));
	// Overlay children draw in the order they are added, so the scrim must go in before the panel
	// or it would darken it.
	AddTo(Root, Scrim);
	// The panel keeps this width on any screen and stretches only in height.
	PanelBox->SetWidthOverride(320.f);
	AddTo(Root, PanelBox, HAlign_Right, VAlign_Fill);
	PanelFrame->SetBrush(FStyle::Plain(FStyle::Chrome()));
	PanelFrame->SetPadding(FMargin(0.f));
	PanelBox->AddChild(PanelFrame);
	PanelFrame->AddChild(Scroll);
	// Header and actions both sit in the scrolling column, so they can still be reached when the
	// screen is lower than their combined height.
	Scroll->AddChild(Column);
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(20.f, 20.f, 20.f, 0.f));

	// The avatar: the initial on the accent, the photo over it once there is one.
	USizeBox* AvatarBox = NewWidget<USizeBox>(TEXT("AccountDrawerAvatarBox"));
	UBorder* AvatarDisc = NewRoundedBorder(FStyle::Accent(), 24.f, FLinearColor::Transparent, 0.f, TEXT("AccountDrawerAvatar"));
	UOverlay* AvatarStack = NewWidget<UOverlay>(TEXT("AccountDrawerAvatarStack"));
	// The avatar is optional: if one of its parts is missing, the header goes on with the names
	// and buttons alone.
	if (AvatarBox && AvatarDisc && AvatarStack)
	{
		AvatarBox->SetWidthOverride(48.f);
		AvatarBox->SetHeightOverride(48.f);
		AvatarBox->AddChild(AvatarDisc);
		AvatarDisc->AddChild(AvatarStack);
		AvatarInitialText = NewText(InitialOf(DisplayName), 18.f, FStyle::OnAccent(), TEXT("Black"), TEXT("AccountDrawerInitial"));
		if (AvatarInitialText)
		{
			AddTo(AvatarStack, AvatarInitialText, HAlign_Center, VAlign_Center);
		}
		AvatarImage = NewWidget<UImage>(TEXT("AccountDrawerPhoto"));
		if (AvatarImage)
		{
			// Hidden until SetUserPhoto supplies a texture; an image with no photo would otherwise
			// cover the initial. It is added after the initial so that it lies on top.
			AvatarImage->SetVisibility(ESlateVisibility::Collapsed);
			AddTo(AvatarStack, AvatarImage);
		}
		AddTo(Header, AvatarBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
	}
	UVerticalBox* Names = NewWidget<UVerticalBox>(TEXT("AccountDrawerNames"));
	if (Names)
	{
		NameText = NewHeading(DisplayName, 17.f, FStyle::Text(), TEXT("AccountDrawerName"));
		PlanText = NewText(OrganizationLine, 12.f, FStyle::Text6(), TEXT("Regular"), TEXT("AccountDrawerOrg"));
		for (UTextBlock* Line : {NameText, PlanText})
		{
			if (Line)
			{
				// Long names end in an ellipsis inside the panel.
				Line->SetTextOverflowPolicy(ETextOverflowPolicy::Ellipsis);
				Line->SetClipping(EWidgetClipping::OnDemand);
			}
		}
		if (NameText)
		{
			AddTo(Names, NameText, HAlign_Fill, VAlign_Top);
		}
		if (PlanText)
		{
			AddTo(Names, PlanText, HAlign_Fill, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
		}
		AddTo(Header, Names, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	}
	AvatarButton = MakeHeaderButton(TEXT("AccountDrawerAvatarButton"), TEXT("user-cog"), VornicNewPortalLoc(TEXT("Avatar"), TEXT("Avatar")), OnAvatarClicked);
	EditProfileButton =
		MakeHeaderButton(TEXT("AccountDrawerEditProfile"), TEXT("pen-line"), VornicNewPortalLoc(TEXT("EditProfile"), TEXT("Edit profile")), OnEditProfileClicked);
	// Either button may be null after a failed creation; the other is still placed.
	for (UVornicNewPortalIconButton* Button : {AvatarButton, EditProfileButton})
	{
		if (Button)
		{
			AddTo(Header, Button, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
		}
	}

	AddTo(Column, Actions, HAlign_Fill, VAlign_Top, FMargin(20.f, 20.f, 20.f, 20.f));
	SettingsButton = MakeActionButton(TEXT("AccountDrawerSettings"), TEXT("settings"), VornicNewPortalLoc(TEXT("Settings"), TEXT("Settings")), OnSettingsClicked);
	LogOutButton = MakeActionButton(TEXT("AccountDrawerLogOut"), TEXT("log-out"), VornicNewPortalLoc(TEXT("LogOut"), TEXT("Log out")), OnLogOutClicked);
	if (LogOutButton)
	{
		// Icon and label have separate overrides, so both are set to mark logging out as different
		// from settings.
		LogOutButton->IconColorOverride = FStyle::Red();
		LogOutButton->LabelColorOverride = FStyle::Red();
	}
	if (SettingsButton)
	{
		// The 4 on this button's right and the 4 on the other's left make a gap of 8, and equal
		// weights give both the same share of the row.
		AddTo(Actions, SettingsButton, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 4.f, 0.f), 1.f);
	}
	if (LogOutButton)
	{
		AddTo(Actions, LogOutButton, HAlign_Fill, VAlign_Center, FMargin(4.f, 0.f, 0.f, 0.f), 1.f);
	}
	// The drawer starts closed; building the layout does not show it.
	SetVisibility(ESlateVisibility::Collapsed);
	ApplyAccount();
}

// Decides by geometry whether the press fell outside the panel. A press that a child button
// handles does not bubble up to here, so what arrives is the scrim or an empty part of the panel.
FReply UVornicNewPortalLandscapeAccountDrawer::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	if (PanelFrame)
	{
		const FGeometry& Panel = PanelFrame->GetCachedGeometry();
		// Converting to the panel's own space takes out its position and the UI scale. At scale 1
		// in a drawer 800 wide, the panel starts at 480: a press at 470 gives -10 and closes, one
		// at 485 gives 5 and does not. The edges themselves count as inside.
		const FVector2D Local = Panel.AbsoluteToLocal(InMouseEvent.GetScreenSpacePosition());
		const FVector2D Size = Panel.GetLocalSize();
		if (Local.X < 0.0 || Local.Y < 0.0 || Local.X > Size.X || Local.Y > Size.Y)
		{
			Close();
		}
	}
	// The shell behind the scrim never gets the press.
	return FReply::Handled();
}
