/*
 * Shows a web page on a panel fitted to a scene node and shares its URL, HTML and visibility over
 * the network. The authority spawns the panel in BeginPlay; a client receives the pointer by
 * replication, and OnRep_CorrectWidget then sets the panel up and hands it the page. Later page
 * changes go through PushPage. Place and resolution go through FixWebBrowserTransform, which Tick
 * calls when the node has moved, a draw size has arrived or the wanted raster scale differs.
 * PlacedTransform and PageRaster carry the last fit between frames.
 */
#include "SceneNodes/VornicWebBrowserNode.h"

#include "Characters/VornicController.h"
#include "Components/WidgetComponent.h"
#include "Engine/World.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicNodePanelPlacement.h"

AVornicWebBrowserNode::AVornicWebBrowserNode()
{
	PrimaryActorTick.bCanEverTick = true;
	// This group ticks after the cameras have been updated, so the raster scale is chosen for the
	// view of the current frame.
	PrimaryActorTick.TickGroup = TG_PostUpdateWork;
	bReplicates = true;
	PageBridge = CreateDefaultSubobject<UVornicWebPageBridgeComponent>(TEXT("PageBridge"));
	PageBridge->RunScript.BindUObject(this, &AVornicWebBrowserNode::RunPageScript);
}

void AVornicWebBrowserNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicWebBrowserNode, URL);
	DOREPLIFETIME(AVornicWebBrowserNode, HTML);
	DOREPLIFETIME(AVornicWebBrowserNode, bShowURL);
	DOREPLIFETIME(AVornicWebBrowserNode, WebBrowserGUIActor);
	DOREPLIFETIME(AVornicWebBrowserNode, bBrowserVisibility);
}

AVornicTransformNode* AVornicWebBrowserNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicWebBrowserNode>() : nullptr;
}

bool AVornicWebBrowserNode::HasLivePanel() const
{
	// The second test catches a panel whose destruction has begun while the pointer still counts
	// as valid.
	return IsValid(WebBrowserGUIActor) && !WebBrowserGUIActor->IsActorBeingDestroyed();
}

void AVornicWebBrowserNode::BeginPlay()
{
	Super::BeginPlay();
	UWorld* World = GetWorld();
	if (!World || !HasAuthority())
	{
		return;
	}
	FActorSpawnParameters Params;
	// The replicated panel is made where the node has authority, a dedicated server included, and
	// owned by the world's first player there, whoever's machine that is.
	Params.Owner = Cast<AVornicController>(World->GetFirstPlayerController());
	WebBrowserGUIActor = World->SpawnActor<AVornicWebBrowserGUIActor>(Params);
	// On a dedicated server OnRep_CorrectWidget returns at once, so this call is the one that
	// places the panel there.
	FixWebBrowserTransform();
	// Replication callbacks do not fire by themselves on the authority in C++, so the shared setup
	// is called by hand.
	OnRep_CorrectWidget();
}

void AVornicWebBrowserNode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (IsValid(WebBrowserGUIActor))
	{
		WebBrowserGUIActor->Destroy();
	}
}

void AVornicWebBrowserNode::OnRep_CorrectWidget()
{
	if (GetNetMode() == NM_DedicatedServer || !HasLivePanel())
	{
		return;
	}
	USceneComponent* PanelRoot = WebBrowserGUIActor->GetRootComponent();
	if (PanelRoot)
	{
		// These are starting values; FixWebBrowserTransform sets the final place and scale below.
		PanelRoot->SetRelativeScale3D(FVector(0.001));
		PanelRoot->SetRelativeLocationAndRotation(FVector::ZeroVector, FRotator::ZeroRotator);
		PanelRoot->SetMobility(GetNodeMobility());
	}
	WebBrowserGUIActor->bFreePlacement = false;
	WebBrowserGUIActor->SetWebBrowserOwner(this);
	FixWebBrowserTransform();
	if (!HasAuthority())
	{
		// The panel can reach a client later than the node does, so the page is handed over once
		// the panel is there.
		FinalizeLoad();
	}
}

