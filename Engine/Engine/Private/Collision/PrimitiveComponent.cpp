/*
 * Carries a component's collision settings, overlap lists, swept moves, direct queries and the
 * upkeep of its render proxy. A change of settings or of transform ends in UpdateOverlaps, which
 * asks the world's collision index for neighbours, tests their geometry and turns the difference
 * from the stored list into end and begin events. An overlap is held as a pair, one entry in each
 * component's list, so code that adds or removes one must change both sides before it tells
 * anyone. Render setters only mark the proxy stale, and GetSceneProxy rebuilds it when next asked.
 * The index must be left before the component goes away, which is why each way of tearing down
 * ends with LeaveCollisionIndex.
 */
#include "Components/PrimitiveComponent.h"

#include "Collision/PrimitiveCollisionIndex.h"
#include "Collision/TriangleMeshBVH.h"
#include "Engine/CollisionProfile.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "PrimitiveQueries.h"
#include "PrimitiveSceneProxy.h"

DEFINE_LOG_CATEGORY_STATIC(LogPrimitiveComponent, Log, All);

namespace
{
	// Distance a blocked sweep stops short of the contact, so that the next move does not start inside.
	constexpr double SweepPullBack = 0.1;
}

UPrimitiveComponent::UPrimitiveComponent()
	: bMultiBodyOverlap(0), bTraceComplexOnMove(0), bReturnMaterialOnMove(0), bRenderCustomDepth(0), CastShadow(1), bCastDynamicShadow(1), bCastShadowAsTwoSided(0), bCastStaticShadow(1), bCastVolumetricTranslucentShadow(0),
	  bAffectDynamicIndirectLighting(1), bVisibleInReflectionCaptures(1), bVisibleInRealTimeSkyCaptures(1), bVisibleInRayTracing(1), bRenderInMainPass(1),
	  bRenderInDepthPass(1), bReceivesDecals(1), bAffectDistanceFieldLighting(1), bReceiveMobileCSMShadows(1), bOwnerNoSee(0), bOnlyOwnerSee(0), bSelectable(1), bHoldout(0), bGenerateOverlapEvents(1)
{
	// No profile has been applied yet, so the settings count as the component's own.
	CollisionProfileName = UCollisionProfile::CustomCollisionProfileName;
}

UPrimitiveComponent::UPrimitiveComponent(const FObjectInitializer& ObjectInitializer) : UPrimitiveComponent()
{
	(void)ObjectInitializer;
}

UPrimitiveComponent::~UPrimitiveComponent()
{
	// The index refers to components by plain pointer, so an entry that outlived this object would
	// dangle.
	LeaveCollisionIndex();
	DestroySceneProxy();
}

// ---- Render state

FPrimitiveSceneProxy* UPrimitiveComponent::GetSceneProxy()
{
	// A component without a proxy tries again each time: its data may have arrived since.
	if (bSceneProxyStale || SceneProxy == nullptr || IsSceneProxyOutOfDate(*SceneProxy))
	{
		DestroySceneProxy();
		SceneProxy = CreateSceneProxy();
		// Cleared only after DestroySceneProxy, which sets it. In the other order the flag would
		// stay set and each call would build a new proxy.
		bSceneProxyStale = false;
	}
	return SceneProxy;
}

void UPrimitiveComponent::MarkRenderStateDirty()
{
	USceneComponent::MarkRenderStateDirty();
	// The old proxy stays until GetSceneProxy is next called, so several setters in a row cost one
	// rebuild.
	bSceneProxyStale = true;
}

void UPrimitiveComponent::SetLastRenderTime(float InLastRenderTime, bool bOnScreen)
{
	LastRenderTime = InLastRenderTime;
	// A render that did not reach the screen moves only the general time, so the two times may
	// differ.
	if (bOnScreen)
	{
		LastRenderTimeOnScreen = InLastRenderTime;
	}
}

bool UPrimitiveComponent::WasRecentlyRendered(float Tolerance) const
{
	const UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return false;
	}
	// The window is never shorter than the last frame. With a Tolerance of 0 and a frame of 0.0333
	// s it is 0.0334 s, so a component drawn one frame ago still counts; the extra 0.0001 absorbs
	// rounding in the stored float time.
	const double Window = FMath::Max(double(Tolerance), World->GetDeltaSeconds() + 0.0001);
	return World->GetTimeSeconds() - double(LastRenderTime) <= Window;
}

void UPrimitiveComponent::DestroySceneProxy()
{
	delete SceneProxy;
	SceneProxy = nullptr;
	bSceneProxyStale = true;
}

// ---- Collision settings

void UPrimitiveComponent::SetCollisionEnabled(ECollisionEnabled::Type NewType)
{
	// Setting the value already held does nothing: the profile name is kept, and neither the
	// physics state nor the overlaps are redone. The setters below follow the same rule.
	if (CollisionEnabled != NewType)
	{
		CollisionEnabled = NewType;
		MarkCollisionCustom();
		OnCollisionSettingsChanged();
	}
}

void UPrimitiveComponent::SetCollisionObjectType(ECollisionChannel Channel)
{
	if (ObjectType != Channel)
	{
		ObjectType = Channel;
		MarkCollisionCustom();
		OnCollisionSettingsChanged();
	}
}

void UPrimitiveComponent::SetCollisionResponseToChannel(ECollisionChannel Channel, ECollisionResponse NewResponse)
{
	// The container's answer decides whether there is anything to pass on, so the response is
	// stored before the test is made.
	if (ResponseToChannels.SetResponse(Channel, NewResponse))
	{
		MarkCollisionCustom();
		OnCollisionSettingsChanged();
	}
}

