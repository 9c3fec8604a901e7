// Overlap updates and the world's queries ask the world's collision index for what is near: they find
// what the walk of every actor finds, in the same order (random worlds played once each way), and
// test only the near ones.

#include "Collision/CollisionSwitches.h"
#include "CollisionTestTypes.h"
#include "CollisionTestWorld.h"
#include "Components/SkeletalMeshComponent.h"
#include "Math/RandomStream.h"

#include <limits>
#include <string>

namespace
{
	// Boxes of half size 10 on a square grid, each its own actor; they ignore their own object type
	// and overlap everything else.
	template <typename BoxType>
	TArray<BoxType*> PlaceGrid(UWorld* World, int32 Count, double Step)
	{
		TArray<BoxType*> Boxes;
		// The side is rounded up so that the square holds Count boxes: 3000 gives 55 columns, so
		// box 1234 stands in column 24 of row 22, at (2400, 2200, 0) with a step of 100.
		const int32 Side = int32(FMath::CeilToInt(FMath::Sqrt(double(Count))));
		for (int32 Index = 0; Index < Count; ++Index)
		{
			AActor* Actor = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
			BoxType* Box = NewObject<BoxType>(Actor);
			Actor->SetRootComponent(Box);
			// Place, size and collision settings are all set before RegisterComponent, so the box
			// enters the world in its final state and needs no move or update afterwards.
			Box->SetRelativeLocation_Direct(FVector(Step * (Index % Side), Step * (Index / Side), 0.0));
			Box->SetBoxExtent(FVector(10.0), false);
			Box->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
			Box->SetCollisionObjectType(ECC_WorldStatic);
			Box->SetCollisionResponseToAllChannels(ECR_Overlap);
			// The boxes are WorldStatic themselves, so this keeps grid boxes from pairing with
			// each other. A query on the WorldStatic channel ignores them too, which is why the
			// tests ask on other channels.
			Box->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Ignore);
			Box->RegisterComponent();
			Boxes.Add(Box);
		}
		return Boxes;
	}

	// A played world: every component made has a name of its own (C0, C1, ...), every actor too
	// (A0, A1, ...), so that the two plays of one seed name the same things alike.
	class FOverlapPlay
	{
	public:
		// The switch is a global, so its value is taken here before the body overwrites it, and
		// the destructor puts it back. Two plays must therefore not be alive at once.
		FOverlapPlay(int32 Seed, bool bWalk) : Random(Seed), bSavedWalk(CollisionSwitches::bCollisionQueriesByWorldWalk)
		{
			// Set before the world exists, so that the set-up and the first spawns run in the
			// chosen mode as well.
			CollisionSwitches::bCollisionQueriesByWorldWalk = bWalk;
			World = UWorld::CreateWorld(EWorldType::Game, false);
			FActorSpawnParameters Params;
			Params.Name = FName(TEXT("Recorder"));
			Recorder = World->SpawnActor<AEventRecorderActor>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
			Recorder->MoveEvery = 7;
			// The meshes take World as their outer, so they can be made only after CreateWorld.
			Cube = MakeCube(20.f, false);
			ComplexCube = MakeCube(30.f, true);
		}

		~FOverlapPlay()
		{
			// The world is torn down and collected while the play's own mode is still on; the
			// saved switch comes back last.
			World->DestroyWorld(false);
			CollectGarbage();
			CollisionSwitches::bCollisionQueriesByWorldWalk = bSavedWalk;
		}

		// Steps of the play; each logs what it did, the events it caused, every overlap list after it
		// and what a few queries find.
		TArray<FString> Play(int32 Steps)
		{
			// Ten actors of one to three components each, so the first step has 10 to 30
			// components to pick from. What their registration logs stands ahead of the line for
			// step 0.
			for (int32 Index = 0; Index < 10; ++Index)
			{
				SpawnActor();
			}
			for (int32 Step = 0; Step < Steps; ++Step)
			{
				// DoStep runs while the argument is being built, before Add is entered. The events
				// a step causes are therefore logged above its "step" line, and the overlap lists
				// and query results below it.
				Recorder->Log.Add(FString::Printf(TEXT("step %d: %s"), Step, *DoStep()));
				LogOverlapLists();
				LogQueries();
			}
			// The log is moved out of the recorder, so Play is meant to be called once for each
			// object.
			return MoveTemp(Recorder->Log);
		}

	private:
		// An axis-aligned cube of half size H around the origin, with World as its outer. With
		// bComplex its triangles also serve as the simple collision, so shapes are tested against
		// triangles and not against a simple form.
		UStaticMesh* MakeCube(float H, bool bComplex)
		{
			UStaticMesh* Mesh = NewObject<UStaticMesh>(World);
			const TArray<FVector3f> V = {FVector3f(-H, -H, -H), FVector3f(H, -H, -H), FVector3f(H, H, -H), FVector3f(-H, H, -H), FVector3f(-H, -H, H),
				FVector3f(H, -H, H), FVector3f(H, H, H), FVector3f(-H, H, H)};
			// Twelve triangles, two for each of the six faces, as indices into the eight corners
			// above.
			const TArray<uint32> I = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 3, 0, 4, 3, 4, 7};
			Mesh->BuildFromArrays(V, I);
			if (bComplex)
			{
				Mesh->CollisionTraceFlag = CTF_UseComplexAsSimple;
			}
			return Mesh;
		}

		// The three draws may be evaluated in whatever order the compiler chooses for arguments.
		// Both plays run the same code, so they still agree, but the world a seed gives can differ
		// from one compiler to another.
		FVector Anywhere(double Reach = 100.0) { return FVector(Random.FRandRange(-Reach, Reach), Random.FRandRange(-Reach, Reach), Random.FRandRange(-Reach, Reach)); }

		FName Profile()
		{
			static const TCHAR* const Profiles[] = {TEXT("OverlapAll"), TEXT("OverlapAllDynamic"), TEXT("BlockAll"), TEXT("BlockAllDynamic"), TEXT("Trigger"),
				TEXT("Pawn"), TEXT("NoCollision")};
			// RandRange includes both ends, hence the minus one.
			return FName(Profiles[Random.RandRange(0, UE_ARRAY_COUNT(Profiles) - 1)]);
		}

		// Makes one of seven equally likely kinds, sets its collision and binds the recorder. The
		// result is neither attached nor registered: SpawnActor does both once it has placed it.
		UPrimitiveComponent* MakeComponent(AActor* Actor)
		{
			const FName Name(*FString::Printf(TEXT("C%d"), NextComponent++));
			const int32 Kind = Random.RandRange(0, 6);
			UPrimitiveComponent* Made = nullptr;
			if (Kind == 0)
			{
				UBoxComponent* Box = NewObject<UBoxComponent>(Actor, Name);
				// False skips the overlap update, which has no use before the component is
				// registered.
				Box->SetBoxExtent(FVector(Random.FRandRange(2.0, 60.0), Random.FRandRange(2.0, 60.0), Random.FRandRange(2.0, 60.0)), false);
				Made = Box;
			}
			else if (Kind == 1)
			{
				USphereComponent* Sphere = NewObject<USphereComponent>(Actor, Name);
				Sphere->SetSphereRadius(Random.FRandRange(2.0, 60.0), false);
				Made = Sphere;
			}
			else if (Kind == 2)
			{
				UCapsuleComponent* Capsule = NewObject<UCapsuleComponent>(Actor, Name);
				Capsule->SetCapsuleSize(Random.FRandRange(2.0, 40.0), Random.FRandRange(2.0, 80.0), false);
				Made = Capsule;
			}
			else if (Kind == 3 || Kind == 4)
			{
				UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Actor, Name);
				Mesh->SetStaticMesh(Kind == 3 ? Cube : ComplexCube);
				// Turned on explicitly so that meshes take part in overlap events, unless the draw
				// further down turns them off again.
				Mesh->SetGenerateOverlapEvents(true);
				Made = Mesh;
			}
			else if (Kind == 5)
			{
				// No mesh: no geometry until one is set.
				Made = NewObject<USkeletalMeshComponent>(Actor, Name);
			}
			else
			{
				UOwnBodyComponent* Owned = NewObject<UOwnBodyComponent>(Actor, Name);
				RebuildBody(*Owned);
				Made = Owned;
			}
			Made->SetCollisionProfileName(Profile(), false);
			// About one component in seven generates no overlap events, so pairs in which one side
			// is silent come up as well.
			if (Random.FRand() < 0.15f)
			{
				Made->SetGenerateOverlapEvents(false);
			}
			Made->OnComponentBeginOverlap.AddDynamic(Recorder, &AEventRecorderActor::OnBegin);
			Made->OnComponentEndOverlap.AddDynamic(Recorder, &AEventRecorderActor::OnEnd);
			if (Random.FRand() < 0.3f)
			{
				// These components have two handlers on the same event, so one begin calls both
				// OnBegin and OnBeginPush.
				Made->OnComponentBeginOverlap.AddDynamic(Recorder, &AEventRecorderActor::OnBeginPush);
			}
			Components.Add(Made);
			return Made;
		}

		// A new box shape and, one time in two, a few triangles reaching past it.
		void RebuildBody(UOwnBodyComponent& Owned)
		{
			const FVector Center = Anywhere(40.0);
			const FVector Half(Random.FRandRange(2.0, 50.0), Random.FRandRange(2.0, 50.0), Random.FRandRange(2.0, 50.0));
			TArray<FVector3f> Triangles;
			// Corner starts at 0 half of the time, otherwise at 3, 6 or 9, which makes one to
			// three whole triangles. The second draw happens only in the latter case.
			for (int32 Corner = Random.FRand() < 0.5f ? 0 : 3 * Random.RandRange(1, 3); Corner > 0; --Corner)
			{
				// Corners lie up to 80 from the origin on each axis, while the box has its centre
				// within 40 and a half size of at most 50, so triangles can stick out of it.
				Triangles.Add(FVector3f(Anywhere(80.0)));
			}
			Owned.Rebuild(FBox(Center - Half, Center + Half), Triangles);
		}

		// The first component made becomes the root and is placed in the world; later ones hang
		// from it, up to 60 away on each axis. Handlers are bound before any component registers,
		// so overlaps that begin at registration are logged too.
		void SpawnActor()
		{
			FActorSpawnParameters Params;
			Params.Name = FName(*FString::Printf(TEXT("A%d"), NextActor++));
			AActor* Actor = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
			Actor->OnActorBeginOverlap.AddDynamic(Recorder, &AEventRecorderActor::OnActorBegin);
			Actor->OnActorEndOverlap.AddDynamic(Recorder, &AEventRecorderActor::OnActorEnd);
			const int32 Parts = Random.RandRange(1, 3);
			for (int32 Part = 0; Part < Parts; ++Part)
			{
				UPrimitiveComponent* Made = MakeComponent(Actor);
				// A plain AActor has no root until one is set, so this fails for the first part
				// and holds for the rest.
				if (USceneComponent* Root = Actor->GetRootComponent())
				{
					Made->SetupAttachment(Root);
					Made->SetRelativeLocation_Direct(Anywhere(60.0));
				}
				else
				{
					Actor->SetRootComponent(Made);
					// A root has no parent, so its relative location is its place in the world.
					// The spawn location passed above has no component to act on.
					Made->SetRelativeLocation_Direct(Anywhere());
				}
				// Registered after being placed, so the component is never in the world at the
				// origin by accident.
				Made->RegisterComponent();
			}
			Actors.Add(Actor);
		}

		// Picks a random component that is still alive. Components never shrinks, so a draw may
		// hit a destroyed one; after eight such draws it gives up and returns null, which callers
		// must handle.
		UPrimitiveComponent* AnyComponent()
		{
			for (int32 Tries = 0; Tries < 8 && Components.Num() > 0; ++Tries)
			{
				UPrimitiveComponent* Picked = Components[Random.RandRange(0, Components.Num() - 1)].Get();
				if (Picked != nullptr)
				{
					return Picked;
				}
			}
			return nullptr;
		}

		// Does one random change and returns its description for the log. Kinds 0 to 2 need no
		// component, 3 to 15 act on a random one, and 16 falls to the default, a plain overlap
		// update.
		FString DoStep()
		{
			const int32 Kind = Random.RandRange(0, 16);
			if (Kind == 0)
			{
				SpawnActor();
				return TEXT("spawn");
			}
			if (Kind == 1 && Actors.Num() > 0)
			{
				AActor* Actor = Actors[Random.RandRange(0, Actors.Num() - 1)].Get();
				// A destroyed actor keeps its slot in Actors, so a pick can land on one; the step
				// then does nothing but is still logged.
				if (Actor != nullptr && !Actor->IsActorBeingDestroyed())
				{
					World->DestroyActor(Actor);
					return TEXT("destroy an actor");
				}
				return TEXT("nothing");
			}
			if (Kind == 2)
			{
				// The mesh asset is built again in place, at another size: its users are not told.
				const float H = Random.FRandRange(5.0, 80.0);
				const TArray<FVector3f> V = {FVector3f(-H, -H, -H), FVector3f(H, H, H), FVector3f(H, -H, H)};
				// The new shape is a single triangle, but its corners still span the full box from
				// -H to H on every axis, so the mesh's extent changes with H. ComplexCube is never
				// rebuilt.
				Cube->BuildFromArrays(V, {0, 1, 2});
				return TEXT("rebuild the mesh");
			}
			UPrimitiveComponent* C = AnyComponent();
			if (C == nullptr)
			{
				return TEXT("nothing");
			}
			// Taken before the change, because kind 13 destroys C and the description is put
			// together after that.
			const FString Name = C->GetName();
			switch (Kind)
			{
			case 3:
				C->SetWorldLocation(Anywhere());
				return TEXT("move ") + Name;
			case 4:
				C->SetWorldLocationAndRotation(C->GetComponentLocation() + Anywhere(40.0), FRotator(Random.FRandRange(-180.0, 180.0), Random.FRandRange(-180.0, 180.0), 0).Quaternion());
				return TEXT("turn ") + Name;
			case 5:
				C->SetWorldScale3D(FVector(Random.FRandRange(0.2, 3.0), Random.FRandRange(0.2, 3.0), Random.FRandRange(0.2, 3.0)));
				return TEXT("scale ") + Name;
			case 6:
				// Moves the actor through its root, so components attached to it travel along in
				// one step.
				if (AActor* Owner = C->GetOwner())
				{
					Owner->SetActorLocation(Anywhere());
				}
				return TEXT("move the actor of ") + Name;
			case 7:
			{
				// Drawn before the type is known, so the draw is used up for each component. One
				// that is neither box, sphere nor capsule keeps its size, though the step is still
				// logged as a resize.
				const bool bUpdate = Random.FRand() < 0.5f;
				if (UBoxComponent* Box = Cast<UBoxComponent>(C))
				{
					Box->SetBoxExtent(FVector(Random.FRandRange(1.0, 90.0)), bUpdate);
				}
				else if (USphereComponent* Sphere = Cast<USphereComponent>(C))
				{
					Sphere->SetSphereRadius(Random.FRandRange(1.0, 90.0), bUpdate);
				}
				else if (UCapsuleComponent* Capsule = Cast<UCapsuleComponent>(C))
				{
					Capsule->SetCapsuleSize(Random.FRandRange(1.0, 50.0), Random.FRandRange(1.0, 90.0), bUpdate);
				}
				// A quiet resize changes the shape without updating overlaps, so the lists may lag
				// behind the geometry until a later step updates them. Both plays must lag in the
				// same way.
				return TEXT("resize ") + Name + (bUpdate ? TEXT("") : TEXT(" quietly"));
			}
			case 8:
				C->SetGenerateOverlapEvents(!C->GetGenerateOverlapEvents());
				return TEXT("toggle events of ") + Name;
			case 9:
			{
				static const ECollisionEnabled::Type Kinds[] = {ECollisionEnabled::NoCollision, ECollisionEnabled::QueryOnly, ECollisionEnabled::PhysicsOnly,
					ECollisionEnabled::QueryAndPhysics};
				C->SetCollisionEnabled(Kinds[Random.RandRange(0, 3)]);
				return TEXT("collision of ") + Name;
			}
			case 10:
			{
				static const ECollisionChannel Channels[] = {ECC_WorldStatic, ECC_WorldDynamic, ECC_Pawn, ECC_PhysicsBody};
				static const ECollisionResponse Responses[] = {ECR_Ignore, ECR_Overlap, ECR_Block};
				const ECollisionChannel Channel = Channels[Random.RandRange(0, 3)];
				// Changes either how C answers one channel or which object type C itself is, since
				// a pair's result depends on both.
				if (Random.FRand() < 0.5f)
				{
					C->SetCollisionResponseToChannel(Channel, Responses[Random.RandRange(0, 2)]);
				}
				else
				{
					C->SetCollisionObjectType(Channel);
				}
				return TEXT("responses of ") + Name;
			}
			case 11:
				C->SetCollisionProfileName(Profile());
				return TEXT("profile of ") + Name;
			case 12:
				// Toggles, so that a component taken out of the world can come back through a
				// later step of the same kind, at whatever place and size it has by then.
				if (C->IsRegistered())
				{
					C->UnregisterComponent();
					return TEXT("unregister ") + Name;
				}
				C->RegisterComponent();
				return TEXT("register ") + Name;
			case 13:
				// From here on the weak pointer in Components resolves to null, and AnyComponent
				// and LogOverlapLists pass over it.
				C->DestroyComponent();
				return TEXT("destroy ") + Name;
			case 14:
				// Far out, where the coordinates are large.
				C->SetWorldLocation(FVector(3.0e7, -2.0e7, 1.0e7) + Anywhere(50.0));
				return TEXT("send far ") + Name;
			case 15:
				// Only an own-body component can be rebuilt; for the other kinds this step is an
				// overlap update.
				if (UOwnBodyComponent* Owned = Cast<UOwnBodyComponent>(C))
				{
					// Its body is made again: the component's geometry changes without a move.
					RebuildBody(*Owned);
					return TEXT("rebuild the body of ") + Name;
				}
				C->UpdateOverlaps();
				return TEXT("update ") + Name;
			default:
				C->UpdateOverlaps();
				return TEXT("update ") + Name;
			}
		}

		// Writes one line for each live component that overlaps something. Neither components nor
		// entries are sorted, so a different order within a list counts as a difference between
		// the plays, not just different members.
		void LogOverlapLists()
		{
			for (const TWeakObjectPtr<UPrimitiveComponent>& Weak : Components)
			{
				const UPrimitiveComponent* C = Weak.Get();
				if (C == nullptr || C->GetOverlapInfos().Num() == 0)
				{
					continue;
				}
				FString Line = C->GetName() + TEXT(":");
				for (const FOverlapInfo& Info : C->GetOverlapInfos())
				{
					const UPrimitiveComponent* Other = Info.OverlapInfo.Component.Get();
					// An entry whose component no longer exists is written as "gone", so leftover
					// entries are compared as well.
					Line += TEXT(" ") + (Other ? Other->GetName() : FString(TEXT("gone")));
				}
				Recorder->Log.Add(Line);
			}
		}

		// Seventeen significant digits tell any two different doubles apart, so the two plays must
		// agree on times, points and normals exactly and not merely within a tolerance.
		static FString Described(const FHitResult& Hit)
		{
			const UPrimitiveComponent* C = Hit.GetComponent();
			return FString::Printf(TEXT(" %s t=%.17g %s%s face=%d at=(%.17g %.17g %.17g) n=(%.17g %.17g %.17g)"), C ? *C->GetName() : TEXT("none"), double(Hit.Time),
				Hit.bBlockingHit ? TEXT("block") : TEXT("touch"), Hit.bStartPenetrating ? TEXT(" inside") : TEXT(""), Hit.FaceIndex, Hit.ImpactPoint.X,
				Hit.ImpactPoint.Y, Hit.ImpactPoint.Z, Hit.ImpactNormal.X, Hit.ImpactNormal.Y, Hit.ImpactNormal.Z);
		}

		FCollisionShape AnyShape()
		{
			switch (Random.RandRange(0, 3))
			{
			case 0:
				return FCollisionShape::MakeSphere(float(Random.FRandRange(1.0, 40.0)));
			case 1:
				return FCollisionShape::MakeBox(FVector(Random.FRandRange(1.0, 40.0), Random.FRandRange(1.0, 40.0), Random.FRandRange(1.0, 40.0)));
			case 2:
				// The radius is at most 20 and the half height at least 20, so the capsule is well
				// formed for any draw.
				return FCollisionShape::MakeCapsule(float(Random.FRandRange(1.0, 20.0)), float(Random.FRandRange(20.0, 60.0)));
			default:
				// A default shape is a line in Unreal, so about a quarter of the sweeps and
				// overlap queries run with no extent.
				return FCollisionShape();
			}
		}

		// A line trace, a sweep and an overlap query of random places, channels and parameters.
		void LogQueries()
		{
			static const ECollisionChannel Channels[] = {ECC_Visibility, ECC_Camera, ECC_WorldStatic, ECC_WorldDynamic, ECC_Pawn};
			// The second argument asks for complex collision, here in about three queries out of
			// ten.
			FCollisionQueryParams Params(FName(TEXT("Play")), Random.FRand() < 0.3f);
			Params.bFindInitialOverlaps = Random.FRand() < 0.7f;
			Params.bReturnFaceIndex = true;
			// AnyComponent can itself return null, in which case nothing is ignored.
			if (UPrimitiveComponent* Ignored = Random.FRand() < 0.3f ? AnyComponent() : nullptr)
			{
				Params.AddIgnoredComponent(Ignored);
			}
			const ECollisionChannel Channel = Channels[Random.RandRange(0, UE_ARRAY_COUNT(Channels) - 1)];
			const FVector Start = Anywhere(160.0);
			// One query in ten has no length, which exercises the case where a trace or sweep
			// stays in place.
			const FVector End = Random.FRand() < 0.1f ? Start : Anywhere(160.0);
			const FQuat Rot = FRotator(Random.FRandRange(-90.0, 90.0), Random.FRandRange(-180.0, 180.0), 0.0).Quaternion();
			const FCollisionShape Shape = AnyShape();
			TArray<FHitResult> Hits;
			FString Line = TEXT("trace");
			World->LineTraceMultiByChannel(Hits, Start, End, Channel, Params);
			for (const FHitResult& Hit : Hits)
			{
				Line += Described(Hit);
			}
			FHitResult Single;
			// The single sweep has the same start, end, shape and parameters as the multi sweep
			// below, so both ways of asking are compared on one input.
			Line += World->SweepSingleByChannel(Single, Start, End, Rot, Channel, Shape, Params) ? TEXT(" | sweep") + Described(Single) : FString(TEXT(" | no sweep"));
			World->SweepMultiByChannel(Hits, Start, End, Rot, Channel, Shape, Params);
			Line += TEXT(" | sweeps");
			for (const FHitResult& Hit : Hits)
			{
				Line += Described(Hit);
			}
			TArray<FOverlapResult> Overlaps;
			// Overlaps are asked at End, half of the time by channel and otherwise by object type,
			// where only WorldDynamic and Pawn components qualify.
			if (Random.FRand() < 0.5f)
			{
				World->OverlapMultiByChannel(Overlaps, End, Rot, Channel, Shape, Params);
			}
			else
			{
				World->OverlapMultiByObjectType(Overlaps, End, Rot, FCollisionObjectQueryParams(ECC_TO_BITFIELD(ECC_WorldDynamic) | ECC_TO_BITFIELD(ECC_Pawn)), Shape, Params);
			}
			Line += TEXT(" | overlaps");
			for (const FOverlapResult& Overlap : Overlaps)
			{
				const UPrimitiveComponent* C = Overlap.GetComponent();
				// Written as name, slash and item index, with an exclamation mark for a blocking
				// overlap. Results stay in the order the query gave them.
				Line += FString::Printf(TEXT(" %s/%d%s"), C ? *C->GetName() : TEXT("none"), Overlap.ItemIndex, Overlap.bBlockingHit ? TEXT("!") : TEXT(""));
			}
			Line += World->OverlapAnyTestByChannel(End, Rot, Channel, Shape, Params) ? TEXT(" | any") : TEXT(" | none");
			Recorder->Log.Add(Line);
		}

		// The single source of chance for the set-up, the steps and the queries. The number of
		// draws depends on what is still alive, so once the plays behave differently their later
		// lines drift apart too, and only the first difference tells anything.
		FRandomStream Random;
		bool bSavedWalk;
		UWorld* World = nullptr;
		AEventRecorderActor* Recorder = nullptr;
		UStaticMesh* Cube = nullptr;
		UStaticMesh* ComplexCube = nullptr;
		// Weak, so the lists do not keep destroyed objects alive. Entries are never removed, which
		// keeps the indices the same in both plays.
		TArray<TWeakObjectPtr<AActor>> Actors;
		TArray<TWeakObjectPtr<UPrimitiveComponent>> Components;
		// Both counters only go up, so a name is not used again within a play even after its owner
		// is destroyed.
		int32 NextActor = 0;
		int32 NextComponent = 0;
	};

	// Where two logs first part, with the lines before it.
	std::string FirstDifference(const TArray<FString>& Walk, const TArray<FString>& Index)
	{
		// If one log is the beginning of the other, At stops at the shorter one's length and that
		// side is printed as "(end)".
		const int32 Common = FMath::Min(Walk.Num(), Index.Num());
		int32 At = 0;
		while (At < Common && Walk[At] == Index[At])
		{
			++At;
		}
		std::string Out = "logs of " + std::to_string(Walk.Num()) + " and " + std::to_string(Index.Num()) + " lines part at line " + std::to_string(At) + "\n";
		for (int32 Line = FMath::Max(0, At - 6); Line < At; ++Line)
		{
			Out += std::string("  ") + TCHAR_TO_UTF8(*Walk[Line]) + "\n";
		}
		Out += std::string("walk:  ") + (At < Walk.Num() ? TCHAR_TO_UTF8(*Walk[At]) : "(end)") + "\n";
		Out += std::string("index: ") + (At < Index.Num() ? TCHAR_TO_UTF8(*Index[At]) : "(end)") + "\n";
		return Out;
	}
}

