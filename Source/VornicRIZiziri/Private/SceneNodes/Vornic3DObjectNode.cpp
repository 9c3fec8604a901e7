/*
 * Runs a scene node that draws a mesh, wears one material actor and can add video playback, a
 * collision box, a highlight overlay and level-of-detail sections. Material changes meet in
 * SetMaterial_Internal, which registers the node with the material and, on the authority, records
 * the GUID that clients resolve back into an actor. Basic materials sit in the mesh slots and are
 * swapped by the shader type and by glow preparation. Mesh visibility drives collision through a
 * delegate bound in the constructor. Geometry has to be in the mesh before the collision box, the
 * highlight copy or the levels of detail can be built from it.
 */
#include "SceneNodes/Vornic3DObjectNode.h"

#include "Actions/VornicActionMediaComponents.h"
#include "Components/BoxComponent.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/VornicMaterialUtils.h"
#include "MediaSoundComponent.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "Sound/SoundAttenuation.h"
#include "Materials/VornicVideoMaterial.h"
#include "SceneNodes/Components/VornicEnterLeaveBoxComponent.h"
#include "Data/VornicGeometry.h"
#include "System/VornicViewerGameState.h"
#include "Data/VornicPackage.h"
#include "Data/VornicData.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonReader.h"
#include "Dom/JsonObject.h"
#include "Materials/VornicBasicMaterial.h"
#include "Net/UnrealNetwork.h"
#include "UObject/UObjectGlobals.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "Engine/World.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicBasicMaterial.h"

namespace
{
	// Actor must not be null. The result is null when there is no world or its game state is of
	// another class, so callers test it before use.
	UVornicViewerSceneManager* FindSceneManager(const AActor* Actor)
	{
		const UWorld* World = Actor->GetWorld();
		const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return GameState ? GameState->GetSceneManager() : nullptr;
	}
}

AVornic3DObjectNode::AVornic3DObjectNode()
{
	StaticMeshComponent = CreateDefaultSubobject<UVornicStaticMeshComponent>(TEXT("VornicStaticMeshComponent"));
	StaticMeshComponent->SetMobility(EComponentMobility::Static);
	StaticMeshComponent->SetupAttachment(GetBaseComponent());
	StaticMeshComponent->SetCollisionResponseToChannel(ECC_GameTraceChannel2, ECR_Block);
	// The delegate holds the node weakly: a broadcast that arrives after the node is gone finds a
	// null pointer and does nothing.
	TWeakObjectPtr<AVornic3DObjectNode> Weak(this);
	StaticMeshComponent->OnMeshVisibilityChanged.AddLambda([Weak](IVornicMeshComponent* Mesh, bool bVisible)
	{
		if (AVornic3DObjectNode* Self = Weak.Get())
		{
			Self->OnVornicMeshVisibilityChanged(Mesh, bVisible);
		}
	});
	TranslucentMeshComponent = CreateDefaultSubobject<UVornicStaticMeshComponent>(TEXT("TranslucentMeshComponent"));
	// This second mesh serves the highlight alone. It takes no part in collision, the main pass,
	// the depth pass or shadows, and being attached to the main mesh it follows that mesh's
	// transform. Its sections are filled by SetNodeHighlight and refreshed by SetBasicMaterial.
	TranslucentMeshComponent->bCollisionDisabled = true;
	TranslucentMeshComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	TranslucentMeshComponent->SetupAttachment(StaticMeshComponent);
	TranslucentMeshComponent->SetRenderInMainPass(false);
	TranslucentMeshComponent->bRenderInDepthPass = false;
	TranslucentMeshComponent->SetCastShadow(false);
	TranslucentMeshComponent->SetMobility(EComponentMobility::Static);
}

FString AVornic3DObjectNode::GetNodeTypeInfo() const
{
	// The answer follows the material worn at the moment of the call, so the same node can report
	// a different type after its material changes.
	return IsValid(Material) && Material->IsA<AVornicVideoMaterial>() ? TEXT("SceneNode/3DObject/Video") : TEXT("SceneNode/3DObject");
}

void AVornic3DObjectNode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (Material)
	{
		// The pointer can be set while its actor is already being destroyed. Such a material is
		// not called any more, but the pointer and the replicated GUID are still cleared.
		if (IsValid(Material))
		{
			Material->Remove3DObjectUsingThisMaterial(this);
		}
		Material = nullptr;
		if (HasAuthority())
		{
			Rep3DObjectProperties.MaterialGUID = FVornicGUID::InvalidGUID;
		}
	}
	// A node hidden by the viewer may be listed in the scene manager by SetViewerVisibility, so it
	// is taken off the list before it goes away.
	if (!IsViewerVisible())
	{
		if (UVornicViewerSceneManager* Manager = FindSceneManager(this))
		{
			Manager->RemoveViewerInvisibleNodes(this);
		}
	}
}

AVornicTransformNode* AVornic3DObjectNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornic3DObjectNode>() : nullptr;
}