void UPrimitiveComponent::SetCollisionResponseToAllChannels(ECollisionResponse NewResponse)
{
	if (ResponseToChannels.SetAllChannels(NewResponse))
	{
		MarkCollisionCustom();
		OnCollisionSettingsChanged();
	}
}

void UPrimitiveComponent::SetCollisionResponseToChannels(const FCollisionResponseContainer& NewResponses)
{
	if (ResponseToChannels != NewResponses)
	{
		ResponseToChannels = NewResponses;
		MarkCollisionCustom();
		OnCollisionSettingsChanged();
	}
}

void UPrimitiveComponent::SetCollisionProfileName(FName InCollisionProfileName, bool bUpdateOverlaps)
{
	FCollisionResponseTemplate Template;
	if (!UCollisionProfile::Get()->GetProfileTemplate(InCollisionProfileName, Template))
	{
		// The look-up filled only the local template, so an unknown name leaves the component's
		// present settings and profile name as they were.
		UE_LOG(LogPrimitiveComponent, Warning, TEXT("%s: unknown collision profile %s"), *GetName(), *InCollisionProfileName.ToString());
		return;
	}
	CollisionEnabled = Template.CollisionEnabled;
	ObjectType = Template.ObjectType;
	ResponseToChannels = Template.ResponseToChannels;
	// The name is set directly and MarkCollisionCustom is not called, since these settings come
	// from a profile and not from a single setter.
	CollisionProfileName = InCollisionProfileName;
	// Unlike the single setters this runs even when the profile was already applied. A caller
	// about to change more can pass false to put off the overlap events, but the index and the
	// physics state are still brought up to date.
	OnCollisionSettingsChanged(bUpdateOverlaps);
}

void UPrimitiveComponent::SetGenerateOverlapEvents(bool bInGenerateOverlapEvents)
{
	if (bool(bGenerateOverlapEvents) != bInGenerateOverlapEvents)
	{
		bGenerateOverlapEvents = bInGenerateOverlapEvents ? 1 : 0;
		OnCollisionSettingsChanged();
	}
}

// Takes a change of settings to the places that depend on it: first the index, then the physics
// state, then the overlap lists on both sides.
void UPrimitiveComponent::OnCollisionSettingsChanged(bool bUpdateOverlaps)
{
	// Done even when overlaps are not to be updated, because traces and sweeps read the index too.
	// This also removes the entry when query collision has just been turned off.
	UpdateCollisionIndexEntry();
	if (IsRegistered())
	{
		RecreatePhysicsState();
	}
	if (bUpdateOverlaps && IsRegistered())
	{
		UpdateOverlaps();
		// Others keep their lists in step with the new settings of this one.
		TArray<FOverlapInfo> Current = OverlappingComponents;
		// A copy is walked because an update of the other component may call RemoveOverlap on the
		// pair, which takes the entry out of this component's list as well.
		for (const FOverlapInfo& Info : Current)
		{
			if (UPrimitiveComponent* Other = Info.OverlapInfo.Component.Get())
			{
				Other->UpdateOverlaps();
			}
		}
	}
}

void UPrimitiveComponent::IgnoreActorWhenMoving(AActor* Actor, bool bShouldIgnore)
{
	if (Actor == nullptr)
	{
		return;
	}
	if (bShouldIgnore)
	{
		// Adding an actor twice keeps one entry. The list holds weak pointers, so ignoring an
		// actor does not keep it alive; MoveComponentImpl reads the list at each sweep.
		MoveIgnoreActors.AddUnique(Actor);
	}
	else
	{
		MoveIgnoreActors.Remove(Actor);
	}
}

void UPrimitiveComponent::IgnoreComponentWhenMoving(UPrimitiveComponent* Component, bool bShouldIgnore)
{
	if (Component == nullptr)
	{
		return;
	}
	if (bShouldIgnore)
	{
		MoveIgnoreComponents.AddUnique(Component);
	}
	else
	{
		MoveIgnoreComponents.Remove(Component);
	}
}

TArray<AActor*> UPrimitiveComponent::CopyArrayOfMoveIgnoreActors()
{
	TArray<AActor*> Result;
	for (const TWeakObjectPtr<AActor>& A : MoveIgnoreActors)
	{
		// Entries whose actor is gone are left out of the copy but stay in the list itself.
		if (AActor* Actor = A.Get())
		{
			Result.Add(Actor);
		}
	}
	return Result;
}

// ---- Overlaps

bool UPrimitiveComponent::CanOverlapPair(const UPrimitiveComponent* A, const UPrimitiveComponent* B)
{
	// The order of A and B does not matter to the result, so both components reach the same
	// verdict whichever of them runs its update.
	if (A == nullptr || B == nullptr || A == B || !IsValid(A) || !IsValid(B) || !A->IsRegistered() || !B->IsRegistered())
	{
		return false;
	}
	if (!A->bGenerateOverlapEvents || !B->bGenerateOverlapEvents || !A->IsQueryCollisionEnabled() || !B->IsQueryCollisionEnabled())
	{
		return false;
	}
	// Components of one actor do not overlap each other.
	if (A->GetOwner() == B->GetOwner())
	{
		// Two components without an owner also end here, since their null owners compare equal.
		return false;
	}
	// Both must at least overlap the other's object type (blocking counts).
	return A->GetCollisionResponseToChannel(B->GetCollisionObjectType()) != ECR_Ignore && B->GetCollisionResponseToChannel(A->GetCollisionObjectType()) != ECR_Ignore;
}

