/*
 * Holds the mesh sections of a scene node as a component, with their bounds, collision, materials
 * and render state. After the sections change, UpdateMeshComp or UpdateMeshCompAsync refreshes the
 * local bounds first and the body setup second, because the box made by the asynchronous path is
 * sized from those bounds. For triangle collision the engine calls back into GetPhysicsTriMeshData
 * while cooking. Setting bCollisionDisabled withholds the body and makes the collision queries
 * fail. Socket calls are passed on to the owning transform node.
 */
#include "SceneNodes/Components/VornicStaticMeshComponent.h"

#include "Data/VornicGeometry.h"
#include "Data/VornicPhysicsCollisionTable.h"
#include "Interfaces/Interface_CollisionDataProvider.h"
#include "Materials/MaterialInterface.h"
#include "Materials/VornicMaterial.h"
#include "PhysicsEngine/BodySetup.h"
#include "PhysicsEngine/PhysicsSettings.h"
#include "SceneNodes/Components/VornicHighlightOutline.h"
#include "SceneNodes/Components/VornicStaticMeshSceneProxy.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/UObjectGlobals.h"

UVornicStaticMeshComponent::UVornicStaticMeshComponent()
{
	PrimaryComponentTick.bCanEverTick = false;
	bCastShadowAsTwoSided = true;
	SetGenerateOverlapEvents(false);
}

// Rebuilds ---------------------------------------------------------------------------------------

void UVornicStaticMeshComponent::UpdateMeshComp()
{
	UpdateLocalBounds();
	UpdateCollision();
	MarkRenderStateDirty();
}

void UVornicStaticMeshComponent::UpdateMeshCompAsync(FSimpleDelegate OnDone)
{
	// Kept until OnCookFinished calls it. There is room for one delegate, so a second call
	// replaces the first.
	OnMeshUpdated = MoveTemp(OnDone);
	UpdateLocalBounds();
	UpdateCollisionAsync();
}

void UVornicStaticMeshComponent::UpdateLocalBounds()
{
	LocalBounds = GetSectionsLocalBounds();
	UpdateBounds();
	// The engine layer has no render-transform refresh; a new render state carries the new bounds.
	MarkRenderStateDirty();
}

FBoxSphereBounds UVornicStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	// Only the cached bounds are transformed, so a change to the sections stays unseen here until
	// UpdateLocalBounds has run. That method stores LocalBounds before calling UpdateBounds for
	// the same reason.
	return LocalBounds.TransformBy(LocalToWorld);
}

// Collision --------------------------------------------------------------------------------------

void UVornicStaticMeshComponent::CreateVornicMeshBodySetup()
{
	// An existing body is kept, including one taken over in CopyMeshFrom; callers that need other
	// settings change it in place.
	if (VornicMeshBodySetup)
	{
		return;
	}
	VornicMeshBodySetup = NewMeshBodySetup(this, IsTemplate(), bUseComplexAsSimpleCollision ? CTF_UseComplexAsSimple : CTF_UseDefault);
}

UBodySetup* UVornicStaticMeshComponent::GetBodySetup()
{
	if (bCollisionDisabled)
	{
		return nullptr;
	}
	CreateVornicMeshBodySetup();
	return VornicMeshBodySetup;
}

void UVornicStaticMeshComponent::UpdateCollision()
{
	if (bCollisionDisabled)
	{
		return;
	}
	// The live physics state refers to the cooked shapes, so it is taken down before they are
	// rebuilt.
	if (IsPhysicsStateCreated())
	{
		DestroyPhysicsState();
	}
	CreateVornicMeshBodySetup();
	ResetBodySetupForCooking(VornicMeshBodySetup, bUseComplexAsSimpleCollision ? CTF_UseComplexAsSimple : CTF_UseDefault);
	VornicMeshBodySetup->CreatePhysicsMeshes();
	RecreatePhysicsState();
}

