/*
 * Shows a box in the scene while a document node loads, then gives the loaded node the box's place
 * and the player's hold on it. Spawn makes the actor and its document on the machine with
 * authority, and Start binds the document's events and begins loading. Those events size the box,
 * raise a progress column inside it and end in SetupImportedScene or EndFailedPlacement.
 * Standalone, the hand-over follows the read at once; on a server the box stays until every client
 * has the model, and clients hand over in EndPlay. BoundsKnown, bSizedDistancePending and
 * DownloadProgress carry what one event learned to the next.
 */
#include "Readers/VornicPlacementActor.h"

#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/BoxComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Data/VornicReaderTypes.h"
#include "Data/VornicTransform.h"
#include "Engine/LocalPlayer.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Net/UnrealNetwork.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VRPackageTypes.h"
#include "Readers/VornicReadOperation.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	const TCHAR* const CubeMeshPath = TEXT("StaticMesh'/Engine/BasicShapes/Cube.Cube'");
	const TCHAR* const HelperMaterialPath = TEXT("Material'/Game/Material/HelpersMaterial.HelpersMaterial'");
	const TCHAR* const CornerMeshPath = TEXT("StaticMesh'/Game/Props/BoxCorner.BoxCorner'");

	// The box's half size in its own frame.
	constexpr double BoxExtent = 100.0;
	constexpr float DefaultSpawnDistance = 250.0f;

	// "Class'/Path.Name'" to "/Path.Name".
	FString ObjectPathOf(const TCHAR* Reference)
	{
		FString Path(Reference);
		int32 Quote = INDEX_NONE;
		if (Path.FindChar(TEXT('\''), Quote))
		{
			Path = Path.Mid(Quote + 1);
			Path.RemoveFromEnd(TEXT("'"));
		}
		return Path;
	}

	template <typename T>
	T* LoadAsset(const TCHAR* Reference)
	{
		return LoadObject<T>(nullptr, *ObjectPathOf(Reference), nullptr, LOAD_NoWarn);
	}

	// The corners of the box in its own frame and the turn of each marker.
	struct FCornerPlacement
	{
		bool bHiX;
		bool bHiY;
		bool bHiZ;
		FRotator Rotation;
	};
	const FCornerPlacement Corners[8] = {
		{false, false, false, FRotator(90.0, 90.0, 0.0)},
		{false, true, false, FRotator(90.0, 0.0, 0.0)},
		{true, true, false, FRotator(90.0, -90.0, 0.0)},
		{true, false, false, FRotator(90.0, 180.0, 0.0)},
		{false, false, true, FRotator(0.0, 90.0, 0.0)},
		{false, true, true, FRotator(0.0, 0.0, 0.0)},
		{true, true, true, FRotator(0.0, -90.0, 0.0)},
		{true, false, true, FRotator(0.0, 180.0, 0.0)},
	};

	bool IsServer(const AActor& Actor)
	{
		// Standalone gives false here although it has authority, so code behind this check runs
		// only where a server hosts the game.
		const ENetMode Mode = Actor.GetNetMode();
		return Mode == NM_DedicatedServer || Mode == NM_ListenServer;
	}

	// The pawn of this machine's player.
	APawn* LocalPlayerPawn(const UWorld* World)
	{
		const APlayerController* Controller = VornicLocalPlayer::GetController(World);
		APawn* Pawn = IsValid(Controller) ? Controller->GetPawn() : nullptr;
		return IsValid(Pawn) && !Pawn->IsActorBeingDestroyed() ? Pawn : nullptr;
	}

	FVornicSetTargetInfo HandOverInfo(float Distance)
	{
		FVornicSetTargetInfo Info;
		Info.bEnableSceneBuild = false;
		Info.bSwapTarget = true;
		Info.InteractionID = -1;
		// Callers pass -1 to say that they have no distance; zero counts as none too.
		Info.bHasTargetDistance = Distance > 0.0f;
		Info.TargetDistance = Info.bHasTargetDistance ? Distance : 0.0f;
		return Info;
	}

	bool IsLiveNode(const AVornicTransformNode* Node)
	{
		return IsValid(Node) && !Node->IsActorBeingDestroyed();
	}

	// A replicated grab action named "GrabComponent" on the node's first channel, owned by the node so
	// that it goes with it (one made in the transient package would never be freed).
	void AddGrabComponent(AVornicTransformNode& Node)
	{
		UVornicActionGrabComponent* Grab = NewObject<UVornicActionGrabComponent>(&Node, FName(TEXT("GrabComponent")));
		Grab->SetChannel(TriggerChannel::Channel0);
		Grab->SetIsReplicated(true);
		Node.SetInteractionComponent(Grab, TriggerChannel::Channel0);
	}
}

