/*
 * Builds the landscape portal shell as one overlay: a rail on the left, a switcher with the
 * library, People and notification pages, an inspector, and floating layers for the add menu and
 * account drawer. Setters call the base root first and then pass the data on to the rail, pages
 * and drawer, while events from those widgets travel back through the root's own handlers and
 * delegates. CurrentArea and bFabMenuOpen are the shared state: ShowArea and CloseFabMenu write
 * them, and the add button's look and the easing in NativeTick follow from them. BuildShell has to
 * run before the widgets exist, so the other methods check their pointers first. A console command
 * at the end opens an area by name.
 */
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/ButtonSlot.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWindowChrome.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopToolbar.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeAccountDrawer.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeNotifications.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapePeople.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopProfileModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "HAL/IConsoleManager.h"
#include "Styling/SlateTypes.h"

namespace VornicNewPortalLandscapeRootImpl
{
	using FStyle = FVornicNewPortalStyle;

	// Tolerates a null widget, so callers can pass parts that were never created. Hidden means
	// Collapsed, which also gives up the widget's layout space; Shown lets a caller pick a visible
	// state that ignores hit tests.
	void SetShown(UWidget* Widget, bool bShown, ESlateVisibility Shown = ESlateVisibility::Visible)
	{
		if (Widget)
		{
			Widget->SetVisibility(bShown ? Shown : ESlateVisibility::Collapsed);
		}
	}

	// Acts on overlay slots only. A null slot or one of another panel type fails the cast and is
	// left as it is.
	void FillSlot(UPanelSlot* Slot)
	{
		if (UOverlaySlot* Overlay = Cast<UOverlaySlot>(Slot))
		{
			Overlay->SetHorizontalAlignment(HAlign_Fill);
			Overlay->SetVerticalAlignment(VAlign_Fill);
		}
	}

	// Moves Value towards Target by Rate x the gap (Rate within 0..1); snaps within Snap.
	float Approach(float Value, float Target, float Rate, float Snap)
	{
		// The clamp matters on long frames: a rate of 14 over 0.1 s gives 1.4, which would
		// overshoot the target, so it is held at 1 and lands exactly on it.
		Value += FMath::Clamp(Rate, 0.f, 1.f) * (Target - Value);
		// A fractional step never quite closes the gap by itself. Snapping gives the animation an
		// end, after which the tick stops touching the widgets.
		return FMath::Abs(Target - Value) <= Snap ? Target : Value;
	}
}

using namespace VornicNewPortalLandscapeRootImpl;

// Creates a ghost button in the rail's size and binds the click weakly to this root. The button is
// returned without a parent, so the caller must place it; null means that creation failed.
UVornicNewPortalIconButton* UVornicNewPortalLandscapeRoot::MakeRailButton(const TCHAR* Name, const FName& Icon, const FString& Tooltip,
	TFunction<void()> OnClick)
{
	UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name);
	if (!Button)
	{
		return nullptr;
	}
	Button->Configure(Icon, EVornicNewPortalIconButtonVariant::Ghost, 42.f, 20.f, Tooltip);
	Button->OnClicked.AddWeakLambda(this, MoveTemp(OnClick));
	return Button;
}

// Turns a safe zone margin in pixels into a rail inset in layout units, from 0 to 48. A margin of
// 88 at scale 2 gives 44, while 120 at scale 2 gives 60 and is cut to 48. A scale near zero
// returns -1, which no real inset can be, and UpdateRailSafeInset skips it.
float UVornicNewPortalLandscapeRoot::RailInsetFor(float LeftMargin, float Scale)
{
	if (Scale <= 0.0001f)
	{
		return -1.f;
	}
	// Adding 0.5 before the floor rounds to the nearest whole unit: 50 / 1.5 is 33.33 and becomes
	// 33.
	return FMath::Clamp(std::floor(LeftMargin / Scale + 0.5f), 0.f, 48.f);
}

