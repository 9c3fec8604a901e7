// Connection queries: two sockets are joined when their origins lie within half a unit, they face
// each other within the settings' angle and (unless names are ignored) their names mate.
#include "MSSRBPLibrary.h"

#include "Components/SplineComponent.h"
#include "GameFramework/Actor.h"
#include "MSSRSearch.h"

namespace
{
	// The neighbourhood probed around each socket.
	constexpr float ProbeRadius = 2.0f;
	// Smaller than ProbeRadius: the overlap query only gathers candidates, and this distance
	// decides.
	constexpr float JointDistance = 0.5f;

	// The test shared by all the connection queries, with the angle limit worked out once from the
	// settings. It refers to the settings rather than copying them, so it must not outlive them.
	struct FJointTest
	{
		const FSnapSettings& Settings;
		float Limit;

		explicit FJointTest(const FSnapSettings& InSettings) : Settings(InSettings), Limit(MSSR::AngleLimit(InSettings.MaxAngle)) {}

		// All three conditions have to hold. A distance of exactly 0.5 still passes, while a dot
		// product equal to the limit does not. Forward axes that point straight at each other have
		// a dot product of -1, which is why smaller is better here.
		bool Joined(const FSnapSocket& S, const FSnapSocket& T) const
		{
			if (!Settings.bIgnoreSocketName && !UMSSRBPLibrary::MatchName(S.Name, T.Name))
			{
				return false;
			}
			if (float((S.T.GetLocation() - T.T.GetLocation()).Size()) > JointDistance)
			{
				return false;
			}
			return float(MSSR::ForwardDot(S.T, T.T)) < Limit;
		}

		// Reads the component's tags without a null check, so callers test it with IsValid first.
		bool Offers(const UPrimitiveComponent* Comp, const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes) const
		{
			return MSSR::IsListed(Classes, MSSR::ClassPathOf(Comp)) && !(Settings.bUseNoSnapTag && Comp->ComponentHasTag(UMSSRBPLibrary::NAME_NoSnap));
		}

		// Steps 4.1 to 4.3 for one source socket; Found gets each passing link.
		template <typename FoundType>
		void Probe(const FSnapSocket& Source, const TSet<const AActor*>& IgnoreActors, const TArray<UPrimitiveComponent*>& IgnoreComps, FoundType&& Found) const
		{
			// Callers check that the source's component is still alive before they probe.
			UPrimitiveComponent* SourceComp = Source.Comp.Get();
			TArray<FOverlapResult> Overlaps;
			if (!UMSSRBPLibrary::SphereOverlapComponents(SourceComp, Source.T.GetLocation(), ProbeRadius, IgnoreActors, IgnoreComps, Overlaps))
			{
				return;
			}
			// Owners of all overlapping components, listed once each for the spline pass below.
			TArray<AActor*> Owners;
			const auto TestAll = [&](UPrimitiveComponent* Comp) {
				TArray<FSnapSocket> Sockets;
				UMSSRBPLibrary::GetAllSockets(Sockets, Comp);
				for (const FSnapSocket& Target : Sockets)
				{
					if (Joined(Source, Target))
					{
						FSnapLink Link;
						Link.SourceSocket = Source;
						Link.TargetSocket = Target;
						Found(Link);
					}
				}
			};
			for (const FOverlapResult& Overlap : Overlaps)
			{
				UPrimitiveComponent* Comp = Overlap.GetComponent();
				if (!IsValid(Comp))
				{
					continue;
				}
				// Noted before the class and tag test: an actor whose overlapping component is not
				// offered may still carry a spline that is.
				if (AActor* Owner = Comp->GetOwner())
				{
					Owners.AddUnique(Owner);
				}
				if (Offers(Comp, Settings.TargetComponentClasses))
				{
					TestAll(Comp);
				}
			}
			// The second pass looks at the splines of the actors found nearby, whether or not the
			// splines themselves overlapped. It is needed only when the target classes include
			// splines.
			if (!MSSR::ListsSplines(Settings.TargetComponentClasses))
			{
				return;
			}
			for (AActor* Owner : Owners)
			{
				TArray<USplineComponent*> Splines;
				Owner->GetComponents(Splines);
				for (USplineComponent* Spline : Splines)
				{
					if (IsValid(Spline) && !(Settings.bUseNoSnapTag && Spline->ComponentHasTag(UMSSRBPLibrary::NAME_NoSnap)))
					{
						TestAll(Spline);
					}
				}
			}
		}
	};

	// Takes one actor out of the pending set.
	const AActor* TakePending(TSet<const AActor*>& Pending)
	{
		// The set must not be empty. Its order is unspecified, so the walks built on this visit
		// actors in no particular order.
		const AActor* Next = *Pending.begin();
		Pending.Remove(Next);
		return Next;
	}

	// Null when the target's component is gone or has no owner; the callers skip such links.
	AActor* OwnerOfTarget(const FSnapLink& Link)
	{
		const UPrimitiveComponent* Comp = Link.TargetSocket.Comp.Get();
		return IsValid(Comp) ? Comp->GetOwner() : nullptr;
	}
}

