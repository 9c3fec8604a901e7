// Content descriptions of static meshes: the engine's basic shapes, made at load.
//
// Type = StaticMesh
//   Shape = Box | Cube | Sphere | Cylinder | Cone | Plane   (centred on the origin; a plane lies
//           in z = 0 facing +Z, a cone has its base at -Z and its tip at +Z)
//   Size = (X=100,Y=100,Z=100)       full size in engine units (default 100 on each axis)
//   Segments = 32                     divisions around (spheres, cylinders, cones), 3..256
//   Rings = 16                        divisions from pole to pole (spheres), 2..256
//   Collision = Box | Complex | None  simple box and triangles (default), triangles for every
//                                     query, or nothing
//   [Material] Slot = <name>, Material = /Game/... (a Material description; empty: none)
//   [Socket]   Name, Location, Rotation (pitch, yaw, roll), Scale
//   [LOD]      ScreenSize, Segments, Rings: a coarser level of the same shape (in order)

#include "Engine/ContentRegistry.h"
#include "Engine/StaticMesh.h"
#include "Materials/MaterialInterface.h"
#include "Templates/Casts.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogStaticMeshAssets, Log, All);

namespace
{
	struct FShapeArrays
	{
		TArray<FVector3f> Positions;
		TArray<FVector3f> Normals;
		TArray<FVector2f> UVs;
		TArray<uint32> Indices;

		uint32 Add(const FVector3f& P, const FVector3f& N, const FVector2f& UV)
		{
			Positions.Add(P);
			Normals.Add(N);
			UVs.Add(UV);
			return uint32(Positions.Num() - 1);
		}
		// A triangle facing the way its corners' normals do (front: (B - A) ^ (C - A)).
		void Triangle(uint32 A, uint32 B, uint32 C)
		{
			const FVector3f Face = FVector3f::CrossProduct(Positions[B] - Positions[A], Positions[C] - Positions[A]);
			if (Face.IsNearlyZero(1e-12f))
			{
				return; // a pole's sliver
			}
			if (FVector3f::DotProduct(Face, Normals[A] + Normals[B] + Normals[C]) < 0.f)
			{
				Swap(B, C);
			}
			Indices.Append({A, B, C});
		}
		void Quad(uint32 A, uint32 B, uint32 C, uint32 D)
		{
			Triangle(A, B, C);
			Triangle(A, C, D);
		}
	};