// Plays seeds 1 to 100 for 500 steps each, first by the walk and then by the index, and requires
// identical logs. The walk serves as the reference.
TEST(CollisionIndex, RandomWorldsOverlapAndAnswerQueriesAsTheWalkOfEveryActorDoes)
{
	int64 Begins = 0;
	for (int32 Seed = 1; Seed <= 100; ++Seed)
	{
		TArray<FString> Walk;
		TArray<FString> Index;
		{
			// The inner scope ends this play before the next one starts, so its world is gone and
			// the switch is restored by then.
			FOverlapPlay Play(Seed, true);
			Walk = Play.Play(500);
		}
		{
			FOverlapPlay Play(Seed, false);
			Index = Play.Play(500);
		}
		// Stops at the first seed that differs. The message, with its search for the difference,
		// is built only on failure.
		ASSERT_TRUE(Walk == Index) << "seed " << Seed << ": " << FirstDifference(Walk, Index);
		for (const FString& Line : Walk)
		{
			// Counting one log is enough, since both are equal by now. The bound below asks for
			// more than 100 begins per seed on average, so that equal but nearly empty logs cannot
			// pass.
			Begins += Line.StartsWith(TEXT("begin")) ? 1 : 0;
		}
	}
	// The plays did overlap (about 200 begins each): events and lists were compared, not only steps.
	EXPECT_GT(Begins, 100 * 100);
}

