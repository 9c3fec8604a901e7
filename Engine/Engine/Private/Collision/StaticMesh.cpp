/*
 * Holds static mesh assets and the components that show them: checked vertex and index arrays
 * become render data, bounds, collision triangles and a body setup, which components turn into
 * scene proxies and query geometry. BuildFromArrays makes level 0 and everything collision needs,
 * and SetLODFromArrays adds levels that are only drawn. A mesh lists the components following it
 * in Users, and each component stores its place in that list, so both sides must change together
 * through FollowMesh. After a rebuild the mesh refreshes its users' bounds, while a stale proxy is
 * found by comparison in IsSceneProxyOutOfDate.
 */
#include "Engine/StaticMesh.h"

#include "Collision/TriangleMeshBVH.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/CollisionProfile.h"
#include "Engine/StaticMeshSocket.h"
#include "Engine/World.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "PhysicsEngine/BodySetup.h"
#include "PhysicsEngine/CollisionCooking.h"
#include "PrimitiveSceneProxy.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogStaticMesh, Log, All);

// ---- UStaticMesh

UStaticMesh::UStaticMesh() = default;

UStaticMesh::~UStaticMesh()
{
	// Components may outlive the mesh. Clearing their links keeps a later FollowMesh call from
	// reaching into the destroyed Users list.
	for (UStaticMeshComponent* User : Users)
	{
		User->FollowedMesh = nullptr;
		User->FollowedPlace = INDEX_NONE;
	}
}

void UStaticMesh::TellUsersGeometryChanged()
{
	// The users as the build left them, whatever their updates do.
	const TArray<UStaticMeshComponent*> Told = Users;
	for (UStaticMeshComponent* User : Told)
	{
		User->UpdateBounds();
	}
}

// Replaces the bounds alone; render data and collision stay as built. The next successful
// BuildFromArrays computes the bounds again and overwrites this value.
void UStaticMesh::SetBounds(const FBoxSphereBounds& InBounds)
{
	Bounds = InBounds;
	TellUsersGeometryChanged();
}

namespace
{
	// Whether arrays make a mesh: sizes within the limits, whole triangles, indices in range, finite
	// positions, sections inside the index list. Logs the reason on Mesh's behalf.
	bool CheckMeshArrays(const UStaticMesh& Mesh, const TArray<FVector3f>& InPositions, const TArray<uint32>& InIndices, const TArray<FStaticMeshSection>& InSections,
		const TArray<FVector3f>& InNormals, const TArray<FVector2f>& InUVs)
	{
		const int32 NumVerts = InPositions.Num();
		const int32 NumIndices = InIndices.Num();
		// Normals and UVs are optional, but when given there must be one per vertex. Empty arrays
		// pass, which lets a build clear the mesh.
		if (NumVerts > UStaticMesh::MaxVertices || NumIndices > UStaticMesh::MaxIndices || NumIndices % 3 != 0 || (InNormals.Num() != 0 && InNormals.Num() != NumVerts)
			|| (InUVs.Num() != 0 && InUVs.Num() != NumVerts))
		{
			UE_LOG(LogStaticMesh, Warning, TEXT("%s: refused mesh data (%d vertices, %d indices)"), *Mesh.GetName(), NumVerts, NumIndices);
			return false;
		}
		for (const uint32 Index : InIndices)
		{
			// With no vertices, any index at all is refused here.
			if (Index >= uint32(NumVerts))
			{
				UE_LOG(LogStaticMesh, Warning, TEXT("%s: index %u out of range of %d vertices"), *Mesh.GetName(), Index, NumVerts);
				return false;
			}
		}
		for (const FVector3f& P : InPositions)
		{
			if (!FMath::IsFinite(P.X) || !FMath::IsFinite(P.Y) || !FMath::IsFinite(P.Z))
			{
				UE_LOG(LogStaticMesh, Warning, TEXT("%s: refused a vertex that is not a finite number"), *Mesh.GetName());
				return false;
			}
		}
		const uint32 NumTris = uint32(NumIndices / 3);
		for (const FStaticMeshSection& S : InSections)
		{
			// The order matters: FirstIndex is known to be inside the list before the unsigned
			// subtraction, which therefore can't wrap. With 12 indices there are 4 triangles, so a
			// section starting at index 6 may hold at most 4 - 2 = 2.
			if (S.MaterialIndex < 0 || S.FirstIndex % 3 != 0 || S.FirstIndex > uint32(NumIndices) || S.NumTriangles > NumTris - S.FirstIndex / 3)
			{
				UE_LOG(LogStaticMesh, Warning, TEXT("%s: refused a section outside the index list"), *Mesh.GetName());
				return false;
			}
		}
		return true;
	}