// The node's own material wins. Otherwise, unless bOwnOnly is set, the basic material in the slot
// is asked which actor it is attached to, which is how a material known just through the mesh is
// found. The last return can hand back null or a dying actor, so callers check with IsValid.
AVornicMaterial* AVornic3DObjectNode::GetMaterial_Internal(int32 Slot, bool bOwnOnly)
{
	if (IsValid(Material))
	{
		return Material;
	}
	if (!bOwnOnly)
	{
		if (const UVornicBasicMaterial* Basic = GetBasicMaterial(Slot))
		{
			if (AVornicMaterial* Parent = Basic->GetAttachedParent())
			{
				return Parent;
			}
		}
	}
	return Material;
}

TSharedPtr<FVornicGeometry> AVornic3DObjectNode::GetGeometry(int32 Section) const
{
	return StaticMeshComponent ? StaticMeshComponent->GetSectionGeometry(Section) : nullptr;
}

// Returns false without touching the mesh when the index is negative or the component is missing;
// otherwise the mesh component decides.
bool AVornic3DObjectNode::SetGeometry(int32 Index, TSharedPtr<FVornicGeometry> Geometry, bool bEnableCollision)
{
	return StaticMeshComponent && Index >= 0 && StaticMeshComponent->CreateMeshSection(Index, Geometry, bEnableCollision);
}

// Lets a caller put in several sections first and then rebuild the mesh once through
// UpdateVornicMesh or UpdateVornicMeshAsync.
bool AVornic3DObjectNode::SetGeometryWithoutUpdate(int32 Index, TSharedPtr<FVornicGeometry> Geometry)
{
	return StaticMeshComponent && Index >= 0 && StaticMeshComponent->CreateMeshSectionWithoutUpate(Index, Geometry);
}

void AVornic3DObjectNode::UpdateVornicMesh()
{
	if (StaticMeshComponent)
	{
		StaticMeshComponent->UpdateMeshComp();
	}
}

// Moves the node from one material to another: it signs off from the old one, stores the new one,
// signs on there, and records the GUID on the authority. The slot is ignored because a node wears
// a single material actor.
void AVornic3DObjectNode::SetMaterial_Internal(int32 /*Slot*/, AVornicMaterial* NewMaterial)
{
	// Setting the same material again must stop here; going on would register the node anew and
	// run InitializeVideo a second time.
	if (NewMaterial == Material)
	{
		return;
	}
	if (IsValid(Material))
	{
		Material->Remove3DObjectUsingThisMaterial(this);
	}
	if (!NewMaterial)
	{
		Material = nullptr;
		if (HasAuthority())
		{
			Rep3DObjectProperties.MaterialGUID = FVornicGUID::InvalidGUID;
		}
		return;
	}
	// A non-null actor that is being destroyed is stored but not registered, and its GUID is
	// published as invalid, so clients are not sent looking for it.
	const bool bAlive = IsValid(NewMaterial);
	// The material is set before the actor hands its basic material back through SetBasicMaterial.
	Material = NewMaterial;
	if (bAlive)
	{
		NewMaterial->Add3DObjectUsingThisMaterial(this);
	}
	if (HasAuthority())
	{
		Rep3DObjectProperties.MaterialGUID = bAlive ? NewMaterial->GetEntityGuid() : FVornicGUID::InvalidGUID;
	}
	if (bAlive && NewMaterial->GetMaterialType_Internal() == EVornicMaterialType::eVornicVideo)
	{
		InitializeVideo();
	}
}

UVornicBasicMaterial* AVornic3DObjectNode::GetBasicMaterial(int32 Slot) const
{
	const UPrimitiveComponent* Mesh = GetMeshComponent();
	// The cast gives null when the slot is empty or holds a material of another class, so null
	// does not mean that the mesh is missing.
	return Mesh ? Cast<UVornicBasicMaterial>(Mesh->GetMaterial(Slot)) : nullptr;
}

void AVornic3DObjectNode::SetBasicMaterial(int32 Slot, UVornicBasicMaterial* NewBasic)
{
	UPrimitiveComponent* Mesh = GetMeshComponent();
	if (!Mesh || Slot < 0)
	{
		return;
	}
	UVornicBasicMaterial* Old = GetBasicMaterial(0);
	Mesh->SetMaterial(Slot, NewBasic);
	// The highlight copy took its sections from the main mesh with the earlier material, so while
	// a highlight is on it is filled again.
	if (Mesh == StaticMeshComponent && GetNodeHighlight() != 0 && TranslucentMeshComponent)
	{
		TranslucentMeshComponent->SetTranslucentSections(StaticMeshComponent);
	}
	if (Old && ShaderType != EVornicShaderType::ePlain)
	{
		// While a shader variant is active the variant's material stays and follows the new type.
		Mesh->SetMaterial(Slot, Old);
		const EVornicShaderType Previous = ShaderType;
		// SetShaderType returns at once when the type is unchanged. Setting ePlain first makes the
		// call below do its work again for the type that was active.
		ShaderType = EVornicShaderType::ePlain;
		SetShaderType(Previous);
	}
	// The material prepared for glowing may just have been replaced, so PrepareNodeGlowing has to
	// be able to make a new one.
	bGlowPrepared = false;
	Mesh->MarkRenderStateDirty();
}

