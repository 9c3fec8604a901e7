/*
 * Shows a web page on a panel in the scene, taken from either an http(s) address or authored HTML,
 * and passes pointer input on to it. Outside a dedicated server, the scene start makes the page
 * widget once, binds it to the bridge of the owner node, puts it on the component for the device
 * and shows it, which loads the content. Touch screens show a native layout instead, whose button
 * opens the page full screen. Raster scale, address and HTML live on the actor, so they can be set
 * before the widget exists and are applied once it is made.
 */
#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/ScaleBox.h"
#include "Components/WidgetComponent.h"
#include "GUI/Web/VornicPageRaster.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicWebBrowserWidget.h"
#include "GUI/VornicUserWidget.h"
#include "GUI/VornicWebBrowser.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "Layout/WidgetPath.h"
#include "Managers/VornicHardwareManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace VornicWebBrowserGUIActorLocal
{
	// The _C suffix names the class generated from the widget blueprint, which is what LoadClass
	// needs; the path of the asset alone would not load as a class.
	const TCHAR* const DesktopDesignPath = TEXT("/Game/VornicGUI/VornicWebBrowserUI.VornicWebBrowserUI_C");
	const TCHAR* const MobileDesignPath = TEXT("/Game/VornicGUI/VornicMobileWebBrowserUI.VornicMobileWebBrowserUI_C");
	const TCHAR* const NativeLayoutPath = TEXT("/Game/VornicGUI/VornicNativeWebLayout.VornicNativeWebLayout_C");

	// Gives null without a warning when the design cannot be loaded, so whoever uses the class
	// must test it first, as the widget creation below does.
	UClass* LoadBrowserDesign(const TCHAR* Path)
	{
		return LoadClass<UUserWidget>(nullptr, Path, nullptr, LOAD_NoWarn);
	}

	void SetUpBrowserComponent(UWidgetComponent& Component)
	{
		Component.SetMobility(EComponentMobility::Movable);
		Component.SetRelativeLocation(FVector::ZeroVector);
		Component.SetRelativeScale3D(FVector(0.1));
		Component.SetWidgetSpace(EWidgetSpace::World);
		Component.SetTwoSided(true);
		// Hidden together with its children until ShowWebBrowser picks the component to reveal.
		Component.SetVisibility(false, true);
		// Query-only collision lets pointer traces hit the panel without making it a physical
		// obstacle.
		Component.SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	}
}

AVornicWebBrowserGUIActor::AVornicWebBrowserGUIActor()
{
	using namespace VornicWebBrowserGUIActorLocal;
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
	bOwnedByLocalPlayer = true;
	WebBrowserWidgetComponent = CreateDefaultSubobject<UVornicPageWidgetComponent>(TEXT("WebBrowserWidget"));
	// The page component is the root, so moving, turning or scaling it moves the whole actor,
	// including the native layout attached to it below.
	SetRootComponent(WebBrowserWidgetComponent);
	SetUpBrowserComponent(*WebBrowserWidgetComponent);
	WebBrowserWidgetComponent->SetPivot(FVector2D(0.5, 0.5));
	NativeWebBrowserLayoutComponent = CreateDefaultSubobject<UVornicPageWidgetComponent>(TEXT("NativeWebWidget"));
	SetUpBrowserComponent(*NativeWebBrowserLayoutComponent);
	NativeWebBrowserLayoutComponent->SetCollisionResponseToChannel(ECC_Visibility, ECR_Block);
	NativeWebBrowserLayoutComponent->SetupAttachment(WebBrowserWidgetComponent);
	// The page faces along the actor's X axis.
	AddActorLocalRotation(FRotator(180.0, 0.0, 0.0));
	// FRotator takes pitch, yaw and roll, so this roll of 90 degrees follows a pitch of 180 and
	// comes before a yaw of 90. Each turn is made in the frame left by the one before, so changing
	// their order changes the final facing.
	AddActorLocalRotation(FRotator(0.0, 0.0, 90.0));
	AddActorLocalRotation(FRotator(0.0, 90.0, 0.0));
}

bool AVornicWebBrowserGUIActor::IsWebAddress(const FString& Url)
{
	return !OriginOf(Url).IsEmpty();
}