	// What the renderer draws of a level: the streams and sections (none: one over everything).
	TSharedPtr<FRenderMeshData> MakeMeshRenderData(const TArray<FVector3f>& InPositions, const TArray<uint32>& InIndices, const TArray<FStaticMeshSection>& InSections,
		const TArray<FVector3f>& InNormals, const TArray<FVector2f>& InUVs)
	{
		TSharedPtr<FRenderMeshData> Data = MakeShared<FRenderMeshData>();
		Data->Positions = InPositions;
		Data->Normals = InNormals;
		Data->UVs[0] = InUVs;
		Data->Indices = InIndices;
		for (const FStaticMeshSection& S : InSections)
		{
			FRenderMeshSection& R = Data->Sections.AddDefaulted_GetRef();
			R.MaterialIndex = S.MaterialIndex;
			R.FirstIndex = S.FirstIndex;
			R.NumTriangles = S.NumTriangles;
			R.bCastShadow = S.bCastShadow;
		}
		return Data;
	}
}

// Replaces level 0 and rebuilds all that depends on it. The arrays are checked before any member
// changes, so a refused build returns false with the old mesh intact. Extra levels of detail are
// left in place.
bool UStaticMesh::BuildFromArrays(const TArray<FVector3f>& InPositions, const TArray<uint32>& InIndices, const TArray<FStaticMeshSection>& InSections,
	const TArray<FVector3f>& InNormals, const TArray<FVector2f>& InUVs)
{
	if (!CheckMeshArrays(*this, InPositions, InIndices, InSections, InNormals, InUVs))
	{
		return false;
	}
	const int32 NumVerts = InPositions.Num();
	const int32 NumIndices = InIndices.Num();
	const uint32 NumTris = uint32(NumIndices / 3);
	Positions = InPositions;
	Indices = InIndices;
	Normals = InNormals;
	UVs = InUVs;
	Sections = InSections;
	// Without given sections, one section covers every triangle, so the material, render and
	// collision steps below need no special case.
	if (Sections.Num() == 0 && NumTris > 0)
	{
		FStaticMeshSection& S = Sections.AddDefaulted_GetRef();
		S.NumTriangles = NumTris;
	}
	int32 MaxMaterial = -1;
	for (const FStaticMeshSection& S : Sections)
	{
		MaxMaterial = FMath::Max(MaxMaterial, S.MaterialIndex);
	}
	// Slots that exist keep their materials and names; only missing ones are added, empty and
	// named by number. If the highest index used is 2 and one slot exists, Material_1 and
	// Material_2 are added.
	while (StaticMaterials.Num() <= MaxMaterial)
	{
		StaticMaterials.Add(FStaticMaterial(nullptr, FName(*FString::Printf(TEXT("Material_%d"), StaticMaterials.Num()))));
	}
	if (NumVerts > 0)
	{
		FBox Box(ForceInit);
		for (const FVector3f& P : Positions)
		{
			Box += FVector(P.X, P.Y, P.Z);
		}
		// The extensions push the box outward: a minimum of -10 with a negative extension of 5
		// becomes -15.
		Box = FBox(Box.Min - NegativeBoundsExtension, Box.Max + PositiveBoundsExtension);
		Bounds = FBoxSphereBounds(Box);
	}
	else
	{
		Bounds = FBoxSphereBounds(ForceInit);
	}
	// What the renderer draws: the same streams and sections.
	TSharedPtr<FRenderMeshData> NewRenderData = MakeMeshRenderData(Positions, Indices, Sections, Normals, UVs);
	// A new object is put in place rather than the old one edited, because IsSceneProxyOutOfDate
	// recognises a rebuild by the changed address.
	RenderData = NewRenderData;
	// Collision from the triangles of sections that collide.
	TArray<int32> CollisionIndices;
	CollisionIndices.Reserve(NumIndices);
	for (const FStaticMeshSection& S : Sections)
	{
		// Sections without collision are still drawn, but their triangles don't enter the
		// collision mesh.
		if (!S.bEnableCollision)
		{
			continue;
		}
		for (uint32 i = 0; i < S.NumTriangles * 3; ++i)
		{
			CollisionIndices.Add(int32(Indices[S.FirstIndex + i]));
		}
	}
	Collision = Chaos::Cooking::BuildTriangleMeshes(Positions, CollisionIndices, bDoubleSidedGeometry);
	// This must follow the bounds, since the simple box is sized from the bounding box. Users are
	// told last, when every part of the new geometry is in place.
	UpdateBodySetup();
	TellUsersGeometryChanged();
	return true;
}