// Switches the look of slot 0 to another shader by giving its basic material a different parent.
// For types other than ePlain a node with a material actor works on an attached copy; going back
// to ePlain restores the actor's own basic material and drops the copy.
void AVornic3DObjectNode::SetShaderType(EVornicShaderType Type)
{
	if (Type == ShaderType)
	{
		return;
	}
	ShaderType = Type;
	UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	UPrimitiveComponent* Mesh = GetMeshComponent();
	UVornicBasicMaterial* Current = GetBasicMaterial(0);
	if (!GameState || !Mesh || !Current)
	{
		return;
	}
	const UVornicData* Data = GameState->GetVornicData();
	UMaterialInterface* CurrentParent = Current->GetParent();
	const FString ParentName = CurrentParent ? CurrentParent->GetName() : FString();
	// The master is looked up from the name of the present parent together with the wanted type,
	// so the same type can lead to different masters for different materials. Without a match
	// Master is null and the parent is left alone.
	UMaterialInterface* Master = Data ? Data->GetUnrealMaterial(AVornicMaterial::MapNewShaderToMaterial(ParentName, Type)) : nullptr;
	const bool bHasActor = IsValid(Material);
	if (Type != EVornicShaderType::ePlain)
	{
		// A basic material that is already attached belongs to this node, so it is reused and just
		// gets the new parent. Changing from one variant to another therefore creates no further
		// copy.
		UVornicBasicMaterial* Variant = Current;
		if (bHasActor && !Current->IsAttached())
		{
			// The shared basic material is never switched: the node gets its own attached copy.
			Variant = UVornicBasicMaterial::Create(Current->MaterialType, CurrentParent, this);
			Variant->CopyBasicMaterial(Current);
			Variant->AttachTo(Material);
			Mesh->SetMaterial(0, Variant);
		}
		if (Master)
		{
			Variant->SetMaterialParent(Master);
		}
	}
	else if (bHasActor)
	{
		Mesh->SetMaterial(0, Material->BasicMaterial);
		// The slot is given the shared material before the variant is detached and destroyed, so
		// the mesh no longer points at it. When the slot already held the shared material nothing
		// may be destroyed, as other nodes can be using it.
		if (Current != Material->BasicMaterial)
		{
			Current->AttachTo(nullptr);
			Current->ConditionalBeginDestroy();
		}
	}
	else if (Master)
	{
		Current->SetMaterialParent(Master);
	}
	Mesh->MarkRenderStateDirty();
}

// Called by SetMaterial_Internal once Material is set. It starts the video and, as the video's
// settings ask, adds an interaction action on Channel2 and a sound component at the mesh.
void AVornic3DObjectNode::InitializeVideo()
{
	AVornicVideoMaterial* Video = Cast<AVornicVideoMaterial>(Material);
	if (!IsValid(Video))
	{
		return;
	}
	Video->Initialize();
	if (!Video->IsNotInteractive())
	{
		UVornicActionVideoComponent* Action = NewObject<UVornicActionVideoComponent>(this, TEXT("ActionVideoComponent"));
		Action->SetChannel(TriggerChannel::Channel2);
		Action->SetVideoMaterial(Video);
		SetInteractionComponent(Action, TriggerChannel::Channel2);
	}
	if (!Video->IsMute())
	{
		VideoSoundAttenuation = NewObject<USoundAttenuation>(this, TEXT("VideoSoundComponent"));
		if (Video->SoundAttenuation.IsSet())
		{
			VideoSoundAttenuation->Attenuation = Video->SoundAttenuation.GetValue();
		}
		else
		{
			// A video without attenuation plays its sound unspatialised.
			VideoSoundAttenuation->Attenuation.bSpatialize = false;
		}
		MediaSoundComponent = NewObject<UMediaSoundComponent>(this, TEXT("MediaSoundComponent"));
		MediaSoundComponent->SetMediaPlayer(Video->GetMediaPlayer());
		MediaSoundComponent->SetMobility(EComponentMobility::Movable);
		// With the override off, Unreal takes the attenuation from the AttenuationSettings asset,
		// which is the object filled above. These settings are made before RegisterComponent
		// brings the component to life.
		MediaSoundComponent->bOverrideAttenuation = false;
		MediaSoundComponent->bAllowSpatialization = VideoSoundAttenuation->Attenuation.bSpatialize;
		MediaSoundComponent->AttenuationSettings = VideoSoundAttenuation;
		MediaSoundComponent->AttachToComponent(StaticMeshComponent, FAttachmentTransformRules::SnapToTargetNotIncludingScale);
		MediaSoundComponent->RegisterComponent();
	}
}

