// The socket search, written once over a scene view: FLiveScene reads the engine's objects (game
// thread), FCopyScene a frame-stable FSnapSceneCopy (any thread). Both answer the same questions in
// the same order, so a search gives the same pair on either.
#pragma once

#include "CoreMinimal.h"
#include "MSSRBPLibrary.h"
#include "MSSRSceneCopy.h"

// Finds the closest fitting pair between sockets of a moving selection and the sockets or spline
// ends around them. TSnapSearch reads the scene through its SceneType, so FLiveScene and
// FCopyScene must keep the same members with the same meaning. SearchActors and SearchComponents
// gather the source sockets and pass each to SearchSocket, which collects nearby components and
// filters their sockets by name, distance, facing, openness and occupancy. The best distance
// travels by reference through these calls, so a later pair wins only if it is at least as close.
class USplineComponent;

namespace MSSR
{
	// Whether the exact class is listed (subclasses are not).
	bool IsListed(const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes, const FSoftObjectPath& ClassPath);
	const FSoftObjectPath& ClassPathOf(const UObject* Object);
	// A socket name split at its first "_", kept per name for the calling thread.
	struct FSplitName
	{
		FString Name;
		FString Rest;
	};
	const FSplitName& SplitOf(FName SocketName);
	// Whether the engine's spline component class is listed.
	bool ListsSplines(const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes);
	// Spline end 0: the first point turned half a turn about Z; end 1: the last point.
	FTransform SplineEndTransform(const USplineComponent* Spline, bool bStart);
	// cos(180 - MaxAngle), rounded to float.
	float AngleLimit(float MaxAngle);
	// Both forward axes, unit length.
	double ForwardDot(const FTransform& A, const FTransform& B);
	FSoftObjectPath SplineClassPath();

	// The engine's objects as they are now. Game thread only.
	struct FLiveScene
	{
		using FActor = AActor*;
		using FComp = UPrimitiveComponent*;
		static constexpr bool bCopy = false;

		// A null handle means there is nothing usable behind the weak pointer. Test for it before
		// calling the other members, which dereference what they are given.
		FActor Actor(const TWeakObjectPtr<AActor>& Weak) const;
		FComp Comp(const TWeakObjectPtr<UPrimitiveComponent>& Weak) const;
		// A selected scene component when it is a primitive one.
		FComp SceneComp(const TWeakObjectPtr<USceneComponent>& Weak) const;
		const AActor* Id(FActor Actor) const { return Actor; }
		UPrimitiveComponent* Id(FComp Comp) const { return Comp; }
		bool IsBeingDestroyed(FActor Actor) const;
		FActor Parent(FActor Actor) const;
		void Children(FActor Actor, TArray<FActor>& Out) const;
		void Components(FActor Actor, TArray<FComp>& Out) const;
		void Descendants(FComp Comp, TArray<FComp>& Out) const;
		FActor Owner(FComp Comp) const;
		bool IsListed(FComp Comp, const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes) const;
		bool HasNoSnapTag(FComp Comp) const;
		bool IsSpline(FComp Comp) const;
		FString ObjectName(FComp Comp) const;
		void Sockets(FComp Comp, TArray<FSnapSocket>& Out) const;
		// The socket-kind entries the component lists.
		void SocketNames(FComp Comp, TArray<FName>& Out) const;
		// Entry and Name must belong together, taken from one SocketNames list: this view looks up
		// by Name, the copy by Entry.
		FTransform SocketTransform(FComp Comp, int32 Entry, FName Name, int32 Index) const;
		FTransform SplineEnd(FComp Comp, bool bStart) const;
		// Overlaps of a sphere, in the engine's order: (component, item index).
		void Overlap(FComp Context, const FVector& Center, float Radius, const TSet<const AActor*>& IgnoreActors, const TArray<UPrimitiveComponent*>& IgnoreComps,
			TArray<TPair<FComp, int32>>& Out) const;
		bool IsTaken(const FSnapSettings& Settings, const FSnapSocket& Candidate, const TSet<const AActor*>& IgnoreActors) const;
	};

	// A copy taken on the game thread; never touches an engine object.
	struct FCopyScene
	{
		using FActor = const FSnapSceneCopy::FActorCopy*;
		using FComp = const FSnapSceneCopy::FComponentCopy*;
		static constexpr bool bCopy = true;

		// Borrowed. The copy must outlive this view and all handles from it, and its arrays must
		// not grow meanwhile, since FActor and FComp point straight into them.
		const FSnapSceneCopy& Copy;