bool UStaticMesh::SetLODFromArrays(int32 LODIndex, float ScreenSize, const TArray<FVector3f>& InPositions, const TArray<uint32>& InIndices,
	const TArray<FStaticMeshSection>& InSections, const TArray<FVector3f>& InNormals, const TArray<FVector2f>& InUVs)
{
	// Levels may not leave a gap. With levels 0 and 1 present, index 1 replaces, index 2 appends
	// and index 3 is refused; level 0 belongs to BuildFromArrays. An extra level must also have
	// triangles, though level 0 may be empty.
	if (LODIndex < 1 || LODIndex > MaxLODs - 1 || LODIndex > GetNumLODs() || GetNumLODs() == 0 || !FMath::IsFinite(ScreenSize) || ScreenSize < 0.f
		|| !CheckMeshArrays(*this, InPositions, InIndices, InSections, InNormals, InUVs) || InIndices.Num() == 0)
	{
		UE_LOG(LogStaticMesh, Warning, TEXT("%s: refused level of detail %d"), *GetName(), LODIndex);
		return false;
	}
	for (const FStaticMeshSection& S : InSections)
	{
		// Unlike BuildFromArrays, this adds no material slots, so a section must name one the mesh
		// already has.
		if (!StaticMaterials.IsValidIndex(S.MaterialIndex))
		{
			UE_LOG(LogStaticMesh, Warning, TEXT("%s: level of detail %d names material slot %d the mesh lacks"), *GetName(), LODIndex, S.MaterialIndex);
			return false;
		}
	}
	FStaticMeshLOD LOD;
	LOD.RenderData = MakeMeshRenderData(InPositions, InIndices, InSections, InNormals, InUVs);
	LOD.ScreenSize = ScreenSize;
	// ExtraLODs leaves out level 0, so level n sits at n - 1.
	if (LODIndex - 1 < ExtraLODs.Num())
	{
		ExtraLODs[LODIndex - 1] = LOD;
	}
	else
	{
		ExtraLODs.Add(LOD);
	}
	return true;
}

TSharedPtr<const FRenderMeshData> UStaticMesh::GetRenderData(int32 LODIndex) const
{
	if (LODIndex == 0)
	{
		return RenderData;
	}
	// A level that doesn't exist gives null, which the counting methods below turn into 0.
	return ExtraLODs.IsValidIndex(LODIndex - 1) ? ExtraLODs[LODIndex - 1].RenderData : nullptr;
}

float UStaticMesh::GetLODScreenSize(int32 LODIndex) const
{
	if (LODIndex == 0)
	{
		return 1.f;
	}
	// Level 0 starts at the full screen size of 1, and a missing level reports 0.
	return ExtraLODs.IsValidIndex(LODIndex - 1) ? ExtraLODs[LODIndex - 1].ScreenSize : 0.f;
}

int32 UStaticMesh::GetNumVertices(int32 LODIndex) const
{
	const TSharedPtr<const FRenderMeshData> Data = LODIndex == 0 ? nullptr : GetRenderData(LODIndex);
	// Level 0 is counted from the mesh's own arrays, the other levels from their render data.
	return LODIndex == 0 ? Positions.Num() : (Data ? Data->GetNumVertices() : 0);
}

int32 UStaticMesh::GetNumTriangles(int32 LODIndex) const
{
	const TSharedPtr<const FRenderMeshData> Data = LODIndex == 0 ? nullptr : GetRenderData(LODIndex);
	return LODIndex == 0 ? Indices.Num() / 3 : (Data ? Data->GetNumTriangles() : 0);
}