class FCollisionIndexTest : public FCollisionTestWorld
{
protected:
	// A box of half size 10 that overlaps everything dynamic, moved onto Target from beside the
	// grid: whether it began exactly Target's overlap.
	bool MoveOnto(UBoxComponent*& OutMover, const UPrimitiveComponent* Target)
	{
		// At (-50, -50) the mover spans -60 to -40 on both axes, while the nearest grid box, at
		// the origin, starts at -10. It therefore begins with no overlap.
		OutMover = AddComponent<UBoxComponent>(SpawnEmpty(), FVector(-50, -50, 0));
		OutMover->SetBoxExtent(FVector(10.0));
		OutMover->SetCollisionProfileName(FName(TEXT("OverlapAllDynamic")));
		// Reset after the set-up, so that only the move is counted. The count is left standing,
		// and callers read it once this returns.
		UCountingBoxComponent::Asked = 0;
		OutMover->SetWorldLocation(Target->GetComponentLocation());
		return OutMover->GetOverlapInfos().Num() == 1 && OutMover->GetOverlapInfos()[0].OverlapInfo.Component.Get() == Target;
	}
};

TEST_F(FCollisionIndexTest, AMoveOrAQueryAmongThousandsOfBoxesTestsOnlyTheNearOnesAndIdleBoxesCostNothing)
{
	const TArray<UCountingBoxComponent*> Boxes = PlaceGrid<UCountingBoxComponent>(World, 3000, 100.0);
	UBoxComponent* Mover = nullptr;
	// The mover lands on the box at (2400, 2200, 0). The neighbours are 100 away and leave a gap
	// of 80, so exactly one overlap is expected.
	ASSERT_TRUE(MoveOnto(Mover, Boxes[1234]));
	// Its neighbours and little more (a walk asks all 3,000).
	EXPECT_LE(UCountingBoxComponent::Asked, 9);
	// The middle between four boxes: the mover spans 2440 to 2460 in x, while the boxes beside it
	// end at 2410 and start at 2490. The counter was not reset, so the limit covers both moves.
	Mover->SetWorldLocation(Boxes[1234]->GetComponentLocation() + FVector(50, 50, 0));
	EXPECT_EQ(Mover->GetOverlapInfos().Num(), 0);
	EXPECT_LE(UCountingBoxComponent::Asked, 2 * 9);

	// A trace along a row of boxes asks those on its way, a short one those near it.
	UCountingBoxComponent::Asked = 0;
	TArray<FHitResult> Hits;
	// Box 1200 stands in column 45 of row 21, at (4500, 2100, 0).
	const FVector Row = Boxes[1200]->GetComponentLocation();
	// Runs from x = 4495 to 4905 and so passes through the five boxes at 4500 to 4900, which are
	// the 5 in the limit below; the 9 allows for neighbours.
	World->LineTraceMultiByChannel(Hits, Row + FVector(-5, 0, 0), Row + FVector(405, 0, 0), ECC_Visibility);
	EXPECT_LE(UCountingBoxComponent::Asked, 5 + 9);
	UCountingBoxComponent::Asked = 0;
	// Asked as WorldDynamic because the boxes ignore the WorldStatic channel.
	EXPECT_TRUE(World->OverlapAnyTestByChannel(Row, FQuat::Identity, ECC_WorldDynamic, FCollisionShape::MakeSphere(5.f)));
	EXPECT_LE(UCountingBoxComponent::Asked, 9);

	UCountingBoxComponent::Asked = 0;
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		// Nothing moves during these ticks, so any test counted here would be a cost per frame for
		// boxes at rest.
		World->Tick(LEVELTICK_All, 1.0f / 60.0f);
	}
	EXPECT_EQ(UCountingBoxComponent::Asked, 0);
}