AVornicPlacementActor::AVornicPlacementActor()
{
	// Replicated node properties apply to the placeholder at once.
	SetLoadFinalized(true);
	// A placeholder being placed shows no scene-building actions, only its answers.
	bShowsSceneBuildMenu = false;
	// A node starts visible to everyone; the placeholder only needs to move.
	BaseComponent->SetRelativeTransform(FTransform::Identity);
	BaseComponent->SetMobility(EComponentMobility::Movable);

	PlacementMeshComponent = CreateDefaultSubobject<UBoxComponent>(TEXT("PlacementMeshComponent"));
	PlacementMeshComponent->SetupAttachment(BaseComponent);
	PlacementMeshComponent->SetRelativeTransform(FTransform::Identity);
	PlacementMeshComponent->SetVisibility(false);
	PlacementMeshComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	PlacementMeshComponent->SetMobility(EComponentMobility::Movable);
	PlacementMeshComponent->SetCollisionObjectType(ECC_WorldStatic);
	// This call overwrites the response to every channel, so it has to come before the single
	// channels are opened below.
	PlacementMeshComponent->SetCollisionResponseToAllChannels(ECR_Ignore);
	PlacementMeshComponent->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Block);
	PlacementMeshComponent->SetCollisionResponseToChannel(ECC_WorldDynamic, ECR_Ignore);
	PlacementMeshComponent->SetCollisionResponseToChannel(ECC_GameTraceChannel2, ECR_Block);
	PlacementMeshComponent->SetGenerateOverlapEvents(false);
	PlacementMeshComponent->SetBoxExtent(FVector(BoxExtent), false);
	// Until ApplyBounds brings the real size, the half size is 100 * 0.15 = 15, a cube 30 units
	// wide.
	PlacementMeshComponent->SetRelativeScale3D(FVector(0.15));

	CubeMesh = LoadAsset<UStaticMesh>(CubeMeshPath);
	ParentMaterial = LoadAsset<UMaterial>(HelperMaterialPath);
	CornerMesh = LoadAsset<UStaticMesh>(CornerMeshPath);
}

AVornicPlacementActor::~AVornicPlacementActor() = default;

AVornicPlacementActor* AVornicPlacementActor::Spawn(AActor* Owner, const FString& PathOrUrl, const FTransform& Transform, bool bInKeepNodeLocation,
	bool bInMakeGrabbable)
{
	if (!IsValid(Owner) || !Owner->HasAuthority())
	{
		return nullptr;
	}
	UWorld* World = Owner->GetWorld();
	if (!World)
	{
		return nullptr;
	}
	FActorSpawnParameters Params;
	Params.Owner = Owner;
	AVornicPlacementActor* Actor = World->SpawnActor<AVornicPlacementActor>(Params);
	if (!Actor)
	{
		return nullptr;
	}
	Actor->SetNodeTransform_Internal(Transform, false, true);
	// Spawn neither binds the document's events nor calls LoadDocument. That waits for Start,
	// called directly or through CatalogItemSetup.
	Actor->TheDocument = AVornicDocumentNode::SpawnNewDocumentNode(World, PathOrUrl, false);
	Actor->SourcePath = PathOrUrl;
	Actor->bKeepNodeLocation = bInKeepNodeLocation;
	Actor->bMakeGrabbable = bInMakeGrabbable;
	return Actor;
}

void AVornicPlacementActor::MakeGrabbable()
{
	AddGrabComponent(*this);
}

