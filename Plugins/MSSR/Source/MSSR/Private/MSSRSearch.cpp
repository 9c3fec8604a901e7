// The socket search over the live scene or over a frame-stable copy, and taking that copy.
#include "MSSRSearch.h"

#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Collision/TriangleMeshBVH.h"
#include "Components/InstancedStaticMeshComponent.h"
#include "Components/SplineComponent.h"
#include "Engine/Engine.h"
#include "Engine/OverlapResult.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"

namespace MSSR
{
	// ---- Live scene

	FLiveScene::FActor FLiveScene::Actor(const TWeakObjectPtr<AActor>& Weak) const
	{
		// IsValid turns down an actor that still resolves but is already marked for destruction,
		// so the search sees it as null, the same as one that is gone.
		AActor* Actor = Weak.Get();
		return IsValid(Actor) ? Actor : nullptr;
	}

	FLiveScene::FComp FLiveScene::Comp(const TWeakObjectPtr<UPrimitiveComponent>& Weak) const
	{
		UPrimitiveComponent* Comp = Weak.Get();
		return IsValid(Comp) ? Comp : nullptr;
	}

	FLiveScene::FComp FLiveScene::SceneComp(const TWeakObjectPtr<USceneComponent>& Weak) const
	{
		// Cast passes null through, so a stale pointer and a scene component that is not a
		// primitive one both end as null, and ComponentSelection skips them alike.
		UPrimitiveComponent* Comp = Cast<UPrimitiveComponent>(Weak.Get());
		return IsValid(Comp) ? Comp : nullptr;
	}

	bool FLiveScene::IsBeingDestroyed(FActor Actor) const
	{
		return Actor->IsActorBeingDestroyed();
	}

	FLiveScene::FActor FLiveScene::Parent(FActor Actor) const
	{
		AActor* Parent = Actor->GetAttachParentActor();
		return IsValid(Parent) ? Parent : nullptr;
	}

	void FLiveScene::Children(FActor Actor, TArray<FActor>& Out) const
	{
		// The last argument keeps this to direct children. AttachedActors and AddGroup do the
		// recursion themselves, so a recursive list here would make them visit deeper actors again
		// at every level.
		Actor->GetAttachedActors(Out, true, false);
		Out.RemoveAll([](const AActor* Child) { return !IsValid(Child); });
	}

	void FLiveScene::Components(FActor Actor, TArray<FComp>& Out) const
	{
		Actor->GetComponents(Out);
		Out.RemoveAll([](const UPrimitiveComponent* Comp) { return !IsValid(Comp); });
	}