FString AVornicWebBrowserGUIActor::OriginOf(const FString& Url)
{
	const FString Trimmed = Url.TrimStartAndEnd();
	int32 Colon = INDEX_NONE;
	if (!Trimmed.FindChar(TEXT(':'), Colon) || Colon <= 0)
	{
		return FString();
	}
	const FString Scheme = Trimmed.Left(Colon).ToLower();
	// Testing the three characters from the colon on refuses forms such as "http:page", which have
	// a known scheme but no host.
	if ((Scheme != TEXT("http") && Scheme != TEXT("https")) || !Trimmed.Mid(Colon, 3).Equals(TEXT("://")))
	{
		return FString();
	}
	const int32 HostStart = Colon + 3;
	int32 HostEnd = HostStart;
	while (HostEnd < Trimmed.Len() && Trimmed[HostEnd] != TEXT('/') && Trimmed[HostEnd] != TEXT('?') && Trimmed[HostEnd] != TEXT('#'))
	{
		++HostEnd;
	}
	FString Host = Trimmed.Mid(HostStart, HostEnd - HostStart);
	// Credentials before the host are not part of the origin.
	int32 At = INDEX_NONE;
	// The last @ is the one that counts, so a user name or password that itself holds an @ is
	// still removed whole.
	if (Host.FindLastChar(TEXT('@'), At))
	{
		Host.RightChopInline(At + 1);
	}
	if (Host.IsEmpty())
	{
		return FString();
	}
	// One blank or control character in the host refuses the whole address instead of being
	// stripped.
	for (const TCHAR C : Host)
	{
		if (FChar::IsWhitespace(C) || C < 0x20)
		{
			return FString();
		}
	}
	return Scheme + TEXT("://") + Host.ToLower();
}

// Counts as no touch screen while there is no owning controller, so the page component is then the
// one used.
bool AVornicWebBrowserGUIActor::IsTouchScreen() const
{
	const AVornicController* Controller = GetOwningController().Get();
	return Controller && Controller->GetDeviceDataCategory() == EDeviceCategory::eTouchScreen;
}

// Headset mode takes the mobile design on every platform, and Android and iOS builds take it even
// without a controller.
bool AVornicWebBrowserGUIActor::UsesMobileDesign() const
{
	const AVornicController* Controller = GetOwningController().Get();
	return (Controller && Controller->IsVRMode()) || PLATFORM_ANDROID || PLATFORM_IOS;
}

UWidgetComponent* AVornicWebBrowserGUIActor::GetShownWidgetComponent() const
{
	return IsTouchScreen() ? NativeWebBrowserLayoutComponent : WebBrowserWidgetComponent;
}

// Null until the widget has been made, or when its design holds no browser, so callers test the
// result each time.
UVornicWebBrowser* AVornicWebBrowserGUIActor::GetBrowser() const
{
	return WebBrowserWidget ? WebBrowserWidget->VornicWebBrowser_0 : nullptr;
}

UVornicWebPageBridgeComponent* AVornicWebBrowserGUIActor::GetOwnerBridge() const
{
	return UVornicWebPageBridgeComponent::FindOn(OwnerNode.Get());
}

// The owner node and the widget can arrive in either order, so this is called on widget creation,
// on a change of owner and before each load, and does nothing until both bridge and browser exist.
void AVornicWebBrowserGUIActor::BindBridge()
{
	UVornicWebPageBridgeComponent* Bridge = GetOwnerBridge();
	UVornicWebBrowser* Browser = GetBrowser();
	if (!Bridge || !Browser)
	{
		return;
	}
	// Besides the authored page, documents of the node address's own origin reach the scene.
	Bridge->TrustedOrigin = HTML.IsEmpty() ? OriginOf(URL) : FString();
	Bridge->BindTo(Browser);
}

void AVornicWebBrowserGUIActor::BeginPlay()
{
	using namespace VornicWebBrowserGUIActorLocal;
	Super::BeginPlay();
	AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	const bool bStarted = GameState && GameState->IsSceneStarted();
	if (GameState && !bStarted)
	{
		// Subscribed before the dedicated-server return below, so a server also hears the scene
		// start and can pass it on through Clients_OnSceneStarted.
		GameState->SceneStartDelegate.AddUObject(this, &AVornicWebBrowserGUIActor::OnSceneStarted);
	}
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	// Classes that are already set are kept; the built-in paths only fill the gaps.
	if (!WidgetClass)
	{
		WidgetClass = LoadBrowserDesign(DesktopDesignPath);
	}
	if (!WidgetClassMobile)
	{
		WidgetClassMobile = LoadBrowserDesign(MobileDesignPath);
	}
	if (!NativeWidgetClass)
	{
		NativeWidgetClass = LoadBrowserDesign(NativeLayoutPath);
	}
	if (IsTouchScreen())
	{
		SetUpNativeLayout();
	}
	if (WebBrowserWidget)
	{
		WebBrowserWidget->SetWebBrowserOwner(this);
	}
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::TrueColor, GetShownWidgetComponent());
	if (bStarted)
	{
		// The scene was already running when this actor began play, so the start work is done
		// directly on this machine, without sending an RPC.
		Clients_OnSceneStarted_Implementation();
	}
}