void AVornic3DObjectNode::PrepareNodeGlowing()
{
	AVornicMaterial* Actor = GetMaterial_Internal(0, false);
	if (!IsValid(Actor) || IsGlowPrepared())
	{
		return;
	}
	// Glow changes must not reach other nodes that share the actor's basic material, so the node
	// gets a duplicate. Attaching it to the actor keeps GetMaterial_Internal able to find that
	// actor through the slot.
	if (UVornicBasicMaterial* Own = FVornicMaterialUtils::DuplicateMaterial(Actor->BasicMaterial, this))
	{
		Own->AttachTo(Actor);
		// SetBasicMaterial clears bGlowPrepared, so the base class has to run after it and not
		// before.
		SetBasicMaterial(0, Own);
		Super::PrepareNodeGlowing();
		return;
	}
	Super::PrepareNodeGlowing();
	// No duplicate could be made, so the flag is cleared after the base call and the node does not
	// count as prepared.
	bGlowPrepared = false;
}

void AVornic3DObjectNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bTrack)
{
	Super::SetViewerVisibility(bVisible, bPropagate, true);
	UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	const UVornicPackage* Package = Data ? Data->GetPackage(GetEntityGuid().PackageID) : nullptr;
	const AVornicDocumentNode* Document = Package ? Package->GetDocumentNode() : nullptr;
	UVornicViewerSceneManager* Manager = GameState ? GameState->GetSceneManager() : nullptr;
	// Nodes of an avatar document, and nodes whose package or document can't be found, are left
	// out of the manager's list.
	if (!IsValid(Document) || Document->bIsAvatar || !Manager)
	{
		return;
	}
	// A node is listed when it is hidden with tracking on. Showing it, or hiding it with bTrack
	// false, takes it off the list again.
	if (bTrack && !bVisible)
	{
		Manager->AddViewerInvisibleNodes(this);
	}
	else
	{
		Manager->RemoveViewerInvisibleNodes(this);
	}
}

// Temporarily draws nodes that would be visible had the viewer not hidden them, and undoes this
// again. The viewer's own visibility setting is not changed, which is why the undo can recompute
// the right state from IsVisible.
void AVornic3DObjectNode::ShowViewerInvisible(bool bShow)
{
	if (!StaticMeshComponent)
	{
		return;
	}
	if (bShow)
	{
		if (IsVisible(false) && !IsViewerVisible())
		{
			StaticMeshComponent->RenderStateOverride = 2;
			StaticMeshComponent->MarkRenderStateDirty();
			StaticMeshComponent->SetVisibility(true, false);
		}
		return;
	}
	StaticMeshComponent->RenderStateOverride = -1;
	StaticMeshComponent->MarkRenderStateDirty();
	ApplyVisibility(GetRootComponent(), IsVisible(true));
}

void AVornic3DObjectNode::OnRep_3DObjectProperties()
{
	// A GUID that arrives while the node is still loading is not lost: FinalizeLoad applies the
	// replicated properties on clients once loading is finished.
	if (IsLoadFinalized())
	{
		ApplyReplicated3DObjectProperties();
	}
}

// Turns the replicated GUID into a material actor by way of its package and entity reference. Each
// step yields null if the one before it failed, and the node then keeps the material it has.
void AVornic3DObjectNode::ApplyReplicated3DObjectProperties()
{
	const FVornicGUID Wanted = Rep3DObjectProperties.MaterialGUID;
	if (Wanted == AppliedMaterialGUID)
	{
		return;
	}
	// An unresolved GUID stays applied: it is not retried until it changes.
	AppliedMaterialGUID = Wanted;
	UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicData* Data = GameState && Wanted.IsValid() ? GameState->GetVornicData() : nullptr;
	UVornicPackage* Package = Data ? Data->GetPackage(Wanted.PackageID) : nullptr;
	const FVornicEntityRef* Ref = Package ? Package->GetEntityRef(Wanted) : nullptr;
	if (AVornicMaterial* Found = Ref ? Cast<AVornicMaterial>(Ref->GetUObject()) : nullptr; IsValid(Found))
	{
		SetMaterial_Internal(0, Found);
	}
}

void AVornic3DObjectNode::ApplyNodeMobility(EComponentMobility::Type Mobility)
{
	Super::ApplyNodeMobility(Mobility);
	if (MediaSoundComponent)
	{
		MediaSoundComponent->SetMobility(Mobility);
	}
	// The sound component takes on whatever mobility is passed, while the two meshes are changed
	// here just for Static.
	if (Mobility == EComponentMobility::Static)
	{
		for (UVornicStaticMeshComponent* Mesh : {StaticMeshComponent, TranslucentMeshComponent})
		{
			if (Mesh)
			{
				Mesh->SetMobility(EComponentMobility::Static);
			}
		}
	}
}

UPrimitiveComponent* AVornic3DObjectNode::GetMeshComponent() const
{
	return StaticMeshComponent;
}

IVornicMeshComponent* AVornic3DObjectNode::GetIVornicMeshComponent() const
{
	return StaticMeshComponent;
}

// Null until Setup3DNodeCollision has built the box; the mesh is not offered as a substitute.
UPrimitiveComponent* AVornic3DObjectNode::GetCollisionComponent() const
{
	return BoxComponent;
}

bool AVornic3DObjectNode::Is3DNodeCollisionSetup() const
{
	return IsValid(BoxComponent);
}