	void FLiveScene::Descendants(FComp Comp, TArray<FComp>& Out) const
	{
		TArray<USceneComponent*> Below;
		// Unlike Children, this one goes all the way down, because ComponentSelection does not
		// recurse. The array holds scene components of every kind, hence the cast below.
		Comp->GetChildrenComponents(true, Below);
		for (USceneComponent* Child : Below)
		{
			if (UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Child); IsValid(Primitive))
			{
				Out.Add(Primitive);
			}
		}
	}

	FLiveScene::FActor FLiveScene::Owner(FComp Comp) const
	{
		AActor* Owner = Comp->GetOwner();
		return IsValid(Owner) ? Owner : nullptr;
	}

	bool FLiveScene::IsListed(FComp Comp, const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes) const
	{
		// The namespace has to be spelled out: inside this class the plain name finds the member
		// function and hides the free one.
		return MSSR::IsListed(Classes, ClassPathOf(Comp));
	}

	bool FLiveScene::HasNoSnapTag(FComp Comp) const
	{
		return Comp->ComponentHasTag(UMSSRBPLibrary::NAME_NoSnap);
	}

	bool FLiveScene::IsSpline(FComp Comp) const
	{
		return Comp->IsA<USplineComponent>();
	}

	FString FLiveScene::ObjectName(FComp Comp) const
	{
		return Comp->GetName();
	}

	void FLiveScene::Sockets(FComp Comp, TArray<FSnapSocket>& Out) const
	{
		UMSSRBPLibrary::GetAllSockets(Out, Comp);
	}

	void FLiveScene::SocketNames(FComp Comp, TArray<FName>& Out) const
	{
		// Kept per thread so that its memory is reused from call to call, as the search comes here
		// for each listed component it overlaps. It is emptied first so that nothing of the
		// previous component remains.
		thread_local TArray<FComponentSocketDescription> Listed;
		Listed.Reset();
		Comp->QuerySupportedSockets(Listed);
		Out.Reset();
		for (const FComponentSocketDescription& Entry : Listed)
		{
			// Bones and other kinds of entry are dropped here, so an Entry number counts sockets
			// alone. The copy is filled through this same method, which keeps the numbering equal
			// in both views.
			if (Entry.Type == EComponentSocketType::Socket)
			{
				Out.Add(Entry.Name);
			}
		}
	}

	FTransform FLiveScene::SocketTransform(FComp Comp, int32 Entry, FName Name, int32 Index) const
	{
		(void)Entry;
		// The live object is asked by name; Entry matters to the copy, which looks up by position
		// instead.
		return UMSSRBPLibrary::GetSocketTransform(Comp, Name, Index);
	}

	FTransform FLiveScene::SplineEnd(FComp Comp, bool bStart) const
	{
		// CastChecked demands a spline, so callers must have had true from IsSpline first, as
		// SearchSocket does.
		return SplineEndTransform(CastChecked<USplineComponent>(Comp), bStart);
	}

	void FLiveScene::Overlap(FComp Context, const FVector& Center, float Radius, const TSet<const AActor*>& IgnoreActors,
		const TArray<UPrimitiveComponent*>& IgnoreComps, TArray<TPair<FComp, int32>>& Out) const
	{
		TArray<FOverlapResult> Overlaps;
		UMSSRBPLibrary::SphereOverlapComponents(Context, Center, Radius, IgnoreActors, IgnoreComps, Overlaps);
		for (const FOverlapResult& Overlap : Overlaps)
		{
			if (UPrimitiveComponent* Comp = Overlap.GetComponent(); IsValid(Comp))
			{
				// Results are added to Out without emptying it; the search hands in a new array
				// for each query. The item index tells which instance of an instanced mesh was
				// touched.
				Out.Emplace(Comp, Overlap.ItemIndex);
			}
		}
	}

	bool FLiveScene::IsTaken(const FSnapSettings& Settings, const FSnapSocket& Candidate, const TSet<const AActor*>& IgnoreActors) const
	{
		// With no function set, the test stops at the first operand and no socket counts as taken.
		return Settings.IsSocketTakenFunc && Settings.IsSocketTakenFunc(Candidate, IgnoreActors);
	}

	// ---- Copy

	FCopyScene::FActor FCopyScene::Actor(const TWeakObjectPtr<AActor>& Weak) const
	{
		// The weak pointer itself is the key and is not resolved to an object. The result points
		// into the copy's array, and is null for an actor that was not captured.
		const int32* Found = Copy.ActorIndex.Find(Weak.GetWeakPtr());
		return Found ? &Copy.Actors[*Found] : nullptr;
	}

	FCopyScene::FComp FCopyScene::Comp(const TWeakObjectPtr<UPrimitiveComponent>& Weak) const
	{
		const int32* Found = Copy.ComponentIndex.Find(Weak.GetWeakPtr());
		return Found ? &Copy.Components[*Found] : nullptr;
	}

	FCopyScene::FComp FCopyScene::SceneComp(const TWeakObjectPtr<USceneComponent>& Weak) const
	{
		// The index holds primitive components only, so any other scene component is simply not
		// found. That gives the same null as the failed cast in the live view.
		const int32* Found = Copy.ComponentIndex.Find(Weak.GetWeakPtr());
		return Found ? &Copy.Components[*Found] : nullptr;
	}

	FCopyScene::FActor FCopyScene::Parent(FActor Actor) const
	{
		return Actor->Parent != INDEX_NONE ? &Copy.Actors[Actor->Parent] : nullptr;
	}

	void FCopyScene::Children(FActor Actor, TArray<FActor>& Out) const
	{
		Out.Reset();
		for (const int32 Child : Actor->Children)
		{
			Out.Add(&Copy.Actors[Child]);
		}
	}

	void FCopyScene::Components(FActor Actor, TArray<FComp>& Out) const
	{
		// Out is added to, not emptied, so callers start with an empty array.
		for (const int32 Comp : Actor->Components)
		{
			Out.Add(&Copy.Components[Comp]);
		}
	}

	void FCopyScene::Descendants(FComp Comp, TArray<FComp>& Out) const
	{
		for (const int32 Child : Comp->Descendants)
		{
			Out.Add(&Copy.Components[Child]);
		}
	}

	FCopyScene::FActor FCopyScene::Owner(FComp Comp) const
	{
		return Comp->Owner != INDEX_NONE ? &Copy.Actors[Comp->Owner] : nullptr;
	}

	bool FCopyScene::IsListed(FComp Comp, const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes) const
	{
		return MSSR::IsListed(Classes, Comp->ClassPath);
	}

	FTransform FCopyScene::SocketTransform(FComp Comp, int32 Entry, FName Name, int32 Index) const
	{
		(void)Name;
		// Entry is a position in SocketNames, and SocketTransforms was filled in step with that
		// list. A position outside it gives identity.
		if (!Comp->SocketTransforms.IsValidIndex(Entry))
		{
			return FTransform::Identity;
		}
		if (!Comp->bInstanced)
		{
			return Comp->SocketTransforms[Entry];
		}
		// The stored socket is relative to the component and the instance is in world space, so
		// the socket comes first in the product. With no rotation or scale, a socket at (0, 0,
		// 100) on an instance at (500, 0, 0) lands at (500, 0, 100).
		return Comp->SocketTransforms[Entry] * (Comp->InstanceTransforms.IsValidIndex(Index) ? Comp->InstanceTransforms[Index] : FTransform::Identity);
	}

	void FCopyScene::Overlap(FComp Context, const FVector& Center, float Radius, const TSet<const AActor*>& IgnoreActors,
		const TArray<UPrimitiveComponent*>& IgnoreComps, TArray<TPair<FComp, int32>>& Out) const
	{
		(void)Context;
		const FCollisionShape Sphere = FCollisionShape::MakeSphere(Radius);
		const int32 Types = FCollisionObjectQueryParams(FCollisionObjectQueryParams::AllObjects).GetQueryBitfield();
		for (const FSnapSceneCopy::FComponentCopy& Comp : Copy.Components)
		{
			// Stands in for the engine's query filter: the component must have been queryable at
			// capture, have an object type within the all-objects mask, and not be ignored. Ids
			// are compared as addresses.
			if (!Comp.bQueried || !(Types & ECC_TO_BITFIELD(Comp.ObjectType)) || IgnoreComps.Contains(Comp.Id))
			{
				continue;
			}
			// The this-> is needed because the new local variable is already in scope in its own
			// initializer and hides the method.
			const FActor Owner = this->Owner(&Comp);
			if (Owner && (Owner->bBeingDestroyed || IgnoreActors.Contains(Owner->Id)))
			{
				continue;
			}
			if (Comp.bInstanced)
			{
				// One component can be reported several times, once per touched instance. The
				// position in InstanceGeometry is the instance number that SocketTransform later
				// uses to pick the transform.
				for (int32 Instance = 0; Instance < Comp.InstanceGeometry.Num(); ++Instance)
				{
					if (Comp.InstanceGeometry[Instance].OverlapsShape(Sphere, Center, FQuat::Identity))
					{
						Out.Emplace(&Comp, Instance);
					}
				}
			}
			else if (Comp.Geometry.OverlapsShape(Sphere, Center, FQuat::Identity))
			{
				Out.Emplace(&Comp, INDEX_NONE);
			}
		}
	}

	bool FCopyScene::IsTaken(const FSnapSettings& Settings, const FSnapSocket& Candidate, const TSet<const AActor*>& IgnoreActors) const
	{
		(void)Settings;
		(void)IgnoreActors;
		// The settings' function is not called here; its answers were gathered by AskTaken during
		// capture. They hold for the selection and settings the copy was taken with, and a
		// candidate that was never asked about counts as free.
		return Copy.TakenSockets.Contains(Candidate);
	}

	// ---- Taking a copy

	struct FCopyBuilder
	{
		// Borrowed from Capture, which creates the copy and fills it through this builder. Build
		// must be finished before a scene view hands out pointers, because they point into arrays
		// that Build still grows.
		FSnapSceneCopy& Copy;

		void Build(UWorld* World)
		{
			if (!World)
			{
				return;
			}
			const TArray<AActor*>& Actors = World->GetActors();
			for (AActor* Actor : Actors)
			{
				// Invalid actors get no entry, so links to them are dropped below, much as the
				// live view filters them out. The index test keeps an actor from being entered
				// twice.
				if (!IsValid(Actor) || Copy.ActorIndex.Contains(FWeakObjectPtr(Actor)))
				{
					continue;
				}
				FSnapSceneCopy::FActorCopy& Entry = Copy.Actors.AddDefaulted_GetRef();
				Entry.Id = Actor;
				Entry.Weak = Actor;
				Entry.bBeingDestroyed = Actor->IsActorBeingDestroyed();
				Copy.ActorIndex.Add(Entry.Weak, Copy.Actors.Num() - 1);
			}
			// A second pass, because a parent or child may stand later in the world's list than
			// the actor that refers to it. With all actors indexed, each link can be stored as a
			// number.
			for (int32 A = 0; A < Copy.Actors.Num(); ++A)
			{
				AActor* Actor = const_cast<AActor*>(Copy.Actors[A].Id);
				// An actor without a parent looks up a null key, finds nothing, and keeps the
				// default value of Parent.
				if (const int32* Parent = Copy.ActorIndex.Find(FWeakObjectPtr(Actor->GetAttachParentActor())))
				{
					Copy.Actors[A].Parent = *Parent;
				}
				TArray<AActor*> Children;
				// Direct children only, as in the live view, so the search's own recursion walks
				// both in the same way.
				Actor->GetAttachedActors(Children, true, false);
				for (AActor* Child : Children)
				{
					if (const int32* Found = Copy.ActorIndex.Find(FWeakObjectPtr(Child)))
					{
						Copy.Actors[A].Children.Add(*Found);
					}
				}
				TArray<UPrimitiveComponent*> Comps;
				Actor->GetComponents(Comps);
				for (UPrimitiveComponent* Comp : Comps)
				{
					if (IsValid(Comp))
					{
						// AddComponent grows the component array but not the actor array, so
						// indexing Copy.Actors here stays valid.
						Copy.Actors[A].Components.Add(AddComponent(Comp, A));
					}
				}
			}
			// Runs last, since components attached below this one may belong to another actor and
			// must have their index by now. Children that are not captured primitive components
			// are left out.
			for (FSnapSceneCopy::FComponentCopy& Comp : Copy.Components)
			{
				TArray<USceneComponent*> Below;
				Comp.Id->GetChildrenComponents(true, Below);
				for (USceneComponent* Child : Below)
				{
					if (const int32* Found = Copy.ComponentIndex.Find(FWeakObjectPtr(Child)))
					{
						Comp.Descendants.Add(*Found);
					}
				}
			}
		}

		int32 AddComponent(UPrimitiveComponent* Comp, int32 Owner)
		{
			// This reference stays good only while nothing else is added to Copy.Components, so
			// nothing called before the return may add another component.
			FSnapSceneCopy::FComponentCopy& Entry = Copy.Components.AddDefaulted_GetRef();
			const int32 Index = Copy.Components.Num() - 1;
			Entry.Id = Comp;
			Entry.Weak = Comp;
			Entry.Owner = Owner;
			Entry.ClassPath = ClassPathOf(Comp);
			Entry.ObjectName = Comp->GetName();
			Entry.bNoSnapTag = Comp->ComponentHasTag(UMSSRBPLibrary::NAME_NoSnap);
			Entry.ObjectType = Comp->GetCollisionObjectType();
			UMSSRBPLibrary::GetAllSockets(Entry.Sockets, Comp);
			if (const USplineComponent* Spline = Cast<USplineComponent>(Comp))
			{
				Entry.bSpline = true;
				Entry.SplineStart = SplineEndTransform(Spline, true);
				Entry.SplineEnd = SplineEndTransform(Spline, false);
			}
			// Taken through the live view so that an Entry number means the same socket in both
			// views.
			FLiveScene().SocketNames(Comp, Entry.SocketNames);
			if (const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Comp))
			{
				Entry.bInstanced = true;
				for (const FName& Name : Entry.SocketNames)
				{
					// Kept relative to the component, because one socket serves all instances.
					// FCopyScene::SocketTransform adds the instance's placement on demand, so 3
					// sockets on 200 instances need 203 transforms and not 600.
					Entry.SocketTransforms.Add(Instanced->GetSocketTransform(Name, RTS_Component));
				}
				for (int32 I = 0; I < Instanced->GetInstanceCount(); ++I)
				{
					// An entry is added even if the engine fills in nothing, so that the position
					// in the array stays equal to the instance number.
					FTransform Instance = FTransform::Identity;
					Instanced->GetInstanceTransform(I, Instance, true);
					Entry.InstanceTransforms.Add(Instance);
				}
			}
			else
			{
				for (const FName& Name : Entry.SocketNames)
				{
					// Without instances the final world transform can be stored at once, and
					// SocketTransform returns it unchanged.
					Entry.SocketTransforms.Add(Comp->GetSocketTransform(Name, RTS_World));
				}
			}
			// The overlap queries' candidates: registered, with query collision and a geometry. A
			// triangle mesh belongs to its component and may go with it: the copy keeps its bounds
			// (an instance's, the mesh's bounds placed by the instance).
			const bool bQueryable = Comp->IsRegistered() && Comp->IsQueryCollisionEnabled();
			if (const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Comp); Instanced && bQueryable)
			{
				for (int32 I = 0; I < Instanced->GetInstanceCount(); ++I)
				{
					// The slot is made before the engine is asked, so an instance without geometry
					// still holds its place and later instances keep their numbers.
					FPrimitiveCollisionGeometry& Geometry = Entry.InstanceGeometry.AddDefaulted_GetRef();
					if (Instanced->GetInstanceCollisionGeometry(I, false, Geometry) && Geometry.Kind == FPrimitiveCollisionGeometry::EKind::TriangleMesh)
					{
						Geometry = FPrimitiveCollisionGeometry::MakeBox(Geometry.Mesh->GetBounds(), Geometry.MeshToWorld);
					}
				}
				// An instanced mesh with no instances, like a component that cannot be queried, is
				// left out of both Overlap and AskTaken.
				Entry.bQueried = Entry.InstanceGeometry.Num() > 0;
			}
			else if (bQueryable && Comp->GetCollisionGeometry(false, Entry.Geometry))
			{
				if (Entry.Geometry.Kind == FPrimitiveCollisionGeometry::EKind::TriangleMesh)
				{
					// The component's bounds are already in world space, so the box is placed with
					// identity. Placing it by the component's transform would move it twice.
					Entry.Geometry = FPrimitiveCollisionGeometry::MakeBox(Comp->Bounds.GetBox(), FTransform::Identity);
				}
				Entry.bQueried = true;
			}
			Copy.ComponentIndex.Add(FWeakObjectPtr(Comp), Index);
			return Index;
		}

		// The settings' verdict on every target socket within reach of a source socket, asked here
		// on the game thread with the actors the search will pass.
		void AskTaken(const FSnapSettings& Settings, const TArray<FSnapSocket>& SourceSockets, const TSet<const AActor*>& Moving)
		{
			// Without a function, or without sources to measure from, no question can arise, and
			// TakenSockets stays empty.
			if (!Settings.IsSocketTakenFunc || SourceSockets.Num() == 0)
			{
				return;
			}
			// This view reads the same copy the builder is writing to. Only TakenSockets changes
			// from here on, so pointers to components stay valid during the loop.
			const FCopyScene Scene{Copy};
			for (const FSnapSceneCopy::FComponentCopy& Comp : Copy.Components)
			{
				// The class and tag tests are those SearchSocket applies to a target, and only
				// queryable components can come out of Overlap. What is skipped here is therefore
				// never looked up among the targets.
				if (!Comp.bQueried || !Scene.IsListed(&Comp, Settings.TargetComponentClasses) || (Settings.bUseNoSnapTag && Comp.bNoSnapTag))
				{
					continue;
				}
				// An instanced mesh's candidates are each instance's sockets; others have index 0.
				const int32 Items = Comp.bInstanced ? Comp.InstanceGeometry.Num() : 1;
				for (int32 Entry = 0; Entry < Comp.SocketNames.Num(); ++Entry)
				{
					FString Name;
					FString Rest;
					UMSSRBPLibrary::SplitName(Comp.SocketNames[Entry].ToString(), Name, Rest);
					for (int32 Item = 0; Item < Items; ++Item)
					{
						// Name matching, facing and openness are not tested, so the function may
						// be asked about more sockets than a search needs. It must not be fewer,
						// as an unasked socket would pass for free.
						AskOne(Settings, Scene, Comp, Entry, Name, Rest, Item, SourceSockets, Moving);
					}
				}
			}
		}

		void AskOne(const FSnapSettings& Settings, const FCopyScene& Scene, const FSnapSceneCopy::FComponentCopy& Comp, int32 Entry, const FString& Name,
			const FString& Rest, int32 Index, const TArray<FSnapSocket>& SourceSockets, const TSet<const AActor*>& Moving)
		{
			const FTransform At = Scene.SocketTransform(&Comp, Entry, Comp.SocketNames[Entry], Index);
			// Rounded to float and including the limit itself, as in Accepts. With SearchDist 100,
			// a socket exactly 100 away is still asked about, because the search could accept it.
			const bool bInReach = SourceSockets.ContainsByPredicate([&](const FSnapSocket& Source) {
				return float((Source.T.GetLocation() - At.GetLocation()).Size()) <= Settings.SearchDist;
			});
			if (!bInReach)
			{
				return;
			}
			// Built from the same parts as the candidate in SearchSocket, transform included, so
			// that the lookup in IsTaken finds it again.
			const FSnapSocket Candidate(Comp.Weak, Name, Rest, At, Comp.SocketNames[Entry], Index);
			if (Settings.IsSocketTakenFunc(Candidate, Moving))
			{
				Copy.TakenSockets.Add(Candidate);
			}
		}
	};

	UWorld* WorldOf(const UObject* Object)
	{
		return Object ? Object->GetWorld() : nullptr;
	}
}