void UPrimitiveComponent::CompactOverlaps()
{
	// Walked from the end so that a removal does not shift entries still to be visited. These go
	// without an end event, as there is no live component left to name in it.
	for (int32 i = OverlappingComponents.Num() - 1; i >= 0; --i)
	{
		if (!OverlappingComponents[i].OverlapInfo.Component.IsValid())
		{
			OverlappingComponents.RemoveAt(i);
		}
	}
}

namespace
{
	// Reads only the lists of Actor's own components. That is enough because each overlap is
	// entered on both sides.
	bool ActorHasOverlapWith(const AActor* Actor, const AActor* Other)
	{
		if (Actor == nullptr || Other == nullptr)
		{
			return false;
		}
		for (UActorComponent* C : Actor->GetComponents())
		{
			const UPrimitiveComponent* P = Cast<UPrimitiveComponent>(C);
			if (P && P->IsOverlappingActor(Other))
			{
				return true;
			}
		}
		return false;
	}

	// Records a new overlap of Self with Other (Mine and Theirs: their lists of overlaps) and tells
	// both, and their actors when these were not overlapping already.
	void AddNewOverlap(UPrimitiveComponent* Self, TArray<FOverlapInfo>& MineList, UPrimitiveComponent* Other, TArray<FOverlapInfo>& TheirList, bool bDoNotifies,
		bool bFromSweep, const FHitResult& SweepResult, bool bActorsWereOverlapping)
	{
		// The owners are read before the first broadcast, since a handler may destroy a component
		// or detach it from its actor.
		AActor* MyActor = Self->GetOwner();
		AActor* OtherActor = Other->GetOwner();
		FOverlapInfo Mine(Other);
		Mine.bFromSweep = bFromSweep;
		MineList.Add(Mine);
		FOverlapInfo Theirs(Self);
		Theirs.bFromSweep = bFromSweep;
		// Both lists hold the pair before a handler runs, so a handler that asks either component
		// gets the same answer.
		TheirList.Add(Theirs);
		if (!bDoNotifies)
		{
			return;
		}
		// Keep both alive through the callbacks: handlers may destroy either.
		TWeakObjectPtr<UPrimitiveComponent> WeakThis(Self), WeakOther(Other);
		Self->OnComponentBeginOverlap.Broadcast(Self, OtherActor, Other, INDEX_NONE, bFromSweep, SweepResult);
		if (WeakThis.IsValid() && WeakOther.IsValid())
		{
			// The other component gets the same contact seen from its own side.
			const FHitResult Reversed = FHitResult::GetReversedHit(SweepResult);
			Other->OnComponentBeginOverlap.Broadcast(Other, MyActor, Self, INDEX_NONE, bFromSweep, Reversed);
		}
		// The caller works out bActorsWereOverlapping before the pair is added. Asked at this
		// point, the lists would already hold the new pair and the actors would never be told.
		if (!bActorsWereOverlapping && IsValid(MyActor) && IsValid(OtherActor))
		{
			MyActor->NotifyActorBeginOverlap(OtherActor);
			MyActor->OnActorBeginOverlap.Broadcast(MyActor, OtherActor);
			// Tested again because the handlers just called may have destroyed either actor.
			if (IsValid(OtherActor) && IsValid(MyActor))
			{
				OtherActor->NotifyActorBeginOverlap(MyActor);
				OtherActor->OnActorBeginOverlap.Broadcast(OtherActor, MyActor);
			}
		}
	}
}

void UPrimitiveComponent::AddOverlap(UPrimitiveComponent* Other, bool bDoNotifies, bool bFromSweep, const FHitResult& SweepResult)
{
	// Keeps one entry for a pair. RemoveOverlap relies on this, as it takes out a single entry
	// from each list.
	if (IsOverlappingComponent(Other))
	{
		return;
	}
	// ActorHasOverlapWith is an argument, so it is evaluated before AddNewOverlap changes the
	// lists and describes the state without the new pair.
	AddNewOverlap(this, OverlappingComponents, Other, Other->OverlappingComponents, bDoNotifies, bFromSweep, SweepResult, ActorHasOverlapWith(GetOwner(), Other->GetOwner()));
}

void UPrimitiveComponent::RemoveOverlap(UPrimitiveComponent* Other, bool bDoNotifies)
{
	// Entries are compared by their handles: resolving each would cost a look-up of the object table.
	const TWeakObjectPtr<UPrimitiveComponent> OtherHandle(Other);
	// A null Other stands for the first entry whose component no longer resolves.
	// ClearComponentOverlaps uses this to drop entries of components that are gone.
	const int32 Index = Other != nullptr ? OverlappingComponents.IndexOfByPredicate([&OtherHandle](const FOverlapInfo& I) { return I.OverlapInfo.Component == OtherHandle; })
										 : OverlappingComponents.IndexOfByPredicate([](const FOverlapInfo& I) { return I.OverlapInfo.Component.Get() == nullptr; });
	if (Index == INDEX_NONE)
	{
		return;
	}
	// Both sides lose the pair before any event goes out, so handlers, and the actor test further
	// down, see the state after the parting.
	OverlappingComponents.RemoveAt(Index);
	if (Other)
	{
		const TWeakObjectPtr<UPrimitiveComponent> ThisHandle(this);
		const int32 TheirIndex = Other->OverlappingComponents.IndexOfByPredicate([&ThisHandle](const FOverlapInfo& I) { return I.OverlapInfo.Component == ThisHandle; });
		if (TheirIndex != INDEX_NONE)
		{
			Other->OverlappingComponents.RemoveAt(TheirIndex);
		}
	}
	if (!bDoNotifies || Other == nullptr)
	{
		return;
	}
	AActor* MyActor = GetOwner();
	AActor* OtherActor = Other->GetOwner();
	TWeakObjectPtr<UPrimitiveComponent> WeakThis(this), WeakOther(Other);
	OnComponentEndOverlap.Broadcast(this, OtherActor, Other, INDEX_NONE);
	if (WeakThis.IsValid() && WeakOther.IsValid())
	{
		Other->OnComponentEndOverlap.Broadcast(Other, MyActor, this, INDEX_NONE);
	}
	// Asks whether another pair still joins the two actors. If two components of this actor touch
	// the other actor, the first to part ends only the component overlap, and the second ends the
	// actors' overlap as well.
	if (MyActor && OtherActor && !ActorHasOverlapWith(MyActor, OtherActor))
	{
		MyActor->NotifyActorEndOverlap(OtherActor);
		MyActor->OnActorEndOverlap.Broadcast(MyActor, OtherActor);
		OtherActor->NotifyActorEndOverlap(MyActor);
		OtherActor->OnActorEndOverlap.Broadcast(OtherActor, MyActor);
	}
}