// Builds the box that takes over overlap detection from the mesh. It needs section 0 to have been
// created, and a second call does nothing while the box exists.
void AVornic3DObjectNode::Setup3DNodeCollision()
{
	if (!StaticMeshComponent || StaticMeshComponent->GetNumMeshSections() == 0 || IsValid(BoxComponent))
	{
		return;
	}
	BoxComponent = NewObject<UVornicEnterLeaveBoxComponent>(this, FName(*(GetNodeName() + TEXT("_CollisionBox"))));
	StaticMeshComponent->SetGenerateOverlapEvents(false);
	const TSharedPtr<FVornicGeometry> Geometry = StaticMeshComponent->GetSectionGeometry(0);
	// Without usable bounds the box collapses to a point at the origin, which the loop below then
	// widens.
	const FBox Local = Geometry && Geometry->LocalBox.IsValid ? Geometry->LocalBox : FBox(FVector::ZeroVector, FVector::ZeroVector);
	FVector Half = Local.GetExtent();
	// For bounds from (0, 0, 0) to (200, 100, 0) the half extents are 100, 50 and 0; the last
	// becomes 0.001 and the centre lies at (100, 50, 0).
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		// A flat mesh still gets a box that can be hit.
		if (FMath::Abs(Half[Axis]) <= 1e-8)
		{
			Half[Axis] = 0.001;
		}
	}
	BoxComponent->SetBoxExtent(Half, true);
	BoxComponent->SetupAttachment(GetRootComponent());
	BoxComponent->SetRelativeTransform(FTransform::Identity);
	BoxComponent->SetRelativeLocation(Local.GetCenter());
	BoxComponent->SetGenerateOverlapEvents(true);
	BoxComponent->bMultiBodyOverlap = true;
	BoxComponent->SetVisibility(true, false);
	BoxComponent->SetHiddenInGame(true, false);
	BoxComponent->SetCollisionEnabled(StaticMeshComponent->GetCollisionEnabled());
	BoxComponent->SetCollisionObjectType(ECC_WorldDynamic);
	// Blocking is the starting point for all channels, and the two loops then replace it for the
	// listed ones. Run after them, this call would wipe their settings.
	BoxComponent->SetCollisionResponseToAllChannels(ECR_Block);
	for (ECollisionChannel Channel : {ECC_WorldStatic, ECC_WorldDynamic, ECC_PhysicsBody, ECC_GameTraceChannel2})
	{
		BoxComponent->SetCollisionResponseToChannel(Channel, ECR_Overlap);
	}
	for (ECollisionChannel Channel : {ECC_Pawn, ECC_Visibility, ECC_GameTraceChannel4, ECC_GameTraceChannel1, ECC_GameTraceChannel6})
	{
		BoxComponent->SetCollisionResponseToChannel(Channel, ECR_Ignore);
	}
	BoxComponent->SetLineThickness(0.1f);
	StaticMeshComponent->SetCollisionResponseToChannel(ECC_PhysicsBody, ECR_Block);
	AddInstanceComponent(BoxComponent);
	BoxComponent->RegisterComponent();
}

// Translates a response meant for the mesh into one for the box, in line with the channel lists in
// Setup3DNodeCollision. Block on ECC_WorldDynamic becomes Overlap, Block on ECC_GameTraceChannel6
// becomes Ignore, and Block on ECC_PhysicsBody stays Block. Ignore is kept for every channel.
ECollisionResponse AVornic3DObjectNode::GetBoxCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response)
{
	ECollisionResponse R = Response;
	if (Response == ECR_Ignore || Channel == ECC_Pawn || Channel == ECC_Visibility || Channel == ECC_GameTraceChannel1 || Channel == ECC_GameTraceChannel4)
	{
		R = ECR_Ignore;
	}
	else if (Channel == ECC_WorldStatic || Channel == ECC_WorldDynamic || Channel == ECC_GameTraceChannel2)
	{
		R = ECR_Overlap;
	}
	if (Channel == ECC_GameTraceChannel6 && R == ECR_Block)
	{
		R = ECR_Ignore;
	}
	return R;
}

void AVornic3DObjectNode::SetNodeCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response)
{
	if (!IsValid(BoxComponent))
	{
		return;
	}
	BoxComponent->SetCollisionResponseToChannel(Channel, GetBoxCollisionResponse(Channel, Response));
	BoxComponent->RecreatePhysicsState();
}

void AVornic3DObjectNode::SetCollisionEnabled_Internal(ECollisionEnabled::Type Mode, bool bRemember)
{
	// The remembered mode is what OnVornicMeshVisibilityChanged restores when the mesh is shown
	// again. A change made without bRemember lasts until the next visibility change.
	if (bRemember)
	{
		NodeCollisionEnabled = Mode;
	}
	if (StaticMeshComponent)
	{
		StaticMeshComponent->SetCollisionEnabled(Mode);
	}
	if (IsValid(BoxComponent))
	{
		BoxComponent->SetCollisionEnabled(Mode);
	}
}

