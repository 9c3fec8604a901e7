#include "StaticMeshDescription.h"

#include "Engine/StaticMesh.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogStaticMeshDescription, Log, All);

FVertexID UStaticMeshDescription::CreateVertex()
{
	return FVertexID(Vertices.Add(FVector3f::ZeroVector));
}

void UStaticMeshDescription::SetVertexPosition(FVertexID VertexID, const FVector& Position)
{
	if (IsVertexValid(VertexID))
	{
		Vertices[VertexID.GetValue()] = FVector3f(Position);
	}
}

FVector UStaticMeshDescription::GetVertexPosition(FVertexID VertexID) const
{
	return IsVertexValid(VertexID) ? FVector(Vertices[VertexID.GetValue()]) : FVector::ZeroVector;
}

FVertexInstanceID UStaticMeshDescription::CreateVertexInstance(FVertexID VertexID)
{
	if (!IsVertexValid(VertexID))
	{
		return FVertexInstanceID::Invalid;
	}
	FInstance Instance;
	Instance.Vertex = VertexID.GetValue();
	return FVertexInstanceID(Instances.Add(Instance));
}

FVertexID UStaticMeshDescription::GetVertexInstanceVertex(FVertexInstanceID ID) const
{
	return IsVertexInstanceValid(ID) ? FVertexID(Instances[ID.GetValue()].Vertex) : FVertexID::Invalid;
}

void UStaticMeshDescription::SetVertexInstanceNormal(FVertexInstanceID ID, const FVector& Normal)
{
	if (IsVertexInstanceValid(ID) && !Normal.ContainsNaN())
	{
		Instances[ID.GetValue()].Normal = FVector3f(Normal.GetSafeNormal());
		Instances[ID.GetValue()].bHasNormal = !Normal.IsNearlyZero();
	}
}

void UStaticMeshDescription::SetVertexInstanceUV(FVertexInstanceID ID, const FVector2D& UV, int32 UVIndex)
{
	if (IsVertexInstanceValid(ID) && UVIndex >= 0 && UVIndex < MaxUVChannels)
	{
		Instances[ID.GetValue()].UVs[UVIndex] = FVector2f(UV);
		NumUVs = FMath::Max(NumUVs, UVIndex + 1);
	}
}

void UStaticMeshDescription::SetVertexInstanceColor(FVertexInstanceID ID, const FVector4& Color)
{
	if (IsVertexInstanceValid(ID))
	{
		Instances[ID.GetValue()].Color = FVector4f(Color);
	}
}

FPolygonGroupID UStaticMeshDescription::CreatePolygonGroup()
{
	return FPolygonGroupID(Groups.Add(NAME_None));
}

void UStaticMeshDescription::SetPolygonGroupMaterialSlotName(FPolygonGroupID ID, const FName& SlotName)
{
	if (IsPolygonGroupValid(ID))
	{
		Groups[ID.GetValue()] = SlotName;
	}
}

FName UStaticMeshDescription::GetPolygonGroupMaterialSlotName(FPolygonGroupID ID) const
{
	return IsPolygonGroupValid(ID) ? Groups[ID.GetValue()] : NAME_None;
}

FTriangleID UStaticMeshDescription::CreateTriangle(FPolygonGroupID PolygonGroupID, const TArray<FVertexInstanceID>& VertexInstanceIDs)
{
	if (!IsPolygonGroupValid(PolygonGroupID) || VertexInstanceIDs.Num() != 3)
	{
		return FTriangleID::Invalid;
	}
	FTriangle Triangle;
	Triangle.Group = PolygonGroupID.GetValue();
	for (int32 k = 0; k < 3; ++k)
	{
		if (!IsVertexInstanceValid(VertexInstanceIDs[k]))
		{
			return FTriangleID::Invalid;
		}
		Triangle.Corners[k] = VertexInstanceIDs[k].GetValue();
	}
	if (Triangle.Corners[0] == Triangle.Corners[1] || Triangle.Corners[1] == Triangle.Corners[2] || Triangle.Corners[0] == Triangle.Corners[2])
	{
		return FTriangleID::Invalid;
	}
	return FTriangleID(Triangles.Add(Triangle));
}

FPolygonID UStaticMeshDescription::CreatePolygon(FPolygonGroupID PolygonGroupID, const TArray<FVertexInstanceID>& VertexInstanceIDs)
{
	if (!IsPolygonGroupValid(PolygonGroupID) || VertexInstanceIDs.Num() < 3)
	{
		return FPolygonID::Invalid;
	}
	for (const FVertexInstanceID& ID : VertexInstanceIDs)
	{
		if (!IsVertexInstanceValid(ID))
		{
			return FPolygonID::Invalid;
		}
	}
	const int32 Before = Triangles.Num();
	for (int32 k = 1; k + 1 < VertexInstanceIDs.Num(); ++k)
	{
		if (!CreateTriangle(PolygonGroupID, {VertexInstanceIDs[0], VertexInstanceIDs[k], VertexInstanceIDs[k + 1]}).IsValid())
		{
			Triangles.SetNum(Before);
			return FPolygonID::Invalid;
		}
	}
	return FPolygonID(NumPolygons++);
}

void UStaticMeshDescription::Empty()
{
	Vertices.Reset();
	Instances.Reset();
	Groups.Reset();
	Triangles.Reset();
	NumPolygons = 0;
	NumUVs = 1;
}