// A mesh tells every component showing it when it is built again or given other bounds, also one
// that took the mesh with a template's values; a component that let the mesh go or went is not told.
TEST_F(FCollisionIndexTest, AMeshsComponentsFollowItsRebuildsAndBoundsWhereverTheyTookIt)
{
	UStaticMesh* Mesh = MakeCubeMesh(10.f);
	UStaticMeshComponent* Set = AddComponent<UStaticMeshComponent>(SpawnEmpty(), FVector(0, 0, 0));
	Set->SetStaticMesh(Mesh);
	AActor* Other = SpawnEmpty();
	// Passing Set as the template copies its property values, so the mesh arrives without a call
	// to SetStaticMesh on Copied.
	UStaticMeshComponent* Copied = NewObject<UStaticMeshComponent>(Other, UStaticMeshComponent::StaticClass(), FName(TEXT("Copied")), RF_NoFlags, Set);
	ASSERT_EQ(Copied->GetStaticMesh(), Mesh);
	Other->SetRootComponent(Copied);
	Copied->SetRelativeLocation_Direct(FVector(1000, 0, 0));
	Copied->RegisterComponent();
	UStaticMeshComponent* LetGo = AddComponent<UStaticMeshComponent>(SpawnEmpty(), FVector(2000, 0, 0));
	LetGo->SetStaticMesh(Mesh);
	// This component showed the mesh and then dropped it; it stays in the world at x = 2000 with
	// no geometry.
	LetGo->SetStaticMesh(nullptr);
	UStaticMeshComponent* Gone = AddComponent<UStaticMeshComponent>(SpawnEmpty(), FVector(3000, 0, 0));
	Gone->SetStaticMesh(Mesh);
	Gone->DestroyComponent();
	// Collected before the mesh is rebuilt, so the rebuild happens after Gone has been destroyed
	// and swept.
	CollectGarbage();

	// Counts what a sphere of radius 1 meets at a point. The components are never moved below, so
	// a changed answer can only come from the mesh.
	const auto Meets = [this](const FVector& At)
	{
		TArray<FOverlapResult> Found;
		World->OverlapMultiByChannel(Found, At, FQuat::Identity, ECC_WorldStatic, FCollisionShape::MakeSphere(1.f));
		return Found.Num();
	};
	EXPECT_EQ(Meets(FVector(0, 0, 50)) + Meets(FVector(1000, 0, 50)), 0);
	// Built again, five times taller.
	const TArray<FVector3f> Tall = {FVector3f(-10, -10, -10), FVector3f(10, 10, 60), FVector3f(10, -10, 60), FVector3f(-10, 10, -10)};
	// The corners now reach from z = -10 to 60, so a query at z = 50, which met nothing before,
	// must meet both components.
	ASSERT_TRUE(Mesh->BuildFromArrays(Tall, {0, 1, 2, 0, 3, 1}));
	EXPECT_EQ(Meets(FVector(0, 0, 50)), 1);
	EXPECT_EQ(Meets(FVector(1000, 0, 50)), 1);
	// Bounds given later, wider.
	Mesh->SetBounds(FBoxSphereBounds(FBox(FVector(-200, -10, -10), FVector(10, 10, 60))));
	// No triangle comes near x = -150, so this is met through the new bounds alone. For the copy
	// at x = 1000 the same point is x = 850.
	EXPECT_EQ(Meets(FVector(-150, 0, 0)), 1);
	EXPECT_EQ(Meets(FVector(850, 0, 0)), 1);
	EXPECT_EQ(Meets(FVector(2000, 0, 0)) + Meets(FVector(3000, 0, 0)), 0);
}