void AVornicPlacementActor::CatalogItemSetup(const FVornicSetTargetInfo& Info, AVornicController* Controller)
{
	MakeGrabbable();
	if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
	{
		// Sent before Start, so that no progress or end notice raised while loading can reach the
		// room ahead of it.
		Room->NotifyCatalogWait(this);
	}
	Start();
	APawn* Pawn = IsValid(Controller) ? Controller->GetPawn() : nullptr;
	IVornicCharacterInterface* Character = Cast<IVornicCharacterInterface>(Pawn);
	if (!Character)
	{
		return;
	}
	Character->SetSceneBuildTarget(this, Info);
	if (!Info.bHasTargetDistance)
	{
		return;
	}
	RequestedDistance = Info.TargetDistance;
	// If the first update already came during Start, the box has its real size and the distance
	// can be worked out now. Otherwise the flag leaves it to OnReqeustUpdate, or to
	// SetupImportedScene when the package gives no bounds.
	if (BoundsKnown != 0.0f)
	{
		RetargetAtSizedDistance();
	}
	else
	{
		bSizedDistancePending = true;
	}
}

void AVornicPlacementActor::BindDocumentEvents()
{
	// Start and OnRep_DocumentNode both come through here; the flag turns a later call into a
	// no-op.
	if (!IsValid(TheDocument) || bDocumentEventsBound)
	{
		return;
	}
	bDocumentEventsBound = true;
	TheDocument->OnPackageRequestUpdate.BindUObject(this, &AVornicPlacementActor::OnReqeustUpdate);
	TheDocument->OnDocumentReadFinished.BindUObject(this, &AVornicPlacementActor::OnReadFinished);
	TheDocument->OnDocumentReadFailed.BindUObject(this, &AVornicPlacementActor::OnReadFailed);
	TheDocument->OnDocumentReadProgress.BindUObject(this, &AVornicPlacementActor::OnReadProgress);
}

void AVornicPlacementActor::Start()
{
	if (!IsValid(TheDocument))
	{
		return;
	}
	// Bound before loading begins, so that an event raised inside LoadDocument still finds its
	// handler.
	BindDocumentEvents();
	TheDocument->LoadDocument();
	// The handlers bound above can destroy this actor, so its state and the document's are checked
	// again before either is used.
	if (!IsValid(TheDocument) || IsActorBeingDestroyed())
	{
		return;
	}
	if (IsServer(*this))
	{
		SetReplicates(true);
		// The handle keeps a second Start from adding the listener twice. The weak lambda is not
		// run once this actor is gone, and it drops its arguments because OnPlayerDocStateChanged
		// asks the document about all clients itself.
		if (!PlayerStateHandle.IsValid())
		{
			PlayerStateHandle = TheDocument->OnPlayerDocStateChanged.AddWeakLambda(this,
				[this](int32, EVornicDocumentNodeState) { OnPlayerDocStateChanged(); });
		}
	}
	const EVornicDocumentNodeState State = TheDocument->GetServerDocState();
	if (State == EVornicDocumentNodeState::eAcquiring || State == EVornicDocumentNodeState::eReading)
	{
		UpdateCorners();
		SetupProgressMesh();
		DownloadProgress = 0;
	}
}

FBox AVornicPlacementActor::GetBoxBounds() const
{
	// The empty box is marked invalid, which RetargetAtSizedDistance tests before it uses the
	// extent.
	if (!PlacementMeshComponent)
	{
		return FBox(ForceInit);
	}
	// These bounds lie along the world axes, so a turned box reports a larger volume than its own
	// sides would give.
	const FBoxSphereBounds Bounds = PlacementMeshComponent->CalcBounds(PlacementMeshComponent->GetComponentTransform());
	return FBox(Bounds.Origin - Bounds.BoxExtent, Bounds.Origin + Bounds.BoxExtent);
}

float AVornicPlacementActor::GetMinBoxScale() const
{
	// The smallest axis decides, so that the corner markers stay in proportion to the thinnest
	// side of a flat or narrow box.
	return PlacementMeshComponent ? float(PlacementMeshComponent->GetComponentScale().GetMin()) : 1.0f;
}

FBox AVornicPlacementActor::GetOverallBoundingBox()
{
	return GetBoxBounds();
}

UPrimitiveComponent* AVornicPlacementActor::GetValidBoundComponent()
{
	return PlacementMeshComponent;
}

// Requests to switch collision have no effect here: the box keeps the query-only collision set in
// the constructor. Single channels can still be changed through SetCollisionResponse.
void AVornicPlacementActor::SetNodeCollisionEnabled(bool /*bEnable*/)
{
}