TSharedRef<const FSnapSceneCopy, ESPMode::ThreadSafe> FSnapSceneCopy::Capture(const TArray<TWeakObjectPtr<AActor>>& Actors, const FSnapSettings& Settings)
{
	// Writable while it is being filled, and handed out as const, so holders of the result can
	// only read it.
	const TSharedRef<FSnapSceneCopy, ESPMode::ThreadSafe> Copy = MakeShared<FSnapSceneCopy, ESPMode::ThreadSafe>();
	UWorld* World = nullptr;
	for (const TWeakObjectPtr<AActor>& Weak : Actors)
	{
		// The first selected actor that still exists and has a world decides. If none has, Build
		// returns at once and the copy stays empty, so searches on it find nothing.
		World = World ? World : MSSR::WorldOf(Weak.Get());
	}
	MSSR::FCopyBuilder Builder{*Copy};
	Builder.Build(World);
	const MSSR::FCopyScene Scene{*Copy};
	// The search's own selection code runs on the new copy, so the source sockets and moving
	// actors match those that SearchActors will work out later from the same selection.
	const MSSR::TSnapSearch<MSSR::FCopyScene> Search{Scene, Settings};
	TSet<const AActor*> Moving;
	TSet<const AActor*> Attached;
	TArray<MSSR::FCopyScene::FActor> Sources;
	Search.ActorSelection(Actors, Moving, Sources, Attached);
	TArray<FSnapSocket> SourceSockets;
	for (MSSR::FCopyScene::FActor Actor : Sources)
	{
		// SearchActors skips these as sources too. They do stay in Moving.
		if (!Actor->bBeingDestroyed)
		{
			Search.ActorSources(Actor, SourceSockets);
		}
	}
	// Moving is what SearchActors passes on as the actors to ignore, so the function gets the same
	// set it would get in a live search.
	Builder.AskTaken(Settings, SourceSockets, Moving);
	return Copy;
}