void AVornicWebBrowserNode::FinalizeLoad()
{
	if (HasLivePanel())
	{
		WebBrowserGUIActor->URL = URL;
		WebBrowserGUIActor->HTML = HTML;
		WebBrowserGUIActor->ShowURL(bShowURL);
	}
	if (PageBridge)
	{
		PageBridge->FinalizeLoad();
	}
	// The node's own record (place, parent, visibility) applies as for every node; without it a
	// client's browser node would never follow the authority's.
	if (!bLoadFinalized)
	{
		Super::FinalizeLoad();
	}
}

void AVornicWebBrowserNode::PushPage()
{
	if (!HasLivePanel())
	{
		return;
	}
	// Both fields are copied before loading, so the panel does not pair a new URL with old HTML.
	WebBrowserGUIActor->URL = URL;
	WebBrowserGUIActor->HTML = HTML;
	WebBrowserGUIActor->LoadContent();
}

void AVornicWebBrowserNode::SetURL(FString Address)
{
	URL = MoveTemp(Address);
	// A new URL discards inline HTML. SetHTML, in contrast, leaves the URL in place.
	HTML.Empty();
	PushPage();
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteBrowserPage(this);
	}
}

void AVornicWebBrowserNode::SetHTML(FString Text)
{
	HTML = MoveTemp(Text);
	PushPage();
}

void AVornicWebBrowserNode::OnRep_BrowserURL()
{
	// SetURL can change both replicated fields and so fire both callbacks; each pushes the full
	// pair, so their order does not matter.
	PushPage();
}

void AVornicWebBrowserNode::OnRep_BrowserHTML()
{
	PushPage();
}

void AVornicWebBrowserNode::RunPageScript(const FString& Script)
{
	// Scripts are not queued: one that comes while there is no live panel is dropped.
	if (HasLivePanel())
	{
		WebBrowserGUIActor->ExecuteJavascript(Script);
	}
}

void AVornicWebBrowserNode::FixWebBrowserTransform()
{
	if (!HasLivePanel() || !GetBaseComponent())
	{
		return;
	}
	USceneComponent* PanelRoot = WebBrowserGUIActor->GetRootComponent();
	if (!PanelRoot)
	{
		return;
	}
	const FTransform NodeWorld = GetBaseComponent()->GetComponentTransform();
	VornicNodePanelPlacement::PlacePanelRoot(*PanelRoot, NodeWorld);
	PlacedTransform = NodeWorld;
	UWidgetComponent* Widget = WebBrowserGUIActor->GetShownWidgetComponent();
	if (!Widget)
	{
		return;
	}
	// Read now because the last statement overwrites the root's scale.
	const FVector Scale = PanelRoot->GetComponentScale();
	PageRaster.BaseSize = VornicNodePanelPlacement::DrawSizeFor(Scale.Y, Scale.Z);
	const float RasterScale = PageRaster.Next(*Widget, PanelRoot->GetComponentTransform(), FVector2D(1000.0, 1000.0));
	const FVector2D Size = PageRaster.DrawSize(RasterScale);
	const FVector2D Current = Widget->GetCurrentDrawSize();
	// Resizing is skipped while size and raster scale are unchanged, since this method also runs
	// for plain moves.
	if (FMath::Abs(Size.X - Current.X) > 1e-4 || FMath::Abs(Size.Y - Current.Y) > 1e-4 || RasterScale != PageRaster.LastScale)
	{
		WebBrowserGUIActor->SetWidgetComponentsSize(Size, RasterScale);
		const UWorld* World = GetWorld();
		PageRaster.Applied(RasterScale, World ? World->GetRealTimeSeconds() : 0.0);
	}
	const FVector2D Laid = PageRaster.ScaleFor(*Widget, Size);
	// Cancels the raster resolution, so more pixels sharpen the page without enlarging it. With
	// Scale.Y 2, a laid-out width of 1000 gives 2 and a width of 2000 gives 1, the same world
	// width both times. The lower bound of 1 prevents a division by zero.
	PanelRoot->SetWorldScale3D(FVector(1.0, 1000.0 * Scale.Y / FMath::Max(Laid.X, 1.0), 1000.0 * Scale.Z / FMath::Max(Laid.Y, 1.0)));
}