int32 UStaticMesh::GetNumSections(int32 LODIndex) const
{
	const TSharedPtr<const FRenderMeshData> Data = LODIndex == 0 ? nullptr : GetRenderData(LODIndex);
	// For extra levels the sections as drawn are counted, so a level given no section list doesn't
	// have to read as having none.
	return LODIndex == 0 ? Sections.Num() : (Data ? Data->GetDrawSections().Num() : 0);
}

// Brings the body setup in line with the current geometry and flags. The object is created once
// and reused, so pointers to it survive a rebuild.
void UStaticMesh::UpdateBodySetup()
{
	if (BodySetup == nullptr)
	{
		BodySetup = NewObject<UBodySetup>(this);
	}
	// Without emptying, each rebuild would add another box to the old ones.
	BodySetup->AggGeom.EmptyElements();
	if (bHasSimpleBoxCollision && Positions.Num() > 0)
	{
		const FBox Box = GetBoundingBox();
		const FVector Size = Box.GetSize();
		// The element takes full side lengths, not half extents: a box from -10 to 30 on X has
		// size 40 and centre 10.
		FKBoxElem& Elem = BodySetup->AggGeom.BoxElems.Add_GetRef(FKBoxElem(float(Size.X), float(Size.Y), float(Size.Z)));
		Elem.Center = Box.GetCenter();
	}
	BodySetup->CollisionTraceFlag = CollisionTraceFlag;
	BodySetup->bDoubleSidedGeometry = bDoubleSidedGeometry;
	// A new identifier and the invalidation keep physics data made for the earlier geometry from
	// being taken as current.
	BodySetup->BodySetupGuid = FGuid::NewGuid();
	BodySetup->InvalidatePhysicsData();
}

bool UStaticMesh::GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool InUseAllTriData)
{
	(void)InUseAllTriData;
	if (CollisionData == nullptr)
	{
		return false;
	}
	// All vertices are copied, including those only non-colliding sections use, so the indices can
	// be passed on without renumbering.
	CollisionData->Vertices = Positions;
	CollisionData->Indices.Reset();
	CollisionData->MaterialIndices.Reset();
	for (const FStaticMeshSection& S : Sections)
	{
		if (!S.bEnableCollision)
		{
			continue;
		}
		for (uint32 t = 0; t < S.NumTriangles; ++t)
		{
			const int32 Base = int32(S.FirstIndex + t * 3);
			CollisionData->Indices.Add(FTriIndices(int32(Indices[Base]), int32(Indices[Base + 1]), int32(Indices[Base + 2])));
			// One material entry is added per triangle, so the two arrays must grow in step.
			CollisionData->MaterialIndices.Add(uint16(S.MaterialIndex));
		}
	}
	// False means that no section gave a colliding triangle, even though the vertices were filled
	// in.
	return CollisionData->Indices.Num() > 0;
}

// Gives the same answer as GetPhysicsTriMeshData would, without copying anything.
bool UStaticMesh::ContainsPhysicsTriMeshData(bool InUseAllTriData) const
{
	(void)InUseAllTriData;
	for (const FStaticMeshSection& S : Sections)
	{
		if (S.bEnableCollision && S.NumTriangles > 0)
		{
			return true;
		}
	}
	return false;
}

void UStaticMesh::SetDoubleSidedGeometry(bool bDoubleSided)
{
	bDoubleSidedGeometry = bDoubleSided;
	if (Collision.IsValid())
	{
		// Culling is a flag on the finished collision mesh, so it can be switched without a
		// rebuild. SweepAgainstMesh reads it back through GetCullsBackFaceRaycast.
		Collision->SetCullsBackFaceRaycast(!bDoubleSided);
	}
}

UMaterialInterface* UStaticMesh::GetMaterial(int32 MaterialIndex) const
{
	return StaticMaterials.IsValidIndex(MaterialIndex) ? StaticMaterials[MaterialIndex].MaterialInterface.Get() : nullptr;
}

// If several slots share a name, the lowest index wins.
int32 UStaticMesh::GetMaterialIndex(FName MaterialSlotName) const
{
	for (int32 i = 0; i < StaticMaterials.Num(); ++i)
	{
		if (StaticMaterials[i].MaterialSlotName == MaterialSlotName)
		{
			return i;
		}
	}
	return INDEX_NONE;
}

int32 UStaticMesh::AddMaterial(UMaterialInterface* Material, FName SlotName)
{
	// The number in a default name is the count before adding, which is also the index returned: a
	// fourth slot is Material_3 at index 3.
	return StaticMaterials.Add(FStaticMaterial(Material, SlotName.IsNone() ? FName(*FString::Printf(TEXT("Material_%d"), StaticMaterials.Num())) : SlotName));
}