	void MakeBox(const FVector3f& Half, FShapeArrays& Out)
	{
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			for (const float Sign : {-1.f, 1.f})
			{
				FVector3f N(0, 0, 0);
				N[Axis] = Sign;
				const int32 U = (Axis + 1) % 3;
				const int32 V = (Axis + 2) % 3;
				uint32 Corners[4];
				for (int32 c = 0; c < 4; ++c)
				{
					const float Su = (c == 1 || c == 2) ? 1.f : -1.f;
					const float Sv = (c >= 2) ? 1.f : -1.f;
					FVector3f P(0, 0, 0);
					P[Axis] = Sign * Half[Axis];
					P[U] = Su * Half[U];
					P[V] = Sv * Half[V];
					Corners[c] = Out.Add(P, N, FVector2f(0.5f + 0.5f * Su, 0.5f - 0.5f * Sv));
				}
				Out.Quad(Corners[0], Corners[1], Corners[2], Corners[3]);
			}
		}
	}

	void MakePlane(const FVector3f& Half, FShapeArrays& Out)
	{
		const FVector3f N(0, 0, 1);
		const uint32 A = Out.Add(FVector3f(-Half.X, -Half.Y, 0), N, FVector2f(0, 1));
		const uint32 B = Out.Add(FVector3f(Half.X, -Half.Y, 0), N, FVector2f(1, 1));
		const uint32 C = Out.Add(FVector3f(Half.X, Half.Y, 0), N, FVector2f(1, 0));
		const uint32 D = Out.Add(FVector3f(-Half.X, Half.Y, 0), N, FVector2f(0, 0));
		Out.Quad(A, B, C, D);
	}

	void MakeSphere(const FVector3f& Half, int32 Segments, int32 Rings, FShapeArrays& Out)
	{
		const int32 Row = Segments + 1;
		for (int32 r = 0; r <= Rings; ++r)
		{
			const float Theta = UE_PI * float(r) / float(Rings); // from +Z down
			for (int32 s = 0; s <= Segments; ++s)
			{
				const float Phi = 2.f * UE_PI * float(s) / float(Segments);
				// The poles are exact points, so that their slivers are dropped.
				const FVector3f Unit = r == 0 ? FVector3f(0, 0, 1) : r == Rings ? FVector3f(0, 0, -1)
					: FVector3f(FMath::Sin(Theta) * FMath::Cos(Phi), FMath::Sin(Theta) * FMath::Sin(Phi), FMath::Cos(Theta));
				const FVector3f P = Unit * Half;
				// The normal of an ellipsoid at P.
				const FVector3f N = FVector3f(P.X / (Half.X * Half.X), P.Y / (Half.Y * Half.Y), P.Z / (Half.Z * Half.Z)).GetSafeNormal();
				Out.Add(P, N.IsNearlyZero() ? Unit : N, FVector2f(float(s) / Segments, float(r) / Rings));
			}
		}
		for (int32 r = 0; r < Rings; ++r)
		{
			for (int32 s = 0; s < Segments; ++s)
			{
				const uint32 A = uint32(r * Row + s);
				Out.Quad(A, A + 1, A + 1 + Row, A + Row);
			}
		}
	}

	// A cylinder (TopScale 1) or a cone (TopScale 0) with caps.
	void MakeTube(const FVector3f& Half, int32 Segments, float TopScale, FShapeArrays& Out)
	{
		const int32 Row = Segments + 1;
		const uint32 First = uint32(Out.Positions.Num());
		for (int32 Level = 0; Level < 2; ++Level)
		{
			const float Z = Level == 0 ? -Half.Z : Half.Z;
			const float Scale = Level == 0 ? 1.f : TopScale;
			for (int32 s = 0; s <= Segments; ++s)
			{
				const float Phi = 2.f * UE_PI * float(s) / float(Segments);
				const FVector2f Dir(FMath::Cos(Phi), FMath::Sin(Phi));
				// Side normals lean up by the slope of a cone.
				const float Slope = (1.f - TopScale) * FMath::Max(Half.X, Half.Y) / FMath::Max(2.f * Half.Z, 1e-6f);
				const FVector3f N = FVector3f(Dir.X, Dir.Y, Slope).GetSafeNormal();
				Out.Add(FVector3f(Dir.X * Half.X * Scale, Dir.Y * Half.Y * Scale, Z), N, FVector2f(float(s) / Segments, Level == 0 ? 1.f : 0.f));
			}
		}
		for (int32 s = 0; s < Segments; ++s)
		{
			const uint32 A = First + uint32(s);
			Out.Quad(A, A + 1, A + 1 + Row, A + Row);
		}
		for (int32 Level = 0; Level < 2; ++Level)
		{
			const float Scale = Level == 0 ? 1.f : TopScale;
			if (Scale <= 0.f)
			{
				continue;
			}
			const float Z = Level == 0 ? -Half.Z : Half.Z;
			const FVector3f N(0, 0, Level == 0 ? -1.f : 1.f);
			const uint32 Centre = Out.Add(FVector3f(0, 0, Z), N, FVector2f(0.5f, 0.5f));
			const uint32 RingStart = uint32(Out.Positions.Num());
			for (int32 s = 0; s <= Segments; ++s)
			{
				const float Phi = 2.f * UE_PI * float(s) / float(Segments);
				Out.Add(FVector3f(FMath::Cos(Phi) * Half.X * Scale, FMath::Sin(Phi) * Half.Y * Scale, Z), N, FVector2f(0.5f + 0.5f * FMath::Cos(Phi), 0.5f + 0.5f * FMath::Sin(Phi)));
			}
			for (int32 s = 0; s < Segments; ++s)
			{
				Out.Triangle(Centre, RingStart + uint32(s), RingStart + uint32(s) + 1);
			}
		}
	}

	bool MakeShape(const FString& Shape, const FVector3f& Size, int32 Segments, int32 Rings, FShapeArrays& Out)
	{
		const FVector3f Half = Size * 0.5f;
		if (Shape.Equals(TEXT("Box"), ESearchCase::IgnoreCase) || Shape.Equals(TEXT("Cube"), ESearchCase::IgnoreCase))
		{
			MakeBox(Half, Out);
		}
		else if (Shape.Equals(TEXT("Sphere"), ESearchCase::IgnoreCase))
		{
			MakeSphere(Half, Segments, Rings, Out);
		}
		else if (Shape.Equals(TEXT("Cylinder"), ESearchCase::IgnoreCase))
		{
			MakeTube(Half, Segments, 1.f, Out);
		}
		else if (Shape.Equals(TEXT("Cone"), ESearchCase::IgnoreCase))
		{
			MakeTube(Half, Segments, 0.f, Out);
		}
		else if (Shape.Equals(TEXT("Plane"), ESearchCase::IgnoreCase))
		{
			MakePlane(Half, Out);
		}
		else
		{
			return false;
		}
		return Out.Indices.Num() > 0;
	}

	int32 ReadCount(const FContentSection& Section, const TCHAR* Key, int32 Default, int32 Min, int32 Max)
	{
		double Value = Default;
		Section.GetNumber(Key, Value);
		return FMath::Clamp(int32(Value), Min, Max);
	}

	UObject* MakeStaticMesh(const FContentAssetDescription& Desc)
	{
		const FString Shape = Desc.Root.Get(TEXT("Shape"));
		FVector Size(100, 100, 100);
		if (Desc.Root.Find(TEXT("Size")) && (!Desc.Root.GetVector(TEXT("Size"), Size) || Size.GetMin() < 0 || Size.ContainsNaN() || Size.GetMax() > 1e7))
		{
			UE_LOG(LogStaticMeshAssets, Warning, TEXT("%s: Size must be three numbers from 0 to 10000000"), *Desc.Path);
			return nullptr;
		}
		int32 Slash = INDEX_NONE;
		Desc.Path.FindLastChar(TEXT('/'), Slash);
		UStaticMesh* Mesh = NewObject<UStaticMesh>(CreatePackage(*Desc.Path), UStaticMesh::StaticClass(), FName(*Desc.Path.Mid(Slash + 1)));
		for (const FContentSection* Section : Desc.GetSections(TEXT("Material")))
		{
			const FString MaterialPath = Section->Get(TEXT("Material"));
			UMaterialInterface* Material = MaterialPath.IsEmpty() ? nullptr : Cast<UMaterialInterface>(FContentRegistry::Get().LoadAsset(MaterialPath));
			Mesh->AddMaterial(Material, FName(*Section->Get(TEXT("Slot"), FString::Printf(TEXT("Material_%d"), Mesh->GetStaticMaterials().Num()))));
		}
		const FString Collision = Desc.Root.Get(TEXT("Collision"), TEXT("Box"));
		Mesh->bHasSimpleBoxCollision = !Collision.Equals(TEXT("None"), ESearchCase::IgnoreCase) && !Collision.Equals(TEXT("Complex"), ESearchCase::IgnoreCase);
		if (Collision.Equals(TEXT("Complex"), ESearchCase::IgnoreCase))
		{
			Mesh->CollisionTraceFlag = CTF_UseComplexAsSimple;
		}
		FShapeArrays Arrays;
		const int32 Segments = ReadCount(Desc.Root, TEXT("Segments"), 32, 3, 256);
		const int32 Rings = ReadCount(Desc.Root, TEXT("Rings"), 16, 2, 256);
		if (!MakeShape(Shape, FVector3f(Size), Segments, Rings, Arrays))
		{
			UE_LOG(LogStaticMeshAssets, Warning, TEXT("%s: unknown Shape \"%s\""), *Desc.Path, *Shape);
			return nullptr;
		}
		FStaticMeshSection Section;
		Section.NumTriangles = uint32(Arrays.Indices.Num() / 3);
		Section.bEnableCollision = !Collision.Equals(TEXT("None"), ESearchCase::IgnoreCase);
		if (!Mesh->BuildFromArrays(Arrays.Positions, Arrays.Indices, {Section}, Arrays.Normals, Arrays.UVs))
		{
			return nullptr;
		}
		int32 Level = 1;
		for (const FContentSection* LOD : Desc.GetSections(TEXT("LOD")))
		{
			FShapeArrays Coarse;
			double ScreenSize = FMath::Pow(0.5, double(Level));
			LOD->GetNumber(TEXT("ScreenSize"), ScreenSize);
			if (MakeShape(Shape, FVector3f(Size), ReadCount(*LOD, TEXT("Segments"), Segments, 3, 256), ReadCount(*LOD, TEXT("Rings"), Rings, 2, 256), Coarse))
			{
				FStaticMeshSection CoarseSection;
				CoarseSection.NumTriangles = uint32(Coarse.Indices.Num() / 3);
				if (Mesh->SetLODFromArrays(Level, float(ScreenSize), Coarse.Positions, Coarse.Indices, {CoarseSection}, Coarse.Normals, Coarse.UVs))
				{
					++Level;
				}
			}
		}
		for (const FContentSection* Socket : Desc.GetSections(TEXT("Socket")))
		{
			FVector Location = FVector::ZeroVector;
			FVector PYR = FVector::ZeroVector;
			FVector Scale = FVector::OneVector;
			Socket->GetVector(TEXT("Location"), Location);
			Socket->GetVector(TEXT("Rotation"), PYR);
			Socket->GetVector(TEXT("Scale"), Scale);
			Mesh->AddSocket(FName(*Socket->Get(TEXT("Name"))), FTransform(FRotator(PYR.X, PYR.Y, PYR.Z), Location, Scale));
		}
		return Mesh;
	}

	struct FRegisterStaticMeshFactory
	{
		FRegisterStaticMeshFactory() { FContentRegistry::Get().RegisterAssetFactory(TEXT("StaticMesh"), &MakeStaticMesh); }
	};
	const FRegisterStaticMeshFactory GRegisterStaticMeshFactory;
}