// Finds what the component overlaps now and compares it with the stored list. With A and B stored
// and B and C found, A gets an end event, B stays without one and C gets a begin event.
void UPrimitiveComponent::UpdateOverlaps()
{
	// A handler that moves this component comes back here through OnUpdateTransform. The nested
	// call returns at once, and the running pass goes on with what it has already found.
	if (bInUpdateOverlaps)
	{
		return;
	}
	TGuardValue<bool> Guard(bInUpdateOverlaps, true);
	CompactOverlaps();
	// Brings the entry in step even if this component turns out to overlap nothing, since other
	// components' searches and the world's queries depend on it.
	UpdateCollisionIndexEntry();
	UWorld* World = GetWorld();
	FPrimitiveCollisionGeometry Mine;
	// When one of these conditions fails, Found stays empty and the comparison below ends each
	// stored overlap. That is how turning off collision or overlap events takes effect. The
	// geometry comes last, so it is fetched only when the cheaper conditions hold.
	const bool bActive = World && IsRegistered() && IsValid(this) && bGenerateOverlapEvents && IsQueryCollisionEnabled() && GetCollisionGeometry(false, Mine);
	TArray<UPrimitiveComponent*> Found;
	FBox Bounds;
	// A geometry that is not finite overlaps nothing.
	if (bActive && FPrimitiveCollisionIndex::GeometryBounds(Mine, Bounds))
	{
		TArray<UPrimitiveComponent*> Candidates;
		FPrimitiveCollisionIndex::Candidates(*World, Bounds, FPrimitiveCollisionIndex::ESearch::OverlapEvents, Candidates);
		for (UPrimitiveComponent* Other : Candidates)
		{
			AActor* Actor = Other->GetOwner();
			// A candidate is only near by its box, or is offered without a place at all, so the
			// settings of the pair are still to be checked. That is done before the more costly
			// geometry work.
			if (!IsValid(Actor) || Actor == GetOwner() || !CanOverlapPair(this, Other))
			{
				continue;
			}
			FPrimitiveCollisionGeometry Theirs;
			// Theirs is tested for being finite as well, because the index search may be replaced
			// by the plain walk over the world, and both must give the same overlaps.
			if (Other->GetCollisionGeometry(false, Theirs) && FPrimitiveCollisionIndex::IsFiniteGeometry(Theirs) && CollisionQueries::GeometriesOverlap(Mine, Theirs))
			{
				Found.Add(Other);
			}
		}
	}
	// Ends first, then begins, each against a snapshot of the list (handlers may change it). What
	// this component overlaps, and which actors its actor's components overlap, are looked up in
	// sets made once: a crowd on one spot would otherwise cost each new overlap a walk of them all.
	const TSet<UPrimitiveComponent*> FoundSet(Found);
	TSet<const UPrimitiveComponent*> Current;
	TArray<UPrimitiveComponent*> Ended;
	for (const FOverlapInfo& Info : OverlappingComponents)
	{
		UPrimitiveComponent* Other = Info.OverlapInfo.Component.Get();
		if (Other && !FoundSet.Contains(Other))
		{
			Ended.Add(Other);
		}
		else if (Other)
		{
			// Overlaps that go on are remembered here, so the second loop passes them by without
			// an event.
			Current.Add(Other);
		}
	}
	TWeakObjectPtr<UPrimitiveComponent> WeakThis(this);
	for (UPrimitiveComponent* Other : Ended)
	{
		RemoveOverlap(Other, true);
		// An end handler may have destroyed this component; no member may be touched after that,
		// so the rest of the pass is dropped.
		if (!WeakThis.IsValid())
		{
			return;
		}
	}
	AActor* MyActor = GetOwner();
	TSet<const AActor*> OverlappedActors;
	for (UPrimitiveComponent* Other : Found)
	{
		if (Current.Contains(Other))
		{
			continue;
		}
		// Filled at the first new overlap, so a pass without one does not pay for it. As the ends
		// are already done, an actor that was just left is not in the set, and meeting it again
		// through another component counts as a new overlap of the actors.
		if (OverlappedActors.IsEmpty() && MyActor != nullptr)
		{
			for (const UActorComponent* C : MyActor->GetComponents())
			{
				const UPrimitiveComponent* P = Cast<const UPrimitiveComponent>(C);
				if (P == nullptr)
				{
					continue;
				}
				for (const FOverlapInfo& Info : P->OverlappingComponents)
				{
					if (const UPrimitiveComponent* Overlapped = Info.OverlapInfo.Component.Get())
					{
						OverlappedActors.Add(Overlapped->GetOwner());
					}
				}
			}
			// Never empty again, so that it is made once.
			OverlappedActors.Add(nullptr);
		}
		// Handlers of the begins before this one may have destroyed either side.
		if (IsValid(Other) && WeakThis.IsValid())
		{
			AActor* OtherActor = Other->GetOwner();
			const bool bActorsWereOverlapping = MyActor != nullptr && OtherActor != nullptr && OverlappedActors.Contains(OtherActor);
			Current.Add(Other);
			// Entered before the events go out. If two components of one actor are met in the same
			// pass, the first gives component and actor events, and the second finds the actor in
			// the set and gives component events only.
			OverlappedActors.Add(OtherActor);
			AddNewOverlap(this, OverlappingComponents, Other, Other->OverlappingComponents, true, false, FHitResult(), bActorsWereOverlapping);
		}
	}
}