void UStaticMesh::SetMaterial(int32 MaterialIndex, UMaterialInterface* NewMaterial)
{
	if (StaticMaterials.IsValidIndex(MaterialIndex))
	{
		StaticMaterials[MaterialIndex].MaterialInterface = NewMaterial;
	}
}

UStaticMeshSocket* UStaticMesh::FindSocket(FName InSocketName) const
{
	if (InSocketName.IsNone())
	{
		return nullptr;
	}
	for (UStaticMeshSocket* Socket : Sockets)
	{
		if (Socket && Socket->SocketName == InSocketName)
		{
			return Socket;
		}
	}
	return nullptr;
}

// Creates the socket, or moves the existing one of that name, so names stay unique among sockets
// added here and pointers to an existing socket stay valid. An empty name gives null.
UStaticMeshSocket* UStaticMesh::AddSocket(FName InSocketName, const FTransform& RelativeTransform)
{
	if (InSocketName.IsNone())
	{
		return nullptr;
	}
	UStaticMeshSocket* Socket = FindSocket(InSocketName);
	if (Socket == nullptr)
	{
		Socket = NewObject<UStaticMeshSocket>(this, UStaticMeshSocket::StaticClass(), InSocketName);
		Socket->SocketName = InSocketName;
		Sockets.Add(Socket);
	}
	Socket->RelativeLocation = RelativeTransform.GetLocation();
	Socket->RelativeRotation = RelativeTransform.Rotator();
	Socket->RelativeScale = RelativeTransform.GetScale3D();
	return Socket;
}

// ---- UStaticMeshSocket

bool UStaticMeshSocket::GetSocketTransform(FTransform& OutTransform, const UStaticMeshComponent* MeshComp) const
{
	if (MeshComp == nullptr)
	{
		return false;
	}
	// The left transform applies first: from socket to component, then from component to world.
	OutTransform = GetRelativeTransform() * MeshComp->GetComponentTransform();
	return true;
}

bool UStaticMeshSocket::GetSocketMatrix(FMatrix& OutMatrix, const UStaticMeshComponent* MeshComp) const
{
	FTransform T;
	if (!GetSocketTransform(T, MeshComp))
	{
		return false;
	}
	OutMatrix = T.ToMatrixWithScale();
	return true;
}

// ---- UMeshComponent

UMaterialInterface* UMeshComponent::GetMaterial(int32 ElementIndex) const
{
	// A null override counts as no override, so the slot falls back to the mesh's own material.
	if (OverrideMaterials.IsValidIndex(ElementIndex) && OverrideMaterials[ElementIndex])
	{
		return OverrideMaterials[ElementIndex];
	}
	return GetMeshMaterial(ElementIndex);
}

void UMeshComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material)
{
	if (ElementIndex < 0 || ElementIndex >= FMath::Max(GetNumMaterials(), 0))
	{
		return;
	}
	if (OverrideMaterials.Num() <= ElementIndex)
	{
		// Growing leaves null entries for the slots skipped over, and GetMaterial resolves those
		// to the mesh's materials. Setting slot 2 on an empty list makes three entries, two of
		// them null.
		OverrideMaterials.SetNum(ElementIndex + 1);
	}
	OverrideMaterials[ElementIndex] = Material;
	MarkRenderStateDirty();
}

// The position in the result is the slot number, so slots without a material stay in as null.
TArray<UMaterialInterface*> UMeshComponent::GetMaterials() const
{
	TArray<UMaterialInterface*> Result;
	for (int32 i = 0; i < GetNumMaterials(); ++i)
	{
		Result.Add(GetMaterial(i));
	}
	return Result;
}

void UMeshComponent::EmptyOverrideMaterials()
{
	OverrideMaterials.Reset();
	MarkRenderStateDirty();
}

// The dynamic instance a slot's parameters are written to: the slot's own when it already holds one
// (whoever made it), else a new one put into the slot.
static UMaterialInstanceDynamic* SlotDynamicInstance(UMeshComponent& Mesh, int32 Index)
{
	UMaterialInterface* Current = Mesh.GetMaterial(Index);
	if (Current == nullptr)
	{
		return nullptr;
	}
	if (UMaterialInstanceDynamic* Existing = Cast<UMaterialInstanceDynamic>(Current))
	{
		return Existing;
	}
	// The new instance goes into this component's slot, so the next call finds it and returns
	// above instead of making another.
	return Mesh.CreateDynamicMaterialInstance(Index);
}