// Fills RootOverlay from back to front: the background with the main row, the scrim, the add menu,
// the add button, the account drawer and the drag strip. Later overlay children draw over earlier
// ones and are hit first, so the order of the AddChild calls is part of the behaviour.
void UVornicNewPortalLandscapeRoot::BuildShell(UOverlay* RootOverlay)
{
	// The VR panel's root is a landscape root too: its flag stays as the controller set it.
	FStyle::SetCompactShell(true);
	// Nothing below builds a top bar; the rail holds the account, settings and sign-in controls
	// instead.
	TopBar = nullptr;
	UBorder* Background = NewWidget<UBorder>(TEXT("CompactShell"));
	UHorizontalBox* Main = NewWidget<UHorizontalBox>(TEXT("CompactMain"));
	// Leaving here means that no rail, page or add button gets built, one reason why the other
	// methods test each widget pointer before use.
	if (!RootOverlay || !Background || !Main)
	{
		return;
	}
	Background->SetBrush(FStyle::Plain(FStyle::Bg()));
	Background->SetPadding(FMargin(0.f));
	FillSlot(RootOverlay->AddChild(Background));
	Background->AddChild(Main);

	// 1. The rail.
	RailBackground = NewWidget<UBorder>(TEXT("CompactRail"));
	USizeBox* RailWidth = NewWidget<USizeBox>(TEXT("CompactRailWidth"));
	UVerticalBox* Rail = NewWidget<UVerticalBox>(TEXT("CompactRailColumn"));
	if (RailBackground && RailWidth && Rail)
	{
		RailBackground->SetBrush(FStyle::Plain(FStyle::Surface()));
		RailBackground->SetPadding(FMargin(0.f, 12.f, 0.f, 12.f));
		RailWidth->SetWidthOverride(64.f);
		RailBackground->AddChild(RailWidth);
		RailWidth->AddChild(Rail);
		// The order of the AddTo calls on Main is the order on screen from left to right: rail,
		// rule, pages, rule, inspector.
		AddTo(Main, RailBackground, HAlign_Left, VAlign_Fill);

		USizeBox* LogoBox = NewWidget<USizeBox>(TEXT("CompactRailLogoBox"));
		RailLogoImage = NewWidget<UImage>(TEXT("CompactRailLogo"));
		if (LogoBox && RailLogoImage)
		{
			LogoBox->SetWidthOverride(34.f);
			LogoBox->SetHeightOverride(34.f);
			RailLogoImage->SetDesiredSizeOverride(FVector2D(30.f, 30.f));
			RailLogoImage->SetColorAndOpacity(FLinearColor::White);
			// A branding icon set before the shell was built wins over the default logo. One that
			// arrives later comes in through SetLoadingIcon.
			UTexture2D* Logo = BrandingLoadingIcon ? BrandingLoadingIcon : FStyle::DefaultLogo();
			if (Logo)
			{
				RailLogoImage->SetBrushFromTexture(Logo);
			}
			else
			{
				// Without a logo the image would draw a plain white square.
				RailLogoImage->SetVisibility(ESlateVisibility::Hidden);
			}
			AddTo(LogoBox, RailLogoImage, HAlign_Center, VAlign_Center);
			AddTo(Rail, LogoBox, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
		}
		if (USizeBox* Divider = NewDivider(32.f, 1.f, 0.07f))
		{
			AddTo(Rail, Divider, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
		}
		// The click handlers capture this weak pointer instead of a raw one, and do nothing once
		// the root is gone.
		TWeakObjectPtr<UVornicNewPortalLandscapeRoot> WeakThis(this);
		RailLibraryBtn = MakeRailButton(TEXT("CompactRailLibrary"), TEXT("layout-grid"), VornicNewPortalLoc(TEXT("Library"), TEXT("Library")), [WeakThis]()
		{
			if (UVornicNewPortalLandscapeRoot* Self = WeakThis.Get())
			{
				Self->ShowArea(EArea::Library);
			}
		});
		RailPeopleBtn = MakeRailButton(TEXT("CompactRailPeople"), TEXT("users"), VornicNewPortalLoc(TEXT("People"), TEXT("People")), [WeakThis]()
		{
			if (UVornicNewPortalLandscapeRoot* Self = WeakThis.Get())
			{
				Self->ShowArea(EArea::People);
			}
		});
		RailBellBtn = MakeRailButton(TEXT("CompactRailBell"), TEXT("bell"), VornicNewPortalLoc(TEXT("Notifications"), TEXT("Notifications")), [WeakThis]()
		{
			UVornicNewPortalLandscapeRoot* Self = WeakThis.Get();
			if (!Self)
			{
				return;
			}
			// The bell always opens on every notification.
			UVornicNewPortalLandscapeNotifications* Notifications = Self->MobileNotifications;
			// The filter is reset before the page is shown, and only when the rows box exists and
			// another filter is active.
			if (Notifications && Notifications->RowsBox && Notifications->ActiveFilter != 0)
			{
				Notifications->SetFilter(0);
			}
			Self->ShowArea(EArea::Notifications);
		});
		// Index counts positions, not created buttons, so a button that failed does not shift the
		// gaps: the first two get 10 below them, the bell gets 0.
		int32 Index = 0;
		for (UVornicNewPortalIconButton* Button : {RailLibraryBtn, RailPeopleBtn, RailBellBtn})
		{
			if (Button)
			{
				AddTo(Rail, Button, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, Index < 2 ? 10.f : 0.f));
			}
			++Index;
		}
		if (RailLibraryBtn)
		{
			// The library is the page the switcher starts on, so its button starts out active.
			RailLibraryBtn->SetActive(true);
		}
		// The spacer takes all the spare height and so pushes the account stack, or the signed-out
		// buttons, to the bottom of the rail.
		AddTo(Rail, NewWidget<USpacer>(), HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);

		// The signed-in avatar: the initial on the accent, the photo over it; a press opens the drawer.
		UVerticalBox* AccountStack = NewWidget<UVerticalBox>(TEXT("CompactRailAccount"));
		USizeBox* AvatarBox = NewWidget<USizeBox>(TEXT("CompactRailAvatarBox"));
		UOverlay* AvatarStack = NewWidget<UOverlay>(TEXT("CompactRailAvatarStack"));
		UVornicNewPortalTextButton* AvatarButton =
			CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("CompactRailAvatarButton"));
		UBorder* Disc = NewRoundedBorder(FStyle::Accent(), 17.f, FLinearColor::Transparent, 0.f, TEXT("CompactRailAvatarDisc"));
		UOverlay* DiscStack = NewWidget<UOverlay>();
		if (AccountStack && AvatarBox && AvatarStack && AvatarButton && Disc && DiscStack)
		{
			// Set only when every part of the avatar was created. Otherwise it is not assigned
			// here, and SetShown copes with a null stack.
			RailAccountStack = AccountStack;
			AvatarBox->SetWidthOverride(40.f);
			AvatarBox->SetHeightOverride(40.f);
			AccountStack->AddChild(AvatarBox);
			AvatarBox->AddChild(AvatarStack);
			// The click surface: a label-less ghost button under the disc.
			AvatarButton->CornerRadiusOverride = 17.f;
			AvatarButton->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 17.f, 1, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
			FillSlot(AvatarStack->AddChild(AvatarButton));
			AvatarButton->OnClicked.AddWeakLambda(this, [WeakThis]()
			{
				if (UVornicNewPortalLandscapeRoot* Self = WeakThis.Get())
				{
					Self->ToggleAccountDrawer();
				}
			});
			// The disc lies over the button. Without HitTestInvisible it would take the presses
			// meant for the button beneath it.
			Disc->SetVisibility(ESlateVisibility::HitTestInvisible);
			if (UOverlaySlot* DiscSlot = Cast<UOverlaySlot>(AvatarStack->AddChild(Disc)))
			{
				DiscSlot->SetHorizontalAlignment(HAlign_Fill);
				DiscSlot->SetVerticalAlignment(VAlign_Fill);
				// Padding of 3 on each side of the 40 box leaves a disc of 34, and its corner
				// radius of 17 is half of that, which makes it a circle.
				DiscSlot->SetPadding(FMargin(3.f));
			}
			Disc->AddChild(DiscStack);
			RailInitialText = NewText(UVornicNewPortalLandscapeAccountDrawer::InitialOf(AccountName), 13.f, FStyle::OnAccent(), TEXT("Black"),
				TEXT("CompactRailInitial"));
			if (RailInitialText)
			{
				AddTo(DiscStack, RailInitialText, HAlign_Center, VAlign_Center);
			}
			RailAvatarImage = NewWidget<UImage>(TEXT("CompactRailPhoto"));
			if (RailAvatarImage)
			{
				// The photo stays collapsed, with the initial showing, until SetUserPhoto delivers
				// a texture.
				RailAvatarImage->SetVisibility(ESlateVisibility::Collapsed);
				FillSlot(DiscStack->AddChild(RailAvatarImage));
			}
			AddTo(Rail, AccountStack, HAlign_Center, VAlign_Bottom);
			FVornicTourAnchors::Register(VornicTourAnchor::Account, AccountStack);
		}
		UVerticalBox* SignedOut = NewWidget<UVerticalBox>(TEXT("CompactRailSignedOut"));
		if (SignedOut)
		{
			// Both this stack and the account stack sit at the bottom of the rail;
			// RefreshSignedInUI shows one and collapses the other.
			RailSignedOutStack = SignedOut;
			// Differs from MakeRailButton in that the caller picks the variant and the button goes
			// straight into the signed-out stack, in call order.
			auto SignedOutButton = [this, SignedOut](const TCHAR* Name, const FName& Glyph, EVornicNewPortalIconButtonVariant Variant, const FString& Tooltip,
									   const FMargin& Padding, TFunction<void()> OnClick) -> UVornicNewPortalIconButton*
			{
				UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name);
				if (!Button)
				{
					return nullptr;
				}
				Button->Configure(Glyph, Variant, 42.f, 20.f, Tooltip);
				Button->OnClicked.AddWeakLambda(this, MoveTemp(OnClick));
				AddTo(SignedOut, Button, HAlign_Center, VAlign_Top, Padding);
				return Button;
			};
			RailSettingsBtn = SignedOutButton(TEXT("CompactRailSettings"), TEXT("settings"), EVornicNewPortalIconButtonVariant::Outlined,
				VornicNewPortalLoc(TEXT("Settings"), TEXT("Settings")), FMargin(0.f, 0.f, 0.f, 10.f), [WeakThis]()
			{
				// SettingsOverlay is looked up at the time of the click, so it need not exist yet
				// while the shell is being built.
				UVornicNewPortalLandscapeRoot* Self = WeakThis.Get();
				if (Self && Self->SettingsOverlay)
				{
					Self->SettingsOverlay->Open(0);
				}
			});
			RailSignInBtn = SignedOutButton(TEXT("CompactRailSignIn"), TEXT("log-in"), EVornicNewPortalIconButtonVariant::Primary,
				VornicNewPortalLoc(TEXT("SignIn"), TEXT("Sign in")), FMargin(0.f), [WeakThis]()
			{
				UVornicNewPortalLandscapeRoot* Self = WeakThis.Get();
				if (Self && Self->AuthModal)
				{
					Self->AuthModal->Open();
				}
			});
			if (RailSettingsBtn)
			{
				FVornicTourAnchors::Register(VornicTourAnchor::Settings, RailSettingsBtn);
			}
			if (RailSignInBtn)
			{
				FVornicTourAnchors::Register(VornicTourAnchor::SignIn, RailSignInBtn);
			}
			AddTo(Rail, SignedOut, HAlign_Center, VAlign_Bottom, FMargin(0.f, 10.f, 0.f, 0.f));
		}
		if (RailPeopleBtn)
		{
			FVornicTourAnchors::Register(VornicTourAnchor::People, RailPeopleBtn);
		}
		if (RailBellBtn)
		{
			FVornicTourAnchors::Register(VornicTourAnchor::Notifications, RailBellBtn);
		}
	}

	// 2. A rule, 3. the area pages, 4. a rule and 5. the inspector.
	AddTo(Main, NewVerticalRule(0.06f), HAlign_Left, VAlign_Fill);
	// ShowArea casts EArea to the switcher's index, so the pages must be added in the order of the
	// enum's values: library, People, notifications.
	MainSwitcher = NewWidget<UWidgetSwitcher>(TEXT("CompactAreas"));
	if (MainSwitcher)
	{
		UVerticalBox* Library = BuildCompactLibraryColumn();
		// A spacer stands in for a page that could not be created. Without it the later pages
		// would move down one index and ShowArea would open the wrong one.
		MainSwitcher->AddChild(Library ? static_cast<UWidget*>(Library) : NewWidget<USpacer>());
		MobilePeople = CreateWidget<UVornicNewPortalLandscapePeople>(this, UVornicNewPortalLandscapePeople::StaticClass(), TEXT("CompactPeoplePage"));
		MobileNotifications =
			CreateWidget<UVornicNewPortalLandscapeNotifications>(this, UVornicNewPortalLandscapeNotifications::StaticClass(), TEXT("CompactNotificationsPage"));
		MainSwitcher->AddChild(MobilePeople ? static_cast<UWidget*>(MobilePeople) : NewWidget<USpacer>());
		MainSwitcher->AddChild(MobileNotifications ? static_cast<UWidget*>(MobileNotifications) : NewWidget<USpacer>());
		MainSwitcher->SetActiveWidgetIndex(0);
		AddTo(Main, MainSwitcher, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	}
	InspectorRule = NewVerticalRule(0.06f);
	if (InspectorRule)
	{
		AddTo(Main, InspectorRule, HAlign_Left, VAlign_Fill);
	}
	// The widths 248 and 60 come back in NativeTick, where the add button's offsets are built on
	// them. Change both places together.
	if (UWidgetSwitcher* Switcher = BuildInspectorSwitcher(248.f, 60.f, true))
	{
		AddTo(Main, Switcher, HAlign_Left, VAlign_Fill);
	}

	// The add menu's scrim, the menu and the add button.
	FabScrim = NewWidget<UButton>(TEXT("CompactFabScrim"));
	// Covers the whole shell but is added before the menu and the add button, so those two stay
	// clickable while a press anywhere else in the shell closes the menu.
	if (FabScrim)
	{
		// All three brushes are transparent: the button draws nothing in any of these states and
		// yet still receives the click.
		FButtonStyle Clear = FButtonStyle::GetDefault();
		for (FSlateBrush* Brush : {&Clear.Normal, &Clear.Hovered, &Clear.Pressed})
		{
			*Brush = FStyle::Plain(FLinearColor::Transparent);
		}
		FabScrim->SetStyle(Clear);
		FabScrim->SetVisibility(ESlateVisibility::Collapsed);
		// AddDynamic binds by function name through reflection, so HandleFabScrimClicked has to
		// remain a UFUNCTION.
		FabScrim->OnClicked.AddDynamic(this, &UVornicNewPortalLandscapeRoot::HandleFabScrimClicked);
		FillSlot(RootOverlay->AddChild(FabScrim));
	}
	UVerticalBox* Menu = NewWidget<UVerticalBox>(TEXT("CompactFabMenu"));
	if (Menu)
	{
		FabMenu = Menu;
		TWeakObjectPtr<UVornicNewPortalLandscapeRoot> WeakThis(this);
		// Action is a pointer to a member of the base root, called on this object, so each entry
		// can start any base request that takes no arguments.
		auto AddEntry = [this, Menu, WeakThis](const TCHAR* Name, const FString& Label, const FName& Glyph, void (UVornicNewPortalDesktopRoot::*Action)())
		{
			UVornicNewPortalTextButton* Entry = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Name);
			if (!Entry)
			{
				return;
			}
			Entry->Configure(Label, EVornicNewPortalTextButtonVariant::Outlined, Glyph, 16.f, 13, FMargin(13.f, 9.f, 13.f, 9.f), 0.f, HAlign_Center, NAME_None);
			Entry->CornerRadiusOverride = 12.f;
			Entry->IconColorOverride = FStyle::Accent();
			Entry->LabelColorOverride = FStyle::Accent();
			Entry->OnClicked.AddWeakLambda(this, [WeakThis, Action]()
			{
				if (UVornicNewPortalLandscapeRoot* Self = WeakThis.Get())
				{
					// The menu and its scrim are closed before the action starts, so the action
					// does not run with the menu still open.
					Self->HandleFabScrimClicked();
					(Self->*Action)();
				}
			});
			AddTo(Menu, Entry, HAlign_Right, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
		};
		if (FStyle::CatalogsEnabled())
		{
			AddEntry(TEXT("CompactFabAddCatalog"), VornicNewPortalLoc(TEXT("AddCatalog"), TEXT("Add Catalog")), TEXT("folder-plus"),
				&UVornicNewPortalDesktopRoot::RequestNewCatalog);
		}
		AddEntry(TEXT("CompactFabAddModel"), VornicNewPortalLoc(TEXT("AddAModel"), TEXT("Add Model")), TEXT("box"), &UVornicNewPortalDesktopRoot::RequestAddModel);
		Menu->SetVisibility(ESlateVisibility::Collapsed);
		if (UOverlaySlot* MenuSlot = Cast<UOverlaySlot>(RootOverlay->AddChild(Menu)))
		{
			MenuSlot->SetHorizontalAlignment(HAlign_Right);
			MenuSlot->SetVerticalAlignment(VAlign_Bottom);
			// The add button reaches from 18 to 70 above the bottom edge (18 + 52). The menu's
			// slot ends at 80, and with the last entry's own 8 below it the visible gap is 18.
			MenuSlot->SetPadding(FMargin(0.f, 0.f, FabRightOffset, 80.f));
		}
	}
	Fab = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("CompactFab"));
	if (Fab)
	{
		Fab->Configure(TEXT("plus"), EVornicNewPortalIconButtonVariant::Primary, 52.f, 22.f, VornicNewPortalLoc(TEXT("AddAModel"), TEXT("Add Model")));
		// One handler serves all areas; HandleFabClicked looks at CurrentArea to decide what a
		// press does.
		Fab->OnClicked.AddWeakLambda(this, [this]() { HandleFabClicked(); });
		if (UOverlaySlot* FabSlot = Cast<UOverlaySlot>(RootOverlay->AddChild(Fab)))
		{
			FabSlot->SetHorizontalAlignment(HAlign_Right);
			FabSlot->SetVerticalAlignment(VAlign_Bottom);
			FabSlot->SetPadding(FMargin(0.f, 0.f, FabRightOffset, 18.f));
		}
		FVornicTourAnchors::Register(VornicTourAnchor::AddModel, Fab);
	}

	AcctDrawer = CreateWidget<UVornicNewPortalLandscapeAccountDrawer>(this, UVornicNewPortalLandscapeAccountDrawer::StaticClass());
	if (AcctDrawer)
	{
		// Hands over an account that may have been set before the drawer existed; SetAccount keeps
		// it up to date from then on.
		AcctDrawer->SetAccount(AccountName, AccountOrg);
		FillSlot(RootOverlay->AddChild(AcctDrawer));
		AcctDrawer->EnsureLayoutBuilt();
		// The drawer only reports presses. The modals belong to this root and are checked at each
		// press, so a missing one makes the press do nothing.
		AcctDrawer->OnEditProfileClicked.AddWeakLambda(this, [this]()
		{
			if (ProfileModal)
			{
				ProfileModal->Open(0);
			}
		});
		AcctDrawer->OnAvatarClicked.AddWeakLambda(this, [this]()
		{
			if (ProfileModal)
			{
				// The avatar opens the same modal as the edit entry, but with 1 instead of 0 as
				// the argument.
				ProfileModal->Open(1);
			}
		});
		AcctDrawer->OnSettingsClicked.AddWeakLambda(this, [this]()
		{
			if (SettingsOverlay)
			{
				SettingsOverlay->Open(0);
			}
		});
		AcctDrawer->OnLogOutClicked.AddWeakLambda(this, [this]() { ConfirmCompactLogOut(); });
	}
	// A strip across the top that drags the window, on a desktop while the window has no title bar
	// of the system's (which can change while the shell is up: full screen).
	if (!FVornicNewPortalStyle::IsMobilePlatform())
	{
		USizeBox* StripBox = NewWidget<USizeBox>(TEXT("CompactDragStripBox"));
		UVornicNewPortalWindowDragStrip* Strip = CreateWidget<UVornicNewPortalWindowDragStrip>(this, UVornicNewPortalWindowDragStrip::StaticClass(), TEXT("CompactDragStrip"));
		if (StripBox && Strip)
		{
			StripBox->SetHeightOverride(10.f);
			StripBox->AddChild(Strip);
			// Added last, so this 10 high strip lies above everything else in the overlay, the
			// open drawer included.
			AddTo(RootOverlay, StripBox, HAlign_Fill, VAlign_Top);
			FVornicNewPortalWindowChrome::ShowWithoutOSTitleBar(StripBox, ESlateVisibility::SelfHitTestInvisible);
			DragStrip = Strip;
		}
	}
	// These two come last because they work on the finished pages, rail, drawer and add button.
	// RefreshSignedInUI then brings them into line with the current sign-in state.
	WirePeopleAreas();
	RefreshSignedInUI();
}