bool UVornicStaticMeshComponent::UsesBoundsBoxCollision() const
{
	if (bCollisionDisabled)
	{
		return false;
	}
	// Section 0 alone decides whether the document brings its own shapes. The bounds need size
	// along one axis only, so a flat mesh still gets a box.
	const FVornicMeshSection* First = GetMeshSection(0);
	const bool bDocumentShapes = First && First->Geometry && First->Geometry->PhysicsCollisionTable;
	return !bDocumentShapes && Cast<AVornic3DPhysicsNode>(GetOwner()) != nullptr && LocalBounds.BoxExtent.GetMax() > 0.0;
}

void UVornicStaticMeshComponent::UpdateCollisionAsync()
{
	if (bCollisionDisabled)
	{
		return;
	}
	if (IsPhysicsStateCreated())
	{
		DestroyPhysicsState();
	}
	CreateVornicMeshBodySetup();
	FKAggregateGeom& Geom = VornicMeshBodySetup->AggGeom;
	const FVornicMeshSection* First = GetMeshSection(0);
	if (First && First->Geometry && First->Geometry->PhysicsCollisionTable)
	{
		// The document's simple shapes; a rebuild starts from none so that shapes are not doubled.
		Geom.EmptyElements();
		for (const FVornicMeshSection& Section : MeshSections)
		{
			const FVornicPhysicsCollisionTable* Table = Section.Geometry ? Section.Geometry->PhysicsCollisionTable.Get() : nullptr;
			if (!Table)
			{
				continue;
			}
			for (const FKConvexElem& Convex : Table->GetConvexCollisions())
			{
				// The copy gives up its Chaos convex mesh, so this body gets one of its own when
				// it is cooked.
				Geom.ConvexElems.Add_GetRef(Convex).ResetChaosConvexMesh();
			}
			Geom.BoxElems.Append(Table->GetBoxCollisions());
			Geom.SphereElems.Append(Table->GetSphereCollisions());
			Geom.SphylElems.Append(Table->GetCapsuleCollisions());
		}
	}
	else if (UsesBoundsBoxCollision())
	{
		// A physics node without document shapes: one box around the mesh, never thinner than one
		// world unit.
		bUseComplexAsSimpleCollision = false;
		// Caps the speed at which overlapping bodies are pushed apart.
		BodyInstance.SetMaxDepenetrationVelocity(100.f);
		const FVector Extent = LocalBounds.BoxExtent;
		const FVector Scale = GetComponentScale();
		FVector Size;
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			// BoxExtent is half the size, hence the factor of 2. The box is scaled with the
			// component later, so the minimum is divided by the scale: at scale 4 a flat axis gets
			// 0.25 here, which is 1 in the world. An axis scaled to nearly zero is left alone, as
			// the division would blow up.
			double Side = 2.0 * Extent[Axis];
			const double AbsScale = FMath::Abs(Scale[Axis]);
			if (AbsScale > 0.0001 && Side < 1.0 / AbsScale)
			{
				Side = 1.0 / AbsScale;
			}
			Size[Axis] = Side;
		}
		FKBoxElem Box(float(Size.X), float(Size.Y), float(Size.Z));
		Box.Center = LocalBounds.Origin;
		Geom.BoxElems = {Box};
		Geom.ConvexElems.Reset();
	}
	else
	{
		// The triangles themselves answer the simple queries too.
		bUseComplexAsSimpleCollision = true;
		Geom.ConvexElems.Reset();
	}
	VornicMeshBodySetup->CollisionTraceFlag = bUseComplexAsSimpleCollision ? CTF_UseComplexAsSimple : CTF_UseDefault;
	// The new GUID and the invalidation keep cooked data of the former shapes from being used
	// again.
	VornicMeshBodySetup->BodySetupGuid = FGuid::NewGuid();
	VornicMeshBodySetup->InvalidatePhysicsData();
	// Cooking ends in a later call; the weak lambda is not run if the component is gone by then.
	VornicMeshBodySetup->CreatePhysicsMeshesAsync(FOnAsyncPhysicsCookFinished::CreateWeakLambda(this, [this](bool bSuccess) { OnCookFinished(bSuccess); }));
}