		FActor Actor(const TWeakObjectPtr<AActor>& Weak) const;
		FComp Comp(const TWeakObjectPtr<UPrimitiveComponent>& Weak) const;
		FComp SceneComp(const TWeakObjectPtr<USceneComponent>& Weak) const;
		// The address recorded at capture. It lets ignore sets hold the same kind of key for both
		// views.
		const AActor* Id(FActor Actor) const { return Actor->Id; }
		UPrimitiveComponent* Id(FComp Comp) const { return Comp->Id; }
		bool IsBeingDestroyed(FActor Actor) const { return Actor->bBeingDestroyed; }
		FActor Parent(FActor Actor) const;
		void Children(FActor Actor, TArray<FActor>& Out) const;
		void Components(FActor Actor, TArray<FComp>& Out) const;
		void Descendants(FComp Comp, TArray<FComp>& Out) const;
		FActor Owner(FComp Comp) const;
		bool IsListed(FComp Comp, const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes) const;
		bool HasNoSnapTag(FComp Comp) const { return Comp->bNoSnapTag; }
		bool IsSpline(FComp Comp) const { return Comp->bSpline; }
		FString ObjectName(FComp Comp) const { return Comp->ObjectName; }
		// Adds to Out, because ActorSources collects the sockets of several components in one
		// array.
		void Sockets(FComp Comp, TArray<FSnapSocket>& Out) const { Out.Append(Comp->Sockets); }
		// Replaces Out, as the live view does, so SearchSocket can reuse one array for all
		// overlapped components.
		void SocketNames(FComp Comp, TArray<FName>& Out) const { Out = Comp->SocketNames; }
		FTransform SocketTransform(FComp Comp, int32 Entry, FName Name, int32 Index) const;
		FTransform SplineEnd(FComp Comp, bool bStart) const { return bStart ? Comp->SplineStart : Comp->SplineEnd; }
		void Overlap(FComp Context, const FVector& Center, float Radius, const TSet<const AActor*>& IgnoreActors, const TArray<UPrimitiveComponent*>& IgnoreComps,
			TArray<TPair<FComp, int32>>& Out) const;
		bool IsTaken(const FSnapSettings& Settings, const FSnapSocket& Candidate, const TSet<const AActor*>& IgnoreActors) const;
	};

	// The searches of one call; they keep nothing between calls.
	template <typename SceneType>
	struct TSnapSearch
	{
		using FActor = typename SceneType::FActor;
		using FComp = typename SceneType::FComp;

		// Both members are borrowed, so the scene view and the settings must outlive the search.
		const SceneType& Scene;
		const FSnapSettings& Settings;

		// Adds the actors attached below Actor, depth first.
		void AttachedActors(FActor Actor, TSet<const AActor*>& Out, TArray<FActor>* Ordered = nullptr) const
		{
			if (!Actor)
			{
				return;
			}
			TArray<FActor> Children;
			Scene.Children(Actor, Children);
			for (FActor Child : Children)
			{
				// Out takes identities for membership tests, while Ordered keeps handles in the
				// order visited, which later decides the order of the sources. The starting actor
				// goes into neither.
				Out.Add(Scene.Id(Child));
				if (Ordered)
				{
					Ordered->AddUnique(Child);
				}
				AttachedActors(Child, Out, Ordered);
			}
		}

		bool OffersSockets(FComp Comp, const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes) const
		{
			// The class must be listed in any case; the tag counts only while bUseNoSnapTag is on.
			return Scene.IsListed(Comp, Classes) && !(Settings.bUseNoSnapTag && Scene.HasNoSnapTag(Comp));
		}

		// The moving actors and the source actors of an actor selection (search steps 1 and 2).
		void ActorSelection(const TArray<TWeakObjectPtr<AActor>>& Actors, TSet<const AActor*>& Moving, TArray<FActor>& Sources, TSet<const AActor*>& Attached) const
		{
			// Only Attached is emptied. Moving and Sources are added to, so callers pass them in
			// empty.
			Attached.Reset();
			for (const TWeakObjectPtr<AActor>& Weak : Actors)
			{
				const FActor Actor = Scene.Actor(Weak);
				if (!Actor)
				{
					continue;
				}
				Moving.Add(Scene.Id(Actor));
				Sources.AddUnique(Actor);
				TArray<FActor> Below;
				AttachedActors(Actor, Attached, &Below);
				// Attached actors follow their parent, so they count as moving even when
				// bSnapAttachedToo is off. Attached grows over the whole selection, and adding it
				// again changes nothing in a set.
				Moving.Append(Attached);
				if (Settings.bSnapAttachedToo)
				{
					for (FActor Child : Below)
					{
						// An actor can be both selected and attached to a selected one. If C hangs
						// below P and both are selected, Sources becomes P, C, and C is searched
						// once.
						Sources.AddUnique(Child);
					}
				}
			}
		}