// Connects the People and notification pages: their events go up to this root, and the data the
// root already holds goes down to them. The weak lambdas are added, not replaced, so a second call
// on the same pages would handle every event twice.
void UVornicNewPortalLandscapeRoot::WirePeopleAreas()
{
	if (MobilePeople)
	{
		// The layout is built before SetData runs below, so the page has its widgets by the time
		// the data arrives.
		MobilePeople->EnsureLayoutBuilt();
		// Events go through RoutePeopleEvent, whereas the actions on the next line are broadcast
		// again unchanged.
		MobilePeople->OnPeopleEvent.AddWeakLambda(this, [this](const FString& Name, const FString& Payload) { RoutePeopleEvent(Name, Payload); });
		MobilePeople->OnPeopleAction.AddWeakLambda(this, [this](const FVornicNewPortalPeopleAction& Action) { OnPeopleAction.Broadcast(Action); });
		// The add button's glyph and label depend on the page's active tab, and an open chat hides
		// it, so it is worked out again when the page reports a change.
		MobilePeople->OnContextChanged.AddWeakLambda(this, [this]() { RefreshFabForContext(); });
		TWeakObjectPtr<UVornicNewPortalLandscapeRoot> WeakThis(this);
		// A plain function member is assigned here rather than a weak delegate, so the lambda has
		// to check for itself that the root still exists.
		MobilePeople->RequestConfirmation = [WeakThis](const FString& Title, const FString& Message, const FString& ConfirmLabel, TFunction<void()> Action)
		{
			if (UVornicNewPortalLandscapeRoot* Self = WeakThis.Get())
			{
				Self->ShowConfirmation(Title, Message, ConfirmLabel, MoveTemp(Action), NAME_None, EVornicNewPortalConfirmTone::Danger, FString(), nullptr);
			}
		};
		// Supplies contacts, groups and conversations that reached the root before this page was
		// created.
		MobilePeople->SetData(Contacts, Groups, Conversations);
	}
	if (MobileNotifications)
	{
		MobileNotifications->EnsureLayoutBuilt();
		MobileNotifications->Notifications = Notifications;
		MobileNotifications->RebuildRows();
		MobileNotifications->OnMarkAllRead.AddWeakLambda(this, [this]() { MarkAllNotificationsRead(); });
		MobileNotifications->OnNotificationClicked.AddWeakLambda(this, [this](const FString& Id)
		{
			// The library first: the row's action (a chat, a share) then moves on from there.
			ShowArea(EArea::Library);
			OnNotificationClicked.Broadcast(Id);
		});
	}
}