void UVornicStaticMeshComponent::OnCookFinished(bool /*bSuccess*/)
{
	// A failed cooking is treated like success: the states are made from what the body holds.
	MarkRenderStateDirty();
	RecreatePhysicsState();
	OnMeshUpdated.ExecuteIfBound();
}

bool UVornicStaticMeshComponent::GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool /*bInUseAllTriData*/)
{
	if (bCollisionDisabled || !CollisionData)
	{
		return false;
	}
	// Hits can report texture coordinates when the project asks for them: one channel, one entry per
	// vertex ((0, 0) for a geometry without coordinates, so that later sections stay aligned).
	const UPhysicsSettings* Physics = UPhysicsSettings::Get();
	// Points into the UVs array, so no other channel may be added while the pointer is in use.
	TArray<FVector2D>* HitUVs = Physics && Physics->bSupportUVFromHitResults ? &CollisionData->UVs.AddDefaulted_GetRef() : nullptr;
	uint32 VertexBase = 0;
	for (int32 SectionIndex = 0; SectionIndex < MeshSections.Num(); ++SectionIndex)
	{
		const FVornicMeshSection& Section = MeshSections[SectionIndex];
		const FVornicGeometry* Geometry = Section.Geometry.Get();
		if (!Section.bEnableCollision || !Geometry || !Geometry->IsValidGeometry())
		{
			continue;
		}
		const uint32 NumVertices = Geometry->GetNumVertices();
		const FVornicUVsTable* UVs = Geometry->UVsTable.Get();
		for (uint32 Vertex = 0; Vertex < NumVertices; ++Vertex)
		{
			CollisionData->Vertices.Add((*Geometry->PositionTable)[Vertex]);
			if (HitUVs)
			{
				HitUVs->Add(UVs && UVs->GetNumChannels() > 0 ? FVector2D(UVs->GetUV(0, Vertex)) : FVector2D::ZeroVector);
			}
		}
		const FVornicIndexTable& Indices = *Geometry->IndexTable;
		// Adding 2 to First, instead of subtracting from the unsigned count, also works for counts
		// below 2. An incomplete last triangle is dropped: 7 indices give 2 triangles.
		for (uint32 First = 0; First + 2 < Geometry->GetNumIndices(); First += 3)
		{
			// Triangles reaching outside their vertex table are left out (document input).
			if (Indices[First] < NumVertices && Indices[First + 1] < NumVertices && Indices[First + 2] < NumVertices)
			{
				// Indices are local to their section and are shifted by the vertices gathered so
				// far: after a first section of 4 vertices, index 2 of the second becomes 6. The
				// material index is the section's position, counting skipped sections too, so a
				// hit leads back to the right section.
				CollisionData->Indices.Add(FTriIndices(int32(VertexBase + Indices[First]), int32(VertexBase + Indices[First + 1]), int32(VertexBase + Indices[First + 2])));
				CollisionData->MaterialIndices.Add(uint16(SectionIndex));
			}
		}
		// Advanced only for sections whose vertices were added; a skipped section must not shift
		// the ones after it.
		VertexBase += NumVertices;
	}
	CollisionData->bFlipNormals = true;
	CollisionData->bDeformableMesh = true;
	CollisionData->bFastCook = true;
	return true;
}

bool UVornicStaticMeshComponent::ContainsPhysicsTriMeshData(bool /*bInUseAllTriData*/) const
{
	if (bCollisionDisabled)
	{
		return false;
	}
	for (const FVornicMeshSection& Section : MeshSections)
	{
		// A cheap test on the index count. GetPhysicsTriMeshData still checks each geometry and
		// triangle, so a true here does not promise that it delivers any.
		if (Section.bEnableCollision && Section.Geometry && Section.Geometry->GetNumIndices() >= 3)
		{
			return true;
		}
	}
	return false;
}