		void ActorSources(FActor Actor, TArray<FSnapSocket>& Out) const
		{
			TArray<FComp> Comps;
			Scene.Components(Actor, Comps);
			for (FComp Comp : Comps)
			{
				if (OffersSockets(Comp, Settings.SourceComponentClasses))
				{
					// FSnapSceneCopy::Capture calls this method too, so a change to which sockets
					// count as sources also reaches the taken-socket questions.
					Scene.Sockets(Comp, Out);
				}
			}
		}

		// The ignored and the source components of a component selection.
		void ComponentSelection(const TArray<TWeakObjectPtr<USceneComponent>>& Components, TArray<UPrimitiveComponent*>& Ignored, TArray<FComp>& Sources) const
		{
			for (const TWeakObjectPtr<USceneComponent>& Weak : Components)
			{
				const FComp Comp = Scene.SceneComp(Weak);
				if (!Comp)
				{
					continue;
				}
				Ignored.AddUnique(Scene.Id(Comp));
				Sources.AddUnique(Comp);
				TArray<FComp> Below;
				Scene.Descendants(Comp, Below);
				for (FComp Child : Below)
				{
					// Ignored whether or not bSnapAttachedToo is on: these components move with
					// the selection, so they must not become its targets.
					Ignored.AddUnique(Scene.Id(Child));
					if (Settings.bSnapAttachedToo)
					{
						Sources.AddUnique(Child);
					}
				}
			}
		}

		// Returns the closest pair over all source sockets, as Best is shared between them. When
		// nothing fits, Source and Target keep what the caller put in.
		bool SearchActors(const TArray<TWeakObjectPtr<AActor>>& Actors, FSnapSocket& Source, FSnapSocket& Target, TSet<const AActor*>& Attached) const
		{
			// Only a start that does not get in the way, since SearchDist is tested separately.
			// With SearchDist 100, Best starts at 200 and drops to 100 or less with the first
			// accepted pair.
			float Best = 2.0f * Settings.SearchDist;
			TSet<const AActor*> Moving;
			TArray<FActor> Sources;
			ActorSelection(Actors, Moving, Sources, Attached);
			bool bFound = false;
			for (FActor Actor : Sources)
			{
				if (Scene.IsBeingDestroyed(Actor))
				{
					continue;
				}
				TArray<FSnapSocket> Sockets;
				ActorSources(Actor, Sockets);
				TSet<FSnapSocket> OpenCache;
				for (const FSnapSocket& Socket : Sockets)
				{
					// Using |= makes every socket run. With a short-circuiting || the search would
					// stop at the first hit, which need not be the closest.
					bFound |= SearchSocket(Socket, Best, Moving, TArray<UPrimitiveComponent*>(), Source, Target, OpenCache);
				}
			}
			return bFound;
		}

		bool SearchComponents(const TArray<TWeakObjectPtr<USceneComponent>>& Components, FSnapSocket& Source, FSnapSocket& Target) const
		{
			float Best = 2.0f * Settings.SearchDist;
			TArray<UPrimitiveComponent*> Ignored;
			TArray<FComp> Sources;
			ComponentSelection(Components, Ignored, Sources);
			TArray<FSnapSocket> Sockets;
			for (FComp Comp : Sources)
			{
				if (OffersSockets(Comp, Settings.SourceComponentClasses))
				{
					Scene.Sockets(Comp, Sockets);
				}
			}
			TSet<FSnapSocket> OpenCache;
			bool bFound = false;
			for (const FSnapSocket& Socket : Sockets)
			{
				// Ignores single components and not whole actors, so other components of the same
				// actor can still be targets. The empty set also means that CheckOpen sees no
				// actor as moving.
				bFound |= SearchSocket(Socket, Best, TSet<const AActor*>(), Ignored, Source, Target, OpenCache);
			}
			return bFound;
		}

		// The distance and facing rules; true when Distance may replace the best distance.
		bool Accepts(const FSnapSocket& From, const FTransform& To, float Limit, float Best, float& OutDistance) const
		{
			OutDistance = float((From.T.GetLocation() - To.GetLocation()).Size());
			// Both limits are inclusive. With Best at 50, another candidate at 50 is accepted and
			// replaces the earlier one, so the last of equals wins.
			if (OutDistance > Settings.SearchDist || OutDistance > Best)
			{
				return false;
			}
			// Sockets that face each other have a dot product near -1. With MaxAngle 30 the limit
			// is about -0.866: a head-on pair passes, while one 45 degrees off, at about -0.707,
			// fails.
			return float(ForwardDot(From.T, To)) < Limit;
		}