// A box that grew and shrank again is kept at its size: a query where it once reached does not ask it.
TEST_F(FCollisionIndexTest, ABoxThatShrankIsNotAskedWhereItOnceReached)
{
	UCountingBoxComponent* Box = AddComponent<UCountingBoxComponent>(SpawnEmpty(), FVector::ZeroVector);
	Box->SetBoxExtent(FVector(10.0));
	// The half size is 1000 for a moment, enough to contain the line at x = 500 that is traced
	// below.
	Box->SetWorldScale3D(FVector(100.0));
	Box->SetWorldScale3D(FVector(1.0));
	UCountingBoxComponent::Asked = 0;
	TArray<FHitResult> Hits;
	// At its final half size of 10 the box ends 490 short of this line, so it must be neither hit
	// nor tested.
	World->LineTraceMultiByChannel(Hits, FVector(500, 0, 500), FVector(500, 0, -500), ECC_WorldStatic);
	EXPECT_TRUE(Hits.IsEmpty());
	EXPECT_EQ(UCountingBoxComponent::Asked, 0);
	// The same trace at x = 5 does pass through the box, which shows that the zero above does not
	// come from the box having been lost.
	World->LineTraceMultiByChannel(Hits, FVector(5, 0, 500), FVector(5, 0, -500), ECC_WorldStatic);
	EXPECT_EQ(Hits.Num(), 1);
}