// Runs at BeginPlay and again at scene start. The widget is made only the first time, and
// AddUniqueDynamic keeps a single click handler however often this is called.
void AVornicWebBrowserGUIActor::SetUpNativeLayout()
{
	if (!NativeBrowserWidget && NativeWidgetClass)
	{
		NativeBrowserWidget = Cast<UVornicUserWidget>(CreateWidget<UUserWidget>(GetWorld(), NativeWidgetClass.Get()));
	}
	if (!NativeBrowserWidget)
	{
		return;
	}
	NativeWebBrowserLayoutComponent->SetWidget(NativeBrowserWidget);
	if (UButton* Open = Cast<UButton>(NativeBrowserWidget->GetWidgetFromName(TEXT("OpenBrowserButt"))))
	{
		Open->OnClicked.AddUniqueDynamic(this, &AVornicWebBrowserGUIActor::OnOpen2DBrowserButCliked);
	}
	// Snapping including scale drops the component's own 0.1 scale, so the layout lies exactly
	// over the page panel and follows it.
	NativeWebBrowserLayoutComponent->AttachToComponent(WebBrowserWidgetComponent, FAttachmentTransformRules::SnapToTargetIncludingScale);
}

void AVornicWebBrowserGUIActor::OnSceneStarted()
{
	Clients_OnSceneStarted();
}

void AVornicWebBrowserGUIActor::Clients_OnSceneStarted_Implementation()
{
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	ActivateGUI();
	if (!WebBrowserWidget)
	{
		const TSubclassOf<UUserWidget> Design = UsesMobileDesign() ? WidgetClassMobile : WidgetClass;
		// A widget made for a player returns that player from GetOwningPlayer, which the widget's
		// touch-screen and navigation checks read. Without a controller the world is used as
		// context.
		APlayerController* Player = GetOwningController().Get();
		UUserWidget* Made = !Design ? nullptr
							 : Player ? CreateWidget<UUserWidget>(Player, Design.Get())
									  : CreateWidget<UUserWidget>(GetWorld(), Design.Get());
		// A design of another widget class gives null here, and the steps that follow are then
		// skipped.
		WebBrowserWidget = Cast<UVornicWebBrowserWidget>(Made);
		if (WebBrowserWidget)
		{
			WebBrowserWidget->Initialize();
			if (WebBrowserWidget->RasterScaleBox)
			{
				// Applies a scale that SetWidgetComponentsSize may have stored before there was a
				// widget.
				WebBrowserWidget->RasterScaleBox->SetUserSpecifiedScale(RasterScale);
			}
			if (UVornicWebBrowser* Browser = GetBrowser())
			{
				Browser->SetRasterScale(RasterScale);
			}
			BindBridge();
			// Registered inside the creation block, so only once, and before ShowWebBrowser starts
			// a load, so the first completion is not missed.
			WebBrowserWidget->OnPageLoaded.AddUObject(this, &AVornicWebBrowserGUIActor::HandlePageLoaded);
		}
	}
	if (IsTouchScreen())
	{
		SetUpNativeLayout();
	}
	else if (WebBrowserWidget)
	{
		// On touch screens the page widget is not put on a component; it appears only when the
		// layout's button adds it to the viewport.
		WebBrowserWidgetComponent->SetWidget(WebBrowserWidget);
	}
	if (WebBrowserWidget)
	{
		WebBrowserWidget->SetWebBrowserOwner(this);
	}
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::TrueColor, GetShownWidgetComponent());
	ShowWebBrowser(true);
	if (WebBrowserWidget)
	{
		WebBrowserWidget->bShowURL = bShowURL;
		WebBrowserWidget->ApplyURLVisibility();
	}
}

