#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopTopBar.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

using FStyle = FVornicNewPortalStyle;

void UVornicNewPortalDesktopTopBar::BuildLayout()
{
	UBorder* Bar = NewWidget<UBorder>(TEXT("TopBar"));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("TopBarRow"));
	if (!Bar || !Row)
	{
		return;
	}
	WidgetTree->RootWidget = Bar;
	Bar->SetBrush(FStyle::Plain(FStyle::Surface()));
	Bar->SetPadding(FMargin(20.f, 10.f, 20.f, 10.f));
	Bar->AddChild(Row);

	// Logo: the branding's picture when one is set, else the product name.
	UOverlay* Logo = NewWidget<UOverlay>(TEXT("TopBarLogo"));
	LogoIcon = NewWidget<UImage>(TEXT("TopBarLogoImage"));
	UTextBlock* LogoText = NewHeading(TEXT("Vornic"), 18.f, FStyle::Text(), TEXT("TopBarLogoText"));
	if (Logo && LogoIcon && LogoText)
	{
		AddTo(Logo, LogoText, HAlign_Left, VAlign_Center);
		AddTo(Logo, LogoIcon, HAlign_Left, VAlign_Center);
		LogoIcon->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(Row, Logo, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 28.f, 0.f));
	}

	TabsScroll = NewWidget<UScrollBox>(TEXT("TopBarTabsScroll"));
	TabsBox = NewWidget<UHorizontalBox>(TEXT("TopBarTabs"));
	if (TabsScroll && TabsBox)
	{
		TabsScroll->SetOrientation(Orient_Horizontal);
		TabsScroll->AddChild(TabsBox);
		AddTo(Row, TabsScroll, HAlign_Left, VAlign_Center, FMargin(0.f), 1.f);
	}

	ServerBadge = NewRoundedBorder(FStyle::Surface3(), 999.f, FStyle::Border(0.1f), 1.f, FMargin(10.f, 4.f, 10.f, 4.f), TEXT("ServerBadge"));
	ServerBadgeText = NewMonoText(FString(), 10.f, FStyle::Text3(), TEXT("ServerBadgeText"));
	if (ServerBadge && ServerBadgeText)
	{
		ServerBadge->AddChild(ServerBadgeText);
		ServerBadge->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(Row, ServerBadge, HAlign_Right, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
	}

	UButton* People = MakeAction(TEXT("PeopleAction"), TEXT("users"), &PeopleUnreadDot);
	PeopleActionWidget = People;
	UButton* Notifications = MakeAction(TEXT("NotificationsAction"), TEXT("bell"), &UnreadDot);
	NotifActionWidget = Notifications;
	UButton* Settings = MakeAction(TEXT("SettingsAction"), TEXT("settings"), nullptr);
	UButton* Help = MakeAction(TEXT("HelpAction"), TEXT("circle-help"), nullptr);
	for (UButton* Action : {People, Notifications, Settings, Help})
	{
		AddTo(Row, Action, HAlign_Right, VAlign_Center, FMargin(4.f, 0.f, 4.f, 0.f));
	}
	if (People)
	{
		People->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopTopBar::HandlePeopleClicked);
	}
	if (Notifications)
	{
		Notifications->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopTopBar::HandleNotificationsClicked);
	}
	if (Settings)
	{
		Settings->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopTopBar::HandleSettingsClicked);
	}
	if (Help)
	{
		Help->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopTopBar::HandleHelpClicked);
	}

	// Account chip: avatar initial, name and organisation.
	UButton* Chip = NewWidget<UButton>(TEXT("AccountChip"));
	UHorizontalBox* ChipRow = NewWidget<UHorizontalBox>(TEXT("AccountChipRow"));
	UBorder* Avatar = NewRoundedBorder(FStyle::AvatarBg(), 999.f, FLinearColor::Transparent, 0.f, FMargin(0.f), TEXT("AccountAvatar"));
	USizeBox* AvatarBox = NewWidget<USizeBox>(TEXT("AccountAvatarBox"));
	UOverlay* AvatarLayers = NewWidget<UOverlay>(TEXT("AccountAvatarLayers"));
	AvatarInitialText = NewHeading(TEXT("U"), 12.f, FStyle::Text(), TEXT("AccountAvatarInitial"));
	AvatarImage = NewWidget<UImage>(TEXT("AccountAvatarImage"));
	UVerticalBox* NameColumn = NewWidget<UVerticalBox>(TEXT("AccountNames"));
	AccountNameText = NewText(AccountName, 12.f, FStyle::Text(), TEXT("Bold"), TEXT("AccountName"));
	AccountOrgText = NewText(AccountOrg, 10.f, FStyle::Text5(), TEXT("Regular"), TEXT("AccountOrg"));
	if (Chip && ChipRow && Avatar && AvatarBox && AvatarLayers && AvatarInitialText && AvatarImage && NameColumn && AccountNameText && AccountOrgText)
	{
		StyleButton(Chip, FLinearColor::Transparent, 999.f);
		Chip->AddChild(ChipRow);
		AvatarBox->SetWidthOverride(30.f);
		AvatarBox->SetHeightOverride(30.f);
		AvatarBox->AddChild(Avatar);
		Avatar->AddChild(AvatarLayers);
		AddTo(AvatarLayers, AvatarInitialText, HAlign_Center, VAlign_Center);
		AddTo(AvatarLayers, AvatarImage, HAlign_Fill, VAlign_Fill);
		AvatarImage->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(ChipRow, AvatarBox, HAlign_Left, VAlign_Center, FMargin(4.f, 2.f, 8.f, 2.f));
		AddTo(NameColumn, AccountNameText);
		AddTo(NameColumn, AccountOrgText);
		AddTo(ChipRow, NameColumn, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		AddTo(Row, Chip, HAlign_Right, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
		Chip->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopTopBar::HandleAccountClicked);
		AccountChipWidget = Chip;
	}

	UTextBlock* SignInLabel = nullptr;
	UButton* SignIn = MakeTextButton(TEXT("SignInButton"), VornicNewPortalLoc(TEXT("SignIn"), TEXT("Sign in")), SignInLabel);
	if (SignIn && SignInLabel)
	{
		StyleButton(SignIn, FStyle::Accent(), FStyle::ControlRadius);
		SignInLabel->SetFont(FStyle::Font(12.f, TEXT("Bold")));
		SignInLabel->SetColorAndOpacity(FSlateColor(FStyle::OnAccent()));
		if (UButtonSlot* Slot = Cast<UButtonSlot>(SignInLabel->Slot))
		{
			Slot->SetPadding(FMargin(16.f, 8.f, 16.f, 8.f));
		}
		AddTo(Row, SignIn, HAlign_Right, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
		SignIn->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopTopBar::HandleSignInClicked);
		SignInButtonWidget = SignIn;
	}

	if (ShowsWindowControls())
	{
		if (UButton* Close = MakeAction(TEXT("WindowClose"), TEXT("x"), nullptr))
		{
			AddTo(Row, Close, HAlign_Right, VAlign_Center, FMargin(12.f, 0.f, 0.f, 0.f));
			Close->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopTopBar::HandleCloseClicked);
		}
	}

	RebuildTabs();
	ApplyAccount();
	ApplySignedIn();
	SetServerName(ServerName);
	SetLogo(LogoTexture);
	SetHasUnreadNotifications(bUnreadNotifications);
	SetHasUnreadMessages(bUnreadMessages);
}