void UPrimitiveComponent::UpdateCollisionIndexEntry()
{
	// A component that is unregistered or has no query collision wants no index, the same as one
	// without a world.
	UWorld* World = IsRegistered() && IsQueryCollisionEnabled() ? GetWorld() : nullptr;
	FPrimitiveCollisionIndex* Wanted = World != nullptr ? &World->GetPrimitiveCollisionIndex() : nullptr;
	// Covers a change of world as well as the loss of registration or query collision. On first
	// entry there is nothing to leave, and the call does nothing.
	if (CollisionIndex != Wanted)
	{
		LeaveCollisionIndex();
	}
	if (Wanted != nullptr)
	{
		Wanted->Update(*this);
	}
}

void UPrimitiveComponent::LeaveCollisionIndex()
{
	// A component in no index passes through, so the different ways of tearing down may each call
	// this without asking whether another came first.
	if (CollisionIndex != nullptr)
	{
		CollisionIndex->Remove(*this);
	}
}

void UPrimitiveComponent::UpdateBounds()
{
	USceneComponent::UpdateBounds();
	// Follows the base call so that the index sees the new bounds. Code that changes the bounds
	// through here, such as SetBoundsScale, need not tell the index itself.
	UpdateCollisionIndexEntry();
}

void UPrimitiveComponent::ClearComponentOverlaps(bool bDoNotifies)
{
	// The pointers are collected first because RemoveOverlap shortens the list being read.
	TArray<UPrimitiveComponent*> Others;
	for (const FOverlapInfo& Info : OverlappingComponents)
	{
		// Passing true also reaches a component already marked for destruction, so that its list
		// loses this one too.
		Others.Add(Info.OverlapInfo.Component.Get(true));
	}
	for (UPrimitiveComponent* Other : Others)
	{
		// An entry that gives null here removes one dead entry from the list. Events go out only
		// for a partner that is still valid.
		RemoveOverlap(Other, bDoNotifies && Other && IsValid(Other));
	}
	OverlappingComponents.Reset();
}

void UPrimitiveComponent::GetOverlappingComponents(TArray<UPrimitiveComponent*>& OutOverlappingComponents) const
{
	OutOverlappingComponents.Reset();
	for (const FOverlapInfo& Info : OverlappingComponents)
	{
		if (UPrimitiveComponent* Other = Info.OverlapInfo.Component.Get())
		{
			OutOverlappingComponents.AddUnique(Other);
		}
	}
}

void UPrimitiveComponent::GetOverlappingActors(TArray<AActor*>& OverlappingActors, TSubclassOf<AActor> ClassFilter) const
{
	OverlappingActors.Reset();
	for (const FOverlapInfo& Info : OverlappingComponents)
	{
		const UPrimitiveComponent* Other = Info.OverlapInfo.Component.Get();
		AActor* Actor = Other ? Other->GetOwner() : nullptr;
		// A null filter admits actors of each class. An actor touched through several components
		// is listed once.
		if (IsValid(Actor) && (ClassFilter.Get() == nullptr || Actor->IsA(ClassFilter.Get())))
		{
			OverlappingActors.AddUnique(Actor);
		}
	}
}

void UPrimitiveComponent::GetOverlappingActors(TSet<AActor*>& OverlappingActors, TSubclassOf<AActor> ClassFilter) const
{
	TArray<AActor*> List;
	// Goes through the array form so that both forms apply the same filter.
	GetOverlappingActors(List, ClassFilter);
	OverlappingActors.Reset();
	for (AActor* A : List)
	{
		OverlappingActors.Add(A);
	}
}

bool UPrimitiveComponent::IsOverlappingActor(const AActor* Other) const
{
	if (Other == nullptr)
	{
		return false;
	}
	for (const FOverlapInfo& Info : OverlappingComponents)
	{
		const UPrimitiveComponent* C = Info.OverlapInfo.Component.Get();
		if (C && C->GetOwner() == Other)
		{
			return true;
		}
	}
	return false;
}

bool UPrimitiveComponent::IsOverlappingComponent(const UPrimitiveComponent* OtherComp) const
{
	if (OtherComp == nullptr)
	{
		return false;
	}
	// By handle: resolving each entry would cost a look-up of the object table.
	const TWeakObjectPtr<const UPrimitiveComponent> OtherHandle(OtherComp);
	for (const FOverlapInfo& Info : OverlappingComponents)
	{
		if (Info.OverlapInfo.Component == OtherHandle)
		{
			// A handle can match although its component is already being destroyed; such a match
			// is reported as no overlap.
			return OtherHandle.IsValid();
		}
	}
	return false;
}