// The page receives the root's Notifications member, read after the base call, and not List
// itself. Before its layout exists only the data is stored; WirePeopleAreas builds the rows later.
void UVornicNewPortalLandscapeRoot::SetNotifications(const TArray<FVornicNewPortalNotification>& List)
{
	Super::SetNotifications(List);
	if (MobileNotifications)
	{
		MobileNotifications->Notifications = Notifications;
		if (MobileNotifications->RowsBox)
		{
			MobileNotifications->RebuildRows();
		}
	}
}

void UVornicNewPortalLandscapeRoot::OpenChatWith(const FString& Key)
{
	if (!MobilePeople)
	{
		Super::OpenChatWith(Key);
		return;
	}
	// The area changes before the chat opens, so CurrentArea is already People if the page then
	// reports a context change and the add button has to hide.
	ShowArea(EArea::People);
	MobilePeople->OpenChat(Key);
}

void UVornicNewPortalLandscapeRoot::SetPeopleData(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups,
	const TArray<FVornicNewPortalConversation>& InConversations)
{
	Super::SetPeopleData(InContacts, InGroups, InConversations);
	if (MobilePeople)
	{
		// As with the notifications, the page is fed from the root's own members after the base
		// call has run.
		MobilePeople->SetData(Contacts, Groups, Conversations);
	}
}