bool UVornicStaticMeshComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	// Reset first, so that the caller gets an empty geometry along with a false result.
	OutGeometry = FPrimitiveCollisionGeometry();
	if (bCollisionDisabled || !VornicMeshBodySetup)
	{
		return false;
	}
	const FTransform& T = GetComponentTransform();
	const FTriangleMeshBVH* Mesh = VornicMeshBodySetup->GetTriMesh();
	// A complex query on a body without a triangle mesh goes on to the box below, unless the
	// triangles also stand for the simple shapes; then there is nothing to answer with.
	if ((bTraceComplex || bUseComplexAsSimpleCollision) && Mesh)
	{
		OutGeometry = FPrimitiveCollisionGeometry::MakeTriangleMesh(Mesh, T);
		return true;
	}
	if (bUseComplexAsSimpleCollision)
	{
		return false;
	}
	// Simple queries: the box around the body's simple shapes.
	const FBox Box = VornicMeshBodySetup->AggGeom.CalcAABB(FTransform::Identity);
	if (!Box.IsValid)
	{
		return false;
	}
	OutGeometry = FPrimitiveCollisionGeometry::MakeBox(Box, T);
	return true;
}

bool UVornicStaticMeshComponent::AreCollisionBoundsTracked() const
{
	// A body shared through CopyMeshFrom has another component as its outer, and its changes are
	// not announced to this one.
	return VornicMeshBodySetup == nullptr || VornicMeshBodySetup->GetOuter() == this;
}

FCollisionShape UVornicStaticMeshComponent::GetCollisionShape(float Inflation) const
{
	// The absolute scale keeps a mirrored component from getting a negative extent. A negative
	// Inflation can still lead below zero, so the result is clamped: extent 2 with Inflation -3
	// gives 0.
	const FVector Extent = LocalBounds.BoxExtent * GetComponentTransform().GetScale3D().GetAbs() + FVector(Inflation);
	return FCollisionShape::MakeBox(Extent.ComponentMax(FVector::ZeroVector));
}

// Visibility, highlight and drawing ---------------------------------------------------------------

void UVornicStaticMeshComponent::OnVisibilityChanged()
{
	Super::OnVisibilityChanged();
	const bool bVisible = IsVisible();
	// A hidden mesh neither blocks nor answers queries. Showing it sets QueryAndPhysics, whatever
	// mode was set before.
	SetCollisionEnabled(bVisible ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision);
	OnMeshVisibilityChanged.Broadcast(this, bVisible);
	ClearComponentOverlaps(true);
}

void UVornicStaticMeshComponent::SetRenderDepthAndSetncil(bool bRender, int32 Stencil)
{
	// A change costs a new render state, so equal values return early; they are not noted for the
	// outline again either.
	if (bool(bRenderCustomDepth) == bRender && CustomDepthStencilValue == Stencil)
	{
		return;
	}
	bRenderCustomDepth = bRender;
	CustomDepthStencilValue = Stencil;
	MarkRenderStateDirty();
	// Only stencil values from 1 to 90 are noted for the outline; others are just stored.
	if (bRender && Stencil >= 1 && Stencil <= 90)
	{
		FVornicHighlightOutline::NoteHighlighted(this);
	}
}

void UVornicStaticMeshComponent::SetMirrorOverride(UMaterialInterface* Material)
{
	if (Material != MirrorOverride)
	{
		MirrorOverride = Material;
		MarkRenderStateDirty();
	}
}

void UVornicStaticMeshComponent::GetUsedMaterials(TArray<UMaterialInterface*>& OutMaterials, bool /*bGetDebugMaterials*/) const
{
	for (int32 Index = 0; Index < GetNumMaterials(); ++Index)
	{
		if (UMaterialInterface* Material = GetMaterial(Index))
		{
			OutMaterials.AddUnique(Material);
		}
	}
	// No section slot needs to hold these, yet they are reported as used too.
	for (UMaterialInterface* Extra : {AVornicMaterial::GetRenderStateMaterial(EVornicSceneRenderState::XRay),
			 AVornicMaterial::GetRenderStateMaterial(EVornicSceneRenderState::GhostMaterial), MirrorOverride})
	{
		if (Extra)
		{
			OutMaterials.AddUnique(Extra);
		}
	}
}

FPrimitiveSceneProxy* UVornicStaticMeshComponent::CreateSceneProxy()
{
	// The renderer takes ownership of the proxy and deletes it.
	return new FVornicStaticMeshSceneProxy(this);
}