namespace
{
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	const double Inf = std::numeric_limits<double>::infinity();

	// Places and scales past which a geometry is not finite.
	struct FHostile
	{
		const char* Name;
		FVector Place;
		FVector Scale;
	};
	// The order matters: the first three are bad by their place and the last three by their scale,
	// with a zero place. A later test draws from 0 to 2 to get places. In the last one 1e308 times
	// a half size of 10 exceeds the largest double, about 1.8e308, and becomes infinite.
	const FHostile Hostiles[] = {
		{"a place that is not a number", FVector(NaN, 0, 0), FVector(1)},
		{"a place at infinity", FVector(Inf, 0, 0), FVector(1)},
		{"a place at minus infinity", FVector(0, -Inf, 0), FVector(1)},
		{"a scale that is not a number", FVector::ZeroVector, FVector(NaN)},
		{"an infinite scale", FVector::ZeroVector, FVector(Inf)},
		{"a scale whose box passes the largest double", FVector::ZeroVector, FVector(1e308)},
	};
}

// A box, sphere or capsule placed or scaled so that its geometry is not finite overlaps nothing and
// is hit by no trace or sweep, found by the walk of every actor as by the index; a query whose own
// box is not finite finds nothing.
TEST_F(FCollisionIndexTest, AGeometryThatIsNotFiniteMeetsNothingInTheWalkAsInTheIndex)
{
	// Reaches 500 from the origin, so a component with finite geometry near the origin would
	// overlap it. Its empty list is therefore a real result.
	UBoxComponent* Big = SpawnBox(FVector::ZeroVector, FVector(500.0), FName(TEXT("OverlapAll")));
	Big->SetGenerateOverlapEvents(true);
	const bool bSavedWalk = CollisionSwitches::bCollisionQueriesByWorldWalk;
	for (const bool bWalk : {true, false})
	{
		CollisionSwitches::bCollisionQueriesByWorldWalk = bWalk;
		for (const FHostile& Hostile : Hostiles)
		{
			for (int32 Kind = 0; Kind < 3; ++Kind)
			{
				const std::string Case = std::string(Hostile.Name) + ", kind " + std::to_string(Kind) + (bWalk ? ", walk" : ", index");
				AActor* Actor = SpawnEmpty();
				UPrimitiveComponent* Made = nullptr;
				if (Kind == 0)
				{
					Made = AddComponent<UBoxComponent>(Actor, FVector::ZeroVector);
					Cast<UBoxComponent>(Made)->SetBoxExtent(FVector(10.0));
				}
				else if (Kind == 1)
				{
					Made = AddComponent<USphereComponent>(Actor, FVector::ZeroVector);
					Cast<USphereComponent>(Made)->SetSphereRadius(10.f);
				}
				else
				{
					Made = AddComponent<UCapsuleComponent>(Actor, FVector::ZeroVector);
					Cast<UCapsuleComponent>(Made)->SetCapsuleSize(10.f, 20.f);
				}
				Made->SetCollisionProfileName(FName(TEXT("OverlapAll")));
				Made->SetGenerateOverlapEvents(true);
				// The component is finite when it registers and turns bad through ordinary scale
				// and move calls, so leaving the finite state is covered too.
				Made->SetWorldScale3D(Hostile.Scale);
				Made->SetWorldLocation(Hostile.Place);
				// Overlaps are looked for from Big's side as well, since the setters above only
				// update from Made's side.
				Big->UpdateOverlaps();
				EXPECT_TRUE(Made->GetOverlapInfos().IsEmpty()) << Case;
				EXPECT_TRUE(Big->GetOverlapInfos().IsEmpty()) << Case;
				int32 Met = 0;
				TArray<FHitResult> Hits;
				for (const FVector& Start : {FVector(-1e6, 5, 5), FVector(-1e6, 1e5, 1e5), FVector(5, -1e6, 5)})
				{
					// Mirrors Start through (5, 5, 5), so each line passes through that point. It
					// lies inside a box, sphere or capsule of these sizes at the origin, so a
					// healthy shape there would be met.
					const FVector End = Start + (FVector(5, 5, 5) - Start) * 2.0;
					World->LineTraceMultiByChannel(Hits, Start, End, ECC_Visibility);
					// Big may be hit as well, so the check looks for Made among the hits and does
					// not ask for an empty list.
					Met += Hits.ContainsByPredicate([Made](const FHitResult& Hit) { return Hit.GetComponent() == Made; }) ? 1 : 0;
					World->SweepMultiByChannel(Hits, Start, End, FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(5.f));
					Met += Hits.ContainsByPredicate([Made](const FHitResult& Hit) { return Hit.GetComponent() == Made; }) ? 1 : 0;
				}
				TArray<FOverlapResult> Overlaps;
				World->OverlapMultiByChannel(Overlaps, FVector::ZeroVector, FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(1e5f));
				Met += Overlaps.ContainsByPredicate([Made](const FOverlapResult& Overlap) { return Overlap.GetComponent() == Made; }) ? 1 : 0;
				EXPECT_EQ(Met, 0) << Case;
				// Leaves Big alone in the world again for the next case.
				Actor->Destroy();
			}
		}
		// Queries that are not finite themselves.
		TArray<FHitResult> Hits;
		// Big is still at the origin, so these queries have something they could wrongly report.
		World->LineTraceMultiByChannel(Hits, FVector(NaN, 0, 0), FVector(100, 0, 0), ECC_Visibility);
		EXPECT_TRUE(Hits.IsEmpty());
		World->LineTraceMultiByChannel(Hits, FVector(-100, 0, 0), FVector(Inf, 0, 0), ECC_Visibility);
		EXPECT_TRUE(Hits.IsEmpty());
		TArray<FOverlapResult> Overlaps;
		World->OverlapMultiByChannel(Overlaps, FVector::ZeroVector, FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(float(Inf)));
		EXPECT_TRUE(Overlaps.IsEmpty());
	}
	// The checks above are EXPECTs, which do not leave the test, so a failure still gets here and
	// the switch is not carried into later tests.
	CollisionSwitches::bCollisionQueriesByWorldWalk = bSavedWalk;
}