// The base root and the People page each receive the history. Without the page, only the base call
// takes effect.
void UVornicNewPortalLandscapeRoot::SetChatHistory(const FString& Key, const TArray<FVornicNewPortalChatMessage>& Messages)
{
	Super::SetChatHistory(Key, Messages);
	if (MobilePeople)
	{
		MobilePeople->SetChatHistory(Key, Messages);
	}
}

void UVornicNewPortalLandscapeRoot::AppendChatMessage(const FString& Key, const FVornicNewPortalChatMessage& Message)
{
	Super::AppendChatMessage(Key, Message);
	if (MobilePeople)
	{
		MobilePeople->AppendChatMessage(Key, Message);
	}
}

// Asks before logging out. The work sits in the callback handed to ShowConfirmation, so nothing
// changes when the question is put up.
void UVornicNewPortalLandscapeRoot::ConfirmCompactLogOut()
{
	TWeakObjectPtr<UVornicNewPortalLandscapeRoot> WeakThis(this);
	ShowConfirmation(VornicNewPortalLoc(TEXT("LogOut2"), TEXT("Log out?")),
		VornicNewPortalLoc(TEXT("YouLlNeedToSignInAgainToAccessYourLibrary"), TEXT("You'll need to sign in again to access your library.")),
		VornicNewPortalLoc(TEXT("LogOut"), TEXT("Log out")), [WeakThis]()
		{
			if (UVornicNewPortalLandscapeRoot* Self = WeakThis.Get())
			{
				// The state changes before the broadcast, so listeners to the logout event find
				// this root already signed out.
				Self->SetSignedIn(false);
				Self->OnAuthEvent.Broadcast(TEXT("Auth.Logout"), FString());
			}
		}, TEXT("log-out"), EVornicNewPortalConfirmTone::Danger, FString(), nullptr);
}