void AVornic3DObjectNode::OnVornicMeshVisibilityChanged(IVornicMeshComponent* /*Component*/, bool bVisible)
{
	// Hiding switches collision off without writing NodeCollisionEnabled, so a node whose
	// collision was disabled on purpose stays disabled when it reappears.
	const ECollisionEnabled::Type Mode = bVisible ? NodeCollisionEnabled : ECollisionEnabled::NoCollision;
	if (IsValid(BoxComponent))
	{
		BoxComponent->SetCollisionEnabled(Mode);
		if (Mode == ECollisionEnabled::NoCollision)
		{
			// Whatever is still inside the box gets its end-overlap notification now, since a box
			// without collision would not detect it leaving.
			BoxComponent->ClearComponentOverlaps(true);
		}
	}
	if (StaticMeshComponent)
	{
		StaticMeshComponent->SetCollisionEnabled(Mode);
	}
}

FBox AVornic3DObjectNode::GetOverallBoundingBox()
{
	FBox Box = Super::GetOverallBoundingBox();
	if (StaticMeshComponent)
	{
		Box += StaticMeshComponent->Bounds.GetBox();
	}
	return Box;
}

UPrimitiveComponent* AVornic3DObjectNode::GetValidBoundComponent()
{
	// The mesh bounds the node even before it has a section: then it is the node's place alone.
	return StaticMeshComponent;
}

void AVornic3DObjectNode::SetCollisionResponse(ECollisionChannel Channel, ECollisionResponse Response)
{
	if (!CanSetNodeCollisionResponse(Channel, Response))
	{
		return;
	}
	// The mesh takes the response as given, while the box gets it translated by
	// GetBoxCollisionResponse. A response refused by the check above changes neither.
	Super::SetCollisionResponse(Channel, Response);
	if (StaticMeshComponent)
	{
		StaticMeshComponent->SetCollisionResponseToChannel(Channel, Response);
	}
	SetNodeCollisionResponse(Channel, Response);
}

void AVornic3DObjectNode::ApplyNodeCollisionEnabled(bool bEnable)
{
	Super::ApplyNodeCollisionEnabled(bEnable);
	SetCollisionEnabled_Internal(bEnable ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision, true);
}

// Highlight ------------------------------------------------------------------------------------------

void AVornic3DObjectNode::SetNodeHighlight(ENodeHighlight Code, bool bPropagate, bool bOnlyAttachedChildren)
{
	// Read before the base class stores the new code, because the transitions below compare old
	// and new. Going from 0 to a highlight fills the translucent mesh and going back to 0 empties
	// it; changing between two highlights keeps its sections and updates the stencil value.
	const ENodeHighlight Previous = GetNodeHighlight();
	Super::SetNodeHighlight(Code, bPropagate, bOnlyAttachedChildren);
	UpdateHighlightState();
	if (!TranslucentMeshComponent)
	{
		return;
	}
	if (Code != 0 && Previous == 0)
	{
		TranslucentMeshComponent->SetTranslucentSections(StaticMeshComponent);
	}
	else if (Code == 0 && Previous != 0 && TranslucentMeshComponent->GetNumMeshSections() > 0)
	{
		TranslucentMeshComponent->MeshSections.Reset();
		TranslucentMeshComponent->UpdateMeshComp();
	}
}

void AVornic3DObjectNode::UpdateHighlightState()
{
	int32 Kind = GetNodeHighlight();
	const AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	// With highlighting switched off for the scene, kinds other than 0 and 68 stop here. Kind 0
	// must pass so that an existing highlight can still be removed.
	if (GameState && !GameState->SceneRenderInfo.bEnableHighlight && Kind != 0 && Kind != 68)
	{
		return;
	}
	if (Kind == 0)
	{
		for (UVornicStaticMeshComponent* Mesh : {StaticMeshComponent, TranslucentMeshComponent})
		{
			if (Mesh)
			{
				Mesh->SetScalarParameterValueOnMaterials(TEXT("IsGlow"), 0.f);
				Mesh->SetRenderDepthAndSetncil(false, 0);
			}
		}
		if (!GetGlowing())
		{
			return;
		}
		// A glowing node goes on with the glow stencil here: running this again would read the
		// node's kind, still 0, and never end.
		Kind = 68;
	}
	for (UVornicStaticMeshComponent* Mesh : {TranslucentMeshComponent, StaticMeshComponent})
	{
		if (Mesh)
		{
			Mesh->SetRenderDepthAndSetncil(true, Kind);
		}
	}
}

void AVornic3DObjectNode::MakeClippableForPlane(int32 PlaneIndex)
{
	Super::MakeClippableForPlane(PlaneIndex);
	// The shader type comes first because it can put a different material into the slot; the
	// parameter has to be set on the one that stays. Plane 2, for example, sets EnableClip2.
	SetShaderType(EVornicShaderType::eClipping);
	const FName Parameter(*FString::Printf(TEXT("EnableClip%d"), PlaneIndex));
	for (UVornicStaticMeshComponent* Mesh : {StaticMeshComponent, TranslucentMeshComponent})
	{
		if (Mesh)
		{
			Mesh->SetScalarParameterValueOnMaterials(Parameter, 1.f);
		}
	}
}

// Copies --------------------------------------------------------------------------------------------