void AVornicWebBrowserGUIActor::ShowWebBrowser(bool bShow)
{
	if (GetNetMode() == NM_DedicatedServer || !WebBrowserWidget)
	{
		return;
	}
	if (!bShow)
	{
		bBrowserShown = false;
		// Must come before Destroy: through Close it queues SelfDestroy, which is refused once the
		// actor is being destroyed. When the queued call runs, it does nothing if the actor has
		// gone by then.
		WebBrowserWidget->NativeDestruct();
		Destroy();
		return;
	}
	WebBrowserWidget->NativeConstruct();
	if (IsTouchScreen())
	{
		NativeWebBrowserLayoutComponent->SetVisibility(true);
		// Visibility is not passed to children here, so the native layout attached to this
		// component stays visible.
		WebBrowserWidgetComponent->SetVisibility(false);
		AVornicController* Controller = GetOwningController().Get();
		if (AVornicDesktopCharacter* Desktop = Controller ? Cast<AVornicDesktopCharacter>(Controller->GetPawn()) : nullptr)
		{
			Desktop->ToggleMouse(true);
		}
	}
	else
	{
		WebBrowserWidget->SetVisibility(ESlateVisibility::Visible);
		WebBrowserWidgetComponent->SetVisibility(true);
	}
	bBrowserShown = true;
	LoadContent();
}

void AVornicWebBrowserGUIActor::ToggleView(UVornicUserWidget* Sender, const FVornicEventData& Data)
{
	(void)Sender;
	(void)Data;
	ShowWebBrowser(!bBrowserShown);
}

void AVornicWebBrowserGUIActor::ShowCloseButton(bool bShow)
{
	if (WebBrowserWidget)
	{
		WebBrowserWidget->bShowCloseButton = bShow;
	}
}

void AVornicWebBrowserGUIActor::ShowURL(bool bShow)
{
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	// Stored even without a widget, so that LoadContent can apply the choice later.
	bShowURL = bShow;
	if (WebBrowserWidget)
	{
		// An authored page never shows the address bar.
		WebBrowserWidget->bShowURL = bShowURL && HTML.IsEmpty();
		WebBrowserWidget->ApplyURLVisibility();
	}
}

// Authored HTML takes precedence; the address is used only when HTML is empty.
void AVornicWebBrowserGUIActor::LoadContent()
{
	if (!WebBrowserWidget)
	{
		return;
	}
	WebBrowserWidget->bShowURL = bShowURL && HTML.IsEmpty();
	WebBrowserWidget->ApplyURLVisibility();
	UVornicWebBrowser* Browser = GetBrowser();
	if (HTML.IsEmpty())
	{
		// Only web addresses are shown; anything else would read local files or run script.
		if (!IsWebAddress(URL))
		{
			if (!URL.IsEmpty())
			{
				UE_LOG(LogTemp, Warning, TEXT("A web panel loads only http and https addresses; the address is refused"));
			}
			return;
		}
		WebBrowserWidget->SetURL(URL);
		// Refreshes the trusted origin for the current address before the page starts to load.
		BindBridge();
		if (Browser)
		{
			Browser->InitialURL = URL;
			Browser->LoadURL(URL);
		}
		return;
	}
	// Works on a copy, so HTML stays as authored and a repeated load does not inject the shim into
	// a page that already has it.
	FString Page = HTML;
	if (GetOwnerBridge())
	{
		UVornicWebPageBridgeComponent::InjectIntoHead(Page, UVornicWebPageBridgeComponent::ShimHtml());
	}
	BindBridge();
	WebBrowserWidget->PendingHtml = MoveTemp(Page);
	WebBrowserWidget->bHtmlPending = true;
	// Hands the page over at once if the native view exists; otherwise it stays pending and is
	// tried again when the browser next reports a finished load.
	WebBrowserWidget->FlushPendingHtml();
}

void AVornicWebBrowserGUIActor::HandlePageLoaded()
{
	UVornicWebPageBridgeComponent* Bridge = GetOwnerBridge();
	if (!Bridge)
	{
		return;
	}
	// A URL page gets the shim now; an authored page was built with it.
	Bridge->PageLoaded(!HTML.IsEmpty());
}

void AVornicWebBrowserGUIActor::ExecuteJavascript(const FString& Script)
{
	if (UVornicWebBrowser* Browser = GetBrowser())
	{
		Browser->ExecuteJavascript(Script);
	}
}

void AVornicWebBrowserGUIActor::SetWebBrowserOwner(AVornicTransformNode* Node)
{
	// Kept even when there is no widget yet, so that the bridge can be bound to this node once the
	// widget is made.
	OwnerNode = Node;
	if (!WebBrowserWidget)
	{
		return;
	}
	BindBridge();
	WebBrowserWidget->SetWebBrowserOwner(this);
	SetInitialLocation(Node);
	if (GetNetMode() != NM_DedicatedServer)
	{
		WebBrowserWidget->bShowCloseButton = true;
	}
	SetActorRelativeScale3D(FVector(0.15));
}