// ---- Queries against this component

bool UPrimitiveComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	(void)bTraceComplex;
	// The base class has no geometry. Returning false makes the overlap update and the direct
	// queries below find nothing, and the output is reset so that it carries no earlier caller's
	// data.
	OutGeometry = FPrimitiveCollisionGeometry();
	return false;
}

FCollisionShape UPrimitiveComponent::GetCollisionShape(float Inflation) const
{
	(void)Inflation;
	return FCollisionShape();
}

bool UPrimitiveComponent::LineTraceComponent(FHitResult& OutHit, const FVector Start, const FVector End, const FCollisionQueryParams& Params)
{
	// Set before the tests, so a miss still leaves a result holding the two ends of the line.
	OutHit = FHitResult(Start, End);
	FPrimitiveCollisionGeometry Geometry;
	CollisionQueries::FGeometryHit G;
	// Only this component is asked: its query collision must be on, but its responses to channels
	// are not consulted.
	if (!IsQueryCollisionEnabled() || !GetCollisionGeometry(Params.bTraceComplex, Geometry) || !CollisionQueries::LineAgainst(Geometry, Start, End, Params.bFindInitialOverlaps, G))
	{
		return false;
	}
	OutHit.bBlockingHit = true;
	OutHit.Time = float(G.Time);
	OutHit.Distance = float((End - Start).Size() * G.Time);
	OutHit.Location = G.ImpactPoint;
	OutHit.ImpactPoint = G.ImpactPoint;
	OutHit.Normal = G.Normal;
	OutHit.ImpactNormal = G.ImpactNormal;
	OutHit.bStartPenetrating = G.bStartPenetrating;
	OutHit.FaceIndex = Params.bReturnFaceIndex ? G.FaceIndex : INDEX_NONE;
	OutHit.Component = this;
	OutHit.HitObjectHandle = FActorInstanceHandle(GetOwner());
	return true;
}

bool UPrimitiveComponent::SweepComponent(FHitResult& OutHit, const FVector Start, const FVector End, const FQuat& ShapeWorldRotation, const FCollisionShape& CollisionShape, bool bTraceComplex)
{
	OutHit = FHitResult(Start, End);
	FPrimitiveCollisionGeometry Geometry;
	CollisionQueries::FGeometryHit G;
	if (!IsQueryCollisionEnabled() || !GetCollisionGeometry(bTraceComplex, Geometry) || !CollisionQueries::SweepAgainst(Geometry, CollisionShape, ShapeWorldRotation, Start, End, true, G))
	{
		return false;
	}
	OutHit.bBlockingHit = true;
	OutHit.Time = float(G.Time);
	OutHit.Distance = float((End - Start).Size() * G.Time);
	// Here the location is where the shape stands at contact, not the point touched. Sweeping from
	// 0 to 100 with a Time of 0.4 gives a location of 40, while ImpactPoint is where the surfaces
	// meet.
	OutHit.Location = Start + (End - Start) * G.Time;
	OutHit.ImpactPoint = G.ImpactPoint;
	OutHit.Normal = G.Normal;
	OutHit.ImpactNormal = G.ImpactNormal;
	OutHit.bStartPenetrating = G.bStartPenetrating;
	OutHit.PenetrationDepth = float(G.PenetrationDepth);
	OutHit.Component = this;
	OutHit.HitObjectHandle = FActorInstanceHandle(GetOwner());
	return true;
}

bool FPrimitiveCollisionGeometry::OverlapsShape(const FCollisionShape& Shape, const FVector& Position, const FQuat& Rotation) const
{
	return CollisionQueries::OverlapAgainst(*this, Shape, Position, Rotation);
}

bool UPrimitiveComponent::OverlapComponent(const FVector& Pos, const FQuat& Rot, const FCollisionShape& CollisionShape) const
{
	FPrimitiveCollisionGeometry Geometry;
	// Tests the simple geometry, as false is passed for complex tracing.
	return IsQueryCollisionEnabled() && GetCollisionGeometry(false, Geometry) && CollisionQueries::OverlapAgainst(Geometry, CollisionShape, Pos, Rot);
}

// ---- Moving

void UPrimitiveComponent::OnUpdateTransform(EUpdateTransformFlags UpdateTransformFlags, ETeleportType Teleport)
{
	USceneComponent::OnUpdateTransform(UpdateTransformFlags, Teleport);
	if (SceneProxy != nullptr)
	{
		// A move passes the new matrix to the proxy in place and does not mark it stale, so moving
		// does not cost a rebuild.
		SceneProxy->SetLocalToWorld(GetComponentTransform().ToMatrixWithScale());
	}
	OnUpdatePhysicsTransform();
	// A teleport that resets physics leaves the body at rest where it was put.
	if (Teleport == ETeleportType::ResetPhysics && BodyInstance.IsValidBodyInstance() && BodyInstance.IsDynamic())
	{
		BodyInstance.SetLinearVelocity(FVector::ZeroVector, false);
		BodyInstance.SetAngularVelocityInRadians(FVector::ZeroVector, false);
	}
	// Runs with overlap events off too, as long as entries remain: the update then finds nothing
	// and ends them.
	if (IsRegistered() && (bGenerateOverlapEvents || OverlappingComponents.Num() > 0))
	{
		UpdateOverlaps();
	}
}