TSharedRef<const FSnapSceneCopy, ESPMode::ThreadSafe> FSnapSceneCopy::Capture(const TArray<TWeakObjectPtr<USceneComponent>>& Components, const FSnapSettings& Settings)
{
	const TSharedRef<FSnapSceneCopy, ESPMode::ThreadSafe> Copy = MakeShared<FSnapSceneCopy, ESPMode::ThreadSafe>();
	UWorld* World = nullptr;
	for (const TWeakObjectPtr<USceneComponent>& Weak : Components)
	{
		World = World ? World : MSSR::WorldOf(Weak.Get());
	}
	MSSR::FCopyBuilder Builder{*Copy};
	Builder.Build(World);
	const MSSR::FCopyScene Scene{*Copy};
	const MSSR::TSnapSearch<MSSR::FCopyScene> Search{Scene, Settings};
	TArray<UPrimitiveComponent*> Ignored;
	TArray<MSSR::FCopyScene::FComp> Sources;
	// Ignored is filled but has no further use here; the sources are what AskTaken needs.
	Search.ComponentSelection(Components, Ignored, Sources);
	TArray<FSnapSocket> SourceSockets;
	for (MSSR::FCopyScene::FComp Comp : Sources)
	{
		if (Search.OffersSockets(Comp, Settings.SourceComponentClasses))
		{
			SourceSockets.Append(Comp->Sockets);
		}
	}
	// An empty set, because SearchComponents passes no moving actors either.
	Builder.AskTaken(Settings, SourceSockets, TSet<const AActor*>());
	return Copy;
}