void AVornicPlacementActor::SetCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response)
{
	if (PlacementMeshComponent)
	{
		PlacementMeshComponent->SetCollisionResponseToChannel(Channel, Response);
	}
}

// Every call makes a new instance owned by this actor, so recolouring the corners leaves the
// progress column alone. The result can be null, which callers check before setting parameters.
UMaterialInstanceDynamic* AVornicPlacementActor::MakeHelperMaterial() const
{
	UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(ParentMaterial, const_cast<AVornicPlacementActor*>(this));
	if (Material)
	{
		Material->SetScalarParameterValue(FName(TEXT("Power")), 2.0f);
	}
	return Material;
}

void AVornicPlacementActor::BuildCorners()
{
	if (!PlacementMeshComponent)
	{
		return;
	}
	UMaterialInstanceDynamic* Material = MakeHelperMaterial();
	if (Material)
	{
		Material->SetVectorParameterValue(FName(TEXT("Color")), FLinearColor(1.0f, 1.0f, 1.0f, 1.0f));
	}
	for (UStaticMeshComponent* Old : CornersMeshComponent)
	{
		if (IsValid(Old))
		{
			Old->DestroyComponent();
		}
	}
	CornersMeshComponent.SetNum(8);
	// Bounds under the identity transform leave out the component's scale and run from -100 to
	// 100. The X range serves all three axes because the unscaled box is a cube.
	const FBoxSphereBounds Local = PlacementMeshComponent->CalcBounds(FTransform::Identity);
	const double Lo = Local.Origin.X - Local.BoxExtent.X;
	const double Hi = Local.Origin.X + Local.BoxExtent.X;
	const float Scale = 70.0f * GetMinBoxScale();
	for (int32 Index = 0; Index < 8; ++Index)
	{
		const FCornerPlacement& Corner = Corners[Index];
		UStaticMeshComponent* Marker = NewObject<UStaticMeshComponent>(this, FName(*FString::Printf(TEXT("Corner_%i"), Index)));
		Marker->SetupAttachment(PlacementMeshComponent);
		Marker->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		// Set in world terms, so that a box with unequal sides does not stretch its markers. It
		// holds only until the box is scaled again, which is why ApplyBounds calls UpdateCorners.
		Marker->SetWorldScale3D(FVector(Scale));
		// The factor puts a marker at 102 rather than 100 on each axis, just outside the box.
		// Being relative, the place follows the box when it is resized.
		Marker->SetRelativeLocation(1.02 * FVector(Corner.bHiX ? Hi : Lo, Corner.bHiY ? Hi : Lo, Corner.bHiZ ? Hi : Lo));
		Marker->SetRelativeRotation(Corner.Rotation);
		Marker->SetStaticMesh(CornerMesh);
		// All eight markers share this one instance; SetNodeHighlight relies on that.
		Marker->SetMaterial(0, Material);
		Marker->RegisterComponent();
		CornersMeshComponent[Index] = Marker;
	}
}

void AVornicPlacementActor::UpdateCorners()
{
	const float Scale = 80.0f * GetMinBoxScale();
	for (UStaticMeshComponent* Marker : CornersMeshComponent)
	{
		if (IsValid(Marker))
		{
			Marker->SetWorldScale3D(FVector(Scale));
		}
	}
}

void AVornicPlacementActor::SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren)
{
	Super::SetNodeHighlight(Code, bPropagate, bOnlyAttachedChildren);
	// Recolouring the first marker's material recolours all of them, as they share it. Before
	// BuildCorners has run there is no marker, and only the base class acts.
	UStaticMeshComponent* First = CornersMeshComponent.Num() > 0 ? CornersMeshComponent[0] : nullptr;
	UMaterialInstanceDynamic* Material = IsValid(First) ? Cast<UMaterialInstanceDynamic>(First->GetMaterial(0)) : nullptr;
	if (Material)
	{
		Material->SetVectorParameterValue(FName(TEXT("Color")), Code == 0 ? FLinearColor(1.0f, 1.0f, 1.0f, 1.0f) : FLinearColor(1.0f, 1.0f, 0.0f, 1.0f));
	}
}