void AVornicWebBrowserNode::PlaceIfMoved()
{
	if (GetBaseComponent() && VornicNodePanelPlacement::HasMoved(GetBaseComponent()->GetComponentTransform(), PlacedTransform))
	{
		FixWebBrowserTransform();
	}
}

void AVornicWebBrowserNode::Tick(float DeltaSeconds)
{
	// The base node's tick is not run.
	AActor::Tick(DeltaSeconds);
	if (!bNodeVisible || !HasLivePanel())
	{
		return;
	}
	UWidgetComponent* Widget = WebBrowserGUIActor->GetShownWidgetComponent();
	if (HasAuthority() && GetBaseComponent() && VornicNodePanelPlacement::HasMoved(GetBaseComponent()->GetComponentTransform(), PlacedTransform))
	{
		FixWebBrowserTransform();
		// One refit a frame is enough, because it also chooses the raster scale again.
		return;
	}
	if (!Widget)
	{
		return;
	}
	if (PageRaster.DrawSizeArrived(*Widget))
	{
		FixWebBrowserTransform();
		return;
	}
	const USceneComponent* PanelRoot = WebBrowserGUIActor->GetRootComponent();
	if (PanelRoot && PageRaster.Next(*Widget, Widget->GetComponentTransform(), PageRaster.RecordedSize) != PageRaster.LastScale)
	{
		FixWebBrowserTransform();
	}
}

void AVornicWebBrowserNode::SetVisibility(bool bVisible, bool bPropagate)
{
	Super::SetVisibility(bVisible, bPropagate);
	if (HasLivePanel() && GetBaseComponent())
	{
		const bool bShown = GetBaseComponent()->GetVisibleFlag();
		if (USceneComponent* PanelRoot = WebBrowserGUIActor->GetRootComponent())
		{
			PanelRoot->SetVisibility(bShown, true);
		}
		if (HasAuthority())
		{
			// Replicating this flag lets OnRep_BrowserVisibility repeat the change on clients.
			bBrowserVisibility = bShown;
		}
	}
	PlaceIfMoved();
}

void AVornicWebBrowserNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag)
{
	Super::SetViewerVisibility(bVisible, bPropagate, bPropagateFlag);
	if (HasLivePanel() && GetBaseComponent())
	{
		// Unlike SetVisibility, this does not write bBrowserVisibility, so the change is not sent
		// on through that flag.
		if (USceneComponent* PanelRoot = WebBrowserGUIActor->GetRootComponent())
		{
			PanelRoot->SetVisibility(GetBaseComponent()->GetVisibleFlag(), true);
		}
	}
	PlaceIfMoved();
}

void AVornicWebBrowserNode::OnRep_BrowserVisibility()
{
	if (HasLivePanel())
	{
		if (USceneComponent* PanelRoot = WebBrowserGUIActor->GetRootComponent())
		{
			PanelRoot->SetVisibility(bBrowserVisibility, true);
		}
	}
	PlaceIfMoved();
}

void AVornicWebBrowserNode::HideGUIActor()
{
	if (HasLivePanel())
	{
		WebBrowserGUIActor->SetActorHiddenInGame(true);
	}
}

AVornicTransformNode* AVornicWebBrowserNode::CopyNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::CopyNode(bCopyActions);
	if (AVornicWebBrowserNode* Browser = Cast<AVornicWebBrowserNode>(Copy))
	{
		// The fields are assigned directly because SetURL would empty the HTML and load the page
		// before the other fields are in place.
		Browser->URL = URL;
		Browser->HTML = HTML;
		Browser->bShowURL = bShowURL;
		Browser->BrowserSize = BrowserSize;
		// The copy's panel was spawned empty at its begin play: the page and the address bar reach it here.
		Browser->FinalizeLoad();
	}
	return Copy;
}
