/*
 * Builds the portal's desktop top bar in code and keeps it in step with state pushed in from
 * outside. BuildLayout makes the widgets, then replays the stored state through the same setters
 * that callers use. Apart from the photo and the server tooltip, the setters store their value
 * even when the widget is not there yet, so they may run before the layout. Clicks leave as
 * broadcasts; the bar opens no page or window itself. The tab strip rests on one shared position:
 * ActiveTabIndex, TabKeys, TabLabels and TabUnderlines are all read with the same index.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopTopBar.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ButtonSlot.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/Texture2D.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

namespace VornicNewPortalTopBarImpl
{
	using FStyle = FVornicNewPortalStyle;

}

void UVornicNewPortalDesktopTopBar::BuildLayout()
{
	using namespace VornicNewPortalTopBarImpl;
	USizeBox* Root = NewWidget<USizeBox>(TEXT("TopBar"));
	UOverlay* Layers = NewWidget<UOverlay>();
	UBorder* Bar = NewWidget<UBorder>(TEXT("TopBarFill"));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("TopBarRow"));
	// Checked before the root is assigned: if one of the four is missing, the widget tree is left
	// as it was and no part of the bar is built.
	if (!Root || !Layers || !Bar || !Row)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	Root->SetHeightOverride(64.f);
	Root->AddChild(Layers);
	Bar->SetBrush(FStyle::Plain(FStyle::Chrome()));
	Bar->SetPadding(FMargin(22.f, 0.f, 18.f, 1.5f));
	Bar->AddChild(Row);
	AddTo(Layers, Bar);
	AddTo(Layers, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Bottom);

	BuildLogoBlock(Row);

	ServerBadge = NewWidget<UBorder>(TEXT("ServerBadge"));
	ServerBadgeText = NewText(ServerName, 11.f, FStyle::Red(), TEXT("Bold"), TEXT("ServerBadgeText"));
	if (ServerBadge && ServerBadgeText)
	{
		ServerBadge->SetBrush(FStyle::Pill(FStyle::RedA(0.14f), FStyle::RedA(0.55f), 1.f));
		ServerBadge->SetPadding(FMargin(12.f, 4.f, 12.f, 4.f));
		ServerBadge->AddChild(ServerBadgeText);
		AddTo(Row, ServerBadge, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 18.f, 0.f));
		// The text already holds this name, but the setter also decides the visibility: with an
		// empty name the red pill collapses instead of standing there without text.
		SetServerName(ServerName);
	}
	AddTo(Row, NewDivider(1.f, 30.f, 0.07f), HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));

	TabsBox = NewWidget<UHorizontalBox>(TEXT("TopBarTabs"));
	// On a first build TabsScroll is still null here, so the ApplyTabStyles call that ends
	// RebuildTabs colours the tabs but cannot scroll to the active one. The second call near the
	// end of BuildLayout does that, once the scroll box holds the tabs.
	RebuildTabs();
	TabsScroll = NewWidget<UScrollBox>(TEXT("TopBarTabsScroll"));
	if (TabsScroll && TabsBox)
	{
		TabsScroll->SetOrientation(Orient_Horizontal);
		// Tabs that do not fit scroll under the wheel; a bar would take their underline's room.
		TabsScroll->SetScrollBarVisibility(ESlateVisibility::Collapsed);
		TabsScroll->SetAllowOverscroll(false);
		TabsScroll->AddChild(TabsBox);
		// RebuildTabs only empties and refills this box and never replaces it, so the registration
		// stays good when the tabs change.
		FVornicTourAnchors::Register(VornicTourAnchor::Tabs, TabsBox);
		AddTo(Row, TabsScroll, HAlign_Left, VAlign_Fill, FMargin(0.f), 1.f);
	}

	UHorizontalBox* Actions = NewWidget<UHorizontalBox>(TEXT("TopBarActions"));
	if (Actions)
	{
		AddTo(Row, Actions, HAlign_Fill, VAlign_Center);
		// The new dot is written into PeopleUnreadDot, which SetHasUnreadMessages shows or hides.
		// The overlay is kept rather than the icon inside it, so that SetSignedIn hides icon and
		// dot together.
		PeopleActionWidget = BuildActionWithDot(TEXT("users"), VornicNewPortalLoc(TEXT("People"), TEXT("People")), TEXT("PeopleAction"), PeopleUnreadDot, OnPeopleClicked);
		FVornicTourAnchors::Register(VornicTourAnchor::People, PeopleActionWidget);
		AddTo(Actions, PeopleActionWidget, HAlign_Fill, VAlign_Center);
		NotifActionWidget =
			BuildActionWithDot(TEXT("bell"), VornicNewPortalLoc(TEXT("Notifications"), TEXT("Notifications")), TEXT("NotificationsAction"), UnreadDot,
				OnNotificationsClicked);
		FVornicTourAnchors::Register(VornicTourAnchor::Notifications, NotifActionWidget);
		AddTo(Actions, NotifActionWidget, HAlign_Fill, VAlign_Center);
		if (UVornicNewPortalIconButton* Settings = BuildActionIcon(TEXT("settings"), VornicNewPortalLoc(TEXT("Settings"), TEXT("Settings")), TEXT("SettingsAction")))
		{
			FVornicTourAnchors::Register(VornicTourAnchor::Settings, Settings);
			// Bound weakly to the bar: once the bar is gone the lambda is no longer called, so the
			// captured pointer is not used after its time.
			Settings->OnClicked.AddWeakLambda(this, [this]() { OnSettingsClicked.Broadcast(); });
			AddTo(Actions, Settings, HAlign_Fill, VAlign_Center);
		}
		if (UVornicNewPortalIconButton* Help = BuildActionIcon(TEXT("circle-help"), VornicNewPortalLoc(TEXT("Help"), TEXT("Help")), TEXT("HelpAction")))
		{
			FVornicTourAnchors::Register(VornicTourAnchor::Help, Help);
			Help->OnClicked.AddWeakLambda(this, [this]() { OnHelpClicked.Broadcast(); });
			AddTo(Actions, Help, HAlign_Fill, VAlign_Center);
		}
		AddTo(Actions, NewDivider(1.f, 30.f, 0.07f), HAlign_Fill, VAlign_Center, FMargin(6.f, 0.f, 6.f, 0.f));
		AccountChipWidget = BuildAccountChip();
		FVornicTourAnchors::Register(VornicTourAnchor::Account, AccountChipWidget);
		AddTo(Actions, AccountChipWidget);

		UVornicNewPortalTextButton* SignIn =
			CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("SignInButton"));
		if (SignIn)
		{
			SignIn->Configure(VornicNewPortalLoc(TEXT("SignIn"), TEXT("Sign in")), EVornicNewPortalTextButtonVariant::Primary, TEXT("log-in"), 19.f, 15,
				FMargin(38.f, 12.f, 38.f, 12.f), 0.f, HAlign_Center, NAME_None);
			SignIn->CornerRadiusOverride = 999.f;
			SignIn->OnClicked.AddWeakLambda(this, [this]() { OnSignInClicked.Broadcast(); });
			SignInButtonWidget = SignIn;
			FVornicTourAnchors::Register(VornicTourAnchor::SignIn, SignIn);
			AddTo(Actions, SignIn, HAlign_Fill, VAlign_Center);
		}
		// The window buttons, on a desktop. They are made with the bar and show (with their divider)
		// only while the window has no title bar of the system's, which can change while the bar
		// stays: a switch to full screen.
		if (!FStyle::IsMobilePlatform())
		{
			USizeBox* Divider = NewDivider(1.f, 22.f, 0.07f);
			AddTo(Actions, Divider, HAlign_Fill, VAlign_Center, FMargin(8.f, 0.f, 6.f, 0.f));
			FVornicNewPortalWindowChrome::ShowWithoutOSTitleBar(Divider, ESlateVisibility::HitTestInvisible);
			WindowControls = CreateWidget<UVornicNewPortalWindowControls>(this, UVornicNewPortalWindowControls::StaticClass(), TEXT("TopBarWindowControls"));
			if (WindowControls)
			{
				// The request is passed on as the bar's own OnCloseClicked, so the listener
				// decides what closing means.
				WindowControls->OnCloseRequested.AddWeakLambda(this, [this]() { OnCloseClicked.Broadcast(); });
				AddTo(Actions, WindowControls, HAlign_Fill, VAlign_Center);
			}
		}
	}

	// From here on the stored state is replayed into the new widgets. It has to come after they
	// are made, because each setter skips a pointer that is still null. Without the replay the
	// account chip and the sign-in button, for instance, would both be showing.
	SetSignedIn(bSignedIn);
	ApplyTabStyles();
	SetAccount(AccountName, AccountOrg);
	// The dots show only what the root told; before that nothing is unread. Built visible, a new or
	// rebuilt bar would show unread messages that do not exist: the people drawer tells only changes.
	SetHasUnreadNotifications(bUnreadNotifications);
	SetHasUnreadMessages(bUnreadMessages);
}

// Adds a box with a fixed height of 38 and leaves its width to the picture, so a wide logo moves
// the badge and the tabs to the right. SetLogo does the sizing and showing. If the box or the
// image cannot be made, the row gets no logo block.
void UVornicNewPortalDesktopTopBar::BuildLogoBlock(UHorizontalBox* Row)
{
	USizeBox* Box = NewWidget<USizeBox>(TEXT("TopBarLogo"));
	LogoIcon = NewWidget<UImage>(TEXT("TopBarLogoImage"));
	if (!Box || !LogoIcon)
	{
		return;
	}
	Box->SetHeightOverride(38.f);
	LogoIcon->SetVisibility(ESlateVisibility::HitTestInvisible);
	Box->AddChild(LogoIcon);
	// The slot exists only after AddChild, so the alignment cannot be set earlier. Left and centre
	// alignment keep the picture at its own size instead of stretching it to the box.
	if (USizeBoxSlot* Slot = Cast<USizeBoxSlot>(LogoIcon->Slot))
	{
		Slot->SetHorizontalAlignment(HAlign_Left);
		Slot->SetVerticalAlignment(VAlign_Center);
	}
	AddTo(Row, Box, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 18.f, 0.f));
	// Without a texture yet the image would draw an empty white box: it stays collapsed.
	SetLogo(LogoTexture);
}

// Gives the action icons one common look and size but binds no click: the caller adds the handler
// and has to check for null.
UVornicNewPortalIconButton* UVornicNewPortalDesktopTopBar::BuildActionIcon(const FName& Glyph, const FString& Tooltip, const TCHAR* Name)
{
	UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name);
	if (Button)
	{
		Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Ghost, 38.f, 19.f, Tooltip);
	}
	return Button;
}

// Lays an unread dot over an action icon and returns the overlay that holds both. The dot goes
// back through OutDot so that the caller can show and hide it later. If a part cannot be made, the
// overlay comes back empty, or null if it is the missing part, and no click is bound.
UWidget* UVornicNewPortalDesktopTopBar::BuildActionWithDot(const FName& Glyph, const FString& Tooltip, const TCHAR* Name, UBorder*& OutDot,
	FVornicTopBarAction& Event)
{
	UOverlay* Layers = NewWidget<UOverlay>();
	UVornicNewPortalIconButton* Icon = BuildActionIcon(Glyph, Tooltip, Name);
	OutDot = NewRoundedBorder(FVornicNewPortalStyle::Accent(), 3.5f, FLinearColor::Transparent, 0.f);
	USizeBox* DotSize = NewWidget<USizeBox>();
	if (!Layers || !Icon || !OutDot || !DotSize)
	{
		return Layers;
	}
	// The lambda outlives this call, so it holds the address of the event; a copy would miss
	// listeners that are added later. The event must live as long as the bar, which holds for both
	// callers, as they pass members of this object.
	FVornicTopBarAction* EventPtr = &Event;
	Icon->OnClicked.AddWeakLambda(this, [EventPtr]() { EventPtr->Broadcast(); });
	AddTo(Layers, Icon, HAlign_Center, VAlign_Center);
	// Seven by seven with the corner radius of 3.5 given above makes a full circle.
	DotSize->SetWidthOverride(7.f);
	DotSize->SetHeightOverride(7.f);
	OutDot->AddChild(DotSize);
	// The dot lies over the button, so it must let the pointer through, or a press on it would not
	// reach the icon.
	OutDot->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Layers, OutDot, HAlign_Right, VAlign_Top, FMargin(0.f, 8.f, 9.f, 0.f));
	return Layers;
}

// Builds the button of the signed-in user: a round avatar, two lines of text and a chevron. The
// initial and the photo share one disc, and SetUserPhoto shows one of them at a time. If a part is
// missing, the bare button is returned without style, content or click handler.
UWidget* UVornicNewPortalDesktopTopBar::BuildAccountChip()
{
	using FStyle = FVornicNewPortalStyle;
	UButton* Chip = NewWidget<UButton>(TEXT("AccountChip"));
	UHorizontalBox* ChipRow = NewWidget<UHorizontalBox>(TEXT("AccountChipRow"));
	USizeBox* AvatarBox = NewWidget<USizeBox>();
	UOverlay* AvatarCentre = NewWidget<UOverlay>();
	USizeBox* DiscBox = NewWidget<USizeBox>();
	UBorder* Disc = NewRoundedBorder(FStyle::Accent(), 12.f, FLinearColor::Transparent, 0.f, TEXT("AccountAvatar"));
	UOverlay* DiscLayers = NewWidget<UOverlay>();
	AvatarInitialText = NewText(TEXT("U"), 11.f, FStyle::OnAccent(), TEXT("Black"), TEXT("AccountAvatarInitial"));
	AvatarImage = NewWidget<UImage>(TEXT("AccountAvatarImage"));
	UVerticalBox* Names = NewWidget<UVerticalBox>(TEXT("AccountNames"));
	AccountNameText = NewText(AccountName, 12.f, FStyle::Text1(), TEXT("Bold"), TEXT("AccountName"));
	AccountOrgText = NewText(AccountOrg, 10.f, FStyle::Text7(), TEXT("Regular"), TEXT("AccountOrg"));
	if (!Chip || !ChipRow || !AvatarBox || !AvatarCentre || !DiscBox || !Disc || !DiscLayers || !AvatarInitialText || !AvatarImage || !Names
		|| !AccountNameText || !AccountOrgText)
	{
		return Chip;
	}
	FButtonStyle Style = FStyle::GhostButtonStyle(999.f);
	Style.Normal = FStyle::Pill(FStyle::Surface3(), FStyle::Border(0.07f), 1.f);
	Style.Hovered = FStyle::Pill(FStyle::Surface3(), FStyle::AccentA(0.4f), 1.f);
	Style.Pressed = FStyle::Pill(FStyle::SurfaceHover(), FStyle::AccentA(0.4f), 1.f);
	// Normal and pressed padding are equal, so the content does not shift while the button is held
	// down.
	Style.NormalPadding = FMargin(9.f, 5.f, 12.f, 5.f);
	Style.PressedPadding = FMargin(9.f, 5.f, 12.f, 5.f);
	Chip->SetStyle(Style);
	// The click of a UButton is a dynamic delegate, which binds a reflected method and takes no
	// lambda. That is why HandleAccountClicked exists just to pass the click on.
	Chip->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopTopBar::HandleAccountClicked);
	Chip->AddChild(ChipRow);
	if (UButtonSlot* Slot = Cast<UButtonSlot>(ChipRow->Slot))
	{
		Slot->SetPadding(FMargin(0.f));
		Slot->SetVerticalAlignment(VAlign_Center);
	}
	AvatarBox->SetWidthOverride(34.f);
	AvatarBox->SetHeightOverride(34.f);
	AvatarBox->AddChild(AvatarCentre);
	// A disc of 24 with a corner radius of 12 is a circle, and SetUserPhoto rounds the photo by
	// the same 12 so that it covers the disc. The outer box of 34 only adds room: (34 - 24) / 2 =
	// 5 on each side.
	DiscBox->SetWidthOverride(24.f);
	DiscBox->SetHeightOverride(24.f);
	DiscBox->AddChild(Disc);
	AddTo(AvatarCentre, DiscBox, HAlign_Center, VAlign_Center);
	Disc->AddChild(DiscLayers);
	AddTo(DiscLayers, AvatarInitialText, HAlign_Center, VAlign_Center);
	AddTo(DiscLayers, AvatarImage);
	// The image lies above the initial in the disc, so it stays out of the way until SetUserPhoto
	// brings a texture.
	AvatarImage->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(ChipRow, AvatarBox, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
	AddTo(Names, AccountNameText);
	AddTo(Names, AccountOrgText);
	AddTo(ChipRow, Names, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(ChipRow, NewIcon(TEXT("chevron-down"), 14.f, FStyle::Text6()), HAlign_Fill, VAlign_Center);
	return Chip;
}

// Refills the strip from the mode and the organization list. Built-in tabs come first and must
// keep the order of EVornicNewPortalTab, because ClickTab and SetActiveTab turn positions into
// enum values, and back, by a plain cast. The first organization stands at position 3 with the
// Vornic tab, at 2 without it, and at 1 in course mode.
void UVornicNewPortalDesktopTopBar::RebuildTabs()
{
	if (!TabsBox)
	{
		return;
	}
	TabsBox->ClearChildren();
	TabLabels.Reset();
	TabUnderlines.Reset();
	TabKeys.Reset();
	auto AddBuiltIn = [this](const FString& Text)
	{
		// The key is added after the tab is built, so Num() is still the position this tab is
		// about to take. An empty key marks a built-in tab; an organization's tab stores its GUID.
		BuildTab(Text, TabKeys.Num());
		TabKeys.Add(FString());
	};
	if (bCourseMode)
	{
		AddBuiltIn(VornicNewPortalLoc(TEXT("MyCourses"), TEXT("My Courses")));
	}
	else
	{
		AddBuiltIn(VornicNewPortalLoc(TEXT("Owned"), TEXT("Owned")));
		AddBuiltIn(VornicNewPortalLoc(TEXT("Obtained"), TEXT("Obtained")));
		if (FVornicNewPortalStyle::VornicModelsEnabled())
		{
			AddBuiltIn(VornicNewPortalLoc(TEXT("Vornic"), TEXT("Vornic")));
		}
	}
	for (const FVornicNewPortalOrgTab& Org : OrgTabs)
	{
		BuildTab(Org.OrganizationName, TabKeys.Num());
		TabKeys.Add(Org.OrganizationGuid);
	}
	// The active position may have gone with the old list. With three built-in tabs and position 4
	// active, cutting the organizations down to one leaves four keys: 4 >= 4, so the first tab
	// becomes active and listeners are told. A position that still exists is kept without a
	// broadcast.
	if (ActiveTabIndex >= TabKeys.Num())
	{
		ActiveTabIndex = 0;
		ActiveTab = EVornicNewPortalTab::MyModels;
		OnTabChanged.Broadcast(EVornicNewPortalTab::MyModels);
	}
	ApplyTabStyles();
}

void UVornicNewPortalDesktopTopBar::BuildTab(const FString& Text, int32 Index)
{
	using FStyle = FVornicNewPortalStyle;
	UOverlay* Tab = NewWidget<UOverlay>();
	UVornicNewPortalTextButton* Target = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
	UTextBlock* Label = NewText(Text, 13.f, FStyle::Text6(), TEXT("Bold"));
	UBorder* Underline = NewRoundedBorder(FStyle::Accent(), 1.5f, FLinearColor::Transparent, 0.f);
	USizeBox* UnderlineHeight = NewWidget<USizeBox>();
	if (!Tab || !Target || !Label || !Underline || !UnderlineHeight)
	{
		return;
	}
	// The click target: the toolkit's ghost button without a label, under the tab's own label.
	Target->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	// The position is captured for good, so tabs cannot be moved or removed one by one; a change
	// of the list needs RebuildTabs.
	Target->OnClicked.AddWeakLambda(this, [this, Index]() { ClickTab(Index); });
	AddTo(Tab, Target);
	// The label covers the click target, so it has to let presses through to it.
	Label->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Tab, Label, HAlign_Center, VAlign_Center, FMargin(16.f, 0.f, 16.f, 0.f));
	// A height of 3 with the radius of 1.5 gives the underline half-round ends. Whether it shows
	// is left to ApplyTabStyles.
	UnderlineHeight->SetHeightOverride(3.f);
	Underline->AddChild(UnderlineHeight);
	AddTo(Tab, Underline, HAlign_Fill, VAlign_Bottom, FMargin(14.f, 0.f, 14.f, 0.f));
	AddTo(TabsBox, Tab);
	TabLabels.Add(Label);
	TabUnderlines.Add(Underline);
}

void UVornicNewPortalDesktopTopBar::ClickTab(int32 Index)
{
	// A click on the tab that is already active does nothing, so listeners hear of real changes
	// only.
	if (Index == ActiveTabIndex || !TabKeys.IsValidIndex(Index))
	{
		return;
	}
	// Position and colours change before the broadcast, so a listener that calls back finds the
	// bar in its new state.
	ActiveTabIndex = Index;
	ApplyTabStyles();
	if (TabKeys[Index].IsEmpty())
	{
		// Position 1 with an empty key goes out as enum value 1. In the organization branch
		// ActiveTab keeps the last built-in tab, and ActiveTabIndex alone tells which tab is lit.
		ActiveTab = static_cast<EVornicNewPortalTab>(Index);
		OnTabChanged.Broadcast(ActiveTab);
	}
	else
	{
		OnOrgTabChanged.Broadcast(TabKeys[Index]);
	}
}

void UVornicNewPortalDesktopTopBar::ApplyTabStyles()
{
	using FStyle = FVornicNewPortalStyle;
	for (int32 Index = 0; Index < TabLabels.Num(); ++Index)
	{
		const bool bActive = Index == ActiveTabIndex;
		if (TabLabels[Index])
		{
			TabLabels[Index]->SetColorAndOpacity(FSlateColor(bActive ? FStyle::Accent() : FStyle::Text6()));
		}
		if (TabUnderlines.IsValidIndex(Index) && TabUnderlines[Index])
		{
			// Hidden rather than Collapsed: the underline keeps its place in the layout, so the
			// tab's size does not depend on being active.
			TabUnderlines[Index]->SetVisibility(bActive ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Hidden);
		}
	}
	// Brings the active tab into view when the strip is wider than its room. The range check also
	// covers an empty strip.
	if (TabsScroll && TabsBox && ActiveTabIndex >= 0 && ActiveTabIndex < TabsBox->GetChildrenCount())
	{
		TabsScroll->ScrollWidgetIntoView(TabsBox->GetChildAt(ActiveTabIndex), true, EDescendantScrollDestination::IntoView, 0.f);
	}
}

TArray<FString> UVornicNewPortalDesktopTopBar::GetTabTexts() const
{
	TArray<FString> Texts;
	for (const UTextBlock* Label : TabLabels)
	{
		// A missing label gives an empty string, so positions in the result still match those in
		// TabLabels.
		Texts.Add(Label ? Label->GetText().ToString() : FString());
	}
	return Texts;
}

// Moves the highlight without a broadcast, so a listener of OnTabChanged can call it without
// starting a loop. It may run before the layout is built, as BuildLayout applies the stored
// position.
void UVornicNewPortalDesktopTopBar::SetActiveTab(EVornicNewPortalTab Tab)
{
	ActiveTab = Tab;
	ActiveTabIndex = static_cast<int32>(Tab);
	ApplyTabStyles();
}

void UVornicNewPortalDesktopTopBar::SetOrganizationTabs(const TArray<FVornicNewPortalOrgTab>& Tabs)
{
	OrgTabs = Tabs;
	if (TabsBox)
	{
		RebuildTabs();
	}
}

void UVornicNewPortalDesktopTopBar::SetCourseMode(bool bEnabled)
{
	if (bEnabled == bCourseMode)
	{
		return;
	}
	bCourseMode = bEnabled;
	// A change of mode goes back to the first tab, and silently: position 0 exists in both modes,
	// so the fallback in RebuildTabs has no reason to broadcast.
	ActiveTabIndex = 0;
	ActiveTab = EVornicNewPortalTab::MyModels;
	if (TabsBox)
	{
		RebuildTabs();
	}
}

// Swaps the account chip, people and notifications for the sign-in button and back. Settings and
// help are not touched and stay usable when signed out.
void UVornicNewPortalDesktopTopBar::SetSignedIn(bool bInSignedIn)
{
	bSignedIn = bInSignedIn;
	const ESlateVisibility In = bSignedIn ? ESlateVisibility::Visible : ESlateVisibility::Collapsed;
	for (UWidget* Widget : {AccountChipWidget, PeopleActionWidget, NotifActionWidget})
	{
		if (Widget)
		{
			Widget->SetVisibility(In);
		}
	}
	if (SignInButtonWidget)
	{
		SignInButtonWidget->SetVisibility(bSignedIn ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
}

void UVornicNewPortalDesktopTopBar::SetAccount(const FString& Name, const FString& Org)
{
	AccountName = Name;
	AccountOrg = Org;
	if (AccountNameText)
	{
		AccountNameText->SetText(FText::FromString(Name));
	}
	if (AccountOrgText)
	{
		AccountOrgText->SetText(FText::FromString(Org));
		// Collapsed when empty, so that the name alone is centred beside the avatar.
		AccountOrgText->SetVisibility(Org.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::SelfHitTestInvisible);
	}
	if (AvatarInitialText)
	{
		// The name "anna" gives "A". An empty name gives an empty text, which also replaces the
		// letter set when the chip was built.
		AvatarInitialText->SetText(FText::FromString(Name.Left(1).ToUpper()));
	}
}

// Shows the photo, or the initial when the texture is null. The texture is not stored on the bar,
// so call this after the layout is built; before that the call has no effect.
void UVornicNewPortalDesktopTopBar::SetUserPhoto(UTexture2D* Texture)
{
	if (!AvatarImage)
	{
		return;
	}
	if (Texture)
	{
		AvatarImage->SetBrush(FVornicNewPortalStyle::RoundedImage(Texture, FVector4(12.f, 12.f, 12.f, 12.f)));
		AvatarImage->SetVisibility(ESlateVisibility::HitTestInvisible);
		if (AvatarInitialText)
		{
			AvatarInitialText->SetVisibility(ESlateVisibility::Collapsed);
		}
	}
	else
	{
		AvatarImage->SetVisibility(ESlateVisibility::Collapsed);
		if (AvatarInitialText)
		{
			AvatarInitialText->SetVisibility(ESlateVisibility::HitTestInvisible);
		}
	}
}

void UVornicNewPortalDesktopTopBar::SetLogo(UTexture2D* Texture)
{
	LogoTexture = Texture;
	if (!LogoIcon)
	{
		return;
	}
	if (!Texture)
	{
		LogoIcon->SetVisibility(ESlateVisibility::Collapsed);
		return;
	}
	// 38 high, as wide as the picture's aspect asks.
	const float Height = static_cast<float>(Texture->GetSizeY());
	// A texture of 200 by 50 becomes 38 * 200 / 50 = 152 wide. A height of zero would divide by
	// zero, so the logo then falls back to a square of 38.
	const float Width = Height > 0.f ? 38.f * static_cast<float>(Texture->GetSizeX()) / Height : 38.f;
	FSlateBrush Brush;
	Brush.SetResourceObject(Texture);
	Brush.ImageSize = FVector2D(Width, 38.f);
	LogoIcon->SetBrush(Brush);
	LogoIcon->SetVisibility(ESlateVisibility::HitTestInvisible);
}

void UVornicNewPortalDesktopTopBar::SetServerName(const FString& Name)
{
	ServerName = Name;
	if (ServerBadgeText)
	{
		ServerBadgeText->SetText(FText::FromString(Name));
	}
	if (ServerBadge)
	{
		// Hit-testable, so that its tooltip shows under the pointer.
		ServerBadge->SetVisibility(Name.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
}

// Changes only the badge's tooltip, not its colour or text. It needs a built badge, and an empty
// address leaves the last tooltip in place.
void UVornicNewPortalDesktopTopBar::SetServerReachable(bool bReachable, const FString& Address)
{
	if (!ServerBadge || Address.IsEmpty())
	{
		return;
	}
	const FString Tip = bReachable
		? VornicNewPortalLoc(TEXT("TheWebServiceAt"), TEXT("The web service at {0}")).Replace(TEXT("{0}"), *Address)
		: VornicNewPortalLoc(TEXT("TheWebServiceAtCannotBeReached"), TEXT("The web service at {0} cannot be reached: check the network connection"))
			  .Replace(TEXT("{0}"), *Address);
	ServerBadge->SetToolTipText(FText::FromString(Tip));
}

void UVornicNewPortalDesktopTopBar::SetHasUnreadNotifications(bool bUnread)
{
	// Kept apart from the dot, so that a value that arrives before the layout is shown once
	// BuildLayout replays it.
	bUnreadNotifications = bUnread;
	if (UnreadDot)
	{
		UnreadDot->SetVisibility(bUnread ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopTopBar::SetHasUnreadMessages(bool bUnread)
{
	bUnreadMessages = bUnread;
	if (PeopleUnreadDot)
	{
		PeopleUnreadDot->SetVisibility(bUnread ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopTopBar::HandleAccountClicked()
{
	OnAccountClicked.Broadcast();
}