// Adds to Links without clearing it, so a caller can gather over several actors. Null gives false
// and leaves Links as it was.
bool UMSSRBPLibrary::MSSR_GetConnected(const AActor* Actor, const TSet<const AActor*>& IgnoreActors, TSet<FSnapLink>& Links, FSnapSettings SnapSettings)
{
	if (!Actor)
	{
		return false;
	}
	const FJointTest Test(SnapSettings);
	TSet<const AActor*> Ignore = IgnoreActors;
	// Keeps the actor's sockets from being joined to its own components.
	Ignore.Add(Actor);
	TArray<FSnapSocket> Sources;
	TArray<UPrimitiveComponent*> Comps;
	Actor->GetComponents(Comps);
	for (UPrimitiveComponent* Comp : Comps)
	{
		if (IsValid(Comp) && Test.Offers(Comp, SnapSettings.SourceComponentClasses))
		{
			GetAllSockets(Sources, Comp);
		}
	}
	const int32 Before = Links.Num();
	bool bAdded = false;
	for (const FSnapSocket& Source : Sources)
	{
		if (Source.Comp.IsValid())
		{
			Test.Probe(Source, Ignore, TArray<UPrimitiveComponent*>(), [&](const FSnapLink& Link) {
				Links.Add(Link);
				// Set for a link that was already in Links too, so the return value tells that a
				// joint exists, not that the set grew.
				bAdded = true;
			});
		}
	}
	return bAdded || Links.Num() > Before;
}

// Only the component itself is ignored, so joints to other components of the same actor are
// reported. A scene component that is no primitive has no sockets to offer here and gives false
// with an empty list.
bool UMSSRBPLibrary::MSSR_GetConnectedComponents(USceneComponent* Component, TArray<FSnapLink>& Connected, FSnapSettings SnapSettings)
{
	Connected.Reset();
	UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component);
	if (!IsValid(Component))
	{
		return false;
	}
	const FJointTest Test(SnapSettings);
	TArray<FSnapSocket> Sources;
	if (Primitive && Test.Offers(Primitive, SnapSettings.SourceComponentClasses))
	{
		GetAllSockets(Sources, Primitive);
	}
	TArray<UPrimitiveComponent*> Ignore;
	if (Primitive)
	{
		Ignore.Add(Primitive);
	}
	for (const FSnapSocket& Source : Sources)
	{
		if (Source.Comp.IsValid())
		{
			Test.Probe(Source, TSet<const AActor*>(), Ignore, [&](const FSnapLink& Link) { Connected.Add(Link); });
		}
	}
	return Connected.Num() > 0;
}

// Walks outward from Actor until no new neighbour turns up. Actors serves both as the output and
// as the ignore list of each query, which keeps the walk from turning back and lets it end. A
// joint between A and B is therefore listed once, from the side reached first.
bool UMSSRBPLibrary::MSSR_GetAllConnectedImpl(const AActor* Actor, TSet<const AActor*>& Actors, TSet<FSnapLink>& Links, FSnapSettings SnapSettings)
{
	if (!Actor)
	{
		return false;
	}
	Links.Reset();
	Actors.Reset();
	Actors.Add(Actor);
	TSet<const AActor*> Pending{Actor};
	while (Pending.Num() > 0)
	{
		const AActor* Next = TakePending(Pending);
		TSet<FSnapLink> Found;
		// The query finishes before Actors grows, so several links to the same new neighbour are
		// all kept.
		MSSR_GetConnected(Next, Actors, Found, SnapSettings);
		for (const FSnapLink& Link : Found)
		{
			if (AActor* Owner = OwnerOfTarget(Link))
			{
				Links.Add(Link);
				Actors.Add(Owner);
				Pending.Add(Owner);
			}
		}
	}
	return Links.Num() > 0;
}

// The list is emptied first, even for a null actor. Links are gathered in a set, so duplicates
// merge and their order in the list means nothing.
bool UMSSRBPLibrary::MSSR_GetConnected(const AActor* Actor, TArray<FSnapLink>& Connected, FSnapSettings SnapSettings, bool bRecursive)
{
	Connected.Reset();
	TSet<FSnapLink> Links;
	TSet<const AActor*> Actors;
	const bool bFound = bRecursive ? MSSR_GetAllConnectedImpl(Actor, Actors, Links, SnapSettings)
								   : MSSR_GetConnected(Actor, TSet<const AActor*>(), Links, SnapSettings);
	if (bFound)
	{
		Connected = Links.Array();
	}
	return bFound;
}

// Searches outward from Actor1 and stops at the first link that reaches Actor2, so the path need
// not be the shortest. Path runs backwards, with the link into Actor2 first. It is empty when no
// connection is found, and untouched when either actor is null.
bool UMSSRBPLibrary::MSSR_IsConnected(const AActor* Actor1, const AActor* Actor2, TArray<FSnapLink>& Path, FSnapSettings SnapSettings)
{
	if (!Actor1 || !Actor2)
	{
		return false;
	}
	Path.Reset();
	TSet<const AActor*> Reached{Actor1};
	TSet<const AActor*> Pending{Actor1};
	TArray<FSnapLink> FoundLinks;
	while (Pending.Num() > 0)
	{
		const AActor* Next = TakePending(Pending);
		TSet<FSnapLink> Found;
		MSSR_GetConnected(Next, Reached, Found, SnapSettings);
		for (const FSnapLink& Link : Found)
		{
			AActor* Owner = OwnerOfTarget(Link);
			if (!Owner)
			{
				continue;
			}
			if (Owner == Actor2)
			{
				Path.Add(Link);
				// Goes back through the links, newest first, taking one whose target component is
				// the source component of the link added last. With one component per actor and
				// the links A to B, B to C and C to D, a search for D gives C to D, B to C, A to
				// B.
				for (int32 I = FoundLinks.Num() - 1; I >= 0; --I)
				{
					if (FoundLinks[I].TargetSocket.Comp == Path.Last().SourceSocket.Comp)
					{
						Path.Add(FoundLinks[I]);
					}
				}
				return true;
			}
			// Stored in the order of discovery. The link into an actor is recorded before that
			// actor is searched, which is why a single backward pass can trace the path.
			FoundLinks.Add(Link);
			Reached.Add(Owner);
			Pending.Add(Owner);
		}
	}
	return false;
}