// Sweeps the shape along Delta, shortens the move to the first hit that counts, makes it through
// the base class, then reports the hit and tells both sides.
bool UPrimitiveComponent::MoveComponentImpl(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit, EMoveComponentFlags MoveFlags, ETeleportType Teleport)
{
	UWorld* World = GetWorld();
	const FCollisionShape Shape = GetCollisionShape();
	// With nothing to sweep or no way to sweep it, the move is made in full. A pure rotation falls
	// here because its Delta is nearly zero, so it is not stopped by what it turns into.
	if (!bSweep || Delta.IsNearlyZero() || World == nullptr || !IsQueryCollisionEnabled() || !IsRegistered())
	{
		return USceneComponent::MoveComponentImpl(Delta, NewRotation, false, OutHit, MoveFlags, Teleport);
	}
	const FVector Start = GetComponentLocation();
	const FVector End = Start + Delta;
	FCollisionQueryParams Params(FName(TEXT("MoveComponent")), bTraceComplexOnMove);
	Params.AddIgnoredComponent(this);
	if (AActor* Owner = GetOwner())
	{
		Params.AddIgnoredActor(Owner);
	}
	for (const TWeakObjectPtr<AActor>& A : MoveIgnoreActors)
	{
		Params.AddIgnoredActor(A.Get());
	}
	for (const TWeakObjectPtr<UPrimitiveComponent>& C : MoveIgnoreComponents)
	{
		Params.AddIgnoredComponent(C.Get());
	}
	FCollisionResponseParams Responses(ResponseToChannels);
	TArray<FHitResult> Hits;
	// The shape has its new rotation for the whole sweep, not only at the end.
	World->SweepMultiByChannel(Hits, Start, End, NewRotation, GetCollisionObjectType(), Shape, Params, Responses);
	// The first blocking hit that is not a start inside something we are leaving.
	const FVector Dir = Delta.GetSafeNormal();
	FHitResult Blocking(Start, End);
	bool bBlocked = false;
	for (const FHitResult& Hit : Hits)
	{
		if (!Hit.bBlockingHit)
		{
			continue;
		}
		// Normal points out of the obstacle. Starting inside a floor with Normal (0,0,1), moving
		// up gives 1 and sliding gives 0, and both are let through; moving down gives -1 and is
		// blocked. MOVECOMP_NeverIgnoreBlockingOverlaps makes such a start block in each
		// direction.
		if (Hit.bStartPenetrating && !(MoveFlags & MOVECOMP_NeverIgnoreBlockingOverlaps) && (Hit.Normal | Dir) > -UE_KINDA_SMALL_NUMBER)
		{
			continue; // moving out of (or along) the penetration
		}
		Blocking = Hit;
		bBlocked = true;
		break;
	}
	FVector Moved = Delta;
	if (bBlocked)
	{
		const double Length = Delta.Size();
		// With a Delta of length 100 and a hit at Time 0.5, the move is 50 - 0.1 = 49.9 long. A
		// hit at Time 0.0005 would give 0.05 - 0.1, which is raised to 0 so that the component is
		// not pushed backwards.
		const double Allowed = FMath::Max(0.0, double(Blocking.Time) * Length - (Blocking.bStartPenetrating ? 0.0 : SweepPullBack));
		Moved = Length > 0 ? Delta * (Allowed / Length) : FVector::ZeroVector;
		// Time and Location are rewritten to the place really reached. In the example above Time
		// becomes 0.499, so a caller that works out the rest of its move from Time gets the
		// pulled-back stop.
		Blocking.Time = Length > 0 ? float(Allowed / Length) : 0.f;
		Blocking.Location = Start + Moved;
	}
	// The sweep is already done, so the base class gets false. The rotation is applied in full
	// even when the way was blocked.
	const bool bMoved = USceneComponent::MoveComponentImpl(Moved, NewRotation, false, nullptr, MoveFlags, Teleport);
	if (OutHit)
	{
		*OutHit = bBlocked ? Blocking : FHitResult(Start, End);
		if (!bBlocked)
		{
			// A Time of 1 tells the caller that the whole Delta was covered.
			OutHit->Time = 1.f;
		}
	}
	// Sent after the move, so handlers find the component where it stopped. The flag lets a caller
	// hold the events back; OutHit is filled either way.
	if (bBlocked && !(MoveFlags & MOVECOMP_DisableBlockingOverlapDispatch))
	{
		if (AActor* Owner = GetOwner())
		{
			DispatchBlockingHit(*Owner, Blocking);
		}
	}
	return bMoved;
}

void UPrimitiveComponent::DispatchBlockingHit(AActor& Owner, const FHitResult& BlockingHit)
{
	UPrimitiveComponent* Other = BlockingHit.GetComponent();
	// A hit without a component gives an invalid weak pointer, so the second broadcast is skipped.
	// It is skipped as well if the first handler destroys the other component.
	TWeakObjectPtr<UPrimitiveComponent> WeakOther(Other);
	// The impulse is zero because the hit comes from a sweep and not from a physics contact.
	OnComponentHit.Broadcast(this, BlockingHit.GetActor(), Other, FVector::ZeroVector, BlockingHit);
	if (WeakOther.IsValid() && IsValid(&Owner))
	{
		Other->OnComponentHit.Broadcast(Other, &Owner, this, FVector::ZeroVector, FHitResult::GetReversedHit(BlockingHit));
	}
}

void UPrimitiveComponent::SetMaterialByName(FName MaterialSlotName, UMaterialInterface* Material)
{
	const int32 Index = GetMaterialIndex(MaterialSlotName);
	// An unknown slot name changes nothing.
	if (Index != INDEX_NONE)
	{
		SetMaterial(Index, Material);
	}
}