		// Best, Source and Target change together and only on an accepted candidate, so a false
		// return leaves them as they were. Name, distance and facing are tested first because
		// CheckOpen may run another overlap and IsTaken may call the settings' function.
		bool SearchSocket(const FSnapSocket& Socket, float& Best, const TSet<const AActor*>& IgnoreActors, const TArray<UPrimitiveComponent*>& IgnoreComps,
			FSnapSocket& Source, FSnapSocket& Target, TSet<FSnapSocket>& OpenCache) const
		{
			const float Limit = AngleLimit(Settings.MaxAngle);
			const FComp SourceComp = Scene.Comp(Socket.Comp);
			if (!SourceComp)
			{
				return false;
			}
			// Tested once, before the overlap, because a blocked source socket rules out all its
			// pairs.
			if (Settings.bSnapOpenOnly && !CheckOpen(OpenCache, Socket, IgnoreActors, true))
			{
				return false;
			}
			TArray<TPair<FComp, int32>> Overlaps;
			Scene.Overlap(SourceComp, Socket.T.GetLocation(), Settings.SearchDist, IgnoreActors, IgnoreComps, Overlaps);
			if (Overlaps.Num() == 0)
			{
				return false;
			}
			bool bAccepted = false;
			// The owners of the overlapped components, in order of first appearance, for spline ends.
			const bool bSplines = ListsSplines(Settings.TargetComponentClasses);
			TArray<FActor> Owners;
			TSet<FActor> SeenOwners;
			TArray<FName> Names;
			for (const TPair<FComp, int32>& Overlap : Overlaps)
			{
				const FComp Comp = Overlap.Key;
				if (!Comp || (Settings.bUseNoSnapTag && Scene.HasNoSnapTag(Comp)))
				{
					continue;
				}
				// Noted before the class test below, so a component of an unlisted class still
				// brings in its owner's splines. One skipped for its tag does not.
				const FActor Owner = bSplines ? Scene.Owner(Comp) : FActor();
				// Starts as true so that a null owner, which is never put to the set, is not added
				// to Owners.
				bool bSeen = true;
				if (Owner)
				{
					SeenOwners.Add(Owner, &bSeen);
				}
				if (!bSeen)
				{
					Owners.Add(Owner);
				}
				if (!Scene.IsListed(Comp, Settings.TargetComponentClasses))
				{
					continue;
				}
				Scene.SocketNames(Comp, Names);
				for (int32 Entry = 0; Entry < Names.Num(); ++Entry)
				{
					const FSplitName& Split = SplitOf(Names[Entry]);
					if (!Settings.bIgnoreSocketName && !UMSSRBPLibrary::MatchName(Socket.Name, Split.Name))
					{
						continue;
					}
					// The overlapped instance; components without instances report none and use 0.
					const int32 Item = FMath::Max(Overlap.Value, 0);
					const FTransform At = Scene.SocketTransform(Comp, Entry, Names[Entry], Item);
					float Distance = 0.0f;
					if (!Accepts(Socket, At, Limit, Best, Distance))
					{
						continue;
					}
					const FSnapSocket Candidate(TWeakObjectPtr<UPrimitiveComponent>(Scene.Id(Comp)), Split.Name, Split.Rest, At, Names[Entry], Item);
					if (Settings.bSnapOpenOnly && !CheckOpen(OpenCache, Candidate, IgnoreActors, false))
					{
						continue;
					}
					if (Scene.IsTaken(Settings, Candidate, IgnoreActors))
					{
						continue;
					}
					// Tightens the distance test for the remaining candidates, and through the
					// reference for the caller's later sockets.
					Best = Distance;
					Source = Socket;
					Target = Candidate;
					bAccepted = true;
				}
			}
			if (bSplines)
			{
				// Runs after the sockets, so at equal distance a spline end replaces a socket
				// found above.
				for (FActor Owner : Owners)
				{
					TArray<FComp> Comps;
					Scene.Components(Owner, Comps);
					for (FComp Comp : Comps)
					{
						if (!Scene.IsSpline(Comp) || (Settings.bUseNoSnapTag && Scene.HasNoSnapTag(Comp)))
						{
							continue;
						}
						// A spline end has no socket name of its own, so the component's object
						// name is split and matched in its place. A spline called Rail gives the
						// candidates Rail_0 for its start and Rail_1 for its end.
						const FString ObjectName = Scene.ObjectName(Comp);
						FString Name;
						FString Rest;
						UMSSRBPLibrary::SplitName(ObjectName, Name, Rest);
						if (!Settings.bIgnoreSocketName && !UMSSRBPLibrary::MatchName(Socket.Name, Name))
						{
							continue;
						}
						for (int32 End = 0; End < 2; ++End)
						{
							const FTransform At = Scene.SplineEnd(Comp, End == 0);
							const float Distance = float((Socket.T.GetLocation() - At.GetLocation()).Size());
							// The same rules as Accepts, except that the dot product is compared
							// as a double and not rounded to float first. Sharing the code could
							// change results right at the limit.
							if (Distance > Settings.SearchDist || Distance > Best || !(ForwardDot(Socket.T, At) < double(Limit)))
							{
								continue;
							}
							const FSnapSocket Candidate(TWeakObjectPtr<UPrimitiveComponent>(Scene.Id(Comp)), Name, Rest, At,
								FName(*(ObjectName + (End == 0 ? TEXT("_0") : TEXT("_1")))), 0);
							if (Settings.bSnapOpenOnly && !CheckOpen(OpenCache, Candidate, IgnoreActors, false))
							{
								continue;
							}
							Best = Distance;
							Source = Socket;
							Target = Candidate;
							bAccepted = true;
						}
					}
				}
			}
			if (bAccepted)
			{
				Source.T.NormalizeRotation();
				Target.T.NormalizeRotation();
			}
			return bAccepted;
		}