// ---- Library entry points

bool UMSSRBPLibrary::SearchSel(const TArray<TWeakObjectPtr<AActor>>& Actors, FSnapSettings Settings, FSnapSocket& Source, FSnapSocket& Target,
	TSet<const AActor*>& Attached)
{
	const MSSR::FLiveScene Scene;
	// Settings is this function's own by-value copy, and the search only refers to it and to
	// Scene. Both outlive the temporary, which ends with this statement.
	return MSSR::TSnapSearch<MSSR::FLiveScene>{Scene, Settings}.SearchActors(Actors, Source, Target, Attached);
}

bool UMSSRBPLibrary::SearchSelComp(const TArray<TWeakObjectPtr<USceneComponent>>& Components, FSnapSettings Settings, FSnapSocket& Source, FSnapSocket& Target)
{
	const MSSR::FLiveScene Scene;
	return MSSR::TSnapSearch<MSSR::FLiveScene>{Scene, Settings}.SearchComponents(Components, Source, Target);
}

bool UMSSRBPLibrary::SearchSel(const FSnapSceneCopy& Copy, const TArray<TWeakObjectPtr<AActor>>& Actors, FSnapSettings Settings, FSnapSocket& Source,
	FSnapSocket& Target, TSet<const AActor*>& Attached)
{
	const MSSR::FCopyScene Scene{Copy};
	// The caller must keep the copy alive for the whole call, as the view only refers to it. The
	// selection and settings should be those used for Capture, since the taken sockets were worked
	// out from them.
	return MSSR::TSnapSearch<MSSR::FCopyScene>{Scene, Settings}.SearchActors(Actors, Source, Target, Attached);
}