void AVornicPlacementActor::SetupProgressMesh()
{
	if (!PlacementMeshComponent)
	{
		return;
	}
	UMaterialInstanceDynamic* Material = MakeHelperMaterial();
	if (Material)
	{
		Material->SetVectorParameterValue(FName(TEXT("Color")), FLinearColor(0.151953f, 0.606731f, 1.0f, 1.0f));
		Material->SetScalarParameterValue(FName(TEXT("Opacity")), 0.1f);
	}
	UStaticMeshComponent* Column = NewObject<UStaticMeshComponent>(this, FName(TEXT("ProgressMeshComponent")));
	Column->SetupAttachment(PlacementMeshComponent);
	Column->SetRelativeTransform(FTransform::Identity);
	Column->SetVisibility(true);
	Column->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Column->SetStaticMesh(CubeMesh);
	Column->SetMaterial(0, Material);
	Column->RegisterComponent();
	ProgressMeshComponent = Column;
}

void AVornicPlacementActor::ScaleMeshWithProgress(int32 Percent)
{
	if (IsValid(ProgressMeshComponent) && PlacementMeshComponent)
	{
		const float Fraction = float(Percent) / 100.0f;
		// The added hundredth keeps the column from being flat at zero percent.
		const float Height = Fraction + 0.01f;
		const FBoxSphereBounds Local = PlacementMeshComponent->CalcBounds(FTransform::Identity);
		const double Bottom = Local.Origin.Z - Local.BoxExtent.Z;
		// The engine cube is 100 units wide and centred on its origin, so a scale of 2 fills the
		// box sideways. At 50 percent the height is 0.51: the column is 102 units tall with its
		// centre at -100 + 51 = -49, and so reaches from the floor at -100 up to 2.
		ProgressMeshComponent->SetRelativeScale3D(FVector(2.0, 2.0, 2.0 * Height));
		ProgressMeshComponent->SetRelativeLocation(FVector(Local.Origin.X, Local.Origin.Y, Bottom + 100.0 * Height));
	}
	if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
	{
		Room->NotifyCatalogProgress(this, float(Percent) / 100.0f);
	}
}

void AVornicPlacementActor::ApplyBounds(const FBox& Box)
{
	if (!PlacementMeshComponent)
	{
		return;
	}
	const FVector Size = Box.Max - Box.Min;
	// The unscaled box is 200 units wide, so half the size as scale makes one unit of the bounds
	// 100 units of the box's parent: a side of 4 gives scale 2 and a width of 400. Only the size
	// is used; the centre of the bounds does not move the box.
	PlacementMeshComponent->SetRelativeScale3D(FVector(FMath::Abs(Size.X), FMath::Abs(Size.Y), FMath::Abs(Size.Z)) * 0.5);
	UpdateCorners();
}

bool AVornicPlacementActor::RetargetAtSizedDistance()
{
	float Distance = 0.0f;
	IVornicCharacterInterface* Character = nullptr;
	const FBox Box = GetBoxBounds();
	// Fails when the local player does not hold this placeholder, since GetSizedSpawnDistance then
	// gives no character.
	if (!Box.IsValid || !GetSizedSpawnDistance(Box.GetExtent(), Distance, &Character) || !Character)
	{
		return false;
	}
	Character->SetSceneBuildTarget(this, HandOverInfo(Distance));
	return true;
}

void AVornicPlacementActor::OnReqeustUpdate(TSharedPtr<FVRPackageCache> Cache, int32 Progress)
{
	// An update without a cache means there is no package to wait for, so the placement ends as
	// failed.
	if (!Cache.IsValid())
	{
		EndFailedPlacement();
		return;
	}
	// Runs for the first update only, with or without bounds in it. Without them BoundsKnown stays
	// 0, which tells SetupImportedScene to measure the model itself.
	if (bAwaitingFirstUpdate)
	{
		const FBox* Bounds = Cache->MetaData ? &Cache->MetaData->BoundingBox : nullptr;
		if (Bounds && Bounds->IsValid)
		{
			ApplyBounds(*Bounds);
			BoundsKnown = 1.0f;
			// The player is given this same actor as target again because its size has just
			// changed, with a new distance only if CatalogItemSetup left one to be worked out.
			if (bSizedDistancePending)
			{
				RetargetAtSizedDistance();
			}
			else
			{
				ReplaceTarget(this, -1.0f);
			}
			// This property is replicated, so the value set on the server also sizes the box on
			// clients, through OnRep_ServerBounds or BeginPlay.
			ServerBounds = *Bounds;
		}
		SetupProgressMesh();
		DownloadProgress = 0;
		ScaleMeshWithProgress(0);
		bAwaitingFirstUpdate = false;
	}
	// With these two values skipped, DownloadProgress stays 0 until a download has really
	// advanced, and OnReadProgress reads that 0 as no download.
	if (Progress != 0 && Progress != -1)
	{
		DownloadProgress = Progress;
		// Downloading fills the first 85 percent of the column, in whole numbers: a progress of 50
		// shows as 42.
		ScaleMeshWithProgress(Progress * 85 / 100);
	}
}