UButton* UVornicNewPortalDesktopTopBar::MakeAction(const TCHAR* Name, const FName& Glyph, UBorder** OutDot)
{
	UButton* Button = NewWidget<UButton>(Name);
	USizeBox* Box = NewWidget<USizeBox>(nullptr);
	UOverlay* Layers = NewWidget<UOverlay>(nullptr);
	UVornicNewPortalGlyphIcon* Icon = NewIcon(Glyph, 17.f, FStyle::Text3(), *(FString(Name) + TEXT("Icon")));
	if (!Button || !Box || !Layers || !Icon)
	{
		return Button;
	}
	StyleButton(Button, FLinearColor::Transparent, FStyle::ControlRadius);
	Box->SetWidthOverride(36.f);
	Box->SetHeightOverride(36.f);
	Button->AddChild(Box);
	Box->AddChild(Layers);
	AddTo(Layers, Icon, HAlign_Center, VAlign_Center);
	if (OutDot)
	{
		*OutDot = NewRoundedBorder(FStyle::Red(), 999.f, FLinearColor::Transparent, 0.f, FMargin(4.f), *(FString(Name) + TEXT("Dot")));
		if (*OutDot)
		{
			AddTo(Layers, *OutDot, HAlign_Right, VAlign_Top, FMargin(0.f, 6.f, 6.f, 0.f));
			(*OutDot)->SetVisibility(ESlateVisibility::Collapsed);
		}
	}
	return Button;
}