bool UMSSRBPLibrary::SearchSelComp(const FSnapSceneCopy& Copy, const TArray<TWeakObjectPtr<USceneComponent>>& Components, FSnapSettings Settings,
	FSnapSocket& Source, FSnapSocket& Target)
{
	const MSSR::FCopyScene Scene{Copy};
	return MSSR::TSnapSearch<MSSR::FCopyScene>{Scene, Settings}.SearchComponents(Components, Source, Target);
}

bool UMSSRBPLibrary::SearchSocket(FSnapSettings Settings, const FSnapSocket& Socket, float& BestDist, const TSet<const AActor*>& IgnoreActors,
	const TArray<UPrimitiveComponent*>& IgnoreComponents, FSnapSocket& Source, FSnapSocket& Target, TSet<FSnapSocket>& OpenCache)
{
	const MSSR::FLiveScene Scene;
	// BestDist and OpenCache belong to the caller, so the best distance and the open verdicts can
	// carry over several calls. BestDist is read as the limit to beat, so it needs a starting
	// value.
	return MSSR::TSnapSearch<MSSR::FLiveScene>{Scene, Settings}.SearchSocket(Socket, BestDist, IgnoreActors, IgnoreComponents, Source, Target, OpenCache);
}

bool UMSSRBPLibrary::CheckSocketOpen(FSnapSettings Settings, TSet<FSnapSocket>& OpenCache, const FSnapSocket& Socket, const TSet<const AActor*>& MovingActors,
	bool bSourceSide)
{
	const MSSR::FLiveScene Scene;
	return MSSR::TSnapSearch<MSSR::FLiveScene>{Scene, Settings}.CheckOpen(OpenCache, Socket, MovingActors, bSourceSide);
}