AVornicTransformNode* AVornicWebBrowserGUIActor::GetWebBrowserOwner() const
{
	return OwnerNode.Get();
}

// Places the panel above the node. With a node centre at height 100, a node height of 50 and a
// panel height of 40, the panel centre goes to 100 + 50 + 0.75 * 40 = 180; its lower edge at 160
// then clears the node's top at 125.
void AVornicWebBrowserGUIActor::SetInitialLocation(AVornicTransformNode* Node)
{
	AVornicTransformNode* Owner = OwnerNode.Get();
	if (!Node || !Owner || !WebBrowserWidgetComponent)
	{
		return;
	}
	const FBox NodeBox = Owner->GetOverallBoundingBox();
	FVector PanelOrigin;
	FVector PanelExtent;
	GetActorBounds(false, PanelOrigin, PanelExtent);
	const double PanelHeight = 2.0 * PanelExtent.Z;
	// A node without a valid box is treated as a point at its actor location with no height.
	const FVector Centre = NodeBox.IsValid ? NodeBox.GetCenter() : Owner->GetActorLocation();
	const double NodeHeight = NodeBox.IsValid ? NodeBox.GetSize().Z : 0.0;
	WebBrowserWidgetComponent->SetWorldLocation(FVector(Centre.X, Centre.Y, Centre.Z + NodeHeight + 0.75 * PanelHeight));
}

// Gives the longer side 1024 pixels and scales the panel back to 1 by 1 unit. Height 2 and width 1
// give a ratio of 2, a draw size of 512 by 1024 and a Y scale of 2/1024, so 512 pixels span 1 unit
// across and 1024 span 1 unit up.
void AVornicWebBrowserGUIActor::UpdateAspectRatio(float Height, float Width)
{
	if (!WebBrowserWidgetComponent)
	{
		return;
	}
	// The comparisons are negated so that NaN fails them too, along with zero, negative and
	// infinite sizes; all of these get a square panel.
	if (!(Height >= 1e-8f) || !(Width >= 1e-8f) || !FMath::IsFinite(Height) || !FMath::IsFinite(Width))
	{
		WebBrowserWidgetComponent->SetDrawSize(FVector2D(1024.0, 1024.0));
		SetActorRelativeScale3D(FVector(0.001));
		return;
	}
	const double Ratio = double(Height) / double(Width);
	if (Height > Width)
	{
		WebBrowserWidgetComponent->SetDrawSize(FVector2D(1024.0 / Ratio, 1024.0));
		SetActorRelativeScale3D(FVector(1.0 / 1024.0, Ratio / 1024.0, 1.0 / 1024.0));
	}
	else
	{
		WebBrowserWidgetComponent->SetDrawSize(FVector2D(1024.0, 1024.0 * Ratio));
		SetActorRelativeScale3D(FVector(1.0 / 1024.0, 1.0 / 1024.0, 1.0 / (1024.0 * Ratio)));
	}
}

// Turns the panel's X axis towards the viewer's eye, with roll held at zero so the page stays
// upright.
void AVornicWebBrowserGUIActor::Clients_UpdateWebBrowserWithView_Implementation()
{
	const IVornicCharacterInterface* Character = GetOwningCharacter();
	if (!Character || !WebBrowserWidgetComponent)
	{
		return;
	}
	FVector ViewLocation;
	FRotator ViewRotation;
	Character->GetView(ViewLocation, ViewRotation);
	FVector Direction = ViewLocation - WebBrowserWidgetComponent->GetComponentLocation();
	// When the eye sits on the panel there is no direction to normalise; the zero vector then
	// gives a zero rotation.
	Direction = Direction.SizeSquared() < 1e-8 ? FVector::ZeroVector : Direction.GetSafeNormal();
	FRotator Facing = Direction.Rotation();
	Facing.Roll = 0.0;
	WebBrowserWidgetComponent->SetWorldRotation(Facing);
}

// The scale is remembered for a widget made later, and both components get the same draw size, so
// either can be the one shown.
void AVornicWebBrowserGUIActor::SetWidgetComponentsSize(FVector2D DrawSize, float Scale)
{
	RasterScale = Scale;
	if (WebBrowserWidget && WebBrowserWidget->RasterScaleBox)
	{
		WebBrowserWidget->RasterScaleBox->SetUserSpecifiedScale(Scale);
	}
	if (UVornicWebBrowser* Browser = GetBrowser())
	{
		Browser->SetRasterScale(Scale);
	}
	WebBrowserWidgetComponent->SetDrawSize(DrawSize);
	NativeWebBrowserLayoutComponent->SetDrawSize(DrawSize);
}