void UVornicNewPortalLandscapeRoot::ToggleAccountDrawer()
{
	if (!AcctDrawer)
	{
		return;
	}
	// The name and organisation are refreshed on each toggle, also on the one that closes the
	// drawer.
	AcctDrawer->SetAccount(AccountName, AccountOrg);
	// Anything other than Collapsed counts as open, so a drawer that is merely Hidden would be
	// collapsed by the first press.
	AcctDrawer->SetVisibility(AcctDrawer->GetVisibility() == ESlateVisibility::Collapsed ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
}

void UVornicNewPortalLandscapeRoot::SetAccount(const FString& Name, const FString& Org)
{
	Super::SetAccount(Name, Org);
	if (RailInitialText)
	{
		RailInitialText->SetText(FText::FromString(UVornicNewPortalLandscapeAccountDrawer::InitialOf(Name)));
	}
	if (AcctDrawer)
	{
		AcctDrawer->SetAccount(Name, Org);
	}
}

// Shows either the photo or the initial in the rail's disc. A null photo leaves the old brush in
// place but collapses the image and brings the initial back.
void UVornicNewPortalLandscapeRoot::SetUserPhoto(UTexture2D* Photo)
{
	Super::SetUserPhoto(Photo);
	if (RailAvatarImage)
	{
		if (Photo)
		{
			// The corner radius of 17 matches the rail's disc of 34, so a square photo keeps to
			// the circle.
			RailAvatarImage->SetBrush(FStyle::RoundedImage(Photo, FVector4(17.f, 17.f, 17.f, 17.f)));
		}
		SetShown(RailAvatarImage, Photo != nullptr, ESlateVisibility::HitTestInvisible);
		SetShown(RailInitialText, Photo == nullptr, ESlateVisibility::HitTestInvisible);
	}
	if (AcctDrawer)
	{
		AcctDrawer->SetUserPhoto(Photo);
	}
}

// Brings the rail, drawer and add button into line with bSignedIn, and can be called again at any
// time.
void UVornicNewPortalLandscapeRoot::RefreshSignedInUI()
{
	SetShown(RailAccountStack, bSignedIn);
	SetShown(RailPeopleBtn, bSignedIn);
	SetShown(RailBellBtn, bSignedIn);
	SetShown(RailSignedOutStack, !bSignedIn);
	// Signing out removes the rail buttons for People and notifications, so the shell returns to
	// the library and does not stay on a page the rail no longer offers.
	if (!bSignedIn)
	{
		SetShown(AcctDrawer, false);
		ShowArea(EArea::Library);
	}
	RefreshFabForContext();
}

void UVornicNewPortalLandscapeRoot::RefreshTabsUI()
{
	Super::RefreshTabsUI();
	// The pills are rebuilt from the base root's tab state, so this follows the base call.
	RefreshTabPills();
	RefreshFabForContext();
}

void UVornicNewPortalLandscapeRoot::OnLibraryContextRefreshed()
{
	RefreshFabForContext();
}

// The one place that changes CurrentArea. The page, the active rail button, the inspector and the
// add button all follow from it, so switch areas through this call and not through MainSwitcher
// directly.
void UVornicNewPortalLandscapeRoot::ShowArea(EArea Area)
{
	// Set first, because RefreshFabForContext at the end reads it.
	CurrentArea = Area;
	if (MainSwitcher)
	{
		MainSwitcher->SetActiveWidgetIndex(int32(Area));
	}
	const TPair<UVornicNewPortalIconButton*, EArea> AreaButtons[] = {{RailLibraryBtn, EArea::Library}, {RailPeopleBtn, EArea::People}, {RailBellBtn, EArea::Notifications}};
	for (const TPair<UVornicNewPortalIconButton*, EArea>& Entry : AreaButtons)
	{
		if (Entry.Key)
		{
			Entry.Key->SetActive(Entry.Value == Area);
		}
	}
	// The inspector and its rule are collapsed outside the library, which gives their width to the
	// People and notification pages.
	SetShown(InspectorSwitcher, Area == EArea::Library, ESlateVisibility::SelfHitTestInvisible);
	SetShown(InspectorRule, Area == EArea::Library, ESlateVisibility::SelfHitTestInvisible);
	// The menu's entries apply to the library, so it must not stay open across a change of area.
	CloseFabMenu();
	RefreshFabForContext();
}

// The flag and the two widgets change together. NativeTick reads the flag to turn the icon back,
// and a scrim left visible alone would swallow the next press.
void UVornicNewPortalLandscapeRoot::CloseFabMenu()
{
	bFabMenuOpen = false;
	SetShown(FabMenu, false);
	SetShown(FabScrim, false);
}

// Decides whether the add button shows and what it offers. Course mode, the notification area and
// an open chat hide it and close its menu; otherwise it offers a model in the library, or whatever
// the People page's active tab adds.
void UVornicNewPortalLandscapeRoot::RefreshFabForContext()
{
	if (!Fab)
	{
		return;
	}
	if (bCourseMode || CurrentArea == EArea::Notifications)
	{
		Fab->SetVisibility(ESlateVisibility::Collapsed);
		CloseFabMenu();
		return;
	}
	const bool bPeople = CurrentArea == EArea::People;
	// No add button over an open chat.
	if (bPeople && MobilePeople && MobilePeople->IsChatOpen())
	{
		Fab->SetVisibility(ESlateVisibility::Collapsed);
		CloseFabMenu();
		return;
	}
	Fab->SetVisibility(ESlateVisibility::Visible);
	// If the People page could not be created, the button falls back to adding a contact, which
	// matches the event HandleFabClicked sends in that case.
	const FName Glyph = !bPeople ? FName(TEXT("plus")) : MobilePeople ? MobilePeople->AddIconForActiveTab() : FName(TEXT("user-plus"));
	const FString Label = !bPeople ? VornicNewPortalLoc(TEXT("AddAModel"), TEXT("Add Model"))
		: MobilePeople ? MobilePeople->AddLabelForActiveTab() : VornicNewPortalLoc(TEXT("AddContact"), TEXT("Add Contact"));
	// The sizes 52 and 22 repeat those in BuildShell; the menu's bottom padding of 80 relies on
	// the 52.
	Fab->Configure(Glyph, EVornicNewPortalIconButtonVariant::Primary, 52.f, 22.f, Label);
}

// In People a press adds directly; elsewhere it opens or closes the menu.
void UVornicNewPortalLandscapeRoot::HandleFabClicked()
{
	if (CurrentArea == EArea::People)
	{
		if (MobilePeople)
		{
			MobilePeople->TriggerAddForActiveTab();
		}
		else
		{
			OnPeopleEvent.Broadcast(TEXT("Contacts.Add"), FString());
		}
		return;
	}
	// ShowOwnedTab is called only when the menu is about to open. If it returns false the menu
	// stays shut; closing never depends on it.
	if (!bFabMenuOpen && !ShowOwnedTab())
	{
		return;
	}
	bFabMenuOpen = !bFabMenuOpen;
	SetShown(FabMenu, bFabMenuOpen);
	SetShown(FabScrim, bFabMenuOpen);
}

// Serves both a press outside the menu and each menu entry, which calls it before its own action.
void UVornicNewPortalLandscapeRoot::HandleFabScrimClicked()
{
	CloseFabMenu();
}

// Keeps the rail clear of the screen's left safe zone. NativeTick polls it, so an inset that
// changes while the shell is up is picked up too.
void UVornicNewPortalLandscapeRoot::UpdateRailSafeInset()
{
	if (!RailBackground || !FSlateApplication::IsInitialized())
	{
		return;
	}
	FMargin SafeZone;
	FSlateApplication::Get().GetSafeZoneSize(SafeZone, FVector2D::ZeroVector);
	const float Inset = RailInsetFor(SafeZone.Left, RailBackground->GetCachedGeometry().Scale);
	// Insets are whole numbers, so the tiny tolerance amounts to a test for equality. The slot is
	// written only when the inset really changes, which avoids a new layout on every poll.
	if (Inset < 0.f || FMath::Abs(Inset - LastRailSafeInset) <= 1e-8f)
	{
		return;
	}
	LastRailSafeInset = Inset;
	if (UHorizontalBoxSlot* RailSlot = Cast<UHorizontalBoxSlot>(RailBackground->Slot))
	{
		// Slot padding lies outside the rail's border, so the gap shows the shell's background
		// colour and the rail keeps its full width.
		RailSlot->SetPadding(FMargin(Inset, 0.f, 0.f, 0.f));
	}
}

// Moves the button and the menu by the same right offset so that they stay aligned. The bottom
// values 18 and 80 must match those in BuildShell.
void UVornicNewPortalLandscapeRoot::ApplyFabPaddings()
{
	if (UOverlaySlot* FabSlot = Fab ? Cast<UOverlaySlot>(Fab->Slot) : nullptr)
	{
		FabSlot->SetPadding(FMargin(0.f, 0.f, FabRightOffset, 18.f));
	}
	if (UOverlaySlot* MenuSlot = FabMenu ? Cast<UOverlaySlot>(FabMenu->Slot) : nullptr)
	{
		MenuSlot->SetPadding(FMargin(0.f, 0.f, FabRightOffset, 80.f));
	}
}

// Polls the safe zone and eases two values towards targets worked out anew each frame. No one has
// to start the animations: changing bFabMenuOpen, CurrentArea or the inspector's page is enough.
void UVornicNewPortalLandscapeRoot::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	SafeInsetPollTimer -= InDeltaTime;
	if (SafeInsetPollTimer <= 0.f)
	{
		// A poll every quarter of a second is enough for a margin that seldom changes.
		SafeInsetPollTimer = 0.25f;
		UpdateRailSafeInset();
	}
	// Turned by 45 degrees, the plus reads as a cross while the menu is open.
	const float TargetAngle = bFabMenuOpen ? 45.f : 0.f;
	if (Fab && FMath::Abs(FabIconAngle - TargetAngle) > 0.05f)
	{
		// At 60 frames a second the rate is 14 / 60, about 0.233, so the first step from 0 towards
		// 45 is 10.5 degrees and later steps shrink. The snap equals the threshold above, so the
		// work stops once the icon has settled.
		FabIconAngle = Approach(FabIconAngle, TargetAngle, 14.f * InDeltaTime, 0.05f);
		Fab->SetIconAngle(FabIconAngle);
	}
	float TargetOffset = 18.f;
	if (CurrentArea == EArea::Library && InspectorSwitcher)
	{
		// The button keeps 18 from the right edge, plus the inspector's width in the library: 248
		// + 18 is 266 and 60 + 18 is 78. Elsewhere the inspector is collapsed and only the 18
		// remains.
		TargetOffset = InspectorSwitcher->GetActiveWidgetIndex() == 0 ? 266.f : 78.f;
	}
	if (FMath::Abs(FabRightOffset - TargetOffset) > 0.25f)
	{
		FabRightOffset = Approach(FabRightOffset, TargetOffset, 16.f * InDeltaTime, 0.25f);
		ApplyFabPaddings();
	}
}