void AVornicPlacementActor::OnReadProgress(const FVornicReadOperation* Operation)
{
	const int32 Percent = Operation ? Operation->ProgressPercent : 0;
	// After a download, reading fills the last 15 percent, so 40 shows as 6 + 85 = 91. With no
	// download seen, reading has the whole column and 40 shows as 40.
	ScaleMeshWithProgress(DownloadProgress != 0 ? Percent * 15 / 100 + 85 : Percent);
}

void AVornicPlacementActor::ApplyFittingTransform(AVornicTransformNode* Node) const
{
	if (!IsLiveNode(Node) || !BaseComponent)
	{
		return;
	}
	const FTransform Box = BaseComponent->GetComponentTransform();
	const USceneComponent* NodeRoot = Node->GetRootComponent();
	const FVector NodeScale = NodeRoot ? NodeRoot->GetComponentScale() : FVector::OneVector;
	const FVector Start = Node->GetActorLocation();
	Node->SetNodeMobility(EComponentMobility::Movable);
	// Turned and scaled first, so that the contents' centre is measured as it will stand.
	Node->SetNodeTransform_Internal(FTransform(Box.GetRotation(), Start, Box.GetScale3D() * NodeScale), false, true);
	// The node has taken the box's turn and scale by now; only the move to the box is left out.
	if (bKeepNodeLocation)
	{
		return;
	}
	const FBox Contents = Node->GetOverallBoundingBox();
	// Without valid bounds the node's own origin stands in for the centre, so the origin itself
	// lands in the middle of the box.
	const FVector Centre = Contents.IsValid ? Contents.GetCenter() : Start;
	// A model's origin need not be its middle, so the offset between them is added. With the
	// origin at (0, 0, 0), contents centred at (10, 0, 50) and the box at (200, 0, 100), the node
	// goes to (190, 0, 50) and its contents end up centred in the box.
	const FVector Placed = GetBoxBounds().GetCenter() + (Start - Centre);
	Node->SetNodeTransform_Internal(FTransform(Box.GetRotation(), Placed, Box.GetScale3D() * NodeScale), false, true);
}

void AVornicPlacementActor::OnReadFinished(const FVornicReaderEventData& EventData)
{
	SetupImportedScene(EventData.DocumentNode ? EventData.DocumentNode : TheDocument);
}