AVornic3DObjectNode* AVornic3DObjectNode::MakeCopy(bool bCopyActions, bool bShareMaterial)
{
	// The base version is called by name: the override of CopyNode leads back into this method and
	// would recurse without end.
	AVornic3DObjectNode* Copy = Cast<AVornic3DObjectNode>(Super::CopyNode(bCopyActions));
	if (!Copy)
	{
		return nullptr;
	}
	if (Copy->StaticMeshComponent && StaticMeshComponent)
	{
		Copy->StaticMeshComponent->CopyMeshFrom(StaticMeshComponent);
	}
	if (IsValid(Material))
	{
		if (bShareMaterial)
		{
			Copy->SetMaterial_Internal(0, Material);
		}
		else if (AVornicMaterial* Own = Material->CopyMaterial())
		{
			Copy->SetMaterial_Internal(0, Own);
			// The copy already wears this material, so recording its GUID keeps
			// ApplyReplicated3DObjectProperties from looking it up again.
			Copy->AppliedMaterialGUID = Own->GetEntityGuid();
		}
	}
	// Comes after the material, since SetShaderType needs a basic material in slot 0 to make the
	// copy's own variant from.
	Copy->SetShaderType(ShaderType);
	return Copy;
}

AVornicTransformNode* AVornic3DObjectNode::CopyNode(bool bCopyActions)
{
	return MakeCopy(bCopyActions, false);
}

AVornicTransformNode* AVornic3DObjectNode::InstanceNode(bool bCopyActions)
{
	return MakeCopy(bCopyActions, true);
}

void AVornic3DObjectNode::LoadNodeCopyFrom(AVornicTransformNode* Source)
{
	AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Source);
	// A null source or one of another node type leaves this node as it was; the base class is not
	// called either.
	if (!IsValid(Object))
	{
		return;
	}
	if (StaticMeshComponent && Object->StaticMeshComponent)
	{
		StaticMeshComponent->CopyMeshFrom(Object->StaticMeshComponent);
	}
	if (IsNodeVisible() != Object->IsNodeVisible())
	{
		// Re-applies the node's own visibility to the copied sections.
		const bool bOwn = IsNodeVisible();
		SetVisibility(!bOwn, false);
		SetVisibility(bOwn, false);
	}
	// The material actor is shared with the source, as with InstanceNode, and not copied as in
	// CopyNode.
	SetMaterial_Internal(0, Object->Material);
	SetShaderType(Object->ShaderType);
	Super::LoadNodeCopyFrom(Source);
}

// Geometry and the mesh build ----------------------------------------------------------------------

int32 AVornic3DObjectNode::GetNumGeometries() const
{
	return StaticMeshComponent ? StaticMeshComponent->GetNumMeshSections() : 0;
}

// OnDone is called even if the node has been destroyed in the meantime, so a queue of builds keeps
// moving. With no mesh component it runs at once, inside this call.
void AVornic3DObjectNode::UpdateVornicMeshAsync(FSimpleDelegate OnDone)
{
	if (!StaticMeshComponent)
	{
		OnDone.ExecuteIfBound();
		return;
	}
	// A mesh without sections is rebuilt like any other: its (empty) cooking answers on a later
	// tick, so a caller that queues builds one at a time never hears back inside its own call.
	TWeakObjectPtr<AVornic3DObjectNode> WeakThis(this);
	StaticMeshComponent->UpdateMeshCompAsync(FSimpleDelegate::CreateLambda([WeakThis, OnDone = MoveTemp(OnDone)]() {
		if (AVornic3DObjectNode* Node = WeakThis.Get())
		{
			// Finishing the build is not enough: the node counts as built when section 0 has
			// geometry, so an empty mesh leaves the flag false.
			Node->bMeshBuilt = Node->StaticMeshComponent && Node->StaticMeshComponent->GetSectionGeometry(0).IsValid();
		}
		OnDone.ExecuteIfBound();
	}));
}

namespace
{
	// The geometry a level-of-detail attribute names: {"type": "SceneNode/...", "package_id": n,
	// "guid": "..."} of a loaded level-of-detail copy node; null when it does not resolve.
	TSharedPtr<FVornicGeometry> ResolveLODReference(const AVornic3DObjectNode* Node, const FString& Value)
	{
		TSharedPtr<FJsonObject> Json;
		const TSharedRef<TJsonReader<>> Reader = TJsonReaderFactory<>::Create(Value);
		FString Type;
		if (Value.IsEmpty() || !FJsonSerializer::Deserialize(Reader, Json) || !Json.IsValid() || !Json->TryGetStringField(TEXT("type"), Type) ||
			!Type.Contains(TEXT("SceneNode"), ESearchCase::IgnoreCase))
		{
			return nullptr;
		}
		// A missing package_id keeps the value -1 and is turned away by the range check. That
		// check has to precede the conversion to int32, which is undefined in C++ for values that
		// do not fit.
		double PackageID = -1.0;
		FString GuidText;
		Json->TryGetNumberField(TEXT("package_id"), PackageID);
		Json->TryGetStringField(TEXT("guid"), GuidText);
		if (!FMath::IsFinite(PackageID) || PackageID < 0.0 || PackageID > double(MAX_int32))
		{
			return nullptr;
		}
		const FVornicGUID Guid(int32(PackageID), GuidText);
		const AVornicViewerGameState* GameState = Node->GetWorld() ? Node->GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
		UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
		UVornicPackage* Package = Data && Guid.IsValid() ? Data->GetPackage(Guid.PackageID) : nullptr;
		const FVornicEntityRef* Ref = Package ? Package->GetEntityRef(Guid) : nullptr;
		const AVornic3DObjectNode* Copy = Ref ? Cast<AVornic3DObjectNode>(Ref->GetUObject()) : nullptr;
		if (!IsValid(Copy))
		{
			return nullptr;
		}
		return Copy->Geometry;
	}
}