void UMSSRBPLibrary::GetAllAttachedActors(AActor* Actor, TSet<const AActor*>& Actors)
{
	const MSSR::FLiveScene Scene;
	const FSnapSettings Settings;
	// Adds to the set without emptying it and does not add Actor itself. An invalid actor is
	// passed on as null, which adds nothing.
	MSSR::TSnapSearch<MSSR::FLiveScene>{Scene, Settings}.AttachedActors(IsValid(Actor) ? Actor : nullptr, Actors);
}

bool UMSSRBPLibrary::SphereOverlapComponents(UObject* WorldContext, FVector Center, float Radius, const TSet<const AActor*>& IgnoreActors,
	const TArray<UPrimitiveComponent*>& IgnoreComponents, TArray<FOverlapResult>& Overlaps)
{
	static const FName TraceTag(TEXT("SphereOverlapComponents"));
	// Emptied before the world is looked up, so a failed call cannot leave earlier results behind.
	Overlaps.Reset();
	// Falls back to the object's own world when there is no engine object. With neither, the
	// function returns false and an empty array.
	UWorld* World = GEngine ? GEngine->GetWorldFromContextObject(WorldContext, EGetWorldErrorMode::LogAndReturnNull) : MSSR::WorldOf(WorldContext);
	if (!World)
	{
		return false;
	}
	// The false asks for simple collision rather than a test against complex geometry.
	FCollisionQueryParams Params(TraceTag, false);
	for (const AActor* Actor : IgnoreActors)
	{
		Params.AddIgnoredActor(Actor);
	}
	Params.AddIgnoredComponents(IgnoreComponents);
	World->OverlapMultiByObjectType(Overlaps, Center, FQuat::Identity, FCollisionObjectQueryParams(FCollisionObjectQueryParams::AllObjects),
		FCollisionShape::MakeSphere(Radius), Params);
	// Goes by what was collected, so true means that Overlaps has at least one entry.
	return Overlaps.Num() > 0;
}