void UVornicNewPortalDesktopTopBar::RebuildTabs()
{
	TabEntries.Reset();
	if (bCourseMode)
	{
		TabEntries.Add({VornicNewPortalLoc(TEXT("MyCourses"), TEXT("My Courses")), false, EVornicNewPortalTab::MyModels, FString()});
	}
	else
	{
		TabEntries.Add({VornicNewPortalLoc(TEXT("Owned"), TEXT("Owned")), false, EVornicNewPortalTab::MyModels, FString()});
		TabEntries.Add({VornicNewPortalLoc(TEXT("Obtained"), TEXT("Obtained")), false, EVornicNewPortalTab::SharedWithMe, FString()});
		if (FStyle::VornicModelsEnabled())
		{
			TabEntries.Add({VornicNewPortalLoc(TEXT("Vornic"), TEXT("Vornic")), false, EVornicNewPortalTab::VornicModels, FString()});
		}
	}
	for (const FVornicNewPortalOrgTab& Org : OrganizationTabs)
	{
		TabEntries.Add({Org.Label, true, EVornicNewPortalTab::MyModels, Org.Id});
	}
	if (!TabsBox)
	{
		return;
	}
	TabsBox->ClearChildren();
	TabLabels.Reset();
	TabUnderlines.Reset();
	TabButtons.Reset();
	for (int32 Index = 0; Index < TabEntries.Num(); ++Index)
	{
		const FTabEntry Entry = TabEntries[Index];
		UButton* Button = NewWidget<UButton>(*FString::Printf(TEXT("TopBarTab%d"), Index));
		UVerticalBox* Column = NewWidget<UVerticalBox>(nullptr);
		UTextBlock* Label = NewText(Entry.Label, 13.f, FStyle::Text3(), TEXT("Bold"), *FString::Printf(TEXT("TopBarTabLabel%d"), Index));
		UBorder* Underline = NewRoundedBorder(FStyle::Accent(), 999.f, FLinearColor::Transparent, 0.f, FMargin(0.f, 1.f), nullptr);
		if (!Button || !Column || !Label || !Underline)
		{
			continue;
		}
		StyleButton(Button, FLinearColor::Transparent, 8.f);
		Button->AddChild(Column);
		AddTo(Column, Label, HAlign_Center, VAlign_Center, FMargin(12.f, 6.f, 12.f, 6.f));
		AddTo(Column, Underline, HAlign_Fill, VAlign_Bottom, FMargin(12.f, 0.f, 12.f, 0.f));
		AddTo(TabsBox, Button, HAlign_Left, VAlign_Center);
		TabLabels.Add(Label);
		TabUnderlines.Add(Underline);
		TabButtons.Add(Button);
		TWeakObjectPtr<UVornicNewPortalDesktopTopBar> WeakThis(this);
		UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Index, Entry]()
		{
			UVornicNewPortalDesktopTopBar* Self = WeakThis.Get();
			if (!Self)
			{
				return;
			}
			Self->ActiveTabIndex = Index;
			if (Entry.bOrg)
			{
				Self->ActiveOrgTabId = Entry.OrgId;
				Self->RestyleTabs();
				Self->OnOrgTabChanged.Broadcast(Entry.OrgId);
			}
			else
			{
				Self->ActiveOrgTabId.Reset();
				Self->ActiveTab = Entry.Tab;
				Self->RestyleTabs();
				Self->OnTabChanged.Broadcast(Entry.Tab);
			}
		});
	}
	RestyleTabs();
}

void UVornicNewPortalDesktopTopBar::RestyleTabs()
{
	for (int32 Index = 0; Index < TabLabels.Num(); ++Index)
	{
		const bool bActive = Index == ActiveTabIndex;
		if (TabLabels[Index])
		{
			TabLabels[Index]->SetColorAndOpacity(FSlateColor(bActive ? FStyle::Text() : FStyle::Text5()));
		}
		if (TabUnderlines.IsValidIndex(Index) && TabUnderlines[Index])
		{
			TabUnderlines[Index]->SetVisibility(bActive ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Hidden);
		}
	}
}