// Among thousands of boxes, hundreds whose geometry is not finite are asked by no overlap update or
// query of the others, and their own moves (to other such places) ask nothing else.
TEST_F(FCollisionIndexTest, BoxesThatAreNotFiniteAreAskedByNoSearchAndTheirMovesAskNothing)
{
	const TArray<UCountingBoxComponent*> Boxes = PlaceGrid<UCountingBoxComponent>(World, 3000, 100.0);
	TArray<UCountingBoxComponent*> Outside;
	for (int32 Index = 0; Index < 300; ++Index)
	{
		// Taken in turn, so each of the six kinds of bad geometry gets 50 boxes.
		const FHostile& Hostile = Hostiles[Index % UE_ARRAY_COUNT(Hostiles)];
		UCountingBoxComponent* Box = AddComponent<UCountingBoxComponent>(SpawnEmpty(), FVector(100.0 * (Index % 50), 100.0 * (Index / 50), 0.0));
		Box->SetBoxExtent(FVector(10.0));
		Box->SetCollisionProfileName(FName(TEXT("OverlapAll")));
		Box->SetGenerateOverlapEvents(true);
		Box->SetWorldScale3D(Hostile.Scale);
		// Boxes that are bad by scale have a zero place and stay at their grid point. A NaN or
		// infinite place does not compare as zero, so those boxes are moved.
		if (!Hostile.Place.IsZero())
		{
			Box->SetWorldLocation(Hostile.Place);
		}
		Outside.Add(Box);
	}
	UBoxComponent* Mover = nullptr;
	ASSERT_TRUE(MoveOnto(Mover, Boxes[1234]));
	// Its neighbours and little more (before, every box outside too).
	EXPECT_LE(UCountingBoxComponent::Asked, 9);
	UCountingBoxComponent::Asked = 0;
	TArray<FHitResult> Hits;
	const FVector Row = Boxes[1200]->GetComponentLocation();
	World->LineTraceMultiByChannel(Hits, Row + FVector(-5, 0, 0), Row + FVector(405, 0, 0), ECC_Visibility);
	EXPECT_LE(UCountingBoxComponent::Asked, 5 + 9);

	// A move of one to another place outside asks only itself (before, every box of the world).
	FRandomStream Random(4);
	for (int32 Move = 0; Move < 60; ++Move)
	{
		UCountingBoxComponent* Box = Outside[Random.RandRange(0, Outside.Num() - 1)];
		UCountingBoxComponent::Asked = 0;
		// Draws one of the three bad places. The box itself may be bad by place or by scale, so
		// moves from both states occur.
		Box->SetWorldLocation(Hostiles[Random.RandRange(0, 2)].Place);
		EXPECT_LE(UCountingBoxComponent::Asked, 8) << "move " << Move;
		EXPECT_TRUE(Box->GetOverlapInfos().IsEmpty());
	}
}