void UMeshComponent::SetScalarParameterValueOnMaterials(const FName ParameterName, const float ParameterValue)
{
	// Slots without a material yield no instance and are passed over. The others each receive the
	// value, whether or not their material uses that parameter name.
	for (int32 i = 0; i < GetNumMaterials(); ++i)
	{
		if (UMaterialInstanceDynamic* MID = SlotDynamicInstance(*this, i))
		{
			MID->SetScalarParameterValue(ParameterName, ParameterValue);
		}
	}
}

void UMeshComponent::SetVectorParameterValueOnMaterials(const FName ParameterName, const FVector ParameterValue)
{
	for (int32 i = 0; i < GetNumMaterials(); ++i)
	{
		if (UMaterialInstanceDynamic* MID = SlotDynamicInstance(*this, i))
		{
			// The vector has no fourth component, so alpha is set to 1.
			MID->SetVectorParameterValue(ParameterName, FLinearColor(float(ParameterValue.X), float(ParameterValue.Y), float(ParameterValue.Z), 1.f));
		}
	}
}

// ---- UStaticMeshComponent

UStaticMeshComponent::UStaticMeshComponent() : bOverrideWireframeColor(0)
{
	SetCollisionProfileName(UCollisionProfile::BlockAllDynamic_ProfileName, false);
	SetGenerateOverlapEvents(false);
}

UStaticMeshComponent::~UStaticMeshComponent()
{
	// Does nothing if BeginDestroy has already left the mesh; otherwise it keeps Users from
	// holding a dead pointer.
	FollowMesh(nullptr);
}

// Moves this component from one mesh's user list to another's in constant time. It relies on
// FollowedMesh->Users[FollowedPlace] being this component, so nothing else may reorder that list
// without updating the places.
void UStaticMeshComponent::FollowMesh(UStaticMesh* Mesh)
{
	if (Mesh == FollowedMesh)
	{
		return;
	}
	if (FollowedMesh != nullptr)
	{
		// The last user takes the place given up.
		TArray<UStaticMeshComponent*>& Users = FollowedMesh->Users;
		UStaticMeshComponent* Last = Users.Last();
		// With users A, B, C and A leaving, C moves to place 0 and the list becomes C, B. If the
		// leaver is itself last, it is written over itself and then popped, and its place is reset
		// below.
		Users[FollowedPlace] = Last;
		Last->FollowedPlace = FollowedPlace;
		Users.Pop(EAllowShrinking::No);
	}
	FollowedMesh = Mesh;
	FollowedPlace = Mesh != nullptr ? Mesh->Users.Add(this) : INDEX_NONE;
}

void UStaticMeshComponent::OnRegister()
{
	// Picks up a mesh that was put in StaticMesh without going through SetStaticMesh.
	FollowMesh(StaticMesh);
	Super::OnRegister();
}

void UStaticMeshComponent::BeginDestroy()
{
	// Leaving the list here, before the destructor, means a mesh rebuilt in between doesn't call
	// UpdateBounds on a component being torn down.
	FollowMesh(nullptr);
	Super::BeginDestroy();
}

// Returns true only if the mesh changed. The same mesh is refused, and so is any change to a
// registered static component in a game world. Null is accepted and clears the mesh.
bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
	if (NewMesh == StaticMesh)
	{
		return false;
	}
	const UWorld* World = GetWorld();
	if (IsRegistered() && Mobility == EComponentMobility::Static && World && World->IsGameWorld())
	{
		UE_LOG(LogStaticMesh, Warning, TEXT("%s: cannot change the mesh of a static component at run time"), *GetName());
		return false;
	}
	StaticMesh = NewMesh;
	FollowMesh(NewMesh);
	MarkRenderStateDirty();
	// The bounds must match the new mesh before overlaps are worked out.
	UpdateBounds();
	if (IsRegistered())
	{
		UpdateOverlaps();
	}
	return true;
}

int32 UStaticMeshComponent::GetNumMaterials() const
{
	// The slot count comes from the asset, so without a mesh SetMaterial rejects every index.
	return StaticMesh ? StaticMesh->StaticMaterials.Num() : 0;
}