void UVornicNewPortalDesktopTopBar::SetOrganizationTabs(const TArray<FVornicNewPortalOrgTab>& Tabs)
{
	OrganizationTabs = Tabs;
	if (IsLayoutBuilt())
	{
		RebuildTabs();
	}
}

void UVornicNewPortalDesktopTopBar::SetActiveTab(EVornicNewPortalTab Tab)
{
	ActiveTab = Tab;
	ActiveOrgTabId.Reset();
	for (int32 Index = 0; Index < TabEntries.Num(); ++Index)
	{
		if (!TabEntries[Index].bOrg && TabEntries[Index].Tab == Tab)
		{
			ActiveTabIndex = Index;
			break;
		}
	}
	RestyleTabs();
}

void UVornicNewPortalDesktopTopBar::SetCourseMode(bool bEnabled)
{
	if (bEnabled == bCourseMode)
	{
		return;
	}
	bCourseMode = bEnabled;
	ActiveTab = EVornicNewPortalTab::MyModels;
	ActiveTabIndex = 0;
	if (IsLayoutBuilt())
	{
		RebuildTabs();
	}
}

void UVornicNewPortalDesktopTopBar::SetSignedIn(bool bInSignedIn)
{
	bSignedIn = bInSignedIn;
	ApplySignedIn();
}

void UVornicNewPortalDesktopTopBar::ApplySignedIn()
{
	const ESlateVisibility SignedInShown = bSignedIn ? ESlateVisibility::Visible : ESlateVisibility::Collapsed;
	const ESlateVisibility SignedOutShown = bSignedIn ? ESlateVisibility::Collapsed : ESlateVisibility::Visible;
	for (UWidget* Widget : {AccountChipWidget, PeopleActionWidget, NotifActionWidget})
	{
		if (Widget)
		{
			Widget->SetVisibility(SignedInShown);
		}
	}
	if (SignInButtonWidget)
	{
		SignInButtonWidget->SetVisibility(SignedOutShown);
	}
}

void UVornicNewPortalDesktopTopBar::SetAccount(const FString& Name, const FString& Org)
{
	AccountName = Name;
	AccountOrg = Org;
	ApplyAccount();
}

void UVornicNewPortalDesktopTopBar::ApplyAccount()
{
	if (AccountNameText)
	{
		AccountNameText->SetText(FText::FromString(AccountName));
	}
	if (AccountOrgText)
	{
		AccountOrgText->SetText(FText::FromString(AccountOrg));
		AccountOrgText->SetVisibility(AccountOrg.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
	if (AvatarInitialText)
	{
		AvatarInitialText->SetText(FText::FromString(AccountName.Left(1).ToUpper()));
	}
}

void UVornicNewPortalDesktopTopBar::SetUserPhoto(UTexture2D* Texture)
{
	UserPhoto = Texture;
	if (AvatarImage)
	{
		if (Texture)
		{
			AvatarImage->SetBrushFromTexture(Texture);
		}
		AvatarImage->SetVisibility(Texture ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
	if (AvatarInitialText)
	{
		AvatarInitialText->SetVisibility(Texture ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
}

void UVornicNewPortalDesktopTopBar::SetLogo(UTexture2D* Texture)
{
	LogoTexture = Texture;
	if (LogoIcon && Texture)
	{
		LogoIcon->SetBrushFromTexture(Texture);
		LogoIcon->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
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
		ServerBadge->SetVisibility(Name.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
}

void UVornicNewPortalDesktopTopBar::SetHasUnreadNotifications(bool bUnread)
{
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

void UVornicNewPortalDesktopTopBar::HandlePeopleClicked() { OnPeopleClicked.Broadcast(); }
void UVornicNewPortalDesktopTopBar::HandleNotificationsClicked() { OnNotificationsClicked.Broadcast(); }
void UVornicNewPortalDesktopTopBar::HandleSettingsClicked() { OnSettingsClicked.Broadcast(); }
void UVornicNewPortalDesktopTopBar::HandleHelpClicked() { OnHelpClicked.Broadcast(); }
void UVornicNewPortalDesktopTopBar::HandleAccountClicked() { OnAccountClicked.Broadcast(); }
void UVornicNewPortalDesktopTopBar::HandleSignInClicked() { OnSignInClicked.Broadcast(); }
void UVornicNewPortalDesktopTopBar::HandleCloseClicked() { OnCloseClicked.Broadcast(); }