UMaterialInstanceDynamic* UPrimitiveComponent::CreateDynamicMaterialInstance(int32 ElementIndex, UMaterialInterface* SourceMaterial, FName OptionalName)
{
	if (ElementIndex < 0 || ElementIndex >= GetNumMaterials())
	{
		return nullptr;
	}
	// The source goes into the slot first, so the look-up below returns it and it becomes the
	// parent of the new instance.
	if (SourceMaterial)
	{
		SetMaterial(ElementIndex, SourceMaterial);
	}
	UMaterialInterface* Current = GetMaterial(ElementIndex);
	if (UMaterialInstanceDynamic* Existing = Cast<UMaterialInstanceDynamic>(Current))
	{
		// An instance is reused only if this component is its outer and no source was given. One
		// with another outer may be in use elsewhere, and changing its parameters would show
		// there; it becomes the parent of a new instance instead.
		if (Existing->GetOuter() == this && SourceMaterial == nullptr)
		{
			return Existing;
		}
	}
	UMaterialInstanceDynamic* MID = UMaterialInstanceDynamic::Create(Current, this, OptionalName);
	if (MID)
	{
		SetMaterial(ElementIndex, MID);
	}
	return MID;
}

UMaterialInstanceDynamic* UPrimitiveComponent::CreateAndSetMaterialInstanceDynamic(int32 ElementIndex)
{
	return CreateDynamicMaterialInstance(ElementIndex, nullptr, NAME_None);
}

UMaterialInstanceDynamic* UPrimitiveComponent::CreateAndSetMaterialInstanceDynamicFromMaterial(int32 ElementIndex, UMaterialInterface* Parent)
{
	return CreateDynamicMaterialInstance(ElementIndex, Parent, NAME_None);
}

// ---- Rendering as data

void UPrimitiveComponent::SetRenderCustomDepth(bool bValue)
{
	bRenderCustomDepth = bValue ? 1 : 0;
	MarkRenderStateDirty();
}

void UPrimitiveComponent::SetCustomDepthStencilValue(int32 Value)
{
	// Stencil values have 8 bits, so 300 is stored as 255 and -5 as 0.
	CustomDepthStencilValue = FMath::Clamp(Value, 0, 255);
	MarkRenderStateDirty();
}

void UPrimitiveComponent::SetCastShadow(bool NewCastShadow)
{
	CastShadow = NewCastShadow ? 1 : 0;
	MarkRenderStateDirty();
}

void UPrimitiveComponent::SetVisibleInRayTracing(bool bNewVisibleInRayTracing)
{
	bVisibleInRayTracing = bNewVisibleInRayTracing ? 1 : 0;
	MarkRenderStateDirty();
}

void UPrimitiveComponent::SetRenderInMainPass(bool bValue)
{
	bRenderInMainPass = bValue ? 1 : 0;
	MarkRenderStateDirty();
}

void UPrimitiveComponent::SetOwnerNoSee(bool bNewOwnerNoSee)
{
	bOwnerNoSee = bNewOwnerNoSee ? 1 : 0;
	MarkRenderStateDirty();
}

void UPrimitiveComponent::SetOnlyOwnerSee(bool bNewOnlyOwnerSee)
{
	bOnlyOwnerSee = bNewOnlyOwnerSee ? 1 : 0;
	MarkRenderStateDirty();
}

void UPrimitiveComponent::SetTranslucentSortPriority(int32 NewTranslucentSortPriority)
{
	TranslucencySortPriority = NewTranslucentSortPriority;
	MarkRenderStateDirty();
}

void UPrimitiveComponent::SetReceivesDecals(bool bNewReceivesDecals)
{
	bReceivesDecals = bNewReceivesDecals ? 1 : 0;
	MarkRenderStateDirty();
}

void UPrimitiveComponent::SetCullDistance(float NewCullDistance)
{
	// Negative distances are stored as 0.
	LDMaxDrawDistance = FMath::Max(0.f, NewCullDistance);
	MarkRenderStateDirty();
}

void UPrimitiveComponent::SetBoundsScale(float NewBoundsScale)
{
	BoundsScale = NewBoundsScale;
	// Remakes the bounds at once, which also refreshes the index entry.
	UpdateBounds();
}

// ---- Life

void UPrimitiveComponent::OnRegister()
{
	// The index entry and the overlap update take effect only for a registered component, so the
	// base class goes first.
	USceneComponent::OnRegister();
	CreatePhysicsState();
	UpdateCollisionIndexEntry();
	// Begin events may go out from here, so the physics state and the index entry are in place
	// before it.
	UpdateOverlaps();
}

void UPrimitiveComponent::OnUnregister()
{
	DestroyPhysicsState();
	// Done before the base call, so the end events reach handlers before the base class takes the
	// component out.
	ClearComponentOverlaps(true);
	DestroySceneProxy();
	USceneComponent::OnUnregister();
	// Last: until now it is registered, and other components' updates still meet it.
	LeaveCollisionIndex();
}

void UPrimitiveComponent::OnComponentDestroyed(bool bDestroyingHierarchy)
{
	DestroyPhysicsState();
	// If the component was unregistered before, its list is already empty and no event is sent a
	// second time.
	ClearComponentOverlaps(true);
	USceneComponent::OnComponentDestroyed(bDestroyingHierarchy);
	LeaveCollisionIndex();
}

void UPrimitiveComponent::BeginDestroy()
{
	DestroyPhysicsState();
	// No events this late: the object is on its way out, and only the partners' lists need to lose
	// it.
	ClearComponentOverlaps(false);
	DestroySceneProxy();
	USceneComponent::BeginDestroy();
	// Repeated here for a component that comes to destruction without having been unregistered or
	// destroyed first.
	LeaveCollisionIndex();
}