// Builds the library page: a header with pills and toolbar, the breadcrumb, then the grid. If
// another part is missing the column comes back empty; null means the column itself failed, and
// BuildShell then adds a spacer.
UVerticalBox* UVornicNewPortalLandscapeRoot::BuildCompactLibraryColumn()
{
	UVerticalBox* Library = NewWidget<UVerticalBox>(TEXT("PortalLibrary"));
	UHorizontalBox* Header = NewWidget<UHorizontalBox>(TEXT("CompactLibraryHeader"));
	UScrollBox* PillsScroll = NewWidget<UScrollBox>(TEXT("CompactTabPillsScroll"));
	TabPillsBox = NewWidget<UHorizontalBox>(TEXT("CompactTabPills"));
	BreadcrumbBox = NewWidget<UHorizontalBox>(TEXT("CompactBreadcrumb"));
	if (!Library || !Header || !PillsScroll || !TabPillsBox || !BreadcrumbBox)
	{
		return Library;
	}
	// Toolbar and Grid are read only after this call, and each is placed only if it exists.
	CreateLibraryWidgets(true);
	AddTo(Library, Header, HAlign_Fill, VAlign_Fill, FMargin(16.f, 12.f, 16.f, 6.f));
	PillsScroll->SetOrientation(Orient_Horizontal);
	// Pills that do not fit scroll under the wheel or a drag; a bar would add to the header's height.
	PillsScroll->SetScrollBarVisibility(ESlateVisibility::Collapsed);
	PillsScroll->AddChild(TabPillsBox);
	FVornicTourAnchors::Register(VornicTourAnchor::Tabs, TabPillsBox);
	// The pills take the header's remaining width, so a long row of them scrolls and does not push
	// the toolbar out.
	AddTo(Header, PillsScroll, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f), 1.f);
	if (Toolbar)
	{
		AddTo(Header, Toolbar, HAlign_Fill, VAlign_Center);
	}
	// Takes up no height until RefreshBreadcrumbUI receives at least one name.
	BreadcrumbBox->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(Library, BreadcrumbBox, HAlign_Left, VAlign_Fill, FMargin(16.f, 0.f, 16.f, 8.f));
	if (Grid)
	{
		AddTo(Library, Grid, HAlign_Fill, VAlign_Fill, FMargin(16.f, 2.f, 16.f, 0.f), 1.f);
	}
	RefreshTabPills();
	return Library;
}

// Makes a text button for the pills and the breadcrumb. A Radius of 0 sets no corner override, an
// unset LabelColor no colour override, and an empty OnClick leaves the button without a handler.
UVornicNewPortalTextButton* UVornicNewPortalLandscapeRoot::MakeLabelButton(const FString& Label, bool bPrimary, float Radius, const FMargin& Padding,
	TOptional<FLinearColor> LabelColor, TFunction<void()> OnClick)
{
	UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
	if (!Button)
	{
		return nullptr;
	}
	Button->Configure(Label, bPrimary ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 17.f, 12, Padding,
		0.f, HAlign_Center, NAME_None);
	if (Radius > 0.f)
	{
		Button->CornerRadiusOverride = Radius;
	}
	if (LabelColor.IsSet())
	{
		Button->LabelColorOverride = LabelColor.GetValue();
	}
	if (OnClick)
	{
		Button->OnClicked.AddWeakLambda(this, MoveTemp(OnClick));
	}
	return Button;
}