// Copies ------------------------------------------------------------------------------------------

void UVornicStaticMeshComponent::SetTranslucentSections(UVornicStaticMeshComponent* Source)
{
	// Old sections go first, so repeated calls do not pile up, and a null Source just leaves the
	// mesh empty.
	if (!MeshSections.IsEmpty())
	{
		MeshSections.Reset();
		UpdateMeshComp();
	}
	if (!Source)
	{
		return;
	}
	for (int32 Index = 0; Index < Source->GetNumMeshSections(); ++Index)
	{
		const UMaterialInterface* Material = Source->GetMaterial(Index);
		const FVornicMeshSection* Section = Source->GetMeshSection(Index);
		if (Material && Section && Material->GetBlendMode() != BLEND_Opaque && Material->GetBlendMode() != BLEND_Masked)
		{
			// Sections are numbered without gaps: if sections 1 and 3 of the source are
			// translucent, they become 0 and 1 here. Indices of the two components must therefore
			// not be mixed.
			CreateMeshSection(MeshSections.Num(), Section->Geometry, false);
		}
	}
	if (!MeshSections.IsEmpty())
	{
		UpdateMeshComp();
	}
}

void UVornicStaticMeshComponent::CopyMeshFrom(UVornicStaticMeshComponent* Source)
{
	if (!Source)
	{
		return;
	}
	for (int32 Index = 0; Index < Source->GetNumMeshSections(); ++Index)
	{
		CopyMeshSection(Source->MeshSections[Index]);
		UpdateLocalBounds();
		MarkRenderStateDirty();
		// The slot is the source's index, which presumes that this component had no sections
		// before the copy.
		SetMaterial(Index, Source->GetMaterial(Index));
	}
	// The body is shared, not copied, so nothing is cooked again here. A later rebuild through
	// either component changes it in place for both.
	VornicMeshBodySetup = Source->VornicMeshBodySetup;
	// The source's body tells only the source when it changes.
	OnCollisionGeometryChanged();
	// Runs after the body was replaced, because the physics state is made from it.
	RecreatePhysicsState();
	SetCollisionEnabled(Source->GetCollisionEnabled());
	SetCollisionObjectType(Source->GetCollisionObjectType());
	SetCollisionResponseToChannels(Source->GetCollisionResponseToChannels());
	SetRelativeTransform(Source->GetRelativeTransform());
	SetMobility(Source->Mobility);
}

// Sockets -----------------------------------------------------------------------------------------

AVornicTransformNode* UVornicStaticMeshComponent::SocketOwner() const
{
	// The name decides: a component with this word in it offers no sockets, and renaming it would
	// change that. The other socket methods rely on the null returned here.
	if (GetName().Contains(TEXT("Translucent"), ESearchCase::IgnoreCase))
	{
		return nullptr;
	}
	AVornicTransformNode* Owner = Cast<AVornicTransformNode>(GetOwner());
	// An owner that is being destroyed counts as none.
	return IsValid(Owner) && !Owner->IsActorBeingDestroyed() ? Owner : nullptr;
}

bool UVornicStaticMeshComponent::HasAnySockets() const
{
	const AVornicTransformNode* Owner = SocketOwner();
	return Owner && Owner->HasAnySocketsRecursive();
}

void UVornicStaticMeshComponent::QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const
{
	if (const AVornicTransformNode* Owner = SocketOwner())
	{
		Owner->QuerySupportedSockets(OutSockets);
	}
}

FTransform UVornicStaticMeshComponent::GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace) const
{
	const AVornicTransformNode* Owner = SocketOwner();
	// Without an owner to ask or a socket name, the base class answers for the component itself.
	if (!Owner || InSocketName.IsNone())
	{
		return Super::GetSocketTransform(InSocketName, TransformSpace);
	}
	return Owner->GetSocketTransform(InSocketName, TransformSpace);
}

bool UVornicStaticMeshComponent::DoesSocketExist(FName InSocketName) const
{
	const AVornicTransformNode* Owner = SocketOwner();
	return Owner && Owner->DoesSocketExist(InSocketName);
}