void UStaticMeshDescription::Flatten(FFlattened& Out) const
{
	Out = FFlattened();
	// Face normals summed per vertex for corners without their own normal.
	TArray<FVector3f> VertexNormals;
	VertexNormals.Init(FVector3f::ZeroVector, Vertices.Num());
	for (const FTriangle& T : Triangles)
	{
		const FVector3f& A = Vertices[Instances[T.Corners[0]].Vertex];
		const FVector3f& B = Vertices[Instances[T.Corners[1]].Vertex];
		const FVector3f& C = Vertices[Instances[T.Corners[2]].Vertex];
		const FVector3f N = FVector3f::CrossProduct(B - A, C - A);
		for (int32 k = 0; k < 3; ++k)
		{
			VertexNormals[Instances[T.Corners[k]].Vertex] += N;
		}
	}
	Out.Positions.SetNum(Instances.Num());
	Out.Normals.SetNum(Instances.Num());
	Out.UVs.SetNum(Instances.Num());
	for (int32 i = 0; i < Instances.Num(); ++i)
	{
		const FInstance& I = Instances[i];
		Out.Positions[i] = Vertices[I.Vertex];
		const FVector3f VN = VertexNormals[I.Vertex];
		Out.Normals[i] = I.bHasNormal ? I.Normal : (VN.IsNearlyZero() ? FVector3f(0, 0, 1) : VN.GetSafeNormal());
		Out.UVs[i] = I.UVs[0];
	}
	for (int32 g = 0; g < Groups.Num(); ++g)
	{
		const uint32 First = uint32(Out.Indices.Num());
		for (const FTriangle& T : Triangles)
		{
			if (T.Group == g)
			{
				Out.Indices.Append({uint32(T.Corners[0]), uint32(T.Corners[1]), uint32(T.Corners[2])});
			}
		}
		Out.GroupRanges.Add(TPair<uint32, uint32>(First, (uint32(Out.Indices.Num()) - First) / 3));
	}
}

// ---- UStaticMesh

UStaticMeshDescription* UStaticMesh::CreateStaticMeshDescription(UObject* Outer)
{
	return NewObject<UStaticMeshDescription>(Outer ? Outer : static_cast<UObject*>(GetTransientPackage()));
}

bool UStaticMesh::BuildFromStaticMeshDescriptions(const TArray<UStaticMeshDescription*>& StaticMeshDescriptions, bool bBuildSimpleCollision, bool bFastBuild)
{
	(void)bFastBuild;
	if (StaticMeshDescriptions.Num() == 0 || StaticMeshDescriptions.Num() > MaxLODs)
	{
		UE_LOG(LogStaticMeshDescription, Warning, TEXT("%s: %d descriptions; one per level of detail, 1 to %d"), *GetName(), StaticMeshDescriptions.Num(), MaxLODs);
		return false;
	}
	// Material slots by the groups' slot names, in first-use order over every level.
	TArray<FName> SlotNames;
	for (const UStaticMeshDescription* Description : StaticMeshDescriptions)
	{
		if (Description == nullptr || Description->GetTriangleCount() == 0)
		{
			UE_LOG(LogStaticMeshDescription, Warning, TEXT("%s: a level of detail without triangles"), *GetName());
			return false;
		}
		for (int32 g = 0; g < Description->GetPolygonGroupCount(); ++g)
		{
			const FName Slot = Description->GetPolygonGroupMaterialSlotName(FPolygonGroupID(g));
			SlotNames.AddUnique(Slot.IsNone() ? FName(*FString::Printf(TEXT("Material_%d"), g)) : Slot);
		}
	}
	auto SectionsOf = [&SlotNames](const UStaticMeshDescription& Description, const UStaticMeshDescription::FFlattened& Flat)
	{
		TArray<FStaticMeshSection> Sections;
		for (int32 g = 0; g < Flat.GroupRanges.Num(); ++g)
		{
			if (Flat.GroupRanges[g].Value == 0)
			{
				continue;
			}
			const FName Slot = Description.GetPolygonGroupMaterialSlotName(FPolygonGroupID(g));
			FStaticMeshSection& S = Sections.AddDefaulted_GetRef();
			S.MaterialIndex = SlotNames.IndexOfByKey(Slot.IsNone() ? FName(*FString::Printf(TEXT("Material_%d"), g)) : Slot);
			S.FirstIndex = Flat.GroupRanges[g].Key;
			S.NumTriangles = Flat.GroupRanges[g].Value;
		}
		return Sections;
	};
	const TArray<FStaticMaterial> OldMaterials = StaticMaterials;
	StaticMaterials.Reset();
	for (const FName& Slot : SlotNames)
	{
		UMaterialInterface* Kept = nullptr;
		for (const FStaticMaterial& Old : OldMaterials)
		{
			if (Old.MaterialSlotName == Slot)
			{
				Kept = Old.MaterialInterface;
			}
		}
		StaticMaterials.Add(FStaticMaterial(Kept, Slot));
	}
	UStaticMeshDescription::FFlattened Flat;
	StaticMeshDescriptions[0]->Flatten(Flat);
	bHasSimpleBoxCollision = bBuildSimpleCollision || bHasSimpleBoxCollision;
	RemoveExtraLODs();
	if (!BuildFromArrays(Flat.Positions, Flat.Indices, SectionsOf(*StaticMeshDescriptions[0], Flat), Flat.Normals, Flat.UVs))
	{
		StaticMaterials = OldMaterials;
		return false;
	}
	for (int32 l = 1; l < StaticMeshDescriptions.Num(); ++l)
	{
		StaticMeshDescriptions[l]->Flatten(Flat);
		// Each further level halves the screen size it starts from.
		if (!SetLODFromArrays(l, FMath::Pow(0.5f, float(l)), Flat.Positions, Flat.Indices, SectionsOf(*StaticMeshDescriptions[l], Flat), Flat.Normals, Flat.UVs))
		{
			return false;
		}
	}
	return true;
}