int32 UStaticMeshComponent::GetMaterialIndex(FName MaterialSlotName) const
{
	return StaticMesh ? StaticMesh->GetMaterialIndex(MaterialSlotName) : INDEX_NONE;
}

TArray<FName> UStaticMeshComponent::GetMaterialSlotNames() const
{
	TArray<FName> Names;
	if (StaticMesh)
	{
		for (const FStaticMaterial& M : StaticMesh->StaticMaterials)
		{
			Names.Add(M.MaterialSlotName);
		}
	}
	return Names;
}

UMaterialInterface* UStaticMeshComponent::GetMeshMaterial(int32 ElementIndex) const
{
	return StaticMesh ? StaticMesh->GetMaterial(ElementIndex) : nullptr;
}

FBoxSphereBounds UStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	if (StaticMesh == nullptr || StaticMesh->GetNumVertices() == 0)
	{
		// With nothing to show, the bounds shrink to a point at the component's location.
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0);
	}
	FBoxSphereBounds Local = StaticMesh->GetBounds();
	// Only the sizes are scaled, not the origin: a BoundsScale of 2 doubles the bounds around the
	// same centre.
	Local.BoxExtent *= BoundsScale;
	Local.SphereRadius *= BoundsScale;
	return Local.TransformBy(LocalToWorld);
}

// Gives null when level 0 has no triangles, even if extra levels exist. Otherwise it hands the
// proxy the render data along with the materials as resolved through the overrides.
FPrimitiveSceneProxy* UStaticMeshComponent::CreateSceneProxy()
{
	const TSharedPtr<const FRenderMeshData> Mesh = StaticMesh ? StaticMesh->GetRenderData() : nullptr;
	if (!Mesh.IsValid() || Mesh->GetNumTriangles() == 0)
	{
		return nullptr;
	}
	FPrimitiveSceneProxy* Proxy = new FPrimitiveSceneProxy(this);
	if (StaticMesh->GetNumLODs() > 1)
	{
		// Each level is drawn down to the screen size where the next one starts.
		TArray<FMeshLODRenderData> LODs;
		for (int32 i = 0; i < StaticMesh->GetNumLODs(); ++i)
		{
			// Levels starting at screen sizes 1, 0.5 and 0.2 get the lower limits 0.5, 0.2 and 0,
			// so the last one is used however small the mesh appears.
			LODs.Add(FMeshLODRenderData{StaticMesh->GetRenderData(i), i + 1 < StaticMesh->GetNumLODs() ? StaticMesh->GetLODScreenSize(i + 1) : 0.f});
		}
		Proxy->SetLODs(LODs);
	}
	else
	{
		Proxy->SetMeshData(Mesh);
	}
	Proxy->SetMaterials(GetMaterials());
	// The component's forced model counts from 1 (0: chosen by screen size).
	if (ForcedLodModel > 0)
	{
		// Forced model 1 therefore selects level 0.
		Proxy->SetForcedLOD(ForcedLodModel - 1);
	}
	return Proxy;
}

// Compares the proxy with what CreateSceneProxy would use now. The render data is compared by
// address, and both level counts are raised to at least 1 so that a proxy given a single mesh
// without a level list matches a mesh with one level.
bool UStaticMeshComponent::IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const
{
	// The mesh asset may have been rebuilt or given other materials since the proxy was made.
	if (StaticMesh == nullptr || Proxy.GetMeshData() != StaticMesh->GetRenderData().Get() || Proxy.GetNumMaterials() != GetNumMaterials()
		|| FMath::Max(1, Proxy.GetLODs().Num()) != FMath::Max(1, StaticMesh->GetNumLODs())
		|| Proxy.GetForcedLOD() != (ForcedLodModel > 0 ? ForcedLodModel - 1 : -1))
	{
		return true;
	}
	for (int32 i = 0; i < GetNumMaterials(); ++i)
	{
		// GetMaterial includes the overrides, so a change on either the component or the asset is
		// noticed.
		if (Proxy.GetMaterial(i) != GetMaterial(i))
		{
			return true;
		}
	}
	return false;
}

UBodySetup* UStaticMeshComponent::GetBodySetup()
{
	return StaticMesh != nullptr ? StaticMesh->GetBodySetup() : nullptr;
}