// Fills in the level-of-detail settings of section 0 and appends the coarser meshes as further
// sections. Defaults are written first so that attributes replace just the values they name.
void AVornic3DObjectNode::ApplyLevelsOfDetail()
{
	FVornicMeshSection* First = StaticMeshComponent ? StaticMeshComponent->GetMeshSection(0) : nullptr;
	if (!First)
	{
		return;
	}
	First->bHasLOD = true;
	First->bLODHide = bLODHideFromAttribute ? NodeHasAttribute(TEXT("lodhide")) : true;
	First->LOD1Distance = DefaultLOD1Distance;
	First->LOD2Distance = DefaultLOD2Distance;
	First->HideLODDistance = DefaultHideLODDistance;
	First->LOD1ScreenSize = DefaultLOD1ScreenSize;
	First->LOD2ScreenSize = DefaultLOD2ScreenSize;
	First->HideLODScreenSize = DefaultHideLODScreenSize;
	struct FOverride
	{
		const TCHAR* Key;
		float FVornicMeshSection::*Field;
		float Scale;
	};
	// Distances come in metres.
	static const FOverride Overrides[] = {
		{TEXT("lod1distance"), &FVornicMeshSection::LOD1Distance, 100.f},
		{TEXT("lod2distance"), &FVornicMeshSection::LOD2Distance, 100.f},
		{TEXT("hideloddistance"), &FVornicMeshSection::HideLODDistance, 100.f},
		{TEXT("lod1screensize"), &FVornicMeshSection::LOD1ScreenSize, 1.f},
		{TEXT("lod2screensize"), &FVornicMeshSection::LOD2ScreenSize, 1.f},
		{TEXT("hidelodscreensize"), &FVornicMeshSection::HideLODScreenSize, 1.f},
	};
	for (const FOverride& Override : Overrides)
	{
		if (NodeHasAttribute(Override.Key))
		{
			// An lod1distance of "2.5" is stored as 250, while screen sizes are taken as they are.
			// Text that is not a number reads as 0, and an infinite or undefined result is stored
			// as 0 too.
			const float Value = FCString::Atof(*GetNodeAttribute(Override.Key)) * Override.Scale;
			First->*Override.Field = FMath::IsFinite(Value) ? Value : 0.f;
		}
	}
	// Levels 1 and 2 come from the copy nodes the attributes name.
	bool bLevel1 = false;
	int32 Next = 1;
	const TCHAR* const Keys[] = {TEXT("lod1"), TEXT("lod2")};
	for (int32 Level = 0; Level < 2; ++Level)
	{
		// Next moves on after a success, so the sections have no gaps. With both levels resolved
		// they become sections 1 and 2. If lod1 fails, lod2 takes section 1 and bLevel1 stays
		// false, which makes LOD1SectionIndex 0.
		const TSharedPtr<FVornicGeometry> Geometry = ResolveLODReference(this, GetNodeAttribute(Keys[Level]));
		if (Geometry && StaticMeshComponent->CreateMeshSection(Next, Geometry, false))
		{
			bLevel1 = bLevel1 || Level == 0;
			++Next;
		}
	}
	// The list may have grown: section 0 is looked up again.
	StaticMeshComponent->GetMeshSection(0)->LOD1SectionIndex = bLevel1 ? 1 : 0;
	StaticMeshComponent->MarkRenderStateDirty();
}

void AVornic3DObjectNode::FinalizeLoad()
{
	// A node carrying both attributes is treated as one that has levels of detail and is not
	// destroyed as a copy.
	if (NodeHasAttribute(TEXT("haslod")))
	{
		// Without section 0 the loaded flag is still set and the base finishes.
		ApplyLevelsOfDetail();
	}
	else if (NodeHasAttribute(TEXT("lodcopy")))
	{
		DestoryOnBeginPlay();
	}
	// From here on OnRep_3DObjectProperties applies changes directly. The call below catches up on
	// a GUID that came earlier; the authority skips it because it sets its material itself.
	SetLoadFinalized(true);
	if (!HasAuthority())
	{
		ApplyReplicated3DObjectProperties();
	}
	Super::FinalizeLoad();
}

void AVornic3DObjectNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// Clients receive the material as a GUID and not as an actor pointer, so each of them finds
	// the actor in its own loaded package.
	DOREPLIFETIME(AVornic3DObjectNode, Rep3DObjectProperties);
}
