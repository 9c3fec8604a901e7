/*
 * Builds the portal's root overlay, a stack in which later children draw above earlier ones: the
 * shell first, then popovers and modals, the toast, the tour layer and the popup layers. User
 * actions in child widgets arrive through delegates bound here and leave as the root's own
 * broadcasts, so the code outside the portal listens to the root alone. State is kept in root
 * fields and pushed into the widgets at the end of BuildOverlays, which lets setters be called
 * before the layout exists. ShellChildCount marks where the shell ends and the overlays begin, and
 * the checks for open layers depend on it. With bPreviewData set, some handlers also act out an
 * answer locally.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "Engine/World.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAccountPopover.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAddContactModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopChangePasswordModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDetailModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopGroupModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopJoinCollabModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchModePicker.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopOrgSelectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopProfileModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopShareModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopToolbar.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopTopBar.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUrlLauncherModal.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "TimerManager.h"

using FStyle = FVornicNewPortalStyle;

namespace VornicNewPortalDesktopRootImpl
{
	// The root that ran its layout last.
	TWeakObjectPtr<UVornicNewPortalDesktopRoot> GActivePortalRoot;

	// The two widths are used twice, for the size boxes in BuildShell and for the lobby's dock
	// offset in ApplyInspectorSwitch. Sharing the constants keeps the docked lobby in line with
	// the inspector.
	constexpr float PortalToastSeconds = 2.2f;
	constexpr float PortalInspectorWidth = 344.f;
	constexpr float PortalRailWidth = 72.f;

	// Collapsed and Hidden, as well as a null widget, count as not shown. Only the widget's own
	// setting is read, so a layer inside a hidden parent would still count as shown.
	bool IsRootLayerShown(const UWidget* Widget)
	{
		if (!Widget)
		{
			return false;
		}
		const ESlateVisibility Visibility = Widget->GetVisibility();
		return Visibility == ESlateVisibility::Visible || Visibility == ESlateVisibility::HitTestInvisible
			|| Visibility == ESlateVisibility::SelfHitTestInvisible;
	}

	// Takes the generic slot that AddChild returns. Cast gives null for a null slot or one of
	// another type, so a failed AddChild needs no check at the call sites.
	void FillRootSlot(UPanelSlot* Slot)
	{
		if (UOverlaySlot* OverlaySlot = Cast<UOverlaySlot>(Slot))
		{
			OverlaySlot->SetHorizontalAlignment(HAlign_Fill);
			OverlaySlot->SetVerticalAlignment(VAlign_Fill);
		}
	}
}

using namespace VornicNewPortalDesktopRootImpl;

// The pointer is weak, so the result is null before the first layout and after the root has been
// destroyed. Callers have to check it. If several roots were built, the one whose BuildLayout ran
// last is returned.
UVornicNewPortalDesktopRoot* UVornicNewPortalDesktopRoot::GetActivePortalRoot()
{
	return GActivePortalRoot.Get();
}

// Creates a layer and puts it on top of the overlay at once, stretched to fill. The order of the
// calls is therefore the drawing order. A layer that needs a value before it joins the overlay is
// created by hand in BuildOverlays instead.
template <typename T>
T* UVornicNewPortalDesktopRoot::CreateLayer(UOverlay* RootOverlay)
{
	T* Layer = CreateWidget<T>(this, T::StaticClass());
	if (Layer && RootOverlay)
	{
		FillRootSlot(RootOverlay->AddChild(Layer));
	}
	return Layer;
}

// Order matters throughout: the shell goes in first so that its child count can be taken, the
// overlays follow, and the tour and popup layers come last so that they draw above all modals.
void UVornicNewPortalDesktopRoot::BuildLayout()
{
	GActivePortalRoot = this;
	UOverlay* RootOverlay = NewWidget<UOverlay>(TEXT("PortalRoot"));
	if (!RootOverlay)
	{
		return;
	}
	WidgetTree->RootWidget = RootOverlay;
	BuildShell(RootOverlay);
	// Taken between the two build steps. With the shell built here the root has one child, the
	// background border, so the count is 1 and overlay indices start at 1. Adding a shell child to
	// the root after this point would make it count as an overlay.
	ShellChildCount = RootOverlay->GetChildrenCount();
	BuildOverlays(RootOverlay);

	TourLayer = NewWidget<UOverlay>(TEXT("PortalTourLayer"));
	if (TourLayer)
	{
		// The layer covers the whole screen but takes no hits itself; only widgets placed in it
		// can. With plain Visible it could catch presses meant for the portal below.
		TourLayer->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
		FillRootSlot(RootOverlay->AddChild(TourLayer));
	}
	ExternalPopupLayer = NewWidget<UOverlay>(TEXT("PortalPopupLayer"));
	if (ExternalPopupLayer)
	{
		// Collapsed while empty. HostExternalPopup shows the layer and RemoveExternalPopup
		// collapses it again when the last popup has gone.
		ExternalPopupLayer->SetVisibility(ESlateVisibility::Collapsed);
		FillRootSlot(RootOverlay->AddChild(ExternalPopupLayer));
	}
	// Read after BuildShell, which sets this flag. A shell that leaves it false gets no
	// PopupCanvas, and ShowAnchoredPopup then returns at its first check.
	if (FStyle::IsCompactShell())
	{
		PopupCanvas = NewWidget<UCanvasPanel>(TEXT("PortalPopupCanvas"));
		if (PopupCanvas)
		{
			PopupCanvas->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
			FillRootSlot(RootOverlay->AddChild(PopupCanvas));
		}
	}
}

void UVornicNewPortalDesktopRoot::BuildShell(UOverlay* RootOverlay)
{
	// These flags belong to the shared style rather than to this object, so they are set before
	// any widget is created that might read them.
	FStyle::SetCompactShell(false);
	FStyle::SetVRShell(false);
	UBorder* Background = NewWidget<UBorder>(TEXT("PortalShell"));
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("PortalShellColumn"));
	if (!Background || !Column)
	{
		return;
	}
	Background->SetBrush(FStyle::Plain(FStyle::Bg()));
	Background->SetPadding(FMargin(0.f));
	FillRootSlot(RootOverlay->AddChild(Background));
	Background->AddChild(Column);

	TopBar = CreateWidget<UVornicNewPortalDesktopTopBar>(this, UVornicNewPortalDesktopTopBar::StaticClass());
	if (TopBar)
	{
		// Only the tab and close events are bound here. The top bar's account, settings, people,
		// notification and sign-in buttons are bound in BuildOverlays, next to the layers they
		// open.
		TopBar->OnTabChanged.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleTabChanged);
		TopBar->OnOrgTabChanged.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleOrgTabChanged);
		TopBar->OnCloseClicked.AddWeakLambda(this, [this]() { OnWindowCloseRequested.Broadcast(); });
		TopBar->SetOrganizationTabs(OrgTabs);
		AddTo(Column, TopBar, HAlign_Fill, VAlign_Top);
	}

	UHorizontalBox* Body = NewWidget<UHorizontalBox>(TEXT("PortalBody"));
	UVerticalBox* Library = BuildLibraryColumn(28.f);
	// Both were created above, so a failure leaves the background and top bar standing without a
	// body. BuildOverlays still runs afterwards, which is why it checks Toolbar, Inspector and the
	// rest before using them.
	if (!Body || !Library)
	{
		return;
	}
	AddTo(Column, Body, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	// The library has weight 1 and takes the width left by the rule and the inspector switcher.
	// The switcher's own width comes from its size boxes, 344 with the inspector open and 72 with
	// the rail.
	AddTo(Body, Library, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	AddTo(Body, NewVerticalRule(0.06f), HAlign_Left, VAlign_Fill);
	if (UWidgetSwitcher* Switcher = BuildInspectorSwitcher(PortalInspectorWidth, PortalRailWidth))
	{
		AddTo(Body, Switcher, HAlign_Left, VAlign_Fill);
	}
}

// Creates the column and fills it with the toolbar at its natural height and the grid on the
// remaining height. Toolbar and Grid stay as fields of the root; a missing one is left out without
// failing the column.
UVerticalBox* UVornicNewPortalDesktopRoot::BuildLibraryColumn(float SidePadding)
{
	UVerticalBox* Library = NewWidget<UVerticalBox>(TEXT("PortalLibrary"));
	if (!Library)
	{
		return nullptr;
	}
	CreateLibraryWidgets(false);
	if (Toolbar)
	{
		AddTo(Library, Toolbar, HAlign_Fill, VAlign_Top, FMargin(SidePadding, 22.f, SidePadding, 16.f));
	}
	if (Grid)
	{
		AddTo(Library, Grid, HAlign_Fill, VAlign_Fill, FMargin(SidePadding, 4.f, SidePadding, 0.f), 1.f);
	}
	return Library;
}

// Only creates and wires the toolbar and the grid; the caller decides where they are placed. The
// toolbar comes first because the grid part below also sets the toolbar's view mode.
void UVornicNewPortalDesktopRoot::CreateLibraryWidgets(bool bCompact)
{
	Toolbar = CreateWidget<UVornicNewPortalDesktopToolbar>(this, UVornicNewPortalDesktopToolbar::StaticClass());
	if (Toolbar)
	{
		Toolbar->bCompactLayout = bCompact;
		Toolbar->OnSearchChanged.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleSearchChanged);
		Toolbar->OnBreadcrumbClicked.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleBreadcrumbClicked);
		Toolbar->OnViewModeChanged.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleViewModeChosen);
		Toolbar->OnAddModelClicked.AddUObject(this, &UVornicNewPortalDesktopRoot::RequestAddModel);
		Toolbar->OnLaunchLinkClicked.AddWeakLambda(this, [this]()
		{
			if (UrlLauncher)
			{
				UrlLauncher->Open();
			}
			// Raised whether or not the dialog exists, so a listener hears of the request in both
			// cases.
			OnUrlLauncherOpened.Broadcast();
		});
		Toolbar->OnConnectClicked.AddWeakLambda(this, [this]()
		{
			// The offline sample walks through the dialog with a sample computer.
			if (bPreviewData && ConnectModal)
			{
				ConnectModal->Open(TEXT("192.168.0."), FString(), TEXT("192.168.0.151:8080"));
			}
			OnConnectComputerRequested.Broadcast();
		});
		Toolbar->OnSortOrderChanged.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleSortOrderChosen);
		Toolbar->OnGroupingChanged.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleGroupingChosen);
		Toolbar->OnNewCatalogClicked.AddUObject(this, &UVornicNewPortalDesktopRoot::RequestNewCatalog);
	}

	Grid = CreateWidget<UVornicNewPortalDesktopModelGrid>(this, UVornicNewPortalDesktopModelGrid::StaticClass());
	if (Grid)
	{
		// Compact cards, the compact list header, and a click that only selects.
		Grid->bCompact = bCompact;
		FVornicTourAnchors::Register(VornicTourAnchor::Library, Grid);
		if (Toolbar)
		{
			Toolbar->SetViewMode(ViewMode);
		}
		// A fresh grid starts with its own default mode. Cards are rebuilt only if the mode
		// differs and there are cards already; an empty grid picks up the mode when it is filled.
		if (Grid->ViewMode != ViewMode)
		{
			Grid->ViewMode = ViewMode;
			if (Grid->HasCards())
			{
				Grid->RebuildCards();
			}
		}
		Grid->OnItemSelected.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleSelectionChanged);
		Grid->OnSelectionCleared.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleSelectionCleared);
		Grid->OnItemAction.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleItemAction);
		Grid->OnAddClicked.AddUObject(this, &UVornicNewPortalDesktopRoot::RequestAddModel);
		// The compact list header's name column sorts as the desktop's does.
		Grid->OnSortColumnClicked.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleListColumnClicked);
	}
}

// Puts the full inspector and the narrow rail into one switcher, each in a box of fixed width, so
// that collapsing also changes the width taken from the body. Returns null if the switcher or a
// box could not be created; a missing inspector or rail only leaves its box empty.
UWidgetSwitcher* UVornicNewPortalDesktopRoot::BuildInspectorSwitcher(float InspectorWidth, float RailWidth, bool bCompact)
{
	InspectorSwitcher = NewWidget<UWidgetSwitcher>(TEXT("PortalInspectorSwitcher"));
	USizeBox* InspectorBox = NewWidget<USizeBox>(TEXT("PortalInspectorBox"));
	USizeBox* RailBox = NewWidget<USizeBox>(TEXT("PortalInspectorRailBox"));
	if (!InspectorSwitcher || !InspectorBox || !RailBox)
	{
		return nullptr;
	}
	InspectorBox->SetWidthOverride(InspectorWidth);
	RailBox->SetWidthOverride(RailWidth);
	Inspector = CreateWidget<UVornicNewPortalDesktopInspector>(this, UVornicNewPortalDesktopInspector::StaticClass());
	if (Inspector)
	{
		Inspector->bCompact = bCompact;
		Inspector->OnCollapseRequested.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleInspectorCollapsePressed);
		Inspector->OnItemAction.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleItemAction);
		Inspector->OnUnshareRequested.AddWeakLambda(this, [this](const FString& A, const FString& B, const FString& C, bool bFlag)
		{
			OnUnshareRequested.Broadcast(A, B, C, bFlag);
		});
		Inspector->OnVersionSelected.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleVersionSelected);
		InspectorBox->AddChild(Inspector);
	}
	InspectorRail = CreateWidget<UVornicNewPortalDesktopInspectorRail>(this, UVornicNewPortalDesktopInspectorRail::StaticClass());
	if (InspectorRail)
	{
		InspectorRail->bCompact = bCompact;
		InspectorRail->OnExpandRequested.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleRailExpandPressed);
		InspectorRail->OnItemAction.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleItemAction);
		RailBox->AddChild(InspectorRail);
	}
	// The order fixes the indices: 0 is the inspector and 1 the rail. ApplyInspectorSwitch relies
	// on these numbers, so swapping the two lines would swap open and collapsed.
	InspectorSwitcher->AddChild(InspectorBox);
	InspectorSwitcher->AddChild(RailBox);
	InspectorSwitcher->SetActiveWidgetIndex(0);
	return InspectorSwitcher;
}

// Works in three stages: create the layers in drawing order, bind their delegates, then push the
// stored state into all widgets. The bindings come after creation because they attach to the layer
// objects, and the state comes last because the setters reach only widgets that exist. RootOverlay
// must not be null.
void UVornicNewPortalDesktopRoot::BuildOverlays(UOverlay* RootOverlay)
{
	AccountPopover = CreateLayer<UVornicNewPortalDesktopAccountPopover>(RootOverlay);
	// Created by hand because bCompactOverlays has to be set before the widget joins the overlay,
	// whereas CreateLayer adds it at once. The same holds for the launcher, connect, lobby,
	// updates and sign-in layers below.
	SettingsOverlay = CreateWidget<UVornicNewPortalDesktopSettings>(this, UVornicNewPortalDesktopSettings::StaticClass());
	if (SettingsOverlay)
	{
		SettingsOverlay->bCompactOverlays = UseCompactOverlays();
		FillRootSlot(RootOverlay->AddChild(SettingsOverlay));
	}
	ProfileModal = CreateLayer<UVornicNewPortalDesktopProfileModal>(RootOverlay);
	PeopleDrawer = CreateLayer<UVornicNewPortalDesktopPeopleDrawer>(RootOverlay);
	NotifPopover = CreateLayer<UVornicNewPortalDesktopNotifPopover>(RootOverlay);
	NotifModal = CreateLayer<UVornicNewPortalDesktopNotifModal>(RootOverlay);
	DetailModal = CreateLayer<UVornicNewPortalDesktopDetailModal>(RootOverlay);
	UrlLauncher = CreateWidget<UVornicNewPortalDesktopUrlLauncherModal>(this, UVornicNewPortalDesktopUrlLauncherModal::StaticClass());
	if (UrlLauncher)
	{
		UrlLauncher->SetQrScanAvailable(bQrScanAvailable);
		FillRootSlot(RootOverlay->AddChild(UrlLauncher));
	}
	ConnectModal = CreateWidget<UVornicNewPortalDesktopConnectModal>(this, UVornicNewPortalDesktopConnectModal::StaticClass());
	if (ConnectModal)
	{
		ConnectModal->SetQrScanAvailable(bQrScanAvailable);
		FillRootSlot(RootOverlay->AddChild(ConnectModal));
	}
	LaunchModePicker = CreateLayer<UVornicNewPortalDesktopLaunchModePicker>(RootOverlay);
	AddContactModal = CreateLayer<UVornicNewPortalDesktopAddContactModal>(RootOverlay);
	GroupModal = CreateLayer<UVornicNewPortalDesktopGroupModal>(RootOverlay);
	ChangePasswordModal = CreateLayer<UVornicNewPortalDesktopChangePasswordModal>(RootOverlay);
	EditModal = CreateLayer<UVornicNewPortalDesktopEditModelModal>(RootOverlay);
	CollabLobby = CreateWidget<UVornicNewPortalDesktopCollabLobby>(this, UVornicNewPortalDesktopCollabLobby::StaticClass());
	if (CollabLobby)
	{
		CollabLobby->bCompactOverlays = UseCompactOverlays();
		FillRootSlot(RootOverlay->AddChild(CollabLobby));
		// IsCoveredByOverlay is a plain function object that, unlike AddWeakLambda, does not check
		// whether its owner still lives. The weak pointer lets it return false once the root is
		// gone.
		TWeakObjectPtr<UVornicNewPortalDesktopRoot> WeakThis(this);
		CollabLobby->IsCoveredByOverlay = [WeakThis]()
		{
			UVornicNewPortalDesktopRoot* Self = WeakThis.Get();
			UOverlay* Root = Self ? Cast<UOverlay>(Self->WidgetTree->RootWidget) : nullptr;
			const int32 LobbyIndex = Root ? Root->GetChildIndex(Self->CollabLobby) : INDEX_NONE;
			if (LobbyIndex == INDEX_NONE)
			{
				return false;
			}
			// Looks only at the layers between the shell and the lobby. If all layers were
			// created, the shell has index 0 and the lobby 15, so 1 to 14 are tested; layers added
			// after the lobby, such as the share dialog, are not counted. Moving a CreateLayer
			// call across the lobby therefore changes this answer.
			for (int32 Index = Self->ShellChildCount; Index < LobbyIndex; ++Index)
			{
				if (IsRootLayerShown(Root->GetChildAt(Index)))
				{
					return true;
				}
			}
			return false;
		};
	}
	ShareModal = CreateLayer<UVornicNewPortalDesktopShareModal>(RootOverlay);
	UpdatesModal = CreateWidget<UVornicNewPortalDesktopUpdatesModal>(this, UVornicNewPortalDesktopUpdatesModal::StaticClass());
	if (UpdatesModal)
	{
		UpdatesModal->SetFeed(UpdatesFeed);
		UpdatesModal->SetChangelog(UpdatesChangelog);
		FillRootSlot(RootOverlay->AddChild(UpdatesModal));
	}
	LaunchLangModal = CreateLayer<UVornicNewPortalDesktopLaunchLangModal>(RootOverlay);
	// Added after the drawers and dialogs above, so a question asked from one of them is drawn
	// over it. The join, sign-in, organization and loading layers follow and draw over the
	// confirmation.
	ConfirmModal = CreateLayer<UVornicNewPortalDesktopConfirmModal>(RootOverlay);
	if (PeopleDrawer)
	{
		TWeakObjectPtr<UVornicNewPortalDesktopRoot> WeakThis(this);
		// Lets the drawer ask through the root's shared confirmation dialog. No icon, no cancel
		// label and no cancel action are passed, and the tone is fixed to Danger.
		PeopleDrawer->RequestConfirmation = [WeakThis](const FString& Title, const FString& Message, const FString& ConfirmLabel, TFunction<void()> Action)
		{
			if (UVornicNewPortalDesktopRoot* Self = WeakThis.Get())
			{
				Self->ShowConfirmation(Title, Message, ConfirmLabel, MoveTemp(Action), NAME_None, EVornicNewPortalConfirmTone::Danger, FString(), nullptr);
			}
		};
	}
	JoinCollabModal = CreateLayer<UVornicNewPortalDesktopJoinCollabModal>(RootOverlay);
	AuthModal = CreateWidget<UVornicNewPortalDesktopAuthModal>(this, UVornicNewPortalDesktopAuthModal::StaticClass());
	if (AuthModal)
	{
		AuthModal->bUsePairingLogin = UsePairingLogin();
		// In the preview no service answers the form, so the dialog is told to close on submit.
		AuthModal->bCloseOnSubmit = bPreviewData;
		FillRootSlot(RootOverlay->AddChild(AuthModal));
	}
	OrgSelectModal = CreateLayer<UVornicNewPortalDesktopOrgSelectModal>(RootOverlay);
	LoadingOverlay = CreateLayer<UVornicNewPortalDesktopLoadingOverlay>(RootOverlay);

	// The toast: the top layer of this group, centred at the bottom, drawn but never hit.
	ToastHost = NewPaddedRoundedBorder(FStyle::Surface2(), 11.f, FStyle::Border(0.12f), 1.f, FMargin(16.f, 11.f, 16.f, 11.f), TEXT("PortalToast"));
	UHorizontalBox* ToastRow = NewWidget<UHorizontalBox>(nullptr);
	ToastText = NewText(FString(), 12.f, FStyle::Text1(), TEXT("Bold"), TEXT("PortalToastText"));
	if (ToastHost && ToastRow && ToastText)
	{
		ToastHost->AddChild(ToastRow);
		AddTo(ToastRow, NewIcon(TEXT("check"), 15.f, FStyle::Green()), HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
		AddTo(ToastRow, ToastText, HAlign_Left, VAlign_Center);
		// The toast is not stretched like the other layers. It keeps its desired size and sits
		// centred, 44 units above the lower edge.
		if (UOverlaySlot* Slot = RootOverlay->AddChildToOverlay(ToastHost))
		{
			Slot->SetHorizontalAlignment(HAlign_Center);
			Slot->SetVerticalAlignment(VAlign_Bottom);
			Slot->SetPadding(FMargin(0.f, 0.f, 0.f, 44.f));
		}
		ToastHost->SetVisibility(ESlateVisibility::Collapsed);
	}

	// Wiring.
	if (TopBar)
	{
		TopBar->OnAccountClicked.AddWeakLambda(this, [this]()
		{
			if (AccountPopover)
			{
				AccountPopover->Toggle();
			}
		});
		TopBar->OnSettingsClicked.AddWeakLambda(this, [this]() { OpenSettingsGeneral(); });
		TopBar->OnHelpClicked.AddWeakLambda(this, [this]() { OnSettingChanged.Broadcast(TEXT("Help.Open"), FString()); });
		TopBar->OnPeopleClicked.AddWeakLambda(this, [this]()
		{
			if (PeopleDrawer)
			{
				PeopleDrawer->SetVisibility(ESlateVisibility::Visible);
			}
		});
		TopBar->OnNotificationsClicked.AddWeakLambda(this, [this]()
		{
			if (NotifPopover)
			{
				// A toggle: only Collapsed opens the popover, and any other state closes it.
				NotifPopover->SetVisibility(NotifPopover->GetVisibility() == ESlateVisibility::Collapsed ? ESlateVisibility::Visible
																											: ESlateVisibility::Collapsed);
			}
		});
		TopBar->OnSignInClicked.AddWeakLambda(this, [this]()
		{
			if (AuthModal)
			{
				AuthModal->Open();
			}
		});
	}
	if (SettingsOverlay)
	{
		SettingsOverlay->OnSettingChanged.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleSettingChanged);
		SettingsOverlay->OnClosed.AddWeakLambda(this, [this]() { OnSettingsClosed.Broadcast(); });
		SettingsOverlay->OnGeneralSettingsApplied.AddWeakLambda(this, [this](const FVornicNewPortalGeneralSettings& Settings)
		{
			// Stored before the broadcast, so a listener that reads the root sees the new values,
			// and the push at the end of BuildOverlays repeats them for a new layout.
			GeneralSettings = Settings;
			OnGeneralSettingsApplied.Broadcast(GeneralSettings);
		});
		SettingsOverlay->OnEnterpriseKeysApplied.AddWeakLambda(this, [this](const TArray<FVornicNewPortalKeyValue>& Keys) { OnEnterpriseKeysApplied.Broadcast(Keys); });
		SettingsOverlay->OnDeviceAttributesApplied.AddWeakLambda(this, [this](const TArray<FVornicNewPortalKeyValue>& List)
		{
			OnDeviceAttributesApplied.Broadcast(List);
		});
	}
	if (AccountPopover)
	{
		AccountPopover->OnLogOutClicked.AddWeakLambda(this, [this]()
		{
			// The popover is closed before the question is shown, so that it does not stay open
			// behind the dialog. The two profile entries below do the same.
			AccountPopover->Close();
			ConfirmLogOut();
		});
		AccountPopover->OnEditProfileClicked.AddWeakLambda(this, [this]()
		{
			AccountPopover->Close();
			if (ProfileModal)
			{
				ProfileModal->Open(0);
			}
		});
		AccountPopover->OnAvatarClicked.AddWeakLambda(this, [this]()
		{
			AccountPopover->Close();
			if (ProfileModal)
			{
				ProfileModal->Open(1);
			}
		});
	}
	if (ProfileModal)
	{
		// Profile events share the settings channel: name and payload go out as they came, and a
		// save becomes "Profile.Save" with an empty payload. The listener tells them apart by
		// name.
		ProfileModal->OnProfileEvent.AddWeakLambda(this, [this](const FString& Name, const FString& Payload) { OnSettingChanged.Broadcast(Name, Payload); });
		ProfileModal->OnSaveRequested.AddWeakLambda(this, [this]() { OnSettingChanged.Broadcast(TEXT("Profile.Save"), FString()); });
	}
	if (PeopleDrawer)
	{
		PeopleDrawer->OnPeopleEvent.AddUObject(this, &UVornicNewPortalDesktopRoot::RoutePeopleEvent);
		PeopleDrawer->OnPeopleAction.AddWeakLambda(this, [this](const FVornicNewPortalPeopleAction& Action) { OnPeopleAction.Broadcast(Action); });
		PeopleDrawer->OnUnreadChanged.AddWeakLambda(this, [this](bool bUnread)
		{
			if (TopBar)
			{
				TopBar->SetHasUnreadMessages(bUnread);
			}
		});
	}
	// Used for both the popover and the full list, so an entry acts the same in either place. A
	// click collapses the full list even when it came from the popover; the popover itself is not
	// closed here.
	auto BindNotifications = [this](FVornicNotificationClicked& Clicked, FVornicDialogEvent& MarkAll)
	{
		Clicked.AddWeakLambda(this, [this](const FString& Id)
		{
			if (NotifModal)
			{
				NotifModal->SetVisibility(ESlateVisibility::Collapsed);
			}
			OnNotificationClicked.Broadcast(Id);
		});
		MarkAll.AddWeakLambda(this, [this]() { MarkAllNotificationsRead(); });
	};
	if (NotifPopover)
	{
		BindNotifications(NotifPopover->OnNotificationClicked, NotifPopover->OnMarkAllRead);
		NotifPopover->OnViewAll.AddWeakLambda(this, [this]()
		{
			if (NotifPopover)
			{
				NotifPopover->SetVisibility(ESlateVisibility::Collapsed);
			}
			if (NotifModal)
			{
				// The filter is reset before the rebuilds, so that chips and rows both start from
				// filter 0 instead of the one left from the last visit.
				NotifModal->ActiveFilter = 0;
				NotifModal->OpenDialog();
				NotifModal->RebuildFilterChips();
				NotifModal->RebuildRows();
			}
		});
	}
	if (NotifModal)
	{
		BindNotifications(NotifModal->OnNotificationClicked, NotifModal->OnMarkAllRead);
	}
	if (DetailModal)
	{
		DetailModal->OnItemAction.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleItemAction);
		DetailModal->OnVersionSelected.AddUObject(this, &UVornicNewPortalDesktopRoot::HandleVersionSelected);
		DetailModal->OnUnshareRequested.AddWeakLambda(this, [this](const FString& A, const FString& B, const FString& C, bool bFlag)
		{
			OnUnshareRequested.Broadcast(A, B, C, bFlag);
		});
	}
	if (UrlLauncher)
	{
		UrlLauncher->OnLaunchUrl.AddWeakLambda(this, [this](const FString& Link)
		{
			// In the preview the link is parked in the mode picker and nothing is broadcast yet;
			// the picker's own event sends it once a mode is chosen. Otherwise, or without a
			// picker, the link goes out at once.
			if (bPreviewData && LaunchModePicker)
			{
				LaunchModePicker->PendingPayload = Link;
				LaunchModePicker->SetVisibility(ESlateVisibility::Visible);
				return;
			}
			OnLaunchUrl.Broadcast(Link);
		});
		UrlLauncher->OnScanQrRequested.AddWeakLambda(this, [this]()
		{
			// Notes which dialog asked for the scan, 0 for the URL launcher and 1 for the connect
			// dialog. It is set before the broadcast, so a handler that answers at once already
			// finds the right value.
			QrScanRequester = 0;
			OnScanQrRequested.Broadcast();
		});
	}
	if (ConnectModal)
	{
		ConnectModal->OnAddressSubmitted.AddWeakLambda(this, [this](const FString& Address)
		{
			// The preview shows the PIN step itself, with a sample computer name. The address is
			// broadcast in both cases, so a bound listener also hears of it in the preview.
			if (bPreviewData)
			{
				ConnectModal->ShowPin(TEXT("DESIGN-PC"), FString());
			}
			OnConnectLocalPackage.Broadcast(Address);
		});
		ConnectModal->OnScanQrRequested.AddWeakLambda(this, [this]()
		{
			QrScanRequester = 1;
			OnScanQrRequested.Broadcast();
		});
		ConnectModal->OnPinSubmitted.AddWeakLambda(this, [this](const FString& Pin) { OnLocalPackagePin.Broadcast(Pin); });
		ConnectModal->OnOpenRequested.AddWeakLambda(this, [this]() { OnOpenLocalPackageWithCopy.Broadcast(); });
		ConnectModal->OnOpenWithoutSavingRequested.AddWeakLambda(this, [this]() { OnOpenLocalPackageWithoutCopy.Broadcast(); });
		ConnectModal->OnClosed.AddWeakLambda(this, [this]() { OnConnectClosed.Broadcast(); });
	}
	if (LaunchModePicker)
	{
		LaunchModePicker->OnPortalEvent.AddWeakLambda(this, [this](FName Mode, const FString& Link)
		{
			// The mode goes out before the link, so a listener to both already knows the mode when
			// the link arrives.
			OnLaunchModeChosen.Broadcast(Mode.ToString(), Link);
			OnLaunchUrl.Broadcast(Link);
		});
	}
	if (AddContactModal)
	{
		// Adds each invited person to the stored contacts, raises the member count of a named
		// group, then refreshes the people views and reports the whole batch in one event. The
		// contacts thus appear at once, without waiting for an answer from the listener.
		AddContactModal->OnContactsCommitted.AddWeakLambda(this, [this](const TArray<FVornicNewPortalNewContact>& NewContacts)
		{
			TArray<FString> Entries;
			for (const FVornicNewPortalNewContact& Added : NewContacts)
			{
				FVornicNewPortalContact Contact;
				Contact.Name = Added.Email;
				Contact.Subtitle = Added.Group.IsEmpty() ? VornicNewPortalLoc(TEXT("Invited"), TEXT("Invited"))
					: FText::Format(FTextFormat::FromString(VornicNewPortalLoc(TEXT("InvitedGroup"), TEXT("Invited \u00B7 {0}"))),
						FText::FromString(Added.Group)).ToString();
				Contacts.Add(Contact);
				// An empty group name skips the search, and a name that matches no group leaves
				// the counts alone; the contact is added either way. The match ignores case, so
				// "sales" finds "Sales".
				FVornicNewPortalGroup* Group = Added.Group.IsEmpty() ? nullptr : Groups.FindByPredicate([&Added](const FVornicNewPortalGroup& Row)
				{
					return Row.Name.Equals(Added.Group, ESearchCase::IgnoreCase);
				});
				if (Group)
				{
					++Group->MemberCount;
				}
				// One entry is "email|group", and the group part may be empty. Two invitations A
				// into Sales and B without a group give "A|Sales,B|".
				Entries.Add(FString::Printf(TEXT("%s|%s"), *Added.Email, *Added.Group));
			}
			SetPeopleData(Contacts, Groups, Conversations);
			OnPeopleEvent.Broadcast(TEXT("Contacts.AddCommit"), FString::Join(Entries, TEXT(",")));
		});
	}
	if (GroupModal)
	{
		GroupModal->OnGroupSaved.AddWeakLambda(this, [this](const FString& OldName, const FString& NewName, const TArray<FString>& Members)
		{
			// A new group is appended. An edited one is the row of the key the modal edited (two groups
			// may share a name); a save that names no such row finds its old name in any case, and an
			// unknown old name changes no row.
			const FString EditedKey = GroupModal && GroupModal->bEditing ? GroupModal->EditedGroupKey : FString();
			// Without a key the search is skipped, since an empty key would match the first group
			// that has none, which need not be the edited one.
			FVornicNewPortalGroup* Target = EditedKey.IsEmpty()
				? nullptr
				: Groups.FindByPredicate([&EditedKey](const FVornicNewPortalGroup& Group) { return Group.Key == EditedKey; });
			if (!Target)
			{
				// Three outcomes: an empty old name appends a new group, a known one finds its
				// row, an unknown one gives null. The pointer refers into the Groups array and
				// holds only until the array grows, so the row is filled in right below, before
				// anything else is added.
				Target = OldName.IsEmpty() ? &Groups.AddDefaulted_GetRef()
					: Groups.FindByPredicate([&OldName](const FVornicNewPortalGroup& Group) { return Group.Name.Equals(OldName, ESearchCase::IgnoreCase); });
			}
			if (Target)
			{
				Target->Name = NewName;
				Target->Members = Members;
				// The modal keeps each ticked name's row key beside it, in the same order.
				Target->MemberKeys = GroupModal && GroupModal->SelectedKeys.Num() == Members.Num() ? GroupModal->SelectedKeys : TArray<FString>();
				// The count is derived from the new list, which replaces any total raised earlier
				// by invitations. Three ticked names give 3.
				Target->MemberCount = Members.Num();
			}
			SetPeopleData(Contacts, Groups, Conversations);
			// Sent even when no row was changed. Renaming Sales to Team with members A and B gives
			// "Sales|Team|A,B"; for a new group the first part is empty, "|Team|A,B".
			OnPeopleEvent.Broadcast(TEXT("Groups.Saved"), FString::Printf(TEXT("%s|%s|%s"), *OldName, *NewName, *FString::Join(Members, TEXT(","))));
		});
	}
	if (ChangePasswordModal)
	{
		ChangePasswordModal->OnPasswordSubmitted.AddWeakLambda(this, [this](const FString& Old, const FString& New) { OnChangePassword.Broadcast(Old, New); });
	}
	if (EditModal)
	{
		EditModal->OnModelEdited.AddWeakLambda(this, [this](const FVornicNewPortalModelEditResult& Result) { OnModelEdited.Broadcast(Result); });
		EditModal->OnPortalEvent.AddWeakLambda(this, [this](FName Name, const FString& Payload) { OnEditEvent.Broadcast(Name.ToString(), Payload); });
	}
	if (CollabLobby)
	{
		CollabLobby->OnPortalEvent.AddWeakLambda(this, [this](const FString& Name, const FString& Payload) { OnCollabEvent.Broadcast(Name, Payload); });
		CollabLobby->OnInviteRequested.AddWeakLambda(this, [this]()
		{
			if (ShareModal && CollabLobby)
			{
				// A copy, so that the dialog and the event get the same model even if opening the
				// dialog changes the lobby's own one.
				const FVornicNewPortalItemData Item = CollabLobby->Model;
				ShareModal->Open(Item, EVornicNewPortalShareMode::Invite);
				OnInviteOpened.Broadcast(Item);
			}
		});
	}
	if (ShareModal)
	{
		ShareModal->OnShareRequested.AddWeakLambda(this, [this](const FVornicNewPortalItemData& Item, const TArray<FString>& People, const TArray<FString>& GroupIds,
			bool bA, bool bB) { OnShareRequested.Broadcast(Item, People, GroupIds, bA, bB); });
		// An invitation never carries the share flags, whatever the dialog sent.
		ShareModal->OnInviteRequested.AddWeakLambda(this, [this](const FVornicNewPortalItemData& Item, const TArray<FString>& People, const TArray<FString>& GroupIds,
			bool, bool) { OnInviteToSession.Broadcast(Item, People, GroupIds, false, false); });
		ShareModal->OnRecipientPicked.AddWeakLambda(this, [this](const FString&, const FString& Key)
		{
			// The chat is opened before the event goes out. The picked name is ignored and only
			// the key is used, because names need not be unique.
			OpenChatWith(Key);
			OnPeopleEvent.Broadcast(TEXT("Messages.NewWith"), Key);
		});
	}
	if (UpdatesModal)
	{
		UpdatesModal->OnUpdatesEvent.AddWeakLambda(this, [this](const FString& Name, const FString& Payload)
		{
			// The preview's stand-in for the download; a served portal hears from the updates controller.
			if (bPreviewData && Name == TEXT("Updates.Download"))
			{
				ShowInfo(VornicNewPortalLoc(TEXT("DownloadStarted"), TEXT("Download started")),
					FString::Printf(TEXT("Viewer %s is being downloaded."), *Payload), FString(), EVornicNewPortalConfirmTone::Success, nullptr, NAME_None);
			}
			OnUpdatesEvent.Broadcast(Name, Payload);
		});
	}
	if (LaunchLangModal)
	{
		LaunchLangModal->OnLanguagesConfirmed.AddWeakLambda(this, [this](const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action,
			const FString& Written, const FString& Voice)
		{
			// The start is broadcast first, in preview and normal use alike. In the preview the
			// item action is left out in one case: somebody listens to OnLaunchStart and nobody to
			// OnItemAction.
			OnLaunchStart.Broadcast(Item, Action, Written, Voice);
			// The preview also passes the start on as an item action; with nobody to start it
			// either way, that says that the preview cannot.
			if (bPreviewData && (OnItemAction.IsBound() || !OnLaunchStart.IsBound()))
			{
				RaiseItemAction(Item, Action);
			}
		});
		LaunchLangModal->OnLaunchEvent.AddWeakLambda(this, [this](FName Name, const FString& Payload) { OnLaunchEvent.Broadcast(Name.ToString(), Payload); });
	}
	if (ConfirmModal)
	{
		ConfirmModal->OnClosed.AddWeakLambda(this, [this]() { OnConfirmationClosed.Broadcast(); });
	}
	if (JoinCollabModal)
	{
		JoinCollabModal->OnSignInRequested.AddWeakLambda(this, [this]()
		{
			if (AuthModal)
			{
				// The sign-in layer was added after the join dialog and so opens above it; the
				// join dialog is not closed here.
				AuthModal->Open();
			}
		});
		JoinCollabModal->OnJoinAsGuest.AddWeakLambda(this, [this](const FString& A, const FString& B)
		{
			// Only the preview closes the dialog by itself. Otherwise it stays open after the
			// request, and whoever handles the join has to close it.
			if (bPreviewData && JoinCollabModal)
			{
				JoinCollabModal->SetVisibility(ESlateVisibility::Collapsed);
			}
			// The same request is sent twice, once with separate values and once as a named event
			// with the two joined by a bar. A listener bound to both hears it twice.
			OnGuestJoinRequested.Broadcast(A, B);
			OnCollabEvent.Broadcast(TEXT("Collab.JoinAsGuest"), FString::Printf(TEXT("%s|%s"), *A, *B));
		});
	}
	if (AuthModal)
	{
		AuthModal->OnAuthEvent.AddWeakLambda(this, [this](const FString& Name, const FString& Payload)
		{
			// The preview treats sign-in and sign-up alike: it marks the user as signed in and
			// opens the organization choice. Other events, and all of them outside the preview,
			// are only passed on; there the signed-in state has to be set from outside.
			if (bPreviewData && (Name == TEXT("Auth.SignIn") || Name == TEXT("Auth.SignUp")))
			{
				SetSignedIn(true);
				if (OrgSelectModal)
				{
					OrgSelectModal->Open(Organizations);
				}
				// Nothing was checked: the preview says that it signs in to its demo account.
				ShowToast(VornicNewPortalLoc(TEXT("PreviewSignedIn"), TEXT("Demo data: the preview signs in to its demo account without checking the password.")));
			}
			OnAuthEvent.Broadcast(Name, Payload);
		});
	}
	if (OrgSelectModal)
	{
		// Only the organization part of the account changes here, and the name stays as stored.
		// The listener gets the raw choice, not the label shown to the user.
		OrgSelectModal->OnOrganizationChosen.AddWeakLambda(this, [this](const FString& Chosen)
		{
			// The choice is an index ("-1" the personal account); the modal names it for the account.
			SetAccount(AccountName, OrgSelectModal->ChoiceLabel(Chosen));
			OnOrganizationSelected.Broadcast(Chosen);
		});
	}

	// The state pushed before the layout existed.
	if (Inspector)
	{
		Inspector->bAppliedItem = false;
		Inspector->ApplyItem();
	}
	if (InspectorRail)
	{
		InspectorRail->bAppliedItem = false;
		InspectorRail->ApplyItem();
	}
	// Called here and not from BuildShell because it also moves the lobby, which did not exist at
	// that time.
	ApplyInspectorSwitch();
	if (TopBar)
	{
		TopBar->SetCourseMode(bCourseMode);
	}
	if (Toolbar)
	{
		Toolbar->SetSortOrder(SortOrder);
		Toolbar->SetGrouping(Grouping);
	}
	// The calls from here on pass the root's own fields back to its setters. A setter called
	// before the layout existed could only store its value; the second call finds the widgets and
	// fills them. A new stored value needs a line here, or it is lost on screen when set early.
	SetAccount(AccountName, AccountOrg);
	SetAccountEmail(AccountEmail);
	if (TopBar)
	{
		TopBar->SetLogo(BrandingLogo);
		TopBar->SetServerName(ServerName);
		TopBar->SetServerReachable(!bServiceUnreachable, ServiceAddress);
	}
	SetLoadingIcon(BrandingLoadingIcon);
	SetUserAbout(UserAbout);
	SetUserPhoto(AccountPhoto);
	SetProfileAvatars(AvatarOptions, LeftHandOptions, RightHandOptions);
	SetPairedDevices(PairedDevices);
	SetLanguages(Languages, CurrentLanguage);
	SetMicDevices(MicDevices, CurrentMic);
	SetEnterpriseKeys(EnterpriseKeys);
	SetDeviceAttributes(DeviceAttributes);
	SetOpenAIKey(OpenAIKey);
	SetGeneralSettings(GeneralSettings);
	SetNotifications(Notifications);
	SetPeopleData(Contacts, Groups, Conversations);
	if (CollabLobby)
	{
		CollabLobby->SetParticipants(CollabParticipants);
		CollabLobby->SetChatMessages(CollabChatMessages);
		// An empty link is not pushed, so the lobby keeps what it shows by default until a real
		// link is known.
		if (!CollabInviteLink.IsEmpty())
		{
			CollabLobby->SetInviteLink(CollabInviteLink);
		}
	}
	UpdateCollabPickerModels();
	SetSignedIn(bSignedIn);
	// Comes last so that the grid is filled after the signed-in state and the other stored values
	// are in place.
	RefreshGrid();
}

// Brings the switcher and the docked lobby in line with bInspectorCollapsed; it has to be called
// after each change of that flag. Either widget may be missing, so it can also run before the
// overlays are built.
void UVornicNewPortalDesktopRoot::ApplyInspectorSwitch()
{
	if (InspectorSwitcher)
	{
		InspectorSwitcher->SetActiveWidgetIndex(bInspectorCollapsed ? 1 : 0);
	}
	if (CollabLobby)
	{
		// Keeps a gap of 12 between the lobby and the inspector: 72 + 12 = 84 when collapsed, 344
		// + 12 = 356 when open.
		CollabLobby->SetDockRightOffset(bInspectorCollapsed ? PortalRailWidth + 12.f : PortalInspectorWidth + 12.f);
	}
}

// True if a popover, modal, lobby or loading layer is shown, or if a popup is hosted. The shell is
// left out by starting at ShellChildCount. Before the layout exists the answer is false.
bool UVornicNewPortalDesktopRoot::IsAnyOverlayOpen() const
{
	const UOverlay* Root = WidgetTree ? Cast<UOverlay>(WidgetTree->RootWidget) : nullptr;
	if (!Root)
	{
		return false;
	}
	for (int32 Index = ShellChildCount; Index < Root->GetChildrenCount(); ++Index)
	{
		const UWidget* Child = Root->GetChildAt(Index);
		// These helper layers do not count by visibility. The tour layer and the popup canvas stay
		// shown even when empty and would make the answer true all the time, and a toast is only a
		// notice. The two popup layers are judged by their children below.
		if (!Child || Child == ToastHost || Child == TourLayer || Child == PopupCanvas || Child == ExternalPopupLayer)
		{
			continue;
		}
		if (IsRootLayerShown(Child))
		{
			return true;
		}
	}
	return (ExternalPopupLayer && ExternalPopupLayer->GetChildrenCount() > 0) || (PopupCanvas && PopupCanvas->GetChildrenCount() > 0);
}

// Does nothing before the layout is built, as TourLayer is then null; the widget is not remembered
// for later.
void UVornicNewPortalDesktopRoot::HostTourOverlay(UUserWidget* Widget)
{
	if (Widget && TourLayer)
	{
		FillRootSlot(TourLayer->AddChild(Widget));
	}
}

void UVornicNewPortalDesktopRoot::SetLogo(UTexture2D* Texture)
{
	BrandingLogo = Texture;
	if (TopBar)
	{
		TopBar->SetLogo(Texture);
	}
}

void UVornicNewPortalDesktopRoot::SetServerName(const FString& Name)
{
	ServerName = Name;
	if (TopBar)
	{
		TopBar->SetServerName(ServerName);
	}
}

void UVornicNewPortalDesktopRoot::SetServiceReachable(bool bReachable, const FString& Address)
{
	// Only the server badge tells it: the library's empty-state texts stay those of the tab.
	bServiceUnreachable = !bReachable;
	// The flag is stored negated while the top bar takes the positive form, so the push in
	// BuildOverlays has to negate it back. The address is kept for that same call.
	ServiceAddress = Address;
	if (TopBar)
	{
		TopBar->SetServerReachable(bReachable, Address);
	}
}

void UVornicNewPortalDesktopRoot::SetLoadingIcon(UTexture2D* Texture)
{
	BrandingLoadingIcon = Texture;
	if (LoadingOverlay)
	{
		LoadingOverlay->SetLoadingIcon(Texture);
	}
}

// Shows a short message that hides itself after PortalToastSeconds. There is one toast: a new text
// replaces the old one and starts the time again. Before the layout is built the text is dropped.
void UVornicNewPortalDesktopRoot::ShowToast(const FString& Text)
{
	if (!ToastHost || !ToastText)
	{
		return;
	}
	ToastText->SetText(FText::FromString(Text));
	// Drawn without taking hits, so the controls under the toast can still be used.
	ToastHost->SetVisibility(ESlateVisibility::HitTestInvisible);
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	FTimerManager& Timers = World->GetTimerManager();
	if (Timers.IsTimerActive(ToastTimer))
	{
		// Without this restart the earlier timer would cut the new text short. With a second toast
		// 1.5 s after the first, the toast hides at 3.7 s instead of 2.2 s.
		Timers.ClearTimer(ToastTimer);
	}
	TWeakObjectPtr<UVornicNewPortalDesktopRoot> WeakThis(this);
	// The timer belongs to the world and may outlive this widget, so the callback holds a weak
	// pointer and checks it before use.
	Timers.SetTimer(ToastTimer, [WeakThis]()
	{
		if (UVornicNewPortalDesktopRoot* Self = WeakThis.Get(); Self && Self->ToastHost)
		{
			Self->ToastHost->SetVisibility(ESlateVisibility::Collapsed);
		}
	}, PortalToastSeconds, false);
}

void UVornicNewPortalDesktopRoot::ShowConfirmation(const FString& Title, const FString& Message, const FString& ConfirmLabel,
	TFunction<void()> ConfirmAction, const FName& Icon, EVornicNewPortalConfirmTone Tone, const FString& CancelLabel, TFunction<void()> CancelAction)
{
	// Without the dialog nothing is shown and neither action is run, so a caller must not count on
	// one of the two being called. Both actions are moved into the dialog.
	if (ConfirmModal)
	{
		ConfirmModal->Open(Title, Message, ConfirmLabel, MoveTemp(ConfirmAction), Icon, Tone, CancelLabel, MoveTemp(CancelAction));
	}
}

void UVornicNewPortalDesktopRoot::SetConfirmationDontShowAgain(TFunction<void(bool)> Callback)
{
	if (ConfirmModal)
	{
		ConfirmModal->EnableDontShowAgain(MoveTemp(Callback));
	}
}

void UVornicNewPortalDesktopRoot::ShowInfo(const FString& Title, const FString& Message, const FString& ButtonLabel, EVornicNewPortalConfirmTone Tone,
	TFunction<void()> ConfirmAction, const FName& Icon)
{
	if (ConfirmModal)
	{
		// An empty label falls back to the localized "OK", so the single button always has a text
		// when the caller gives none.
		const FString Label = ButtonLabel.IsEmpty() ? VornicNewPortalLoc(TEXT("OK"), TEXT("OK")) : ButtonLabel;
		ConfirmModal->OpenInfo(Title, Message, Label, Icon, Tone, MoveTemp(ConfirmAction));
	}
}

void UVornicNewPortalDesktopRoot::ShowLoading(const FString& Caption, bool bShowProgress)
{
	if (LoadingOverlay)
	{
		LoadingOverlay->Show(Caption, bShowProgress);
	}
}

void UVornicNewPortalDesktopRoot::SetLoadingProgress(float Fraction)
{
	if (LoadingOverlay)
	{
		LoadingOverlay->SetProgressFraction(Fraction);
	}
}

void UVornicNewPortalDesktopRoot::HideLoading()
{
	if (LoadingOverlay)
	{
		LoadingOverlay->Hide();
	}
	// Stops the upload preview's timer together with the overlay, so that its callback cannot fire
	// after loading has been hidden. This also runs when there is no overlay.
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(UploadPreviewTimer);
		UploadPreviewTimer.Invalidate();
	}
}

// Shows content next to an anchor inside PopupCanvas, with a full-size scrim behind it. One popup
// is open at a time. The position is worked out once, here, from the cached geometry of canvas and
// anchor; it does not follow a later move or resize.
void UVornicNewPortalDesktopRoot::ShowAnchoredPopup(UVornicNewPortalMenuAnchor* Anchor, UUserWidget* Content)
{
	if (!Anchor || !Content || !PopupCanvas)
	{
		return;
	}
	// Removes the previous popup and its scrim and tells the previous anchor, before anything of
	// the new popup is added. Done later, it would clear the new content as well.
	CloseAnchoredPopup();
	// The scrim: a press anywhere outside the popup closes it and reaches nothing below.
	UButton* Scrim = NewWidget<UButton>(TEXT("PortalPopupScrim"));
	if (Scrim)
	{
		StyleButton(Scrim, FLinearColor::Transparent, 0.f);
		// Reacts when the button goes down instead of waiting for the release.
		Scrim->SetPressMethod(EButtonPressMethod::ButtonPress);
		if (UCanvasPanelSlot* Slot = PopupCanvas->AddChildToCanvas(Scrim))
		{
			// Anchors from 0 to 1 with zero offsets stretch the scrim over the whole canvas. It is
			// added before the content and therefore lies below it.
			Slot->SetAnchors(FAnchors(0.f, 0.f, 1.f, 1.f));
			Slot->SetOffsets(FMargin(0.f));
		}
		TWeakObjectPtr<UVornicNewPortalDesktopRoot> WeakThis(this);
		UVornicNewPortalClickProxy::Bind(this, Scrim, [WeakThis]()
		{
			if (UVornicNewPortalDesktopRoot* Self = WeakThis.Get())
			{
				Self->HandlePopupScrimPressed(FGeometry(), FPointerEvent());
			}
		});
	}
	UCanvasPanelSlot* ContentSlot = PopupCanvas->AddChildToCanvas(Content);
	if (ContentSlot)
	{
		// The slot takes the content's desired size, and anchoring to the upper left corner makes
		// the position set below a plain canvas coordinate.
		ContentSlot->SetAutoSize(true);
		ContentSlot->SetAnchors(FAnchors(0.f, 0.f));
	}
	// Below the anchor with a gap of 4, above it when it does not fit; right edges aligned in a
	// right-to-left culture; an 8-unit margin to the canvas edges.
	const FGeometry& CanvasGeometry = PopupCanvas->GetCachedGeometry();
	const FGeometry& AnchorGeometry = Anchor->GetCachedGeometry();
	const TSharedRef<SWidget> ContentWidget = Content->TakeWidget();
	// Measured at the canvas's layout scale, as it will be laid out there.
	ContentWidget->SlatePrepass(CanvasGeometry.Scale > 0.f ? CanvasGeometry.Scale : 1.f);
	// The content has just been added and has not been through a layout pass, so its size is known
	// only because of the prepass above.
	const FVector2D Desired = ContentWidget->GetDesiredSize();
	const FVector2D CanvasSize = CanvasGeometry.GetLocalSize();
	// Both corners of the anchor go through absolute space into canvas units, since anchor and
	// canvas may sit at different places and scales.
	const FVector2D TopLeft = CanvasGeometry.AbsoluteToLocal(AnchorGeometry.LocalToAbsolute(FVector2D(0.0, 0.0)));
	const FVector2D BottomRight = CanvasGeometry.AbsoluteToLocal(AnchorGeometry.LocalToAbsolute(AnchorGeometry.GetLocalSize()));
	// With a canvas height of 800, an anchor from 660 to 700 and a popup 150 high, Y starts at
	// 704. 704 + 150 = 854 is more than 792, so the popup goes above: 660 - 150 - 4 = 506.
	double Y = BottomRight.Y + 4.0;
	if (Y + Desired.Y > CanvasSize.Y - 8.0)
	{
		Y = TopLeft.Y - Desired.Y - 4.0;
	}
	double X = FInternationalization::Get().GetCurrentCulture()->IsRightToLeft() ? BottomRight.X - Desired.X : TopLeft.X;
	// With a width of 400 and a popup 200 wide, X is kept between 8 and 192. If the popup is
	// larger than the canvas, the inner Max keeps the upper limit from falling below 8, and the
	// popup starts at the margin. Y is treated alike.
	X = FMath::Clamp(X, 8.0, FMath::Max(8.0, CanvasSize.X - Desired.X - 8.0));
	Y = FMath::Clamp(Y, 8.0, FMath::Max(8.0, CanvasSize.Y - Desired.Y - 8.0));
	if (ContentSlot)
	{
		ContentSlot->SetPosition(FVector2D(X, Y));
	}
	// The anchor is remembered so that CloseAnchoredPopup can tell it about the closing. Both
	// fields are set before the anchor is marked open.
	ActivePopupAnchor = Anchor;
	ActivePopupContent = Content;
	Anchor->MarkRootPopupOpen();
}

// Clears scrim and content together, then informs the anchor. It may be called with nothing open:
// the canvas is then already empty and no anchor is told.
void UVornicNewPortalDesktopRoot::CloseAnchoredPopup()
{
	if (!PopupCanvas)
	{
		return;
	}
	PopupCanvas->ClearChildren();
	ActivePopupContent = nullptr;
	if (UVornicNewPortalMenuAnchor* Anchor = ActivePopupAnchor.Get())
	{
		// Reset before the notice, so that an anchor which calls back into this function finds no
		// active popup and is not told a second time.
		ActivePopupAnchor.Reset();
		Anchor->NotifyRootPopupClosed();
	}
}

FReply UVornicNewPortalDesktopRoot::HandlePopupScrimPressed(const FGeometry& Geometry, const FPointerEvent& MouseEvent)
{
	(void)Geometry;
	(void)MouseEvent;
	CloseAnchoredPopup();
	return FReply::Handled();
}

// Moves a widget into the popup layer above the modals and returns whether it is hosted there.
// EnsureLayoutBuilt builds the layout if needed, so this may be the first call on the root. A
// widget that is invalid or being destroyed is refused.
bool UVornicNewPortalDesktopRoot::HostExternalPopup(UUserWidget* Widget)
{
	if (!IsValid(Widget) || Widget->HasAnyFlags(RF_BeginDestroyed) || !EnsureLayoutBuilt() || !ExternalPopupLayer)
	{
		return false;
	}
	// A widget already hosted is left in its slot. One with another parent is detached from it
	// first, because a widget can have only one parent.
	if (Widget->GetParent() != ExternalPopupLayer)
	{
		Widget->RemoveFromParent();
		FillRootSlot(ExternalPopupLayer->AddChild(Widget));
	}
	// The layer itself lets presses through, so only the popups in it take input.
	ExternalPopupLayer->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	return true;
}

void UVornicNewPortalDesktopRoot::RemoveExternalPopup(UUserWidget* Widget)
{
	if (!ExternalPopupLayer)
	{
		return;
	}
	// A widget that has been moved elsewhere or is being destroyed is not touched. The check for
	// an empty layer below runs all the same, so the layer also collapses when its last child went
	// away by another path.
	if (IsValid(Widget) && !Widget->HasAnyFlags(RF_BeginDestroyed) && Widget->GetParent() == ExternalPopupLayer)
	{
		ExternalPopupLayer->RemoveChild(Widget);
	}
	if (ExternalPopupLayer->GetChildrenCount() == 0)
	{
		ExternalPopupLayer->SetVisibility(ESlateVisibility::Collapsed);
	}
}

bool UVornicNewPortalDesktopRoot::IsPopupLayerVisible() const
{
	return IsRootLayerShown(ExternalPopupLayer);
}

int32 UVornicNewPortalDesktopRoot::NumHostedPopups() const
{
	return ExternalPopupLayer ? ExternalPopupLayer->GetChildrenCount() : 0;
}

bool UVornicNewPortalDesktopRoot::IsCollabLobbyExpanded() const
{
	// A minimized lobby still counts as open, so both tests are needed.
	return CollabLobby && CollabLobby->IsOpen() && !CollabLobby->bMinimized;
}

void UVornicNewPortalDesktopRoot::ConfirmLogOut()
{
	// The dialog keeps the action until the user answers, and the root may be gone by then, hence
	// the weak pointer.
	TWeakObjectPtr<UVornicNewPortalDesktopRoot> WeakThis(this);
	ShowConfirmation(VornicNewPortalLoc(TEXT("LogOut2"), TEXT("Log out?")),
		VornicNewPortalLoc(TEXT("YouLlNeedToSignInAgainToAccessYourLibrary"), TEXT("You'll need to sign in again to access your library.")),
		VornicNewPortalLoc(TEXT("LogOut"), TEXT("Log out")), [WeakThis]()
		{
			if (UVornicNewPortalDesktopRoot* Self = WeakThis.Get())
			{
				// The portal switches to its signed-out state before listeners are told, so a
				// handler of "Auth.Logout" already sees the new state. Cancelling does nothing, as
				// no cancel action is passed.
				Self->SetSignedIn(false);
				Self->OnAuthEvent.Broadcast(TEXT("Auth.Logout"), FString());
			}
		},
		TEXT("log-out"), EVornicNewPortalConfirmTone::Danger, FString(), nullptr);
}

void UVornicNewPortalDesktopRoot::MarkAllNotificationsRead()
{
	// The stored entries are changed first, then SetNotifications is called with them to refresh
	// the views, and the event goes out last. The list is thus marked as read at once, whether or
	// not somebody listens.
	for (FVornicNewPortalNotification& Entry : Notifications)
	{
		Entry.bUnread = false;
	}
	SetNotifications(Notifications);
	OnSettingChanged.Broadcast(TEXT("Notifications.MarkAllRead"), FString());
}