// Chooses between the triangle mesh and the simple box. The asset's flag outranks the caller's
// request: with CTF_UseSimpleAsComplex even a complex trace gets the box, and with
// CTF_UseComplexAsSimple a simple one gets the triangles.
bool UStaticMeshComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	OutGeometry = FPrimitiveCollisionGeometry();
	if (StaticMesh == nullptr)
	{
		return false;
	}
	const ECollisionTraceFlag Flag = StaticMesh->CollisionTraceFlag;
	const FTriangleMeshBVH* Mesh = StaticMesh->GetTriangleMeshCollision();
	const bool bSimpleAvailable = StaticMesh->bHasSimpleBoxCollision && StaticMesh->GetNumVertices() > 0;
	bool bUseComplex = bTraceComplex;
	if (Flag == CTF_UseComplexAsSimple)
	{
		bUseComplex = true;
	}
	else if (Flag == CTF_UseSimpleAsComplex)
	{
		bUseComplex = false;
	}
	const FTransform& T = GetComponentTransform();
	if (bUseComplex && Mesh)
	{
		OutGeometry = FPrimitiveCollisionGeometry::MakeTriangleMesh(Mesh, T);
		return true;
	}
	// A complex query without a collision mesh fails rather than falling back to the box, even
	// when the box is available.
	if (!bSimpleAvailable || bUseComplex)
	{
		return false;
	}
	const FBox Local = StaticMesh->GetBoundingBox();
	OutGeometry = FPrimitiveCollisionGeometry::MakeBox(Local, T);
	return true;
}

FCollisionShape UStaticMeshComponent::GetCollisionShape(float Inflation) const
{
	if (StaticMesh == nullptr || StaticMesh->GetNumVertices() == 0)
	{
		return FCollisionShape();
	}
	// Inflation comes after scaling, in world units: half extent 10 at scale 2 with inflation 3
	// gives 23. The clamp stops a negative inflation at 0.
	const FVector Extent = StaticMesh->GetBoundingBox().GetExtent() * GetComponentTransform().GetScale3D().GetAbs() + FVector(Inflation);
	return FCollisionShape::MakeBox(Extent.ComponentMax(FVector::ZeroVector));
}

FTransform UStaticMeshComponent::GetSocketTransform(FName InSocketName, ERelativeTransformSpace TransformSpace) const
{
	const UStaticMeshSocket* Socket = StaticMesh ? StaticMesh->FindSocket(InSocketName) : nullptr;
	if (Socket == nullptr)
	{
		// Names the asset doesn't know go to the base class, so the asset's sockets take
		// precedence.
		return UMeshComponent::GetSocketTransform(InSocketName, TransformSpace);
	}
	const FTransform Relative = Socket->GetRelativeTransform();
	switch (TransformSpace)
	{
	case RTS_Component:
		return Relative;
	case RTS_Actor:
	{
		const FTransform World = Relative * GetComponentTransform();
		const AActor* Owner = GetOwner();
		// Goes through world space, because the component may be attached below the actor's root.
		// Without an owner, the world transform is returned.
		return Owner ? World.GetRelativeTransform(Owner->GetActorTransform()) : World;
	}
	case RTS_ParentBoneSpace:
		// A static mesh has no bones, so this is the same as component space.
		return Relative;
	default:
		return Relative * GetComponentTransform();
	}
}

bool UStaticMeshComponent::DoesSocketExist(FName InSocketName) const
{
	return (StaticMesh && StaticMesh->FindSocket(InSocketName) != nullptr) || UMeshComponent::DoesSocketExist(InSocketName);
}

bool UStaticMeshComponent::HasAnySockets() const
{
	return (StaticMesh && StaticMesh->Sockets.Num() > 0) || UMeshComponent::HasAnySockets();
}

void UStaticMeshComponent::QuerySupportedSockets(TArray<FComponentSocketDescription>& OutSockets) const
{
	// The base class fills the array first, and the asset's sockets are appended to it, skipping
	// null entries.
	UMeshComponent::QuerySupportedSockets(OutSockets);
	if (StaticMesh)
	{
		for (const UStaticMeshSocket* Socket : StaticMesh->Sockets)
		{
			if (Socket)
			{
				OutSockets.Add(FComponentSocketDescription(Socket->SocketName, EComponentSocketType::Socket));
			}
		}
	}
}