// Spline meshes and instanced meshes are kept in the index: a move or a query among a thousand of
// each asks only the near ones, finds them where they are bent or placed, and follows a change of
// their segment or of their instances.
TEST_F(FCollisionIndexTest, SplineAndInstancedMeshesAreFoundWhereTheyAreAndAskedOnlyNearby)
{
	UStaticMesh* Cube = MakeCubeMesh(10.f);
	TArray<UCountingSplineMeshComponent*> Splines;
	TArray<UCountingInstancedMeshComponent*> Instanced;
	// The mesh is set before the segment or instance is given, and overlaps are enabled so that a
	// mover can begin one.
	const auto Prepare = [Cube](UStaticMeshComponent* Component)
	{
		Component->SetStaticMesh(Cube);
		Component->SetCollisionProfileName(FName(TEXT("OverlapAll")));
		Component->SetGenerateOverlapEvents(true);
	};
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		// Forty columns and 25 rows. The instanced meshes stand 500 above the splines, out of
		// reach of the short vertical traces below.
		const FVector At(100.0 * (Index % 40), 100.0 * (Index / 40), 0.0);
		UCountingSplineMeshComponent* Spline = AddComponent<UCountingSplineMeshComponent>(SpawnEmpty(), At);
		Prepare(Spline);
		// From x = -10 to 10 with both tangents equal to the chord of 20, so the segment is
		// straight and the cube keeps its place.
		Spline->SetStartAndEnd(FVector(-10, 0, 0), FVector(20, 0, 0), FVector(10, 0, 0), FVector(20, 0, 0));
		Splines.Add(Spline);
		UCountingInstancedMeshComponent* Grass = AddComponent<UCountingInstancedMeshComponent>(SpawnEmpty(), At + FVector(0, 0, 500));
		Prepare(Grass);
		Grass->AddInstance(FTransform::Identity);
		Instanced.Add(Grass);
	}
	const auto ResetAsked = [] { UCountingSplineMeshComponent::Asked = UCountingInstancedMeshComponent::Asked = 0; };
	// Returns the component only if there is exactly one hit, so null can mean nothing or several.
	const auto Traced = [this](const FVector& At)
	{
		TArray<FHitResult> Hits;
		World->LineTraceMultiByChannel(Hits, At + FVector(0, 0, 50), At - FVector(0, 0, 50), ECC_Visibility);
		return Hits.Num() == 1 ? Hits[0].GetComponent() : nullptr;
	};
	// As with the trace, anything but exactly one result gives null, and OutItem is then
	// INDEX_NONE.
	const auto Overlapped = [this](const FVector& At, int32& OutItem)
	{
		TArray<FOverlapResult> Found;
		World->OverlapMultiByChannel(Found, At, FQuat::Identity, ECC_Visibility, FCollisionShape::MakeSphere(2.f));
		OutItem = Found.Num() == 1 ? Found[0].ItemIndex : INDEX_NONE;
		return Found.Num() == 1 ? Found[0].GetComponent() : nullptr;
	};

	UBoxComponent* Mover = AddComponent<UBoxComponent>(SpawnEmpty(), FVector(-50, -50, 0));
	Mover->SetBoxExtent(FVector(5.0));
	Mover->SetCollisionProfileName(FName(TEXT("OverlapAllDynamic")));
	ResetAsked();
	Mover->SetWorldLocation(Splines[123]->GetComponentLocation());
	ASSERT_EQ(Mover->GetOverlapInfos().Num(), 1);
	EXPECT_EQ(Mover->GetOverlapInfos()[0].OverlapInfo.Component.Get(), Splines[123]);
	// No overlap is expected from moving onto an instanced mesh, although the overlap query
	// further down does find its instance. The counters cover both moves.
	Mover->SetWorldLocation(Instanced[123]->GetComponentLocation());
	EXPECT_TRUE(Mover->GetOverlapInfos().IsEmpty());
	// Before, every one of both kinds at each move.
	EXPECT_LE(UCountingSplineMeshComponent::Asked, 9);
	EXPECT_LE(UCountingInstancedMeshComponent::Asked, 9);

	ResetAsked();
	EXPECT_EQ(Traced(Splines[456]->GetComponentLocation()), Splines[456]);
	int32 Item = INDEX_NONE;
	// The one instance added during set-up has index 0, which the query must report along with the
	// component.
	EXPECT_EQ(Overlapped(Instanced[789]->GetComponentLocation(), Item), Instanced[789]);
	EXPECT_EQ(Item, 0);
	EXPECT_LE(UCountingSplineMeshComponent::Asked + UCountingInstancedMeshComponent::Asked, 9);

	// A new instance is found where it was placed.
	const FVector Beside = Instanced[789]->GetComponentLocation() + FVector(50, 0, 0);
	// True means that the transform is in world space, as Beside is. The point is halfway to the
	// next component, so only this new instance, with index 1, can be found there.
	Instanced[789]->AddInstance(FTransform(Beside), true);
	EXPECT_EQ(Overlapped(Beside, Item), Instanced[789]);
	EXPECT_EQ(Item, 1);
	// A segment bent elsewhere without updating the mesh is found there, as after the update, and
	// no longer where it was.
	const FVector Was = Splines[456]->GetComponentLocation();
	// Shifts both ends by 50 in y. The final false skips the mesh update, so the next two traces
	// run before UpdateMesh is called.
	Splines[456]->SetStartAndEnd(FVector(-10, 50, 0), FVector(20, 0, 0), FVector(10, 50, 0), FVector(20, 0, 0), false);
	EXPECT_EQ(Traced(Was + FVector(0, 50, 0)), Splines[456]);
	// The cube reaches 10 to each side and the segment moved by 50, so a hit here would come from
	// its former place.
	EXPECT_EQ(Traced(Was), nullptr);
	Splines[456]->UpdateMesh();
	EXPECT_EQ(Traced(Was + FVector(0, 50, 0)), Splines[456]);
	ResetAsked();
	// Well outside the grid on both axes, so nothing should be found and no component of either
	// kind tested.
	EXPECT_EQ(Traced(FVector(-500, -500, 0)), nullptr);
	EXPECT_EQ(UCountingSplineMeshComponent::Asked + UCountingInstancedMeshComponent::Asked, 0);
}