void AVornicPlacementActor::SetupImportedScene(AVornicTransformNode* Node)
{
	// Clients finish their own read too, but stop here; placing and attaching the node is left to
	// the machine with authority.
	if (!HasAuthority() || !IsLiveNode(Node))
	{
		return;
	}
	ApplyFittingTransform(Node);
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicViewerSceneManager* Manager = GameState ? GameState->GetSceneManager() : nullptr;
	AVornicTransformNode* Root = Manager ? Cast<AVornicTransformNode>(Manager->GetTheScene()) : nullptr;
	if (IsLiveNode(Root) && Root != Node)
	{
		Node->SetParent_Internal(Root, FAttachmentTransformRules::KeepWorldTransform);
	}
	// Recorded after the attachment, because the relative transform depends on the parent the node
	// has just been given.
	if (const TSharedPtr<FVornicTransform> Record = Node->GetVornicTransform(); Record && Node->GetBaseComponent())
	{
		Record->SetTransformWithoutUpdate(Node->GetBaseComponent()->GetRelativeTransform());
	}
	if (bMakeGrabbable)
	{
		Node->SetCollisionResponse(ECC_GameTraceChannel6, ECR_Block);
		Node->SetNodeAttributeInCategory(TEXT(""), TEXT("Grabable"), TEXT("true"));
		AddGrabComponent(*Node);
	}
	// In a network game the placeholder outlives this call, still held by the player, until
	// OnPlayerDocStateChanged or a failure removes it.
	if (GetNetMode() != NM_Standalone)
	{
		// The server's viewer sees the model once every client has it (OnPlayerDocStateChanged).
		if (IsValid(TheDocument))
		{
			TheDocument->SetViewerVisibility(false, true, false);
		}
		return;
	}
	if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
	{
		Room->NotifyCatalogSpawned(this, Node);
	}
	float Distance = -1.0f;
	// The package never gave bounds, so the distance still owed is worked out from the loaded
	// model. If that fails, Distance stays -1 and the hand-over carries none.
	if (bSizedDistancePending && BoundsKnown == 0.0f)
	{
		const FBox Contents = Node->GetOverallBoundingBox();
		if (Contents.IsValid)
		{
			GetSizedSpawnDistance(Contents.GetSize() * 0.5, Distance, nullptr);
		}
	}
	ReplaceTarget(Node, Distance);
	Destroy();
}

void AVornicPlacementActor::EndFailedPlacement()
{
	// The player's target is cleared on whichever machine runs this, while only the one with
	// authority goes on to destroy the actor.
	ReplaceTarget(nullptr, -1.0f);
	// A placeholder whose model cannot come goes on every machine, not only standalone.
	if (HasAuthority() && !IsActorBeingDestroyed())
	{
		Destroy();
	}
}

void AVornicPlacementActor::OnReadFailed(const FVornicReadOperation* /*Operation*/)
{
	EndFailedPlacement();
}

void AVornicPlacementActor::OnPlayerDocStateChanged()
{
	// Further state changes can arrive after Destroy has been called below; the last check stops a
	// second hand-over.
	if (!IsServer(*this) || !IsValid(TheDocument) || IsActorBeingDestroyed())
	{
		return;
	}
	bool bAllLoaded = false;
	bool bAnyFailed = false;
	TheDocument->IsLoadedOnAllClients(bAllLoaded, bAnyFailed);
	if (!bAllLoaded)
	{
		return;
	}
	// Fitted again because the player may have moved the box while the clients were still loading.
	ApplyFittingTransform(TheDocument);
	TheDocument->SetViewerVisibility(true, true, true);
	// Handed over while the player still holds this placeholder: once it is being destroyed, the
	// player's move tool no longer names it as the target, so the hand-over of EndPlay finds none.
	ReplaceTarget(TheDocument, -1.0f);
	Destroy();
}

void AVornicPlacementActor::ReplaceTarget(AVornicTransformNode* NewTarget, float Distance)
{
	IVornicCharacterInterface* Character = Cast<IVornicCharacterInterface>(LocalPlayerPawn(GetWorld()));
	if (!Character)
	{
		return;
	}
	int32 InteractionId = -1;
	// A player who has since picked another target keeps it; only a hold on this placeholder is
	// passed on.
	if (Character->GetSceneBuildTarget(InteractionId) != this)
	{
		return;
	}
	// A node that is missing or being destroyed becomes null, which leaves the player with no
	// target.
	Character->SetSceneBuildTarget(IsLiveNode(NewTarget) ? NewTarget : nullptr, HandOverInfo(Distance));
}