		bool CheckOpen(TSet<FSnapSocket>& OpenCache, const FSnapSocket& Socket, const TSet<const AActor*>& Moving, bool bSourceSide) const
		{
			const FComp Comp = Scene.Comp(Socket.Comp);
			if (!Comp)
			{
				return false;
			}
			if (const FSnapSocket* Cached = OpenCache.Find(Socket))
			{
				return Cached->bOpen;
			}
			const float Radius = Settings.OpenCheckRadius;
			// The sphere sits behind the socket and touches it. With radius 10 and a socket at the
			// origin facing +X, the centre is (-10, 0, 0) and the sphere covers X from -20 to 0.
			const FVector Probe = Socket.T.GetLocation() + Socket.T.GetRotation().RotateVector(FVector(-double(Radius), 0.0, 0.0));
			TSet<const AActor*> Group;
			const FActor Owner = Scene.Owner(Comp);
			if (Owner && !Scene.IsBeingDestroyed(Owner))
			{
				// The socket's own actor must not block it. It goes in before the parent's group
				// is gathered, and AddGroup does not descend into actors it finds already there.
				Group.Add(Scene.Id(Owner));
			}
			const FActor Parent = Owner ? Scene.Parent(Owner) : FActor();
			if (Parent && !Scene.IsBeingDestroyed(Parent))
			{
				AddGroup(Parent, Group);
			}
			TArray<TPair<FComp, int32>> Overlaps;
			Scene.Overlap(Comp, Probe, Radius, Group, TArray<UPrimitiveComponent*>(), Overlaps);
			bool bOpen = true;
			for (const TPair<FComp, int32>& Overlap : Overlaps)
			{
				const FComp Other = Overlap.Key;
				if (!Other || !Scene.IsListed(Other, Settings.TargetComponentClasses))
				{
					continue;
				}
				const FActor OtherOwner = Scene.Owner(Other);
				const bool bMoving = OtherOwner && Moving.Contains(Scene.Id(OtherOwner));
				// A source socket is blocked only by moving actors, a target socket only by those
				// that stay. A wall in the moving selection therefore does not close a target
				// socket, while a standing one does.
				if (bSourceSide == bMoving)
				{
					bOpen = false;
					break;
				}
			}
			// The cached entry is the socket itself with the verdict in bOpen, so a repeated
			// question costs no second overlap.
			FSnapSocket Entry = Socket;
			Entry.bOpen = bOpen;
			OpenCache.Add(Entry);
			return bOpen;
		}

		// The parent and everything attached below it, not entering actors already in the group.
		void AddGroup(FActor Actor, TSet<const AActor*>& Group) const
		{
			bool bAlready = false;
			// Added before its children are visited, so an actor reached again ends the recursion
			// there.
			Group.Add(Scene.Id(Actor), &bAlready);
			if (bAlready)
			{
				return;
			}
			TArray<FActor> Children;
			Scene.Children(Actor, Children);
			for (FActor Child : Children)
			{
				AddGroup(Child, Group);
			}
		}
	};
}