void AVornicWebBrowserGUIActor::OnOpen2DBrowserButCliked()
{
	if (!WebBrowserWidget)
	{
		return;
	}
	// From now on Close takes the page off the viewport instead of destroying the panel.
	WebBrowserWidget->bOpenedIn2D = true;
	WebBrowserWidget->AddToViewport(10000);
	if (UVornicWebBrowser* Browser = GetBrowser())
	{
		Browser->ReloadWebBrowser();
	}
	if (WebBrowserWidget->GetVisibility() != ESlateVisibility::Visible)
	{
		WebBrowserWidget->SetVisibility(ESlateVisibility::Visible);
	}
	WebBrowserWidgetComponent->SetVisibility(false);
}

// With authority the destruction goes out through Clients_Destroy. A client asks the server
// through its controller's RPC caller, because Unreal accepts server calls only on actors owned by
// that connection; without a controller or caller nothing happens.
void AVornicWebBrowserGUIActor::SelfDestroy()
{
	if (HasAuthority())
	{
		Clients_Destroy();
		return;
	}
	AVornicController* Controller = GetOwningController().Get();
	if (UVornicGlobalRpcCaller* Relay = Controller ? Controller->GetGlobalRpcCaller() : nullptr)
	{
		Relay->Server_DestroyWebBrowser(this);
	}
}

void AVornicWebBrowserGUIActor::Clients_Destroy_Implementation()
{
	Destroy();
}

// Pointer --------------------------------------------------------------------------------------------

bool AVornicWebBrowserGUIActor::IsPanelComponent(const UPrimitiveComponent* Component) const
{
	// Null is refused, so a pointer without a recorded component never counts as being on the
	// panel.
	return Component && (Component == WebBrowserWidgetComponent || Component == NativeWebBrowserLayoutComponent);
}

bool AVornicWebBrowserGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	if (!WebBrowserWidget || !IsPanelComponent(Hit.GetComponent()))
	{
		return false;
	}
	return TakeWidgetHit(Hit, Cast<UWidgetComponent>(Hit.GetComponent()), InteractionID);
}

// Takes no hit of its own: it relies on the one recorded for this interaction ID, so a hit must
// have been reported before a press can reach the page.
void AVornicWebBrowserGUIActor::OnPress(int32 InteractionID)
{
	if (!IsPanelComponent(GetRecordedPointerHit(InteractionID)))
	{
		return;
	}
	UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID);
	if (!Pointer)
	{
		return;
	}
	PressRecordedPointer(InteractionID, true);
	// Off headsets a pressed text field takes the keyboard.
	const AVornicController* Controller = GetOwningController().Get();
	const bool bHeadset = Controller && (Controller->IsVRMode() || Controller->GetDeviceDataCategory() == EDeviceCategory::eStandaloneHMD);
	if (Pointer->IsOverFocusableWidget() && !bHeadset && FSlateApplication::IsInitialized())
	{
		// The path is weak because the hovered widget may have gone since it was recorded, so it
		// is tested before its last, innermost widget takes the focus.
		const FWeakWidgetPath& Hovered = Pointer->GetHoveredWidgetPath();
		if (Hovered.IsValid())
		{
			FSlateApplication::Get().SetKeyboardFocus(Hovered.GetLastWidget().Pin(), EFocusCause::SetDirectly);
		}
	}
}

void AVornicWebBrowserGUIActor::OnRelease(int32 InteractionID)
{
	if (IsPanelComponent(GetRecordedPointerHit(InteractionID)))
	{
		PressRecordedPointer(InteractionID, false);
	}
}

void AVornicWebBrowserGUIActor::OnMouseWheel(float Amount, int32 InteractionID)
{
	// A NaN or infinite wheel amount is dropped before it can reach the page's scrolling.
	if (!IsPanelComponent(GetRecordedPointerHit(InteractionID)) || !FMath::IsFinite(Amount))
	{
		return;
	}
	if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
	{
		Pointer->ScrollWheel(Amount);
	}
}

void AVornicWebBrowserGUIActor::EndGUIHit(int32 InteractionID)
{
	if (WebBrowserWidget)
	{
		EndRecordedPointer(InteractionID);
	}
}