bool AVornicPlacementActor::GetSizedSpawnDistance(const FVector& HalfExtent, float& OutDistance, IVornicCharacterInterface** OutCharacter) const
{
	UWorld* World = GetWorld();
	const APlayerController* Controller = VornicLocalPlayer::GetController(World);
	APawn* Pawn = IsValid(Controller) ? Controller->GetPawn() : nullptr;
	IVornicCharacterInterface* Character = Cast<IVornicCharacterInterface>(Pawn);
	if (!Character)
	{
		return false;
	}
	int32 InteractionId = -1;
	if (Character->GetSceneBuildTarget(InteractionId) != this)
	{
		return false;
	}
	FCharacterMoveTransformInfo Move;
	if (!Character->GetMoveTransformInfo(Move, InteractionId))
	{
		return false;
	}
	const double Length = HalfExtent.Size();
	const double Wide = 2.0 * FMath::Max(FMath::Abs(HalfExtent.X), FMath::Abs(HalfExtent.Y));
	const double Beyond = Length - 50.0;
	// Brings the width term in gradually as the half diagonal grows from 50 to 100, so that the
	// distance does not jump at a certain size.
	const double Blend = FMath::Clamp(Beyond / 50.0, 0.0, 1.0);
	const double Requested = RequestedDistance > 0.0f ? double(RequestedDistance) : double(DefaultSpawnDistance);
	// Half extents of (60, 0, 80) have length 100 and width 120. Beyond is 50 and Blend is 1, so
	// the default 250 becomes 250 + 100 + 60 = 410. A length of 50 or less adds nothing.
	double Distance = Requested + (Beyond > 0.0 ? 2.0 * Beyond : 0.0) + 0.5 * Wide * Blend;
	// The cap is 500, or the requested distance where that is larger: a request for 600 gives
	// exactly 600 whatever the size.
	Distance = FMath::Clamp(Distance, Requested, FMath::Max(500.0, Requested));
	// Bounds with infinite or undefined numbers would carry through the sums above, so they are
	// turned away here.
	if (!FMath::IsFinite(Distance))
	{
		return false;
	}

	const FVector Direction = Move.MoveDirection.Size() < 1e-4 ? FVector::ZeroVector : Move.MoveDirection.GetSafeNormal();
	// This actor is left out of the trace, as its own box is of the ECC_WorldStatic type being
	// searched and could be hit first.
	FCollisionQueryParams Query(FName(TEXT("ActionTrace")), true, this);
	FHitResult Hit;
	const bool bHit = !Direction.IsZero()
		&& World->LineTraceSingleByObjectType(Hit, Move.MovePosition, Move.MovePosition + Direction * (Distance + 50.0),
			FCollisionObjectQueryParams(ECC_WorldStatic), Query);
	// Keeps 50 units clear of what was hit, but never goes below the requested distance. With 250
	// requested and 410 worked out, a hit at 350 gives 300, and a hit at 200 still gives 250.
	OutDistance = float(bHit ? FMath::Clamp(double(Hit.Distance) - 50.0, Requested, Distance) : Distance);
	if (OutCharacter)
	{
		*OutCharacter = Character;
	}
	return true;
}

void AVornicPlacementActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicPlacementActor, TheDocument);
	DOREPLIFETIME(AVornicPlacementActor, ServerBounds);
}

void AVornicPlacementActor::BeginPlay()
{
	Super::BeginPlay();
	// The markers must exist before ApplyBounds, which resizes those it finds.
	BuildCorners();
	// Bounds that arrived before play began were passed over by OnRep_ServerBounds and are applied
	// here instead.
	if (ServerBounds.IsValid && !HasAuthority())
	{
		ApplyBounds(ServerBounds);
		ReplaceTarget(this, -1.0f);
	}
}

void AVornicPlacementActor::OnRep_ServerBounds()
{
	if (HasActorBegunPlay() && ServerBounds.IsValid)
	{
		ApplyBounds(ServerBounds);
		ReplaceTarget(this, -1.0f);
	}
}

void AVornicPlacementActor::OnRep_DocumentNode()
{
	if (!IsValid(TheDocument))
	{
		return;
	}
	// Each client that receives the document node loads it for itself and follows the progress
	// through its own handlers.
	BindDocumentEvents();
	TheDocument->LoadDocument();
}

void AVornicPlacementActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (UVornicCollabSceneSession* Room = UVornicCollabSceneSession::GetActive(this))
	{
		Room->NotifyCatalogEnded(this);
	}
	// A placeholder that goes because its model failed (it goes on every machine then) hands the
	// failed document to no one.
	if (EndPlayReason == EEndPlayReason::Destroyed && GetNetMode() != NM_Standalone && IsValid(TheDocument) && !TheDocument->IsActorBeingDestroyed()
		&& TheDocument->GetServerDocState() != EVornicDocumentNodeState::eInvalid)
	{
		ApplyFittingTransform(TheDocument);
		ReplaceTarget(TheDocument, -1.0f);
	}
	Super::EndPlay(EndPlayReason);
}