// Rebuilds all pills from the current tab state. PillActions and SelectedPill use the order in
// which pills are added, so all three are reset together.
void UVornicNewPortalLandscapeRoot::RefreshTabPills()
{
	if (!TabPillsBox)
	{
		return;
	}
	TabPillsBox->ClearChildren();
	PillActions.Reset();
	SelectedPill = -1;
	TWeakObjectPtr<UVornicNewPortalLandscapeRoot> WeakThis(this);
	auto AddPill = [this](const FString& Label, bool bSelected, TFunction<void()> Action)
	{
		if (bSelected)
		{
			// Taken before the action is added, so the count is the index this pill is about to
			// get: with two pills present, the third is 2.
			SelectedPill = PillActions.Num();
		}
		// An empty action is stored as well; leaving it out would shift the index of every later
		// pill.
		PillActions.Add(Action);
		UVornicNewPortalTextButton* Pill = MakeLabelButton(Label, bSelected, 9.f, FMargin(11.f, 8.f, 11.f, 8.f), NullOpt, Action);
		AddTo(TabPillsBox, Pill, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
	};
	if (bCourseMode)
	{
		// Course mode has a single selected pill that does nothing when pressed. ActiveOrgTabIndex
		// is left alone, so the remembered pill is still there afterwards.
		AddPill(VornicNewPortalLoc(TEXT("MyCourses"), TEXT("My Courses")), true, nullptr);
		return;
	}
	// The remembered pill stays while the base root names an organisation tab (or when its own tab
	// has no id); otherwise the base root's key picks it.
	const bool bInRange = OrgTabs.IsValidIndex(ActiveOrgTabIndex);
	// If index 2 is remembered and only two organisation tabs remain, it is out of range and falls
	// back to -1. The lookup below may then find the tab again by its id.
	if (!bInRange || (ActiveOrgTabId.IsEmpty() && !OrgTabs[ActiveOrgTabIndex].OrganizationGuid.IsEmpty()))
	{
		ActiveOrgTabIndex = -1;
	}
	if (ActiveOrgTabIndex == -1 && !ActiveOrgTabId.IsEmpty())
	{
		// Ids are compared without regard to case. No match gives -1, the same value that stands
		// for no organisation pill, so a built-in pill can be selected.
		ActiveOrgTabIndex = OrgTabs.IndexOfByPredicate([this](const FVornicNewPortalOrgTab& Tab) { return Tab.OrganizationGuid.Equals(ActiveOrgTabId, ESearchCase::IgnoreCase); });
	}
	TArray<EVornicNewPortalTab> BuiltIn = {EVornicNewPortalTab::MyModels, EVornicNewPortalTab::SharedWithMe};
	if (FStyle::VornicModelsEnabled())
	{
		BuiltIn.Add(EVornicNewPortalTab::VornicModels);
	}
	for (EVornicNewPortalTab Tab : BuiltIn)
	{
		// ActiveTab alone does not select a built-in pill: while an organisation pill is active
		// none of them is marked, which keeps the selection to one.
		AddPill(TabTitle(Tab), ActiveOrgTabIndex == -1 && Tab == ActiveTab, [WeakThis, Tab]()
		{
			if (UVornicNewPortalLandscapeRoot* Self = WeakThis.Get())
			{
				// Cleared before HandleTabChanged, because a rebuild during that call would
				// otherwise still mark the organisation pill.
				Self->ActiveOrgTabIndex = -1;
				Self->HandleTabChanged(Tab);
				Self->RefreshTabPills();
			}
		});
	}
	for (int32 Index = 0; Index < OrgTabs.Num(); ++Index)
	{
		// The handler keeps copies of both values: the index remembers the pill even when its tab
		// has no id, and the id is what the base root's handler takes.
		const FString Id = OrgTabs[Index].OrganizationGuid;
		AddPill(OrgTabs[Index].OrganizationName, Index == ActiveOrgTabIndex, [WeakThis, Index, Id]()
		{
			if (UVornicNewPortalLandscapeRoot* Self = WeakThis.Get())
			{
				Self->ActiveOrgTabIndex = Index;
				Self->HandleOrgTabChanged(Id);
				Self->RefreshTabPills();
			}
		});
	}
}

TArray<FString> UVornicNewPortalLandscapeRoot::GetTabPillTexts() const
{
	TArray<FString> Texts;
	if (!TabPillsBox)
	{
		return Texts;
	}
	for (int32 Index = 0; Index < TabPillsBox->GetChildrenCount(); ++Index)
	{
		const UVornicNewPortalTextButton* Pill = Cast<UVornicNewPortalTextButton>(TabPillsBox->GetChildAt(Index));
		// A child that is not a text button yields an empty string, so positions in the result
		// still match the pill indexes.
		Texts.Add(Pill ? Pill->LabelText : FString());
	}
	return Texts;
}

int32 UVornicNewPortalLandscapeRoot::GetSelectedTabPill() const
{
	return SelectedPill;
}

// Runs a pill's action by index, as a press would. An index out of range or a pill without an
// action, such as the course pill, is ignored.
void UVornicNewPortalLandscapeRoot::ClickTabPill(int32 Index)
{
	if (PillActions.IsValidIndex(Index) && PillActions[Index])
	{
		// The action rebuilds the pills; it runs from a copy.
		const TFunction<void()> Action = PillActions[Index];
		Action();
	}
}

// Rebuilds the trail from the folder names, outermost first. Index 0 means the library root and
// Index + 1 means Names[Index]: for names A and B, the root goes to 0, A goes to 1, and B is plain
// text.
void UVornicNewPortalLandscapeRoot::RefreshBreadcrumbUI(const TArray<FString>& Names)
{
	Super::RefreshBreadcrumbUI(Names);
	if (!BreadcrumbBox)
	{
		return;
	}
	BreadcrumbBox->ClearChildren();
	// The row itself ignores hits, but the buttons inside it still take them.
	BreadcrumbBox->SetVisibility(Names.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::SelfHitTestInvisible);
	if (Names.IsEmpty())
	{
		return;
	}
	TWeakObjectPtr<UVornicNewPortalLandscapeRoot> WeakThis(this);
	// Returns a handler with its own copy of the index, so each button keeps its target while the
	// loop below moves on.
	auto GoTo = [WeakThis](int32 Index)
	{
		return [WeakThis, Index]()
		{
			if (UVornicNewPortalLandscapeRoot* Self = WeakThis.Get())
			{
				Self->HandleBreadcrumbClicked(Index);
			}
		};
	};
	UVornicNewPortalIconButton* Back = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass());
	if (Back)
	{
		Back->Configure(TEXT("chevron-left"), EVornicNewPortalIconButtonVariant::Ghost, 26.f, 16.f, VornicNewPortalLoc(TEXT("Back"), TEXT("Back")));
		Back->SetGlyphTint(FStyle::Accent(), true);
		// Goes up one level: with two names the target is 1, the first name; with one name it is
		// 0, the root.
		Back->OnClicked.AddWeakLambda(this, GoTo(Names.Num() - 1));
		AddTo(BreadcrumbBox, Back, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
	}
	AddTo(BreadcrumbBox, MakeLabelButton(LibraryRootTitle(), false, 0.f, FMargin(4.f), FStyle::Text6(), GoTo(0)), HAlign_Fill,
		VAlign_Center);
	for (int32 Index = 0; Index < Names.Num(); ++Index)
	{
		AddTo(BreadcrumbBox, NewIcon(TEXT("chevron-right"), 12.f, FStyle::Text8()), HAlign_Fill, VAlign_Center, FMargin(3.f, 0.f, 3.f, 0.f));
		// The last name is the current place, so it is drawn as bold text with nothing to press.
		if (Index == Names.Num() - 1)
		{
			AddTo(BreadcrumbBox, NewText(Names[Index], 12.f, FStyle::Text(), TEXT("Bold")), HAlign_Fill, VAlign_Center, FMargin(4.f, 0.f, 4.f, 0.f));
		}
		else
		{
			AddTo(BreadcrumbBox, MakeLabelButton(Names[Index], false, 0.f, FMargin(4.f), FStyle::Text6(), GoTo(Index + 1)),
				HAlign_Fill, VAlign_Center);
		}
	}
}

// The rail's logo changes only if BrandingLoadingIcon is set after the base call. If the rail does
// not exist yet, BuildShell picks the icon up from the same member.
void UVornicNewPortalLandscapeRoot::SetLoadingIcon(UTexture2D* Texture)
{
	Super::SetLoadingIcon(Texture);
	if (RailLogoImage && BrandingLoadingIcon)
	{
		RailLogoImage->SetBrushFromTexture(BrandingLoadingIcon);
		RailLogoImage->SetDesiredSizeOverride(FVector2D(30.f, 30.f));
		RailLogoImage->SetColorAndOpacity(FLinearColor::White);
		// Undoes the Hidden state that BuildShell gives the image when there was no logo to draw.
		RailLogoImage->SetVisibility(ESlateVisibility::Visible);
	}
}

namespace VornicNewPortalLandscapeRootImpl
{
	// Shows an area of the compact portal on screen: People (optionally a segment: Contacts, Groups,
	// Messages) or Notifications.
	void ShowCompactAreaCommand(const TArray<FString>& Args, UWorld* World)
	{
		(void)World;
		// The cast also fails when the active portal root is of another kind, so the command then
		// only logs a warning.
		UVornicNewPortalLandscapeRoot* Root = Cast<UVornicNewPortalLandscapeRoot>(UVornicNewPortalDesktopRoot::GetActivePortalRoot());
		if (!Root)
		{
			UE_LOG(LogTemp, Warning, TEXT("No compact portal is shown"));
			return;
		}
		// Case does not matter. Anything but Notifications, including no argument at all, leads to
		// People.
		const FString Area = Args.Num() > 0 ? Args[0] : FString();
		if (Area.Equals(TEXT("Notifications"), ESearchCase::IgnoreCase))
		{
			Root->ShowArea(UVornicNewPortalLandscapeRoot::EArea::Notifications);
			return;
		}
		Root->ShowArea(UVornicNewPortalLandscapeRoot::EArea::People);
		if (Root->MobilePeople)
		{
			// Groups selects 1 and Messages selects 2; a missing or unknown word falls back to 0,
			// so "People messages" opens segment 2.
			const FString Segment = Args.Num() > 1 ? Args[1] : FString();
			Root->MobilePeople->SelectSegment(Segment.Equals(TEXT("Groups"), ESearchCase::IgnoreCase) ? 1
					: Segment.Equals(TEXT("Messages"), ESearchCase::IgnoreCase)						  ? 2
																									  : 0);
		}
	}

	// Registers the command when this static object is constructed and removes it when the object
	// is destroyed, so no other code has to call anything here.
	FAutoConsoleCommandWithWorldAndArgs GCompactAreaCommand(TEXT("Vornic.NewPortalUI.CompactArea"),
		TEXT("Show an area of the shown compact portal: People [Contacts|Groups|Messages] or Notifications."),
		FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&ShowCompactAreaCommand));
}
